#include "support/query_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QMap>
#include <algorithm>
#include <map>
#include <set>

#include "platform/db/engine.h"
#include "platform/db/literals.h"

#include <sqlite3.h>

namespace testsupport {

namespace {
// The server's generic plan (the one a prepared statement keeps whatever its values), with table
// scans priced out: the plan shows whether an index can serve the statement, as a hospital's
// tables would have it chosen, not what a test's few rows make cheapest.
QStringList serverPlan(db::Connection& conn, const QString& engineSql, bool json = false) {
  QStringList lines;
  static const QRegularExpression kParameter(QStringLiteral("\\?(\\d+)"));
  QString sql = engineSql;
  std::set<int> used;
  for (auto m = kParameter.globalMatch(sql); m.hasNext();) used.insert(m.next().captured(1).toInt());
  std::map<int, int> number;
  for (int n : used) number.emplace(n, int(number.size()) + 1);
  QString numbered;
  int last = 0;
  for (auto m = kParameter.globalMatch(sql); m.hasNext();) {
    const auto hit = m.next();
    numbered += sql.mid(last, hit.capturedStart() - last) + QLatin1Char('$') + QString::number(number[hit.captured(1).toInt()]);
    last = hit.capturedEnd();
  }
  numbered += sql.mid(last);
  QStringList nulls;
  for (size_t i = 0; i < number.size(); ++i) nulls << QStringLiteral("NULL");
  try {
    conn.ExecEngine(QStringLiteral("SET plan_cache_mode = force_generic_plan; SET enable_seqscan = off; PREPARE kv_plan AS ") + numbered);
    auto st = conn.engine().prepare(QLatin1String(json ? "EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE kv_plan" : "EXPLAIN EXECUTE kv_plan") +
                                    (nulls.isEmpty() ? QString() : QLatin1Char('(') + nulls.join(QLatin1Char(',')) + QLatin1Char(')')));
    while (st->step() == db::EngineStatement::Step::Row) lines << st->value(0, db::ColKind::Text).toString();
  } catch (const db::DbError& e) {
    lines << QStringLiteral("cannot explain: ") + e.message;
  }
  // only its own: the engine keeps its prepared statements by name
  try {
    conn.ExecEngine(QStringLiteral("DEALLOCATE kv_plan"));
  } catch (const db::DbError&) {
    // it never prepared
  }
  conn.ExecEngine(QStringLiteral("RESET plan_cache_mode; RESET enable_seqscan"));
  return lines;
}
// The table-reading nodes under `node`; a bitmap's index nodes take the table of the heap node
// above them.
void planNodes(const QJsonObject& node, const QString& above, std::vector<PlanNode>& out) {
  QString table = above;
  if (node.contains(QLatin1String("Relation Name")))
    table = node.value(QLatin1String("Schema")).toString() + QStringLiteral("__") + node.value(QLatin1String("Relation Name")).toString();
  if (node.contains(QLatin1String("Relation Name")) || node.contains(QLatin1String("Index Name"))) {
    PlanNode n;
    n.type = node.value(QLatin1String("Node Type")).toString();
    n.table = table;
    n.index = node.value(QLatin1String("Index Name")).toString();
    n.condition = node.value(QLatin1String(node.contains(QLatin1String("Index Cond")) ? "Index Cond" : "Recheck Cond")).toString();
    out.push_back(n);
  }
  for (const QJsonValue& child : node.value(QLatin1String("Plans")).toArray()) planNodes(child.toObject(), table, out);
}

// The table columns the first key of an index reads (the column, or those of its expression).
QStringList firstKeyColumns(db::Connection& conn, const QString& schemaIndex) {
  auto st = conn.engine().prepare(QStringLiteral(
      "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE i.indexrelid = to_regclass(?1) AND pg_get_indexdef(i.indexrelid, 1, true) ~ ('\\m' || a.attname || '\\M')"));
  st->bindText(1, schemaIndex);
  QStringList out;
  while (st->step() == db::EngineStatement::Step::Row) out << st->value(0, db::ColKind::Text).toString();
  return out;
}
// The functions of the program's own schemas that a plan can show as calls: its PL/pgSQL and SQL
// functions (an SQL one the planner inlined shows no more) and its aggregates (true in the map).
QMap<QString, bool> programFunctions(db::Connection& conn) {
  auto st = conn.engine().prepare(QStringLiteral(
      "SELECT DISTINCT p.proname, CASE WHEN p.prokind = 'a' THEN 1 ELSE 0 END FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
      "JOIN pg_language l ON l.oid = p.prolang "
      "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
      "AND (l.lanname IN ('plpgsql', 'sql') OR p.prokind = 'a')"));
  QMap<QString, bool> out;
  while (st->step() == db::EngineStatement::Step::Row)
    out.insert(st->value(0, db::ColKind::Text).toString(), st->value(1, db::ColKind::Text).toString() == QLatin1String("1"));
  return out;
}

// The calls of `functions` under `node` that run once per row it reads; returns the tables read at
// and below it.
QStringList perRowCalls(const QJsonObject& node, const QMap<QString, bool>& functions, std::vector<PerRowCall>& out) {
  QStringList tables;
  if (node.contains(QLatin1String("Relation Name")))
    tables << node.value(QLatin1String("Schema")).toString() + QStringLiteral("__") + node.value(QLatin1String("Relation Name")).toString();
  for (const QJsonValue& child : node.value(QLatin1String("Plans")).toArray()) tables += perRowCalls(child.toObject(), functions, out);
  const QString type = node.value(QLatin1String("Node Type")).toString();
  // What a node works out for each row it reads: its conditions and keys, and an aggregate's
  // additions (the rest of its output is worked out once a group). An index's bounds are worked out
  // once a scan, and a plain node's output only for the rows it passes on.
  const QStringList fields = {QStringLiteral("Filter"), QStringLiteral("Join Filter"), QStringLiteral("Hash Cond"),
                              QStringLiteral("Merge Cond"), QStringLiteral("Sort Key"), QStringLiteral("Group Key"), QStringLiteral("Output")};
  const bool adds = type == QLatin1String("Aggregate") || type == QLatin1String("WindowAgg");
  static const QRegularExpression kCall(QStringLiteral("(?:\\b\\w+\\.)?\\b(\\w+)\\("));
  for (const QString& field : fields) {
    const bool output = field == QLatin1String("Output");
    if (output && !adds) continue;
    const QJsonValue v = node.value(field);
    QStringList parts;
    if (v.isArray())
      for (const QJsonValue& x : v.toArray()) parts << x.toString();
    else
      parts << v.toString();
    std::set<QString> seen;
    for (auto m = kCall.globalMatch(parts.join(QLatin1Char(' '))); m.hasNext();) {
      const QString name = m.next().captured(1);
      const auto f = functions.constFind(name);
      if (f == functions.constEnd() || (output && !f.value())) continue;
      if (seen.insert(name).second) out.push_back({name, type, field, tables});
    }
  }
  return tables;
}
}  // namespace

std::vector<PerRowCall> ServerPerRowCalls(db::Connection& conn, const QString& engineSql) {
  const QStringList lines = serverPlan(conn, engineSql, true);
  const QJsonDocument doc = QJsonDocument::fromJson(lines.join(QLatin1Char('\n')).toUtf8());
  std::vector<PerRowCall> out;
  if (!doc.isArray()) return out;
  const QMap<QString, bool> functions = programFunctions(conn);
  for (const QJsonValue& plan : doc.array()) perRowCalls(plan.toObject().value(QLatin1String("Plan")).toObject(), functions, out);
  return out;
}

namespace {
// The table-reading nodes of a plan the server wrote as JSON, each index read marked where it reads
// the index whole.
std::vector<PlanNode> nodesOf(db::Connection& conn, const QJsonDocument& doc) {
  std::vector<PlanNode> nodes;
  for (const QJsonValue& plan : doc.array()) planNodes(plan.toObject().value(QLatin1String("Plan")).toObject(), QString(), nodes);
  for (PlanNode& n : nodes) {
    // an index read in its order with no condition feeds a merge or stops at a limit: the plan's choice
    if (n.index.isEmpty() || n.condition.isEmpty()) continue;
    const QString schema = n.table.section(QStringLiteral("__"), 0, 0);
    const QStringList first = firstKeyColumns(conn, QStringLiteral("\"%1\".\"%2\"").arg(schema, n.index));
    n.wholeIndex = std::none_of(first.begin(), first.end(), [&](const QString& column) {
      return n.condition.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column))));
    });
  }
  return nodes;
}
}  // namespace

std::vector<PlanNode> ServerPlanNodes(db::Connection& conn, const QString& engineSql, bool* explained) {
  const QJsonDocument doc = QJsonDocument::fromJson(serverPlan(conn, engineSql, true).join(QLatin1Char('\n')).toUtf8());
  if (explained) *explained = doc.isArray();
  return nodesOf(conn, doc);
}

std::vector<PlanNode> ServerCursorPlanNodes(db::Connection& conn, const QString& engineSql, const QString& original, QString* planText) {
  // ?N is the original's literal N-1, written into the text as the program binds it
  const db::ScannedText scan = db::ScanLiterals(original);
  static const QRegularExpression kParameter(QStringLiteral("\\?(\\d+)"));
  QString sql;
  int last = 0;
  for (auto m = kParameter.globalMatch(engineSql); m.hasNext();) {
    const auto hit = m.next();
    const size_t n = size_t(hit.captured(1).toInt() - 1);
    const QString value = n < scan.literals.size() ? db::LiteralValue(scan.literals[n]).toString() : QString();
    sql += engineSql.mid(last, hit.capturedStart() - last) + QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
    last = hit.capturedEnd();
  }
  sql += engineSql.mid(last);
  // planned as a cursor is (cursor_tuple_fraction), without opening one
  QStringList lines;
  try {
    auto st = conn.engine().prepare(QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) DECLARE kv_plan NO SCROLL CURSOR FOR ") + sql);
    while (st->step() == db::EngineStatement::Step::Row) lines << st->value(0, db::ColKind::Text).toString();
  } catch (const db::DbError& e) {
    lines << QStringLiteral("cannot explain: ") + e.message;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(lines.join(QLatin1Char('\n')).toUtf8());
  if (planText) *planText = doc.isArray() ? QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) : lines.join(QLatin1Char('\n'));
  return nodesOf(conn, doc);
}

QStringList QueryPlan(db::Connection& conn, const QString& engineSql) {
  if (conn.engine().dialect() == db::Dialect::Server) return serverPlan(conn, engineSql);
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
    ++w.runs;
    ++self->total_.runs;
  }
  return 0;
}

EngineWork::EngineWork(db::Connection& conn) : conn_(conn) {
  // A statement kept prepared from an earlier run still holds that run's steps: they would be
  // counted again with its next run.
  sqlite3* handle = conn_.handle();
  for (sqlite3_stmt* st = sqlite3_next_stmt(handle, nullptr); st; st = sqlite3_next_stmt(handle, st))
    sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
  sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, trace, this);
}

EngineWork::~EngineWork() { sqlite3_trace_v2(conn_.handle(), 0, nullptr, nullptr); }

}  // namespace testsupport
