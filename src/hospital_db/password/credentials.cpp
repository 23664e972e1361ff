/*
 * Hashes secrets with libsodium, checks typed secrets against the stored strings, and declares and
 * seeds the user master that holds them. CheckUserSecret reads one user's hash and passes it to
 * VerifySecret; both hashing and verifying go through initSodium first. The cost behind
 * SetHashCost is shared by the whole process and affects only hashes made after the call.
 */
#include "hospital_db/password/credentials.h"

#include <sodium.h>

#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace hospital_db {

namespace {
// Built on first use, so it is ready even if another static initialiser asks for it; the reference
// lets SetHashCost replace the value HashSecret reads.
HashCost& cost() {
  static HashCost c = DefaultHashCost();
  return c;
}
// sodium_init gives 0 on the first start, 1 if already started and -1 on failure, so both
// non-negative results pass. The outcome is kept: after a failure each later call throws again
// without retrying.
void initSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw db::DbError(QStringLiteral("The password library cannot start"));
}
}  // namespace

HashCost DefaultHashCost() { return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}; }
void SetHashCost(const HashCost& c) { cost() = c; }

QString HashSecret(const QString& secret) {
  initSodium();
  const QByteArray plain = secret.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // The algorithm is named instead of left to the library's default, so new strings stay Argon2id.
  // The result is at most 127 characters and a terminator, which fits the varchar(128) column.
  if (crypto_pwhash_str_alg(out, plain.constData(), size_t(plain.size()), cost().passes, cost().memory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw db::DbError(QStringLiteral("The password cannot be stored: out of memory"));
  return QString::fromLatin1(out);
}

bool VerifySecret(const QString& stored, const QString& secret) {
  initSodium();
  const QByteArray hash = stored.toLatin1();
  // Must be the same encoding as in HashSecret, or a secret with non-ASCII letters would never
  // match its own hash.
  const QByteArray plain = secret.toUtf8();
  return !hash.isEmpty() && crypto_pwhash_str_verify(hash.constData(), plain.constData(), size_t(plain.size())) == 0;
}

bool CheckUserSecret(db::Connection& conn, const QString& userId, const QString& secret) {
  if (userId.trimmed().isEmpty()) return false;
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT PasswordHash FROM Password..tbPasswordMaster WHERE UserID = %1"), userId.trimmed()));
  if (rs.Eof()) return false;
  return VerifySecret(rs["PasswordHash"].Text(), secret);
}

}  // namespace hospital_db

// The hospital's user master: names by employee code, and the sign-in secret as an Argon2id string.
KAVDELL_SCHEMA(R"(CREATE TABLE Password..tbPasswordMaster (
    EmployeeID varchar(10) NOT NULL, UserID varchar(20) NOT NULL, LastName varchar(50), FirstName varchar(50),
    MiddleName varchar(50), Position varchar(50), PasswordHash varchar(128)))");
// CheckUserSecret reads the first row without counting, and relies on this index for there being
// no second one.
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
  // Each password is hashed as its row is inserted, at the cost then in force, so the plain text
  // never reaches the table.
  for (const User& u : users)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO Password..tbPasswordMaster (EmployeeID, UserID, LastName, FirstName, MiddleName, "
                                "Position, PasswordHash) VALUES (%1, %2, %3, %4, %5, %6, %7)"),
        u.employee, u.user, u.last, u.first, u.middle, u.position, hospital_db::HashSecret(u.password)));
}
KAVDELL_SEED(10, "users", seedUsers);

}  // namespace
