#pragma once
// Where a test's database lives: a new SQLite file in the test's folder, or, when the tests run
// against a PostgreSQL test cluster (KAVDELL_TEST_PG_URI, set by `scripts/pg-cluster.sh run`), a
// new database on that server copied from a template that already holds every registered table,
// set up as `kavdell --init-server` does and reached as the workstation role, as a workstation is.
// The one place a test fixture chooses its engine.
#include <QString>

#include "platform/db/connection.h"

namespace testsupport {

// True when this run's fixtures put their databases on the test cluster.
bool OnServer();

// A connection to `conn`'s database as its owner, for what a test changes in the schema itself
// (its own triggers, a table renamed away): the workstation role, which every test's connections
// sign in with on a server, may not. On a file, `conn` itself.
db::ConnectionPtr OwnerConnection(db::Connection& conn);

class TestDatabase {
 public:
  // Tables: every registered table, empty. Demo: the program's demo database (every seed's
  // demo rows), as a user finds it on first start.
  enum class Contents { Tables, Demo };
  // `file`: the SQLite file used when the run is not on a server.
  explicit TestDatabase(const QString& file, Contents contents = Contents::Tables);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // What Connection::Open takes: the file's path, or the server database's URI.
  QString dataSource() const { return source_; }
  // The same database signed in as its owner, for what only the owner does (loading a generated
  // hospital); on a file, the file.
  QString ownerSource() const;
  // A new connection (workstation) on the database, with every registered table.
  db::ConnectionPtr open() const;

 private:
  Contents contents_;
  QString source_;
  QString serverName_;  // the server database to drop, when on a server
};

}  // namespace testsupport
