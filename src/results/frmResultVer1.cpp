/*
 * Fills, clears and reads back a blood-gas result screen within the load, save and print sequence
 * that results::ResultForm runs. The constructor binds the widgets; on a load the base calls
 * ClearValues, OnLoad and then the Show methods, and on a save it asks for the pulmonologist check
 * and the SQL text of the values. Value boxes are handled by position, so the order of txtEntry,
 * the retrieved columns and the argument list have to stay in step.
 */
#include "frmResultVer1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmResultVer1.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResultVer1)

frmResultVer1::frmResultVer1() : results::ResultForm(QStringLiteral("frmResultVer1")), ui_(std::make_unique<Ui::frmResultVer1>()) {
  ui_->setupUi(this);
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  Option1 << ui_->Option1_0 << ui_->Option1_1;
  txtResult = ui_->txtResult, sstbResultEntry = ui_->sstbResultEntry;
  cmdListInterpretations = ui_->cmdListInterpretations, cmdCancel = ui_->cmdCancel;
  for (int i = 0; i < kEntries - 1; ++i) setTabOrder(txtEntry[i], txtEntry[i + 1]);
  BindContract();
  // BindContract finds cmdSave and cmdPrint, so these connections have to come after it.
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmResultVer1::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmResultVer1::cmdPrint_Click);
  ui::connectHandler(cmdListInterpretations, &QPushButton::clicked, this, &frmResultVer1::OpenInterpretations);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResultVer1::cmdCancel_Click);
}

frmResultVer1::~frmResultVer1() = default;

void frmResultVer1::OnLoad() {
  sstbResultEntry->setTabEnabled(1, true);
  // Neither analyser is chosen when the form opens.
  for (QRadioButton* o : Option1) {
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
    // lifted while both are cleared.
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
}

void frmResultVer1::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  txtResult->clear();
}

// The interpretation of a stored result is the header's, not the retrieval's.
void frmResultVer1::ShowStoredHeaderRow(const db::Recordset& header) { txtResult->setPlainText(header["result"].Text()); }

void frmResultVer1::ShowStoredValues(const db::Recordset& v) {
  // txtEntry_0 takes column 2, the third one. A row of 10 columns fills txtEntry_0 to txtEntry_7
  // and leaves the others as ClearValues left them.
  for (int i = 0; i < kEntries && i + 2 < v.FieldCount(); ++i) txtEntry[i]->setText(v[i + 2].Text());
}

QString frmResultVer1::HeaderInterpretation() const { return txtResult->toPlainText(); }

QString frmResultVer1::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  QStringList values{mode, requestNum, Backquoted(txtResult->toPlainText())};
  QList<int> tight;
  for (int i = 0; i < kEntries; ++i) values << txtEntry[i]->text(), tight << 3 + i;
  values << PulmonologistCode() << user;
  // Index 18 is the pulmonologist: three leading arguments and fifteen values come before it, and
  // the user follows as index 19.
  tight << 18;
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, tight));
}

bool frmResultVer1::ButtonCheck() { return PulmonologistGiven(QStringLiteral("Please enter requesting doctor"), ui::vbCritical); }

QVariantList frmResultVer1::ReportParameters() const { return {PatRequestNum, gCompany, gAddress}; }

bool frmResultVer1::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }

// Closing never asks; an unsaved interpretation is only noted in the activity log.
void frmResultVer1::Form_Unload(bool&) {
  if (IsDirty()) results::LogAction(QStringLiteral("Exit Result Entry Form; "));
}
