/*
 * Supplies what is particular to the blood-gas form, while the ResultForm base runs the loading,
 * saving and printing and calls these overrides. The order of txtEntry ties them together: the
 * same index picks a box's stored column when a result is shown and its place in the statement
 * when it is saved. The interpretation travels separately in txtResult.
 */
#include "frmResult.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "ui_frmResult.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResult)

frmResult::frmResult() : results::ResultForm(QStringLiteral("frmResult")), ui_(std::make_unique<Ui::frmResult>()) {
  ui_->setupUi(this);
  // The lookup goes by object name and needs setupUi to have run. The form must hold txtEntry_0 to
  // txtEntry_10, since a missing one would enter the list as a null pointer that the loops over
  // txtEntry dereference.
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  sstbResultEntry = ui_->sstbResultEntry;
  txtResult = ui_->txtResult;
  cmdListInterpretations = ui_->cmdListInterpretations;
  cmdCancel = ui_->cmdCancel;
  // cmdSave and cmdPrint belong to the base and are not assigned here, so keep this call after
  // setupUi and ahead of the connections that use them.
  BindContract();
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmResult::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmResult::cmdPrint_Click);
  ui::connectHandler(cmdListInterpretations, &QPushButton::clicked, this, &frmResult::OpenInterpretations);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResult::cmdCancel_Click);
}

frmResult::~frmResult() = default;

void frmResult::OnLoad() {
  // The user works on the values; the interpretation arrives through the pick list.
  sstbResultEntry->setCurrentIndex(0);
  sstbResultEntry->setTabEnabled(1, false);
}

void frmResult::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  txtResult->clear();
}

void frmResult::ShowStoredValues(const db::Recordset& values) {
  txtResult->setPlainText(values["Interpretation"].Text());
  // The first two columns are no values, so box i takes column i + 2: txtEntry_0 reads column 2
  // and txtEntry_10 column 12. With only 8 columns the loop ends after box 5 and leaves the later
  // boxes as they were.
  for (int i = 0; i < kEntries && i + 2 < values.FieldCount(); ++i) txtEntry[i]->setText(values[i + 2].Text());
}

QString frmResult::HeaderInterpretation() const { return txtResult->toPlainText(); }

QString frmResult::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  // The procedure takes its arguments by position: mode, request and interpretation, then the
  // eleven values in box order, then pulmonologist and user, 16 in all.
  QStringList args{mode, requestNum, txtResult->toPlainText()};
  for (QLineEdit* e : txtEntry) args << e->text();
  args << PulmonologistCode() << user;
  // An update names no database: the connection's default one holds the procedure.
  const QString procedure = mode == QLatin1String("0") ? QStringLiteral("Clinical_Area..sp_PulmoSaveEntry ") : QStringLiteral("sp_PulmoSaveEntry ");
  return procedure + db::SqlList(args, u", ").text();
}

QVariantList frmResult::ReportParameters() const {
  return {PatRequestNum, gCompany, gAddress, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}

// The cast gives null for a widget that is no QLineEdit, so txtResult is not in the list and Enter
// is not claimed for it.
bool frmResult::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }

void frmResult::cmdCancel_Click() {
  results::LogAction(QStringLiteral("Click Cancel; "));
  Unload();
}
