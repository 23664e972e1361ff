#include "components/current_user.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include "hospital_db/password/credentials.h"
#include "hospital_db/schema_version.h"
#include "hospital_db/station/department_access.h"
#include "components/frmFormatStep.h"
#include "components/frmLogin.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/server_address.h"
#include "platform/db/statement.h"

QString clsCurrentUser::DemoDatabasePath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return QDir(dir).filePath(QStringLiteral("kavdell/hospital.db"));
}

QString clsCurrentUser::DefaultDatabasePath() {
  const QString env = qEnvironmentVariable("KAVDELL_DATABASE");
  return env.isEmpty() ? DemoDatabasePath() : env;
}

void clsCurrentUser::EnsureDatabase(const QString& path) {
  const bool fresh = !QFileInfo::exists(path);
  auto conn = db::Connection::OpenFile(path);
  db::ApplySchema(*conn);
  if (fresh) db::RunSeeds(*conn);
}

db::Recordset clsCurrentUser::Execute(const QString& statement) const {
  if (!conn_) throw db::DbError(QStringLiteral("No user is signed in"));
  return conn_->Execute(statement);
}

void clsCurrentUser::showmain() {
  // Only the program's own place gets the demo hospital; a database named elsewhere that is
  // missing is an error at sign-in (a share that is not mounted must not become a new hospital).
  const QString path = DefaultDatabasePath();
  if (path == DemoDatabasePath() && !QFileInfo::exists(path)) EnsureDatabase(path);
  auto& dialog = ui::form<frmLogin>();
  dialog.Component = this;
  dialog.ShowModal();
  dialog.Component = nullptr;
}

db::ConnectionPtr clsCurrentUser::OpenDatabase(const QString& database) {
  if (!db::IsServerUri(database)) {
    auto conn = db::Connection::OpenFile(database, QStringLiteral("PASSWORD"), db::IfMissing::Fail);
    // A file of an earlier format is brought up to date first: minutes on a large one, shown.
    auto& window = ui::form<frmFormatStep>();
    const auto close = qScopeGuard([&window] { window.Unload(); });
    db::ApplySchema(*conn, [&window](const db::FormatStepProgress& now) { window.Follow(now); });
    return conn;
  }
  // A shared server's tables are changed by its set-up command alone, never by a workstation.
  if (const QString refusal = db::ServerAddressRefusal(database); !refusal.isEmpty()) throw db::DbError(refusal);
  auto conn = db::Connection::OpenServer(database, QStringLiteral("PASSWORD"));
  if (const QString refusal = hospital_db::SchemaVersionRefusal(*conn, database); !refusal.isEmpty()) throw db::DbError(refusal);
  // the server may have been brought to another version while the workstation was cut off from it
  conn->setReconnectCheck([database](db::Connection& c) { return hospital_db::SchemaVersionRefusal(c, database); });
  return conn;
}

QString clsCurrentUser::SignIn(const QString& databasePath, const QString& userId, const QString& password) {
  conn_.reset();
  auto conn = OpenDatabase(databasePath);
  if (!hospital_db::CheckUserSecret(*conn, userId, password)) return QStringLiteral("Invalid user ID or password.");
  db::Recordset rs = conn->Execute(db::Sql(QStringLiteral("SELECT EmployeeID, LastName, FirstName, MiddleName FROM Password..tbPasswordMaster WHERE UserID = %1"), userId.trimmed()));
  if (!hospital_db::HasDepartmentAccess(*conn, rs["EmployeeID"].Text().trimmed(), PasswordDeptcode))
    return QStringLiteral("You have no access to the department %1.").arg(PasswordDeptcode);
  employeeCode_ = rs["EmployeeID"].Text().trimmed();
  employeeName_ = (rs["LastName"].Text().trimmed() + QStringLiteral(", ") + rs["FirstName"].Text().trimmed() +
                   QLatin1Char(' ') + rs["MiddleName"].Text().trimmed()).trimmed();
  userId_ = userId.trimmed();
  db::SetProgramUser(conn->engine(), userId_);
  // Where the data is: the department server by its host, or the file itself.
  serverName_ = db::IsServerUri(databasePath) ? db::ServerName(conn->engine())
                                              : QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
  conn_ = conn;
  return QString();
}

QString clsCurrentUser::ServerName() const { return conn_ ? serverName_ : QString(); }
