/*
 * Lists the charge slips of one patient and prints the selected one again. Load_PatientCharges
 * finds the patient by one of two routes and hands a statement to showSlips, which fills the grid
 * or, when nothing comes back, empties the form through noCharges. The grid is the link to the
 * second half: cmdRePrint_Click takes the slip number from its current row, fetches the slip's
 * lines, copies them with a log entry in one transaction, and opens the report after the commit.
 */
#include "charge_records/frmRePrinting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "charge_records/patient_entry.h"
#include "charge_records/registered_opd_pick.h"
#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/report_runner.h"
#include "core/user_update_log.h"
#include "patients/patient_globals.h"
#include "components/current_user.h"
#include "components/patient_search.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmRePrinting.h"
#include "platform/db/statement.h"

namespace {

const QString kMessage = QStringLiteral("Message");

// Amounts as the workstation shows a number: two decimals, grouped, negatives in parentheses.
QString amountText(const QString& cell) {
  // Text that is not a number, an empty cell included, is returned as it came. For "-1234.5" the
  // sign is taken off first, the currency type gives "1,234.50", and the result is "(1,234.50)".
  bool ok = false;
  const double value = cell.trimmed().toDouble(&ok);
  if (!ok) return cell;
  const QString text = db::Currency::fromDouble(value < 0 ? -value : value).toGroupedString(2);
  return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// The patient's slips (none: the list's headings alone), the first `columns` columns laid out.
void showSlipList(ui::FlexGrid& grid, db::Recordset* slips, int columns) {
  if (slips) {
    ui::BindRecordset(grid, *slips);
  } else {
    grid.setDataSource({QStringLiteral("Date"), QStringLiteral("Charge Slip No."), QStringLiteral("Lines"), QStringLiteral("Charges"),
                        QStringLiteral("Posted By"), QStringLiteral("Amount")},
                       {});
  }
  // There are six widths, so `columns` must not exceed 6. The loop also stops at the grid's own
  // column count, as a result may have fewer columns.
  const int widths[] = {2000, 1500, 800, 3100, 1000, 1200};
  for (int c = 0; c < columns && c < grid.Cols(); ++c) grid.setColWidth(c, widths[c]);
  // The amount is the sixth column, index 5. It is formatted whenever the result has it, even if
  // the caller asked for only five columns to be laid out.
  if (grid.Cols() > 5) {
    grid.setColAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    if (slips)
      for (int r = grid.FixedRows(); r < grid.Rows(); ++r) grid.setTextMatrix(r, 5, amountText(grid.TextMatrix(r, 5)));
  }
}

}  // namespace

frmRePrinting::frmRePrinting() : ui::Form(QStringLiteral("frmRePrinting")), ui_(std::make_unique<Ui::frmRePrinting>()) {
  ui_->setupUi(this);
  cboPatientType = ui_->cboPatientType;
  txtRequestEntry_0 = ui_->txtRequestEntry_0;
  cmdBrowse = ui_->cmdBrowse;
  lblRequestEntry_0 = ui_->lblRequestEntry_0;
  lblRequestEntry_4 = ui_->lblRequestEntry_4;
  lblRequestEntry_5 = ui_->lblRequestEntry_5;
  lblRequestEntry_6 = ui_->lblRequestEntry_6;
  grdInput = ui_->grdInput;
  cmdRePrint = ui_->cmdRePrint;
  cmdCancel = ui_->cmdCancel;

  // With no fixed columns, column 0 holds data too, and clearList starts from it.
  grdInput->setFixedCols(0);
  setCancelButton(cmdCancel);
  new charge_records::PatientEntry(cboPatientType, txtRequestEntry_0, [this] { Enable_Entry(); },
                                   [this] { Load_PatientCharges(txtRequestEntry_0->text()); });
  // The "0" stands in for the typed number on the in-patient route only. For out-patients the
  // argument is not read: the search takes its text from the entry box.
  ui::connectHandler(cmdBrowse, &QPushButton::clicked, this, [this] { Load_PatientCharges(QStringLiteral("0")); });
  ui::connectHandler(cmdRePrint, &QPushButton::clicked, this, &frmRePrinting::cmdRePrint_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
}

frmRePrinting::~frmRePrinting() = default;

void frmRePrinting::Form_Load() {
  move(0, 0);
  m_loading = true;
  txtRequestEntry_0->clear();
  clearPatient();
  showSlipList(*grdInput, nullptr, 6);
  cboPatientType->setCurrentIndex(0);
  Enable_Entry();
  // Must follow Enable_Entry, which has just locked the type box; the other way round the form
  // would open with no type to choose.
  cboPatientType->setEnabled(true);
  m_loading = false;
}

void frmRePrinting::Enable_Entry() {
  // Once a type is chosen it stays until the form is opened again.
  cboPatientType->setEnabled(false);
  txtRequestEntry_0->setEnabled(true);
  if (!m_loading) txtRequestEntry_0->setFocus();
}

bool frmRePrinting::Search_RegisteredOPD() {
  return charge_records::SearchRegisteredOPD(txtRequestEntry_0->text(), charge_records::kRePrintingPick);
}

void frmRePrinting::Load_PatientCharges(const QString& text) {
  if (cboPatientType->currentText() == QLatin1String("Inpatient")) {
    if (!gPatientSearch || !gPatientSearch->ValidateAdmission(text)) return;
    // From here on the validated admission is used, not the typed text: its number is written back
    // into the box and passed to the slip query.
    const clsAdmission& admission = *gPatientSearch->Admission;
    lblRequestEntry_0->setText(admission.HospitalNumber);
    txtRequestEntry_0->setText(admission.IdNumber);
    lblRequestEntry_4->setText(admission.Room.Text());
    lblRequestEntry_5->setText(admission.Patient.LastName + QStringLiteral(", ") + admission.Patient.FirstName);
    // An account without a company is shown as self-pay, so account 123 reads "123 - SELF-PAY".
    const QString company = admission.Account.Company.isEmpty() ? QStringLiteral("SELF-PAY") : admission.Account.Company;
    lblRequestEntry_6->setText(admission.Account.AccountNumber + QStringLiteral(" - ") + company);
    showSlips(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmo_getchargeslip %1"), admission.IdNumber), 5);
  } else {
    // False means that no registration matched. A match without a chosen row is a separate case,
    // tested below.
    if (!Search_RegisteredOPD()) {
      ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbOKOnly, kMessage);
      return;
    }
    // Only a chosen row names a visit (the pick list then wrote it into the box): a list left
    // without a choice shows no one's slips, whatever was typed.
    if (!gOPDRowChosen) {
      noCharges();
      return;
    }
    showSlips(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Pulmo_GetChargeSlip %1"), txtRequestEntry_0->text().trimmed()), 6);
  }
}

// On the in-patient route the labels are already filled when this runs, so an empty result has to
// take them back, which noCharges does.
void frmRePrinting::showSlips(const QString& statement, int columns) {
  db::Recordset rs = CurrentUserConnection().Execute(statement);
  if (!rs.Eof()) {
    showSlipList(*grdInput, &rs, columns);
    return;
  }
  noCharges();
}

void frmRePrinting::noCharges() {
  ui::MsgBox(QStringLiteral("No Charges."), ui::vbOKOnly, kMessage);
  txtRequestEntry_0->clear();
  if (txtRequestEntry_0->isVisible()) txtRequestEntry_0->setFocus();
  clearPatient();
  // The previous patient's slips go too, so that nothing of theirs can be reprinted now.
  clearList();
}

void frmRePrinting::clearPatient() {
  for (QLabel* label : {lblRequestEntry_0, lblRequestEntry_4, lblRequestEntry_5, lblRequestEntry_6}) label->clear();
}

// Blanks the cells but keeps the rows and the headings. Painting is off meanwhile, so the grid is
// redrawn once and not cell by cell.
void frmRePrinting::clearList() {
  grdInput->setUpdatesEnabled(false);
  for (int r = grdInput->FixedRows(); r < grdInput->Rows(); ++r)
    for (int c = grdInput->FixedCols(); c < grdInput->Cols(); ++c) grdInput->setTextMatrix(r, c, QString());
  grdInput->setCol(0);
  grdInput->setUpdatesEnabled(true);
}

void frmRePrinting::cmdRePrint_Click() {
  // Column 1 holds the charge slip number, as in the headings showSlipList sets.
  const QString reference = grdInput->TextMatrix(grdInput->Row(), 1);
  db::Recordset lines =
      CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmo_getchargeslipbyrefnum %1"), reference));
  // Tested before anything is written: a reference without lines leaves the work table and the log
  // untouched.
  if (lines.Eof()) return;
  // Read now, from the first line, because the loop below runs the recordset to its end and the
  // log entry and the report still need the number.
  const QString slipNumber = lines[QStringLiteral("charge slip no.")].Text();
  // Checked before the transaction begins, as the writes below need this connection.
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Connection& conn = *gConn;
  // Only this workstation's lines are replaced, all or none: a failure midway leaves the slip
  // printed last, never a part of this one.
  conn.BeginTrans();
  try {
    // Has to come before the loop, or it would remove the lines just saved.
    modStoredProcs::Clear_ChargeSlipTable();
    for (; !lines.Eof(); lines.MoveNext()) {
      conn.Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosavechargeslip %1,%2,%3,%4, %5"),
        lines[QStringLiteral("code")].Text(), lines[QStringLiteral("Examination")].Text() + QLatin1Char(' '), lines[QStringLiteral("Quantity")].Text(), lines[QStringLiteral("Amount")].Text(), lines[QStringLiteral("Remarks")].Text()));
    }
    // Part of the same transaction, so the log names a reprint only if its lines were stored as
    // well.
    LogUserUpdate(conn, gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode, gDeptCode,
                  QStringLiteral("REPRINT CHARGESLIP ") + slipNumber.trimmed());
    conn.CommitTrans();
  } catch (...) {
    // Passing the exception on also skips the report, which would otherwise show the slip stored
    // before.
    conn.RollbackTrans();
    throw;
  }
  // The lines and the log entry are committed by now, so a report that fails to open leaves both
  // in place. The values go by position and must keep the report's parameter order.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\ChargeSlipNew.RPT")), QStringLiteral("CLINICAL_AREA"),
                            {gCompany, gAddress, gCurrentUser ? gCurrentUser->employeename() : QString(), slipNumber,
                             txtRequestEntry_0->text(), gDeptCode, QStringLiteral("REPRINT COPY")}))
    return;
  modMain::Show_Report(false, QStringLiteral("KVD Charge Slip"), false);
}

KAVDELL_REGISTER_FORM(frmRePrinting)
