#include "generator/bulk_load.h"

#include <libpq-fe.h>

#include <QDate>
#include <QLocale>
#include <charconv>
#include <exception>

#include "platform/db/datetime.h"
#include "platform/db/translator.h"

namespace generator {

namespace {

QString quoted(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The first column of the first row of an engine query.
QString engineValue(sqlite3* db, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  const QByteArray text = sql.toUtf8();
  QString out;
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

// Rows held before they are sent as one COPY.
constexpr qsizetype kCopyChunk = 8 << 20;

// Runs server text below the statement layer; throws with the server's message.
void serverExec(PGconn* pg, const QString& sql) {
  PGresult* r = PQexec(pg, sql.toUtf8().constData());
  const ExecStatusType st = PQresultStatus(r);
  const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw db::DbError(message, sql);
}

QStringList serverValues(PGconn* pg, const QString& sql) {
  PGresult* r = PQexec(pg, sql.toUtf8().constData());
  QStringList out;
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  PQclear(r);
  if (!ok) throw db::DbError(message, sql);
  return out;
}

// The tables as a server text list of names ('"db"."table"', ...), for regclass look-ups.
QString serverTableList(const QStringList& engineTables) {
  QStringList names;
  for (const QString& t : engineTables)
    names << QLatin1Char('\'') + db::ServerTableName(t).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
  return names.join(QLatin1Char(','));
}

const QDateTime& origin() {
  static const QDateTime start = db::WallClock(QDate(1900, 1, 1));
  return start;
}

}  // namespace

At At::of(const QDateTime& wallClock) { return At{origin().msecsTo(wallClock)}; }
QDateTime At::wallClock() const { return origin().addMSecs(ms); }

BulkInsert::BulkInsert(db::Connection& conn, const char* database, const char* table, const char* columns)
    : db_(conn.handle()), engine_(conn.engine()), pg_(db::ServerHandle(engine_)) {
  const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (pg_) {
    // the server keeps unquoted names in lower case; naming them leaves the row key to its identity
    QStringList lower;
    for (const QString& n : names) lower << quoted(n.toLower());
    sql_ = QStringLiteral("COPY %1 (%2) FROM STDIN")
               .arg(db::ServerTableName(db::EngineName(QString::fromLatin1(database), QString::fromLatin1(table))), lower.join(QLatin1Char(',')));
    copy_.reserve(kCopyChunk + (1 << 16));
    return;
  }
  QStringList marks;
  for (int i = 1; i <= names.size(); ++i) marks << QStringLiteral("?%1").arg(i);
  sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(quoted(db::EngineName(QString::fromLatin1(database), QString::fromLatin1(table))), names.join(QLatin1Char(',')),
                  marks.join(QLatin1Char(',')));
  const QByteArray text = sql_.toUtf8();
  if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK)
    throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
}

BulkInsert::~BulkInsert() noexcept(false) {
  sqlite3_finalize(st_);
  if (pg_ && !copy_.isEmpty() && std::uncaught_exceptions() == 0) send();
}

// A null goes in as \N; the server's COPY text escapes its backslashes, tabs and line ends.
void BulkInsert::field(int i, std::string_view copyText) {
  if (i > 1) copy_ += '\t';
  copy_.append(copyText.data(), qsizetype(copyText.size()));
}

void BulkInsert::send() {
  pg_ = db::ServerHandle(engine_);
  const QByteArray head = sql_.toUtf8();
  PGresult* r = PQexec(pg_, head.constData());
  const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
  QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  PQclear(r);
  if (!copying) throw db::DbError(message, sql_);
  const bool sent = PQputCopyData(pg_, copy_.constData(), int(copy_.size())) == 1;
  PQputCopyEnd(pg_, sent ? nullptr : "the rows could not be sent");
  bool ok = sent;
  while (PGresult* done = PQgetResult(pg_)) {
    if (PQresultStatus(done) != PGRES_COMMAND_OK) {
      ok = false;
      message = QString::fromUtf8(PQresultErrorMessage(done)).trimmed();
    }
    PQclear(done);
  }
  copy_.clear();
  if (!ok) throw db::DbError(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(pg_)).trimmed() : message, sql_);
}

void BulkInsert::bind(int i, std::nullptr_t) {
  if (pg_) return field(i, "\\N");
  sqlite3_bind_null(st_, i);
}

void BulkInsert::bind(int i, const char* text) {
  if (!text) return bind(i, nullptr);
  bind(i, std::string_view(text));
}

void BulkInsert::bind(int i, std::string_view text) {
  if (!pg_) {
    sqlite3_bind_text(st_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return;
  }
  // stored as the server's text trigger stores it: without trailing blanks
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (i > 1) copy_ += '\t';
  for (const char c : text) {
    switch (c) {
      case '\\': copy_ += "\\\\"; break;
      case '\t': copy_ += "\\t"; break;
      case '\n': copy_ += "\\n"; break;
      case '\r': copy_ += "\\r"; break;
      default: copy_ += c;
    }
  }
}

void BulkInsert::bindInteger(int i, std::int64_t value) {
  if (pg_) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return field(i, std::string_view(text, size_t(end - text)));
  }
  sqlite3_bind_int64(st_, i, value);
}

void BulkInsert::bind(int i, double value) {
  if (pg_) {
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    return field(i, std::string_view(text.constData(), size_t(text.size())));
  }
  sqlite3_bind_double(st_, i, value);
}

void BulkInsert::bind(int i, At at) {
  if (!at.valid()) return bind(i, nullptr);
  const QByteArray text = db::StorageText(at.wallClock()).toLatin1();
  if (pg_) return field(i, std::string_view(text.constData(), size_t(text.size())));
  sqlite3_bind_text(st_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void BulkInsert::step() {
  if (pg_) {
    copy_ += '\n';
    ++rows_;
    if (copy_.size() >= kCopyChunk) send();
    return;
  }
  const int rc = sqlite3_step(st_);
  sqlite3_reset(st_);
  if (rc != SQLITE_DONE) throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
  ++rows_;
}

LoadMode::LoadMode(db::Connection& conn, const QStringList& engineTables) : conn_(conn), tables_(engineTables) {
  if (PGconn* pg = db::ServerHandle(conn.engine())) {
    // Indexes built once over the loaded rows, and no text trigger per row: it reads every row
    // whole to trim blanks that BulkInsert has trimmed already. A table's key stays: it is what
    // the table is, and only the few tables with a numbered key have one.
    const QString list = serverTableList(engineTables);
    dropped_ = serverValues(pg, QStringLiteral("SELECT i.indexrelid::regclass::text FROM pg_index i WHERE i.indrelid IN (SELECT to_regclass(t) "
                                               "FROM unnest(ARRAY[%1]) t) AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid)")
                                    .arg(list));
    for (const QString& index : dropped_) serverExec(pg, QStringLiteral("DROP INDEX ") + index);
    for (const QString& t : engineTables) serverExec(pg, QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(db::ServerTableName(t)));
    conn.SchemaChanged();
    return;
  }
  sqlite3* db = conn.handle();
  journal_ = engineValue(db, QStringLiteral("PRAGMA journal_mode"));
  synchronous_ = engineValue(db, QStringLiteral("PRAGMA synchronous")).toInt();
  cacheSize_ = engineValue(db, QStringLiteral("PRAGMA cache_size")).toInt();
  tempStore_ = engineValue(db, QStringLiteral("PRAGMA temp_store")).toInt();
  // A log of every page written would double the writing; a failed load leaves a file to throw away.
  conn.ExecEngine(QStringLiteral("PRAGMA journal_mode=MEMORY"));
  conn.ExecEngine(QStringLiteral("PRAGMA synchronous=OFF"));
  conn.ExecEngine(QStringLiteral("PRAGMA cache_size=-1048576"));
  conn.ExecEngine(QStringLiteral("PRAGMA temp_store=MEMORY"));

  // An index built once over the loaded rows costs a fraction of one kept up row by row.
  QStringList tables;
  for (const QString& t : engineTables)
    tables << QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
  sqlite3_stmt* st = nullptr;
  const QByteArray list = QStringLiteral(
                              "SELECT type, name FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                              "AND tbl_name COLLATE NOCASE IN (%1)")
                              .arg(tables.join(QLatin1Char(',')))
                              .toUtf8();
  QStringList drops;
  if (sqlite3_prepare_v2(db, list.constData(), int(list.size()), &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      dropped_ << name;
      drops << QStringLiteral("DROP %1 %2").arg(type.toUpper(), quoted(name));
    }
  }
  sqlite3_finalize(st);
  for (const QString& drop : drops) conn.ExecEngine(drop);
  conn.SchemaChanged();
}

LoadMode::~LoadMode() {
  if (done_) return;
  try {
    finish();
  } catch (...) {
    // The load failed already; that error is the one to report.
  }
}

void LoadMode::finishOnServer() {
  PGconn* pg = db::ServerHandle(conn_.engine());
  for (const QString& t : tables_) serverExec(pg, QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(db::ServerTableName(t)));
  db::ApplySchema(conn_);
  pg = db::ServerHandle(conn_.engine());
  for (const QString& index : dropped_)
    if (serverValues(pg, QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(QString(index).replace(QLatin1Char('\''), QLatin1String("''")))) !=
        QStringList{QStringLiteral("t")})
      throw db::DbError(QStringLiteral("The schema did not put back %1 after the load").arg(index));
  // the planner's statistics and the map of pages every reader sees whole (what lets an index
  // answer without reading the table), as a department server's are once autovacuum ran
  for (const QString& t : tables_) serverExec(pg, QStringLiteral("VACUUM (ANALYZE) %1").arg(db::ServerTableName(t)));
}

void LoadMode::finish() {
  done_ = true;
  if (db::ServerHandle(conn_.engine())) return finishOnServer();
  db::ApplySchema(conn_);
  for (const QString& name : dropped_) {
    const QString found = engineValue(conn_.handle(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                                                          .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
    if (found.toInt() != 1) throw db::DbError(QStringLiteral("The schema did not put back %1 after the load").arg(name));
  }
  conn_.ExecEngine(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore_));
  conn_.ExecEngine(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize_));
  conn_.ExecEngine(QStringLiteral("PRAGMA synchronous=%1").arg(synchronous_));
  conn_.ExecEngine(QStringLiteral("PRAGMA journal_mode=%1").arg(journal_));
}

}  // namespace generator
