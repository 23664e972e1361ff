#include "platform/db/sqlite_engine.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <unordered_set>

#include "platform/db/database_file.h"
#include "platform/db/datetime.h"
#include "platform/db/engine_functions.h"

namespace db {

namespace {

// Another workstation holds the file's lock: one bringing it up to date says so in the file.
QString busyTextOf(sqlite3* h) { return FormatStepUnderWay(h) ? FormatStepUnderWayText() : BusyError::Text(); }

QString errmsg(sqlite3* h) {
  if ((sqlite3_errcode(h) & 0xff) == SQLITE_BUSY) return busyTextOf(h);
  return QString::fromUtf8(sqlite3_errmsg(h));
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY; }

ColKind kindOfDeclared(const char* decl) {
  if (!decl) return ColKind::Auto;
  const QByteArray type = QByteArray(decl).toUpper();
  if (type == "BIT") return ColKind::Bit;
  if (type == "DATETIME") return ColKind::Date;
  if (type.contains("CHAR") || type.contains("TEXT")) return ColKind::Text;
  if (type.startsWith("MONEY") || type.startsWith("SMALLMONEY") || type.startsWith("DECIMAL") || type.startsWith("NUMERIC") ||
      type.startsWith("FLOAT") || type.startsWith("REAL"))
    return ColKind::Number;
  if (type.contains("INT")) return ColKind::Integer;
  return ColKind::Auto;
}

QString fromUtf8(const unsigned char* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// The engine's lock, held while a row's values are read: the reading of each value then finds it
// held instead of taking it again.
class RowHeld {
 public:
  explicit RowHeld(sqlite3_stmt* st) : m_(sqlite3_db_mutex(sqlite3_db_handle(st))) { sqlite3_mutex_enter(m_); }
  ~RowHeld() { sqlite3_mutex_leave(m_); }
  RowHeld(const RowHeld&) = delete;
  RowHeld& operator=(const RowHeld&) = delete;

 private:
  sqlite3_mutex* m_;
};

class SqliteStatement : public EngineStatement {
 public:
  explicit SqliteStatement(sqlite3_stmt* st) : st_(st) {}
  ~SqliteStatement() override { sqlite3_finalize(st_); }

  int columnCount() const override { return sqlite3_column_count(st_); }
  EngineColumn column(int i) const override {
    EngineColumn c;
    c.name = QString::fromUtf8(sqlite3_column_name(st_, i));
    c.declared = kindOfDeclared(sqlite3_column_decltype(st_, i));
    if (const char* t = sqlite3_column_table_name(st_, i)) c.table = QString::fromUtf8(t);
    if (const char* o = sqlite3_column_origin_name(st_, i)) c.origin = QString::fromUtf8(o);
    return c;
  }
  bool readOnly() const override { return sqlite3_stmt_readonly(st_) != 0; }

  void bindNull(int slot) override { sqlite3_bind_null(st_, slot); }
  void bindInteger(int slot, qint64 value) override { sqlite3_bind_int64(st_, slot, value); }
  void bindNumber(int slot, double value) override { sqlite3_bind_double(st_, slot, value); }
  void bindText(int slot, const QString& value) override {
    const QByteArray b = value.toUtf8();
    sqlite3_bind_text(st_, slot, b.constData(), b.size(), SQLITE_TRANSIENT);
  }

  Step step() override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    if (isBusy(rc)) return Step::Busy;
    throw DbError(errmsg(sqlite3_db_handle(st_)));
  }
  QString busyText() const override { return busyTextOf(sqlite3_db_handle(st_)); }

  QVariant value(int i, ColKind kind) override {
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL: return QVariant();
      case SQLITE_INTEGER: return IntegerCellValue(sqlite3_column_int64(st_, i), kind);
      case SQLITE_FLOAT: return FloatCellValue(sqlite3_column_double(st_, i), kind);
      default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return texts_.value(i, text, sqlite3_column_bytes(st_, i), kind);
      }
    }
  }
  // A year report reads millions of values: the engine's lock is taken once for a row, where each
  // value's reading would take it again (a tenth of the reading's time).
  void appendValues(const std::vector<ColKind>& kinds, CellStore& cells) override {
    const RowHeld held(st_);
    EngineStatement::appendValues(kinds, cells);
  }
  bool copiesRows() const override { return true; }
  void copyRow(int columns, RawRows& raw) override {
    const RowHeld held(st_);
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL: raw.addNull(); break;
        case SQLITE_INTEGER: raw.addInteger(sqlite3_column_int64(st_, i)); break;
        case SQLITE_FLOAT: raw.addFloat(sqlite3_column_double(st_, i)); break;
        default: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
          raw.addText(text, sqlite3_column_bytes(st_, i));
        }
      }
    }
  }
  qint64 integer(int i) override { return sqlite3_column_int64(st_, i); }
  void reset() override {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    texts_.Forget();
  }
  void again() override {
    sqlite3_reset(st_);
    texts_.Forget();
  }
  int changes() const override { return sqlite3_changes(sqlite3_db_handle(st_)); }

 private:
  sqlite3_stmt* st_;
  TextCells texts_;
};

// Handles whose reading-only work left rows to be read later: the engine's read-only flag stays
// on until they are read, for turning it off expires every statement, and one still being read
// that then opens a table (the next part of a UNION, a subquery) is aborted.
std::unordered_set<sqlite3*>& readOnlyLeftOn() {
  static std::unordered_set<sqlite3*> handles;
  return handles;
}

// Waiting for another workstation's save: the file's lock is tried again every millisecond or two
// until the busy timeout has passed. (SQLite's own wait sleeps up to 100 ms between tries: a save
// that waits long sleeps through the moments the lock is free and loses it, again and again, to
// saves that came later, so that some waited seconds while the others took a few milliseconds.)
struct BusyWait {
  int msecs = 0;
  QElapsedTimer since;
};
int tryAgainSoon(void* wait, int tries) {
  auto* w = static_cast<BusyWait*>(wait);
  if (tries == 0) w->since.start();
  if (w->since.elapsed() >= w->msecs) return 0;
  sqlite3_sleep(tries < 20 ? 1 : 2);
  return 1;
}

class SqliteEngine : public Engine {
 public:
  explicit SqliteEngine(sqlite3* db) : db_(db) {}
  ~SqliteEngine() override {
    readOnlyLeftOn().erase(db_);
    // Without waiting: while another workstation writes, its own close checkpoints.
    sqlite3_busy_timeout(db_, 0);
    // The planner's statistics follow the hospital as it grows: the engine renews those of the
    // tables this connection searched that have none or have grown much since, reading a bounded
    // sample of each index.
    sqlite3_exec(db_, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }

  sqlite3* handle() const { return db_; }

  QString provider() const override { return QStringLiteral("Kavdell.Embedded"); }
  Dialect dialect() const override { return Dialect::Embedded; }

  std::unique_ptr<EngineStatement> prepare(const QString& sql) override {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      throw DbError(errmsg(db_));
    }
    return std::make_unique<SqliteStatement>(st);
  }

  void exec(const QString& sql) override {
    char* err = nullptr;
    const QByteArray s = sql.toUtf8();
    const int rc = sqlite3_exec(db_, s.constData(), nullptr, nullptr, &err);
    if (isBusy(rc)) {
      sqlite3_free(err);
      throw BusyError(sql, QString(), busyTextOf(db_));
    }
    if (rc != SQLITE_OK) {
      const QString msg = QString::fromUtf8(err ? err : "error");
      sqlite3_free(err);
      throw DbError(msg, sql);
    }
  }

  // A save takes the file's write lock at its BEGIN.
  void begin(bool write) override { exec(write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")); }
  bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
  void setBusyTimeout(int msecs) override {
    wait_.msecs = msecs;
    if (msecs > 0) sqlite3_busy_handler(db_, tryAgainSoon, &wait_);
    else sqlite3_busy_handler(db_, nullptr, nullptr);
  }

  void setReadingOnly(bool on, bool rowsStillRead) override {
    if (on) {
      exec(QStringLiteral("PRAGMA query_only = 1"));
    } else if (rowsStillRead) {
      readOnlyLeftOn().insert(db_);  // writes are allowed again once those rows are read
    } else {
      sqlite3_exec(db_, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }
  }
  void rowsAllRead() override {
    if (readOnlyLeftOn().erase(db_)) sqlite3_exec(db_, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
  }

  std::unique_ptr<TableInfo> describe(const QString& table) override {
    auto info = std::make_unique<TableInfo>();
    info->name = table;
    for (const auto& [name, type] : columns(table)) info->columns.push_back({name, SqlType::fromName(type)});
    if (info->columns.empty()) info.reset();
    return info;
  }

  QString rowKey(const QString&) override { return QStringLiteral("_rowid_"); }
  QString tableText(const QString& table) const override { return QStringLiteral("\"%1\"").arg(table); }

  QString stillHolds(const QString& column, bool isText) const override {
    return QStringLiteral("\"%1\" IS ?%2").arg(column, isText ? QStringLiteral(" COLLATE BINARY") : QString());
  }

  void createOrExtendTable(const QString& createSql) override {
    const int open = createSql.indexOf(QLatin1Char('"'));
    const int close = createSql.indexOf(QLatin1Char('"'), open + 1);
    const QString name = createSql.mid(open + 1, close - open - 1);
    if (!tableExists(name)) {
      exec(createSql);
      return;
    }
    // An existing table gets the columns it lacks; its rows stay as they are. The translated
    // columns are learnt from a scratch table made of the same text, without its auto-numbering:
    // that would leave the connection a temporary number table that hides the database's own.
    const QString scratch = QStringLiteral("kv_schema_probe");
    exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + scratch);
    exec(QStringLiteral("CREATE TEMP TABLE ") + scratch + createSql.mid(close + 1).replace(QLatin1String(" AUTOINCREMENT"), QString()));
    QStringList have;
    for (const auto& c : columns(name)) have << c.first.toLower();
    for (const auto& [col, declared] : columns(scratch)) {
      if (have.contains(col.toLower())) continue;
      const QString type = declared.toUpper();
      const bool text = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("DATE"));
      exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3%4").arg(name, col, type, text ? QStringLiteral(" COLLATE TSQL") : QString()));
    }
    exec(QStringLiteral("DROP TABLE temp.") + scratch);
  }

 private:
  bool tableExists(const QString& name) {
    auto q = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE"));
    q->bindText(1, name);
    return q->step() == EngineStatement::Step::Row;
  }
  // Name and declared type of each column of a table.
  std::vector<std::pair<QString, QString>> columns(const QString& table) {
    std::vector<std::pair<QString, QString>> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))).toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), sql.size(), &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(fromUtf8(sqlite3_column_text(st, 1)), fromUtf8(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    return out;
  }

  sqlite3* db_;
  BusyWait wait_;
};

}  // namespace

std::unique_ptr<Engine> OpenSqliteEngine(const QString& path, bool fresh, int busyTimeout, Connection* conn) {
  sqlite3* db = nullptr;
  const QByteArray p = path.toUtf8();
  if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const QString msg = db ? errmsg(db) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    throw DbError(QStringLiteral("Cannot open the database %1: %2").arg(path, msg));
  }
  auto engine = std::make_unique<SqliteEngine>(db);
  // The set-up below reads the file too: while other workstations save it waits as a save would.
  engine->setBusyTimeout(busyTimeout);
  if (fresh) MarkDatabase(db);
  InstallEngineFunctions(db, conn);
  engine->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
  // A save reported as done survives a power loss.
  engine->exec(QStringLiteral("PRAGMA synchronous=FULL"));
  // The pages a search walks stay in memory between searches, and the sorts of a report never
  // touch the disk. 32 MB a connection: a year's report or a long list fills whatever it is given,
  // and the pages beyond it come from the system's file cache.
  engine->exec(QStringLiteral("PRAGMA cache_size=-32768"));
  engine->exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
  return engine;
}

sqlite3* SqliteHandle(Engine& engine) {
  auto* sqlite = dynamic_cast<SqliteEngine*>(&engine);
  return sqlite ? sqlite->handle() : nullptr;
}

}  // namespace db
