// The README's backup and restore of a department server, run as the README writes them (its own
// lines, with the test's database and folder put in): the backup gives up behind a table lock with
// the table it waited for and leaves no file, and a copy restored and set up again has the database's
// own settings the program relies on, as the database it was copied from had them.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "platform/db/connection.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

const QString kBackupFolder = QStringLiteral("/media/backup");
const QString kOwnerAddress = QStringLiteral("postgresql://kavdell@localhost/hospital");
const QString kRestoredAddress = QStringLiteral("postgresql://kavdell@localhost/hospital_restored");

QString readme() {
  QFile f(QStringLiteral(KAVDELL_SOURCE_DIR "/README.md"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The README's code block whose first line begins with `first` (from that line to the block's end),
// its indentation taken off; "" when there is none.
QString readmeBlock(const QString& first) {
  const QString text = readme();
  const qsizetype at = text.indexOf(QStringLiteral("\n       ") + first);
  if (at < 0) return QString();
  const qsizetype end = text.indexOf(QStringLiteral("\n\n"), at + 1);
  QStringList lines = text.mid(at + 1, end < 0 ? -1 : end - at - 1).split(QLatin1Char('\n'));
  for (QString& line : lines) line = line.mid(7);
  return lines.join(QLatin1Char('\n'));
}

// Where the server's client programs are (the cluster's own version first, as pg-cluster.sh finds them).
QString clientFolder() {
  QStringList candidates{QStringLiteral("/usr/lib/postgresql/15/bin")};
  QStringList others = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  for (const QString& version : others) candidates << QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
  for (const QString& dir : candidates)
    if (QFile::exists(dir + QStringLiteral("/pg_dump"))) return dir;
  return QString();
}

struct Ran {
  int code = -1;
  QString output;  // what it wrote, both streams
  qint64 msecs = 0;
};

// Runs `script` with sh, the server's client programs first on the path.
Ran runShell(const QString& script) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString folder = clientFolder();
  if (!folder.isEmpty()) env.insert(QStringLiteral("PATH"), folder + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
  Ran ran;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    ran.output = QStringLiteral("(still running after 120 s)");
    return ran;
  }
  ran.msecs = clock.elapsed();
  ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  ran.output = QString::fromUtf8(p.readAll());
  return ran;
}

QString quotedForShell(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The database's own settings (not a role's), "name=value" in order.
QString databaseSettings(const PgConnection& conn) {
  return conn
      .run(QStringLiteral("SELECT coalesce(string_agg(c, ', ' ORDER BY lower(c)), '') FROM pg_db_role_setting d, unnest(d.setconfig) c "
                          "WHERE d.setrole = 0 AND d.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())"))
      .text;
}

class BackupRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_FALSE(clientFolder().isEmpty()) << "pg_dump not found (install postgresql-15: scripts/setup.sh)";
    ASSERT_TRUE(folder_.isValid());
    static int next = 0;
    original_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_bk%1_").arg(++next), pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(original_->error.isEmpty()) << original_->error.toStdString();
    setUp(original_->uri);
    backup_ = readmeBlock(QStringLiteral("f=") + kBackupFolder);
    ASSERT_TRUE(backup_.contains(QStringLiteral("pg_dump "))) << "the README's backup";
    backup_.replace(kBackupFolder, folder_.path()).replace(kOwnerAddress, quotedForShell(original_->uri));
  }
  // `kavdell --init-server` on the database at `uri`: what it said.
  QString setUp(const QString& uri) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_TRUE(hospital_db::InitServer(uri, false, outStream, errStream)) << err.toStdString();
    return out;
  }
  QStringList backupFiles() const { return QDir(folder_.path()).entryList(QDir::Files); }
  // The README's restore of the copy `dump` into the database at `uri` (made empty as its step 2 makes it).
  static Ran restore(const QString& dump, const QString& uri) {
    QString line = readmeBlock(QStringLiteral("pg_restore --no-owner ")).split(QLatin1Char('\n')).value(0);
    EXPECT_FALSE(line.isEmpty()) << "the README's restore";
    line.replace(kRestoredAddress, quotedForShell(uri)).replace(QRegularExpression(QStringLiteral("/media/backup/\\S+\\.dump")), quotedForShell(dump));
    Ran ran = runShell(line);
    ran.output.prepend(line + QLatin1Char('\n'));
    return ran;
  }

  QTemporaryDir folder_;
  std::unique_ptr<pgtest::ScratchDatabase> original_;
  QString backup_;  // the README's backup lines, of the test's database into the test's folder
};

// A session holding a table lock (here the owner's, as the set-up holds them): the backup does not
// wait without end. It gives up once its lock wait is over (the README's, shortened to a second here
// to keep the test fast), naming the table; no file is left. Once the lock is gone it makes the copy,
// readable by its owner only.
TEST_F(BackupRestore, TheBackupGivesUpBehindAHeldTableLockAndLeavesNoFile) {
  const QString wait = QStringLiteral("--lock-wait-timeout=30s");
  ASSERT_TRUE(backup_.contains(wait)) << backup_.toStdString();
  const QString script = QString(backup_).replace(wait, QStringLiteral("--lock-wait-timeout=1s"));
  PgConnection holder(original_->uri);
  ASSERT_FALSE(holder.run(QStringLiteral("BEGIN; LOCK TABLE clinical_area.tbpulmoledger IN ACCESS EXCLUSIVE MODE")).error);
  const Ran refused = runShell(script);
  EXPECT_NE(refused.code, 0) << refused.output.toStdString();
  EXPECT_LT(refused.msecs, 15000) << "gave up after " << refused.msecs << " ms";
  EXPECT_TRUE(refused.output.contains(QStringLiteral("canceling statement due to statement timeout"))) << refused.output.toStdString();
  EXPECT_TRUE(refused.output.contains(QStringLiteral("LOCK TABLE clinical_area.tbpulmoledger IN ACCESS SHARE MODE"))) << refused.output.toStdString();
  EXPECT_EQ(backupFiles(), QStringList()) << "neither the copy nor a part of it";
  ASSERT_FALSE(holder.run(QStringLiteral("COMMIT")).error);
  const Ran made = runShell(script);
  ASSERT_EQ(made.code, 0) << made.output.toStdString();
  const QStringList files = backupFiles();
  ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(files.first().startsWith(QStringLiteral("hospital-")) && files.first().endsWith(QStringLiteral(".dump"))) << files.first().toStdString();
  EXPECT_EQ(QFile::permissions(folder_.filePath(files.first())) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
}

// A setting the database it was copied from had, one the copy was given before its set-up, and what
// the copy has once set up.
struct Setting {
  const char* name;
  const char* original;  // nullptr: not set there
  const char* copy;      // set on the copy before its set-up; nullptr: none
  const char* after;     // nullptr: none
};

// The README's restore: a new database, pg_restore into it, `kavdell --init-server`. The copy
// carries no setting of the database; the set-up sets again those the program relies on, says
// which, and leaves the copy's own and those of no concern to the program as they are. Sessions of
// the workstations then run under them; a second set-up sets nothing.
TEST_F(BackupRestore, ARestoredCopyGetsTheDatabasesOwnSettingsBackFromTheSetUp) {
  const Setting cases[] = {
      {"statement_timeout", "25s", nullptr, "25s"},
      {"idle_in_transaction_session_timeout", "15s", nullptr, "15s"},
      {"TimeZone", "Asia/Manila", nullptr, "Asia/Manila"},
      {"exit_on_error", "on", nullptr, "on"},
      {"synchronous_commit", "local", nullptr, "local"},
      {"idle_session_timeout", "30min", "1h", "1h"},
      {"work_mem", "8MB", nullptr, nullptr},
  };
  PgConnection original(original_->uri);
  for (const Setting& s : cases)
    ASSERT_FALSE(original.run(QStringLiteral("ALTER DATABASE %1 SET %2 = '%3'").arg(original_->name, QLatin1String(s.name), QLatin1String(s.original)))
                     .error);
  const Ran made = runShell(backup_);
  ASSERT_EQ(made.code, 0) << made.output.toStdString();
  ASSERT_EQ(backupFiles().size(), 1);

  pgtest::ScratchDatabase copy(QStringLiteral("kavdell_bkcopy_"), pgtest::ScratchDatabase::Contents::Empty);
  ASSERT_TRUE(copy.error.isEmpty()) << copy.error.toStdString();
  PgConnection restored(copy.uri);
  for (const Setting& s : cases) {
    if (s.copy) {
      ASSERT_FALSE(restored.run(QStringLiteral("ALTER DATABASE %1 SET %2 = '%3'").arg(copy.name, QLatin1String(s.name), QLatin1String(s.copy))).error);
    }
  }
  const QString preset = databaseSettings(restored);
  const Ran loaded = restore(folder_.filePath(backupFiles().first()), copy.uri);
  ASSERT_EQ(loaded.code, 0) << loaded.output.toStdString();
  EXPECT_EQ(databaseSettings(restored), preset) << "pg_restore into a database carries none of its settings";

  const QString said = setUp(copy.uri);
  QStringList set, expected;
  for (const Setting& s : cases) {
    if (s.after) expected << QStringLiteral("%1=%2").arg(QLatin1String(s.name), QLatin1String(s.after));
    if (s.after && !s.copy) set << QStringLiteral("%1 = %2").arg(QLatin1String(s.name), QLatin1String(s.after));
  }
  std::sort(set.begin(), set.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  EXPECT_TRUE(said.contains(QStringLiteral("set again as the database it was copied from had them: %1.").arg(set.join(QStringLiteral(", ")))))
      << said.toStdString();
  EXPECT_EQ(databaseSettings(restored).toStdString(), expected.join(QStringLiteral(", ")).toStdString());

  // a workstation's session on the copy runs under them
  db::ConnectionPtr desk = db::Connection::Open(pgtest::WorkstationUri(copy.uri));
  db::Recordset shown = desk->Execute(QStringLiteral("SELECT current_setting('statement_timeout') AS Timeout, current_setting('TimeZone') AS Zone"));
  EXPECT_EQ(shown["Timeout"].Text(), QStringLiteral("25s"));
  EXPECT_EQ(shown["Zone"].Text(), QStringLiteral("Asia/Manila"));
  shown.Close();
  desk.reset();

  const QString again = setUp(copy.uri);
  EXPECT_FALSE(again.contains(QStringLiteral("set again"))) << again.toStdString();
  EXPECT_EQ(databaseSettings(restored).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

// The program keeps nothing in large objects. One that a workstation made before the administrator
// took their making away, which the owner may not read, stops no backup: the copy leaves large
// objects out. A copy that holds one (an earlier backup's) is restored and set up as any other.
TEST_F(BackupRestore, LargeObjectsStopNeitherTheBackupNorTheRestore) {
  PgConnection original(original_->uri), desk(pgtest::WorkstationUri(original_->uri)), admin(pgtest::SuperuserUri(original_->uri));
  ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
  const QString noLargeObjects = QStringLiteral(" --no-blobs");
  ASSERT_TRUE(backup_.contains(noLargeObjects)) << backup_.toStdString();
  ASSERT_FALSE(original.run(QStringLiteral("SELECT lo_from_bytea(0, 'the owner''s')")).error);
  QTemporaryDir earlier;
  const Ran kept = runShell(QString(backup_).replace(noLargeObjects, QString()).replace(folder_.path(), earlier.path()));
  ASSERT_EQ(kept.code, 0) << kept.output.toStdString();

  const pgtest::Outcome desks = desk.run(QStringLiteral("SELECT lo_from_bytea(0, 'made at a desk')"));
  ASSERT_FALSE(desks.error) << desks.text.toStdString();
  // (the tests' owner is a member of the workstation role and could read it; a server's owner is
  // not: the administrator's own stands for it)
  ASSERT_FALSE(admin.run(QStringLiteral("ALTER LARGE OBJECT %1 OWNER TO %2; REVOKE EXECUTE ON FUNCTION %3 FROM PUBLIC")
                             .arg(desks.text, admin.run(QStringLiteral("SELECT session_user")).text, QLatin1String(hospital_db::kLargeObjectFunctions)))
                   .error);
  ASSERT_TRUE(original.run(QStringLiteral("SELECT lo_get(%1)").arg(desks.text)).error) << "the owner may not read it";
  const Ran backedUp = runShell(backup_);
  ASSERT_EQ(backedUp.code, 0) << backedUp.output.toStdString();
  ASSERT_EQ(backupFiles().size(), 1);

  const QString earlierCopy = earlier.filePath(QDir(earlier.path()).entryList(QDir::Files).value(0));
  for (const QString& dump : {folder_.filePath(backupFiles().first()), earlierCopy}) {
    SCOPED_TRACE(dump.toStdString());
    pgtest::ScratchDatabase copy(QStringLiteral("kavdell_bklo_"), pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(copy.error.isEmpty()) << copy.error.toStdString();
    const Ran loaded = restore(dump, copy.uri);
    ASSERT_EQ(loaded.code, 0) << loaded.output.toStdString();
    EXPECT_TRUE(setUp(copy.uri).contains(QStringLiteral("nothing was missing")));
    EXPECT_EQ(PgConnection(copy.uri).run(QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata")).text,
              dump == earlierCopy ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// On the database they were kept from, a setting its administrator took away stays away: the set-up
// sets again only what a copy did not carry.
TEST_F(BackupRestore, OnTheSameDatabaseASettingTakenAwayStaysAway) {
  PgConnection original(original_->uri);
  ASSERT_FALSE(original.run(QStringLiteral("ALTER DATABASE %1 SET statement_timeout = '25s'").arg(original_->name)).error);
  setUp(original_->uri);
  ASSERT_FALSE(original.run(QStringLiteral("ALTER DATABASE %1 RESET statement_timeout").arg(original_->name)).error);
  const QString said = setUp(original_->uri);
  EXPECT_FALSE(said.contains(QStringLiteral("set again"))) << said.toStdString();
  EXPECT_EQ(databaseSettings(original), QString());
}

// The settings kept for a restore are the owner's alone: a workstation could otherwise plant a
// setting (a statement timeout of a millisecond) that the next restore would give the copy.
TEST_F(BackupRestore, AWorkstationCannotTouchTheKeptSettings) {
  PgConnection desk(pgtest::WorkstationUri(original_->uri));
  ASSERT_TRUE(desk.ok()) << desk.error().toStdString();
  const char* attempts[] = {
      "SELECT * FROM clinical_area.tbkvd_databasesettings",
      "INSERT INTO clinical_area.tbkvd_databasesettings (name, value, keptfrom) VALUES ('statement_timeout', '1ms', 1)",
      "UPDATE clinical_area.tbkvd_databasesettings SET value = '1ms'",
      "DELETE FROM clinical_area.tbkvd_databasesettings",
      "SELECT * FROM clinical_area.kvd_keep_database_settings()",
  };
  for (const char* sql : attempts) {
    const pgtest::Outcome tried = desk.run(QString::fromLatin1(sql));
    EXPECT_TRUE(tried.error && tried.text.startsWith(QStringLiteral("permission denied"))) << sql << ": " << tried.text.toStdString();
  }
}

}  // namespace
