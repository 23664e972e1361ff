#include "core/user_update_log.h"

#include "platform/db/quote.h"

void LogUserUpdate(db::Connection& conn, const QString& UserID, const QString& DeptCode, const QString& Action) {
  conn.Execute(QStringLiteral("BUILD_FILE..spBuild_LogUserUpdate ") + db::Quote(UserID) + QLatin1Char(',') + db::Quote(DeptCode) +
               QLatin1Char(',') + db::Quote(Action));
}
