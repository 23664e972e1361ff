/*
 * Moves a set of value boxes and an interpretation text between the screen and the database by
 * position, filling in steps of results::ResultForm. BindSite has to run once the widgets exist,
 * because the methods that read or fill the boxes make no null test. Stored values enter through
 * ShowStoredValues and leave through SiteValues into the text that ValuesStatement builds. The
 * Save and Print buttons leave a mark in m_printing, which ButtonCheck reads for its message.
 */
#include "site_results/site_result_form.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace site_results {

SiteResultForm::SiteResultForm(const QString& name) : results::ResultForm(name) {}

void SiteResultForm::BindSite() {
  // Emptied first, so that binding again does not append a second set; place i in the list must
  // stay the box txtEntry_i.
  txtEntry.clear();
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  txtResult = findChild<QPlainTextEdit*>(QStringLiteral("txtResult"));
  cmdCancel = findChild<QPushButton*>(QStringLiteral("cmdCancel"));
  for (int i = 0; i < kEntries - 1; ++i) setTabOrder(txtEntry[i], txtEntry[i + 1]);
  BindContract();
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] {
    m_printing = false;
    cmdSave_Click();
  });
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, [this] {
    m_printing = true;
    cmdPrint_Click();
  });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &SiteResultForm::cmdCancel_Click);
}

QStringList SiteResultForm::SiteValues(const QString& user) const {
  QStringList values;
  for (QLineEdit* e : txtEntry) values << e->text();
  values << PulmonologistCode() << user;
  return values;
}

QString SiteResultForm::PulmonologistMessage(bool) const { return QStringLiteral("Please enter pulmonologist"); }

void SiteResultForm::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  txtResult->clear();
}

void SiteResultForm::ShowStoredHeaderRow(const db::Recordset& header) { txtResult->setPlainText(header["result"].Text()); }

void SiteResultForm::ShowStoredValues(const db::Recordset& v) {
  // Columns 0 and 1 are not box values: box 0 takes column 2. A row of 10 columns fills boxes 0 to
  // 7 and leaves the others as they are.
  for (int i = 0; i < kEntries && i + 2 < v.FieldCount(); ++i) txtEntry[i]->setText(v[i + 2].Text());
}

QString SiteResultForm::HeaderInterpretation() const { return txtResult->toPlainText(); }

// Mode, then ", ", then every value joined by ",".
QString SiteResultForm::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  const QStringList values = QStringList{mode, requestNum} + SiteValues(user);
  // Marks the positions from 1 on: with 15 boxes the list has 19 values, so tight runs from 1 to
  // 18.
  QList<int> tight;
  for (int i = 1; i < values.size(); ++i) tight << i;
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, tight));
}

bool SiteResultForm::ButtonCheck() { return PulmonologistGiven(PulmonologistMessage(m_printing), ui::vbCritical); }

QVariantList SiteResultForm::ReportParameters() const { return {PatRequestNum, gCompany, gAddress}; }

bool SiteResultForm::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }

void SiteResultForm::Form_Unload(bool&) {
  if (IsDirty()) results::LogAction(QStringLiteral("Exit Result Entry Form; "));
}

}  // namespace site_results
