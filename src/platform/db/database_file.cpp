#include "platform/db/database_file.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/engine_functions.h"
#include "platform/db/translator.h"

namespace db {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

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

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// One value of an index entry, kept for comparing with the next entry.
struct Cell {
  int type = SQLITE_NULL;
  qint64 integer = 0;
  double real = 0;
  QByteArray bytes;
};

Cell cellOf(sqlite3_stmt* st, int i) {
  Cell c;
  c.type = sqlite3_column_type(st, i);
  if (c.type == SQLITE_INTEGER) c.integer = sqlite3_column_int64(st, i);
  else if (c.type == SQLITE_FLOAT) c.real = sqlite3_column_double(st, i);
  else if (c.type == SQLITE_TEXT) c.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
  else if (c.type == SQLITE_BLOB) c.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
  return c;
}

enum class Order { Binary, NoCase, RTrim, Text };

Order orderOf(const QString& collation) {
  if (collation.compare(QLatin1String("TSQL"), Qt::CaseInsensitive) == 0) return Order::Text;
  if (collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0) return Order::NoCase;
  if (collation.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) == 0) return Order::RTrim;
  return Order::Binary;
}

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareBytes(const QByteArray& a, const QByteArray& b) {
  const int c = std::memcmp(a.constData(), b.constData(), size_t(qMin(a.size(), b.size())));
  return c != 0 ? sign(c) : sign(a.size() - b.size());
}

// The engine's own comparison of two values of an index column: NULL, numbers, texts by the
// column's collation, blobs.
int compareCells(const Cell& a, const Cell& b, Order order) {
  auto rank = [](int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1 : type == SQLITE_TEXT ? 2 : 3; };
  if (rank(a.type) != rank(b.type)) return rank(a.type) - rank(b.type);
  switch (rank(a.type)) {
    case 0: return 0;
    case 1:
      if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return a.integer < b.integer ? -1 : (b.integer < a.integer ? 1 : 0);
      {
        const double x = a.type == SQLITE_INTEGER ? double(a.integer) : a.real, y = b.type == SQLITE_INTEGER ? double(b.integer) : b.real;
        return x < y ? -1 : (y < x ? 1 : 0);
      }
    case 2:
      if (order == Order::Text) return sign(CompareServerText(a.bytes.constData(), int(a.bytes.size()), b.bytes.constData(), int(b.bytes.size())));
      if (order == Order::NoCase) {
        const int n = int(qMin(a.bytes.size(), b.bytes.size()));
        if (const int c = sqlite3_strnicmp(a.bytes.constData(), b.bytes.constData(), n)) return sign(c);
        return sign(a.bytes.size() - b.bytes.size());
      }
      if (order == Order::RTrim) {
        QByteArray x = a.bytes, y = b.bytes;
        while (x.endsWith(' ')) x.chop(1);
        while (y.endsWith(' ')) y.chop(1);
        return compareBytes(x, y);
      }
      [[fallthrough]];
    default:
      return compareBytes(a.bytes, b.bytes);
  }
}

struct IndexColumn {
  QString name;  // empty for an expression
  bool descending = false;
  Order order = Order::Binary;
};

// Runs `each` on the rows of `sql` while it returns true.
void forRows(sqlite3* handle, const QString& sql, const std::function<bool(sqlite3_stmt*)>& each) {
  sqlite3_stmt* st = nullptr;
  const QByteArray text = sql.toUtf8();
  int rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) rc = each(st) ? SQLITE_OK : SQLITE_DONE;
  const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw DbError(message, sql);
}

QString textOf(sqlite3_stmt* st, int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); }

// An index with a column in the order of texts.
struct TextIndex {
  QString name, table, where;  // `where`: the rows a partial index holds
  std::vector<IndexColumn> columns;
  bool expression = false;
  qint64 entries = 1;  // about how many: the engine's statistics, else the table's highest row key
};

std::vector<TextIndex> textIndexes(sqlite3* handle) {
  std::vector<TextIndex> indexes;
  forRows(handle, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"), [&](sqlite3_stmt* st) {
    const QString sql = textOf(st, 2);  // "CREATE INDEX name ON table (columns) WHERE condition"
    const int where = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
    indexes.push_back({textOf(st, 0), textOf(st, 1), where < 0 ? QString() : sql.mid(where), {}, false, 1});
    return true;
  });
  std::vector<TextIndex> onTexts;
  for (TextIndex& index : indexes) {
    bool texts = false;
    forRows(handle, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(index.name)), [&](sqlite3_stmt* st) {
      const int cid = sqlite3_column_int(st, 1);
      IndexColumn c{cid == -1 ? QStringLiteral("rowid") : textOf(st, 2), sqlite3_column_int(st, 3) != 0, orderOf(textOf(st, 4))};
      index.expression = index.expression || cid == -2;
      texts = texts || c.order == Order::Text;
      index.columns.push_back(c);
      return true;
    });
    if (!texts) continue;
    int rc = SQLITE_OK;
    const QByteArray stat = QStringLiteral("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE idx = '%1'")
                                .arg(QString(index.name).replace(QLatin1Char('\''), QLatin1String("''")))
                                .toUtf8();
    std::optional<qint64> entries = integerOf(handle, stat.constData(), &rc);
    if (!entries || *entries <= 0) entries = integerOf(handle, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(index.table)).toUtf8().constData(), &rc);
    index.entries = qMax(qint64(1), entries.value_or(1));
    onTexts.push_back(std::move(index));
  }
  return onTexts;
}

// Whether the index's entries stand in today's order of texts: a release of format 1 that saved
// into a file of format 2 put its entries where its own order has them. The index is read once in
// its stored order, each entry compared with the one before it, as the engine compares them
// (every column of the entry, the row's key too); `read` hears every few thousand entries how many
// are through. An index the walk cannot read by its columns (one on an expression) counts as out
// of order: it is rebuilt unread.
bool inTodaysOrder(sqlite3* handle, const TextIndex& index, const std::function<void(qint64 read)>& read) {
  QStringList names;
  for (const IndexColumn& c : index.columns) names << quoted(c.name);
  const QString walk = QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3%4")
                           .arg(names.join(QLatin1String(", ")), quoted(index.table), quoted(index.name), index.where);
  sqlite3_stmt* probe = nullptr;
  const bool walkable = !index.expression && sqlite3_prepare_v2(handle, walk.toUtf8().constData(), -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (!walkable) return false;
  const std::vector<IndexColumn>& columns = index.columns;
  std::vector<Cell> previous(columns.size()), current(columns.size());
  bool first = true, inOrder = true;
  qint64 entries = 0;
  forRows(handle, walk, [&](sqlite3_stmt* st) {
    for (size_t i = 0; i < columns.size(); ++i) current[i] = cellOf(st, int(i));
    for (size_t i = 0; !first && i < columns.size(); ++i) {
      const int c = compareCells(previous[i], current[i], columns[i].order) * (columns[i].descending ? -1 : 1);
      inOrder = c <= 0;
      if (c != 0) break;
    }
    previous.swap(current);
    first = false;
    if (++entries % 4096 == 0) read(entries);
    return inOrder;
  });
  return inOrder;
}

// Runs `work` on each of `indexes` in turn, telling `progress` how far the pass is; `work` calls
// its second argument with the entries of its index read so far (0 again: no news, a window may
// repaint).
using EntriesRead = std::function<void(qint64)>;
void pass(const FormatStepProgressFn& progress, const QString& step, const std::vector<const TextIndex*>& indexes,
          const std::function<void(const TextIndex&, const EntriesRead&)>& work) {
  FormatStepProgress now{step, 0, int(indexes.size()), 0, 0};
  for (const TextIndex* index : indexes) now.total += index->entries;
  auto tell = [&] {
    if (progress) progress(now);
  };
  tell();
  qint64 base = 0;
  for (const TextIndex* index : indexes) {
    ++now.index;
    tell();
    work(*index, [&](qint64 read) {
      now.done = base + qMin(read, index->entries);
      tell();
    });
    base += index->entries;
    now.done = base;
  }
  tell();
}

const char kStepNote[] = "kavdell_format_step";

// The page cache of the format step, in KiB: with a sort's memory as much again, the step holds
// about twice this beside the program, whatever the size of the file.
constexpr int kStepCacheKiB = 16 * 1024;

// The step's last: what it wrote goes to disk, at the commit and then into the file itself.
FormatStepProgress writingTheFile() { return {QStringLiteral("Writing the file"), 0, 0, 0, 0}; }

}  // namespace

QString MissingFileText(const QString& path) { return QStringLiteral("The database file %1 does not exist.").arg(path); }

// One by one, so that each gets the owner's mode.
void MakePrivateFolders(const QString& dir) {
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

void CreatePrivateFile(const QString& path) {
  MakePrivateFolders(QFileInfo(path).absolutePath());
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

int FormatOf(qint64 applicationId, qint64 userVersion) {
  if (applicationId == kEarlierApplicationId) return int(qBound(qint64(1), userVersion, qint64(0xFFFF)));
  if ((applicationId & ~qint64(0xFFFF)) == ApplicationIdOf(0) && (applicationId & 0xFFFF) >= 3) return int(applicationId & 0xFFFF);
  return 0;
}

QString LaterFormatText(const QString& path, int format) {
  return QStringLiteral("The database file %1 was written by a later version of Kavdell (file format %2; this version reads "
                        "formats up to %3). Open it with that version or a later one.")
      .arg(path, QString::number(format), QString::number(kFormatVersion));
}

namespace {
// The file's format by its marks; DbError for a later one.
int formatOf(Connection& conn) {
  int rc = SQLITE_OK;
  const std::optional<qint64> id = integerOf(conn.handle(), "PRAGMA application_id", &rc);
  const std::optional<qint64> version = integerOf(conn.handle(), "PRAGMA user_version", &rc);
  const int format = FormatOf(id.value_or(0), version.value_or(0));
  if (format > kFormatVersion) throw DbError(LaterFormatText(conn.DataSource(), format));
  return format;
}

// For as long as it lives, `tick` is called every so many steps of the engine's work.
class EngineTicks {
 public:
  EngineTicks(sqlite3* handle, const std::function<void()>& tick) : handle_(handle), tick_(tick) {
    sqlite3_progress_handler(handle_, 100000, &EngineTicks::call, this);
  }
  ~EngineTicks() { sqlite3_progress_handler(handle_, 0, nullptr, nullptr); }

 private:
  static int call(void* self) {
    static_cast<EngineTicks*>(self)->tick_();
    return 0;
  }
  sqlite3* handle_;
  const std::function<void()>& tick_;
};
}  // namespace

bool FormatStepDue(Connection& conn) { return formatOf(conn) < kFormatVersion; }

FormatStepScope::FormatStepScope(Connection& conn) : conn_(conn) {
  conn.BeginTrans();
  try {
    conn.ExecEngine(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (note text)").arg(QLatin1String(kStepNote)));
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  // Sorting a whole index in memory held gigabytes on a large file; through files it holds what
  // the page cache holds. The engine sizes each sort's memory by the page cache, so a small cache
  // keeps the step's memory small (the pages of a step are read once, and written in order).
  int rc = SQLITE_OK;
  cacheSize_ = integerOf(conn.handle(), "PRAGMA cache_size", &rc).value_or(-2000);
  autoCheckpoint_ = integerOf(conn.handle(), "PRAGMA wal_autocheckpoint", &rc).value_or(1000);
  conn.ExecEngine(QStringLiteral("PRAGMA temp_store = FILE"));
  conn.ExecEngine(QStringLiteral("PRAGMA cache_size = -%1").arg(kStepCacheKiB));
  // The commit would copy the step's pages from the write-ahead log into the file at once, for as
  // long as a minute on a large file with no word on the screen: WriteBack does it, shown.
  conn.ExecEngine(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
}

FormatStepScope::~FormatStepScope() {
  const QByteArray sql = "PRAGMA temp_store = MEMORY; PRAGMA cache_size = " + QByteArray::number(cacheSize_) +
                         "; PRAGMA wal_autocheckpoint = " + QByteArray::number(autoCheckpoint_);
  sqlite3_exec(conn_.handle(), sql.constData(), nullptr, nullptr, nullptr);
  // The pages and sorts of the step are of no use to the sign-in that follows: the program goes
  // on from its usual memory, not from the step's.
  sqlite3_db_release_memory(conn_.handle());
  ::malloc_trim(0);
}

void FormatStepScope::WriteBack(const FormatStepProgressFn& progress) {
  const FormatStepProgress now = writingTheFile();
  if (progress) progress(now);
  // On a thread of its own, so that the window is repainted meanwhile. What other workstations
  // still read stays in the log for a later copy, as the engine does after every save.
  sqlite3* handle = conn_.handle();
  auto copy = std::async(std::launch::async, [handle] { sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); });
  while (copy.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    if (progress) progress(now);
}

bool FormatStepUnderWay(sqlite3* handle) {
  int rc = SQLITE_OK;
  const QByteArray sql = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(QLatin1String(kStepNote)).toUtf8();
  return integerOf(handle, sql.constData(), &rc).value_or(0) > 0;
}

QString FormatStepUnderWayText() {
  return QStringLiteral("The database file is being brought up to date for this version of Kavdell by another workstation. "
                        "On a large file this takes several minutes; try again in a few minutes.");
}

void BringFormatUp(Connection& conn, const FormatStepProgressFn& progress) {
  sqlite3* handle = conn.handle();
  // also the note of a step another workstation finished first, or of one that was cut off
  auto removeNote = [&] {
    if (FormatStepUnderWay(handle)) conn.ExecEngine(QStringLiteral("DROP TABLE %1").arg(QLatin1String(kStepNote)));
  };
  const int format = formatOf(conn);
  if (format == kFormatVersion) return removeNote();
  const std::vector<TextIndex> found = textIndexes(handle);
  std::vector<const TextIndex*> all, rebuild;
  for (const TextIndex& index : found) all.push_back(&index);
  if (format < 2) rebuild = all;
  else
    pass(progress, QStringLiteral("Checking the order of the indexes"), all, [&](const TextIndex& index, const EntriesRead& read) {
      if (!inTodaysOrder(handle, index, read)) rebuild.push_back(&index);
    });
  if (!rebuild.empty())
    pass(progress, QStringLiteral("Rebuilding the indexes"), rebuild, [&](const TextIndex& index, const EntriesRead& read) {
      const std::function<void()> tick = [&read] { read(0); };
      const EngineTicks ticks(handle, tick);
      try {
        conn.ExecEngine(QStringLiteral("REINDEX %1").arg(quoted(index.name)));
      } catch (const DbError& e) {
        // Two keys of a unique index that now compare equal (they differ only in what the order ignores).
        throw DbError(QStringLiteral("The indexes of the database file cannot be rebuilt in the order of texts of this version: %1")
                          .arg(e.message));
      }
    });
  removeNote();
  conn.ExecEngine(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
  conn.ExecEngine(QStringLiteral("PRAGMA user_version = %1").arg(kFormatVersion));
  // said before the commit, whose write of a rebuild to disk takes seconds on a large file
  if (progress) progress(writingTheFile());
}

void CheckDatabase(const QString& path) {
  if (QFileInfo(path).size() == 0) throw DbError(QStringLiteral("The database file %1 is empty.").arg(path));
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
  // Other workstations saving at this moment (one restarting the write-ahead log) hold the reader
  // back for an instant: it waits as a statement would, instead of calling the file unreadable.
  if (rc == SQLITE_OK) sqlite3_busy_timeout(handle, Connection::defaultBusyTimeout());
  std::optional<qint64> id, version;
  if (rc == SQLITE_OK) id = integerOf(handle, "PRAGMA application_id", &rc);
  if (rc == SQLITE_OK) version = integerOf(handle, "PRAGMA user_version", &rc);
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
  const int format = FormatOf(id.value_or(0), version.value_or(0));
  if (format == 0) throw DbError(QStringLiteral("The file %1 is not a Kavdell hospital database.").arg(path));
  if (format > kFormatVersion) throw DbError(LaterFormatText(path, format));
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
