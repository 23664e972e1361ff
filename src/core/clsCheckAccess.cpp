#include "core/clsCheckAccess.h"

#include "core/globals.h"
#include "platform/db/quote.h"

bool clsCheckAccess::WithRights(const QString& EmployeeCode, const QString& RightsID) {
  db::Connection& conn = CurrentUserConnection();
  conn.Execute(QStringLiteral("CLINICAL_AREA..spPulmo_GetSavedUserRights ") + db::Quote(EmployeeCode));
  db::Recordset rs = conn.Execute(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE RightsID = ") +
                                  db::Quote(RightsID.trimmed()) + QStringLiteral(" and EmployeeID = ") +
                                  db::Quote(EmployeeCode) + QLatin1Char(' '));
  const bool held = !rs.Eof();
  rs.Close();
  return held;
}
