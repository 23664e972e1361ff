#include "platform/db/connection.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "platform/db/database_file.h"
#include "platform/db/datetime.h"
#include "platform/db/engine_functions.h"
#include "platform/db/registry.h"

namespace db {

namespace {

QString errmsg(sqlite3* h) {
  if ((sqlite3_errcode(h) & 0xff) == SQLITE_BUSY) return BusyError::Text();
  return QString::fromUtf8(sqlite3_errmsg(h));
}

QVariant columnValue(sqlite3_stmt* st, int i) {
  const char* decl = sqlite3_column_decltype(st, i);
  const QByteArray type = decl ? QByteArray(decl).toUpper() : QByteArray();
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: {
      const qlonglong v = sqlite3_column_int64(st, i);
      if (type == "BIT") return v != 0;
      if (type.startsWith("MONEY") || type.startsWith("DECIMAL") || type.startsWith("NUMERIC") ||
          type.startsWith("FLOAT") || type.startsWith("REAL") || type.startsWith("SMALLMONEY"))
        return double(v);
      return v;
    }
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    default: {
      const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
      const bool textColumn = type.contains("CHAR") || type.contains("TEXT");
      if (!textColumn && IsStorageText(s)) return *ParseDateText(s);
      if (type == "BIT") return s.trimmed() == QLatin1String("1") || s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      return s;
    }
  }
}

void bindValue(sqlite3_stmt* st, int idx, const QVariant& v) {
  if (v.isNull() || !v.isValid()) { sqlite3_bind_null(st, idx); return; }
  switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
      sqlite3_bind_int64(st, idx, v.toLongLong()); return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, idx, v.toDouble()); return;
    case QMetaType::QDateTime: {
      const QByteArray b = StorageText(v.toDateTime()).toUtf8();
      sqlite3_bind_text(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QDate: {
      const QByteArray b = StorageText(v.toDate().startOfDay()).toUtf8();
      sqlite3_bind_text(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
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
    CheckDatabase(path);
  }
  const QByteArray p = path.toUtf8();
  if (sqlite3_open_v2(p.constData(), &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const QString msg = c->db_ ? errmsg(c->db_) : QStringLiteral("out of memory");
    throw DbError(QStringLiteral("Cannot open the database %1: %2").arg(path, msg));
  }
  if (fresh) MarkDatabase(c->db_);
  c->setBusyTimeout(defaultBusyTimeout());
  InstallEngineFunctions(c->db_, c.get());
  c->ExecEngine(QStringLiteral("PRAGMA journal_mode=WAL"));
  // A save reported as done survives a power loss.
  c->ExecEngine(QStringLiteral("PRAGMA synchronous=FULL"));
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
  // Without waiting: while another workstation writes, its own close checkpoints.
  sqlite3_busy_timeout(db_, 0);
  sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

namespace {
int& defaultBusy() {
  static int msecs = 5000;
  return msecs;
}
}  // namespace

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
  defaultDb_ = canon;
}

QString Connection::ConnectionString() const {
  QString s = QStringLiteral("Provider=Kavdell.Embedded;Data Source=%1;Initial Catalog=%2").arg(path_, defaultDb_);
  if (!extraKeys_.isEmpty()) s += QLatin1Char(';') + extraKeys_;
  return s;
}

void Connection::ExecEngine(const QString& sql) {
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

int Connection::BeginTrans() {
  if (level_ == 0) ExecEngine(QStringLiteral("BEGIN IMMEDIATE"));
  else ExecEngine(QStringLiteral("SAVEPOINT kv_trans_%1").arg(level_));
  return ++level_;
}

void Connection::CommitTrans() {
  if (level_ == 0) throw DbError(QStringLiteral("No transaction is active"));
  --level_;
  if (level_ == 0) ExecEngine(QStringLiteral("COMMIT"));
  else ExecEngine(QStringLiteral("RELEASE kv_trans_%1").arg(level_));
}

void Connection::RollbackTrans() {
  if (level_ == 0) throw DbError(QStringLiteral("No transaction is active"));
  --level_;
  if (level_ == 0) {
    ExecEngine(QStringLiteral("ROLLBACK"));
  } else {
    ExecEngine(QStringLiteral("ROLLBACK TO kv_trans_%1").arg(level_));
    ExecEngine(QStringLiteral("RELEASE kv_trans_%1").arg(level_));
  }
}

Recordset Connection::Execute(const QString& text) {
  const std::vector<TranslatedStatement> statements = Translate(text, defaultDb_);
  Recordset last;
  recordsAffected_ = 0;
  for (const TranslatedStatement& st : statements) {
    Recordset rs = st.isProcedure ? runProcedure(st.call, text) : runSql(st.sql, text);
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
    sqlite3_exec(c_.db_, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    c_.readingOnly_ = false;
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

Recordset Connection::runProcedure(const ProcedureCall& call, const QString& original) {
  const Registry::Procedure* proc = Registry::procedure(call.database, call.name);
  if (!proc) throw DbError(QStringLiteral("Could not find stored procedure '%1..%2'").arg(call.database, call.name), original);
  // A procedure that only reads takes no write lock, so it never waits for another workstation's
  // save (the polls run every second).
  std::optional<ReadingOnly> reading;
  if (proc->readsOnly) reading.emplace(*this);
  // A procedure is atomic on its own, and joins the caller's transaction when there is one.
  const bool own = level_ == 0;
  const QString sp = QStringLiteral("kv_proc_%1").arg(++savepointSeq_);
  if (own) ExecEngine(proc->readsOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
  else ExecEngine(QStringLiteral("SAVEPOINT ") + sp);
  const int savedLevel = level_;
  if (own) level_ = 1;
  try {
    Recordset rs = proc->fn(*this, Args(call.args));
    level_ = savedLevel;
    if (own) ExecEngine(QStringLiteral("COMMIT"));
    else ExecEngine(QStringLiteral("RELEASE ") + sp);
    return rs;
  } catch (const DbError& e) {
    level_ = savedLevel;
    if (own) ExecEngine(QStringLiteral("ROLLBACK"));
    else { ExecEngine(QStringLiteral("ROLLBACK TO ") + sp); ExecEngine(QStringLiteral("RELEASE ") + sp); }
    if (e.statement == original) throw;
    throw DbError(e.message, original);
  } catch (const std::exception& e) {
    level_ = savedLevel;
    if (own) ExecEngine(QStringLiteral("ROLLBACK"));
    else { ExecEngine(QStringLiteral("ROLLBACK TO ") + sp); ExecEngine(QStringLiteral("RELEASE ") + sp); }
    throw DbError(QString::fromUtf8(e.what()), original);
  }
}

Recordset Connection::runSql(const QString& sql, const QString& original) {
  const QByteArray text = sql.toUtf8();
  Stmt s;
  if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &s.st, nullptr) != SQLITE_OK) {
    throw DbError(errmsg(db_), original);
  }
  const int cols = sqlite3_column_count(s.st);
  auto data = std::make_shared<RecordsetData>();
  // Rows of one table can be written back: fetch each row's rowid alongside.
  Stmt keyed;
  if (cols > 0 && sqlite3_stmt_readonly(s.st)) {
    const char* t0 = sqlite3_column_table_name(s.st, 0);
    bool oneTable = t0 != nullptr;
    for (int i = 1; oneTable && i < cols; ++i) {
      const char* ti = sqlite3_column_table_name(s.st, i);
      oneTable = ti && qstrcmp(ti, t0) == 0;
    }
    const QString up = sql.toUpper();
    if (oneTable && up.startsWith(QLatin1String("SELECT ")) && !up.contains(QLatin1String(" DISTINCT ")) &&
        !up.contains(QLatin1String(" GROUP BY ")) && !up.contains(QLatin1String(" UNION "))) {
      const QByteArray withKey = (QStringLiteral("SELECT _rowid_ AS kv__rowid, ") + sql.mid(7)).toUtf8();
      if (sqlite3_prepare_v2(db_, withKey.constData(), withKey.size(), &keyed.st, nullptr) == SQLITE_OK) {
        data->table = QString::fromUtf8(t0);
        for (int i = 0; i < cols; ++i) {
          const char* o = sqlite3_column_origin_name(s.st, i);
          data->originColumns << (o ? QString::fromUtf8(o) : QString());
        }
      } else {
        sqlite3_finalize(keyed.st);
        keyed.st = nullptr;
      }
    }
  }
  sqlite3_stmt* run = keyed.st ? keyed.st : s.st;
  const int offset = keyed.st ? 1 : 0;
  for (int i = 0; i < cols; ++i) data->names << QString::fromUtf8(sqlite3_column_name(s.st, i));
  for (;;) {
    const int rc = sqlite3_step(run);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw DbError(errmsg(db_), original);
    std::vector<QVariant> row;
    row.reserve(size_t(cols));
    for (int i = 0; i < cols; ++i) row.push_back(columnValue(run, i + offset));
    data->rows.push_back(std::move(row));
    if (offset) data->rowids.push_back(sqlite3_column_int64(run, 0));
  }
  if (cols == 0) {
    recordsAffected_ += sqlite3_changes(db_);
    return Recordset();
  }
  data->open = true;
  data->conn = weak_from_this();
  return Recordset(data);
}

void Connection::updateRow(RecordsetData& d) {
  if (d.dirty.empty()) return;
  if (d.table.isEmpty() || d.rowids.empty()) throw DbError(QStringLiteral("The recordset cannot be updated"));
  QStringList sets;
  for (int c : d.dirty) {
    const QString origin = d.originColumns.value(c);
    if (origin.isEmpty()) throw DbError(QStringLiteral("Field '%1' cannot be updated").arg(d.names.value(c)));
    sets << QStringLiteral("\"%1\" = ?").arg(origin);
  }
  const QByteArray sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = ?").arg(d.table, sets.join(QStringLiteral(", "))).toUtf8();
  Stmt s;
  if (sqlite3_prepare_v2(db_, sql.constData(), sql.size(), &s.st, nullptr) != SQLITE_OK) throw DbError(errmsg(db_), QString::fromUtf8(sql));
  int idx = 1;
  for (int c : d.dirty) bindValue(s.st, idx++, d.rows[size_t(d.pos)][size_t(c)]);
  sqlite3_bind_int64(s.st, idx, d.rowids[size_t(d.pos)]);
  if (sqlite3_step(s.st) != SQLITE_DONE) throw DbError(errmsg(db_), QString::fromUtf8(sql));
  if (sqlite3_changes(db_) != 1) throw DbError(QStringLiteral("Row cannot be located for updating"));
  d.dirty.clear();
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
      conn.ExecEngine(QStringLiteral("CREATE TEMP TABLE ") + scratch + st.sql.mid(close + 1));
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
  } catch (...) {
    conn.RollbackTrans();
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
