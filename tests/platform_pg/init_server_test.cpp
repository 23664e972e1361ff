// Setting up a department server and pointing a workstation at it: the set-up command makes every
// registered table and records the schema version, runs again harmlessly, brings an older database
// up without losing rows, refuses a newer one; a workstation signs in only on a server at the
// program's version and never changes its tables; an address carrying a password and a server out
// of reach are refused with messages a user can act on.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDir>
#include <array>
#include <functional>
#include <memory>

#include "hospital_db/init_server.h"
#include "hospital_db/schema_version.h"
#include "components/current_user.h"
#include "components/frmLogin.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
#include "platform/db/server_address.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;
using pgtest::ScratchDatabase;

const QString kUnreachable = QStringLiteral("postgresql:///hospital?host=/nonexistent-kavdell&port=1");

// A demo seed that runs first and fails while a test asks it to.
bool failTheFirstSeed = false;
KAVDELL_SEED(-(1 << 30), "fails when a test asks", [](db::Connection&) {
  if (failTheFirstSeed) throw db::DbError(QStringLiteral("seed failed"));
});

// Every table, column, index, function and trigger of the database, one per line, sorted.
QString catalogOf(const QString& uri) {
  PgConnection pg(uri);
  EXPECT_TRUE(pg.ok()) << pg.error().toStdString();
  return pg.run(QStringLiteral(
                    "SELECT string_agg(x, E'\\n' ORDER BY x) FROM ("
                    " SELECT 'column ' || table_schema || '.' || table_name || '.' || column_name || ' ' || data_type AS x"
                    "   FROM information_schema.columns WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"
                    " UNION ALL SELECT 'index ' || schemaname || ' ' || indexdef FROM pg_indexes"
                    "   WHERE schemaname NOT IN ('pg_catalog', 'information_schema')"
                    " UNION ALL SELECT 'function ' || p.oid::regprocedure::text FROM pg_proc p"
                    "   JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')"
                    " UNION ALL SELECT 'trigger ' || tgrelid::regclass::text || ' ' || tgname FROM pg_trigger WHERE NOT tgisinternal) s"))
      .text;
}

struct CommandRun {
  bool ok = false;
  QString out, err;
};

CommandRun initServer(const QString& uri, bool demo = false) {
  CommandRun r;
  QTextStream out(&r.out), err(&r.err);
  r.ok = hospital_db::InitServer(uri, demo, out, err);
  return r;
}

class InitServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    static int next = 0;
    scratch_ = std::make_unique<ScratchDatabase>(QStringLiteral("kavdell_init%1_").arg(++next), ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
    uri_ = scratch_->uri;
  }
  // A database set up by the command, as a server the workstations use.
  void setUpServer() {
    const CommandRun r = initServer(uri_);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
  }
  std::optional<int> recordedVersion() { return hospital_db::RecordedSchemaVersion(*db::Connection::Open(uri_)); }
  void execute(const QString& sql) { db::Connection::Open(uri_)->Execute(sql); }

  std::unique_ptr<ScratchDatabase> scratch_;
  QString uri_;
};

TEST_F(InitServer, AnEmptyDatabaseGetsEveryRegisteredTableAndTheVersionRow) {
  const CommandRun r = initServer(uri_);
  ASSERT_TRUE(r.ok) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("set up at version %1").arg(hospital_db::kSchemaVersion))) << r.out.toStdString();

  db::ConnectionPtr conn = db::Connection::Open(uri_);
  static const QRegularExpression table(QStringLiteral("^\\s*CREATE TABLE (\\w+)\\.\\w*\\.(\\w+)"),
                                        QRegularExpression::CaseInsensitiveOption);
  int tables = 0, indexes = 0;
  for (const QString& ddl : db::Registry::schema()) {
    if (ddl.trimmed().startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive)) {
      ++tables;
      const auto m = table.match(ddl);
      ASSERT_TRUE(m.hasMatch()) << ddl.left(80).toStdString();
      EXPECT_NE(conn->Table(db::EngineName(m.captured(1), m.captured(2))), nullptr) << ddl.left(80).toStdString();
    } else if (ddl.contains(QStringLiteral(" INDEX "), Qt::CaseInsensitive)) {
      ++indexes;
    }
  }
  EXPECT_GT(tables, 60);
  const QString catalog = catalogOf(uri_);
  EXPECT_GE(catalog.count(QStringLiteral("\nindex ")), indexes);
  // the server functions are there: the tables' text comparison needs them
  EXPECT_TRUE(catalog.contains(QStringLiteral("\nfunction tsql_fold(text)"))) << catalog.left(2000).toStdString();
  EXPECT_EQ(hospital_db::RecordedSchemaVersion(*conn), hospital_db::kSchemaVersion);
  EXPECT_EQ(conn->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_SchemaVersion")).Fields(0).Value().toInt(), 1);
}

TEST_F(InitServer, RunningItAgainChangesNothing) {
  setUpServer();
  execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (41)"));
  const QString before = catalogOf(uri_);
  const CommandRun again = initServer(uri_);
  ASSERT_TRUE(again.ok) << again.err.toStdString();
  EXPECT_TRUE(again.out.contains(QStringLiteral("nothing was missing"))) << again.out.toStdString();
  EXPECT_EQ(catalogOf(uri_), before);
  EXPECT_EQ(recordedVersion(), hospital_db::kSchemaVersion);
  db::ConnectionPtr conn = db::Connection::Open(uri_);
  EXPECT_EQ(conn->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_SchemaVersion")).Fields(0).Value().toInt(), 1);
  EXPECT_EQ(conn->Execute(QStringLiteral("SELECT LastSequence FROM Clinical_Area..tbKVD_UserLoginNum")).Fields(0).Value().toInt(), 41);
}

// The owner, no superuser, cannot take the making of large objects away from the workstation role:
// the set-up says so, with the line that does, as long as the role can.
TEST_F(InitServer, RunByTheOwnerItNamesTheLineThatTakesLargeObjectsAway) {
  const CommandRun r = initServer(uri_);
  ASSERT_TRUE(r.ok) << r.err.toStdString();
  PgConnection role(pgtest::WorkstationUri(uri_));
  ASSERT_TRUE(role.ok()) << role.error().toStdString();
  const bool canMake = role.run(QStringLiteral("SELECT has_function_privilege('lo_create(oid)', 'EXECUTE')")).text == QLatin1String("t");
  EXPECT_EQ(r.out.contains(QStringLiteral("The workstation role kavdell_workstation can make large objects, which the program never does; "
                                          "only a superuser can take that away. Run as the server's administrator: sudo -u postgres psql -d %1 "
                                          "-c 'REVOKE EXECUTE ON FUNCTION lo_create(oid), lo_creat(integer), lo_from_bytea(oid, bytea), "
                                          "lo_import(text), lo_import(text, oid) FROM PUBLIC'")
                                .arg(scratch_->name)),
            canMake)
      << r.out.toStdString();
  const PgConnection owner(uri_);
  EXPECT_EQ(owner.run(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).text == QLatin1String("f"), canMake)
      << "only a superuser's set-up takes it away";
}

TEST_F(InitServer, AnOlderDatabaseIsBroughtUpAndKeepsItsRows) {
  setUpServer();
  const QString complete = catalogOf(uri_);
  execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (41)"));
  execute(QStringLiteral("DROP TABLE Clinical_Area..tbKVD_UserLogin"));
  execute(QStringLiteral("UPDATE Clinical_Area..tbKVD_SchemaVersion SET SchemaVersion = %1").arg(hospital_db::kSchemaVersion - 1));
  ASSERT_NE(catalogOf(uri_), complete);

  const CommandRun r = initServer(uri_);
  ASSERT_TRUE(r.ok) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("brought up from version %1").arg(hospital_db::kSchemaVersion - 1))) << r.out.toStdString();
  EXPECT_EQ(catalogOf(uri_), complete);
  EXPECT_EQ(recordedVersion(), hospital_db::kSchemaVersion);
  EXPECT_EQ(db::Connection::Open(uri_)->Execute(QStringLiteral("SELECT LastSequence FROM Clinical_Area..tbKVD_UserLoginNum")).Fields(0).Value().toInt(), 41);
}

// The version before wrote a save's mark with a function that returned nothing and left the save
// lock to the save's own statement: the set-up (its own save under that function) takes the lock
// itself, and brings the function up to take it for the workstations, which take none of their own.
TEST_F(InitServer, MarksOfTheVersionBeforeAreBroughtUp) {
  setUpServer();
  const PgConnection owner(uri_);
  ASSERT_FALSE(owner.run(QStringLiteral("DROP FUNCTION kvd_mark_save(uuid); CREATE FUNCTION kvd_mark_save(mark uuid) RETURNS void "
                                        "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$ BEGIN "
                                        "PERFORM pg_advisory_xact_lock(public.kvd_mark_key(mark)); "
                                        "INSERT INTO clinical_area.tbkvd_savemarks (mark) VALUES (mark); END $$; "
                                        "UPDATE clinical_area.tbkvd_schemaversion SET schemaversion = schemaversion - 1"))
                   .error);
  const CommandRun r = initServer(uri_);
  ASSERT_TRUE(r.ok) << r.err.toStdString();
  EXPECT_EQ(owner.run(QStringLiteral("SELECT prorettype::regtype FROM pg_proc WHERE oid = 'kvd_mark_save(uuid)'::regprocedure")).text,
            QStringLiteral("uuid"));
  db::ConnectionPtr desk = db::Connection::Open(pgtest::WorkstationUri(uri_));
  desk->BeginTrans();
  EXPECT_EQ(owner.run(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 7266 AND objid = 1 "
                                     "AND objsubid = 2 AND granted AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"))
                .text,
            QStringLiteral("1"));
  desk->RollbackTrans();
}

TEST_F(InitServer, ADatabaseOfANewerReleaseIsLeftAsItIs) {
  setUpServer();
  execute(QStringLiteral("UPDATE Clinical_Area..tbKVD_SchemaVersion SET SchemaVersion = %1").arg(hospital_db::kSchemaVersion + 1));
  execute(QStringLiteral("DROP TABLE Clinical_Area..tbKVD_UserLogin"));
  const QString before = catalogOf(uri_);
  const CommandRun r = initServer(uri_);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.err.contains(QStringLiteral("newer than this program's version"))) << r.err.toStdString();
  EXPECT_EQ(catalogOf(uri_), before);
  EXPECT_EQ(recordedVersion(), hospital_db::kSchemaVersion + 1);
}

TEST_F(InitServer, AFailureLeavesTheDatabaseAsItWas) {
  const QString before = catalogOf(uri_);
  // the demo rows fail: the tables, functions and version row made before them go too
  failTheFirstSeed = true;
  const CommandRun r = initServer(uri_, true);
  failTheFirstSeed = false;
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.err.contains(QStringLiteral("left as it was"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("seed failed"))) << r.err.toStdString();
  EXPECT_EQ(catalogOf(uri_), before);
}

// The sign-in of a workstation on a server that is not at the program's version: how the server
// is set wrong, and whether the message names the set-up command.
struct VersionCase {
  const char* name;
  const char* statement;  // what makes the server wrong; "" leaves it right
  bool namesCommand;
};

TEST_F(InitServer, AWorkstationSignsInOnlyOnTheProgramsVersionAndNeverChangesTheTables) {
  setUpServer();
  const VersionCase cases[] = {
      {"no version row", "DELETE FROM Clinical_Area..tbKVD_SchemaVersion", true},
      {"no version table", "DROP TABLE Clinical_Area..tbKVD_SchemaVersion", true},
      {"older", "UPDATE Clinical_Area..tbKVD_SchemaVersion SET SchemaVersion = SchemaVersion - 1", true},
      {"newer", "UPDATE Clinical_Area..tbKVD_SchemaVersion SET SchemaVersion = SchemaVersion + 2", false},
  };
  const QString workstation = pgtest::WorkstationUri(uri_);
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // a table missing too: a workstation that brought the tables up would make it again
    execute(QStringLiteral("DROP TABLE Clinical_Area..tbKVD_UserLogin"));
    execute(QString::fromLatin1(c.statement));
    const QString before = catalogOf(uri_);
    clsCurrentUser user;
    try {
      user.SignIn(workstation, QStringLiteral("ADMIN"), QStringLiteral("admin"));
      ADD_FAILURE() << "signed in";
    } catch (const db::DbError& e) {
      EXPECT_TRUE(e.message.startsWith(QStringLiteral("The department server's database "))) << e.message.toStdString();
      EXPECT_TRUE(e.message.contains(QStringLiteral("this program needs version %1").arg(hospital_db::kSchemaVersion)))
          << e.message.toStdString();
      EXPECT_EQ(e.message.contains(QStringLiteral("Run: kavdell --init-server ") + workstation), c.namesCommand) << e.message.toStdString();
    }
    EXPECT_FALSE(user.Connected());
    EXPECT_EQ(catalogOf(uri_), before);
    // the set-up command puts the server right again
    ASSERT_TRUE(initServer(uri_).ok || !c.namesCommand);
    if (!c.namesCommand) execute(QStringLiteral("UPDATE Clinical_Area..tbKVD_SchemaVersion SET SchemaVersion = %1").arg(hospital_db::kSchemaVersion));
  }
  // at the program's version the sign-in goes on to the user master (which has no such user here)
  clsCurrentUser user;
  EXPECT_EQ(user.SignIn(workstation, QStringLiteral("NOBODY"), QStringLiteral("x")), QStringLiteral("Invalid user ID or password."));
}

TEST(ServerAddress, APasswordInTheAddressIsRefusedBeforeAnythingIsReached) {
  const char* withPassword[] = {
      "postgresql://kavdell:secret@db.example/hospital",
      "postgresql:///hospital?host=/nonexistent-kavdell&password=secret",
      "postgres://kavdell:secret@/hospital?host=/nonexistent-kavdell",
  };
  for (const char* uri : withPassword) {
    SCOPED_TRACE(uri);
    const QString refusal = db::ServerAddressRefusal(QString::fromLatin1(uri));
    EXPECT_TRUE(refusal.contains(QStringLiteral("carries a password"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("~/.pgpass"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("secret")));
    const CommandRun r = initServer(QString::fromLatin1(uri));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err.trimmed(), refusal);
    clsCurrentUser user;
    try {
      user.SignIn(QString::fromLatin1(uri), QStringLiteral("ADMIN"), QStringLiteral("admin"));
      ADD_FAILURE() << "signed in";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, refusal);
    }
  }
  const char* without[] = {"postgresql://kavdell@db.example/hospital", "postgresql:///?service=hospital",
                           "postgresql:///hospital?host=/var/run/postgresql&port=5433"};
  for (const char* uri : without) EXPECT_EQ(db::ServerAddressRefusal(QString::fromLatin1(uri)), QString()) << uri;
  EXPECT_TRUE(db::ServerAddressRefusal(QStringLiteral("postgresql://[::1/db")).contains(QStringLiteral("not valid")));
}

TEST(ServerAddress, AServerOutOfReachIsOneClearMessage) {
  const auto check = [](const QString& message) {
    EXPECT_TRUE(message.startsWith(QStringLiteral("The program cannot connect to the department server: "))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("then try again."))) << message.toStdString();
    // libpq's reason on one line, without its tabs and severities
    EXPECT_EQ(message.count(QLatin1Char('\n')), 1) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1Char('\t')));
    EXPECT_FALSE(message.contains(QStringLiteral("FATAL")));
  };
  const CommandRun r = initServer(kUnreachable);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.err.contains(QStringLiteral("left as it was"))) << r.err.toStdString();
  check(r.err.section(QLatin1Char('\n'), 1).trimmed());
  clsCurrentUser user;
  try {
    user.SignIn(kUnreachable, QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ADD_FAILURE() << "signed in";
  } catch (const db::DbError& e) {
    check(e.message);
  }
  EXPECT_FALSE(user.Connected());
  check(db::UnreachableServerText(QStringLiteral("connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password "
                                                 "authentication failed for user \"kavdell\"\n")));
}

TEST(ServerAddress, TheSignInDialogTakesAnAddressAndStaysOpenWhenTheServerIsOutOfReach) {
  clsCurrentUser user;
  auto& dialog = ui::form<frmLogin>();
  dialog.Component = &user;
  dialog.txtDatabase->setText(kUnreachable);
  dialog.txtUserID->setText(QStringLiteral("ADMIN"));
  dialog.txtPassword->setText(QStringLiteral("admin"));
  // the server's message, not the one for a database file that is missing
  ui::script().expectMsgBoxPrefix(QStringLiteral("The program cannot connect to the department server: "), ui::AppTitle(), ui::vbOK);
  dialog.cmdOK->click();
  EXPECT_FALSE(user.Connected());
  EXPECT_TRUE(dialog.cmdOK->isEnabled());
  dialog.Component = nullptr;
}

TEST(ServerAddress, TwoDataSourcesAreTheSameDatabaseOnlyWhenTheyNameOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("hospital.db"));
  QFile(file).open(QIODevice::WriteOnly);
  const QString server = QStringLiteral("postgresql://kavdell@dbserver/hospital");
  struct Case {
    QString a, b;
    bool same;
  };
  const Case cases[] = {
      {file, dir.path() + QStringLiteral("/./hospital.db"), true},
      {file, dir.filePath(QStringLiteral("other.db")), false},
      {server, server, true},
      // two servers whose addresses are not files: the lock screen must not take one for the other
      {server, QStringLiteral("postgresql://kavdell@dbserver/hospital_restored"), false},
      {server, file, false},
      // one server database, its address written otherwise
      {server, QStringLiteral("postgresql://dbserver:5432/hospital?user=kavdell"), true},
      {server, QStringLiteral("postgresql://kavdell@DBSERVER/hospital"), true},
      {QStringLiteral("postgresql:///hospital?host=/run/pg&port=5433&user=kavdell"),
       QStringLiteral("postgresql:///hospital?user=kavdell&port=5433&host=/run/pg"), true},
      {server, QStringLiteral("postgresql://kavdell@dbserver:5433/hospital"), false},
      {server, QStringLiteral("postgresql://clerk@dbserver/hospital"), false},
      {server, QStringLiteral("postgresql://kavdell@otherserver/hospital"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(db::SameDataSource(c.a, c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}

// The status bar's server: the host the address names, never the workstation's; a local socket
// (a folder, or an abstract name) stands for this machine.
TEST(ServerAddress, NamesTheServerByTheHostItReached) {
  const std::pair<QString, QString> cases[] = {
      {"dbserver.hospital.local", "dbserver.hospital.local"},
      {"10.2.0.15", "10.2.0.15"},
      {"::1", "::1"},
      {"/var/run/postgresql", "localhost"},
      {"@pgsocket", "localhost"},
      {"", "localhost"},
  };
  for (const auto& [host, name] : cases) EXPECT_EQ(db::ServerNameOfHost(host), name) << host.toStdString();
}

TEST(InitServerCommand, TakesAnAddressAndAnOptionalDemoFlag) {
  EXPECT_FALSE(hospital_db::IsInitServerCommand(1, std::array<const char*, 1>{"kavdell"}.data()));
  EXPECT_TRUE(hospital_db::IsInitServerCommand(3, std::array<const char*, 3>{"kavdell", "--init-server", "x"}.data()));
  // a wrong command line is the usage, exit code 1; a file is not a server
  EXPECT_EQ(hospital_db::InitServerCommand({QStringLiteral("kavdell"), QStringLiteral("--init-server")}), 1);
  EXPECT_EQ(hospital_db::InitServerCommand({QStringLiteral("kavdell"), QStringLiteral("--init-server"), QStringLiteral("/tmp/h.db")}), 1);
  EXPECT_EQ(hospital_db::InitServerCommand({QStringLiteral("kavdell"), QStringLiteral("--init-server"), kUnreachable, QStringLiteral("--demo")}), 1);
}

// libpq supplied no password: the message names the password file it read and why it held none.
TEST(ServerAddress, AMissingPasswordNamesThePasswordFileAndWhyItWasIgnored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("pgpass"));
  const auto write = [&](QFileDevice::Permissions permissions) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("otherserver:5432:hospital:kavdell:secret\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(permissions));
  };
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  struct Case {
    const char* name;
    std::function<void()> make;
    QString note;
  };
  const Case cases[] = {
      {"missing", [] {},
       QStringLiteral("The password file libpq reads, %1, does not exist. Put the server's password in it, readable by its owner "
                      "only, then try again.").arg(file)},
      {"a folder", [&] { QDir(dir.path()).mkdir(QStringLiteral("pgpass")); },
       QStringLiteral("libpq ignored the password file %1: it is not a plain file. Put the server's password in a plain file, "
                      "then try again.").arg(file)},
      {"group-readable", [&] { QDir(dir.path()).rmdir(QStringLiteral("pgpass")); write(owner | QFileDevice::ReadGroup); },
       QStringLiteral("libpq ignored the password file %1: users other than its owner may read it. Make it its owner's alone "
                      "(chmod 600 %1), then try again.").arg(file)},
      {"no line for the server", [&] { write(owner); },
       QStringLiteral("The password file libpq read, %1, holds no line for this server, database and user "
                      "(host:port:database:user:password). Add one, then try again.").arg(file)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_EQ(db::PasswordFileNote(file), c.note);
  }
  // the note takes the place of the general advice
  const QString message = db::UnreachableServerText(QStringLiteral("connection to server on socket \"/run/pg/.s.PGSQL.5432\" failed: "
                                                                   "fe_sendauth: no password supplied\n"),
                                                    db::PasswordFileNote(file));
  EXPECT_EQ(message, QStringLiteral("The program cannot connect to the department server: connection to server on socket "
                                    "\"/run/pg/.s.PGSQL.5432\" failed: fe_sendauth: no password supplied\n") +
                         db::PasswordFileNote(file));
  // a file PGPASSFILE names says so
  qputenv("PGPASSFILE", file.toUtf8());
  EXPECT_TRUE(db::PasswordFileNote(file).startsWith(QStringLiteral("The password file libpq read, %1, named by PGPASSFILE, holds no line").arg(file)));
  qunsetenv("PGPASSFILE");
}

}  // namespace
