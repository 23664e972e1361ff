/*
 * Moves a stored pulmonary result out of the result table and into a record of cancelled ones.
 * Retrieve looks up the typed number, shows the patient and examination and keeps the request's
 * identifiers in members. btnSave_Click checks the data, the request's status, the reason, the
 * confirmation and the user in that order, then writes in one transaction. Complete ties the two
 * together: a look-up without a row empties the boxes, and empty boxes stop the save.
 */
#include "frmCancelResult.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmCancelResult.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmCancelResult)

frmCancelResult::frmCancelResult() : ui::Form(QStringLiteral("frmCancelResult")), ui_(std::make_unique<Ui::frmCancelResult>()) {
  ui_->setupUi(this);
  txtTransNum = ui_->txtTransNum, txtHospnum = ui_->txtHospnum, txtRefNum = ui_->txtRefNum;
  txtPatientName = ui_->txtPatientName, txtExamName = ui_->txtExamName, txtReason = ui_->txtReason;
  cmdRetrieve = ui_->cmdRetrieve, btnSave = ui_->btnSave;
  txtTransNum->installEventFilter(this);
  ui::connectHandler(cmdRetrieve, &QPushButton::clicked, this, &frmCancelResult::Retrieve);
  ui::connectHandler(btnSave, &QPushButton::clicked, this, &frmCancelResult::btnSave_Click);
}

frmCancelResult::~frmCancelResult() = default;

void frmCancelResult::Form_Load() {
  txtTransNum->clear();
  ClearRetrieved();
  OpenReason(false);
}

// Return and the keypad's Enter start the look-up from the number box. Returning true ends the key
// press here, so the box does not handle it as well.
bool frmCancelResult::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtTransNum && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Retrieve(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

// Boxes and members are emptied together, so that no identifier of an earlier request outlives
// what the window shows.
void frmCancelResult::ClearRetrieved() {
  for (QLineEdit* b : {txtHospnum, txtRefNum, txtPatientName, txtExamName, txtReason}) b->clear();
  m_requestNum.clear(), m_idNum.clear(), m_revenueId.clear(), m_itemCode.clear(), m_itemName.clear();
}

// The reason does not count here: its box is opened by the outcome of this check, and
// btnSave_Click tests it separately.
bool frmCancelResult::Complete() const {
  for (const QLineEdit* b : {txtHospnum, txtRefNum, txtPatientName, txtExamName})
    if (b->text().isEmpty()) return false;
  return true;
}

void frmCancelResult::OpenReason(bool open) {
  txtReason->setReadOnly(!open);
  txtReason->setEnabled(open);
  if (open) txtReason->setFocus();
}

void frmCancelResult::Retrieve() {
  if (txtTransNum->text().isEmpty()) {
    ui::MsgBox(QStringLiteral("Enter Transaction Number."), ui::vbInformation);
    txtTransNum->setFocus();
  }
  const QString number = txtTransNum->text();
  // The joins are inner ones, so a result whose request row or examination is missing comes back
  // as no row and is reported as no data.
  db::Recordset rs = gConn->Execute(
      db::Sql(QStringLiteral("Select PATIENT_DATA.dbo.fn_GetPatientName(B.Hospnum) PatientName, B.HospNum, B.Idnum, A.RequestNum, B.RevenueID, B.Refnum, B.ItemID, A.Interpretation, C.KVDExam Exam  From CLINICAL_AREA..tbpulmoresult A  INNER JOIN CLINICAL_AREA..tbPulmoMaster B ON A.RequestNum = B.RequestNum  INNER JOIN BUILD_FILE..tbCoKVDExam C ON B.ItemID = C.KVDExamID  Where A.Requestnum = %1"), number));
  if (!rs.IsOpen() || rs.Eof()) {
    ClearRetrieved();
    ui::MsgBox(QStringLiteral("No Data Found."), ui::vbInformation);
    txtTransNum->setFocus();
  } else {
    txtHospnum->setText(rs["HospNum"].Text());
    txtRefNum->setText(rs["RefNum"].Text());
    txtPatientName->setText(rs["PatientName"].Text());
    txtExamName->setText(rs["Exam"].Text());
    m_requestNum = rs["RequestNum"].Text();
    m_idNum = rs["IDNum"].Text();
    m_revenueId = rs["RevenueID"].Text();
    m_itemCode = rs["ItemID"].Text();
    m_itemName = rs["Exam"].Text();
  }
  rs.Close();
  // Runs after either outcome: a cleared window locks the reason, and so does a row that lacks,
  // say, its reference number.
  OpenReason(Complete());
}

// The status is read at save time, since it may have changed after Retrieve. It is trimmed because
// a fixed-width column would pad it, and "R " does not equal "R". A request row that is gone
// counts as not revoked.
bool frmCancelResult::Revoked() const {
  db::Recordset rs =
      gConn->Execute(db::Sql(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = %1"), m_requestNum));
  return !rs.Eof() && rs["RequestStatus"].Text().trimmed() == QLatin1String("R");
}

void frmCancelResult::btnSave_Click() {
  if (!Complete()) {
    ui::MsgBox(QStringLiteral("Incomplete Data. Enter correct transaction number."), ui::vbInformation);
    txtTransNum->setFocus();
    return;
  }
  if (Revoked()) {
    ui::MsgBox(QStringLiteral("This request was revoked: its result cannot be cancelled."), ui::vbInformation);
    txtTransNum->setFocus();
    return;
  }
  if (txtReason->text().isEmpty()) {
    ui::MsgBox(QStringLiteral("Reason to Cancel is Empty!"), ui::vbInformation);
    txtReason->setFocus();
    return;
  }
  // No is the default button, so a stray Enter does not cancel the result. Answering No closes the
  // window, while the checks above leave it open for correction.
  if (ui::MsgBox(QStringLiteral("Proceed on Result Cancellation?"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) == ui::vbNo) {
    Unload();
    return;
  }
  // Settled before the transaction opens, so no locks are held while the user is being established
  // and a missing user leaves nothing to undo.
  const std::optional<QString> user = posting::ProcessedBy();
  if (!user) return;
  m_user = *user;
  // The statements act on the request retrieved, whatever the number box shows by now.
  const db::SqlValue number(m_requestNum);
  db::Connection& conn = *gConn;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  conn.BeginTrans();
  try {
    // The record is built from values the form already holds, and getdate() dates it by the
    // database server's clock. Sharing the transaction with the delete below keeps a result from
    // being removed without its record.
    conn.Execute(db::Sql(u"Insert Into CLINICAL_AREa..tbPulmoCancelledResults(Hospnum,Idnum,PatientName,RequestNum,RevenueID,ItemCode,"
                         u"Itemname,CancelledBy,CancelledDate,ReasonOfCancellation) Values(%1,%2,%3,%4,%5,%6,%7,%8, getdate(), %9)",
        txtHospnum->text(), m_idNum, txtPatientName->text(), number, m_revenueId, m_itemCode, m_itemName, m_user, txtReason->text()));
    conn.Execute(db::Sql(u"Delete CLINICAL_AREA..tbPulmoResult where RequestNum = %1", number));
    conn.Execute(db::Sql(u"Update CLINICAL_AREA..tbPulmoMaster Set RequestStatus = 'X' Where RequestNum = %1", number));
    // Still inside the try block, so an exception from the audit call also rolls back the three
    // statements above.
    gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, m_user,
                                         QStringLiteral("Cancel Result : ") + txtPatientName->text() + QStringLiteral("( ") +
                                             txtExamName->text() + QStringLiteral(" - ") + m_requestNum + QStringLiteral(" ) "));
    conn.CommitTrans();
  } catch (const std::exception& e) {
    conn.RollbackTrans();
    // Qt stacks override cursors, so each way out has to restore exactly once. It happens before
    // the message, which would otherwise appear under the wait cursor. After a failure the window
    // stays open with its data, and the save can be tried again.
    QApplication::restoreOverrideCursor();
    posting::TellSaveFailure(QStringLiteral("The result was not cancelled. "), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the cancellation of the result of request ") + m_requestNum, ui::vbCritical, QStringLiteral("Message"));
    return;
  }
  QApplication::restoreOverrideCursor();
  ui::MsgBox(QStringLiteral("Result Successfully Deleted!"), ui::vbOKOnly, QStringLiteral("Message"));
  Unload();
}
