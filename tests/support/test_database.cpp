#include "support/test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "components/current_user.h"
#include "platform/db/pg_engine.h"
#include "platform/db/translator.h"
#include "support/pg_support.h"
#include "support/refused_inserts.h"
#include "support/workstation_grant.h"

namespace testsupport {

namespace {

struct Grant {
  QString database, table, privileges;
};
std::vector<Grant>& testTableGrants() {
  static std::vector<Grant> grants;
  return grants;
}

QString grantSql(const QString& privileges, const QString& database, const QString& table) {
  return QStringLiteral("GRANT %1 ON %2 TO %3")
      .arg(privileges, db::ServerTableName(db::EngineName(database, table)), QLatin1String(hospital_db::kWorkstationRole));
}

// A drop that failed is the test's fault (a connection it left open) and is told, never passed over:
// the database would stay on the cluster.
void tellFailedDrop(const QString& failed) {
  if (failed.isEmpty()) return;
  if (::testing::UnitTest::GetInstance()->current_test_info()) ADD_FAILURE() << failed.toStdString();
  else qWarning("Test cluster: %s", qPrintable(failed));
}

// The owner connection OwnerConnection keeps for the next arrangement on the same database.
struct KeptOwner {
  QString uri;
  db::ConnectionPtr conn;
};
KeptOwner& keptOwner() {
  static auto* kept = new KeptOwner;  // never destroyed: a database may still go after the statics do
  return *kept;
}

// The server side of a test program: a template database set up exactly as `kavdell --init-server`
// sets one up (the server functions, every registered table, the schema version, the workstation
// role's grants, and the demo rows for Demo), made at the first test that needs it and dropped when
// the program ends.
class ServerTemplate {
 public:
  explicit ServerTemplate(TestDatabase::Contents contents) : admin_(*pgtest::TestUri()) {
    if (!admin_.ok()) throw db::DbError(QStringLiteral("Test cluster: ") + admin_.error());
    admin_.run(QStringLiteral("SET client_min_messages = warning"));
    const bool demo = contents == TestDatabase::Contents::Demo;
    name_ = QString::fromLatin1(demo ? "kvd_" : "kvt_") + QString::number(QCoreApplication::applicationPid());
    create(name_, QString());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    if (!hospital_db::InitServer(uriOf(name_), demo, outStream, errStream)) throw db::DbError(QStringLiteral("Test cluster: ") + err);
    if (const QString refused = pgtest::AllowTestClock(uriOf(name_)); !refused.isEmpty())
      throw db::DbError(QStringLiteral("Test cluster: ") + refused);
    if (testTableGrants().empty()) return;
    QStringList sql;
    for (const Grant& g : testTableGrants()) sql << grantSql(g.privileges, g.database, g.table);
    const pgtest::PgConnection owner(uriOf(name_));
    const pgtest::Outcome granted = owner.run(sql.join(QStringLiteral(";\n")));
    if (granted.error) throw db::DbError(QStringLiteral("Test cluster: ") + granted.text);
  }
  ~ServerTemplate() { tellFailedDrop(drop(name_)); }

  // A new database copied from the template.
  QString copy() {
    static std::atomic<int> next{0};
    const QString name = name_ + QLatin1Char('_') + QString::number(++next);
    create(name, name_);
    // a copy keeps the tables' grants, not the database's own
    const pgtest::Outcome opened = admin_.run(hospital_db::DatabaseAccessSql(name));
    if (opened.error) throw db::DbError(QStringLiteral("Test cluster: ") + opened.text);
    return name;
  }
  QString uriOf(const QString& database) const { return pgtest::UriOfDatabase(*pgtest::TestUri(), database); }
  // "" when `database` is gone, else why not.
  QString drop(const QString& database) { return pgtest::DropDatabase(admin_, database); }

 private:
  void create(const QString& database, const QString& from) {
    // one an earlier program of the same process number left
    if (const QString failed = drop(database); !failed.isEmpty()) throw db::DbError(QStringLiteral("Test cluster: ") + failed);
    QString sql = QStringLiteral("CREATE DATABASE ") + database;
    if (!from.isEmpty()) sql += QStringLiteral(" TEMPLATE ") + from;
    const pgtest::Outcome made = admin_.run(sql);
    if (made.error) throw db::DbError(QStringLiteral("Test cluster: ") + made.text, sql);
  }

  pgtest::PgConnection admin_;
  QString name_;
};

ServerTemplate& serverTemplate(TestDatabase::Contents contents) {
  if (contents == TestDatabase::Contents::Demo) {
    static ServerTemplate demo(contents);
    return demo;
  }
  static ServerTemplate tables(contents);
  return tables;
}

// The demo database is built once per test program and copied for each test: seeding is the
// slow part of a fresh database.
QString demoFile() {
  static QTemporaryDir dir;
  static QString path;
  if (path.isEmpty()) {
    path = dir.filePath(QStringLiteral("template.db"));
    clsCurrentUser::EnsureDatabase(path);
    auto conn = db::Connection::OpenFile(path);
    conn->ExecEngine(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    conn->ExecEngine(QStringLiteral("PRAGMA journal_mode=DELETE"));
  }
  return path;
}

}  // namespace

bool OnServer() { return pgtest::TestUri().has_value(); }

TestDatabase::TestDatabase(const QString& file, Contents contents) : contents_(contents) {
  if (!OnServer()) {
    source_ = file;
    if (contents == Contents::Demo) {
      if (!QFile::copy(demoFile(), file)) throw db::DbError(QStringLiteral("Cannot copy the demo database to ") + file);
    } else {
      db::ApplySchema(*db::Connection::OpenFile(file));
    }
    return;
  }
  serverName_ = serverTemplate(contents).copy();
  source_ = serverTemplate(contents).uriOf(serverName_);
  // every test signs in as a workstation does; what only the owner may do goes through ownerSource
  // or OwnerConnection
  source_ = pgtest::WorkstationUri(source_);
}

QString TestDatabase::ownerSource() const { return serverName_.isEmpty() ? source_ : pgtest::OwnerUri(source_); }

TestDatabase::~TestDatabase() {
  if (serverName_.isEmpty()) return;
  keptOwner() = KeptOwner();  // of no use on the next test's database
  tellFailedDrop(serverTemplate(contents_).drop(serverName_));
}

db::ConnectionPtr TestDatabase::open() const {
  if (serverName_.isEmpty()) return db::Connection::OpenFile(source_);
  return db::Connection::Open(source_);
}

db::ConnectionPtr OwnerConnection(db::Connection& conn) {
  if (!OnServer() || !db::IsServerUri(conn.DataSource())) return conn.shared_from_this();
  // one at a time, kept for the next arrangement on the same database
  KeptOwner& kept = keptOwner();
  const QString wanted = pgtest::OwnerUri(conn.DataSource());
  if (!kept.conn || kept.uri != wanted) {
    kept = KeptOwner();
    kept.conn = db::Connection::Open(wanted);
    kept.uri = wanted;
  }
  return kept.conn;
}

void GrantWorkstation(db::Connection& conn, const QString& privileges, const QString& database, const QString& table) {
  if (!OnServer() || !db::IsServerUri(conn.DataSource())) return;
  OwnerConnection(conn)->ExecEngine(grantSql(privileges, database, table));
}

TestTableGrant::TestTableGrant(const char* database, const char* table, const char* privileges) {
  testTableGrants().push_back({QLatin1String(database), QLatin1String(table), QLatin1String(privileges)});
}

void RefuseInserts(db::Connection& conn, const QString& database, const QString& table, const QString& name, const QString& column,
                   const QString& value) {
  const QString target = conn.engine().tableText(db::EngineName(database, table));
  QString quoted = value;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  if (OnServer()) {
    const QString when = column.isEmpty() ? QStringLiteral("true") : QStringLiteral("NEW.\"") + column.toLower() + QStringLiteral("\" = '") + quoted + QLatin1Char('\'');
    const db::ConnectionPtr owner = OwnerConnection(conn);
    owner->ExecEngine(QStringLiteral("CREATE FUNCTION ") + name + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF ") + when +
                    QStringLiteral(" THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$"));
    owner->ExecEngine(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE INSERT ON ") + target +
                    QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + name + QStringLiteral("()"));
    return;
  }
  const QString when = column.isEmpty() ? QString() : QStringLiteral(" WHEN NEW.\"") + column + QStringLiteral("\" = '") + quoted + QLatin1Char('\'');
  conn.ExecEngine(QStringLiteral("CREATE TEMP TRIGGER ") + name + QStringLiteral(" BEFORE INSERT ON ") + target + when +
                  QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
}

void AllowInserts(db::Connection& conn, const QString& database, const QString& table, const QString& name) {
  if (OnServer()) {
    const db::ConnectionPtr owner = OwnerConnection(conn);
    owner->ExecEngine(QStringLiteral("DROP TRIGGER ") + name + QStringLiteral(" ON ") + conn.engine().tableText(db::EngineName(database, table)));
    owner->ExecEngine(QStringLiteral("DROP FUNCTION ") + name + QStringLiteral("()"));
    return;
  }
  conn.ExecEngine(QStringLiteral("DROP TRIGGER ") + name);
}

}  // namespace testsupport
