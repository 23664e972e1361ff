#pragma once
// Who may do what on a department server. Two roles: the database's owner, which sets it up
// (`kavdell --init-server`) and is never in a workstation's password file, and the workstation
// role every workstation signs in with. The owner grants the workstation role what the program
// does at run time and no more: reading and adding rows everywhere, changing rows only of the
// tables the program changes (only in the columns it changes), removing rows only where the
// program removes them (through the owner's kvd_delete_rows: no right on a whole table, so no lock
// of a whole table against the other workstations), calling the server functions; no new objects,
// no change to the schema. The server numbers the sign-in rows itself, and records every change to
// a counter that is not a draw.
//
// Every change to a user's rights, department access or password, by the program or any other
// client, leaves a row in CLINICAL_AREA..tbKVD_AccessChanges, written by a trigger that runs as the
// owner: the workstation role can neither write nor read that table directly.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

// The role the workstations sign in with. It must exist before the set-up.
inline constexpr char kWorkstationRole[] = "kavdell_workstation";

// The server's own functions that make large objects (none of the program's), open to every role
// until a superuser takes them away: a set-up run by a superuser does.
inline constexpr char kLargeObjectFunctions[] = "lo_create(oid), lo_creat(integer), lo_from_bytea(oid, bytea), lo_import(text), lo_import(text, oid)";

// The server's own functions that take advisory locks of a session's choosing, open to every role
// until a superuser takes them away (a set-up run by a superuser does, and grants them to the owner
// of the functions that take the program's save lock and marks for the workstations): one statement
// of thousands of them fills the lock table the whole server shares, and no new connection gets in.
inline constexpr char kAdvisoryLockFunctions[] =
    "pg_advisory_lock(bigint), pg_advisory_lock(integer, integer), pg_advisory_lock_shared(bigint), "
    "pg_advisory_lock_shared(integer, integer), pg_advisory_xact_lock(bigint), pg_advisory_xact_lock(integer, integer), "
    "pg_advisory_xact_lock_shared(bigint), pg_advisory_xact_lock_shared(integer, integer), pg_try_advisory_lock(bigint), "
    "pg_try_advisory_lock(integer, integer), pg_try_advisory_lock_shared(bigint), pg_try_advisory_lock_shared(integer, integer), "
    "pg_try_advisory_xact_lock(bigint), pg_try_advisory_xact_lock(integer, integer), pg_try_advisory_xact_lock_shared(bigint), "
    "pg_try_advisory_xact_lock_shared(integer, integer)";

// Run by the owner inside the set-up's transaction, after the tables are made: installs the
// record of access changes and grants the workstation role its share of the database the
// connection is on. Running it again brings the grants to this program's list.
void GrantWorkstationAccess(db::Connection& conn);

// The statements that let the workstation role (and no one else but the owner) connect to
// `database` and make no temporary objects there. A database made as a copy of another does not
// inherit them: whoever makes the copy runs them (from any database of the server).
QString DatabaseAccessSql(const QString& database);

}  // namespace hospital_db
