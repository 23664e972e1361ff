#pragma once
// "Result Entry" of site RAB: ZELT's form with RAB's labels and normal ranges, printed on its own
// report. No caller opens it; it is reached by name.
#include <memory>

#include "site_results/site_result_form.h"

namespace Ui {
class frmResult_RAB;
}

class frmResult_RAB : public site_results::SiteResultForm {
  Q_OBJECT
 public:
  frmResult_RAB();
  ~frmResult_RAB() override;

 protected:
  QString ReportFile() const override { return QStringLiteral("Pulmo_PrintResult_RAB.rpt"); }
  QString ReportTitle() const override { return QStringLiteral("ABG Analysis"); }

 private:
  std::unique_ptr<Ui::frmResult_RAB> ui_;
};
