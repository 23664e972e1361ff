#include "generator/bulk_load.h"

#include <QDate>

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

const QDateTime& origin() {
  static const QDateTime start = db::WallClock(QDate(1900, 1, 1));
  return start;
}

}  // namespace

At At::of(const QDateTime& wallClock) { return At{origin().msecsTo(wallClock)}; }
QDateTime At::wallClock() const { return origin().addMSecs(ms); }

BulkInsert::BulkInsert(db::Connection& conn, const char* database, const char* table, const char* columns) : db_(conn.handle()) {
  const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
  QStringList marks;
  for (int i = 1; i <= names.size(); ++i) marks << QStringLiteral("?%1").arg(i);
  sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(quoted(db::EngineName(QString::fromLatin1(database), QString::fromLatin1(table))), names.join(QLatin1Char(',')),
                  marks.join(QLatin1Char(',')));
  const QByteArray text = sql_.toUtf8();
  if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK)
    throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
}

BulkInsert::~BulkInsert() { sqlite3_finalize(st_); }

void BulkInsert::bind(int i, std::nullptr_t) { sqlite3_bind_null(st_, i); }

void BulkInsert::bind(int i, const char* text) {
  if (!text)
    sqlite3_bind_null(st_, i);
  else
    sqlite3_bind_text(st_, i, text, -1, SQLITE_TRANSIENT);
}

void BulkInsert::bind(int i, std::string_view text) { sqlite3_bind_text(st_, i, text.data(), int(text.size()), SQLITE_TRANSIENT); }

void BulkInsert::bindInteger(int i, std::int64_t value) { sqlite3_bind_int64(st_, i, value); }

void BulkInsert::bind(int i, double value) { sqlite3_bind_double(st_, i, value); }

void BulkInsert::bind(int i, At at) {
  if (!at.valid()) {
    sqlite3_bind_null(st_, i);
    return;
  }
  const QByteArray text = db::StorageText(at.wallClock()).toLatin1();
  sqlite3_bind_text(st_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void BulkInsert::step() {
  const int rc = sqlite3_step(st_);
  sqlite3_reset(st_);
  if (rc != SQLITE_DONE) throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
  ++rows_;
}

LoadMode::LoadMode(db::Connection& conn, const QStringList& engineTables) : conn_(conn) {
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

void LoadMode::finish() {
  done_ = true;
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
