#pragma once
// The test cluster's PostgreSQL, reached through libpq directly: a fresh database per test
// program (dropped at the end) with the server functions installed.
#include <libpq-fe.h>

#include <QString>
#include <memory>
#include <optional>

namespace pgtest {

// What one statement gave: its first value as text, Null, or the server's error message.
struct Outcome {
  bool error = false;
  bool null = false;
  QString text;  // the value, or the error's primary message
};

class PgConnection {
 public:
  // `conninfo` a URI; `database`, when given, replaces the URI's database.
  explicit PgConnection(const QString& conninfo, const QString& database = QString());
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool ok() const;
  QString error() const;
  PGconn* handle() const { return conn_; }
  // Runs `sql` (one or more statements); the first value of the last result.
  Outcome run(const QString& sql) const;

 private:
  PGconn* conn_ = nullptr;
};

// A database of one test program's own on the test cluster, with the server functions installed
// (or empty, without them; or set up as `kavdell --init-server` sets one up, with the demo rows or
// without); dropped when it goes. Made only when KAVDELL_TEST_PG_URI is set.
class ScratchDatabase {
 public:
  enum class Contents { ServerFunctions, Empty, SetUp, SetUpWithDemo };
  explicit ScratchDatabase(const QString& prefix, Contents contents = Contents::ServerFunctions);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  QString name;
  QString uri;    // the new database's
  QString error;  // why it could not be made; empty when it was

 private:
  std::unique_ptr<PgConnection> admin_;
};

// Drops `database` as `admin`'s role (its owner), ending the sessions still on it: the owner's own,
// and the workstation role's, whose sessions the test cluster lets the owner end (the owner is a
// member of it). "" when it is gone, else why not and who is still on it.
QString DropDatabase(const PgConnection& admin, const QString& database);

// The server drops every other session of the program's role on the database at `uri`, as when it
// stops (its own background workers, such as autovacuum, are not ours to stop). "" when it did,
// else the server's error.
QString EndOtherSessions(const QString& uri);

// Lets the program's test clock stamp the audit trails and the sign-in log of the database at
// `uri` (set up by --init-server; the owner's URI), as it stamps everything else a test saves;
// elsewhere the server stamps them with its own clock. "" when done, else the server's error.
QString AllowTestClock(const QString& uri);

// KAVDELL_TEST_PG_URI, or nullopt when the tests run without a cluster. It signs in as the role
// that owns the test databases (and may make them): what `kavdell --init-server` runs as.
std::optional<QString> TestUri();
// The same server URI naming another database.
QString UriOfDatabase(const QString& uri, const QString& database);
// The same server URI signing in as the workstation role, as every workstation does.
QString WorkstationUri(const QString& uri);
// The same server URI signing in as the role that owns the test databases (TestUri's).
QString OwnerUri(const QString& uri);
// The same server URI signing in as the cluster's superuser, the server's administrator (the tests'
// cluster lets it in from its own socket); "" when it cannot be found.
QString SuperuserUri(const QString& uri);

}  // namespace pgtest
