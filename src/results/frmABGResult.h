#pragma once
// "Pulmonary Result" for arterial blood gases: sample data, the measured values (txtResult_0 to
// txtResult_8 and txtResult19), the times the sample was drawn and analysed, and the
// interpretation. Save keeps the form open; Print / Save prints and closes. The user is the
// validation gate's when validation is on. The save's statements carry no pulmonologist: the box
// is free, and only a pulmonologist picked from the list is kept beside the result.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
namespace Ui {
class frmABGResult;
}

class frmABGResult : public results::ResultForm {
  Q_OBJECT
 public:
  frmABGResult();
  ~frmABGResult() override;

  static constexpr int kValues = 9;
  QList<QLineEdit*> txtResult;  // pH, PCO2, PO2, SO2, BE-ECF, BE-B, SBC, HCO3, TCO3
  QLineEdit *txtSample, *txtAccession, *txtSampleType, *txtTemp, *txtResult19, *txtUserName;
  QDateTimeEdit *txtTimeAnalysis, *txtTimeDrawn;
  QPlainTextEdit* txtInterpretation;
  QTabWidget* sstbResultEntry;
  QPushButton* cmdClose;

 protected:
  void OnLoad() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  void ShowEntryDefaults(const QDateTime& serverTime) override;
  QString HeaderInterpretation() const override { return QString(); }
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  void AfterValues(db::Connection& conn, const QString& requestNum) override;
  bool SavesPulmonologist() const override { return false; }
  bool PreCheck() override { return RequireRequestNumber(); }
  std::optional<QString> RecordingUser() override;
  QString ReportFile() const override { return QStringLiteral("PulmoResult_ABG.rpt"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("ABG Analysis"); }
  void AfterPrint() override { Unload(); }
  bool ClosesAfterSave() const override { return false; }
  bool AsksBeforeClosing() const override { return false; }
  QWidget* InterpretationBox() const override;
  bool EnterMovesOn(QWidget* box) const override;

 private:
  std::unique_ptr<Ui::frmABGResult> ui_;
  QString m_userName;
};
