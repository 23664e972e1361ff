#pragma once
// The engine's query plan of a statement, and the statements a piece of work prepares: what the
// tests of a search's speed read instead of timing it.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/db/connection.h"

namespace testsupport {

// The plan's lines ("SEARCH P USING INDEX ...", "SCAN M", ...) of engine SQL on the connection.
QStringList QueryPlan(db::Connection& conn, const QString& engineSql);

// One node of the server's plan (EXPLAIN (FORMAT JSON)) that reads a table.
struct PlanNode {
  QString type;       // "Seq Scan", "Index Scan", "Index Only Scan", "Bitmap Heap Scan", ...
  QString table;      // the engine name (database__table, as the server spells it)
  QString index;      // the index read, where one is
  QString condition;  // what the index is searched by (Index Cond or Recheck Cond)
  // An index read from end to end to test its condition: the condition does not bound the index's
  // first key (the server checks a later key on every entry of the index).
  bool wholeIndex = false;
};
// The table-reading nodes of the server's plan of engine SQL (the generic plan, a full scan chosen
// only where no index can serve); `explained` false when the server cannot explain the statement.
std::vector<PlanNode> ServerPlanNodes(db::Connection& conn, const QString& engineSql, bool* explained = nullptr);

// The table-reading nodes of the plan the server makes for a statement as the program runs it: the
// values `original` (the text the engine SQL was translated from) holds, read through a cursor, at
// the costs the session has (the server's own unless a test sets others). Nothing is priced out: a
// full scan shows where the server would choose one.
std::vector<PlanNode> ServerCursorPlanNodes(db::Connection& conn, const QString& engineSql, const QString& original,
                                            QString* planText = nullptr);

// A function of the program's own (PL/pgSQL, SQL or an aggregate of them) that the server's plan of
// a statement calls on every row a node reads: in its filter, join or sort keys, or as the
// aggregate the node adds up. (A function the planner wrote into the statement is no call.)
struct PerRowCall {
  QString function;
  QString node;         // "Index Scan", "Aggregate", ...
  QString field;        // "Filter", "Output", ...
  QStringList tables;   // the tables read at and below the node (database__table)
};
std::vector<PerRowCall> ServerPerRowCalls(db::Connection& conn, const QString& engineSql);

// For as long as it lives, notes every statement any connection prepares: engine SQL -> the text
// it was translated from.
class StatementLog {
 public:
  StatementLog();
  ~StatementLog();
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;
  const std::map<QString, QString>& statements() const { return statements_; }
  void clear() { statements_.clear(); }

 private:
  std::map<QString, QString> statements_;
};

// For as long as it lives, adds up the engine's work on the connection: the virtual-machine steps
// of every statement that finishes (a statement's steps grow with the rows it reads, found or not)
// and the rows it returned, in all and statement by statement (by engine SQL).
class EngineWork {
 public:
  struct Work {
    long long steps = 0;
    long long rows = 0;
    long long runs = 0;  // times it ran to its end
  };
  explicit EngineWork(db::Connection& conn);
  ~EngineWork();
  EngineWork(const EngineWork&) = delete;
  EngineWork& operator=(const EngineWork&) = delete;
  long long steps() const { return total_.steps; }
  long long runs() const { return total_.runs; }
  const std::map<QString, Work>& statements() const { return statements_; }

 private:
  static int trace(unsigned what, void* context, void* statement, void*);
  db::Connection& conn_;
  Work total_;
  std::map<QString, Work> statements_;
};

}  // namespace testsupport
