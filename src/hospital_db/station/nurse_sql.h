#pragma once
// Pieces of statement text that the procedures over the nurse stations' requests share, so that
// a STAT request and a waiting request read the same in the list and in the request's lines.
#include <QString>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/translator.h"

namespace nursesql {

// The station writes "STAT" at the start of the remarks of an urgent request.
inline db::SqlText IsStat(const QString& alias) { return db::SqlText::Trusted(QStringLiteral("isnull(%1.Remarks, '') LIKE 'STAT%'").arg(alias)); }

// A request the department has neither processed nor revoked (no status yet). An empty alias
// names the column alone, as an UPDATE of the table does.
inline db::SqlText IsWaiting(const QString& alias = QString()) {
  return db::SqlText::Trusted(QStringLiteral("isnull(%1RecordStatus, '') = ''").arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.')));
}

// The last key of the orders of a request's lines: the order the station wrote them in, by the
// row's own number (the file's row id, the server's row key). The table has no key of its own, and
// one request may hold an item twice.
inline db::SqlText WrittenOrder(const db::Connection& conn, const QString& alias) {
  return db::SqlText::Trusted(QStringLiteral("%1.%2").arg(alias, QLatin1String(db::RowOrderColumn(conn.engine().dialect()))));
}

}  // namespace nursesql
