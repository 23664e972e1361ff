#include "core/frmPassCode.h"

#include "core/validation_globals.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"

frmPassCode::frmPassCode() : AccessCodeGate(QStringLiteral("frmPassCode"), QStringLiteral("User ID"), QStringLiteral("Password")) {}

bool frmPassCode::Check_UserAccess() {
  const QString user = txtUserID->text().trimmed();
  const QString code = validation::EncipheredCode(txtAccessCode->text()).trimmed();
  const QString department = QString::fromLatin1(kDepartment);
  if (!validation::RunUserCheck(QStringLiteral("Station..sp_Check_User_Department_Access ") + db::Quote(user) + QLatin1Char(',') +
                                db::Quote(code) + QLatin1Char(',') + db::Quote(department))) {
    ui::MsgBox(QStringLiteral("Invalid Password! (") + user + QLatin1Char('-') + department + QLatin1Char(')'), ui::vbInformation,
               QStringLiteral("Message"));
    gValidatedUserID.clear();
    txtAccessCode->setFocus();
    return false;
  }
  gValidatedUserID = user;
  ui::Form* clearance = ui::formByName(QStringLiteral("frmClearPatient"));
  if (clearance) clearance->setProperty("UserID", user);
  Unload();
  if (clearance)
    clearance->ShowModal();
  else
    ui::MsgBox(QStringLiteral("Discharge clearance is not available yet."), ui::vbInformation, QStringLiteral("Message"));
  return true;
}

KAVDELL_REGISTER_FORM(frmPassCode)
