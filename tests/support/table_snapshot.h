#pragma once
// A database's state as the rows of chosen statements, taken before a change and compared after:
//
//   testsupport::Snapshot before(*gConn, statements);
//   ...post, then reverse...
//   EXPECT_EQ(testsupport::Snapshot(*gConn, statements).DifferencesFrom(before), expected);
//
// Aggregating statements (sums grouped by item, keeping only groups that do not net to zero)
// show whether a reversal netted back what a posting wrote.
#include <QStringList>

#include <map>

#include "platform/db/connection.h"

namespace testsupport {

class Snapshot {
 public:
  Snapshot(db::Connection& conn, const QStringList& statements) {
    for (const QString& sql : statements) {
      QStringList rows;
      db::Recordset rs = conn.Execute(sql);
      for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int c = 0; c < rs.FieldCount(); ++c) cells << rs.Fields(c).Text();
        rows << cells.join(QLatin1Char('|'));
      }
      rows.sort();
      rows_[sql] = rows;
    }
  }

  // "- row" for each row of a statement no longer there, "+ row" for each new one, each prefixed
  // with the statement's first table; empty when both hold the same rows.
  QStringList DifferencesFrom(const Snapshot& earlier) const {
    QStringList out;
    for (const auto& [sql, rows] : rows_) {
      const auto it = earlier.rows_.find(sql);
      QStringList before = it == earlier.rows_.end() ? QStringList() : it->second;
      QStringList after = rows;
      for (const QString& row : rows) before.removeOne(row) ? (void)after.removeOne(row) : (void)0;
      const QString table = tableOf(sql);
      for (const QString& row : before) out << table + QStringLiteral(" - ") + row;
      for (const QString& row : after) out << table + QStringLiteral(" + ") + row;
    }
    out.sort();
    return out;
  }

 private:
  static QString tableOf(const QString& sql) {
    const int from = sql.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    return from < 0 ? sql : sql.mid(from + 6).section(QLatin1Char(' '), 0, 0);
  }
  std::map<QString, QStringList> rows_;
};

}  // namespace testsupport
