#pragma once
// A statement that fails in the middle of a save, on either engine: the engine itself refuses a row.
#include <QString>

#include "platform/db/connection.h"

namespace testsupport {

// Makes the engine refuse a row inserted into `database`..`table` (every row, or those whose
// `column` holds `value`) until AllowInserts. `name` names the refusal, a plain identifier.
void RefuseInserts(db::Connection& conn, const QString& database, const QString& table, const QString& name,
                   const QString& column = QString(), const QString& value = QString());
void AllowInserts(db::Connection& conn, const QString& database, const QString& table, const QString& name);

}  // namespace testsupport
