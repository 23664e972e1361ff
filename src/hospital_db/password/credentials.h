#pragma once
// Secrets (sign-in passwords, access codes) are kept only as salted hashes.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

QString HashSecret(const QString& salt, const QString& secret);
QString NewSalt();
// True when `secret` is the secret of the user master row with this user ID.
bool CheckUserSecret(db::Connection& conn, const QString& userId, const QString& secret);

}  // namespace hospital_db
