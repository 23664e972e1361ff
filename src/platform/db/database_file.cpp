#include "platform/db/database_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/translator.h"

namespace db {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The missing folders of `dir`, made one by one so that each gets the owner's mode.
void makePrivateFolders(const QString& dir) {
  QStringList missing;
  for (QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()); !QFileInfo::exists(d);
       d = QFileInfo(d).absolutePath()) {
    missing.prepend(d);
    if (QFileInfo(d).isRoot()) break;
  }
  for (const QString& d : missing) {
    const QByteArray name = QFile::encodeName(d);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
      throw DbError(QStringLiteral("The folder %1 cannot be created: %2").arg(d, systemError()));
    ::chmod(name.constData(), 0700);  // mkdir's mode went through the umask
  }
}

// One row, one integer column.
std::optional<qint64> integerOf(sqlite3* handle, const char* sql, int* rc) {
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(handle, sql, -1, &st, nullptr);
  std::optional<qint64> value;
  if (*rc == SQLITE_OK) {
    *rc = sqlite3_step(st);
    if (*rc == SQLITE_ROW) {
      value = sqlite3_column_int64(st, 0);
      *rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  return value;
}

}  // namespace

QString MissingFileText(const QString& path) { return QStringLiteral("The database file %1 does not exist.").arg(path); }

void CreatePrivateFile(const QString& path) {
  makePrivateFolders(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw DbError(QStringLiteral("The database file %1 cannot be created: %2").arg(path, systemError()));
  ::fchmod(fd, 0600);
  ::close(fd);
}

void MarkDatabase(sqlite3* handle) {
  const QByteArray sql = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                             .arg(QString::number(kApplicationId), QString::number(kFormatVersion))
                             .toUtf8();
  char* err = nullptr;
  if (sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw DbError(msg, QString::fromUtf8(sql));
  }
}

void BringFormatUp(Connection& conn) {
  std::unique_ptr<EngineStatement> format = conn.engine().prepare(QStringLiteral("PRAGMA user_version"));
  if (format->step() == EngineStatement::Step::Row && format->integer(0) >= kFormatVersion) return;
  format.reset();
  try {
    conn.ExecEngine(QStringLiteral("REINDEX TSQL"));
  } catch (const DbError& e) {
    // Two keys of a unique index that now compare equal (they differ only in what the order ignores).
    throw DbError(QStringLiteral("The indexes of the database file cannot be rebuilt in the order of texts of this version: %1")
                      .arg(e.message));
  }
  conn.ExecEngine(QStringLiteral("PRAGMA user_version = %1").arg(kFormatVersion));
}

void CheckDatabase(const QString& path) {
  if (QFileInfo(path).size() == 0) throw DbError(QStringLiteral("The database file %1 is empty.").arg(path));
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
  // Other workstations saving at this moment (one restarting the write-ahead log) hold the reader
  // back for an instant: it waits as a statement would, instead of calling the file unreadable.
  if (rc == SQLITE_OK) sqlite3_busy_timeout(handle, Connection::defaultBusyTimeout());
  std::optional<qint64> id;
  if (rc == SQLITE_OK) id = integerOf(handle, "PRAGMA application_id", &rc);
  // Reading the schema finds a damaged file before anything else is read or written.
  if (rc == SQLITE_OK) integerOf(handle, "SELECT count(*) FROM sqlite_master", &rc);
  const QString reason = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
  sqlite3_close_v2(handle);
  switch (rc & 0xff) {
    case SQLITE_OK: break;
    case SQLITE_NOTADB: throw DbError(QStringLiteral("The file %1 is not a database, or it is damaged.").arg(path));
    case SQLITE_CORRUPT: throw DbError(QStringLiteral("The database file %1 is damaged: %2").arg(path, reason));
    default: throw DbError(QStringLiteral("The database file %1 cannot be read: %2").arg(path, reason));
  }
  if (id != kApplicationId) throw DbError(QStringLiteral("The file %1 is not a Kavdell hospital database.").arg(path));
}

void CheckWritable(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::access(name.constData(), R_OK | W_OK) != 0)
    throw DbError(QStringLiteral("The database file %1 cannot be written: %2").arg(path, systemError()));
  struct stat database {};
  if (::stat(name.constData(), &database) != 0) throw DbError(QStringLiteral("The database file %1 cannot be read: %2").arg(path, systemError()));
  for (const char* suffix : {"-wal", "-shm"}) {
    const QByteArray side = name + suffix;
    struct stat st {};
    if (::stat(side.constData(), &st) != 0 || ::access(side.constData(), R_OK | W_OK) == 0) continue;
    // Only the owner may change the mode; another user's file is that user's to mend.
    if (st.st_uid != ::geteuid() || ::chmod(side.constData(), database.st_mode & 0777) != 0 ||
        ::access(side.constData(), R_OK | W_OK) != 0)
      throw DbError(QStringLiteral("The file %1 beside the database cannot be written: %2").arg(QFile::decodeName(side), systemError()));
  }
}

}  // namespace db
