#include "platform/db/connection.h"

#include <malloc.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/database_file.h"
#include "platform/db/datetime.h"
#include "platform/db/pg_engine.h"
#include "platform/db/registry.h"
#include "platform/db/sqlite_engine.h"
#include "platform/db/statement.h"
#include "platform/db/unstorable_text.h"

namespace db {

// What the engine learnt of a table's declared columns; asked again after a schema change.
class EngineCatalog : public Catalog {
 public:
  explicit EngineCatalog(Engine& engine) : engine_(engine) {}
  const TableInfo* table(const QString& engineName) const override {
    const QString key = engineName.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.get();
    return tables_.emplace(key, engine_.describe(engineName)).first->second.get();
  }
  void clear() { tables_.clear(); }

 private:
  Engine& engine_;
  mutable std::unordered_map<QString, std::unique_ptr<TableInfo>> tables_;
};

namespace {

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

void bindValue(EngineStatement& st, int idx, const QVariant& value) {
  const QVariant v = engineValue(value);
  if (v.isNull()) { st.bindNull(idx); return; }
  switch (v.typeId()) {
    case QMetaType::LongLong: st.bindInteger(idx, v.toLongLong()); return;
    case QMetaType::Double: st.bindNumber(idx, v.toDouble()); return;
    default: st.bindText(idx, v.toString());
  }
}

// Binds a literal that needs no conversion, or only a look at its size: the common case of a
// text into a text column long enough, a whole number into a number column. False: convert it.
bool bindAsIs(EngineStatement& st, int idx, const Literal& lit, const ParamConversion& conv) {
  const SqlType::Kind target = conv.active ? conv.target.kind : SqlType::Unknown;
  if (lit.kind == Literal::String) {
    const bool fits = (target == SqlType::Text && (conv.target.length < 0 || lit.text.size() <= conv.target.length)) ||
                      (target == SqlType::Date && IsStorageText(lit.text));
    if (conv.active && !fits) return false;
    st.bindText(idx, lit.text.toString());
    return true;
  }
  if (lit.kind == Literal::Integer) {
    if (conv.active && !(target == SqlType::BigInt || target == SqlType::Money || target == SqlType::Float ||
                         (target == SqlType::Int && lit.text.size() < 10)))
      return false;
    bool ok = false;
    const qlonglong v = lit.text.toLongLong(&ok);
    if (!ok) return false;
    st.bindInteger(idx, v);
    return true;
  }
  if (lit.kind == Literal::Decimal) {
    if (conv.active && !(target == SqlType::Float || ((target == SqlType::Money || target == SqlType::Decimal) &&
                                                       lit.scale <= conv.target.decimalScale() && lit.precision <= 15)))
      return false;
    st.bindNumber(idx, lit.text.toDouble());
    return true;
  }
  return false;
}

// A result column's name as the statement wrote it: the server hands names back folded to lower
// case, where the program shows them (a list's headings come from its aliases).
// Empty when the statement does not write the name.
QString spelledAsWritten(const QString& name, const QString& original) {
  if (name.isEmpty()) return name;
  for (int at = original.indexOf(name, 0, Qt::CaseInsensitive); at >= 0; at = original.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    const auto edge = [&](int i) { return i < 0 || i >= original.size() || !(original[i].isLetterOrNumber() || original[i] == QLatin1Char('_')); };
    if (edge(at - 1) && edge(at + int(name.size()))) return original.mid(at, name.size());
  }
  return QString();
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

// The engine's failure, named by the statement the program sent.
[[noreturn]] void rethrowFor(const DbError& e, const QString& original) {
  if (const auto* busy = dynamic_cast<const BusyError*>(&e)) {
    BusyError named(*busy);
    named.statement = original;
    throw named;
  }
  if (const auto* unknown = dynamic_cast<const UnknownOutcomeError*>(&e)) throw UnknownOutcomeError(unknown->mark, original);
  if (dynamic_cast<const ConflictError*>(&e)) throw ConflictError(original);
  throw DbError(e.message, original);
}

// Steps to the next row; false at the end. A busy engine is the busy message.
bool nextRow(EngineStatement& st, const QString& original) {
  try {
    switch (st.step()) {
      case EngineStatement::Step::Row: return true;
      case EngineStatement::Step::Done: return false;
      case EngineStatement::Step::Busy: throw BusyError(original, st.lockHolder(), st.busyText());
      case EngineStatement::Step::Conflict: throw ConflictError(original);
    }
  } catch (const BusyError&) {
    throw;
  } catch (const ConflictError&) {
    throw;
  } catch (const DbError& e) {
    rethrowFor(e, original);
  }
  return false;
}

}  // namespace

// Appends the statement's current row to `d`.
void appendRow(RecordsetData& d, EngineStatement& st, const std::vector<ColKind>& kinds, bool keyed) {
  st.appendValues(kinds, d.cells);
  if (keyed) d.rowids.push_back(st.integer(int(kinds.size())));
  ++d.rowCount;
}

// A result read ahead is made on its reading thread and let go of on the holder's: with a heap per
// thread (the C library's default) what one thread lets go of stays in the other's, and the
// program grows by the rows it has let go of. Every thread takes from one heap.
[[maybe_unused]] const bool kOneHeap = mallopt(M_ARENA_MAX, 1) == 1;

// Rows read on a thread of their own while the holder works on those it has taken, at most
// `limit` ahead of it. The engine is the thread's while it reads a row: whatever else would use
// the engine meanwhile waits on `engineInUse` (a setting) or takes every row first (a statement).
// Where the engine's rows can be copied out as it holds them, one thread steps and copies and
// another makes the copies into values: stepping is most of a long reading, and neither then
// waits for the other.
class RowsAhead {
 public:
  // Each row stepped to and made into values on one thread.
  RowsAhead(int limit, std::shared_ptr<std::mutex> engineInUse, std::function<bool(RecordsetData&)> readRow)
      : limit_(std::max(limit, kBatchRows)), engineInUse_(std::move(engineInUse)), readRow_(std::move(readRow)) {
    threads_.emplace_back([this] { run(); });
  }
  // `copyRow` steps to the next row and copies it (false at the end); `makeRows` makes copied rows
  // into values, on a thread of its own.
  RowsAhead(int limit, std::shared_ptr<std::mutex> engineInUse, std::function<bool(RawRows&)> copyRow,
            std::function<void(const RawRows&, RecordsetData&)> makeRows)
      : limit_(std::max(limit, kBatchRows)), engineInUse_(std::move(engineInUse)), copyRow_(std::move(copyRow)),
        makeRows_(std::move(makeRows)) {
    threads_.emplace_back([this] { copy(); });
    threads_.emplace_back([this] { make(); });
  }
  ~RowsAhead() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;

  // Moves the next row into `d`; false at the end. The reading's failure is thrown where it came.
  bool take(RecordsetData& d) {
    while (!current_ || next_ == current_->rows.rowCount) {
      if (current_ && current_->last) {
        if (current_->error) std::rethrow_exception(current_->error);
        return false;
      }
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return !queue_.empty(); });
      current_ = std::move(queue_.front());
      queue_.pop_front();
      queued_ -= current_->rows.rowCount;
      next_ = 0;
      lock.unlock();
      cv_.notify_all();
    }
    const size_t cols = current_->columns;
    for (size_t c = 0, at = size_t(next_) * cols; c < cols; ++c) d.cells.push_back(std::move(current_->rows.cells[at + c]));
    if (!current_->rows.rowids.empty()) d.rowids.push_back(current_->rows.rowids[size_t(next_)]);
    ++d.rowCount;
    ++next_;
    return true;
  }

 private:
  static constexpr int kBatchRows = 256;
  static constexpr size_t kCopiesAhead = 4;  // batches copied and not yet made into values
  struct Batch {
    RecordsetData rows;
    size_t columns = 0;
    bool last = false;
    std::exception_ptr error;
  };
  struct Copied {
    RawRows values;
    bool last = false;
    std::exception_ptr error;
  };

  // Steps to up to a batch of rows, each with the engine held; the batch is the last at the end
  // of the result or at the reading's failure.
  template <typename B, typename F>
  bool fill(B& batch, F&& readOne) {
    bool more = true;
    try {
      for (int rows = 0; more && rows < kBatchRows;) {
        if (stop_) return false;
        std::lock_guard engine(*engineInUse_);
        more = readOne();
        if (more) ++rows;
      }
    } catch (...) {
      batch.error = std::current_exception();
      more = false;
    }
    batch.last = !more;
    return true;
  }

  // Hands a batch of values to the holder and waits until it wants more; false once no more come.
  bool deliver(std::unique_ptr<Batch> batch) {
    const bool more = !batch->last;
    std::unique_lock lock(m_);
    queued_ += batch->rows.rowCount;
    queue_.push_back(std::move(batch));
    cv_.notify_all();
    if (!more) return false;
    cv_.wait(lock, [&] { return stop_ || queued_ < limit_; });
    return !stop_;
  }

  void run() {
    for (;;) {
      auto batch = std::make_unique<Batch>();
      const bool went = fill(*batch, [&] {
        const size_t cells = batch->rows.cells.size();
        const bool more = readRow_(batch->rows);
        if (more && batch->columns == 0) batch->columns = batch->rows.cells.size() - cells;
        return more;
      });
      if (!went || !deliver(std::move(batch))) return;
    }
  }

  void copy() {
    for (;;) {
      auto copied = std::make_unique<Copied>();
      if (!fill(*copied, [&] { return copyRow_(copied->values); })) return;
      const bool more = !copied->last;
      std::unique_lock lock(m_);
      copies_.push_back(std::move(copied));
      cv_.notify_all();
      if (!more) return;
      cv_.wait(lock, [&] { return stop_ || copies_.size() < kCopiesAhead; });
      if (stop_) return;
    }
  }

  void make() {
    for (;;) {
      std::unique_ptr<Copied> copied;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return stop_ || !copies_.empty(); });
        if (stop_) return;
        copied = std::move(copies_.front());
        copies_.pop_front();
      }
      cv_.notify_all();
      auto batch = std::make_unique<Batch>();
      batch->last = copied->last;
      batch->error = copied->error;
      try {
        makeRows_(copied->values, batch->rows);
        if (batch->rows.rowCount > 0) batch->columns = batch->rows.cells.size() / size_t(batch->rows.rowCount);
      } catch (...) {
        // the rows made so far go to the holder and the failure after them; the copying stops
        batch->error = std::current_exception();
        batch->last = true;
        {
          std::lock_guard lock(m_);
          stop_ = true;
        }
        cv_.notify_all();
      }
      copied.reset();
      if (!deliver(std::move(batch))) return;
    }
  }

  const int limit_;
  std::shared_ptr<std::mutex> engineInUse_;
  std::function<bool(RecordsetData&)> readRow_;
  std::function<bool(RawRows&)> copyRow_;
  std::function<void(const RawRows&, RecordsetData&)> makeRows_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<Copied>> copies_;
  std::deque<std::unique_ptr<Batch>> queue_;
  int queued_ = 0;
  std::atomic<bool> stop_ = false;
  std::unique_ptr<Batch> current_;  // the holder's
  int next_ = 0;
  std::vector<std::thread> threads_;
};

// The rest of a result, read as it is asked for; the statement is its own (the cache prepares
// another for the next run of the same text). `engineInUse` is null for a statement that may not
// be read on another thread (it runs the program's own functions, which use the connection).
class EngineRows : public PendingRows {
 public:
  EngineRows(std::unique_ptr<EngineStatement> st, std::vector<ColKind> kinds, bool keyed, QString original,
             std::shared_ptr<std::mutex> engineInUse)
      : st_(std::move(st)), kinds_(std::move(kinds)), keyed_(keyed), original_(std::move(original)), engineInUse_(std::move(engineInUse)) {}
  bool fetch(RecordsetData& d) override { return ahead_ ? ahead_->take(d) : readRow(d); }
  void readAhead(int rows) override {
    if (!engineInUse_ || ahead_) return;
    if (st_->copiesRows())
      ahead_ = std::make_unique<RowsAhead>(
          rows, engineInUse_, [this](RawRows& raw) { return copyRow(raw); }, [this](const RawRows& raw, RecordsetData& d) { makeRows(raw, d); });
    else
      ahead_ = std::make_unique<RowsAhead>(rows, engineInUse_, [this](RecordsetData& d) { return readRow(d); });
  }

 private:
  bool readRow(RecordsetData& d) {
    if (!nextRow(*st_, original_)) return false;
    appendRow(d, *st_, kinds_, keyed_);
    return true;
  }
  bool copyRow(RawRows& raw) {
    if (!nextRow(*st_, original_)) return false;
    st_->copyRow(int(rowWidth()), raw);
    return true;
  }
  // A row's columns as copied: the values, then the row key of an updatable result.
  size_t rowWidth() const { return kinds_.size() + (keyed_ ? 1 : 0); }
  // The copied rows' values, as appendRow makes them of the statement's row.
  void makeRows(const RawRows& raw, RecordsetData& d) {
    for (size_t at = 0; at < raw.size(); at += rowWidth()) {
      for (size_t c = 0; c < kinds_.size(); ++c) d.cells.push_back(raw.value(at + c, kinds_[c], copiedTexts_, int(c)));
      if (keyed_) d.rowids.push_back(raw.integer(at + kinds_.size()));
      ++d.rowCount;
    }
  }
  std::unique_ptr<EngineStatement> st_;
  std::vector<ColKind> kinds_;
  bool keyed_;
  QString original_;
  std::shared_ptr<std::mutex> engineInUse_;
  TextCells copiedTexts_;  // the making thread's
  std::unique_ptr<RowsAhead> ahead_;  // goes first: its threads read the statement
};

// One statement of a cached translation, prepared once on this connection.
struct CompiledStatement {
  TranslatedStatement st;
  std::unique_ptr<EngineStatement> stmt;  // prepared on first use
  bool busy = false;             // running (a function inside it may run the same text again)
  bool keyed = false;            // rows come with their row key last: updatable
  bool callsProgram = false;     // runs one of the program's own functions
  QStringList names;
  std::vector<ColKind> kinds;
  QString table;
  QStringList origins;
  std::vector<SqlType> originTypes;
  QString prepared;  // the engine text the statement runs as, once learnt (plain or with its row key)
  CompiledStatement() = default;
  CompiledStatement(const CompiledStatement&) = delete;
  CompiledStatement& operator=(const CompiledStatement&) = delete;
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
  c->engine_ = OpenSqliteEngine(path, fresh, defaultBusyTimeout(), c.get());
  c->setBusyTimeout(defaultBusyTimeout());
  c->cache_ = std::make_unique<StatementCache>();
  c->catalog_ = std::make_unique<EngineCatalog>(*c->engine_);
  return c;
}

ConnectionPtr Connection::OpenServer(const QString& uri, const QString& defaultDatabase) {
  ConnectionPtr c(new Connection());
  c->path_ = uri;
  c->setDefaultDatabase(defaultDatabase);
  c->engine_ = OpenServerEngine(uri);
  c->setBusyTimeout(defaultBusyTimeout());
  c->cache_ = std::make_unique<StatementCache>();
  c->catalog_ = std::make_unique<EngineCatalog>(*c->engine_);
  return c;
}

ConnectionPtr Connection::Open(const QString& connectionString) {
  if (IsServerUri(connectionString.trimmed())) return OpenServer(connectionString.trimmed(), QStringLiteral("CLINICAL_AREA"));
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
  ConnectionPtr c = IsServerUri(source) ? OpenServer(source, catalog) : OpenFile(source, catalog, IfMissing::Fail);
  c->extraKeys_ = extra.join(QLatin1Char(';'));
  return c;
}

Connection::~Connection() {
  if (!engine_) return;
  try {
    FinishReading();
  } catch (const std::exception&) {
    // what could not be read is left unread: the rows read stay
  }
  cache_.reset();  // its prepared statements go before the engine
  engine_.reset();
}

Engine& Connection::engine() const { return *engine_; }
sqlite3* Connection::handle() const { return SqliteHandle(*engine_); }

namespace {
int& defaultBusy() {
  static int msecs = 5000;
  return msecs;
}
Connection::BusyRetryHook& busyRetryHook() {
  static Connection::BusyRetryHook hook;
  return hook;
}
}  // namespace

void Connection::setBusyRetryHook(BusyRetryHook hook) { busyRetryHook() = std::move(hook); }

void Connection::setDefaultBusyTimeout(int msecs) { defaultBusy() = msecs; }
int Connection::defaultBusyTimeout() { return defaultBusy(); }

void Connection::setBusyTimeout(int msecs) {
  busyTimeout_ = msecs;
  std::lock_guard engine(*engineInUse_);
  engine_->setBusyTimeout(msecs);
}

Doing::Doing(Connection& conn, const QString& doing) : conn_(conn), before_(conn.doing_) {
  conn_.doing_ = doing;
  conn_.engine_->setDoing(doing);
}

Doing::~Doing() {
  conn_.doing_ = before_;
  conn_.engine_->setDoing(before_);
}

namespace {
UnstorableTextError::BoxNamer& boxNamer() {
  static UnstorableTextError::BoxNamer namer;
  return namer;
}

// Refuses a statement's text value that the engines would not hold whole.
void checkStorable(QStringView value, const QString& statement) {
  if (!UnstorableTextError::Storable(value)) throw UnstorableTextError(value.toString(), statement);
}
}  // namespace

bool UnstorableTextError::Storable(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() == 0) return false;
    if (c.isHighSurrogate()) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

void UnstorableTextError::setBoxNamer(BoxNamer namer) { boxNamer() = std::move(namer); }

QString UnstorableTextError::Text(const QString& box) {
  const QString what = QStringLiteral("holds a character that cannot be saved (a NUL character or a broken character). "
                                      "Remove it and save again; nothing of this save was written.");
  return box.isEmpty() ? QStringLiteral("A text ") + what : QStringLiteral("The box \"%1\" ").arg(box) + what;
}

UnstorableTextError::UnstorableTextError(const QString& value, const QString& stmt)
    : DbError(Text(boxNamer() ? boxNamer()(value) : QString())) {
  statement = stmt;
}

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

// The server names result columns in lower case: a name the statement wrote keeps its spelling,
// and a table's column it did not name (SELECT *) the spelling its table declares.
QString Connection::serverColumnName(const EngineColumn& column, const QString& original) const {
  const QString written = spelledAsWritten(column.name, original);
  if (!written.isEmpty()) return written;
  if (!column.table.isEmpty() && column.name == column.origin)
    if (const TableInfo* info = Table(column.table))
      if (const ColumnInfo* declared = info->column(column.origin)) return declared->name;
  return column.name;
}

QString Connection::ConnectionString() const {
  QString s = QStringLiteral("Provider=%1;Data Source=%2;Initial Catalog=%3").arg(engine_->provider(), path_, defaultDb_);
  if (!extraKeys_.isEmpty()) s += QLatin1Char(';') + extraKeys_;
  return s;
}


void Connection::FinishReading() {
  struct AllowWrites {
    Engine& engine;
    ~AllowWrites() { engine.rowsAllRead(); }
  } allow{*engine_};
  auto reading = std::move(reading_);
  reading_.clear();
  for (const auto& w : reading) {
    const auto d = w.lock();
    if (!d) continue;
    if (d->readAgain && d->pending) {
      d->pending.reset();
      d->cut = true;
    } else {
      d->fetchUpTo(-1);
    }
  }
}

void Connection::ExecEngine(const QString& sql) {
  FinishReading();
  engine_->exec(sql);
}

// Nothing of the transaction has run before its BEGIN has the write lock, so trying the BEGIN
// again runs the whole transaction from its start.
void Connection::beginOutermost(bool write) {
  if (!refusal_.isEmpty()) throw DbError(refusal_);
  for (int failedTry = 1;; ++failedTry) {
    try {
      FinishReading();
      engine_->begin(write);
      ended_ = false;
      if (engine_->takeReconnected() && reconnectCheck_) {
        // asked inside the save's transaction: nothing changes the answer before the save ends
        QString refusal;
        try {
          refusal = reconnectCheck_(*this);
        } catch (...) {
          engine_->exec(QStringLiteral("ROLLBACK"));
          throw;
        }
        if (!refusal.isEmpty()) {
          engine_->exec(QStringLiteral("ROLLBACK"));
          refusal_ = refusal;
          throw DbError(refusal_);
        }
      }
      return;
    } catch (const BusyError&) {
      if (failedTry >= kBusyTries) throw;
      if (busyRetryHook()) busyRetryHook()(failedTry);
    }
  }
}

// Inside a transaction the engine is never out of one, unless an error (a full disk) made it roll
// the whole transaction back: what follows would then be written on its own. A server keeps a
// transaction after any failed statement, but only to roll it back: what follows would be refused
// in the server's words, and its COMMIT would quietly roll it back.
void Connection::checkNotEnded(const QString& statement) const {
  if (level_ > 0 && (!engine_->inTransaction() || engine_->transactionFailed()))
    throw DbError(QStringLiteral("The save was undone by an earlier error; nothing more of it is written."), statement);
}

int Connection::BeginTrans() {
  checkNotEnded(QString());
  if (level_ == 0) beginOutermost(true);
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
      if (!engine_->inTransaction()) {
        // the engine rolled it back itself
        level_ = 0;
        ended_ = true;
      }
      throw;
    }
  } else {
    // a save inside a save is told its own outcome, not left to the outer one's
    engine_->settle();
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
  if (!engine_->inTransaction()) return;
  if (level_ == 0) {
    ExecEngine(QStringLiteral("ROLLBACK"));
  } else {
    ExecEngine(QStringLiteral("ROLLBACK TO kv_trans_%1").arg(level_));
    ExecEngine(QStringLiteral("RELEASE kv_trans_%1").arg(level_));
  }
}

int Connection::RecordsAffected() {
  if (!changesLater_.empty()) {
    std::lock_guard engine(*engineInUse_);
    engine_->settle();
    for (const auto& n : changesLater_) recordsAffected_ += *n;
    changesLater_.clear();
  }
  return recordsAffected_;
}

Recordset Connection::Execute(const QString& text) {
  checkNotEnded(text);
  FinishReading();
  const ScannedText scan = ScanLiterals(text);
  for (const Literal& lit : scan.literals)
    if (lit.kind == Literal::String) checkStorable(lit.text, text);
  std::shared_ptr<CompiledText> compiled = cache_->find(scan);
  if (!compiled) {
    Translation tr = Translate(scan, text, defaultDb_, catalog_.get(), engine_->dialect());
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
  changesLater_.clear();
  for (const auto& cs : compiled->statements) {
    Recordset rs = cs->st.isProcedure ? runProcedure(cs->st.call, scan.literals, text)
                                      : runStatement(*cs, compiled->conversions, scan.literals, text);
    if (cs->st.changesSchema) SchemaChanged();
    if (rs.IsOpen()) last = rs;
  }
  // What is read later can be read again (Recordset::Requery): by the text the caller gave, a
  // procedure's call rather than the statement inside it.
  if (last.d_->pending) last.d_->source = text;
  return last;
}

// While it lives, the engine refuses every write on the connection (nested, the outermost one
// decides).
class Connection::ReadingOnly {
 public:
  explicit ReadingOnly(Connection& c) : c_(c), outer_(c.readingOnly_) {
    if (outer_) return;
    c_.FinishReading();
    c_.engine_->setReadingOnly(true, false);
    c_.readingOnly_ = true;
  }
  ~ReadingOnly() {
    if (outer_) return;
    c_.readingOnly_ = false;
    bool pending = false;
    for (const auto& w : c_.reading_) {
      if (auto d = w.lock(); d && d->pending) pending = true;
    }
    c_.engine_->setReadingOnly(false, pending);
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
  if (!engine_->inTransaction()) return;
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
  bool readsOnly = proc->readsOnly;
  std::optional<ReadingOnly> reading;
  if (readsOnly) reading.emplace(*this);
  const Args args(call.argsWith(literals));
  // A procedure is atomic on its own, and joins the caller's transaction when there is one. On its
  // own, one the engine undid for a conflict with another save runs again from its start; a reading
  // on its own that met a lost connection wrote nothing, and runs once more on a new connection.
  const bool own = level_ == 0;
  bool readAgain = false;
  for (int failedTry = 1;; ++failedTry) {
    try {
      return runProcedureOnce(proc->fn, readsOnly, args, own, original);
    } catch (const WritesNeeded&) {
      if (!readsOnly) throw DbError(QStringLiteral("The procedure asked to write while saving"), original);
      reading.reset();
      readsOnly = false;
      --failedTry;
    } catch (const ConflictError&) {
      if (!own || failedTry >= kBusyTries) throw;
      if (busyRetryHook()) busyRetryHook()(failedTry);
    } catch (const BusyError&) {
      throw;
    } catch (const DbError& e) {
      if (!own || !readsOnly || readAgain || !LostServerError(e)) throw;
      readAgain = true;
      --failedTry;
    }
  }
}

Recordset Connection::runProcedureOnce(const std::function<Recordset(Connection&, const Args&)>& fn, bool readsOnly, const Args& args,
                                       bool own, const QString& original) {
  const QString sp = QStringLiteral("kv_proc_%1").arg(++savepointSeq_);
  if (own) beginOutermost(!readsOnly);
  else ExecEngine(QStringLiteral("SAVEPOINT ") + sp);
  const int savedLevel = level_;
  if (own) level_ = 1;
  // The rows a reading procedure returns may be read later (FetchLater): its read transaction
  // ends as they are read to the end.
  const bool rowsLater = own && readsOnly;
  const bool savedLater = readingProcedure_;
  readingProcedure_ = rowsLater;
  try {
    Recordset rs = fn(*this, args);
    level_ = savedLevel;
    readingProcedure_ = savedLater;
    if (rowsLater) {
      // not ExecEngine: that would read the rows left for later first
      try {
        engine_->exec(QStringLiteral("COMMIT"));
      } catch (const DbError& e) {
        rethrowFor(e, original);
      }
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
    rethrowFor(e, original);
  } catch (const WritesNeeded&) {
    level_ = savedLevel;
    readingProcedure_ = savedLater;
    undoProcedure(own, sp);
    throw;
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

namespace {
// Whether the engine text calls one of the program's functions (the file runs them in the program).
bool callsProgram(const QString& engineSql) {
  for (const Registry::Function& f : Registry::functions())
    if (engineSql.contains(EngineName(f.database, f.name), Qt::CaseInsensitive)) return true;
  return false;
}
}  // namespace

// Prepares the statement and learns its result's columns; rows of one table come with their row
// key so they can be written back.
std::unique_ptr<EngineStatement> Connection::prepare(CompiledStatement& cs, const QString& original) {
  // Prepared again after a result read later took the statement along: what was learnt of its
  // columns holds, so it is prepared once, as it ran.
  if (!cs.prepared.isEmpty() && !cs.st.changesSchema) {
    try {
      return engine_->prepare(cs.prepared);
    } catch (const DbError&) {
      cs.prepared.clear();
    }
  }
  std::unique_ptr<EngineStatement> plain;
  try {
    plain = engine_->prepare(cs.st.sql);
  } catch (const DbError& e) {
    rethrowFor(e, original);
  }
  if (watcher()) watcher()(*this, cs.st.sql, original);
  cs.callsProgram = engine_->dialect() == Dialect::Embedded && callsProgram(cs.st.sql);
  const int cols = plain->columnCount();
  cs.names.clear();
  cs.kinds.clear();
  cs.origins.clear();
  cs.originTypes.clear();
  cs.table.clear();
  cs.keyed = false;
  const bool typed = int(cs.st.columns.size()) == cols;
  std::vector<EngineColumn> columns;
  for (int i = 0; i < cols; ++i) {
    columns.push_back(plain->column(i));
    cs.names << (engine_->dialect() == Dialect::Server ? serverColumnName(columns.back(), original) : columns.back().name);
    const ColKind k = typed ? KindOf(cs.st.columns[size_t(i)]) : ColKind::Auto;
    cs.kinds.push_back(k != ColKind::Auto ? k : columns.back().declared);
  }
  if (cols > 0 && plain->readOnly()) {
    const QString t0 = columns[0].table;
    bool oneTable = !t0.isEmpty();
    for (int i = 1; oneTable && i < cols; ++i) oneTable = columns[size_t(i)].table == t0;
    const QString up = cs.st.sql.toUpper();
    const QString key = oneTable ? engine_->rowKey(t0) : QString();
    if (!key.isEmpty() && up.startsWith(QLatin1String("SELECT ")) && !up.contains(QLatin1String(" DISTINCT ")) &&
        !up.contains(QLatin1String(" GROUP BY ")) && !up.contains(QLatin1String(" UNION "))) {
      // the row key goes last, so that ORDER BY 1 still means the first column
      const int from = topLevelFrom(cs.st.sql);
      const QString withKey = cs.st.sql.left(from) + QStringLiteral(", ") + key + QStringLiteral(" AS kv__rowid ") + cs.st.sql.mid(from);
      std::unique_ptr<EngineStatement> keyed;
      if (from > 0) {
        try {
          keyed = engine_->prepare(withKey);
        } catch (const DbError&) {
          // not updatable: the plain statement runs
        }
      }
      if (keyed) {
        cs.table = t0;
        const TableInfo* info = catalog_->table(cs.table);
        for (const EngineColumn& c : columns) {
          cs.origins << c.origin;
          const ColumnInfo* col = (!c.origin.isEmpty() && info) ? info->column(c.origin) : nullptr;
          cs.originTypes.push_back(col ? col->type : SqlType());
        }
        cs.keyed = true;
        cs.prepared = withKey;
        return keyed;
      }
    }
  }
  cs.prepared = cs.st.sql;
  return plain;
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
  if (!run->stmt) run->stmt = prepare(*run, original);
  EngineStatement& st = *run->stmt;
  struct Running {
    CompiledStatement* cs;
    ~Running() {
      if (cs->stmt) cs->stmt->reset();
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
    using Step = EngineStatement::Step;
    Step rc;
    try {
      rc = st.step();
      // A statement that is its own transaction wrote nothing when it met the lock, or when the
      // engine undid it for a conflict: it tries again.
      for (int failedTry = 1; (rc == Step::Busy || rc == Step::Conflict) && failedTry < kBusyTries && !engine_->inTransaction();
           ++failedTry) {
        if (busyRetryHook()) busyRetryHook()(failedTry);
        st.again();
        rc = st.step();
      }
    } catch (const DbError& e) {
      rethrowFor(e, original);
    }
    if (rc == Step::Busy) throw BusyError(original, engine_->lockHolder(), st.busyText());
    if (rc == Step::Conflict) throw ConflictError(original);
    if (auto later = st.changesLater()) changesLater_.push_back(std::move(later));
    else recordsAffected_ += st.changes();
    return Recordset();
  }
  auto data = std::make_shared<RecordsetData>();
  const bool outsideWrites = level_ == 0 || (readingProcedure_ && level_ == 1);
  const int firstRows = fetchLater_ > 0 && outsideWrites && st.readOnly() ? fetchLater_ : -1;
  if (firstRows >= 0) st.readLater(firstRows);
  for (;;) {
    if (firstRows >= 0 && data->rowCount >= firstRows) {
      data->pending = std::make_unique<EngineRows>(std::move(run->stmt), run->kinds, run->keyed, original,
                                                   run->callsProgram ? nullptr : engineInUse_);
      reading_.push_back(data);
      break;
    }
    if (!nextRow(st, original)) break;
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
  const QString key = d.table.isEmpty() ? QString() : engine_->rowKey(d.table);
  if (key.isEmpty() || d.rowids.empty()) throw DbError(QStringLiteral("The recordset cannot be updated"));
  QStringList sets, checks;
  std::vector<QVariant> setValues, checkValues;
  for (int c : d.dirty) {
    const QString origin = d.originColumns.value(c);
    if (origin.isEmpty()) throw DbError(QStringLiteral("Field '%1' cannot be updated").arg(d.names.value(c)));
    if (d.cell(d.pos, c).typeId() == QMetaType::QString) checkStorable(d.cell(d.pos, c).toString(), QString());
    sets << QStringLiteral("\"%1\" = ?").arg(origin);
    const ColumnName column{d.table, origin};
    setValues.push_back(ConvertTo(engineValue(d.cell(d.pos, c)), SqlType(), d.originTypes.at(size_t(c)), Fit::Store, &column));
  }
  const bool haveOriginal = d.originalPos == d.pos && int(d.original.size()) == d.names.size();
  for (int c = 0; haveOriginal && c < d.names.size(); ++c) {
    const QString origin = d.originColumns.value(c);
    if (origin.isEmpty()) continue;
    checks << engine_->stillHolds(origin, d.originTypes.at(size_t(c)).isText());
    checkValues.push_back(d.original[size_t(c)]);
  }
  const QString sql = db::Sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?"), db::SqlText::Trusted(engine_->tableText(d.table)),
                              db::SqlText::Trusted(sets.join(QStringLiteral(", "))), db::SqlText::Trusted(key)) +
                      (checks.isEmpty() ? QString() : QStringLiteral(" AND ") + checks.join(QStringLiteral(" AND ")));
  std::unique_ptr<EngineStatement> s;
  try {
    s = engine_->prepare(sql);
  } catch (const DbError& e) {
    rethrowFor(e, sql);
  }
  int idx = 1;
  for (const QVariant& v : setValues) bindValue(*s, idx++, v);
  s->bindInteger(idx++, d.rowids[size_t(d.pos)]);
  for (const QVariant& v : checkValues) bindValue(*s, idx++, v);
  if (nextRow(*s, sql)) throw DbError(QStringLiteral("The update returned rows"), sql);
  if (s->changes() != 1)
    throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
  d.dirty.clear();
  d.originalPos = -1;
}

namespace {
// The connection's tables as the schema's own statements may ask for them.
class ConnectionCatalog : public Catalog {
 public:
  explicit ConnectionCatalog(Connection& conn) : conn_(conn) {}
  const TableInfo* table(const QString& engineName) const override { return conn_.Table(engineName); }

 private:
  Connection& conn_;
};
}  // namespace

namespace {
// `DROP INDEX name ON DB..table`: an index a later one replaced, gone where an earlier version made
// it (on the server with the folded twin made beside it).
void dropSupersededIndex(Connection& conn, const QString& ddl) {
  static const QRegularExpression kDrop(QStringLiteral("^\\s*DROP\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\.\\.\\w+\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
  const auto m = kDrop.match(ddl);
  if (!m.hasMatch()) throw DbError(QStringLiteral("A schema text drops only an index, named with its table"), ddl);
  const QString index = m.captured(1);
  if (conn.engine().dialect() == Dialect::Embedded) {
    conn.ExecEngine(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(index));
    return;
  }
  const QString schema = m.captured(2).toLower();
  for (const QString& name : {index.toLower(), index.toLower() + QStringLiteral("_folded")})
    conn.ExecEngine(QStringLiteral("DROP INDEX IF EXISTS \"%1\".\"%2\"").arg(schema, name));
}
}  // namespace

void ApplySchema(Connection& conn, const FormatStepProgressFn& progress) {
  const Dialect dialect = conn.engine().dialect();
  std::optional<FormatStepScope> formatStep;
  if (dialect == Dialect::Embedded && FormatStepDue(conn)) formatStep.emplace(conn);
  conn.BeginTrans();
  try {
    static const QString kDatabase = QStringLiteral("CLINICAL_AREA");
    auto isTable = [](const QString& ddl) { return ddl.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive); };
    // what exists already stays as it is
    auto run = [&](const TranslatedStatement& st) {
      QString sql = st.sql;
      if (sql.startsWith(QLatin1String("CREATE TABLE"))) return conn.engine().createOrExtendTable(sql);
      if (sql.startsWith(QLatin1String("CREATE TRIGGER "))) sql.insert(15, QStringLiteral("IF NOT EXISTS "));
      else if (sql.startsWith(QLatin1String("CREATE INDEX "))) sql.insert(13, QStringLiteral("IF NOT EXISTS "));
      else if (sql.startsWith(QLatin1String("CREATE UNIQUE INDEX "))) sql.insert(20, QStringLiteral("IF NOT EXISTS "));
      conn.ExecEngine(sql);
    };
    // inside the transaction: nothing is left being read
    for (const QString& ddl : Registry::schema())
      if (isTable(ddl))
        for (const TranslatedStatement& st : Translate(ddl, kDatabase, dialect)) run(st);
    // the indexes know the tables as they are now
    conn.SchemaChanged();
    const ConnectionCatalog catalog(conn);
    auto isDrop = [](const QString& ddl) { return ddl.trimmed().startsWith(QLatin1String("DROP INDEX"), Qt::CaseInsensitive); };
    for (const QString& ddl : Registry::schema()) {
      if (isDrop(ddl)) dropSupersededIndex(conn, ddl);
      else if (!isTable(ddl))
        for (const TranslatedStatement& st : Translate(ddl, kDatabase, dialect, &catalog)) run(st);
    }
    if (dialect == Dialect::Embedded) BringFormatUp(conn, progress);
    conn.CommitTrans();
    conn.SchemaChanged();
  } catch (...) {
    conn.RollbackTrans();
    conn.SchemaChanged();
    throw;
  }
  if (formatStep) formatStep->WriteBack(progress);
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
