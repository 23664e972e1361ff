// The department's checks of a user and enciphered access code, for the validation gate and the
// password check before result processing.
#include "hospital_db/password/access_code.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"

namespace {

// Arguments: user, cipher text. One row with the user's names when accepted, none otherwise.
db::Recordset checkUserAccess(db::Connection& conn, const db::Args& a) {
  return hospital_db::AcceptedUserResult(hospital_db::CheckAccessCode(conn, a.text(0), a.text(1)));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spPulmo_CheckUserAccess", checkUserAccess);

// Arguments: department, user, cipher text. One row with the user's name when accepted.
db::Recordset checkIfCancel(db::Connection& conn, const db::Args& a) {
  const auto user = hospital_db::CheckAccessCode(conn, a.text(1), a.text(2));
  std::vector<std::vector<QVariant>> rows;
  if (user) {
    QString name = user->lastName + QStringLiteral(", ") + user->firstName;
    if (!user->middleName.isEmpty()) name += QLatin1Char(' ') + user->middleName;
    rows.push_back({user->employeeId, name});
  }
  return db::Recordset::FromRows({"EmployeeID", "VerifyName"}, std::move(rows));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spPulmo_CheckIfCancel", checkIfCancel);

}  // namespace
