/*
 * Adds a prompt and the server check to the shared access code gate. The typed user and the
 * enciphered code go to a stored procedure, and the outcome reaches the caller through
 * gValidatedUserID, not through the window.
 */
#include "core/frmTransaction_UserValidation.h"

#include <QKeyEvent>

#include "core/validation_globals.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

frmTransaction_UserValidation::frmTransaction_UserValidation()
    : AccessCodeGate(QStringLiteral("frmTransaction_UserValidation"), QStringLiteral("User Code / ID"),
                     QStringLiteral("User Password")) {
  lblPrompt = new QLabel(QStringLiteral("Please sign in to validate user..."), this);
  lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
  grid->addWidget(lblPrompt, 1, 0, 1, 2);
  txtUserID->installEventFilter(this);
  txtAccessCode->installEventFilter(this);
}

bool frmTransaction_UserValidation::Check_UserAccess() {
  const QString user = txtUserID->text().trimmed();
  // The code is enciphered before it goes into the statement, so the typed password itself is not
  // sent.
  const QString code = validation::EncipheredCode(txtAccessCode->text()).trimmed();
  if (validation::RunUserCheck(db::Sql(QStringLiteral("Clinical_area..spPulmo_CheckUserAccess %1,%2"), user, code))) {
    // Set before Unload, because the caller of a modal showing reads it once the window has
    // closed.
    gValidatedUserID = user;
    Unload();
    return true;
  }
  ui::MsgBox(QStringLiteral("Unauthorized User for this department"), ui::vbInformation, QStringLiteral("Message"));
  // A refusal also wipes an ID left by an earlier validation, so closing the window after it reads
  // as not validated.
  gValidatedUserID.clear();
  return false;
}

// An apostrophe never reaches the boxes.
bool frmTransaction_UserValidation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String("'")) return true;
  return AccessCodeGate::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmTransaction_UserValidation)
