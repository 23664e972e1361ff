/*
 * Keeps the accepted user's ID and name, and prepares and runs the gates' check: EncipheredCode
 * makes the text a check statement compares, RunUserCheck executes the statement.
 */
#include "core/validation_globals.h"

#include "core/globals.h"
#include "core/modEncryption.h"

QString gValidatedUserID;
QString gValidatedUserName;

void ResetValidationGlobals() {
  gValidatedUserID.clear();
  gValidatedUserName.clear();
}

namespace validation {

QString EncipheredCode(const QString& typed) {
  return modEncryption::Cipher_Text(QStringLiteral("E"), modEncryption::CipherKey(), typed.trimmed());
}

bool RunUserCheck(const QString& statement) {
  db::Recordset rs = CurrentUserConnection().Execute(statement);
  if (rs.Eof()) {
    // Drops the name of an earlier accepted user; gValidatedUserID is not touched here.
    gValidatedUserName.clear();
    return false;
  }
  gValidatedUserName = rs["LastName"].Text() + QStringLiteral(", ") + rs["FirstName"].Text() + QLatin1Char(' ') +
                       rs["MiddleName"].Text();
  return true;
}

}  // namespace validation
