#pragma once
// Setting up a department server: `kavdell --init-server <uri> [--demo]`. On an empty database it
// installs the server functions, makes every registered table and index and records the schema
// version (schema_version.h) and grants the workstation role its share (server_access.h), with
// --demo also the demo hospital's rows, and keeps the database's own settings in the database for
// its backups, setting them again on a restored copy (database_settings.h). It runs as the
// database's owner. On a database that already holds the program's tables it brings them up to this
// program's version: it only adds (tables, columns, indexes, functions), never drops, and leaves the
// rows as they are. Everything runs in one transaction: a failure leaves the database as it was.
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace hospital_db {

// Sets up or brings up the server database at `uri`, saying what it did on `out` and why it could
// not on `err`. True when done.
bool InitServer(const QString& uri, bool demo, QTextStream& out, QTextStream& err);

// Whether the program's arguments ask for the command (it runs without a window).
bool IsInitServerCommand(int argc, const char* const* argv);
// The command line: the program's arguments as QCoreApplication gives them. Returns the exit code.
int InitServerCommand(const QStringList& arguments);

}  // namespace hospital_db
