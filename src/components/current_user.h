#pragma once
// The login component: its own sign-in dialog, the signed-in user, and the open connection every
// statement of the program runs on. Start-up and the lock screen create it anew.
#include <QString>

#include "platform/db/connection.h"

class clsCurrentUser {
 public:
  QString PasswordDeptcode;

  // Shows the sign-in dialog (database file, user ID, password) and returns when it closes.
  // Creates the demo database first on the first start at the default location.
  void showmain();
  // The dialog's work: checks the user against the user master of the database (a file, or a
  // department server's postgresql:// address) and the user's access to PasswordDeptcode; when
  // both hold, keeps the open connection and returns "". Otherwise returns why the user was
  // refused and leaves the component unconnected. A database that cannot be used is an error
  // (DbError): a file not ours, a server out of reach or not at the program's schema version.
  QString SignIn(const QString& databasePath, const QString& userId, const QString& password);

  bool Connected() const { return conn_ != nullptr; }
  // The same connection object at every read; null when not connected.
  db::ConnectionPtr sqlconnection() const { return conn_; }
  QString employeecode() const { return employeeCode_; }
  QString employeename() const { return employeeName_; }
  // Where the signed-in user's data is: the department server's host ("localhost" when reached
  // through a local socket), or the database file's full path. "" when not connected.
  QString ServerName() const;
  QString UserID() const { return userId_; }
  QString serverpassword() const { return QString(); }  // reports run on the open connection
  // Runs a statement on the component's open connection and returns its rows (DbError when not
  // connected). CursorLocation is kept for callers that set it: the rows always come whole.
  db::Recordset Execute(const QString& statement) const;
  int CursorLocation = 3;

  // The database the dialog offers first: DemoDatabasePath, unless KAVDELL_DATABASE names another
  // file or a department server's address (postgresql://…).
  static QString DefaultDatabasePath();
  // The program's own place for its database, in the user's data folder.
  static QString DemoDatabasePath();
  // Creates the file with every table and the demo rows when it does not exist; brings an
  // existing file of ours up to the program's tables otherwise.
  static void EnsureDatabase(const QString& path);

 private:
  // A file is brought up to the program's tables; a server must already be at the program's
  // schema version and is left as it is.
  static db::ConnectionPtr OpenDatabase(const QString& database);
  db::ConnectionPtr conn_;
  QString employeeCode_, employeeName_, userId_, serverName_;
};
