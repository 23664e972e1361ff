#pragma once
// What the program takes as a department server's address (a postgresql:// URI), and how it says
// that a server is out of reach.
#include <QString>
#include <optional>

namespace db {

// Why the program will not use `uri` to reach a department server; "" when it may. An address
// never carries the password: it would stand in a command line, the environment or the sign-in
// form for anyone to read. libpq finds it in ~/.pgpass, the file PGPASSFILE names, or a service
// file (postgresql:///?service=…).
QString ServerAddressRefusal(const QString& uri);

// Whether two data sources name the same database: the same file (by its real path), or the same
// server database (host, port, database and user as libpq takes them, whatever the address's spelling).
bool SameDataSource(const QString& a, const QString& b);

// The server's name as a user reads it, from the host a connection reached: the host as the
// address gives it (a name or an IP address); "localhost" for a local socket, which is named by its
// folder (or, abstract, by "@name") and not by a host.
QString ServerNameOfHost(const QString& host);

// What a user reads when the server cannot be reached or refuses the connection, made from the
// reason libpq gives (which runs over several lines and repeats the server's severity), and what to
// do: `advice` (PasswordFileNote) when there is a better word than the general one.
QString UnreachableServerText(const QString& reason, const QString& advice = QString());

// What became of the password file libpq read (`file`, ~/.pgpass or the one PGPASSFILE names) when
// it supplied no password: missing, ignored and why, or without a line for the server.
QString PasswordFileNote(const QString& file);

// What a user reads when the server refuses the program's role a right (the server's message names
// it): the role, the right, and who gives it.
QString MissingPermissionText(const QString& role, const QString& serverMessage);

// What a user reads when the connection to the server is lost under a statement: the server
// undoes the open transaction, so nothing of the save it belonged to was written, and the next
// save connects again (the engine does, outside a save).
QString LostServerText();
// ... the same of a revocation under way.
QString LostRevocationText();

// What a user reads when the connection was lost under a save's COMMIT and the server could not be
// asked afterwards whether the save was made: it may be on the server, so it is looked up before it
// is made again.
QString UnknownSaveOutcomeText();

// A session that holds a lock a workstation waited for in vain and does not let it go by itself
// (Engine::lockHolder): the server's process, and as far as the server shows them its address,
// program, role and the seconds it has held its transaction ("" and -1 for unknown).
struct LockHolder {
  QString what;  // what it holds: kSaveLock, "the table clinical_area.x", "a row of clinical_area.x"
  QString pid, address, application, role;
  qint64 seconds = -1;
  std::optional<bool> busy;  // running statements all the while, not idle; unknown when the server does not show it
};
inline constexpr char kSaveLock[] = "the save lock";

// What a user reads after the busy message about such a holder, on a connection that was doing
// `doing` (Doing, connection.h; "": a save).
QString LockHolderText(const LockHolder& holder, const QString& doing);

}  // namespace db
