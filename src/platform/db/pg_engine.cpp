#include "platform/db/pg_engine.h"

#include <libpq-fe.h>

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/server_address.h"

namespace db {

namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr Oid kTimestamp = 1114, kTimestampTz = 1184, kDate = 1082;

// The engine's condition codes that mean "another workstation holds what this statement needs".
bool isLockWait(const char* sqlstate) { return sqlstate && qstrcmp(sqlstate, "55P03") == 0; }

QString resultMessage(const PGresult* r) {
  QString m = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  if (m.isEmpty()) m = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  return m;
}

struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* res = nullptr) : r(res) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  void reset(PGresult* res = nullptr) { PQclear(r); r = res; }
};

// The translator numbers its parameters ?N (and a write-back uses ? in order); the server wants $N
// and every number from 1 to the highest in its text. `order` gets, for each $k, the ?N it stands for
// (a literal the translator wrote into the text leaves a gap).
QString numberedParameters(const QString& sql, std::vector<int>* order) {
  struct Piece { int at; int slot; };
  std::vector<Piece> pieces;
  QString out;
  out.reserve(sql.size() + 8);
  int next = 0;
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int end = i + 1;
      while (end < sql.size() && sql[end] != c) ++end;
      out += QStringView(sql).mid(i, end - i + 1);
      i = end;
      continue;
    }
    if (c != QLatin1Char('?')) {
      out += c;
      continue;
    }
    int j = i + 1;
    while (j < sql.size() && sql[j].isDigit()) ++j;
    pieces.push_back({int(out.size()), j > i + 1 ? QStringView(sql).mid(i + 1, j - i - 1).toInt() : ++next});
    i = j - 1;
  }
  order->clear();
  for (const Piece& p : pieces) order->push_back(p.slot);
  std::sort(order->begin(), order->end());
  order->erase(std::unique(order->begin(), order->end()), order->end());
  for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
    const long k = std::lower_bound(order->begin(), order->end(), p->slot) - order->begin() + 1;
    out.insert(p->at, QLatin1Char('$') + QString::number(k));
  }
  return out;
}

// The parts of a definition list, split at the commas outside parentheses and quotes.
QStringList topLevelParts(const QString& list) {
  QStringList parts;
  int depth = 0, start = 0;
  QChar quote;
  for (int i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      parts << list.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  parts << list.mid(start).trimmed();
  return parts;
}
}  // namespace

class PgEngine;

class PgStatement : public EngineStatement {
 public:
  PgStatement(PgEngine& engine, QByteArray name, std::vector<int> params, std::vector<EngineColumn> columns, std::vector<Oid> types,
              bool readOnly)
      : engine_(engine), name_(std::move(name)), params_(std::move(params)), values_(size_t(params_.empty() ? 0 : params_.back())),
        isNull_(values_.size(), true), columns_(std::move(columns)), types_(std::move(types)), readOnly_(readOnly) {}

  int columnCount() const override { return int(columns_.size()); }
  EngineColumn column(int i) const override { return columns_[size_t(i)]; }
  bool readOnly() const override { return readOnly_; }

  void bindNull(int slot) override { set(slot, QByteArray()); isNull_[size_t(slot - 1)] = true; }
  void bindInteger(int slot, qint64 value) override { set(slot, QByteArray::number(value)); }
  void bindNumber(int slot, double value) override {
    // the shortest text that reads back as the same double: 2.675 stays 2.675 in a numeric
    set(slot, std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest) : QByteArray("NaN"));
  }
  void bindText(int slot, const QString& value) override { set(slot, value.toUtf8()); }

  Step step() override;
  QVariant value(int i, ColKind kind) override;
  qint64 integer(int i) override { return QByteArray(PQgetvalue(result_.r, row_, i)).toLongLong(); }
  void reset() override {
    result_.reset();
    row_ = -1;
    std::fill(isNull_.begin(), isNull_.end(), true);
  }
  void again() override {
    result_.reset();
    row_ = -1;
  }
  int changes() const override { return changes_; }

 private:
  void set(int slot, QByteArray v) {
    // a literal written into the text is still bound, to a slot the text does not name
    if (size_t(slot) > values_.size()) {
      values_.resize(size_t(slot));
      isNull_.resize(size_t(slot), true);
    }
    values_[size_t(slot - 1)] = std::move(v);
    isNull_[size_t(slot - 1)] = false;
  }
  PgEngine& engine_;
  QByteArray name_;
  std::vector<int> params_;  // per $k of the text, the slot bound to it
  std::vector<QByteArray> values_;
  std::vector<bool> isNull_;
  std::vector<EngineColumn> columns_;
  std::vector<Oid> types_;
  bool readOnly_;
  Result result_;
  int row_ = -1;
  int changes_ = 0;
};


class PgEngine : public Engine {
 public:
  explicit PgEngine(PGconn* conn) : conn_(conn) {}
  ~PgEngine() override { PQfinish(conn_); }

  QString provider() const override { return QStringLiteral("Kavdell.Server"); }
  Dialect dialect() const override { return Dialect::Server; }

  std::unique_ptr<EngineStatement> prepare(const QString& sql) override {
    if (qEnvironmentVariableIsSet("KAVDELL_DEBUG_SQL")) qWarning("SQL: %s", qPrintable(sql));
    std::vector<int> params;
    const QByteArray text = numberedParameters(sql, &params).toUtf8();
    Prepared& p = prepared_[text];
    if (p.name.isEmpty()) {
      const QByteArray name = "kv_" + QByteArray::number(++statements_);
      Result r(PQprepare(conn_, name.constData(), text.constData(), 0, nullptr));
      if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
        prepared_.remove(text);
        throw DbError(failure(r.r));
      }
      Result d(PQdescribePrepared(conn_, name.constData()));
      if (PQresultStatus(d.r) != PGRES_COMMAND_OK) {
        prepared_.remove(text);
        throw DbError(failure(d.r));
      }
      p.name = name;
      p.params = params;
      for (int i = 0; i < PQnfields(d.r); ++i) {
        EngineColumn c;
        c.name = QString::fromUtf8(PQfname(d.r, i));
        const Oid type = PQftype(d.r, i);
        c.declared = kindOfType(type);
        if (const Oid table = PQftable(d.r, i); table != InvalidOid) {
          c.table = tableName(table);
          c.origin = columnName(table, PQftablecol(d.r, i));
        }
        p.columns.push_back(c);
        p.types.push_back(type);
      }
      const QString head = sql.trimmed().left(7).toUpper();
      p.readOnly = head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("WITH")) ||
                   head.startsWith(QLatin1String("VALUES"));
    }
    return std::make_unique<PgStatement>(*this, p.name, p.params, p.columns, p.types, p.readOnly);
  }

  void exec(const QString& sql) override {
    if (sql.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) clockTold_ = QStringLiteral("?");
    Result r(PQexec(conn_, sql.toUtf8().constData()));
    const ExecStatusType st = PQresultStatus(r.r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
    if (isLockWait(PQresultErrorField(r.r, PG_DIAG_SQLSTATE))) throw BusyError(sql);
    throw DbError(failure(r.r), sql);
  }

  // Read committed: a counter row is written before it is read, which makes a second workstation
  // wait for the first (counter.h); nothing else needs the whole database held.
  QString beginText(bool write) const override { return write ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN READ ONLY"); }
  bool inTransaction() const override {
    const PGTransactionStatusType t = PQtransactionStatus(conn_);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
  }
  void setBusyTimeout(int msecs) override {
    // zero means "do not wait" here, where the server's zero means "wait for ever"
    exec(QStringLiteral("SET lock_timeout = %1").arg(std::max(msecs, 1)));
  }
  // Work outside a transaction opens its own read-only ones; inside the caller's transaction the
  // server cannot be told to refuse writes any more.
  void setReadingOnly(bool on, bool) override {
    if (!inTransaction()) exec(on ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("SET default_transaction_read_only = off"));
  }
  void rowsAllRead() override {}

  std::unique_ptr<TableInfo> describe(const QString& table) override {
    // the column's comment holds its type as the hospital's server declares it
    static const char* sql =
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), format_type(a.atttypid, a.atttypmod)) "
        "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
    const QByteArray name = ServerTableName(table).toUtf8();
    const char* values[] = {name.constData()};
    Result r(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) == 0) return nullptr;
    auto info = std::make_unique<TableInfo>();
    info->name = table;
    for (int i = 0; i < PQntuples(r.r); ++i) {
      // "type|Name as declared" (see the translator's CREATE TABLE)
      const QString comment = QString::fromUtf8(PQgetvalue(r.r, i, 1));
      const int bar = comment.indexOf(QLatin1Char('|'));
      const QString name = bar < 0 ? QString::fromUtf8(PQgetvalue(r.r, i, 0)) : comment.mid(bar + 1);
      info->columns.push_back({name, SqlType::fromName(bar < 0 ? comment : comment.left(bar))});
    }
    return info;
  }

  // Rows are written back by a real key only; until the tables carry one, a result is read-only.
  QString rowKey(const QString&) override { return QString(); }
  QString stillHolds(const QString& column, bool isText) const override {
    return QStringLiteral("\"%1\"%2 IS NOT DISTINCT FROM ?").arg(column, isText ? QStringLiteral(" COLLATE \"C\"") : QString());
  }
  // A missing table is made; an existing one gets the columns it lacks, its rows as they are.
  void createOrExtendTable(const QString& createSql) override {
    const QString head = QStringLiteral("CREATE TABLE ");
    if (!createSql.startsWith(head)) throw DbError(QStringLiteral("Not a table's definition"), createSql);
    exec(head + QStringLiteral("IF NOT EXISTS ") + createSql.mid(head.size()));
    const int open = createSql.indexOf(QLatin1Char('('));
    const QString table = createSql.mid(head.size(), open - head.size()).trimmed();
    static const QStringList constraints = {"PRIMARY ", "UNIQUE ", "UNIQUE(", "CONSTRAINT ", "CHECK ", "CHECK(", "FOREIGN "};
    for (const QString& def : topLevelParts(createSql.mid(open + 1, createSql.lastIndexOf(QLatin1Char(')')) - open - 1))) {
      const QString upper = def.toUpper();
      if (std::any_of(constraints.begin(), constraints.end(), [&](const QString& c) { return upper.startsWith(c); })) continue;
      exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, def));
    }
  }

  PGconn* handle() const { return conn_; }

  // getdate() on the server answers the program's clock while it is pinned (kavdell.now). Told
  // only when it changed; a rollback may have undone the setting, so it is told again after one.
  void tellClock() {
    const QString now = clk::serverPinned() ? StorageText(clk::serverNow()) : QString();
    if (now == clockTold_) return;
    const QByteArray value = now.toUtf8();
    const char* values[] = {value.constData()};
    Result r(PQexecParams(conn_, "SELECT set_config('kavdell.now', $1, false)", 1, nullptr, values, nullptr, nullptr, 0));
    // a failure here is the statement's own to report (an aborted transaction, a lost server)
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK) clockTold_ = now;
  }

  // The server's message, or the busy message for a lock wait.
  static QString messageOf(const PGresult* r) {
    if (isLockWait(PQresultErrorField(r, PG_DIAG_SQLSTATE))) return BusyError::Text();
    return resultMessage(r);
  }
  // The same, unless the connection itself is gone: then the one message that says so.
  QString failure(const PGresult* r) const { return PQstatus(conn_) == CONNECTION_BAD ? LostServerText() : messageOf(r); }

 private:
  struct Prepared {
    QByteArray name;
    std::vector<int> params;
    std::vector<EngineColumn> columns;
    std::vector<Oid> types;
    bool readOnly = false;
  };
  static ColKind kindOfType(Oid type) {
    switch (type) {
      case kBool: return ColKind::Bit;
      case kInt2: case kInt4: case kInt8: return ColKind::Integer;
      case kFloat4: case kFloat8: case kNumeric: return ColKind::Number;
      case kTimestamp: case kTimestampTz: case kDate: return ColKind::Date;
      default: return ColKind::Text;
    }
  }
  QString tableName(Oid table) {
    auto it = tables_.find(table);
    if (it != tables_.end()) return *it;
    const QByteArray oid = QByteArray::number(table);
    const char* values[] = {oid.constData()};
    // the engine name the statement layer knows the table by (database__table)
    Result r(PQexecParams(conn_, "SELECT n.nspname || '__' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.oid = $1::oid", 1, nullptr, values, nullptr, nullptr, 0));
    const QString name = PQresultStatus(r.r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
    tables_.insert(table, name);
    return name;
  }
  QString columnName(Oid table, int column) {
    const QByteArray oid = QByteArray::number(table), col = QByteArray::number(column);
    const char* values[] = {oid.constData(), col.constData()};
    Result r(PQexecParams(conn_, "SELECT attname FROM pg_attribute WHERE attrelid = $1::oid AND attnum = $2::int", 2, nullptr,
                          values, nullptr, nullptr, 0));
    return PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) == 1 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
  }

  PGconn* conn_;
  QHash<QByteArray, Prepared> prepared_;
  QHash<Oid, QString> tables_;
  int statements_ = 0;
  QString clockTold_;  // the kavdell.now the server holds ("" for its own clock)
};

EngineStatement::Step PgStatement::step() {
  if (!result_.r) {
    engine_.tellClock();
    std::vector<const char*> values(params_.size());
    for (size_t k = 0; k < params_.size(); ++k) {
      const size_t i = size_t(params_[k] - 1);
      values[k] = isNull_[i] ? nullptr : values_[i].constData();
    }
    result_.reset(PQexecPrepared(engine_.handle(), name_.constData(), int(values.size()), values.data(), nullptr, nullptr, 0));
    const ExecStatusType st = PQresultStatus(result_.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const bool busy = isLockWait(PQresultErrorField(result_.r, PG_DIAG_SQLSTATE));
      const QString message = engine_.failure(result_.r);
      result_.reset();
      if (busy) return Step::Busy;
      throw DbError(message);
    }
    changes_ = QByteArray(PQcmdTuples(result_.r)).toInt();
    row_ = -1;
  }
  return ++row_ < PQntuples(result_.r) ? Step::Row : Step::Done;
}

QVariant PgStatement::value(int i, ColKind kind) {
  if (PQgetisnull(result_.r, row_, i)) return QVariant();
  const char* text = PQgetvalue(result_.r, row_, i);
  const int n = PQgetlength(result_.r, row_, i);
  switch (types_[size_t(i)]) {
    case kBool: return kind == ColKind::Text ? QVariant(QString::fromLatin1(text[0] == 't' ? "1" : "0")) : QVariant(text[0] == 't');
    case kInt2: case kInt4: case kInt8: {
      const qlonglong v = QByteArray::fromRawData(text, n).toLongLong();
      if (kind == ColKind::Bit) return v != 0;
      if (kind == ColKind::Number) return double(v);
      return v;
    }
    case kFloat4: case kFloat8: case kNumeric: {
      const double d = QByteArray::fromRawData(text, n).toDouble();
      if (kind == ColKind::Bit) return d != 0;
      if (kind == ColKind::Integer && d == std::trunc(d)) return qlonglong(d);
      return d;
    }
    default: {
      if (types_[size_t(i)] == kTimestamp) {
        // the server leaves out a fraction's trailing zeros, and the whole fraction of a whole second
        QByteArray full(text, n);
        if (n == 19) full += '.';
        while (full.size() < 23) full += '0';
        if (auto d = ParseStorageText(full.constData(), int(full.size()))) return *d;
      } else if (kind == ColKind::Date || kind == ColKind::Auto) {
        if (auto d = ParseStorageText(text, n)) return *d;
      }
      const QString s = QString::fromUtf8(text, n);
      if (kind == ColKind::Bit)
        return s.trimmed() == QLatin1String("1") || s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      return s;
    }
  }
}

bool IsServerUri(const QString& source) {
  return source.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
         source.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Engine> OpenServerEngine(const QString& uri) {
  PGconn* conn = PQconnectdb(uri.toUtf8().constData());
  if (PQstatus(conn) != CONNECTION_OK) {
    const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQfinish(conn);
    throw DbError(UnreachableServerText(reason));
  }
  auto engine = std::make_unique<PgEngine>(conn);
  // Messages and dates as the program reads them, whatever the server's defaults.
  engine->exec(QStringLiteral("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET client_min_messages = warning"));
  return engine;
}

}  // namespace db
