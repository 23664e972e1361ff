#include "platform/db/connection.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/database_file.h"
#include "platform/db/datetime.h"
#include "platform/db/engine_functions.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace db {

// What the engine learnt of a table's declared columns; asked again after a schema change.
class EngineCatalog : public Catalog {
 public:
  explicit EngineCatalog(sqlite3* db) : db_(db) {}
  const TableInfo* table(const QString& engineName) const override {
    const QString key = engineName.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.get();
    auto info = std::make_unique<TableInfo>();
    info->name = engineName;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(engineName).replace(QLatin1Char('"'), QLatin1String("\"\""))).toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), sql.size(), &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString decl = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        info->columns.push_back({name, SqlType::fromName(decl)});
      }
    }
    sqlite3_finalize(st);
    if (info->columns.empty()) info.reset();
    const TableInfo* out = info.get();
    tables_.emplace(key, std::move(info));
    return out;
  }
  void clear() { tables_.clear(); }

 private:
  sqlite3* db_;
  mutable std::unordered_map<QString, std::unique_ptr<TableInfo>> tables_;
};

namespace {

QString errmsg(sqlite3* h) {
  if ((sqlite3_errcode(h) & 0xff) == SQLITE_BUSY) return BusyError::Text();
  return QString::fromUtf8(sqlite3_errmsg(h));
}

// How a result column's values are handed out, decided once per statement: from the type the
// translator gave the column, else from the column's declared type, else from each value.
enum class ColKind : std::uint8_t { Auto, Text, Integer, Number, Bit, Date };

ColKind kindOf(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text: return ColKind::Text;
    case SqlType::Int: case SqlType::BigInt: return ColKind::Integer;
    case SqlType::Money: case SqlType::Decimal: case SqlType::Float: return ColKind::Number;
    case SqlType::Bit: return ColKind::Bit;
    case SqlType::Date: return ColKind::Date;
    default: return ColKind::Auto;
  }
}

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

QVariant cellValue(sqlite3_stmt* st, int i, ColKind kind) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: {
      const qlonglong v = sqlite3_column_int64(st, i);
      if (kind == ColKind::Bit) return v != 0;
      if (kind == ColKind::Number) return double(v);
      return v;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(st, i);
      if (kind == ColKind::Bit) return d != 0;
      return d;
    }
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const int n = sqlite3_column_bytes(st, i);
      if (kind == ColKind::Date || kind == ColKind::Auto) {
        if (auto d = ParseStorageText(text, n)) return *d;
      }
      const QString s = QString::fromUtf8(text, n);
      if (kind == ColKind::Bit) return s.trimmed() == QLatin1String("1") || s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      return s;
    }
  }
}

// A value of the program's own (a date, a Boolean) as the engine keeps it.
QVariant engineValue(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QVariant();
  switch (v.typeId()) {
    case QMetaType::Bool: return qlonglong(v.toBool() ? 1 : 0);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Float: return v.toDouble();
    case QMetaType::QDateTime: return StorageText(v.toDateTime());
    case QMetaType::QDate: return StorageText(WallClock(v.toDate()));
    case QMetaType::LongLong: case QMetaType::Double: case QMetaType::QString: return v;
    default: return v.toString();
  }
}

void bindValue(sqlite3_stmt* st, int idx, const QVariant& value) {
  const QVariant v = engineValue(value);
  if (v.isNull()) { sqlite3_bind_null(st, idx); return; }
  switch (v.typeId()) {
    case QMetaType::LongLong: sqlite3_bind_int64(st, idx, v.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(st, idx, v.toDouble()); return;
    default: {
      const QByteArray b = v.toString().toUtf8();
      sqlite3_bind_text(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
  }
}

struct Stmt {
  sqlite3_stmt* st = nullptr;
  ~Stmt() { sqlite3_finalize(st); }
};

// Binds a literal that needs no conversion, or only a look at its size: the common case of a
// text into a text column long enough, a whole number into a number column. False: convert it.
bool bindAsIs(sqlite3_stmt* st, int idx, const Literal& lit, const ParamConversion& conv) {
  const SqlType::Kind target = conv.active ? conv.target.kind : SqlType::Unknown;
  if (lit.kind == Literal::String) {
    const bool fits = (target == SqlType::Text && (conv.target.length < 0 || lit.text.size() <= conv.target.length)) ||
                      (target == SqlType::Date && IsStorageText(lit.text));
    if (conv.active && !fits) return false;
    const QByteArray b = lit.text.toUtf8();
    sqlite3_bind_text(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
    return true;
  }
  if (lit.kind == Literal::Integer) {
    if (conv.active && !(target == SqlType::BigInt || target == SqlType::Money || target == SqlType::Float ||
                         (target == SqlType::Int && lit.text.size() < 10)))
      return false;
    bool ok = false;
    const qlonglong v = lit.text.toLongLong(&ok);
    if (!ok) return false;
    sqlite3_bind_int64(st, idx, v);
    return true;
  }
  if (lit.kind == Literal::Decimal) {
    if (conv.active && !(target == SqlType::Float || ((target == SqlType::Money || target == SqlType::Decimal) &&
                                                       lit.scale <= conv.target.decimalScale() && lit.precision <= 15)))
      return false;
    sqlite3_bind_double(st, idx, lit.text.toDouble());
    return true;
  }
  return false;
}

// Where the FROM of a translated SELECT's own select list is (not one inside a subquery or a
// quoted name); -1 without one.
int topLevelFrom(const QString& sql) {
  int depth = 0;
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int end = sql.indexOf(c, i + 1);
      if (end < 0) return -1;
      i = end;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (depth == 0 && (c == QLatin1Char('F') || c == QLatin1Char('f')) && i > 0 && sql[i - 1].isSpace() &&
               sql.mid(i, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0 && (i + 4 >= sql.size() || sql[i + 4].isSpace())) {
      return i;
    }
  }
  return -1;
}

}  // namespace

// Appends the statement's current row to `d`.
void appendRow(RecordsetData& d, sqlite3_stmt* st, const std::vector<ColKind>& kinds, bool keyed) {
  const int cols = int(kinds.size());
  for (int i = 0; i < cols; ++i) d.cells.push_back(cellValue(st, i, kinds[size_t(i)]));
  if (keyed) d.rowids.push_back(sqlite3_column_int64(st, cols));
  ++d.rowCount;
}

// The rest of a result, read as it is asked for; the statement is its own (the cache prepares
// another for the next run of the same text).
class EngineRows : public PendingRows {
 public:
  EngineRows(sqlite3_stmt* st, std::vector<ColKind> kinds, bool keyed, QString original)
      : st_(st), kinds_(std::move(kinds)), keyed_(keyed), original_(std::move(original)) {}
  ~EngineRows() override { sqlite3_finalize(st_); }
  bool fetch(RecordsetData& d) override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throw DbError(errmsg(sqlite3_db_handle(st_)), original_);
    appendRow(d, st_, kinds_, keyed_);
    return true;
  }

 private:
  sqlite3_stmt* st_;
  std::vector<ColKind> kinds_;
  bool keyed_;
  QString original_;
};

// One statement of a cached translation, prepared once on this connection.
struct CompiledStatement {
  TranslatedStatement st;
  sqlite3_stmt* stmt = nullptr;  // prepared on first use
  bool busy = false;             // running (a function inside it may run the same text again)
  bool keyed = false;            // rows come with their rowid last: updatable
  QStringList names;
  std::vector<ColKind> kinds;
  QString table;
  QStringList origins;
  std::vector<SqlType> originTypes;
  QByteArray prepared;  // the engine text the statement runs as, once learnt (plain or with its rowid)
  CompiledStatement() = default;
  CompiledStatement(const CompiledStatement&) = delete;
  CompiledStatement& operator=(const CompiledStatement&) = delete;
  ~CompiledStatement() { sqlite3_finalize(stmt); }
};

struct CompiledText {
  std::vector<std::unique_ptr<CompiledStatement>> statements;
  std::vector<ParamConversion> conversions;
  std::vector<int> inlined;
  QStringList inlinedValues;
  quint64 lastUse = 0;
};

// Translations by skeleton (the text without its literals). A skeleton whose translation wrote
// some literals into the text (TOP 5) has one translation per value of those.
struct StatementCache {
  static constexpr size_t kLimit = 600;
  std::unordered_map<QString, std::vector<std::shared_ptr<CompiledText>>> bySkeleton;
  size_t size = 0;
  quint64 clock = 0;

  std::shared_ptr<CompiledText> find(const ScannedText& scan) {
    auto it = bySkeleton.find(scan.skeleton);
    if (it == bySkeleton.end()) return nullptr;
    for (const auto& c : it->second) {
      bool same = true;
      for (int k = 0; k < int(c->inlined.size()) && same; ++k) same = scan.literals[size_t(c->inlined[size_t(k)])].text == c->inlinedValues[k];
      if (same) { c->lastUse = ++clock; return c; }
    }
    return nullptr;
  }
  void add(const QString& skeleton, std::shared_ptr<CompiledText> c) {
    if (size >= kLimit) evict();
    c->lastUse = ++clock;
    bySkeleton[skeleton].push_back(std::move(c));
    ++size;
  }
  // Forgets the least used half.
  void evict() {
    std::vector<quint64> uses;
    for (const auto& [k, v] : bySkeleton) for (const auto& c : v) uses.push_back(c->lastUse);
    std::nth_element(uses.begin(), uses.begin() + long(uses.size() / 2), uses.end());
    const quint64 cut = uses[uses.size() / 2];
    size = 0;
    for (auto it = bySkeleton.begin(); it != bySkeleton.end();) {
      auto& v = it->second;
      v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& c) { return c->lastUse < cut; }), v.end());
      size += v.size();
      it = v.empty() ? bySkeleton.erase(it) : std::next(it);
    }
  }
  void clear() { bySkeleton.clear(); size = 0; }
};

namespace {
// Connections whose reads-only work left rows to be read later: the engine's read-only flag stays
// on until they are read, for turning it off expires every statement, and one still being read
// that then opens a table (the next part of a UNION, a subquery) is aborted.
std::unordered_set<sqlite3*>& readOnlyLeftOn() {
  static std::unordered_set<sqlite3*> handles;
  return handles;
}
}  // namespace

ConnectionPtr Connection::OpenFile(const QString& path, const QString& defaultDatabase, IfMissing ifMissing) {
  ConnectionPtr c(new Connection());
  c->path_ = path;
  c->setDefaultDatabase(defaultDatabase);
  // An unmounted share or a mistyped name must not quietly become a new, empty hospital.
  const bool fresh = !QFileInfo::exists(path);
  if (fresh) {
    if (ifMissing == IfMissing::Fail) throw DbError(MissingFileText(path));
    CreatePrivateFile(path);
  } else {
    CheckWritable(path);
    CheckDatabase(path);
  }
  const QByteArray p = path.toUtf8();
  if (sqlite3_open_v2(p.constData(), &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const QString msg = c->db_ ? errmsg(c->db_) : QStringLiteral("out of memory");
    throw DbError(QStringLiteral("Cannot open the database %1: %2").arg(path, msg));
  }
  if (fresh) MarkDatabase(c->db_);
  c->setBusyTimeout(defaultBusyTimeout());
  c->cache_ = std::make_unique<StatementCache>();
  c->catalog_ = std::make_unique<EngineCatalog>(c->db_);
  InstallEngineFunctions(c->db_, c.get());
  c->ExecEngine(QStringLiteral("PRAGMA journal_mode=WAL"));
  // A save reported as done survives a power loss.
  c->ExecEngine(QStringLiteral("PRAGMA synchronous=FULL"));
  // A hospital's indexes stay in memory between searches (64 MB of pages per workstation), and
  // the sorts of a report never touch the disk.
  c->ExecEngine(QStringLiteral("PRAGMA cache_size=-65536"));
  c->ExecEngine(QStringLiteral("PRAGMA temp_store=MEMORY"));
  return c;
}

ConnectionPtr Connection::Open(const QString& connectionString) {
  QString source, catalog = QStringLiteral("CLINICAL_AREA");
  QStringList extra;
  for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int eq = part.indexOf(QLatin1Char('='));
    const QString key = part.left(eq).trimmed().toLower();
    const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
    if (key == QLatin1String("data source")) source = value;
    else if (key == QLatin1String("initial catalog")) catalog = value;
    else extra << part.trimmed();
  }
  if (source.isEmpty()) throw DbError(QStringLiteral("The connection string names no data source"), connectionString);
  ConnectionPtr c = OpenFile(source, catalog, IfMissing::Fail);
  c->extraKeys_ = extra.join(QLatin1Char(';'));
  return c;
}

Connection::~Connection() {
  if (!db_) return;
  try {
    FinishReading();
  } catch (const std::exception&) {
    // what could not be read is left unread: the rows read stay
  }
  readOnlyLeftOn().erase(db_);
  cache_.reset();  // its prepared statements go before the handle
  // Without waiting: while another workstation writes, its own close checkpoints.
  sqlite3_busy_timeout(db_, 0);
  // The planner's statistics follow the hospital as it grows: the engine renews those of the
  // tables this connection searched that have none or have grown much since, reading a bounded
  // sample of each index.
  sqlite3_exec(db_, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

namespace {
int& defaultBusy() {
  static int msecs = 5000;
  return msecs;
}
Connection::BusyRetryHook& busyRetryHook() {
  static Connection::BusyRetryHook hook;
  return hook;
}
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY; }
}  // namespace

void Connection::setBusyRetryHook(BusyRetryHook hook) { busyRetryHook() = std::move(hook); }

void Connection::setDefaultBusyTimeout(int msecs) { defaultBusy() = msecs; }
int Connection::defaultBusyTimeout() { return defaultBusy(); }

void Connection::setBusyTimeout(int msecs) {
  busyTimeout_ = msecs;
  sqlite3_busy_timeout(db_, msecs);
}

BusyError::BusyError(const QString& stmt) : DbError(Text()) { statement = stmt; }
QString BusyError::Text() { return QStringLiteral("The database is busy; another workstation is saving. Try again."); }

void Connection::setDefaultDatabase(const QString& database) {
  const QString canon = CanonicalDatabase(database);
  if (canon.isEmpty()) throw DbError(QStringLiteral("Unknown database '%1'").arg(database));
  if (canon != defaultDb_ && cache_) cache_->clear();  // unqualified names now mean other tables
  defaultDb_ = canon;
}

void Connection::SchemaChanged() {
  if (cache_) cache_->clear();
  if (catalog_) catalog_->clear();
}

const TableInfo* Connection::Table(const QString& engineName) const { return catalog_->table(engineName); }

QString Connection::ConnectionString() const {
  QString s = QStringLiteral("Provider=Kavdell.Embedded;Data Source=%1;Initial Catalog=%2").arg(path_, defaultDb_);
  if (!extraKeys_.isEmpty()) s += QLatin1Char(';') + extraKeys_;
  return s;
}


void Connection::FinishReading() {
  struct AllowWrites {
    sqlite3* db;
    ~AllowWrites() {
      if (readOnlyLeftOn().erase(db)) sqlite3_exec(db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }
  } allow{db_};
  auto reading = std::move(reading_);
  reading_.clear();
  for (const auto& w : reading)
    if (auto d = w.lock()) d->fetchUpTo(-1);
}

void Connection::ExecEngine(const QString& sql) {
  FinishReading();
  char* err = nullptr;
  const QByteArray s = sql.toUtf8();
  const int rc = sqlite3_exec(db_, s.constData(), nullptr, nullptr, &err);
  if ((rc & 0xff) == SQLITE_BUSY) {
    sqlite3_free(err);
    throw BusyError(sql);
  }
  if (rc != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw DbError(msg, sql);
  }
}

// Nothing of the transaction has run before its BEGIN has the write lock, so trying the BEGIN
// again runs the whole transaction from its start.
void Connection::beginOutermost(const QString& begin) {
  for (int failedTry = 1;; ++failedTry) {
    try {
      ExecEngine(begin);
      ended_ = false;
      return;
    } catch (const BusyError&) {
      if (failedTry >= kBusyTries) throw;
      if (busyRetryHook()) busyRetryHook()(failedTry);
    }
  }
}

// Inside a transaction the engine is never out of one, unless an error (a full disk) made it roll
// the whole transaction back: what follows would then be written on its own.
void Connection::checkNotEnded(const QString& statement) const {
  if (level_ > 0 && sqlite3_get_autocommit(db_))
    throw DbError(QStringLiteral("The save was undone by an earlier error; nothing more of it is written."), statement);
}

int Connection::BeginTrans() {
  checkNotEnded(QString());
  if (level_ == 0) beginOutermost(QStringLiteral("BEGIN IMMEDIATE"));
  else ExecEngine(QStringLiteral("SAVEPOINT kv_trans_%1").arg(level_));
  return ++level_;
}

// A COMMIT or RELEASE that fails leaves the level as it was, so the caller's RollbackTrans undoes
// the transaction and the engine's own reason (a full disk) is what the caller reports.
void Connection::CommitTrans() {
  if (level_ == 0) throw DbError(QStringLiteral("No transaction is active"));
  checkNotEnded(QString());
  if (level_ == 1) {
    try {
      ExecEngine(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
      if (sqlite3_get_autocommit(db_)) {
        // the engine rolled it back itself
        level_ = 0;
        ended_ = true;
      }
      throw;
    }
  } else {
    ExecEngine(QStringLiteral("RELEASE kv_trans_%1").arg(level_ - 1));
  }
  --level_;
}

void Connection::RollbackTrans() {
  if (level_ == 0) {
    if (ended_) {
      ended_ = false;
      return;
    }
    throw DbError(QStringLiteral("No transaction is active"));
  }
  --level_;
  // After an error that made the engine roll back the whole transaction (a full disk), there is
  // nothing left to undo, at any level; the outer levels can only roll back too.
  if (sqlite3_get_autocommit(db_)) return;
  if (level_ == 0) {
    ExecEngine(QStringLiteral("ROLLBACK"));
  } else {
    ExecEngine(QStringLiteral("ROLLBACK TO kv_trans_%1").arg(level_));
    ExecEngine(QStringLiteral("RELEASE kv_trans_%1").arg(level_));
  }
}

Recordset Connection::Execute(const QString& text) {
  checkNotEnded(text);
  FinishReading();
  const ScannedText scan = ScanLiterals(text);
  std::shared_ptr<CompiledText> compiled = cache_->find(scan);
  if (!compiled) {
    Translation tr = Translate(scan, text, defaultDb_, catalog_.get());
    compiled = std::make_shared<CompiledText>();
    bool cacheable = true;
    for (TranslatedStatement& st : tr.statements) {
      cacheable = cacheable && !st.changesSchema;
      auto cs = std::make_unique<CompiledStatement>();
      cs->st = std::move(st);
      // literals written into the text are not bound
      auto& bound = cs->st.bound;
      bound.erase(std::remove_if(bound.begin(), bound.end(),
                                 [&](int slot) { return std::find(tr.inlined.begin(), tr.inlined.end(), slot) != tr.inlined.end(); }),
                  bound.end());
      compiled->statements.push_back(std::move(cs));
    }
    compiled->conversions = std::move(tr.conversions);
    std::sort(tr.inlined.begin(), tr.inlined.end());
    tr.inlined.erase(std::unique(tr.inlined.begin(), tr.inlined.end()), tr.inlined.end());
    compiled->inlined = tr.inlined;
    for (int slot : tr.inlined) compiled->inlinedValues << scan.literals[size_t(slot)].text.toString();
    if (cacheable) cache_->add(scan.skeleton, compiled);
  }
  Recordset last;
  recordsAffected_ = 0;
  for (const auto& cs : compiled->statements) {
    Recordset rs = cs->st.isProcedure ? runProcedure(cs->st.call, scan.literals, text)
                                      : runStatement(*cs, compiled->conversions, scan.literals, text);
    if (cs->st.changesSchema) SchemaChanged();
    if (rs.IsOpen()) last = rs;
  }
  return last;
}

// While it lives, the engine refuses every write on the connection (nested, the outermost one
// decides).
class Connection::ReadingOnly {
 public:
  explicit ReadingOnly(Connection& c) : c_(c), outer_(c.readingOnly_) {
    if (outer_) return;
    c_.ExecEngine(QStringLiteral("PRAGMA query_only = 1"));
    c_.readingOnly_ = true;
  }
  ~ReadingOnly() {
    if (outer_) return;
    c_.readingOnly_ = false;
    for (const auto& w : c_.reading_) {
      if (auto d = w.lock(); d && d->pending) {
        readOnlyLeftOn().insert(c_.db_);  // writes are allowed again once those rows are read
        return;
      }
    }
    sqlite3_exec(c_.db_, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
  }
  ReadingOnly(const ReadingOnly&) = delete;
  ReadingOnly& operator=(const ReadingOnly&) = delete;

 private:
  Connection& c_;
  const bool outer_;
};

Recordset Connection::ExecuteReadOnly(const QString& text) {
  ReadingOnly reading(*this);
  return Execute(text);
}

// Undoes a failed procedure: its own transaction, or its savepoint in the caller's. After an error
// that made the engine roll back the whole transaction there is nothing left to undo.
void Connection::undoProcedure(bool own, const QString& savepoint) {
  if (sqlite3_get_autocommit(db_)) return;
  if (own) {
    ExecEngine(QStringLiteral("ROLLBACK"));
  } else {
    ExecEngine(QStringLiteral("ROLLBACK TO ") + savepoint);
    ExecEngine(QStringLiteral("RELEASE ") + savepoint);
  }
}

Recordset Connection::runProcedure(const ProcedureCall& call, const std::vector<Literal>& literals, const QString& original) {
  const Registry::Procedure* proc = Registry::procedure(call.database, call.name);
  if (!proc) throw DbError(QStringLiteral("Could not find stored procedure '%1..%2'").arg(call.database, call.name), original);
  // A procedure that only reads takes no write lock, so it never waits for another workstation's
  // save (the polls run every second).
  std::optional<ReadingOnly> reading;
  if (proc->readsOnly) reading.emplace(*this);
  const Args args(call.argsWith(literals));
  // A procedure is atomic on its own, and joins the caller's transaction when there is one.
  const bool own = level_ == 0;
  const QString sp = QStringLiteral("kv_proc_%1").arg(++savepointSeq_);
  if (own) beginOutermost(proc->readsOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
  else ExecEngine(QStringLiteral("SAVEPOINT ") + sp);
  const int savedLevel = level_;
  if (own) level_ = 1;
  // The rows a reading procedure returns may be read later (FetchLater): its read transaction
  // ends as they are read to the end.
  const bool rowsLater = own && proc->readsOnly;
  const bool savedLater = readingProcedure_;
  readingProcedure_ = rowsLater;
  try {
    Recordset rs = proc->fn(*this, args);
    level_ = savedLevel;
    readingProcedure_ = savedLater;
    if (rowsLater) {
      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw DbError(errmsg(db_), original);
    } else if (own) {
      ExecEngine(QStringLiteral("COMMIT"));
    } else {
      ExecEngine(QStringLiteral("RELEASE ") + sp);
    }
    return rs;
  } catch (const DbError& e) {
    level_ = savedLevel;
    readingProcedure_ = savedLater;
    undoProcedure(own, sp);
    if (e.statement == original) throw;
    throw DbError(e.message, original);
  } catch (const std::exception& e) {
    level_ = savedLevel;
    readingProcedure_ = savedLater;
    undoProcedure(own, sp);
    throw DbError(QString::fromUtf8(e.what()), original);
  }
}

namespace {
Connection::StatementWatcher& watcher() {
  static Connection::StatementWatcher w;
  return w;
}
}  // namespace

void Connection::WatchStatements(StatementWatcher w) { watcher() = std::move(w); }

// Prepares the statement and learns its result's columns; rows of one table come with their rowid
// so they can be written back.
void Connection::prepare(CompiledStatement& cs, sqlite3_stmt** out, const QString& original) {
  // Prepared again after a result read later took the statement along: what was learnt of its
  // columns holds, so it is prepared once, as it ran.
  if (!cs.prepared.isEmpty() && !cs.st.changesSchema) {
    if (sqlite3_prepare_v2(db_, cs.prepared.constData(), cs.prepared.size(), out, nullptr) == SQLITE_OK) return;
    sqlite3_finalize(*out);
    *out = nullptr;
    cs.prepared.clear();
  }
  const QByteArray text = cs.st.sql.toUtf8();
  Stmt plain;
  if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &plain.st, nullptr) != SQLITE_OK) throw DbError(errmsg(db_), original);
  if (watcher()) watcher()(*this, cs.st.sql, original);
  const int cols = sqlite3_column_count(plain.st);
  cs.names.clear();
  cs.kinds.clear();
  cs.origins.clear();
  cs.originTypes.clear();
  cs.table.clear();
  cs.keyed = false;
  const bool typed = int(cs.st.columns.size()) == cols;
  for (int i = 0; i < cols; ++i) {
    cs.names << QString::fromUtf8(sqlite3_column_name(plain.st, i));
    const ColKind k = typed ? kindOf(cs.st.columns[size_t(i)]) : ColKind::Auto;
    cs.kinds.push_back(k != ColKind::Auto ? k : kindOfDeclared(sqlite3_column_decltype(plain.st, i)));
  }
  if (cols > 0 && sqlite3_stmt_readonly(plain.st)) {
    const char* t0 = sqlite3_column_table_name(plain.st, 0);
    bool oneTable = t0 != nullptr;
    for (int i = 1; oneTable && i < cols; ++i) {
      const char* ti = sqlite3_column_table_name(plain.st, i);
      oneTable = ti && qstrcmp(ti, t0) == 0;
    }
    const QString up = cs.st.sql.toUpper();
    if (oneTable && up.startsWith(QLatin1String("SELECT ")) && !up.contains(QLatin1String(" DISTINCT ")) &&
        !up.contains(QLatin1String(" GROUP BY ")) && !up.contains(QLatin1String(" UNION "))) {
      // the rowid goes last, so that ORDER BY 1 still means the first column
      const int from = topLevelFrom(cs.st.sql);
      const QByteArray withKey = (cs.st.sql.left(from) + QStringLiteral(", _rowid_ AS kv__rowid ") + cs.st.sql.mid(from)).toUtf8();
      sqlite3_stmt* keyed = nullptr;
      if (from > 0 && sqlite3_prepare_v2(db_, withKey.constData(), withKey.size(), &keyed, nullptr) == SQLITE_OK) {
        cs.table = QString::fromUtf8(t0);
        const TableInfo* info = catalog_->table(cs.table);
        for (int i = 0; i < cols; ++i) {
          const char* o = sqlite3_column_origin_name(plain.st, i);
          cs.origins << (o ? QString::fromUtf8(o) : QString());
          const ColumnInfo* c = (o && info) ? info->column(cs.origins.last()) : nullptr;
          cs.originTypes.push_back(c ? c->type : SqlType());
        }
        cs.keyed = true;
        cs.prepared = withKey;
        *out = keyed;
        return;
      }
      sqlite3_finalize(keyed);
    }
  }
  cs.prepared = text;
  *out = plain.st;
  plain.st = nullptr;
}

Recordset Connection::runStatement(CompiledStatement& cs, const std::vector<ParamConversion>& conversions,
                                   const std::vector<Literal>& literals, const QString& original) {
  // A statement already running (a function inside it runs the same text) gets a copy of its own.
  std::unique_ptr<CompiledStatement> spare;
  CompiledStatement* run = &cs;
  if (cs.busy || cs.st.changesSchema) {
    spare = std::make_unique<CompiledStatement>();
    spare->st = cs.st;
    run = spare.get();
  }
  if (!run->stmt) prepare(*run, &run->stmt, original);
  sqlite3_stmt* st = run->stmt;
  struct Running {
    CompiledStatement* cs;
    ~Running() {
      if (cs->stmt) {
        sqlite3_reset(cs->stmt);
        sqlite3_clear_bindings(cs->stmt);
      }
      cs->busy = false;
    }
  } running{run};
  run->busy = true;

  for (int slot : run->st.bound) {
    const Literal& lit = literals[size_t(slot)];
    const ParamConversion& conv = conversions[size_t(slot)];
    if (bindAsIs(st, slot + 1, lit, conv)) continue;
    QVariant value = LiteralValue(lit);
    if (conv.active) {
      try {
        value = ConvertTo(value, LiteralType(lit), conv.target, conv.fit, conv.fit == Fit::Store ? &conv.where : nullptr);
      } catch (const DbError& e) {
        throw DbError(e.message, original);
      }
    }
    bindValue(st, slot + 1, value);
  }

  const int cols = run->names.size();
  if (cols == 0) {
    int rc = sqlite3_step(st);
    // A statement that is its own transaction wrote nothing when it met the lock: it tries again.
    for (int failedTry = 1; isBusy(rc) && failedTry < kBusyTries && sqlite3_get_autocommit(db_); ++failedTry) {
      if (busyRetryHook()) busyRetryHook()(failedTry);
      sqlite3_reset(st);
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw DbError(errmsg(db_), original);
    recordsAffected_ += sqlite3_changes(db_);
    return Recordset();
  }
  auto data = std::make_shared<RecordsetData>();
  const bool outsideWrites = level_ == 0 || (readingProcedure_ && level_ == 1);
  const int firstRows = fetchLater_ > 0 && outsideWrites && sqlite3_stmt_readonly(st) ? fetchLater_ : -1;
  for (;;) {
    if (firstRows >= 0 && data->rowCount >= firstRows) {
      data->pending = std::make_unique<EngineRows>(st, run->kinds, run->keyed, original);
      run->stmt = nullptr;
      reading_.push_back(data);
      break;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw DbError(errmsg(db_), original);
    appendRow(*data, st, run->kinds, run->keyed);
  }
  data->names = run->names;
  if (run->keyed) {
    data->table = run->table;
    data->originColumns = run->origins;
    data->originTypes = run->originTypes;
  }
  data->open = true;
  data->conn = weak_from_this();
  return Recordset(data);
}

// Writes the changed fields of the current row, on the condition that the row still holds what
// was read: another workstation's save in between is never silently overwritten.
void Connection::updateRow(RecordsetData& d) {
  if (d.dirty.empty()) return;
  FinishReading();
  if (d.table.isEmpty() || d.rowids.empty()) throw DbError(QStringLiteral("The recordset cannot be updated"));
  QStringList sets, checks;
  std::vector<QVariant> setValues, checkValues;
  for (int c : d.dirty) {
    const QString origin = d.originColumns.value(c);
    if (origin.isEmpty()) throw DbError(QStringLiteral("Field '%1' cannot be updated").arg(d.names.value(c)));
    sets << QStringLiteral("\"%1\" = ?").arg(origin);
    const ColumnName column{d.table, origin};
    setValues.push_back(ConvertTo(engineValue(d.cell(d.pos, c)), SqlType(), d.originTypes.at(size_t(c)), Fit::Store, &column));
  }
  const bool haveOriginal = d.originalPos == d.pos && int(d.original.size()) == d.names.size();
  for (int c = 0; haveOriginal && c < d.names.size(); ++c) {
    const QString origin = d.originColumns.value(c);
    if (origin.isEmpty()) continue;
    checks << QStringLiteral("\"%1\" IS ?%2").arg(origin, d.originTypes.at(size_t(c)).isText() ? QStringLiteral(" COLLATE BINARY") : QString());
    checkValues.push_back(d.original[size_t(c)]);
  }
  const QByteArray sql = (db::Sql(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = ?"),
        db::SqlText::Trusted(d.table), db::SqlText::Trusted(sets.join(QStringLiteral(", ")))) +
                          (checks.isEmpty() ? QString() : QStringLiteral(" AND ") + checks.join(QStringLiteral(" AND "))))
                             .toUtf8();
  Stmt s;
  if (sqlite3_prepare_v2(db_, sql.constData(), sql.size(), &s.st, nullptr) != SQLITE_OK) throw DbError(errmsg(db_), QString::fromUtf8(sql));
  int idx = 1;
  for (const QVariant& v : setValues) bindValue(s.st, idx++, v);
  sqlite3_bind_int64(s.st, idx++, d.rowids[size_t(d.pos)]);
  for (const QVariant& v : checkValues) bindValue(s.st, idx++, v);
  if (sqlite3_step(s.st) != SQLITE_DONE) throw DbError(errmsg(db_), QString::fromUtf8(sql));
  if (sqlite3_changes(db_) != 1)
    throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
  d.dirty.clear();
  d.originalPos = -1;
}

void ApplySchema(Connection& conn) {
  conn.BeginTrans();
  try {
    std::vector<TranslatedStatement> tables, others;
    for (const QString& ddl : Registry::schema()) {
      for (auto& st : Translate(ddl, QStringLiteral("CLINICAL_AREA"))) {
        (st.sql.startsWith(QLatin1String("CREATE TABLE")) ? tables : others).push_back(std::move(st));
      }
    }
    for (const TranslatedStatement& st : tables) {
      const int open = st.sql.indexOf(QLatin1Char('"'));
      const int close = st.sql.indexOf(QLatin1Char('"'), open + 1);
      const QString name = st.sql.mid(open + 1, close - open - 1);
      sqlite3_stmt* q = nullptr;
      const QByteArray qs = "SELECT 1 FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE";
      sqlite3_prepare_v2(conn.handle(), qs.constData(), -1, &q, nullptr);
      const QByteArray nb = name.toUtf8();
      sqlite3_bind_text(q, 1, nb.constData(), nb.size(), SQLITE_TRANSIENT);
      const bool exists = sqlite3_step(q) == SQLITE_ROW;
      sqlite3_finalize(q);
      if (!exists) {
        conn.ExecEngine(st.sql);
        continue;
      }
      // An existing table gets the columns it lacks; its rows stay as they are.
      const QString scratch = QStringLiteral("kv_schema_probe");
      conn.ExecEngine(QStringLiteral("DROP TABLE IF EXISTS temp.") + scratch);
      // Without its auto-numbering: that would leave the connection a temporary number table that
      // hides the database's own.
      conn.ExecEngine(QStringLiteral("CREATE TEMP TABLE ") + scratch +
                      st.sql.mid(close + 1).replace(QLatin1String(" AUTOINCREMENT"), QString()));
      auto columns = [&](const QString& table) {
        QStringList out;
        sqlite3_stmt* p = nullptr;
        const QByteArray ps = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
        sqlite3_prepare_v2(conn.handle(), ps.constData(), -1, &p, nullptr);
        while (sqlite3_step(p) == SQLITE_ROW)
          out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p, 1))) + QLatin1Char('\t') +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p, 2)));
        sqlite3_finalize(p);
        return out;
      };
      QStringList have;
      for (const QString& c : columns(name)) have << c.section(QLatin1Char('\t'), 0, 0).toLower();
      for (const QString& c : columns(scratch)) {
        const QString col = c.section(QLatin1Char('\t'), 0, 0);
        const QString type = c.section(QLatin1Char('\t'), 1).toUpper();
        if (have.contains(col.toLower())) continue;
        const bool text = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("DATE"));
        conn.ExecEngine(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3%4").arg(name, col, type, text ? QStringLiteral(" COLLATE TSQL") : QString()));
      }
      conn.ExecEngine(QStringLiteral("DROP TABLE temp.") + scratch);
    }
    for (const TranslatedStatement& st : others) {
      QString sql = st.sql;
      if (sql.startsWith(QLatin1String("CREATE TRIGGER "))) sql.insert(15, QStringLiteral("IF NOT EXISTS "));
      else if (sql.startsWith(QLatin1String("CREATE INDEX "))) sql.insert(13, QStringLiteral("IF NOT EXISTS "));
      else if (sql.startsWith(QLatin1String("CREATE UNIQUE INDEX "))) sql.insert(20, QStringLiteral("IF NOT EXISTS "));
      conn.ExecEngine(sql);
    }
    conn.CommitTrans();
    conn.SchemaChanged();
  } catch (...) {
    conn.RollbackTrans();
    conn.SchemaChanged();
    throw;
  }
}

void RunSeeds(Connection& conn) {
  conn.BeginTrans();
  try {
    for (const Registry::Seed& s : Registry::seeds()) s.fn(conn);
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

}  // namespace db
