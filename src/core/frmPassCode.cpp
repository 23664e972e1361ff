/*
 * Checks a user ID and code against one fixed department and, when they are accepted, passes the
 * user on through gValidatedUserID and the clearance form.
 */
#include "core/frmPassCode.h"

#include "core/validation_globals.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

frmPassCode::frmPassCode() : AccessCodeGate(QStringLiteral("frmPassCode"), QStringLiteral("User ID"), QStringLiteral("Password")) {}

bool frmPassCode::Check_UserAccess() {
  const QString user = txtUserID->text().trimmed();
  // Trimmed after enciphering, so blanks typed around the code are enciphered with it.
  const QString code = validation::EncipheredCode(txtAccessCode->text()).trimmed();
  const QString department = QString::fromLatin1(kDepartment);
  if (!validation::RunUserCheck(db::Sql(QStringLiteral("Station..sp_Check_User_Department_Access %1,%2,%3"), user, code, department))) {
    ui::MsgBox(QStringLiteral("Invalid Password! (") + user + QLatin1Char('-') + department + QLatin1Char(')'), ui::vbInformation,
               QStringLiteral("Message"));
    // Clears an ID accepted earlier, so the caller cannot take a refusal for a clearance.
    gValidatedUserID.clear();
    txtAccessCode->setFocus();
    return false;
  }
  gValidatedUserID = user;
  // When no clearance form is found, the gate still succeeds and only gValidatedUserID carries the
  // user.
  if (ui::Form* clearance = ui::formByName(QStringLiteral("frmClearPatient"))) clearance->setProperty("UserID", user);
  Unload();
  return true;
}

KAVDELL_REGISTER_FORM(frmPassCode)
