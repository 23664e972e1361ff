#include "platform/db/counter.h"

#include "platform/db/connection.h"
#include "platform/db/values.h"

#include <optional>

namespace db {

namespace {

SqlText rowOf(const Counter& c) { return c.where.isEmpty() ? SqlText() : Sql(u" WHERE %1", c.where); }

// Writes the row `step` further and reads what it holds then, in one statement (one wait on a
// server); nullopt when there is no row. A step of 0 writes the number unchanged: a write all the
// same, so the row is held. A step that would pass the column's largest number writes nothing (the
// server would fail "integer out of range", the file carry on past what the server holds) and is
// refused alike on both engines.
std::optional<qlonglong> write(Connection& conn, const Counter& c, qlonglong step) {
  Recordset rs;
  if (step == 0) {
    rs = conn.Execute(Sql(u"UPDATE %1 SET %2 = %2%3 RETURNING %2", c.table, c.column, rowOf(c)));
  } else {
    const SqlText room = Sql(u"%1 <= %2", c.column, c.largest - step);
    rs = conn.Execute(Sql(u"UPDATE %1 SET %2 = %2 + %3 WHERE %4 RETURNING %2", c.table, c.column, step,
                          c.where.isEmpty() ? room : Sql(u"(%1) AND %2", c.where, room)));
  }
  if (rs.IsOpen() && !rs.Eof()) return qlonglong(Number(rs.Fields(0).Value()));
  if (step != 0 && !conn.Execute(Sql(u"SELECT %1 FROM %2%3", c.column, c.table, rowOf(c))).Eof()) throw FullCounterError(c);
  return std::nullopt;
}

}  // namespace

FullCounterError::FullCounterError(const Counter& c)
    : DbError(QStringLiteral("The counter %1 (%2) has reached its largest number, %3: no number was handed out.")
                  .arg(c.table.text(), c.column.text(), QString::number(c.largest))) {}

qlonglong AdvanceCounter(Connection& conn, const Counter& c, qlonglong step) {
  conn.BeginTrans();
  try {
    std::optional<qlonglong> after = write(conn, c, step);
    if (!after) {
      if (c.createRow.isEmpty()) throw DbError(QStringLiteral("The counter %1 has no row").arg(c.table.text()));
      conn.Execute(c.createRow);
      after = write(conn, c, step);
      if (!after) throw DbError(QStringLiteral("The counter %1 has no row").arg(c.table.text()));
    }
    conn.CommitTrans();
    return *after - step;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

}  // namespace db
