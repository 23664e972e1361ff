/*
 * Lets the user complete an out-patient's request lines in a grid and posts them to the database.
 * Save_Requests() is the main path: it closes any open cell edit, has checkLines() look for
 * missing quantities, and runs saveLines() inside one transaction. A number starting with "OR" in
 * txtOrNo makes it a receipt save; otherwise a new charge slip is drawn. Cell editing uses one
 * floating box, txtEntry, with m_editRow and m_editCol naming the cell it belongs to, and only
 * rows that checkLines() has put in m_askedRows can be edited. Closing clears the fields for the
 * next opening.
 */
#include "outpatient_requests/frmOutPatient.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "patients/clsCashPatientSearch.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmOutPatient.h"

KAVDELL_REGISTER_FORM(frmOutPatient)

namespace {

// Grid column numbers, which must agree with the order of the headers and widths in InitTable().
// Columns 0 and 8 have no header and no name here.
enum Column { kDept = 1, kCode = 2, kExam = 3, kPrice = 4, kQuantity = 5, kAmount = 6, kClass = 7 };

void log(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

// A cell's number; text that is none reads as 0.
double cellNumber(const QString& text) { return db::PlainNumber(text).value_or(0); }

}  // namespace

frmOutPatient::frmOutPatient() : Form(QStringLiteral("frmOutPatient")), m_ui(std::make_unique<Ui::frmOutPatient>()) {
  m_ui->setupUi(this);
  txtHospNo = m_ui->txtHospNo;
  txtOPDNo = m_ui->txtOPDNo;
  txtRoomNo = m_ui->txtRoomNo;
  txtSname = m_ui->txtSname;
  txtFname = m_ui->txtFname;
  txtMname = m_ui->txtMname;
  txtBirth = m_ui->txtBirth;
  txtAge = m_ui->txtAge;
  txtHouse = m_ui->txtHouse;
  txtBarangay = m_ui->txtBarangay;
  txtTown = m_ui->txtTown;
  txtDoctor = m_ui->txtDoctor;
  txtDoctorID = m_ui->txtDoctorID;
  txtOrNo = m_ui->txtOrNo;
  txtTotal = m_ui->txtTotal;
  txtEntry = m_ui->txtEntry;
  chkPortable = m_ui->chkPortable;
  cmdSave = m_ui->cmdSave;
  cmdPrint = m_ui->cmdPrint;
  cmdClose = m_ui->cmdClose;
  cmdDoctor = m_ui->cmdDoctor;
  cmdFilm = m_ui->cmdFilm;
  grdTable = m_ui->grdTable;
  txtEntry->hide();
  txtEntry->installEventFilter(this);
  grdTable->setSelectionMode(QAbstractItemView::SingleSelection);
  grdTable->setRowSelection(false);
  // By the time this signal arrives the grid already points at the new cell. Leaving therefore
  // works from the remembered m_editRow and m_editCol, and must run before entering overwrites
  // them.
  ui::connectHandler(grdTable, &QTableWidget::currentCellChanged, this, [this] {
    grdTable_LeaveCell();
    grdTable_EnterCell();
  });
  // A click on the cell that is already current raises no currentCellChanged, so this is what
  // reopens the editor there, for instance after Escape.
  ui::connectHandler(grdTable, &QTableWidget::cellClicked, this, &frmOutPatient::grdTable_EnterCell);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmOutPatient::cmdSave_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmOutPatient::cmdClose_Click);
}

// Defined here, where ui_frmOutPatient.h is included, because deleting what m_ui holds needs the
// complete type.
frmOutPatient::~frmOutPatient() = default;

// Wipes the grid back to a header and one blank line, so the request lines have to be filled in
// after it has run.
void frmOutPatient::InitTable() {
  // The lines are saved as the cashier assessed them; only the quantity that the save asks for
  // is typed here (grdTable_EnterCell).
  LockedColumns.fill(true);
  // Unlocking the column is not enough to edit it: with m_askedRows emptied below, no cell opens
  // until checkLines() asks for a row.
  LockedColumns[kQuantity] = false;
  m_askedRows.clear();
  grdTable->setCols(9);
  grdTable->setFixedCols(1);
  grdTable->setRows(2);
  grdTable->setFixedRows(1);
  for (int r = 1; r < grdTable->Rows(); ++r)
    for (int c = 0; c < 9; ++c) grdTable->setTextMatrix(r, c, QString());
  const char* headers[] = {"", "Department", "Code", "Exam", "Price", "Quantity", "Amount", "Classifiction", ""};
  for (int c = 0; c < 9; ++c) grdTable->setTextMatrix(0, c, QLatin1String(headers[c]));
  // Column 7 gets width 0, so the classification takes no room on screen while its cells remain in
  // the grid.
  const int widths[] = {200, 1100, 1000, 3000, 1000, 1000, 1000, 0, 300};
  for (int c = 0; c < 9; ++c) grdTable->setColWidth(c, widths[c]);
  for (int c : {int(kPrice), int(kQuantity), int(kAmount)}) grdTable->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void frmOutPatient::Form_Load() {
  // -1 means that no cell is being edited. It is set before InitTable() so that a cell change
  // raised while the grid is rebuilt writes nothing into it.
  m_editRow = m_editCol = -1;
  txtEntry->hide();
  InitTable();
  log(QStringLiteral("Open Out-Patient Request Entry Form; "));
}

void frmOutPatient::Form_Unload(bool&) {
  // Hides the box without committing it, so a quantity still being typed is dropped on closing.
  txtEntry->hide();
  log(QStringLiteral("Exit Out-Patient Request Entry Form; "));
  // The next opening starts from what its opener sets.
  NursingRequest = false;
  CashRequest = false;
  Account.clear();
  CompanyClassID.clear();
  for (QLineEdit* box : {txtHospNo, txtOPDNo, txtRoomNo, txtSname, txtFname, txtMname, txtBirth, txtAge, txtHouse, txtBarangay, txtTown,
                         txtDoctor, txtDoctorID, txtOrNo, txtTotal})
    box->clear();
  // The options are not exclusive (the opener may leave all clear): the last patient's go too.
  for (QRadioButton* option : findChildren<QRadioButton*>()) option->setChecked(false);
}

// Handles keys for the floating box only. Returning true swallows the key, so Enter and Escape do
// not travel on to the form as well.
bool frmOutPatient::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEntry && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { grdTable_LeaveCell(); });
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Cleared first, so that no later grdTable_LeaveCell(), from a cell change or a save,
      // commits the abandoned text.
      m_editRow = m_editCol = -1;  // the cell keeps its text
      txtEntry->hide();
      grdTable->setFocus();
      return true;
    }
  }
  return Form::eventFilter(watched, event);
}

void frmOutPatient::grdTable_EnterCell() {
  const int r = grdTable->Row(), c = grdTable->Col();
  // The bounds of c are tested before it is used as an index into LockedColumns. Row 0 is the
  // header, and a row that was not asked about stays closed even in the quantity column.
  if (r < 1 || c < 0 || c >= int(LockedColumns.size()) || LockedColumns[c] || !m_askedRows.contains(r)) return;
  m_editRow = r;
  m_editCol = c;
  ui::ShowCellEditor(*grdTable, *txtEntry, r, c);
}

// Commits the box to the cell it was opened for, or does nothing when no edit is open, so it may
// be called at any time.
void frmOutPatient::grdTable_LeaveCell() {
  const int r = m_editRow, c = m_editCol;
  // Forgotten before anything else happens: the focus change or message box below could lead back
  // here, and the same edit must not be committed twice.
  m_editRow = m_editCol = -1;
  if (txtEntry->isVisible()) {
    txtEntry->hide();
    grdTable->setFocus();
  }
  // Also covers a grid that has lost rows since the edit began.
  if (r < 1 || r >= grdTable->Rows() || c != kQuantity) return;
  // The amount is the assessed price times the quantity given. A box that holds more than a
  // number, a negative number or an amount money cannot hold is refused, and the line keeps what
  // it had.
  const QString typed = txtEntry->text().trimmed();
  // An empty box counts as 0. The amount then becomes 0.00, and on a charge save checkLines() asks
  // for that line again.
  const std::optional<double> quantity = typed.isEmpty() ? std::optional<double>(0) : db::PlainNumber(typed);
  const QString refusal = !quantity       ? QStringLiteral("The quantity must be a number.")
                          : *quantity < 0 ? QStringLiteral("You cannot post a negative quantity.")
                                          : QString();
  // A refused entry is computed as 0, so the product always has a value; the refusal is tested
  // first below and decides the message.
  const double product = cellNumber(grdTable->TextMatrix(r, kPrice)) * quantity.value_or(0);
  const std::optional<db::Currency> amount = db::Currency::checked(product);
  if (!refusal.isEmpty() || !amount) {
    ui::MsgBox(!refusal.isEmpty() ? refusal : QStringLiteral("The amount is out of range."), ui::vbOKOnly | ui::vbInformation,
               QStringLiteral("Outpatient Charges"));
    return;
  }
  // Both cells change together, so quantity and amount stay in step: a price of 250.00 and a
  // quantity of 3 give 750.00.
  grdTable->setTextMatrix(r, kQuantity, typed);
  grdTable->setTextMatrix(r, kAmount, db::FixedText(product, 2));
}

// Stops at the first line that lacks a quantity and opens its cell, so a request with two such
// lines takes two further saves. Lines paid by receipt need only exist.
bool frmOutPatient::checkLines(bool byReceipt) {
  bool any = false;
  for (int r = 1; r < grdTable->Rows(); ++r) any = any || !grdTable->TextMatrix(r, kExam).isEmpty();
  if (!any) {
    ui::MsgBox(QStringLiteral("There are no entries to be saved."), ui::vbOKOnly | ui::vbExclamation);
    return false;
  }
  if (byReceipt) return true;
  for (int r = 1; r < grdTable->Rows(); ++r) {
    // Text that is no number reads as 0, so a blank amount is asked about just like 0.00. Rows
    // without a code are passed over, as they are in saveLines().
    if (grdTable->TextMatrix(r, kCode).trimmed().isEmpty() || cellNumber(grdTable->TextMatrix(r, kAmount)) != 0) continue;
    ui::MsgBox(QStringLiteral("Please indicate the quantity for the exam '") + grdTable->TextMatrix(r, kExam).trimmed() +
                   QStringLiteral("'."),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("Outpatient Charges"));
    // Must come before grdTable_EnterCell(), which refuses rows that are not in this set.
    m_askedRows.insert(r);
    grdTable_LeaveCell();
    {
      // Setting row and column separately could raise a cell change for the point in between and
      // open the editor there. With the signals blocked, the leave above and the enter below are
      // called by hand instead.
      const QSignalBlocker quiet(grdTable);
      grdTable->setRow(r);
      grdTable->setCol(kQuantity);
    }
    grdTable_EnterCell();
    return false;
  }
  return true;
}

// Relies on the caller's transaction: it stops at the first exception and undoes nothing itself.
void frmOutPatient::saveLines(bool byReceipt, QString& RefNo) {
  db::Connection& conn = *gConn;
  const QString user = gCurrentUser ? gCurrentUser->employeecode() : QString();
  // Assigned before any row is written, so that the caller can name the slip if a later row fails.
  RefNo = byReceipt ? txtOrNo->text().trimmed() : modStoredProcs::Next_ChargeSlip(conn);
  for (int r = 1; r < grdTable->Rows(); ++r) {
    const QString dept = grdTable->TextMatrix(r, kDept), code = grdTable->TextMatrix(r, kCode);
    const QString quantity = grdTable->TextMatrix(r, kQuantity), amount = grdTable->TextMatrix(r, kAmount);
    if (code.isEmpty()) continue;
    // The department decides what a line does. Lines of gDeptCode become requests, each with a
    // number of its own, after their payment is recorded on a receipt save. "MD" lines are posted
    // as doctor's charges only on a charge slip. Other lines are left alone.
    if (dept == gDeptCode) {
      if (byReceipt)
        conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_PulmoUpdateCash"), {txtOrNo->text(), code, gDeptCode}));
      const QString requestNum = posting::NextRequestNumber(conn);
      conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_PulmoAddRequest"),
                                {txtHospNo->text(), txtOPDNo->text(), requestNum, code, amount, txtDoctorID->text(), QStringLiteral("O"),
                                 RefNo, user, QString(), QString(), quantity, QString(), gDeptCode}));
      if (NursingRequest)
        conn.Execute(db::CallText(QStringLiteral("RADIOLOGY..spRadio_InNurseUpdate"),
                                  {txtHospNo->text(), txtOPDNo->text(), code, gDeptCode}));
    } else if (dept == QLatin1String("MD") && !byReceipt) {
      conn.Execute(db::CallText(QStringLiteral("RADIOLOGY..spRadio_DoctorCharge"),
                                {QStringLiteral("O"), RefNo, txtOPDNo->text(), code, amount, user}));
    }
  }
}

bool frmOutPatient::Save_Requests(QString& RefNo) {
  // Takes in a quantity still open in the box; otherwise checkLines() would judge the line by its
  // old amount.
  grdTable_LeaveCell();
  // "OR12345" is a receipt, while an empty box leads to a charge slip.
  const bool byReceipt = txtOrNo->text().left(2) == QLatin1String("OR");
  if (!checkLines(byReceipt)) return false;
  if (!gConn) return false;
  // The slip number, the payments, the request rows and the fees stand or fall together.
  db::Connection& conn = *gConn;
  try {
    // Stands outside the inner try, so a transaction that never began is not rolled back. The
    // inner catch rolls back and rethrows, and the outer one tells the user.
    conn.BeginTrans();
    try {
      saveLines(byReceipt, RefNo);
      conn.CommitTrans();
    } catch (...) {
      conn.RollbackTrans();
      throw;
    }
  } catch (const std::exception& e) {
    // Empties RefNo for the caller, since nothing was saved under that number, and keeps a copy
    // for the message.
    const QString slip = std::exchange(RefNo, QString()).trimmed();
    // the slip the save drew is drawn again by the next save when this one was not made
    QStringList codes;
    for (int r = 1; r < grdTable->Rows(); ++r) codes << grdTable->TextMatrix(r, kCode);
    QString patient = QStringLiteral("%1, %2 (%3)").arg(txtSname->text().trimmed(), txtFname->text().trimmed(), txtOPDNo->text().trimmed());
    if (byReceipt) patient += QStringLiteral(" on receipt ") + txtOrNo->text().trimmed();
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), posting::FailureText(e), e,
                             posting::UnconfirmedEntry(QStringLiteral("the requests"), patient, codes,
                                                       byReceipt || slip.isEmpty() ? QString() : QStringLiteral("charge slip ") + slip),
                             ui::vbOKOnly | ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
  ui::MsgBox(QStringLiteral("Requests has been saved."), ui::vbOKOnly | ui::vbInformation);
  return true;
}

void frmOutPatient::cmdSave_Click() {
  QString refNo;
  // On failure the form stays open with its lines, so the user can correct them and save again.
  if (!Save_Requests(refNo)) return;
  log(QStringLiteral("Click Save; "));
  Unload();
}

void frmOutPatient::cmdClose_Click() {
  log(QStringLiteral("Click Close; "));
  Unload();
}
