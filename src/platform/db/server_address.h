#pragma once
// What the program takes as a department server's address (a postgresql:// URI), and how it says
// that a server is out of reach.
#include <QString>

namespace db {

// Why the program will not use `uri` to reach a department server; "" when it may. An address
// never carries the password: it would stand in a command line, the environment or the sign-in
// form for anyone to read. libpq finds it in ~/.pgpass, the file PGPASSFILE names, or a service
// file (postgresql:///?service=…).
QString ServerAddressRefusal(const QString& uri);

// Whether two data sources name the same database: the same file (by its real path), or the same
// server address.
bool SameDataSource(const QString& a, const QString& b);

// What a user reads when the server cannot be reached or refuses the connection, made from the
// reason libpq gives (which runs over several lines and repeats the server's severity).
QString UnreachableServerText(const QString& reason);

// What a user reads when the connection to the server is lost under a statement: the server
// undoes the open transaction, so nothing of the save it belonged to was written, and the next
// save connects again (the engine does, outside a save).
QString LostServerText();

}  // namespace db
