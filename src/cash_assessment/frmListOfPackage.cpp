/*
 * Shows package requests in a grid, puts the clicked one into seven labels and prints its charge
 * slip. Form_Load and the refresh button run the same stored call and pass the result to bindList,
 * which also sets the column widths and the selected row. Printing works on the grid's current
 * row, not on the labels. The request is stamped as printed after Show_Report returns true, so a
 * slip that was not printed leaves it unstamped.
 */
#include "cash_assessment/frmListOfPackage.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/report_runner.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmListOfPackage.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmListOfPackage)

namespace {

const QString kListCall = QStringLiteral("Clinical_Area..sp_Get_Package_List 'PA'");
// Index i here, in lblDetails and in the columns array of grdRequest_Click means the same detail;
// change the three together.
const char* const kPlaceholders[7] = {"<Hospnum>",      "<IdNum>",            "<Patient Name>", "<Requested Exam>",
                                      "<Package Name>", "<Transaction Date>", "<ChargeSlip>"};

// Removes spaces at the end and keeps those in front: "  12  " becomes "  12". Text made of spaces
// alone becomes empty.
QString trimmedRight(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
  return text.left(n);
}

}  // namespace

frmListOfPackage::frmListOfPackage() : Form(QStringLiteral("frmListOfPackage")), ui_(std::make_unique<Ui::frmListOfPackage>()) {
  ui_->setupUi(this);
  grdRequest = ui_->grdRequest;
  lblDetails = {ui_->lblDetails_0, ui_->lblDetails_1, ui_->lblDetails_2, ui_->lblDetails_3,
                ui_->lblDetails_4, ui_->lblDetails_5, ui_->lblDetails_6};
  btnRefresh = ui_->Toolbar1_Refresh;
  btnPrint = ui_->Toolbar1_Print;
  btnExit = ui_->Toolbar1_Close;
  btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  btnPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  grdRequest->setFixedCols(0);
  grdRequest->setRowSelection(true);
  ui::connectHandler(grdRequest, &QTableWidget::cellClicked, this, [this] { grdRequest_Click(); });
  // One handler serves the three buttons. b is captured by value, because the loop variable is
  // gone by the time a click arrives.
  for (QToolButton* b : {btnRefresh, btnPrint, btnExit})
    ui::connectHandler(b, &QToolButton::clicked, this, [this, b] { Toolbar1_ButtonClick(b); });
}

frmListOfPackage::~frmListOfPackage() = default;

void frmListOfPackage::Form_Load() {
  grdRequest->Clear();
  grdRequest->setCols(2);
  // Leaves only the heading row, the state that remains when Load_PackageList finds nothing.
  grdRequest->setRows(1);
  showPlaceholders();
  Load_PackageList();
}

void frmListOfPackage::showPlaceholders() {
  for (size_t i = 0; i < lblDetails.size(); ++i) lblDetails[i]->setText(QString::fromLatin1(kPlaceholders[i]));
}

// The request number must be filled as well, since the update after printing finds its record by
// that number.
bool frmListOfPackage::hasDataRow() const {
  return grdRequest->Rows() > 1 && grdRequest->Row() >= 1 && !grdRequest->TextMatrix(grdRequest->Row(), kRequestNum).trimmed().isEmpty();
}

void frmListOfPackage::Load_PackageList() {
  db::Recordset rs = gConn->Execute(kListCall);
  if (rs.Eof()) return;  // the grid stays as it is, without rows
  bindList(rs);
}

// The user sees hospital number, visit number, name, exam and date; the other columns stay hidden,
// also when a refresh brings the first rows.
void frmListOfPackage::bindList(db::Recordset& rs) {
  ui::BindRecordset(*grdRequest, rs);
  // Width 0 is used for columns the form does not read. The reference number (10), request number
  // (12) and package name (13) get width 1: hardly visible, but still read through TextMatrix.
  const int widths[14] = {0, 1500, 1500, 2500, 3000, 0, 0, 3500, 0, 0, 1, 0, 1, 1};
  for (int c = 0; c < 14 && c < grdRequest->Cols(); ++c) grdRequest->setColWidth(c, widths[c]);
  grdRequest->setRow(1);
}

void frmListOfPackage::Refresh_PackageList() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor puts the cursor back on every way out, including an exception from the query.
  // Qt stacks override cursors, so each set needs exactly one restore.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  db::Recordset rs = gConn->Execute(kListCall);
  bindList(rs);
  // The labels may describe a request that is no longer in the list, so they go back to the
  // placeholders until the next click.
  showPlaceholders();
}

void frmListOfPackage::grdRequest_Click() {
  if (!hasDataRow()) return;
  const int row = grdRequest->Row();
  const int columns[7] = {kHospNum, kIdNum, kPatientName, kExam, kPackageName, kTransDate, kRefNum};
  // Keeps the angle brackets of the placeholders: a hospital number "12345 " is shown as
  // "<12345>", and an empty field as "<>".
  for (size_t i = 0; i < lblDetails.size(); ++i)
    lblDetails[i]->setText(QLatin1Char('<') + grdRequest->TextMatrix(row, columns[i]).trimmed() + QLatin1Char('>'));
}

void frmListOfPackage::Toolbar1_ButtonClick(QAbstractButton* Button) {
  // The key property is compared in upper case, so "Print" and "exit" match the constants below.
  // An unknown key does nothing.
  const QString key = Button->property("key").toString().toUpper();
  if (key == QLatin1String("REFRESH")) {
    Refresh_PackageList();
  } else if (key == QLatin1String("PRINT")) {
    // Print_PackageChargeSlip reads the current row without checking it, so the check has to be
    // made here.
    if (!hasDataRow()) return;
    Print_PackageChargeSlip();
    Unload();
  } else if (key == QLatin1String("EXIT")) {
    if (ui::MsgBox(QStringLiteral("Are you sure to close this program?"), ui::vbOKCancel | ui::vbQuestion) != ui::vbCancel) Unload();
  }
}

void frmListOfPackage::Print_PackageChargeSlip() {
  const int row = grdRequest->Row();
  const QString code = gCurrentUser ? gCurrentUser->employeecode() : QString();
  // Fetched before printing; the update at the end stores this time, not the moment the print
  // finished.
  modMain::Get_ServerDate();
  gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), code,
                                       QStringLiteral("Print Package for Patient: ") + grdRequest->TextMatrix(row, kHospNum).trimmed() +
                                           QStringLiteral(" ( ") + grdRequest->TextMatrix(row, kRefNum).trimmed() + QStringLiteral(" ) "));
  // The report takes these by position, so their order must not change. The IdNum loses only its
  // trailing spaces, while the package name is trimmed on both sides.
  const QVariantList params{trimmedRight(grdRequest->TextMatrix(row, kIdNum)),
                            QStringLiteral("PT"),
                            grdRequest->TextMatrix(row, kPackageName).trimmed(),
                            (gCurrentUser ? gCurrentUser->employeename() : QString()).trimmed(),
                            gCompany,
                            gAddress};
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\Chargeslip_Package.RPT")), QStringLiteral("STATION"), params))
    return;
  // Only a slip that went to a printer ends the request's pending state.
  if (!modMain::Show_Report(true, QStringLiteral("Print ChargeSlip"), false)) return;
  // Keyed by request number, so the stamp goes to the printed request and not to the patient's
  // other requests.
  gConn->Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseLogBook SET RequestPrintedBy = %1, RequestPrintDate = %2 WHERE RequestNum = %3"),
        code, db::RegionalText(gServerDateTime), grdRequest->TextMatrix(row, kRequestNum).trimmed()));
}
