#pragma once
// The site result forms' frame on the result-form family: fifteen value boxes (txtEntry_0 to
// txtEntry_14) read back by position, the interpretation txtResult, the signed-in user as the
// recording user, no validation gate, no audit, no close question. A site form states only how
// it differs: its values (SiteValues), its report and what follows a print.
// Save and Print need a pulmonologist.
#include <QList>
#include <QStringList>

#include "results/result_form.h"

class QPlainTextEdit;

namespace site_results {

class SiteResultForm : public results::ResultForm {
  Q_OBJECT
 public:
  static constexpr int kEntries = 15;
  QList<QLineEdit*> txtEntry;
  QPlainTextEdit* txtResult = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  explicit SiteResultForm(const QString& name);
  // After setupUi: binds the family's controls, the value boxes and the frame's buttons.
  void BindSite();

  // The values after mode and request number, in the site's order.
  virtual QStringList SiteValues(const QString& user) const;
  // The pulmonologist check's message; `printing` when Print asked.
  virtual QString PulmonologistMessage(bool printing) const;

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
  void AfterPrint() override { Unload(); }
  bool AsksBeforeClosing() const override { return false; }
  bool EnterMovesOn(QWidget* box) const override;
  void Form_Unload(bool& cancel) override;

 private:
  bool m_printing = false;
};

}  // namespace site_results
