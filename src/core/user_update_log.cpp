/*
 * Builds one procedure call from the three texts and runs it on the caller's connection, not on
 * gConn.
 */
#include "core/user_update_log.h"

#include "platform/db/quote.h"
#include "platform/db/statement.h"

void LogUserUpdate(db::Connection& conn, const QString& UserID, const QString& DeptCode, const QString& Action) {
  conn.Execute(db::Sql(QStringLiteral("BUILD_FILE..spBuild_LogUserUpdate %1,%2,%3"), UserID, DeptCode, Action));
}
