#pragma once
// "Pulmonary Result" of site BRIK: the detailed form's panel with the site's ventilator settings
// and blood-gas values (Screen 1), its eighteen interpretation check boxes (Screen 2) and the
// interpretation text (Screen 3). Values and ticks travel as one row and come back as Result0 to
// Result35. The request number is the report's third value. The pulmonologist saved is the one
// chosen through the look-up.
#include <memory>

#include "results/frmResultVer3.h"

namespace Ui {
class frmResult_BRIK;
}

class frmResult_BRIK : public frmResultVer3 {
  Q_OBJECT
 public:
  frmResult_BRIK();
  ~frmResult_BRIK() override;

 protected:
  void ShowSiteScreen() override {}
  void ShowStoredValues(const db::Recordset& values) override;
  bool ShowsRequestWhenNothingStored() const override { return true; }
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool ButtonCheck() override;
  QVariantList ReportParameters() const override;

 private:
  std::unique_ptr<Ui::frmResult_BRIK> ui_;
};
