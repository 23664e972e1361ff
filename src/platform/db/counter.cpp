#include "platform/db/counter.h"

#include "platform/db/connection.h"
#include "platform/db/values.h"

namespace db {

namespace {

SqlText rowOf(const Counter& c) { return c.where.isEmpty() ? SqlText() : Sql(u" WHERE %1", c.where); }

// Writes the row `step` further; false when there is no row. A step of 0 writes the number
// unchanged: a write all the same, so the row is held.
bool write(Connection& conn, const Counter& c, qlonglong step) {
  conn.Execute(step == 0 ? Sql(u"UPDATE %1 SET %2 = %2%3", c.table, c.column, rowOf(c))
                         : Sql(u"UPDATE %1 SET %2 = %2 + %3%4", c.table, c.column, step, rowOf(c)));
  return conn.RecordsAffected() > 0;
}

}  // namespace

qlonglong AdvanceCounter(Connection& conn, const Counter& c, qlonglong step) {
  conn.BeginTrans();
  try {
    if (!write(conn, c, step)) {
      if (c.createRow.isEmpty()) throw DbError(QStringLiteral("The counter %1 has no row").arg(c.table.text()));
      conn.Execute(c.createRow);
      if (!write(conn, c, step)) throw DbError(QStringLiteral("The counter %1 has no row").arg(c.table.text()));
    }
    Recordset rs = conn.Execute(Sql(u"SELECT %1 FROM %2%3", c.column, c.table, rowOf(c)));
    if (!rs.IsOpen() || rs.Eof()) throw DbError(QStringLiteral("The counter %1 has no row").arg(c.table.text()));
    const qlonglong after = qlonglong(Number(rs.Fields(0).Value()));
    rs.Close();
    conn.CommitTrans();
    return after - step;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

}  // namespace db
