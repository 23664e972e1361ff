#pragma once
// "Pulmonary Result": the family's reference member, a generic arterial blood-gas form with eleven
// value boxes (txtEntry_0 to txtEntry_10), the normal ranges of six, and a free-text
// interpretation that the pick list fills. Save closes the form, Save and Print keeps it open.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
namespace Ui {
class frmResult;
}

class frmResult : public results::ResultForm {
  Q_OBJECT
 public:
  frmResult();
  ~frmResult() override;

  static constexpr int kEntries = 11;
  QList<QLineEdit*> txtEntry;
  QTabWidget* sstbResultEntry;
  QPlainTextEdit* txtResult;
  QPushButton* cmdListInterpretations;
  QPushButton* cmdCancel;

  void cmdCancel_Click();

 protected:
  void OnLoad() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  QString ReportFile() const override { return QStringLiteral("pulmoresultABG.RPT"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Official Result"); }
  bool ClosesAfterSave() const override { return true; }
  bool EnterMovesOn(QWidget* box) const override;

 private:
  std::unique_ptr<Ui::frmResult> ui_;
};
