#pragma once
// "Pulmonary Result", the detailed arterial blood-gas form and the result form of every site
// without one of its own: eighteen value boxes (txtEntry_0 to txtEntry_17), eighteen
// interpretation check boxes (chkABG_0 to chkABG_17), a case number and the technician. Save
// stores and closes; Save/Print stores, prints and closes; Print Only marks the request resulted
// without storing values and prints. At VEB and TROX the values travel and return by name.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
namespace Ui {
class frmResultVer3;
}

class frmResultVer3 : public results::ResultForm {
  Q_OBJECT
 public:
  frmResultVer3();
  ~frmResultVer3() override;

  static constexpr int kEntries = 18;
  static constexpr int kChecks = 18;
  QList<QLineEdit*> txtEntry;
  QList<QCheckBox*> chkABG;
  QLineEdit *txtCaseNum, *txtUserName;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton *cmdCancel, *cmdPrintOnly, *cmdListInterpretations;

  // The Label5 label of a control array index (17 and 18 label txtEntry_16 and txtEntry_17).
  QLabel* Label5(int index) const;
  // The normal-range box of a control array index.
  QLineEdit* txtNormal(int index) const;

  // The status update of Print Only: the request and nurse-station rows to 'W' in one
  // transaction, in entry mode only. False (said so) when it failed and nothing changed.
  bool Update_RequestStatus();
  void cmdSaveAndPrint_Click();
  void cmdPrintOnly_Click();

  const QString& TechnicianCode() const { return m_technicianCode; }
  bool IsSaved() const { return m_isSaved; }
  const QString& InterpretString() const { return m_interpretString; }

 protected:
  void Form_Load() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  void AfterValues(db::Connection& conn, const QString& requestNum) override;
  bool PreCheck() override { return RequireRequestNumber(); }
  std::optional<QString> RecordingUser() override;
  QString ReportFile() const override { return QStringLiteral("ABGResult.RPT"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool ButtonCheck() override;
  int SavedIcon() const override;
  bool EnterMovesOn(QWidget* box) const override;

 private:
  void ShowTechnician();
  void ShowSiteScreen();
  void Load_Interpretation(const QString& stored);
  QString PatientText() const;

  std::unique_ptr<Ui::frmResultVer3> ui_;
  QString m_technicianCode;
  bool m_isSaved = false;
  mutable QString m_interpretString;
};
