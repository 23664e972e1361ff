#include "platform/db/counter.h"

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/values.h"

#include <algorithm>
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

// Writes the counter so that the next number it hands out is `next`.
void moveTo(Connection& conn, const Counter& c, qlonglong next) {
  conn.Execute(Sql(u"UPDATE %1 SET %2 = %3%4", c.table, c.column, next - (c.holdsLast ? 1 : 0), rowOf(c)));
}

}  // namespace

std::optional<qlonglong> FreeRunAfterIssued(Connection& conn, const std::vector<IssuedAt>& places, qlonglong count, qlonglong last) {
  std::vector<qlonglong> issued{0};
  for (const IssuedAt& at : places) {
    const SqlText filter = at.prefix.isEmpty() ? SqlText() : Sql(u" WHERE %1 LIKE %2", at.column, StartsWith(at.prefix));
    for (Recordset rs = conn.Execute(Sql(u"SELECT %1 FROM %2%3", at.column, at.table, filter)); !rs.Eof(); rs.MoveNext())
      if (const std::optional<qlonglong> n = at.number(rs.Fields(0).Value().toString()); n && *n <= last) issued.push_back(*n);
  }
  std::sort(issued.begin(), issued.end());
  issued.erase(std::unique(issued.begin(), issued.end()), issued.end());
  for (const qlonglong room : {std::max(count, kWayBackRoom), count}) {
    qlonglong above = last + 1;  // the lowest issued number above the one looked at, or past the last
    for (auto n = issued.rbegin(); n != issued.rend(); above = *n++)
      if (above - *n - 1 >= room) return *n + 1;
  }
  return std::nullopt;
}

std::optional<qlonglong> FirstFreeRun(Connection& conn, const std::vector<IssuedAt>& places, qlonglong from, qlonglong count,
                                      qlonglong last) {
  count = std::max<qlonglong>(count, 1);
  if (from > last - count + 1) return std::nullopt;
  if (places.empty()) return from;
  // a head never ends in a digit: such a prefix's numbers would be read as other numbers
  for (const IssuedAt& at : places)
    if (!at.prefix.isEmpty() && at.prefix.back().isDigit())
      throw DbError(QStringLiteral("The numbers under %1 in %2 cannot be told from others: the prefix ends in a digit.")
                        .arg(at.prefix, at.table.text()));
  // The numbers issued from `from` on, read from each place's index, and the one before `from`
  // standing for where the search starts. However many numbers stand ahead, it is one statement.
  SqlText issued = Sql(u"SELECT %1 AS Issued", from - 1);
  for (const IssuedAt& at : places)
    issued += Sql(u" UNION ALL SELECT kvd_issued_number(%1) FROM %2 WHERE kvd_issued_head(%1) = %3 COLLATE Latin1_General_BIN "
                  u"AND kvd_issued_number(%1) BETWEEN %4 AND %5",
                  at.column, at.table, at.prefix.toUpper(), from, last);
  // The first of them with no number issued within `count` after it is followed by the run: the
  // server finds it with LEAD over them in order, the embedded engine in an aggregate of its own
  // (its LEAD costs several times as much).
  Recordset rs = conn.Execute(
      conn.engine().dialect() == Dialect::Server
          ? Sql(u"SELECT MIN(Issued) + 1 AS FreeFrom FROM (SELECT Issued, LEAD(Issued) OVER (ORDER BY Issued) AS NextIssued FROM (%1) i) g "
                u"WHERE (NextIssued IS NULL OR NextIssued > Issued + %2) AND Issued + %2 <= %3",
                issued, count, last)
          : Sql(u"SELECT kvd_first_free(Issued, %1, %2, %3) AS FreeFrom FROM (%4) i", from, count, last, issued));
  if (rs.Eof() || rs.Fields(0).IsNull()) return std::nullopt;
  return qlonglong(Number(rs.Fields(0).Value()));
}

QString IssuedAt::text(qlonglong n, const QString& suffix) const {
  return prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) + suffix;
}

std::optional<qlonglong> IssuedAt::number(const QString& stored) const {
  const QString t = stored.trimmed();
  if (!t.startsWith(prefix, Qt::CaseInsensitive)) return std::nullopt;
  qsizetype end = prefix.size();
  while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128) ++end;
  if (end == prefix.size() || end - prefix.size() > 18) return std::nullopt;
  const qlonglong n = t.mid(prefix.size(), end - prefix.size()).toLongLong();
  const QString rest = t.mid(end);
  for (const QString& suffix : suffixes)
    if (rest.compare(suffix, Qt::CaseInsensitive) == 0 && text(n, suffix).compare(t, Qt::CaseInsensitive) == 0) return n;
  return std::nullopt;
}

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

namespace db {

qlonglong HoldCounter(Connection& conn, const Counter& c, qlonglong count) {
  count = std::max<qlonglong>(count, 1);
  const qlonglong shift = c.holdsLast ? 1 : 0;
  const qlonglong last = c.largest + shift - 1;  // the largest number it hands out
  conn.BeginTrans();
  try {
    const qlonglong at = AdvanceCounter(conn, c, 0) + shift;
    std::optional<qlonglong> free = at < 0 ? std::nullopt : FirstFreeRun(conn, c.issued, at, count, last);
    // without the places of its numbers a counter cannot tell where it may go back to
    if (!free && !c.issued.empty())
      if (const std::optional<qlonglong> back = FreeRunAfterIssued(conn, c.issued, count, last))
        free = FirstFreeRun(conn, c.issued, *back, count, last);
    const qlonglong next = free.value_or(-1);
    if (next < 0) throw FullCounterError(c);
    if (next != at) moveTo(conn, c, next);
    conn.CommitTrans();
    return next;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

qlonglong DrawCounter(Connection& conn, const Counter& c, qlonglong count) {
  conn.BeginTrans();
  try {
    const qlonglong first = HoldCounter(conn, c, count);
    AdvanceCounter(conn, c, std::max<qlonglong>(count, 1));
    conn.CommitTrans();
    return first;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

}  // namespace db
