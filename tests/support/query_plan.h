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

}  // namespace testsupport
