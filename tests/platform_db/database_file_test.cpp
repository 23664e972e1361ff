// The database file on disk: who may read it, which files the program accepts as its database,
// and that a closed program leaves everything in the one file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/db/database_file.h"

namespace {

int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

QByteArray contentHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The first column of the first row of an engine statement, as text.
QString engineValue(db::Connection& conn, const char* sql) {
  sqlite3_stmt* st = nullptr;
  QString value;
  if (sqlite3_prepare_v2(conn.handle(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return value;
}

class DatabaseFile : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(DatabaseFile, NewDatabaseIsTheOwnersAloneWhateverTheUmask) {
  for (const mode_t umask : {mode_t(022), mode_t(0)}) {
    SCOPED_TRACE(umask);
    const mode_t previous = ::umask(umask);
    const QString folder = path(QStringLiteral("share %1/kavdell").arg(umask));
    const QString file = folder + "/hospital.db";
    db::ConnectionPtr conn = db::Connection::OpenFile(file);
    conn->ExecEngine("CREATE TABLE t (x)");
    conn->ExecEngine("INSERT INTO t VALUES (1)");
    ::umask(previous);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(QFileInfo(folder).absolutePath()), 0700);
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(modeOf(file + "-wal"), 0600);
    EXPECT_EQ(modeOf(file + "-shm"), 0600);
  }
}

TEST_F(DatabaseFile, NewDatabaseIsMarkedAndWrittenDurably) {
  db::ConnectionPtr conn = db::Connection::OpenFile(path("hospital.db"));
  EXPECT_EQ(engineValue(*conn, "PRAGMA application_id").toInt(), db::kApplicationId);
  EXPECT_EQ(engineValue(*conn, "PRAGMA user_version").toInt(), db::kFormatVersion);
  EXPECT_EQ(engineValue(*conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(engineValue(*conn, "PRAGMA synchronous"), "2");  // FULL
  // opened again, it is ours
  EXPECT_NO_THROW(db::Connection::OpenFile(path("hospital.db"), "CLINICAL_AREA", db::IfMissing::Fail));
}

TEST_F(DatabaseFile, MissingFileIsNotCreatedWhenItMustExist) {
  const QString missing = path("unmounted/hospital.db");
  try {
    db::Connection::OpenFile(missing, "CLINICAL_AREA", db::IfMissing::Fail);
    FAIL() << "opened a missing file";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.message, "The database file " + missing + " does not exist.");
  }
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_FALSE(QFileInfo::exists(path("unmounted")));
  // the connection-string road says the same
  EXPECT_THROW(db::Connection::Open("Data Source=" + missing), db::DbError);
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(DatabaseFile, OtherFilesAreRefusedNamingTheFileAndLeftAsTheyWere) {
  // Another program's database.
  const QString foreign = path("other.sqlite");
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE accounts (id INTEGER, owner TEXT); INSERT INTO accounts VALUES (1, 'x')", nullptr, nullptr,
                 nullptr);
    sqlite3_close(h);
  }
  // Another program's database whose log was not yet written back when that program stopped.
  const QString pending = path("pending.sqlite");
  {
    const QString live = path("live.sqlite");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE accounts (id INTEGER); "
                 "INSERT INTO accounts VALUES (1)", nullptr, nullptr, nullptr);
    ASSERT_TRUE(QFile::copy(live, pending));
    ASSERT_TRUE(QFile::copy(live + "-wal", pending + "-wal"));
    sqlite3_close(h);
    ASSERT_GT(QFileInfo(pending + "-wal").size(), 0);
  }
  const QString empty = path("empty.db");
  QFile(empty).open(QIODevice::WriteOnly);
  const QString text = path("notes.db");
  {
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("Shopping list\n").repeated(400));
  }
  // One of ours whose schema page is overwritten.
  const QString damaged = path("damaged.db");
  {
    db::ConnectionPtr ours = db::Connection::OpenFile(damaged);
    for (int i = 0; i < 20; ++i) ours->ExecEngine(QStringLiteral("CREATE TABLE t%1 (a, b, c)").arg(i));
  }
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100);
    f.write(QByteArray(2000, '\x5a'));
  }

  struct Case {
    QString file;
    QString message;  // a prefix
  };
  const Case cases[] = {
      {foreign, "The file " + foreign + " is not a Kavdell hospital database."},
      {pending, "The file " + pending + " is not a Kavdell hospital database."},
      {empty, "The database file " + empty + " is empty."},
      {text, "The file " + text + " is not a database, or it is damaged."},
      {damaged, "The database file " + damaged + " is damaged: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const QByteArray before = contentHash(c.file);
    const qint64 size = QFileInfo(c.file).size();
    try {
      db::Connection::OpenFile(c.file);
      ADD_FAILURE() << "accepted";
    } catch (const db::DbError& e) {
      EXPECT_TRUE(e.message.startsWith(c.message)) << e.message.toStdString();
    }
    EXPECT_EQ(contentHash(c.file), before);
    EXPECT_EQ(QFileInfo(c.file).size(), size);
  }
}

// The planner's statistics follow the tables as they grow: a table searched through an index that
// has none gets them when the connection closes; a table nobody searched is left as it was.
TEST_F(DatabaseFile, ClosingGathersTheStatisticsOfTheTablesSearched) {
  const QString file = path("hospital.db");
  {
    db::ConnectionPtr conn = db::Connection::OpenFile(file);
    for (const char* table : {"tbStatSearched", "tbStatIdle"}) {
      conn->Execute(QStringLiteral("CREATE TABLE Clinical_Area..%1 (Code varchar(10), Name varchar(40))").arg(QLatin1String(table)));
      conn->Execute(QStringLiteral("CREATE INDEX ix%1_Code ON Clinical_Area..%1 (Code)").arg(QLatin1String(table)));
      conn->ExecEngine(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                                      "INSERT INTO \"CLINICAL_AREA__%1\" SELECT 'K' || i, 'ITEM' FROM n").arg(QLatin1String(table)));
    }
    EXPECT_EQ(conn->Execute("SELECT Name FROM Clinical_Area..tbStatSearched WHERE Code = 'K5'").RecordCount(), 1);
  }
  db::ConnectionPtr again = db::Connection::OpenFile(file);
  EXPECT_EQ(engineValue(*again, "SELECT stat FROM sqlite_stat1 WHERE tbl = 'CLINICAL_AREA__tbStatSearched' AND idx IS NOT NULL"), "1000 1");
  EXPECT_EQ(engineValue(*again, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'CLINICAL_AREA__tbStatIdle'"), "0");
}

TEST_F(DatabaseFile, ClosingCheckpointsSoTheFileAloneIsACompleteCopy) {
  const QString file = path("hospital.db");
  db::ConnectionPtr other = db::Connection::OpenFile(file);
  {
    db::ConnectionPtr conn = db::Connection::OpenFile(file);
    conn->ExecEngine("CREATE TABLE saved (x)");
    engineValue(*other, "SELECT count(*) FROM saved");  // another connection in use keeps the log
    conn->ExecEngine("INSERT INTO saved VALUES ('kept')");
  }
  const QString copy = path("backup.db");
  ASSERT_TRUE(QFile::copy(file, copy));
  db::ConnectionPtr restored = db::Connection::OpenFile(copy);
  EXPECT_EQ(engineValue(*restored, "SELECT x FROM saved"), "kept");
}

// Runs `steps` in a child process under a user whom the files' modes bind (root's writes ignore
// them). Its exit status: 0 when every step held, else the number of the step that failed; -1
// when no such user could be taken on.
int asUnprivilegedUser(const std::function<int()>& steps) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(steps());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return 99;
  return WEXITSTATUS(status) == 90 ? -1 : WEXITSTATUS(status);
}

// Saves one row on a new connection; the failure's text, empty when it saved.
QString saveOneRow(const QString& file) {
  try {
    db::ConnectionPtr conn = db::Connection::OpenFile(file);
    conn->BeginTrans();
    conn->ExecEngine("INSERT INTO t VALUES (2)");
    conn->CommitTrans();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

// Started once on a database file the workstation may not write, the program refuses at once,
// names the file and leaves no file behind that it could not write later; once the file's mode is
// mended the next start saves. A -shm file that an older start left read-only is mended too.
TEST_F(DatabaseFile, AStartAfterAReadOnlyFileWasMendedWorks) {
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
  const QString file = path("hospital.db");
  const QByteArray name = QFile::encodeName(file), shm = name + "-shm";
  const int failedStep = asUnprivilegedUser([&] {
    auto fail = [](int step, const QString& why) {
      std::fprintf(stderr, "step %d: %s\n", step, qPrintable(why));
      return step;
    };
    try {
      db::ConnectionPtr conn = db::Connection::OpenFile(file);
      conn->ExecEngine("CREATE TABLE t (x)");
    } catch (const std::exception& e) {
      return fail(1, QString::fromUtf8(e.what()));
    }
    ::chmod(name.constData(), 0400);
    try {
      db::Connection::OpenFile(file);
      return fail(2, QStringLiteral("a read-only database file was opened"));
    } catch (const db::DbError& e) {
      if (!e.message.startsWith(QStringLiteral("The database file %1 cannot be written").arg(file))) return fail(2, e.message);
    }
    if (::access(shm.constData(), F_OK) == 0 && ::access(shm.constData(), W_OK) != 0) return fail(3, QStringLiteral("a read-only -shm file was left"));
    ::chmod(name.constData(), 0600);
    if (const QString why = saveOneRow(file); !why.isEmpty()) return fail(4, why);
    // as an older start left it: the -shm file with the read-only mode of the database file then
    const int fd = ::open(shm.constData(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0) ::close(fd);
    ::chmod(shm.constData(), 0400);
    if (const QString why = saveOneRow(file); !why.isEmpty()) return fail(5, why);
    if (::access(shm.constData(), F_OK) == 0 && ::access(shm.constData(), W_OK) != 0) return fail(6, QStringLiteral("the -shm file's mode was not mended"));
    return 0;
  });
  if (failedStep < 0) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(failedStep, 0);
}

}  // namespace
