/*
 * Loads one admission's discharge notice into text boxes and, while it is uncleared, lets the user
 * record the clearance. Both setIDNum and Form_Load lead to loadNotice, which fills the boxes and
 * decides through the enabled state of cmdSave whether clearing is possible. cmdSave_Click takes
 * the admission number back from its box, runs the clearance and its log entry in one transaction,
 * and closes the form only on success. UserID supplies the user recorded, and a user handed over
 * lasts until Form_Unload.
 */
#include "patients/frmClearPatient.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "core/validation_globals.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmClearPatient.h"
#include "platform/db/statement.h"

frmClearPatient::frmClearPatient() : ui::Form(QStringLiteral("frmClearPatient")), ui_(std::make_unique<Ui::frmClearPatient>()) {
  ui_->setupUi(this);
  lblTitle = ui_->lblTitle;
  txtHospNo = ui_->txtHospNo;
  txtAdmNo = ui_->txtAdmNo;
  txtAdmDate = ui_->txtAdmDate;
  txtRoomNo = ui_->txtRoomNo;
  txtDoctor = ui_->txtDoctor;
  txtSname = ui_->txtSname;
  txtFname = ui_->txtFname;
  txtMname = ui_->txtMname;
  txtNoticeDate = ui_->txtNoticeDate;
  txtOrderDate = ui_->txtOrderDate;
  txtDischargeNurse = ui_->txtDischargeNurse;
  txtRemarks = ui_->txtRemarks;
  txtClearDate = ui_->txtClearDate;
  txtClearedBy = ui_->txtClearedBy;
  txtClearRemarks = ui_->txtClearRemarks;
  cmdSave = ui_->cmdSave;
  cmdIgnore = ui_->cmdIgnore;

  // The remarks take at most kMaxRemarks characters.
  connect(txtClearRemarks, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = txtClearRemarks->toPlainText();
    if (text.size() <= kMaxRemarks) return;
    // setPlainText would raise textChanged again, so signals stay blocked for the rewrite. It also
    // puts the cursor at the start, hence the move to the end. Pasting 35 characters, for example,
    // keeps the first 30.
    const QSignalBlocker block(txtClearRemarks);
    txtClearRemarks->setPlainText(text.left(kMaxRemarks));
    txtClearRemarks->moveCursor(QTextCursor::End);
  });
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmClearPatient::cmdSave_Click);
  ui::connectHandler(cmdIgnore, &QPushButton::clicked, this, &frmClearPatient::cmdIgnore_Click);
}

frmClearPatient::~frmClearPatient() = default;

QString frmClearPatient::UserID() const {
  if (!m_assignedUser.isEmpty()) return m_assignedUser;
  // With nobody handed over and no current user the result is an empty string, so callers get no
  // error from here.
  return gCurrentUser ? gCurrentUser->employeecode() : QString();
}

QString frmClearPatient::ClearRemarksText(const QString& typed) {
  QString text = typed;
  // One character replaces one character, so text cut to kMaxRemarks keeps its length: "patient's"
  // becomes "patient`s".
  return text.replace(QLatin1Char('\''), QLatin1Char('`'));
}

void frmClearPatient::log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

void frmClearPatient::setIDNum(const QString& id) {
  m_idNum = id;
  // Before loading, the number is only stored, and Form_Load reads it later through loadNotice.
  if (IsLoaded()) ui::RunHandler([this] { loadNotice(); });
}

void frmClearPatient::Form_Load() {
  ui::RunHandler([this] { loadNotice(); });
  ui::RunHandler([this] { log("Open Clear Patient Form; "); });
}

void frmClearPatient::Form_Activate() {
  // The enabled state left by loadNotice tells whether there is something to clear; if not, the
  // focus goes to the button that closes the form.
  if (cmdSave->isEnabled())
    txtClearRemarks->setFocus();
  else
    cmdIgnore->setFocus();
}

void frmClearPatient::clearBoxes() {
  for (QLineEdit* box : {txtHospNo, txtAdmNo, txtAdmDate, txtRoomNo, txtDoctor, txtSname, txtFname, txtMname, txtNoticeDate,
                         txtOrderDate, txtDischargeNurse, txtClearDate, txtClearedBy})
    box->clear();
  txtRemarks->clear();
  txtClearRemarks->clear();
  // A cleared notice leaves the remarks read-only and the button captioned Close. Both are put
  // back here, so the same form can show another admission.
  txtClearRemarks->setReadOnly(false);
  cmdIgnore->setText(QStringLiteral("&Ignore"));
  // Only a notice found can be cleared.
  cmdSave->setEnabled(false);
}

void frmClearPatient::loadNotice() {
  clearBoxes();
  db::Recordset rs =
      CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Pulmo_LoadDischargeNoticePatient %1"), m_idNum));
  // With no notice found the form keeps the blank boxes and disabled Save button that clearBoxes
  // has just set.
  if (rs.Eof()) return;
  txtHospNo->setText(rs["HospNum"].Text());
  txtAdmNo->setText(rs["IDNum"].Text());
  txtAdmDate->setText(patients::GeneralDate(rs["AdmDate"].Value()));
  txtRoomNo->setText(rs["RoomID"].Text());
  txtDoctor->setText(rs["Doctor"].Text());
  txtSname->setText(rs["LastName"].Text());
  txtFname->setText(rs["FirstName"].Text());
  txtMname->setText(rs["MiddleName"].Text());
  txtNoticeDate->setText(patients::GeneralDate(rs["NoticeDate"].Value()));
  txtOrderDate->setText(patients::GeneralDate(rs["OrderedDate"].Value()));
  txtDischargeNurse->setText(rs["DischargeNurse"].Text());
  txtRemarks->setPlainText(rs["Remarks"].Text());
  if (rs["UserID"].Value().isNull()) {
    // The code comes from UserID(), but m_assignedUser holds no name, so a user handed over is
    // named from gValidatedUserName. The box then reads like "(1234) name", and the cursor at 0
    // shows a long text from its start.
    const QString name = m_assignedUser.isEmpty() ? (gCurrentUser ? gCurrentUser->employeename() : QString()) : gValidatedUserName;
    txtClearedBy->setText(QLatin1Char('(') + UserID() + QStringLiteral(") ") + name);
    txtClearedBy->setCursorPosition(0);
  } else {
    txtClearedBy->setText(rs["UserID"].Text());
  }
  // ClearDate alone decides whether the notice can still be cleared; the user column above affects
  // only what is displayed.
  if (rs["ClearDate"].Value().isNull()) {
    txtClearDate->setText(QStringLiteral("For clearing"));
    cmdSave->setEnabled(true);
  } else {
    txtClearDate->setText(patients::GeneralDate(rs["ClearDate"].Value()));
    txtClearRemarks->setPlainText(rs["ClearRemarks"].Text());
    txtClearRemarks->setReadOnly(true);
    cmdIgnore->setText(QStringLiteral("&Close"));
  }
}

void frmClearPatient::cmdSave_Click() {
  // The method is public and may be called directly, so the state of the button is checked again.
  if (!cmdSave->isEnabled()) return;
  // Both values are read once, so the procedure, the update log and the messages all name the same
  // admission and user.
  const QString admission = txtAdmNo->text();
  const QString user = UserID();
  QString failure;
  QByteArray unknown;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor runs at the end of this inner block, so the normal cursor is back before any
    // message box opens.
    struct RestoreCursor {
      ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    db::Connection& conn = CurrentUserConnection();
    conn.BeginTrans();
    try {
      db::Recordset cleared =
          conn.Execute(db::Sql(QStringLiteral("Clinical_Area..sp_Pulmo_ClearPatientForDischarge %1,%2,%3"), admission, user, ClearRemarksText(txtClearRemarks->toPlainText())));
      // Another workstation may have cleared the notice meanwhile.
      if (cleared.Eof() || db::Number(cleared["Cleared"].Value()) == 0)
        throw db::DbError(QStringLiteral("The discharge notice of admission %1 is not waiting for clearance.").arg(admission));
      LogUserUpdate(conn, user, gDeptCode, QStringLiteral("DISCHARGE NOTICE(CLEAR PATIENT) ") + admission);
      conn.CommitTrans();
    } catch (const std::exception& e) {
      conn.RollbackTrans();
      // The failure is only stored here and told after the block. It is tested by null and not by
      // emptiness, because an exception with an empty message still gives a non-null string.
      failure = QString::fromUtf8(e.what());
      unknown = posting::UnknownOutcomeOf(e);
    }
  }
  if (!failure.isNull()) {
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved!\n"), failure, unknown,
                             QStringLiteral("the clearance for discharge of admission ") + admission.trimmed(), ui::vbOKOnly | ui::vbCritical,
                             QStringLiteral("Warning"));
    // The form stays open with the typed remarks, so the user can try again.
    return;
  }
  log("Click Save; ");
  // The audit entry is written after the commit, so a failed clearance leaves none. It reads the
  // name boxes and therefore comes before Unload.
  gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), user,
                                       QStringLiteral("Clear Patient for Discharge : ") + txtSname->text() + QStringLiteral(", ") +
                                           txtFname->text());
  ui::MsgBox(QStringLiteral("Patient has been cleared for discharge."), ui::vbInformation);
  Unload();
}

void frmClearPatient::cmdIgnore_Click() {
  log("Click Ignore; ");
  Unload();
}

void frmClearPatient::Form_Unload(bool&) {
  // The next opening records the signed-in user unless a gate hands over another.
  m_assignedUser.clear();
  ui::RunHandler([this] { log("Exit Clear Patient Form; "); });
}

KAVDELL_REGISTER_FORM(frmClearPatient)
