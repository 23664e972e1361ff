/*
 * Opens libpq connections to the test cluster and gives a test program a database of its own,
 * created by ScratchDatabase's constructor and dropped by its destructor. Both steps go through
 * one admin connection on the server's original database, held for the object's whole life,
 * because PostgreSQL will not drop the database a session is connected to. Functions that change
 * the server report failure as text, empty on success. The URI functions rewrite the connection
 * string, so a test can reach the same database under another role.
 */
#include "support/pg_support.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "platform/db/pg/server_functions.h"
#include "platform/db/translator.h"

namespace pgtest {

PgConnection::PgConnection(const QString& conninfo, const QString& database) {
  const QByteArray uri = conninfo.toUtf8(), db = database.toUtf8();
  const char* keys[] = {"dbname", database.isEmpty() ? nullptr : "dbname", nullptr};
  const char* values[] = {uri.constData(), database.isEmpty() ? nullptr : db.constData(), nullptr};
  // The final 1 makes libpq expand the first dbname as a whole URI; a second dbname comes later in
  // the arrays and so overrides the URI's database.
  conn_ = PQconnectdbParams(keys, values, 1);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

bool PgConnection::ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

QString PgConnection::error() const { return QString::fromUtf8(PQerrorMessage(conn_)).trimmed(); }

// PQexec stops at the first failing statement and otherwise hands back the last one's result. A
// command without rows, or a query that finds none, gives null rather than an error.
Outcome PgConnection::run(const QString& sql) const {
  PGresult* r = PQexec(conn_, sql.toUtf8().constData());
  Outcome out;
  const ExecStatusType status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    out.error = true;
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    // There is no primary field when the failure arose in libpq itself, such as a lost connection;
    // the connection's own message is used then.
    out.text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn_));
  } else if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) {
    out.null = PQgetisnull(r, 0, 0);
    out.text = QString::fromUtf8(PQgetvalue(r, 0, 0));
  } else {
    out.null = true;
  }
  PQclear(r);
  return out;
}

QString EndOtherSessions(const QString& uri) {
  PgConnection admin(uri);
  if (!admin.ok()) return admin.error();
  // The count makes one row out of all the calls. Without a timeout the function only sends the
  // signal, so sessions may still be closing when this returns.
  const Outcome ended = admin.run(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                 "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                                                 "AND backend_type = 'client backend' AND usename = current_user"));
  return ended.error ? ended.text : QString();
}

QString AllowTestClock(const QString& uri) {
  PgConnection owner(uri);
  if (!owner.ok()) return owner.error();
  const Outcome made = owner.run(QStringLiteral("CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_testclock ()"));
  return made.error ? made.text : QString();
}

// The name goes unquoted into DROP but as a literal into the datname tests, so it must be a plain
// lower-case identifier to match in both.
QString DropDatabase(const PgConnection& admin, const QString& database) {
  // The sessions left on it are the owner's and the workstation role's, which the owner may end
  // (waiting for each to go). FORCE is not used: it also tries to end the server's own vacuum
  // worker, which only a superuser may; a plain drop cancels that worker itself.
  const Outcome ended = admin.run(QStringLiteral("SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                                                 "WHERE datname = '%1' AND backend_type = 'client backend'").arg(database));
  // If the sessions could not be ended the drop is not tried, and that first error is the one
  // reported.
  const Outcome dropped = ended.error ? ended : admin.run(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
  if (!dropped.error) return QString();
  const Outcome still = admin.run(
      QStringLiteral("SELECT string_agg(format('%s %s (process %s)', backend_type, usename, pid), '; ') FROM pg_stat_activity WHERE datname = '%1'").arg(database));
  return QStringLiteral("database %1 cannot be dropped: %2").arg(database, dropped.text) +
         (still.null || still.error ? QString() : QStringLiteral(" Still on it: ") + still.text);
}

std::optional<QString> TestUri() {
  const QString uri = qEnvironmentVariable("KAVDELL_TEST_PG_URI");
  if (uri.isEmpty()) return std::nullopt;
  return uri;
}

ScratchDatabase::ScratchDatabase(const QString& prefix, Contents contents) {
  const auto server = TestUri();
  if (!server) return;
  admin_ = std::make_unique<PgConnection>(*server);
  if (!admin_->ok()) { error = admin_->error(); return; }
  admin_->run(QStringLiteral("SET client_min_messages = warning"));
  name = prefix + QString::number(QCoreApplication::applicationPid());
  // Clears a leftover from an earlier process with the same id. The result can be ignored: if the
  // database is still there, CREATE fails and fills error.
  DropDatabase(*admin_, name);
  const Outcome created = admin_->run(QStringLiteral("CREATE DATABASE ") + name);
  if (created.error) { error = created.text; return; }
  uri = UriOfDatabase(*server, name);
  if (contents == Contents::Empty) return;
  if (contents == Contents::SetUp || contents == Contents::SetUpWithDemo) {
    QString out, err;
    QTextStream o(&out), e(&err);
    if (!hospital_db::InitServer(uri, contents == Contents::SetUpWithDemo, o, e)) error = err;
    return;
  }
  PgConnection db(uri);
  if (!db.ok()) { error = db.error(); return; }
  try {
    db::pg::InstallServerFunctions(db.handle());
  } catch (const db::DbError& e) {
    error = e.message;
  }
}

ScratchDatabase::~ScratchDatabase() {
  if (!admin_ || !admin_->ok() || name.isEmpty()) return;
  if (const QString failed = DropDatabase(*admin_, name); !failed.isEmpty()) qWarning("%s", qPrintable(failed));
}

QString UriOfDatabase(const QString& uri, const QString& database) {
  const int query = uri.indexOf(QLatin1Char('?'));
  const int end = query < 0 ? uri.size() : query;
  const int slash = uri.lastIndexOf(QLatin1Char('/'), end - 1);
  return uri.left(slash + 1) + database + uri.mid(end);
}

namespace {

const QRegularExpression& userParameter() {
  static const QRegularExpression given(QStringLiteral("([?&])user=([^&]*)"));
  return given;
}

// The same URI signing in as `user`.
QString withUser(const QString& uri, const QString& user) {
  QString out = uri;
  // Group 1 puts back the ? or & that stood before the parameter.
  if (out.contains(userParameter())) return out.replace(userParameter(), QStringLiteral("\\1user=") + user);
  return out + (out.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("user=") + user;
}

}  // namespace

QString WorkstationUri(const QString& uri) { return withUser(uri, QLatin1String(hospital_db::kWorkstationRole)); }

QString OwnerUri(const QString& uri) {
  const auto test = TestUri();
  return test ? withUser(uri, userParameter().match(*test).captured(2)) : uri;
}

QString SuperuserUri(const QString& uri) {
  const PgConnection owner(OwnerUri(uri));
  // pg_roles is readable by ordinary roles, so the owner can ask; the lowest oid makes the choice
  // stable. A failed connection also ends as an error here, giving "".
  const Outcome superuser = owner.run(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolsuper ORDER BY oid LIMIT 1"));
  return superuser.error ? QString() : withUser(uri, superuser.text);
}

}  // namespace pgtest
