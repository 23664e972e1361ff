/*
 * Turns what a user typed and an enciphered code into one row of the user master, then has
 * CheckUserSecret compare the deciphered code with that row's stored hash. Blank input, an
 * undecipherable code, an unknown or ambiguous user and a wrong code end in the same empty
 * optional. AcceptedUserResult maps that to a result with its columns but no rows.
 */
#include "hospital_db/password/access_code.h"

#include "core/modEncryption.h"
#include "hospital_db/password/credentials.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace hospital_db {

std::optional<AcceptedUser> CheckAccessCode(db::Connection& conn, const QString& user, const QString& cipherText) {
  const QString typed = user.trimmed();
  if (typed.isEmpty()) return std::nullopt;
  const std::optional<QString> secret = modEncryption::Decipher(modEncryption::CipherKey(), cipherText);
  if (!secret) return std::nullopt;
  const QString columns = QStringLiteral("SELECT EmployeeID, UserID, LastName, FirstName, MiddleName FROM Password..tbPasswordMaster ");
  db::Recordset rs = conn.Execute(db::Sql(columns + QStringLiteral("WHERE UserID = %1"), typed));
  // Reached only when no user ID matches: typing 1001 finds nothing as a UserID, then finds the
  // seeded ADMIN row by EmployeeID.
  if (rs.Eof()) rs = conn.Execute(db::Sql(columns + QStringLiteral("WHERE EmployeeID = %1"), typed));
  // EmployeeID has no unique index, so a code shared by two users is refused instead of settling
  // on the first row.
  if (rs.Eof() || rs.RecordCount() > 1) return std::nullopt;
  AcceptedUser found{rs["EmployeeID"].Text(), rs["UserID"].Text(), rs["LastName"].Text(), rs["FirstName"].Text(),
                     rs["MiddleName"].Text()};
  // Takes the row's own user ID, not the typed text, which may be an employee code that
  // CheckUserSecret does not look up.
  if (!CheckUserSecret(conn, found.userId, *secret)) return std::nullopt;
  return found;
}

db::Recordset AcceptedUserResult(const std::optional<AcceptedUser>& user) {
  std::vector<std::vector<QVariant>> rows;
  if (user) rows.push_back({user->employeeId, user->lastName, user->firstName, user->middleName});
  return db::Recordset::FromRows({"EmployeeID", "LastName", "FirstName", "MiddleName"}, std::move(rows));
}

}  // namespace hospital_db
