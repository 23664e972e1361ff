#include "hospital_db/init_server.h"

#include <libpq-fe.h>

#include <cstdio>
#include <optional>

#include "hospital_db/database_settings.h"
#include "hospital_db/schema_version.h"
#include "hospital_db/server_access.h"
#include "platform/db/connection.h"
#include "platform/db/pg/server_functions.h"
#include "platform/db/pg_engine.h"
#include "platform/db/server_address.h"

namespace hospital_db {

namespace {

const QString kCommand = QStringLiteral("--init-server");
const QString kDemo = QStringLiteral("--demo");

// Runs `step`, whose failure names `part` of the set-up; a lock waited for in vain is told as it is,
// naming its holder.
template <typename Step>
void runPart(const QString& part, Step step) {
  try {
    step();
  } catch (const db::BusyError&) {
    throw;
  } catch (const db::DbError& e) {
    throw db::DbError(e.message, part);
  }
}

// Everything in the caller's one transaction; returns whether demo rows were added.
// `notes`: what it says of the database's own settings (database_settings.h).
bool setUp(db::Connection& conn, bool demo, bool fresh, QStringList& notes) {
  // the functions first: the tables' triggers and indexes use them
  runPart(QStringLiteral("the server functions"), [&] { conn.ExecEngine(db::pg::ServerFunctionsSql()); });
  db::ApplySchema(conn);
  RecordSchemaVersion(conn);
  runPart(QStringLiteral("the workstation role's grants"), [&] { GrantWorkstationAccess(conn); });
  notes = KeepDatabaseSettings(conn);
  if (!demo || !fresh) return false;
  db::RunSeeds(conn);
  return true;
}

// The answer to `sql` about the workstation role ($1; `more` the value of $2 when given), for the
// caller to clear; nullptr off a department server.
PGresult* askAboutRole(db::Connection& conn, const char* sql, const QByteArray& more = QByteArray()) {
  PGconn* pg = db::ServerHandle(conn.engine());
  if (!pg) return nullptr;
  const QByteArray role(kWorkstationRole);
  const char* values[] = {role.constData(), more.constData()};
  return PQexecParams(pg, sql, more.isNull() ? 1 : 2, nullptr, values, nullptr, nullptr, 0);
}

// The settings the workstation role carries of its own (ALTER ROLE ... SET, which anyone holding
// its password can do: those any role may change), for every database or this one: the program
// sets its own over them when it connects, but another tool signing in as that role takes them.
// One line for each, naming the statement that clears them; nothing when there are none.
QStringList roleSettingsNotes(db::Connection& conn) {
  PGresult* r = askAboutRole(conn,
                             "SELECT d.setdatabase <> 0, quote_ident(current_database()), s.own FROM pg_db_role_setting d "
                             "JOIN pg_roles r ON r.oid = d.setrole, LATERAL (SELECT string_agg(c, ', ') AS own FROM unnest(d.setconfig) c "
                             "WHERE coalesce((SELECT p.context FROM pg_settings p WHERE lower(p.name) = lower(split_part(c, '=', 1))), "
                             "'user') = 'user') s "
                             "WHERE r.rolname = $1 AND d.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database())) "
                             "AND s.own IS NOT NULL ORDER BY d.setdatabase");
  QStringList notes;
  for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
    const bool here = PQgetvalue(r, i, 0)[0] == 't';
    // cleared as the role itself would: what only a superuser may set on it (the administrator's own,
    // such as its temp_file_limit) stays
    const QString clear = QStringLiteral("SET ROLE %1; ALTER ROLE %1%2 RESET ALL")
                              .arg(QLatin1String(kWorkstationRole),
                                   here ? QStringLiteral(" IN DATABASE ") + QString::fromUtf8(PQgetvalue(r, i, 1)) : QString());
    notes << QStringLiteral("The workstation role %1 carries settings of its own%2: %3. The program sets its own over them when "
                            "it connects, but other tools signing in as %1 take them. Clear them as the server's administrator: "
                            "sudo -u postgres psql -d %4 -c '%5'")
                 .arg(QLatin1String(kWorkstationRole), here ? QStringLiteral(" in this database") : QStringLiteral(" in every database"),
                      QString::fromUtf8(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 1)), clear);
  }
  PQclear(r);
  return notes;
}

// Whether the workstation role may still call any of `functions` (a list as a REVOKE names them), and
// the database's and the set-up role's names as psql takes them; nothing off a department server.
struct StillCalls {
  bool calls = false;
  QString database, owner;
};
StillCalls stillCalls(db::Connection& conn, const char* functions) {
  PGresult* r = askAboutRole(conn,
                             "SELECT bool_or(has_function_privilege($1, f, 'EXECUTE')), quote_ident(current_database()), "
                             "quote_ident(current_user) FROM regexp_split_to_table($2, ', (?=[a-z_]+\\()') f",
                             functions);
  StillCalls still;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't')
    still = {true, QString::fromUtf8(PQgetvalue(r, 0, 1)), QString::fromUtf8(PQgetvalue(r, 0, 2))};
  PQclear(r);
  return still;
}

// The owner, no superuser, cannot take the server's own functions away from the workstation role:
// those that make large objects (the program never does) and those that take advisory locks of a
// session's choosing (the owner's functions take the program's for it). The lines for the server's
// administrator that do; nothing once they are done.
QStringList revocationNotes(db::Connection& conn) {
  QStringList notes;
  if (const StillCalls lo = stillCalls(conn, kLargeObjectFunctions); lo.calls)
    notes << QStringLiteral("The workstation role %1 can make large objects, which the program never does; only a superuser can take "
                            "that away. Run as the server's administrator: sudo -u postgres psql -d %2 -c 'REVOKE EXECUTE ON FUNCTION %3 "
                            "FROM PUBLIC'")
                 .arg(QLatin1String(kWorkstationRole), lo.database, QLatin1String(kLargeObjectFunctions));
  if (const StillCalls locks = stillCalls(conn, kAdvisoryLockFunctions); locks.calls)
    notes << QStringLiteral("The workstation role %1 can take advisory locks of its own choosing, which the program takes only through "
                            "the owner's functions: one statement of thousands of them fills the server's lock table, and then no new "
                            "connection gets in, not even the administrator's. Only a superuser can take that away. Run as the server's "
                            "administrator: sudo -u postgres psql -d %2 -c 'REVOKE EXECUTE ON FUNCTION %3 FROM PUBLIC; GRANT EXECUTE ON "
                            "FUNCTION %3 TO %4'")
                 .arg(QLatin1String(kWorkstationRole), locks.database, QLatin1String(kAdvisoryLockFunctions), locks.owner);
  return notes;
}

// The connections the workstation role leaves to everyone else of what the server lets roles that are
// no superuser hold: the database's owner (the set-up, a backup, a restore) and the administrator.
constexpr int kConnectionsKept = 5;

// The workstation role may hold every connection the server lets roles that are no superuser hold,
// less kConnectionsKept, so that workstations left open, or sessions opened with the workstation
// password, never lock the owner out. Set here when the set-up's role may change another role
// (a superuser; else the line for the administrator that does); a lower limit already set stays.
// One line saying which.
QString connectionLimitNote(db::Connection& conn) {
  PGresult* r = askAboutRole(conn,
                             "SELECT current_setting('max_connections')::int, greatest(1, current_setting('max_connections')::int "
                             "- current_setting('superuser_reserved_connections')::int "
                             "- coalesce(current_setting('reserved_connections', true)::int, 0) - $2::int), rolconnlimit "
                             "FROM pg_roles WHERE rolname = $1",
                             QByteArray::number(kConnectionsKept));
  const bool read = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
  const QString server = read ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
  const int limit = read ? QByteArray(PQgetvalue(r, 0, 1)).toInt() : 0, current = read ? QByteArray(PQgetvalue(r, 0, 2)).toInt() : -1;
  PQclear(r);
  if (!read) return QString();
  const QString told = QStringLiteral("The workstation role %1 may hold at most %2 of the server's %3 connections: the others are "
                                      "kept for the database's owner and the server's administrator.")
                           .arg(QLatin1String(kWorkstationRole));
  if (current >= 0 && current <= limit) return told.arg(QString::number(current), server);
  const QByteArray alter = QByteArray("ALTER ROLE ") + kWorkstationRole + " CONNECTION LIMIT " + QByteArray::number(limit);
  PGresult* set = PQexec(db::ServerHandle(conn.engine()), alter.constData());
  const bool done = PQresultStatus(set) == PGRES_COMMAND_OK;
  PQclear(set);
  if (done) return told.arg(QString::number(limit), server);
  return QStringLiteral("The workstation role %1 may hold %2 of the server's %3 connections: workstations left open, or sessions "
                        "opened with its password, can leave none to the database's owner and the server's administrator. Only "
                        "the administrator can limit it: sudo -u postgres psql -c '%4'")
      .arg(QLatin1String(kWorkstationRole), current < 0 ? QStringLiteral("every one") : QString::number(current), server,
           QString::fromLatin1(alter));
}

}  // namespace

bool InitServer(const QString& uri, bool demo, QTextStream& out, QTextStream& err) {
  if (!db::IsServerUri(uri)) {
    err << QStringLiteral("kavdell --init-server takes a department server's address (postgresql://…), not %1.").arg(uri) << Qt::endl;
    return false;
  }
  if (const QString refusal = db::ServerAddressRefusal(uri); !refusal.isEmpty()) {
    err << refusal << Qt::endl;
    return false;
  }
  try {
    db::ConnectionPtr conn = db::Connection::OpenServer(uri);
    const std::optional<int> before = RecordedSchemaVersion(*conn);
    if (before && *before > kSchemaVersion) {
      err << QStringLiteral("The department server's database is at version %1, newer than this program's version %2: it is "
                            "left as it is. Bring it up with the newer release of the program.")
                 .arg(QString::number(*before), QString::number(kSchemaVersion))
          << Qt::endl;
      return false;
    }
    bool seeded = false;
    QStringList settingsNotes;
    // a lock waited for in vain is the set-up's, not a workstation's save
    const db::Doing settingUp(*conn, QStringLiteral("the set-up"));
    conn->BeginTrans();
    try {
      seeded = setUp(*conn, demo, !before, settingsNotes);
      conn->CommitTrans();
    } catch (...) {
      try {
        conn->RollbackTrans();
      } catch (const std::exception&) {
        // the server ended the transaction itself (a lost connection): nothing of it stays
      }
      throw;
    }
    if (!before) out << QStringLiteral("The department server's database is set up at version %1.").arg(kSchemaVersion) << Qt::endl;
    else if (*before < kSchemaVersion)
      out << QStringLiteral("The department server's database is brought up from version %1 to version %2.")
                 .arg(QString::number(*before), QString::number(kSchemaVersion))
          << Qt::endl;
    else out << QStringLiteral("The department server's database is at version %1 already; nothing was missing.").arg(kSchemaVersion) << Qt::endl;
    for (const QString& note : settingsNotes) out << note << Qt::endl;
    if (seeded) out << QStringLiteral("The demo hospital's rows are added.") << Qt::endl;
    else if (demo)
      out << QStringLiteral("No demo rows were added: they go into a database set up anew, and this one was set up before.")
          << Qt::endl;
    for (const QString& note : QStringList{connectionLimitNote(*conn)} + roleSettingsNotes(*conn) + revocationNotes(*conn))
      if (!note.isEmpty()) out << note << Qt::endl;
    return true;
  } catch (const std::exception& e) {
    err << QStringLiteral("The department server's database was not set up; it is left as it was.") << Qt::endl
        << QString::fromUtf8(e.what()) << Qt::endl;
    return false;
  }
}

bool IsInitServerCommand(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (kCommand == QLatin1String(argv[i])) return true;
  return false;
}

int InitServerCommand(const QStringList& arguments) {
  QTextStream out(stdout), err(stderr);
  QStringList rest = arguments.mid(1);
  const bool demo = rest.removeAll(kDemo) > 0;
  const int at = rest.indexOf(kCommand);
  if (at < 0 || at + 1 >= rest.size() || rest.size() != 2) {
    err << QStringLiteral("usage: kavdell --init-server postgresql://[user@]host[:port]/database [--demo]") << Qt::endl;
    return 1;
  }
  return InitServer(rest.at(at + 1), demo, out, err) ? 0 : 1;
}

}  // namespace hospital_db
