/*
 * Sends one audit row through the shared gConn, and throws before anything is sent when there is
 * no connection.
 */
#include "core/clsGlobal.h"

#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

void clsGlobal::SaveAuditTrail_UserLogFile(const QString& DeptID, const QString& EmployeeCode, const QString& Remarks) {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..spSaveUserLogs %1, %2, %3"), DeptID, EmployeeCode, Remarks));
}

clsGlobal& gGlobal() {
  static clsGlobal instance;
  return instance;
}
