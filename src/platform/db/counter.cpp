#include "platform/db/counter.h"

#include "platform/db/connection.h"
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

// The highest of the numbers first … first + count - 1 that is issued somewhere, or nullopt.
std::optional<qlonglong> highestIssued(Connection& conn, const Counter& c, qlonglong first, qlonglong count) {
  SqlText union_;
  for (const IssuedAt& at : c.issued) {
    QStringList texts;
    for (qlonglong n = first; n < first + count; ++n)
      for (const QString& suffix : at.suffixes) texts << at.text(n, suffix);
    if (!union_.isEmpty()) union_ += SqlText(u" UNION ALL ");
    union_ += Sql(u"SELECT %1 AS Issued FROM %2 WHERE %1 IN (%3)", at.column, at.table, SqlList(texts));
  }
  if (union_.isEmpty()) return std::nullopt;
  std::optional<qlonglong> highest;
  for (Recordset rs = conn.Execute(union_); !rs.Eof(); rs.MoveNext())
    for (const IssuedAt& at : c.issued)
      if (const std::optional<qlonglong> n = at.number(rs.Fields(0).Value().toString()); n && *n >= first && *n < first + count)
        highest = std::max(highest.value_or(*n), *n);
  return highest;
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
    qlonglong next = AdvanceCounter(conn, c, 0) + shift;
    bool wentBack = false;
    for (;;) {
      if (next < 0 || next > last - count + 1) {
        // without the places of its numbers a counter cannot tell where it may go back to
        const std::optional<qlonglong> back = wentBack || c.issued.empty() ? std::nullopt : FreeRunAfterIssued(conn, c.issued, count, last);
        if (!back) throw FullCounterError(c);
        next = *back;
        wentBack = true;
        moveTo(conn, c, next);
        continue;
      }
      const std::optional<qlonglong> taken = highestIssued(conn, c, next, count);
      if (!taken) break;
      next = *taken + 1;
      moveTo(conn, c, next);
    }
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
