#pragma once
// Which version of the hospital's tables a database holds. A department server is shared by every
// workstation: signing in never changes its tables. `kavdell --init-server` (init_server.h) makes
// or extends them and records the version it brought them to in one row of
// CLINICAL_AREA..tbKVD_SchemaVersion; a workstation signs in only on the version it was built for.
// (A database file serves one desk and is brought up to the program's tables at every start.)
#include <QString>
#include <optional>

#include "platform/db/connection.h"

namespace hospital_db {

// The version of the registered tables and indexes (every KAVDELL_SCHEMA text of the program) and
// of the server functions the statements call (server_functions.sql), and of what the workstation
// role is granted (server_access.cpp).
// Raise it by one with every change to a registered table or index, and put the fingerprint the
// schema-version test prints into kSchemaFingerprint: the test fails while the two disagree, so a
// change cannot ship without a new number, and every server then asks to be brought up with
// `kavdell --init-server` before an updated workstation signs in.
inline constexpr int kSchemaVersion = 11;
inline constexpr char kSchemaFingerprint[] = "f0f54854f8df0b1f337ec790ee9da0e3683714997e0c3f5cd5172f775cccbfad";

// SHA-256 (hex) of the registered schema texts, in sorted order.
QString SchemaFingerprint();

// The version recorded in the database; nullopt when it records none (no table or no row).
std::optional<int> RecordedSchemaVersion(db::Connection& conn);
// Records kSchemaVersion as the database's one version row.
void RecordSchemaVersion(db::Connection& conn);
// Why a workstation may not sign in on the server database at `uri` (naming the command that
// brings it up); "" when the database is at kSchemaVersion. Reads only.
QString SchemaVersionRefusal(db::Connection& conn, const QString& uri);

}  // namespace hospital_db
