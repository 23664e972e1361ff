#pragma once
// Secrets (sign-in passwords, access codes) are kept only as Argon2id strings, each carrying its
// own salt and cost, so a stolen user master is slow to guess from.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

// The stored form of a secret: "$argon2id$v=19$m=…,t=…,p=1$salt$hash".
QString HashSecret(const QString& secret);
// True when `secret` is the one `stored` was made from.
bool VerifySecret(const QString& stored, const QString& secret);
// True when `secret` is the secret of the user master row with this user ID.
bool CheckUserSecret(db::Connection& conn, const QString& userId, const QString& secret);

// The cost of new hashes: time (passes) and memory (bytes). The program uses the library's
// interactive level; tests lower it, since every test signs in.
struct HashCost {
  unsigned long long passes;
  size_t memory;
};
HashCost DefaultHashCost();
void SetHashCost(const HashCost& cost);

}  // namespace hospital_db
