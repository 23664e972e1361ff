/*
 * Searches saved cash assessments by number and date range, then reprints or revokes the one
 * selected in the grid. Search_Assessment fills the grid, and the other actions take their data
 * from its current row, so hasDataRow guards them. Both database actions run inside
 * posting::InTransaction, whose returned text is empty on success and otherwise goes into the
 * message to the user. A reprint copies the stored lines to a work table before the report opens.
 * A revoke first looks at the status shown in the grid and closes the form once it has gone
 * through.
 */
#include "cash_assessment/frmListAssessment.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/modStoredProcs.h"
#include "core/report_runner.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmListAssessment.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmListAssessment)

namespace {
const QString kMessage = QStringLiteral("Message");

// With no current user this gives an empty code instead of dereferencing a null pointer.
QString employeeCode() { return gCurrentUser ? gCurrentUser->employeecode() : QString(); }
}  // namespace

// The public widget pointers are borrowed from ui_. setupUi must run first, because it creates the
// widgets the pointers are copied from.
frmListAssessment::frmListAssessment() : Form(QStringLiteral("frmListAssessment")), ui_(std::make_unique<Ui::frmListAssessment>()) {
  ui_->setupUi(this);
  txtAssesNo = ui_->txtAssesNo;
  dtSDate = ui_->dtSDate;
  dtEDate = ui_->dtEDate;
  cmdSearch = ui_->cmdSearch;
  cmdPrint = ui_->cmdPrint;
  cmdRevoke = ui_->cmdRevoke;
  cmdCancel = ui_->cmdCancel;
  mfgrdPatient = ui_->mfgrdPatient;
  mfgrdPatient->setFixedCols(0);
  mfgrdPatient->setRowSelection(true);
  txtAssesNo->installEventFilter(this);
  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, &frmListAssessment::Search_Assessment);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmListAssessment::cmdPrint_Click);
  ui::connectHandler(cmdRevoke, &QPushButton::clicked, this, &frmListAssessment::cmdRevoke_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
  ui::connectHandler(mfgrdPatient, &QTableWidget::cellDoubleClicked, this, [this] { mfgrdPatient_DblClick(); });
  // setText moves the cursor to the end, so its position is saved and put back; a letter typed in
  // the middle of the number then leaves the cursor where it was. textEdited fires for user edits
  // and not for setText, so the handler does not call itself.
  connect(txtAssesNo, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) {
      const int at = txtAssesNo->cursorPosition();
      txtAssesNo->setText(t.toUpper());
      txtAssesNo->setCursorPosition(at);
    }
  });
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
frmListAssessment::~frmListAssessment() = default;

void frmListAssessment::Form_Load() {
  // Must come before the two setDate calls, which read gServerDateTime; the period starts as the
  // server's day, not the workstation's.
  modMain::Get_ServerDate();
  dtSDate->setDate(gServerDateTime.date());
  dtEDate->setDate(gServerDateTime.date());
  txtAssesNo->clear();
  mfgrdPatient->Clear();
  // Row 0 holds the headings, so one row means an empty list, which hasDataRow reports as no data.
  mfgrdPatient->setRows(1);
  move(0, 0);
}

bool frmListAssessment::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtAssesNo && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter in the number box searches as the button does. Returning true stops the key here, so
      // the line edit does not handle it as well.
      Search_Assessment();
      return true;
    }
  }
  return Form::eventFilter(watched, event);
}

// True when the current row is below the heading and has an assessment number. The number is the
// key for both reprint and revoke, so a blank one counts as no selection.
bool frmListAssessment::hasDataRow() const {
  return mfgrdPatient->Rows() > 1 && mfgrdPatient->Row() >= 1 && !mfgrdPatient->TextMatrix(mfgrdPatient->Row(), kAssessNum).trimmed().isEmpty();
}

void frmListAssessment::Search_Assessment() {
  // Dates in the database layer's fixed form, whatever the workstation's locale.
  db::Recordset rs = gConn->Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_PulmoAssessment"),
                                                 {txtAssesNo->text(), db::UsDateText(dtSDate->date()), db::UsDateText(dtEDate->date())}));
  const QStringList headers = rs.FieldNames();
  QList<QStringList> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList row;
    // Values are copied as text in the procedure's column order. The Column enum depends on that
    // order: a column added before position 7 would shift what print and revoke read.
    for (int c = 0; c < rs.FieldCount(); ++c) row << rs[c].Text();
    rows << row;
  }
  mfgrdPatient->setDataSource(headers, rows);
  if (rows.isEmpty()) {
    // Leaves the heading row alone, so rows of an earlier search cannot be printed or revoked.
    mfgrdPatient->setRows(1);
    ui::MsgBox(QStringLiteral("No Patient/s Found!"), ui::vbOKOnly);
    return;
  }
  const int widths[] = {3500, 1000, 2500, 1500, 1200, 2000};
  // Sizes the first six columns, or fewer if the result is narrower. The IdNum column at index 7
  // is read by the reprint but gets no width here.
  for (int c = 0; c < 6 && c < mfgrdPatient->Cols(); ++c) mfgrdPatient->setColWidth(c, widths[c]);
  // Selects the first result, so print and revoke work without a click in the grid.
  mfgrdPatient->setRow(1);
}

void frmListAssessment::cmdPrint_Click() {
  if (!hasDataRow()) return;
  const int row = mfgrdPatient->Row();
  const QString number = mfgrdPatient->TextMatrix(row, kAssessNum);
  const QString user = employeeCode();
  // The slip shows this assessment's stored lines, not what the work table held from the last print.
  // The stored lines keep no entry order of their own: they come by revenue and code, the same on
  // every engine and every reprint.
  const QString failure = posting::InTransaction([&](db::Connection& conn) {
    // Comes before the copy loop, otherwise lines already in the work table would be mixed with
    // this assessment's.
    modStoredProcs::Clear_ChargeSlipTable();
    db::Recordset lines = conn.Execute(
        db::Sql(QStringLiteral("SELECT RevenueID, ItemID, Description, Quantity, RoutinePrice, Amount FROM BILLING..tbCashAssessment "
                       "WHERE RefNum = %1 ORDER BY RevenueID, ItemID, Quantity"),
        number.trimmed()));
    // The fields are taken by position, so this depends on the order of the SELECT list. RevenueID
    // and ItemID are joined into one code: "PA" and "101" go in as "PA101".
    for (; !lines.Eof(); lines.MoveNext())
      conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..spPulmo_DumpChargeSlip"),
                                {lines[0].Text() + lines[1].Text(), lines[2].Text(), lines[3].Text(), lines[4].Text(), lines[5].Text(), user}));
    LogUserUpdate(conn, user, gDeptCode, QStringLiteral("REPRINT ASSESSMENT ") + number.trimmed());
    gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), user, QStringLiteral("Re-Print Assessment Slip : ") + number.trimmed());
  });
  if (!failure.isEmpty()) {
    ui::MsgBox(QStringLiteral("Assessment slip not printed! ") + failure, ui::vbCritical, kMessage);
    return;
  }
  // Opened after the transaction has succeeded, so the report does not run on a half-filled work
  // table. The parameters are positional.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\ChargeSlipNew.rpt")), QStringLiteral("CLINICAL_AREA"),
                            {gCompany, gAddress, user, number, mfgrdPatient->TextMatrix(row, kIdNum), gDeptCode, QStringLiteral("REPRINT COPY")}))
    return;
  modMain::Show_Report(false, QStringLiteral("Assessment Slip"), false);
}

void frmListAssessment::cmdRevoke_Click() {
  if (!hasDataRow()) return;
  const int row = mfgrdPatient->Row();
  QString status = mfgrdPatient->TextMatrix(row, kStatus);
  // A status containing "OR" is treated as paid, so "OR 123" becomes "PAID" and is refused below.
  // "REVOKED" does not contain those two letters together and still reaches its own test.
  if (status.contains(QLatin1String("OR"))) status = QStringLiteral("PAID");
  if (status == QLatin1String("PAID")) {
    ui::MsgBox(QStringLiteral("Entry is already Paid."), ui::vbOKOnly, kMessage);
    return;
  }
  if (status == QLatin1String("REVOKED")) {
    ui::MsgBox(QStringLiteral("Entry is already Revoked."), ui::vbOKOnly, kMessage);
    return;
  }
  const QString number = mfgrdPatient->TextMatrix(row, kAssessNum);
  // Passed to InTransaction and then on to TellSaveFailure, together with the wording for a
  // revocation that could not be confirmed.
  QByteArray unknown;
  const QString failure = posting::InTransaction([&](db::Connection& conn) {
    conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_PulmoAssessmentByAssessnum"), {number}));
    gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), employeeCode(), QStringLiteral("Cancel Assessment : ") + number + QLatin1Char(';'));
  }, &unknown);
  if (!failure.isEmpty()) {
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Revoked! "), failure, unknown,
                             posting::UnconfirmedRevocation(QStringLiteral("assessment ") + number), ui::vbCritical, kMessage);
    return;
  }
  ui::MsgBox(QStringLiteral("Data is Successfully Revoked."), ui::vbOKOnly, kMessage);
  // The grid still shows the old status at this point; closing the form avoids acting on it again.
  // After a failure the form stays open with the row still selected.
  Unload();
}

void frmListAssessment::mfgrdPatient_DblClick() {
  if (!hasDataRow()) return;
  // No is the default button, so a stray Enter does not revoke. Yes goes through cmdRevoke_Click,
  // where the paid and revoked checks still apply.
  if (ui::MsgBox(QStringLiteral("Are you sure to cancel the selected request?"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                 kMessage) == ui::vbYes)
    cmdRevoke_Click();
  else
    Unload();
}
