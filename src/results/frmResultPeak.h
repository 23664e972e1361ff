#pragma once
// "Pulmonary Result" for the peak expiratory flow rate: the patient's height and three trials,
// with a result date picker. Print saves, prints and closes; closing never asks. The form has no
// interpretation box: the pick list still opens, and what is chosen there is not kept.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QDateTimeEdit;
namespace Ui {
class frmResultPeak;
}

class frmResultPeak : public results::ResultForm {
  Q_OBJECT
 public:
  frmResultPeak();
  ~frmResultPeak() override;

  QDateTimeEdit* dtpResultDate;  // the form's txtResultDate
  QLineEdit* txtHeight;
  QList<QLineEdit*> txtTrials;
  QPushButton *cmdListInterpretations, *cmdCancel;


 protected:
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString RetrievalStatement(const QString& requestNum) const override;
  QString HeaderInterpretation() const override { return QString(); }
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFile() const override { return QStringLiteral("PrintResultPeak.RPT"); }
  QVariantList ReportParameters() const override { return {PatRequestNum}; }
  QString ReportTitle() const override { return QStringLiteral("Peak Expiratory Flow Rate (PEFR) Result"); }
  void AfterPrint() override { Unload(); }
  bool AsksBeforeClosing() const override { return false; }

 private:
  std::unique_ptr<Ui::frmResultPeak> ui_;
};
