#include "support/query_plan.h"

#include <sqlite3.h>

namespace testsupport {

QStringList QueryPlan(db::Connection& conn, const QString& engineSql) {
  QStringList lines;
  const QByteArray sql = ("EXPLAIN QUERY PLAN " + engineSql).toUtf8();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn.handle(), sql.constData(), sql.size(), &st, nullptr) != SQLITE_OK) {
    lines << QStringLiteral("cannot explain: ") + QString::fromUtf8(sqlite3_errmsg(conn.handle()));
    return lines;
  }
  while (sqlite3_step(st) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return lines;
}

StatementLog::StatementLog() {
  db::Connection::WatchStatements([this](db::Connection&, const QString& engineSql, const QString& original) {
    statements_.emplace(engineSql, original);
  });
}

StatementLog::~StatementLog() { db::Connection::WatchStatements({}); }

}  // namespace testsupport
