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

int EngineWork::trace(unsigned what, void* context, void* statement, void*) {
  auto* self = static_cast<EngineWork*>(context);
  auto* st = static_cast<sqlite3_stmt*>(statement);
  const char* sql = sqlite3_sql(st);
  Work& w = self->statements_[QString::fromUtf8(sql ? sql : "")];
  if (what == SQLITE_TRACE_ROW) {
    ++w.rows;
    ++self->total_.rows;
  } else {
    const int steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    w.steps += steps;
    self->total_.steps += steps;
  }
  return 0;
}

EngineWork::EngineWork(db::Connection& conn) : conn_(conn) {
  sqlite3_trace_v2(conn_.handle(), SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, trace, this);
}

EngineWork::~EngineWork() { sqlite3_trace_v2(conn_.handle(), 0, nullptr, nullptr); }

}  // namespace testsupport
