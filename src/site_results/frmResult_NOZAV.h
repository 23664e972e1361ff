#pragma once
// "ABG" of site NOZAV: fifteen blood-gas values typed into the grid grdResult through the editor
// txtEntryABG laid over the current value cell, the interpretation on the second tab, and the
// site's own values procedures and report folder. Save and Save/Print need a pulmonologist chosen
// through the look-up; Print Only marks the request resulted and prints what is stored.
//
// The editor: every keystroke reaches the current cell, Enter moves down (row 15 wraps to row 1),
// a cell outside the value column hides it. The window opens, and comes back, with the editor on
// row 1.
#include <memory>

#include "site_results/second_generation.h"

class QPlainTextEdit;
class QTabWidget;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmResult_NOZAV;
}

class frmResult_NOZAV : public site_results::SecondGenerationForm {
  Q_OBJECT
 public:
  frmResult_NOZAV();
  ~frmResult_NOZAV() override;

  static constexpr int kValues = 15;
  ui::FlexGrid* grdResult;
  QLineEdit *txtEntryABG, *txtDiagnosis, *txtCaseNum;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton* cmdCancel;

  // The value of grid row `row` (1 to 15).
  QString Value(int row) const;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString RetrievalStatement(const QString& requestNum) const override;
  bool ShowsRequestWhenNothingStored() const override { return true; }
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFolder() const override { return QStringLiteral("\\Reports_NOZAV\\"); }
  QString ReportFile() const override { return QStringLiteral("ABGResult.RPT"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool ButtonCheck() override;
  bool AsksBeforeClosing() const override { return true; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void grdResult_EnterCell();
  void PlaceEditor();
  void Save(bool print);
  QString PatientText() const override;

  std::unique_ptr<Ui::frmResult_NOZAV> ui_;
};
