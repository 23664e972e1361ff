/*
 * Prepares the database file, runs the sign-in window and keeps the identity of the user who signs
 * in. The window can reach this component only while showmain is running it, and SignIn sets the
 * user's code, name, id and connection only after the password check has passed.
 */
#include "platform/components/current_user.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include "hospital_db/password/credentials.h"
#include "platform/components/frmLogin.h"
#include "platform/db/quote.h"

QString clsCurrentUser::DefaultDatabasePath() {
  const QString env = qEnvironmentVariable("KAVDELL_DATABASE");
  if (!env.isEmpty()) return env;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return QDir(dir).filePath(QStringLiteral("kavdell/hospital.db"));
}

void clsCurrentUser::EnsureDatabase(const QString& path) {
  // Asked before the file is opened, because the answer decides on the seeds: they go only into a
  // new database, while the schema is applied on every call.
  const bool fresh = !QFileInfo::exists(path);
  if (fresh) QDir().mkpath(QFileInfo(path).absolutePath());
  auto conn = db::Connection::OpenFile(path);
  db::ApplySchema(*conn);
  if (fresh) db::RunSeeds(*conn);
}

void clsCurrentUser::showmain() {
  const QString path = DefaultDatabasePath();
  if (!QFileInfo::exists(path)) EnsureDatabase(path);
  auto& dialog = ui::form<frmLogin>();
  dialog.Component = this;
  dialog.ShowModal();
  dialog.Component = nullptr;
}

bool clsCurrentUser::SignIn(const QString& databasePath, const QString& userId, const QString& password) {
  // Dropped before the check, so a refused sign-in leaves the component without a connection.
  conn_.reset();
  EnsureDatabase(databasePath);
  auto conn = db::Connection::OpenFile(databasePath, QStringLiteral("PASSWORD"));
  if (!hospital_db::CheckUserSecret(*conn, userId, password)) return false;
  db::Recordset rs = conn->Execute(QStringLiteral("SELECT EmployeeID, LastName, FirstName, MiddleName FROM Password..tbPasswordMaster "
                                                  "WHERE UserID = ") + db::Quote(userId.trimmed()));
  employeeCode_ = rs["EmployeeID"].Text().trimmed();
  employeeName_ = (rs["LastName"].Text().trimmed() + QStringLiteral(", ") + rs["FirstName"].Text().trimmed() +
                   QLatin1Char(' ') + rs["MiddleName"].Text().trimmed()).trimmed();
  userId_ = userId.trimmed();
  conn_ = conn;
  return true;
}

QString clsCurrentUser::ServerName() const { return QSysInfo::machineHostName(); }
