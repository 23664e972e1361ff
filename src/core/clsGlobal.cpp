#include "core/clsGlobal.h"

#include "core/globals.h"
#include "platform/db/quote.h"

void clsGlobal::SaveAuditTrail_UserLogFile(const QString& DeptID, const QString& EmployeeCode, const QString& Remarks) {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  gConn->Execute(QStringLiteral("Clinical_Area..spSaveUserLogs ") + db::Quote(DeptID) + QStringLiteral(", ") +
                 db::Quote(EmployeeCode) + QStringLiteral(", ") + db::Quote(Remarks));
}

clsGlobal& gGlobal() {
  static clsGlobal instance;
  return instance;
}
