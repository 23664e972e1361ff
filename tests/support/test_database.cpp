#include "support/test_database.h"

#include <QCoreApplication>
#include <QTextStream>
#include <atomic>
#include <memory>

#include "hospital_db/init_server.h"
#include "support/pg_support.h"

namespace testsupport {

namespace {

// The server side of a test program: one template database with the server functions, every
// registered table and the schema version, made at the first test that needs it and dropped when
// the program ends.
class ServerTemplate {
 public:
  ServerTemplate() : admin_(*pgtest::TestUri()) {
    if (!admin_.ok()) throw db::DbError(QStringLiteral("Test cluster: ") + admin_.error());
    admin_.run(QStringLiteral("SET client_min_messages = warning"));
    name_ = QStringLiteral("kvt_") + QString::number(QCoreApplication::applicationPid());
    create(name_, QString());
    // set up as a department server is: a workstation may sign in on a copy
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    if (!hospital_db::InitServer(uriOf(name_), false, outStream, errStream)) throw db::DbError(QStringLiteral("Test cluster: ") + err);
  }
  ~ServerTemplate() { drop(name_); }

  // A new database copied from the template.
  QString copy() {
    static std::atomic<int> next{0};
    const QString name = name_ + QLatin1Char('_') + QString::number(++next);
    create(name, name_);
    return name;
  }
  QString uriOf(const QString& database) const { return pgtest::UriOfDatabase(*pgtest::TestUri(), database); }
  void drop(const QString& database) {
    admin_.run(QStringLiteral("DROP DATABASE IF EXISTS ") + database + QStringLiteral(" WITH (FORCE)"));
  }

 private:
  void create(const QString& database, const QString& from) {
    drop(database);
    QString sql = QStringLiteral("CREATE DATABASE ") + database;
    if (!from.isEmpty()) sql += QStringLiteral(" TEMPLATE ") + from;
    const pgtest::Outcome made = admin_.run(sql);
    if (made.error) throw db::DbError(QStringLiteral("Test cluster: ") + made.text, sql);
  }

  pgtest::PgConnection admin_;
  QString name_;
};

ServerTemplate& serverTemplate() {
  static ServerTemplate t;
  return t;
}

}  // namespace

bool OnServer() { return pgtest::TestUri().has_value(); }

TestDatabase::TestDatabase(const QString& file) {
  if (!OnServer()) {
    source_ = file;
    db::ApplySchema(*db::Connection::OpenFile(file));
    return;
  }
  serverName_ = serverTemplate().copy();
  source_ = serverTemplate().uriOf(serverName_);
}

TestDatabase::~TestDatabase() {
  if (!serverName_.isEmpty()) serverTemplate().drop(serverName_);
}

db::ConnectionPtr TestDatabase::open() const {
  if (serverName_.isEmpty()) return db::Connection::OpenFile(source_);
  return db::Connection::Open(source_);
}

}  // namespace testsupport
