// What one holder of the workstation password cannot do to the others any more: use up the sign-in
// numbers with a row of its own, or fill the server's connections so that the database's owner and
// the administrator are locked out.
#include <gtest/gtest.h>

#include <QTextStream>
#include <memory>

#include "core/globals.h"
#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "platform/db/connection.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

QString setUpOutput(const QString& uri) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  EXPECT_TRUE(hospital_db::InitServer(uri, false, outStream, errStream)) << err.toStdString();
  return out;
}

class ForgedSignInRow : public testsupport::AppTest {
 protected:
  ForgedSignInRow() { startOnSetUp = false; }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    AppTest::SetUp();
  }
};

// The row psql added with the largest number (and one at the largest number from before the
// server numbered the rows itself): every start goes on, numbered below them.
TEST_F(ForgedSignInRow, StopsNoStart) {
  PgConnection psql(databasePath());
  ASSERT_TRUE(psql.ok()) << psql.error().toStdString();
  const pgtest::Outcome forged = psql.run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) "
                                                         "VALUES (2147483647, '9999', 'x') RETURNING logsequence"));
  ASSERT_FALSE(forged.error) << forged.text.toStdString();
  EXPECT_NE(forged.text, QStringLiteral("2147483647"));
  PgConnection owner(pgtest::OwnerUri(databasePath()));
  ASSERT_FALSE(owner.run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) "
                                        "VALUES (2147483647, '9998', 'x')"))
                   .error);
  for (int start = 1; start <= 2; ++start) {
    ASSERT_TRUE(start == 1 ? this->start() : restart());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' AND logsequence < 2147483647"))
                  .toInt(),
              start);
  }
  EXPECT_EQ(owner.run(QStringLiteral("SELECT count(*) = count(DISTINCT logsequence) FROM clinical_area.tbkvd_userlogin")).text, QStringLiteral("t"));
}

class ConnectionLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_connlimit_"), pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
  }
  static QString initServer(const QString& uri) { return setUpOutput(uri); }
  std::unique_ptr<pgtest::ScratchDatabase> scratch_;
};

// The workstation role may hold what the server lets roles that are no superuser hold, less five
// for the owner and the administrator. The owner cannot set that on another role: it names the
// administrator's line; a superuser's set-up sets it.
TEST_F(ConnectionLimit, TheSetUpKeepsRoomForTheOwnerAndTheAdministrator) {
  PgConnection owner(scratch_->uri);
  const QString server = owner.run(QStringLiteral("SELECT current_setting('max_connections')")).text;
  const QString limit = owner.run(QStringLiteral("SELECT current_setting('max_connections')::int - "
                                                 "current_setting('superuser_reserved_connections')::int - 5"))
                            .text;
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  ASSERT_EQ(owner.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role)).text, QStringLiteral("-1"));
  const QString out = initServer(scratch_->uri);
  EXPECT_TRUE(out.contains(QStringLiteral("The workstation role %1 may hold every one of the server's %2 connections: workstations left "
                                          "open, or sessions opened with its password, can leave none to the database's owner and the "
                                          "server's administrator. Only the administrator can limit it: sudo -u postgres psql -c "
                                          "'ALTER ROLE %1 CONNECTION LIMIT %3'\n")
                              .arg(role, server, limit)))
      << out.toStdString();
  EXPECT_EQ(owner.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role)).text, QStringLiteral("-1"));

  const QString superUri = pgtest::SuperuserUri(scratch_->uri);
  PgConnection super(superUri);
  ASSERT_TRUE(super.ok()) << super.error().toStdString();
  const QString set = initServer(superUri);
  const pgtest::Outcome limited = super.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role));
  // the role is the whole cluster's: as it was for the other tests
  super.run(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT -1").arg(role));
  EXPECT_EQ(limited.text, limit);
  EXPECT_TRUE(set.contains(QStringLiteral("The workstation role %1 may hold at most %2 of the server's %3 connections: the others are kept "
                                          "for the database's owner and the server's administrator.\n")
                              .arg(role, limit, server)))
      << set.toStdString();
}

// The lock table the whole server shares: every new connection takes locks in it, the
// administrator's too. The workstation role takes no advisory lock of its own choosing (the server
// is set up as a department's: the tests' cluster took them away in template1), and the owner's
// functions that take the program's hold one mark a transaction: no statement of it, however
// many locks it asks for, leaves the table full.
class SharedLockTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    static int next = 0;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_locks%1_").arg(++next),
                                                         pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
  }
  std::unique_ptr<pgtest::ScratchDatabase> scratch_;
};

TEST_F(SharedLockTable, NoStatementOfTheWorkstationRoleFillsIt) {
  setUpOutput(scratch_->uri);
  const struct {
    const char* statement;
    const char* refusal;
  } cases[] = {
      {"SELECT count(pg_advisory_lock(i)) FROM generate_series(1, 1000000) i", "permission denied for function pg_advisory_lock"},
      {"BEGIN; SELECT count(pg_advisory_xact_lock(i)) FROM generate_series(1, 1000000) i",
       "permission denied for function pg_advisory_xact_lock"},
      {"BEGIN; SELECT count(kvd_mark_save(gen_random_uuid())) FROM generate_series(1, 1000000)",
       "A transaction writes or asks about one save mark, and this one has one already."},
  };
  PgConnection desk(pgtest::WorkstationUri(scratch_->uri));
  ASSERT_TRUE(desk.ok()) << desk.error().toStdString();
  const QString pid = desk.run(QStringLiteral("SELECT pg_backend_pid()")).text;
  const PgConnection owner(scratch_->uri);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const pgtest::Outcome tried = desk.run(QString::fromLatin1(c.statement));
    EXPECT_TRUE(tried.error);
    EXPECT_EQ(tried.text, QString::fromLatin1(c.refusal));
    // held while the session stays as it is (a failed transaction keeps its locks until it ends)
    EXPECT_LE(owner.run(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND locktype = 'advisory'").arg(pid)).text.toInt(), 2);
    for (const QString& uri : {scratch_->uri, pgtest::SuperuserUri(scratch_->uri)}) {
      const PgConnection newcomer(uri);
      EXPECT_TRUE(newcomer.ok()) << newcomer.error().toStdString();
    }
    desk.run(QStringLiteral("ROLLBACK"));
  }
}

// On a database where every role may take advisory locks (one made from template0, as a
// department's is), a superuser's set-up takes them away from the workstation role; the owner's
// cannot, and names the administrator's line that does. The program's saves go on either way.
TEST_F(SharedLockTable, TheSetUpTakesAdvisoryLocksAwayOrNamesTheLineThatDoes) {
  const QString functions = QString::fromLatin1(hospital_db::kAdvisoryLockFunctions);
  const PgConnection super(pgtest::SuperuserUri(scratch_->uri));
  ASSERT_TRUE(super.ok()) << super.error().toStdString();
  const auto openToEveryRole = [&] {
    ASSERT_FALSE(super.run(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO PUBLIC").arg(functions)).error);
  };
  PgConnection desk(pgtest::WorkstationUri(scratch_->uri));
  ASSERT_TRUE(desk.ok()) << desk.error().toStdString();
  const auto deskLocks = [&] {
    const pgtest::Outcome tried = desk.run(QStringLiteral("SELECT pg_try_advisory_xact_lock(1)"));
    return !tried.error;
  };
  const auto programSaves = [&] {
    db::ConnectionPtr conn = db::Connection::Open(pgtest::WorkstationUri(scratch_->uri));
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (5)"));
    conn->CommitTrans();
  };
  const QString owner = PgConnection(scratch_->uri).run(QStringLiteral("SELECT session_user")).text;
  const QString line =
      QStringLiteral("sudo -u postgres psql -d %1 -c 'REVOKE EXECUTE ON FUNCTION %2 FROM PUBLIC; GRANT EXECUTE ON FUNCTION %2 TO %3'")
          .arg(scratch_->name, functions, owner);

  openToEveryRole();
  const QString byOwner = setUpOutput(scratch_->uri);
  EXPECT_TRUE(byOwner.contains(QStringLiteral("The workstation role kavdell_workstation can take advisory locks of its own choosing")))
      << byOwner.toStdString();
  EXPECT_TRUE(byOwner.contains(QStringLiteral("Run as the server's administrator: ") + line + QLatin1Char('\n'))) << byOwner.toStdString();
  EXPECT_TRUE(deskLocks());
  programSaves();

  // the administrator's line, as the set-up wrote it
  const qsizetype from = line.indexOf(QStringLiteral("-c '")) + 4;
  ASSERT_FALSE(super.run(line.mid(from, line.size() - from - 1)).error);
  EXPECT_FALSE(deskLocks());
  EXPECT_FALSE(setUpOutput(scratch_->uri).contains(QStringLiteral("advisory"))) << "once it is done";
  programSaves();

  // a superuser's set-up does it itself
  openToEveryRole();
  const QString bySuperuser = setUpOutput(pgtest::SuperuserUri(scratch_->uri));
  // it also limits the role's connections, which are the whole cluster's: as they were for the other tests
  super.run(QStringLiteral("ALTER ROLE kavdell_workstation CONNECTION LIMIT -1"));
  EXPECT_FALSE(bySuperuser.contains(QStringLiteral("advisory"))) << bySuperuser.toStdString();
  EXPECT_FALSE(deskLocks());
  programSaves();
  EXPECT_EQ(PgConnection(scratch_->uri).run(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_userloginnum WHERE lastsequence = 5")).text,
            QStringLiteral("3"));
}

// What the administrator sets on the workstation role as a superuser: a setting only a superuser
// may change the role cannot undo (not for its session, nor by resetting its own), and bounds even
// the program's sessions; one any role may change binds nothing. The set-up names, and clears, only
// what the role set itself.
TEST_F(SharedLockTable, OnlyTheSuperusersOwnSettingsOfTheRoleBindIt) {
  setUpOutput(scratch_->uri);
  const PgConnection super(pgtest::SuperuserUri(scratch_->uri));
  ASSERT_TRUE(super.ok()) << super.error().toStdString();
  const struct {
    const char* name;
    const char* set;    // by the administrator, on the role in this database
    const char* other;  // what the role tries instead
    bool binds;
  } cases[] = {
      {"temp_file_limit", "1MB", "-1", true},
      {"statement_timeout", "5s", "0", false},
      {"idle_in_transaction_session_timeout", "5s", "0", false},
      {"work_mem", "64kB", "1GB", false},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(super.run(QStringLiteral("ALTER ROLE kavdell_workstation IN DATABASE %1 SET %2 = '%3'")
                               .arg(scratch_->name, QLatin1String(c.name), QLatin1String(c.set)))
                     .error);
  }
  {
    PgConnection role(pgtest::WorkstationUri(scratch_->uri));
    ASSERT_TRUE(role.ok()) << role.error().toStdString();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const pgtest::Outcome set = role.run(QStringLiteral("SET %1 = '%2'").arg(QLatin1String(c.name), QLatin1String(c.other)));
      EXPECT_EQ(set.error, c.binds) << set.text.toStdString();
      const pgtest::Outcome reset =
          role.run(QStringLiteral("ALTER ROLE kavdell_workstation IN DATABASE %1 RESET %2").arg(scratch_->name, QLatin1String(c.name)));
      EXPECT_EQ(reset.error, c.binds) << reset.text.toStdString();
    }
    ASSERT_FALSE(role.run(QStringLiteral("ALTER ROLE kavdell_workstation IN DATABASE %1 RESET ALL").arg(scratch_->name)).error);
    ASSERT_FALSE(role.run(QStringLiteral("ALTER ROLE kavdell_workstation IN DATABASE %1 SET work_mem = '1GB'").arg(scratch_->name)).error);
  }
  const QString roleSettings = QStringLiteral("SELECT array_to_string(setconfig, ', ') FROM pg_db_role_setting WHERE setdatabase = "
                                              "(SELECT oid FROM pg_database WHERE datname = current_database())");
  EXPECT_EQ(super.run(roleSettings).text, QStringLiteral("temp_file_limit=1MB, work_mem=1GB"));
  // the set-up names what the role set itself, and clears it with what the administrator set left as it is
  const QString said = setUpOutput(scratch_->uri);
  const QString clear =
      QStringLiteral("SET ROLE kavdell_workstation; ALTER ROLE kavdell_workstation IN DATABASE %1 RESET ALL").arg(scratch_->name);
  EXPECT_TRUE(said.contains(QStringLiteral("carries settings of its own in this database: work_mem=1GB. ")) &&
              said.contains(QStringLiteral("-c '%1'").arg(clear)))
      << said.toStdString();
  ASSERT_FALSE(super.run(clear).error);
  EXPECT_EQ(super.run(roleSettings).text, QStringLiteral("temp_file_limit=1MB"));
  EXPECT_FALSE(setUpOutput(scratch_->uri).contains(QStringLiteral("carries settings")));
  // a new session of the role, the program's among them: the superuser's setting stands
  PgConnection role(pgtest::WorkstationUri(scratch_->uri));
  EXPECT_EQ(role.run(QStringLiteral("SHOW temp_file_limit")).text, QStringLiteral("1MB"));
  EXPECT_EQ(role.run(QStringLiteral("SET work_mem = '64kB'; "
                                    "SELECT count(*) FROM (SELECT g FROM generate_series(1, 200000) g ORDER BY md5(g::text)) s"))
                .text,
            QStringLiteral("temporary file size exceeds temp_file_limit (1024kB)"));
  db::ConnectionPtr program = db::Connection::Open(pgtest::WorkstationUri(scratch_->uri));
  EXPECT_EQ(program->Execute(QStringLiteral("SELECT current_setting('temp_file_limit') AS Limit_")).Fields(0).Text(), QStringLiteral("1MB"));
}

}  // namespace
