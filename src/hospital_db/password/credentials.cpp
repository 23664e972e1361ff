#include "hospital_db/password/credentials.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "platform/db/quote.h"
#include "platform/db/registry.h"

namespace hospital_db {

QString HashSecret(const QString& salt, const QString& secret) {
  return QString::fromLatin1(
      QCryptographicHash::hash((salt + QLatin1Char(':') + secret).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NewSalt() {
  QByteArray bytes(16, Qt::Uninitialized);
  for (char& b : bytes) b = char(QRandomGenerator::global()->bounded(256));
  return QString::fromLatin1(bytes.toHex());
}

bool CheckUserSecret(db::Connection& conn, const QString& userId, const QString& secret) {
  if (userId.trimmed().isEmpty()) return false;
  db::Recordset rs = conn.Execute(QStringLiteral("SELECT PasswordSalt, PasswordHash FROM Password..tbPasswordMaster WHERE UserID = ") +
                                  db::Quote(userId.trimmed()));
  if (rs.Eof()) return false;
  return HashSecret(rs["PasswordSalt"].Text(), secret) == rs["PasswordHash"].Text();
}

}  // namespace hospital_db

// The hospital's user master: names by employee code, and the sign-in secret as a salted hash.
KAVDELL_SCHEMA(R"(CREATE TABLE Password..tbPasswordMaster (
    EmployeeID varchar(10) NOT NULL, UserID varchar(20) NOT NULL, LastName varchar(50), FirstName varchar(50),
    MiddleName varchar(50), Position varchar(50), PasswordSalt varchar(32), PasswordHash varchar(64)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPasswordMaster_UserID ON Password..tbPasswordMaster (UserID)");
KAVDELL_SCHEMA("CREATE INDEX ixPasswordMaster_EmployeeID ON Password..tbPasswordMaster (EmployeeID)");

namespace {

void seedUsers(db::Connection& conn) {
  struct User { const char *employee, *user, *last, *first, *middle, *position, *password; };
  const User users[] = {
      {"1001", "ADMIN", "SANTOS", "MARIA", "REYES", "Department Head", "admin"},
      {"1002", "THERAPIST", "D'ANGELO", "JOSE", "CRUZ", "Respiratory Therapist", "therapist"},
      {"1003", "CLERK", "VILLANUEVA", "ANA", "LIM", "Billing Clerk", "clerk"},
  };
  for (const User& u : users) {
    const QString salt = hospital_db::NewSalt();
    conn.Execute(QStringLiteral("INSERT INTO Password..tbPasswordMaster (EmployeeID, UserID, LastName, FirstName, MiddleName, "
                                "Position, PasswordSalt, PasswordHash) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(db::Quote(u.employee), db::Quote(u.user), db::Quote(u.last), db::Quote(u.first), db::Quote(u.middle),
                          db::Quote(u.position), db::Quote(salt), db::Quote(hospital_db::HashSecret(salt, u.password))));
  }
}
KAVDELL_SEED(10, "users", seedUsers);

}  // namespace
