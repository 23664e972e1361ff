#pragma once
// The engine's query plan of a statement, and the statements a piece of work prepares: what the
// tests of a search's speed read instead of timing it.
#include <QString>
#include <QStringList>
#include <map>

#include "platform/db/connection.h"

namespace testsupport {

// The plan's lines ("SEARCH P USING INDEX ...", "SCAN M", ...) of engine SQL on the connection.
QStringList QueryPlan(db::Connection& conn, const QString& engineSql);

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
  };
  explicit EngineWork(db::Connection& conn);
  ~EngineWork();
  EngineWork(const EngineWork&) = delete;
  EngineWork& operator=(const EngineWork&) = delete;
  long long steps() const { return total_.steps; }
  const std::map<QString, Work>& statements() const { return statements_; }

 private:
  static int trace(unsigned what, void* context, void* statement, void*);
  db::Connection& conn_;
  Work total_;
  std::map<QString, Work> statements_;
};

}  // namespace testsupport
