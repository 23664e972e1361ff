#pragma once
// "ABG Result" of site TUPIR: eight blood-gas values (PH to FIO2) beside their normal ranges, kept
// as Result1 to Result8. Both openers set ShowRecord: the stored result is shown when there is
// one, else the waiting request; every first result marks the request and its station rows
// resulted. The interpretation is out of sight and goes back unchanged. No check runs before a
// save, and closing never asks.
#include <memory>

#include "results/audited_result_form.h"

class QDateTimeEdit;
class QPlainTextEdit;
namespace Ui {
class frmResult_TUPIR;
}

class frmResult_TUPIR : public results::AuditedResultForm {
  Q_OBJECT
 public:
  frmResult_TUPIR();
  ~frmResult_TUPIR() override;

  static constexpr int kValues = 8;
  QList<QLineEdit*> txtResult;  // PH, PCO2, PO2, HCO3, BE, Total CO2, O2Sat, FIO2
  QPlainTextEdit* txtInterpretation;
  QDateTimeEdit* dtpResultDate;  // the form's txtResultDate
  QPushButton* cmdClose;

 protected:
  void ClearValues() override;
  void ShowStoredHeaderRow(const db::Recordset& header) override;
  void ShowStoredValues(const db::Recordset& values) override;
  bool ShowsRequestWhenNothingStored() const override { return true; }
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool RunsStatusStep(bool firstSave) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFile() const override { return QStringLiteral("ABGResult.RPT"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool AsksBeforeClosing() const override { return false; }
  bool EnterMovesOn(QWidget* box) const override;
  void Form_Activate() override;

 private:
  std::unique_ptr<Ui::frmResult_TUPIR> ui_;
};
