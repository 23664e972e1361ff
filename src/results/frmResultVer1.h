#pragma once
// "Result Entry", the blood-gas and electrolyte form of site YAL: fifteen value boxes
// (txtEntry_0 to txtEntry_14), the analyser type (shown only) and the interpretation on its own
// tab. Save and Print need a pulmonologist; Print keeps the form open; closing never asks.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
namespace Ui {
class frmResultVer1;
}

class frmResultVer1 : public results::ResultForm {
  Q_OBJECT
 public:
  frmResultVer1();
  ~frmResultVer1() override;

  static constexpr int kEntries = 15;
  QList<QLineEdit*> txtEntry;
  QList<QRadioButton*> Option1;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton *cmdListInterpretations, *cmdCancel;

 protected:
  void OnLoad() override;
  void Form_Activate() override {}
  void Form_Unload(bool& cancel) override;
  void ClearValues() override;
  void ShowStoredHeaderRow(const db::Recordset& header) override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  bool ButtonCheck() override;
  QString ReportFile() const override { return QStringLiteral("Pulmo_PrintResult.rpt"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool ClosesAfterSave() const override { return true; }
  bool AsksBeforeClosing() const override { return false; }
  bool EnterMovesOn(QWidget* box) const override;

 private:
  std::unique_ptr<Ui::frmResultVer1> ui_;
};
