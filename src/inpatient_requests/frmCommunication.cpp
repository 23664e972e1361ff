/*
 * Shows the nurses' requests sent to the department and lets the user take one up, print it,
 * recognize it or revoke it. Activating the form reads the list afresh through the signed-in
 * connection and colours its rows; an empty list closes the form. The button handlers work on the
 * grid's current row, and choosing, recognizing and revoking copy its key values into the Sel
 * members first. Printing and revoking end by activating the form again, so the list follows what
 * the database now holds. Choosing hands the row over to a request form and closes this one if
 * that form was shown.
 */
#include "inpatient_requests/frmCommunication.h"

#include <QFont>
#include <QStyle>
#include <QTableWidgetItem>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "core/user_update_log.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "components/current_user.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmCommunication.h"
#include "platform/db/statement.h"

namespace {

// Pink marks rows flagged "P" in the printed column; the green back with red bold text marks rows
// flagged "Y" in the highlight column.
const QColor kPrintedBack(255, 192, 255);
const QColor kHighlightBack(192, 255, 192);
const QColor kHighlightFore(255, 0, 0);

// The site where requests ordered by another doctor come with the code "00" and are printed
// for recognition instead of being taken up.
const QString kKovSite = QStringLiteral("KOV");
const QString kOtherDoctor = QStringLiteral("00");

// The text is read as Latin-1, so keep the literals passed here to that character set.
void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

// Without a current user object the code falls back to the global employee code, while the name
// below has no fallback and comes back empty.
QString employeeCode() { return gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode; }
QString employeeName() { return gCurrentUser ? gCurrentUser->employeename() : QString(); }

// Rows are counted from 1 here, as in TextMatrix, but QTableWidget counts from 0: row 1 is item(0,
// c). A cell without an item is skipped, since it has no font or colour to set.
void highlightRow(ui::FlexGrid& grid, int row) {
  patients::PaintRow(grid, row, kHighlightBack);
  for (int c = 0; c < grid.Cols(); ++c) {
    QTableWidgetItem* item = grid.item(row - 1, c);
    if (!item) continue;
    item->setForeground(kHighlightFore);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
}

}  // namespace

// The widget pointers can be copied only after setupUi has created the widgets, and the
// connections need those pointers, so the order of these steps matters.
frmCommunication::frmCommunication() : ui::Form(QStringLiteral("frmCommunication")), ui_(std::make_unique<Ui::frmCommunication>()) {
  ui_->setupUi(this);
  mfgrdPatient = ui_->mfgrdPatient;
  cmdChoose = ui_->cmdChoose;
  cmdCancel = ui_->cmdCancel;
  cmdRevoke = ui_->cmdRevoke;
  cmdPrint = ui_->cmdPrint;
  cmdRecognize = ui_->cmdRecognize;
  lblInstruction = ui_->lblInstruction;
  lblLegend = ui_->lblLegend;
  lblPrintedColor = ui_->lblPrintedColor;
  lblPrinted = ui_->lblPrinted;
  mfgrdPatient->setFixedCols(0);

  ui::connectHandler(cmdChoose, &QPushButton::clicked, this, &frmCommunication::cmdChoose_Click);
  // Choosing a row in the grid takes the same path as the Choose button; the lambda drops whatever
  // the signal passes.
  ui::connectHandler(mfgrdPatient, &ui::FlexGrid::rowChosen, this, [this] { cmdChoose_Click(); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmCommunication::cmdCancel_Click);
  ui::connectHandler(cmdRevoke, &QPushButton::clicked, this, &frmCommunication::cmdRevoke_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmCommunication::cmdPrint_Click);
  ui::connectHandler(cmdRecognize, &QPushButton::clicked, this, &frmCommunication::cmdRecognize_Click);
  // Qt passes a row counted from 0, and -1 when no cell is current, so row 0 is a valid choice and
  // only -1 disables the button.
  ui::connectHandler(mfgrdPatient, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0) mfgrdPatient->selectRow(row);
    cmdChoose->setEnabled(row >= 0);
  });
}

// Defined here because destroying the unique_ptr needs the complete Ui class, which
// ui_frmCommunication.h supplies.
frmCommunication::~frmCommunication() = default;

void frmCommunication::Form_Load() {
  cmdChoose->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  cmdRevoke->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  cmdPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  cmdChoose->setEnabled(false);
  log("Open Communication File Form; ");
}

// Also called directly after printing and revoking. The load may unload the form, so callers make
// this their last step.
void frmCommunication::Form_Activate() {
  cmdRecognize->setVisible(gClientName == kKovSite);
  Load_Communication();
}

void frmCommunication::Load_Communication() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  gConn->setCursorLocation(db::adUseClient);
  db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_pulmoCommunication"));
  // A closed recordset is treated like an empty one: there is nothing to choose, so the form
  // closes instead of showing an empty grid.
  if (!rs.IsOpen() || rs.Eof()) {
    rs.Close();
    Unload();
    return;
  }
  ui::BindRecordset(*mfgrdPatient, rs);
  rs.Close();
  // One width per column in the order of the result; 0 hides the column. Column 2 is hidden and
  // column 3 gets 600. A hidden column keeps its text, so cell() can still read it. A change in
  // the result's column order must be matched here and in the column constants.
  const int widths[] = {1000, 3000, 0, 600, 3000, 2000, 3000, 1500, 0, 0, 0, 0, 0};
  for (int c = 0; c < int(std::size(widths)) && c < mfgrdPatient->Cols(); ++c) {
    mfgrdPatient->setColWidth(c, widths[c]);
    mfgrdPatient->setColumnHidden(c, widths[c] == 0);
  }
  // The STAT colouring is laid over the printed one.
  for (int r = 1; r < mfgrdPatient->Rows(); ++r)
    if (cell(r, kPrinted).trimmed() == QLatin1String("P")) patients::PaintRow(*mfgrdPatient, r, kPrintedBack);
  // A row with both "P" and "Y" is painted pink first and ends up green with red bold text, so
  // this loop must stay second.
  for (int r = 1; r < mfgrdPatient->Rows(); ++r)
    if (cell(r, kHighlight).trimmed() == QLatin1String("Y")) highlightRow(*mfgrdPatient, r);
  mfgrdPatient->setRow(1);
  // Set explicitly because currentCellChanged fires only when the current cell really changes.
  cmdChoose->setEnabled(true);
}

QString frmCommunication::cell(int row, int col) const { return mfgrdPatient->TextMatrix(row, col); }

void frmCommunication::cmdChoose_Click() {
  const int row = mfgrdPatient->Row();
  SelIdNum = cell(row, kIdNum).trimmed();
  SelPatientType = cell(row, kPatientType).trimmed();
  SelRefCode = cell(row, kRequestCode).trimmed();
  const bool kov = gClientName == kKovSite;
  // The code is compared after trimming. At this site "00" stops here, before any patient is
  // looked up; at another site the same code goes on below.
  if (kov && SelRefCode == kOtherDoctor) {
    ui::MsgBox(QStringLiteral("ATTENTION: OTHER DOCTOR'S REQUEST/ORDER. Please Use Recognize Button."), ui::vbExclamation);
    return;
  }
  // The nurse's reference sits in a different column at the KOV site.
  const QString refNurseReq = cell(row, kov ? kRefNurseReqKov : kRefNurseReq);
  const QString nurse = cell(row, kRequestingNurse), remarks = cell(row, kNursingRemarks);
  // A patient the department cannot find is said so, not passed over in silence.
  const auto notFound = [] { ui::MsgBox(QStringLiteral("Patient not found."), ui::vbInformation, QStringLiteral("Message")); };
  // "I" looks for an open admission and "O" for an out-patient visit. Any other type opens nothing
  // and shows no message.
  if (SelPatientType == QLatin1String("I")) {
    if (gPatientSearch && gPatientSearch->Admission->OpenAdmission(SelIdNum)) {
      // This list closes only when the request form was shown; otherwise it stays open with the
      // row still selected.
      if (patients::ShowWithProperties(QStringLiteral("frmRequest"),
                                       {{"PatIdNum", SelIdNum},
                                        {"CashBasis", false},
                                        {"PatientType", QStringLiteral("I")},
                                        {"NurseCommnunication", true},
                                        {"RequestingNurse", nurse},
                                        {"NursingRemarks", remarks},
                                        {"RefNurseReq", refNurseReq}},
                                       patients::Modeless))
        Unload();
    } else {
      notFound();
    }
  } else if (SelPatientType == QLatin1String("O")) {
    db::Recordset visit = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosearchoutpatient %1"), SelIdNum));
    const bool found = visit.IsOpen() && !visit.Eof();
    // The answer is kept in found, so the recordset can be closed before the next form opens.
    visit.Close();
    if (found) {
      if (patients::ShowWithProperties(QStringLiteral("frmOutRequest"),
                                       {{"IdNumber", SelIdNum},
                                        {"CashBasis", false},
                                        {"RequestingNurse", nurse},
                                        {"NursingRemarks", remarks},
                                        {"RefNurseReq", refNurseReq},
                                        {"NurseCommnunication", true}},
                                       patients::Modeless))
        Unload();
    } else {
      notFound();
    }
  }
  log("Click Choose; ");
}

// Shared by Print and Recognize, which differ in the procedure, the report and whether an audit
// trail row is written; the user update log is written for both.
void frmCommunication::printRequest(const QString& procedure, const QString& report, bool audit) {
  const int row = mfgrdPatient->Row();
  QStringList columns;
  // Copies the row up to and including kHighlight, so a column used by index below must not lie
  // beyond it. The copy also keeps the report's values independent of the grid.
  for (int c = 0; c <= kHighlight; ++c) columns << cell(row, c);
  const QString idNum = columns[kIdNum].trimmed();
  db::Connection& conn = CurrentUserConnection();
  conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..") + procedure + QStringLiteral(" %1"), idNum));
  log("Click Print Request; ");
  if (audit)
    gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), employeeCode(),
                                         QStringLiteral("Print Communication Request for Patient : ") +
                                             columns[kPatientName].trimmed() + QStringLiteral("; "));
  LogUserUpdate(conn, employeeCode(), gDeptCode, QStringLiteral("PRINT COMM.REQUEST FORM ") + idNum);
  // The values are passed by position, so their order must match what the report expects. The
  // viewer is shown only if the report opened.
  if (modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\") + report), QStringLiteral("CLINICAL_AREA"),
                           {columns[kIdNum], gCompany, gAddress, columns[kPatientName], columns[kRefNurseReqKov],
                            columns[kStation], columns[kRequestDate], columns[kRequestingNurse], employeeName()}))
    modMain::Show_Report(false, QStringLiteral("Nurse Request Form"), false);
  // Coming back from the viewer activates the list again: it shows the request printed.
  Form_Activate();
}

void frmCommunication::cmdPrint_Click() {
  printRequest(QStringLiteral("sp_PulmoSavePrinted"), QStringLiteral("PulmoNurseRequestForm.rpt"), true);
}

void frmCommunication::cmdRecognize_Click() {
  const int row = mfgrdPatient->Row();
  SelPatientType = cell(row, kPatientType).trimmed();
  SelRefCode = cell(row, kRequestCode).trimmed();
  // The reverse of the check in cmdChoose_Click: only a request with code "00" passes here.
  if (SelRefCode != kOtherDoctor) {
    ui::MsgBox(QStringLiteral("You Are Not Allowed To Use This Option"), ui::vbExclamation);
    return;
  }
  printRequest(QStringLiteral("sp_PulmoSavePrinted_Recognize"), QStringLiteral("PulmoNurseRequestForm_Recognize.rpt"), false);
}

void frmCommunication::cmdRevoke_Click() {
  const int row = mfgrdPatient->Row();
  SelIdNum = cell(row, kIdNum).trimmed();
  SelPatientType = cell(row, kPatientType).trimmed();
  SelRefCode = cell(row, kRequestCode).trimmed();
  if (ui::MsgBox(QStringLiteral("Are you sure to revoke?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Message")) != ui::vbYes)
    return;
  db::Connection& conn = CurrentUserConnection();
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_RevokeNurseRequest %1, %2"),
        SelRefCode.trimmed(), SelIdNum.trimmed()));
  // Success needs a row whose Revoked is above 0; a closed or empty result counts as not revoked.
  const bool revoked = rs.IsOpen() && !rs.Eof() && rs["Revoked"].Value().toInt() > 0;
  rs.Close();
  if (!revoked) {
    // Another workstation took the request up or revoked it after this list was read.
    ui::MsgBox(QStringLiteral("The nurse request is no longer pending; it was not revoked."), ui::vbExclamation,
               QStringLiteral("Message"));
    Form_Activate();
    return;
  }
  // Reached only after a confirmed revocation, so a refused one leaves no audit entry. The Sel
  // members still hold the row's values, whatever the grid shows by now.
  gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), employeeCode(),
                                       QStringLiteral("Revoke Communication Request : ") + SelIdNum.trimmed() + QStringLiteral("( ") +
                                           SelRefCode + QStringLiteral(" ) "));
  log("Click Revoke; ");
  LogUserUpdate(conn, employeeCode(), gDeptCode, QStringLiteral("REVOKE COMM.REQUEST FORM ") + SelIdNum.trimmed());
  ui::MsgBox(QStringLiteral("Nurse Request Successfully Revoked"), ui::vbInformation);
  // Reads the list again without the revoked request; if it was the last one, the form closes.
  Form_Activate();
}

void frmCommunication::cmdCancel_Click() {
  log("Click Close; ");
  Unload();
}

void frmCommunication::Form_Unload(bool&) { log("Exit Communication File Form; "); }

KAVDELL_REGISTER_FORM(frmCommunication)
