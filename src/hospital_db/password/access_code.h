#pragma once
// The server's side of the access-code gates: the program sends a user and the enciphered code;
// the code is deciphered and checked against the user's stored secret, never stored as sent.
#include <QString>
#include <optional>

#include "platform/db/connection.h"

namespace hospital_db {

struct AcceptedUser {
  QString employeeId, userId, lastName, firstName, middleName;
};

// The user master row whose user ID (or, failing that, employee code) is `user`, when the
// deciphered code is that user's secret; nothing for an unknown user, a wrong code or a text
// that is not a cipher text.
std::optional<AcceptedUser> CheckAccessCode(db::Connection& conn, const QString& user, const QString& cipherText);

// What the gates read back: one row (EmployeeID, LastName, FirstName, MiddleName) for an accepted
// user, none otherwise.
db::Recordset AcceptedUserResult(const std::optional<AcceptedUser>& user);

}  // namespace hospital_db
