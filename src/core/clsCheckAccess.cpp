#include "core/clsCheckAccess.h"

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

bool clsCheckAccess::WithRights(const QString& EmployeeCode, const QString& RightsID) {
  db::Connection& conn = CurrentUserConnection();
  const db::Doing checking(conn, QStringLiteral("the window's rights check"));
  conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_GetSavedUserRights %1"), EmployeeCode));
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE RightsID = %1 and EmployeeID = %2 "), RightsID.trimmed(), EmployeeCode));
  const bool held = !rs.Eof();
  rs.Close();
  return held;
}
