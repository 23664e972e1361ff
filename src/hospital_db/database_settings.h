#pragma once
// The department server database's own settings (ALTER DATABASE ... SET) that the program's sessions
// take over whatever a role or a client sets: the time zone the hospital's wall clock is read in,
// the timeouts that end a frozen workstation's work, the end of a session at an error, the wait for
// a commit to reach the disk. PostgreSQL keeps them with the database (by its oid), and a copy made
// with pg_dump and pg_restore into a new database does not carry them. So the set-up keeps a copy of
// them in a table of the database itself (clinical_area.tbkvd_databasesettings, the owner's alone),
// which every backup carries, and sets them again on a database restored from it.
#include <QStringList>

#include "platform/db/connection.h"

namespace hospital_db {

// The function that keeps them, for a backup to call first (README):
// SELECT * FROM clinical_area.kvd_keep_database_settings().
inline constexpr char kKeepDatabaseSettings[] = "clinical_area.kvd_keep_database_settings";

// Run by the owner inside the set-up's transaction: installs the table and the function, and runs
// it. On a database restored from a copy, the kept settings it lacks are set again (the restored
// database's own stay as they are); then the settings it has are kept. One line saying what was set
// (and what could not be, with the statement for the server's administrator); none when nothing was
// missing.
QStringList KeepDatabaseSettings(db::Connection& conn);

}  // namespace hospital_db
