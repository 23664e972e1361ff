/*
 * Takes a result form through saving and printing with a named technician, an audit line and a
 * saved flag. RecordingUser settles who saves, AfterValues writes the audit line, and FinishSave
 * receives the outcome and closes or prints. Print Only goes another way: Update_RequestStatus
 * commits the status change without values, and the form is then audited, printed and unloaded.
 * Both paths share m_isSaved, which tells whether the last attempt went through.
 */
#include "results/audited_result_form.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

namespace results {

AuditedResultForm::AuditedResultForm(const QString& name) : ResultForm(name) {}

// The controls are found by object name, so they must exist by the time this runs. A form that
// passes true wires cmdSave and cmdPrint itself; connecting them here as well would run two
// handlers on one click.
void AuditedResultForm::BindAudited(bool ownSaveButtons) {
  txtUserName = findChild<QLineEdit*>(QStringLiteral("txtUserName"));
  cmdPrintOnly = findChild<QPushButton*>(QStringLiteral("cmdPrintOnly"));
  Q_ASSERT(txtUserName);
  BindContract();
  if (!ownSaveButtons) {
    ui::connectHandler(cmdSave, &QPushButton::clicked, this, &AuditedResultForm::cmdSave_Click);
    ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &AuditedResultForm::cmdSaveAndPrint_Click);
  }
  if (cmdPrintOnly) ui::connectHandler(cmdPrintOnly, &QPushButton::clicked, this, &AuditedResultForm::cmdPrintOnly_Click);
}

void AuditedResultForm::Form_Load() {
  txtUserName->clear();
  // The signed-in user's code goes in before the base load, so that a stored result read there can
  // replace it through SetTechnician. The name is looked up after that load for the same reason.
  m_technicianCode = gCurrentUser ? gCurrentUser->employeecode() : QString();
  m_isSaved = false;
  ResultForm::Form_Load();
  txtUserName->setText(TechnicianName(m_technicianCode));
}

QString AuditedResultForm::PatientText() const {
  return txtLname->text() + QLatin1Char(',') + txtFname->text() + QStringLiteral(" ( ") + txtRequestNum->text() + QStringLiteral("); ");
}

void AuditedResultForm::AuditSave(const QString& user) const {
  gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, user, QStringLiteral("Save Result for Patient: ") + PatientText());
}

void AuditedResultForm::AuditPrint(const QString& what) const {
  gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, gEmployeeCode, what + PatientText());
}

// The audit line rides in the save's transaction: it is there exactly when the result is.
void AuditedResultForm::AfterValues(db::Connection&, const QString&) { AuditSave(SavingUser()); }

std::optional<QString> AuditedResultForm::RecordingUser() {
  const std::optional<QString> user = posting::ProcessedBy();
  // Without a user the save does not go on, and an earlier save must not pass for this one.
  if (!user) m_isSaved = false;
  return user;
}

int AuditedResultForm::SavedIcon() const { return ui::vbInformation; }

void AuditedResultForm::cmdSaveAndPrint_Click() {
  if (!SaveMayGo()) return;
  FinishSave(true, Save_Result());
}

// A save that did not go through (refused, turned away by the gate, failed) leaves the window
// open with what was typed, and no audit line says it was saved or printed.
bool AuditedResultForm::FinishSave(bool print, bool saved) {
  m_isSaved = saved;
  // Logged before the outcome is looked at, so a refused or failed save leaves its click in the
  // log too.
  LogAction(print ? QStringLiteral("Click Save and Print; ") : QStringLiteral("Click Save; "));
  if (!saved) return false;
  if (!print) {
    if (ClosesAfterSave()) Unload();
    return false;
  }
  AuditPrint(QStringLiteral("Save / Print Result for Patient: "));
  PrintResult();
  AfterPrint();
  return true;
}

bool AuditedResultForm::Update_RequestStatus() {
  db::Connection& conn = *gConn;
  conn.BeginTrans();
  try {
    // The print's user, whom its audit line names too, resulted the request.
    if (!ShowRecord) PropagateStatus(conn, txtRequestNum->text().trimmed(), gEmployeeCode);
    conn.CommitTrans();
  } catch (const std::exception& e) {
    conn.RollbackTrans();
    posting::TellSaveFailure(QStringLiteral("The request's status was not updated; nothing is printed. "), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the status of request ") + txtRequestNum->text().trimmed(), ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
  // Reached after the commit alone: a rollback leaves the form's changed state and its saved flag
  // as they were.
  MarkClean();
  m_isSaved = true;
  return true;
}

void AuditedResultForm::cmdPrintOnly_Click() {
  const bool updated = Update_RequestStatus();
  LogAction(QStringLiteral("Click Save and Print; "));
  if (!updated) return;
  AuditPrint(QStringLiteral("Print Result for Patient: "));
  PrintResult();
  Unload();
}

}  // namespace results
