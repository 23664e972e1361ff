#pragma once
// "Result Entry" of site ZELT: fifteen free-text blood-gas values and the interpretation, for
// every request whatever its form type. Save and Print close the form.
#include <memory>

#include "site_results/site_result_form.h"

namespace Ui {
class frmResult_ZELT;
}

class frmResult_ZELT : public site_results::SiteResultForm {
  Q_OBJECT
 public:
  frmResult_ZELT();
  ~frmResult_ZELT() override;

 private:
  std::unique_ptr<Ui::frmResult_ZELT> ui_;
};
