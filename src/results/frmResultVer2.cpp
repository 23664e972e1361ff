/*
 * Handles a blood-gas result screen whose five device ticks travel as one delimited string beside
 * the value boxes. The base form drives it: Form_Load clears and fills the screen, the save asks
 * ValuesStatement for the SQL text, and AfterPrint closes the form and repaints the inquiry.
 * DeviceString and Load_Interpretation are each other's inverse and have to change together.
 */
#include "frmResultVer2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/frmResultInq.h"
#include "ui_frmResultVer2.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResultVer2)

namespace {
// These are the numbers in the widget names, txtNormal_0, txtNormal_17 and so on, not positions in
// txtEntry.
const int kNormals[] = {0, 17, 8, 9, 10, 11};
}

frmResultVer2::frmResultVer2() : results::ResultForm(QStringLiteral("frmResultVer2")), ui_(std::make_unique<Ui::frmResultVer2>()) {
  ui_->setupUi(this);
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  for (int i = 0; i < kDevices; ++i) chkABG << findChild<QCheckBox*>(QStringLiteral("chkABG_%1").arg(i));
  txtDiagnosis = ui_->txtDiagnosis, txtResult = ui_->txtResult, sstbResultEntry = ui_->sstbResultEntry;
  cmdListInterpretations = ui_->cmdListInterpretations, cmdCancel = ui_->cmdCancel;
  QWidget* order[] = {txtEntry[4], txtEntry[5], txtEntry[6], txtEntry[7], txtEntry[8], txtEntry[9], txtEntry[10], cmdPulmonologist,
                      txtPulmonologist, txtEntry[0], txtEntry[1], txtEntry[2], txtEntry[3], txtDiagnosis, chkABG[0], chkABG[1], chkABG[2],
                      chkABG[3], chkABG[4]};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  BindContract();
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmResultVer2::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmResultVer2::cmdPrint_Click);
  ui::connectHandler(cmdListInterpretations, &QPushButton::clicked, this, &frmResultVer2::OpenInterpretations);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResultVer2::cmdCancel_Click);
}

// Defined here because unique_ptr needs the complete Ui::frmResultVer2 to delete it, and the
// header only declares that class.
frmResultVer2::~frmResultVer2() = default;

QLineEdit* frmResultVer2::txtNormal(int index) const { return findChild<QLineEdit*>(QStringLiteral("txtNormal_%1").arg(index)); }

void frmResultVer2::Form_Load() {
  results::ResultForm::Form_Load();
  // Read-only and disabled, the ranges take neither typing nor focus. ClearValues does not touch
  // their text.
  for (int n : kNormals) {
    txtNormal(n)->setReadOnly(true);
    txtNormal(n)->setEnabled(false);
  }
}

void frmResultVer2::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  for (QCheckBox* c : chkABG) c->setChecked(false);
  txtDiagnosis->clear();
  txtResult->clear();
}

// Positions beyond the five boxes are ignored; a box without a position stays clear.
void frmResultVer2::Load_Interpretation(const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('|'));
  // "1|0|0|1|0|" splits into six parts, the last one empty: boxes 0 and 3 are ticked and the sixth
  // part is never looked at. Any mark other than "1" clears its box.
  for (int i = 0; i < kDevices; ++i) chkABG[i]->setChecked(i < parts.size() && parts[i].trimmed() == QLatin1String("1"));
}

void frmResultVer2::ShowStoredValues(const db::Recordset& v) {
  txtResult->setPlainText(v["Interpretation"].Text());
  // The value boxes are read by position from column 2 on, while the interpretation, diagnosis and
  // device string are read by name. A new column among the first thirteen would therefore shift
  // the values.
  for (int i = 0; i < kEntries && i + 2 < v.FieldCount(); ++i) txtEntry[i]->setText(v[i + 2].Text());
  txtDiagnosis->setText(v["Diagnosis"].Text());
  Load_Interpretation(v["ABG"].Text());
}

QString frmResultVer2::DeviceString() const {
  QString out;
  for (const QCheckBox* c : chkABG) out += (c->isChecked() ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral("|");
  return out;
}

QString frmResultVer2::HeaderInterpretation() const { return txtResult->toPlainText(); }

QString frmResultVer2::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  QStringList values{mode, requestNum, Backquoted(txtResult->toPlainText())};
  for (const QLineEdit* e : txtEntry) values << e->text();
  values << DeviceString() << Backquoted(txtDiagnosis->text()) << PulmonologistCode() << user;
  // Index 16 is the pulmonologist: three leading arguments, eleven values (3 to 13), the device
  // string (14) and the diagnosis (15) precede it. The user closes the list as index 17.
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, {16}));
}

// A box of blanks is not empty here.
bool frmResultVer2::ButtonCheck() {
  return PulmonologistGiven(QStringLiteral("Pulmonologist is empty!"), ui::vbInformation, QStringLiteral("Message"), false);
}

// This site's report takes the address first and the request number last.
QVariantList frmResultVer2::ReportParameters() const { return {gAddress, gCompany, PatRequestNum}; }

void frmResultVer2::AfterPrint() {
  // The save that precedes printing has reset the dirty flag, so closing here raises no question
  // about unsaved text.
  Unload();
  ui::form<frmResultInq>().Refresh();
}

bool frmResultVer2::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }
