#pragma once
// The server dialect's functions on a PostgreSQL department server: the counterparts of the ones
// engine_functions.cpp installs on every SQLite handle (same names, arguments and results), the
// collation "tsql" and the hospital's own scalar functions; and the marks by which a workstation
// learns the outcome of a save whose answer was lost. The text is server_functions.sql and
// save_marks.sql, built into the program; installing it again replaces what a server has (one step
// for install and upgrade).
#include <QString>

struct pg_conn;

namespace db::pg {

QString ServerFunctionsSql();
// Runs the text on `conn` in one transaction. Throws DbError with the server's message.
void InstallServerFunctions(pg_conn* conn);

}  // namespace db::pg
