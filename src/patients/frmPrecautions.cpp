/*
 * Shows the precautions text of one patient number and lets a validated user change it. The
 * number's last character picks the history table for both reading and writing. The form opens
 * read-only, and its second button turns from "Edit" into "Save". Saving then goes through a
 * confirmation, the user-validation window, the update and a log entry before the form closes.
 */
#include "patients/frmPrecautions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/frmTransaction_UserValidation.h"
#include "core/globals.h"
#include "core/validation_globals.h"
#include "patients/clsCashPatientSearch.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmPrecautions.h"
#include "platform/db/statement.h"

namespace {
// Shared by the read and the button handler, so both failures look alike. The exception text is
// decoded as UTF-8.
void showFailure(const std::exception& e) {
  ui::MsgBox(QString::fromUtf8(e.what()) + QStringLiteral("\r\n\r\nPlease notify the IT department."), ui::vbOKOnly | ui::vbCritical,
             QStringLiteral("Warning"));
}
}  // namespace

// The public pointers are shortcuts to widgets that setupUi creates as children of this form, so
// they must not be deleted. The button index is captured by value because the loop variable is
// gone when a click arrives.
frmPrecautions::frmPrecautions() : ui::Form(QStringLiteral("frmPrecautions")), ui_(std::make_unique<Ui::frmPrecautions>()) {
  ui_->setupUi(this);
  lblNote = ui_->lblNote;
  lblDetails = ui_->lblDetails;
  txtPrecautions = ui_->txtPrecautions;
  cmdBtn[0] = ui_->cmdBtn_0;
  cmdBtn[1] = ui_->cmdBtn_1;
  for (int i = 0; i < 2; ++i) ui::connectHandler(cmdBtn[i], &QPushButton::clicked, this, [this, i] { cmdBtn_Click(i); });
}

// Defined here because the header only forward-declares Ui::frmPrecautions, and unique_ptr needs
// the complete type to delete it.
frmPrecautions::~frmPrecautions() = default;

// The test is case-sensitive: "1234B" gives the out-patient table, while "1234" and "1234b" give
// the admission table.
QString frmPrecautions::HistoryTable(const QString& IdNum) {
  return IdNum.endsWith(QLatin1Char('B')) ? QStringLiteral("PATIENT_DATA..tbOutpatientHistory")
                                          : QStringLiteral("PATIENT_DATA..tbpatientHistory");
}

QString frmPrecautions::GetPrecaution(const QString& IdNum) {
  try {
    // A table name cannot be passed as a value, so it is inserted as SQL text from HistoryTable's
    // two literals. The number goes in as a value.
    db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral(" select Precautions from %1 Where IDNum =%2"),
        db::SqlText::Trusted(HistoryTable(IdNum)), IdNum.trimmed()));
    return rs.Eof() ? QString() : rs["Precautions"].Text();
  } catch (const std::exception& e) {
    showFailure(e);
    return QString();
  }
}

// Before loading, the number is just stored for Form_Load to use. Afterwards the reload also drops
// an unsaved edit and puts the button back to "Edit".
void frmPrecautions::setIDNum(const QString& id) {
  m_idNum = id;
  if (IsLoaded()) Form_Load();
}

void frmPrecautions::Form_Load() {
  txtPrecautions->setReadOnly(true);
  cmdBtn[1]->setText(QStringLiteral("Edit"));
  txtPrecautions->setPlainText(GetPrecaution(m_idNum));
}

// The caption of the second button is the form's only record of its mode. Changing the word "Edit"
// in one place and not the others would break the switch between editing and saving.
void frmPrecautions::cmdBtn_Click(int Index) {
  try {
    if (Index == 0) {
      Unload();
    } else if (cmdBtn[1]->text() == QLatin1String("Edit")) {
      txtPrecautions->setReadOnly(false);
      txtPrecautions->setFocus();
      cmdBtn[1]->setText(QStringLiteral("Save"));
    } else {
      save();
    }
  } catch (const std::exception& e) {
    showFailure(e);
  }
}

void frmPrecautions::save() {
  if (ui::MsgBox(QStringLiteral("You are about to save the changes made. Do you want to continue?"), ui::vbYesNo | ui::vbInformation,
                 QStringLiteral("Confirmation")) != ui::vbYes)
    return;
  ui::form<frmTransaction_UserValidation>().ShowModal();
  // A blank user after the modal window ends the save. The box stays editable with its text, so
  // the user can try again.
  if (gValidatedUserID.trimmed().isEmpty()) return;
  const QString text = txtPrecautions->toPlainText();
  const QString table = HistoryTable(m_idNum.trimmed());
  db::Connection& conn = CurrentUserConnection();
  // The affected-row count is read from this same connection, so no other statement may run on it
  // in between.
  conn.Execute(db::Sql(QStringLiteral("UPDATE %1 SET PRECAUTIONS = %2 WHERE IDNUM = %3"),
        db::SqlText::Trusted(table), text, m_idNum));
  // The history row is the hospital's to create: without one nothing was stored.
  if (conn.RecordsAffected() == 0) {
    ui::MsgBox(QStringLiteral("The patient has no history record. The precautions were not saved."), ui::vbExclamation,
               QStringLiteral("Warning"));
    return;
  }
  // Names two people: the signed-in employee as the owner of the log line, and in its text the
  // user who passed validation.
  gLogFile().Update_LogFile(gCurrentUser->employeecode(), QStringLiteral("UPDATE PRECAUTIONS: ") + text +
                                                              QStringLiteral(" for ID Number ") + m_idNum + QStringLiteral(" by ") +
                                                              gValidatedUserID + QLatin1Char(';'));
  ui::MsgBox(QStringLiteral("Successfully updated precautions for the patient."), ui::vbInformation, QStringLiteral("Notification"));
  Unload();
}

KAVDELL_REGISTER_FORM(frmPrecautions)
