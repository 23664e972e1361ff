#pragma once
// "Pulmonary Result", the detailed arterial blood-gas form and the result form of every site
// without one of its own: eighteen value boxes (txtEntry_0 to txtEntry_17), eighteen
// interpretation check boxes (chkABG_0 to chkABG_17), a case number and the technician. Save
// stores and closes; Save/Print stores, prints and closes; Print Only marks the request resulted
// without storing values and prints. At VEB and TROX the values travel and return by name.
#include <QList>

#include <memory>

#include "results/audited_result_form.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
namespace Ui {
class frmResultVer3;
}

class frmResultVer3 : public results::AuditedResultForm {
  Q_OBJECT
 public:
  frmResultVer3();
  ~frmResultVer3() override;

  static constexpr int kEntries = 18;
  static constexpr int kChecks = 18;
  QList<QLineEdit*> txtEntry;
  QList<QCheckBox*> chkABG;
  QLineEdit* txtCaseNum;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton *cmdCancel, *cmdListInterpretations;  // cmdListInterpretations: null where a form has none

  // The Label5 label of a control array index (17 and 18 label txtEntry_16 and txtEntry_17).
  QLabel* Label5(int index) const;
  // The normal-range box of a control array index.
  QLineEdit* txtNormal(int index) const;

  const QString& InterpretString() const { return m_interpretString; }

 protected:
  // A form with this one's panel laid out in its own Designer file: setupUi, then BindDetailed().
  explicit frmResultVer3(const QString& name);
  void BindDetailed();
  // The site's labels on the value panel.
  virtual void ShowSiteScreen();

  void Form_Load() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFile() const override { return QStringLiteral("ABGResult.RPT"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool ButtonCheck() override;
  bool EnterMovesOn(QWidget* box) const override;
  // The inquiry beneath is repainted once the form has closed.
  void AfterPrint() override;

 private:
  void Load_Interpretation(const QString& stored);

  std::unique_ptr<Ui::frmResultVer3> ui_;
  mutable QString m_interpretString;
};
