#pragma once
// "RESULT ENTRY" of site VUQ: the arterial blood-gas form (frmABGResult_VUQ) and, with the venous
// panel, frame and reports, the venous one (frmVBG_VUQ). The first tab stores the eighteen values
// and the remarks; the second the nineteen interpretation ticks and the remarks, on a result the
// first tab has stored. Each Save that went through closes the form; Save/Print prints and closes.
// Only the first tab stores the pulmonologist: the second goes only while the box shows the one
// stored, so that its "saved" and its printout never name another than the box.
//
// The family's name boxes (txtLname, txtFname, txtMname) are filled out of sight: the form shows
// them in one box, "LAST,FIRST MIDDLE".
#include <QList>

#include <memory>

#include "site_results/second_generation.h"

class QCheckBox;
class QPlainTextEdit;
class QTabWidget;

class frmABGResult_VUQ : public site_results::SecondGenerationForm {
  Q_OBJECT
 public:
  frmABGResult_VUQ();
  ~frmABGResult_VUQ() override;

  static constexpr int kEntries = 18;
  static constexpr int kChecks = 19;
  QList<QLineEdit*> txtEntry;
  QList<QCheckBox*> chkABG;
  QLineEdit *txtPatName, *txtCaseNum;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton *cmdSave2, *cmdPrint2;

  // The second tab's save: the ticks and the remarks onto the stored result. True when it changed
  // the stored result; nothing is written when the request has none yet (the user is told).
  bool Save_Interpretation();

 protected:
  // Which of the two forms: the venous one has its own panel, a sizable frame and its own reports.
  struct Setting {
    const char* name;
    bool venous;
  };
  explicit frmABGResult_VUQ(const Setting& setting);

  void Form_Load() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override { return QString(); }
  bool HeaderCarriesInterpretation() const override { return false; }
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFile() const override;
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool EnterMovesOn(QWidget* box) const override;

 private:
  enum class Tab { Values, Interpretation };
  // One tab's Save (print false) or Save/Print.
  void SaveTab(Tab tab, bool print);
  // False (the user told what to do, the box focused) when the box shows another pulmonologist
  // than the stored result holds.
  bool InterpretationMayGo();
  void Load_Interpretation(const QString& stored);
  QString InterpretList() const;
  QString PatientText() const override;

  const Setting m_setting;
  Tab m_printing = Tab::Values;
};

// The venous blood-gas form of site VUQ: the arterial form with the venous settings.
class frmVBG_VUQ final : public frmABGResult_VUQ {
  Q_OBJECT
 public:
  frmVBG_VUQ();
};
