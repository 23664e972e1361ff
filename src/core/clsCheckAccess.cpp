#include "core/clsCheckAccess.h"

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace {

bool heldNow(db::Connection& conn, const QString& EmployeeCode, const QString& RightsID) {
  const db::Doing checking(conn, QStringLiteral("the window's rights check"));
  conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_GetSavedUserRights %1"), EmployeeCode));
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE RightsID = %1 and EmployeeID = %2 "), RightsID.trimmed(), EmployeeCode));
  const bool held = !rs.Eof();
  rs.Close();
  return held;
}

}  // namespace

QString clsCheckAccess::LostConnectionText() {
  return QStringLiteral("The window was not opened: your rights could not be checked, because the connection to the department "
                        "server was lost. Nothing was changed. Try it again: the program connects to the server again by itself "
                        "once it can be reached.");
}

bool clsCheckAccess::WithRights(const QString& EmployeeCode, const QString& RightsID) {
  db::Connection& conn = CurrentUserConnection();
  // Its readings run again on a new connection by themselves; lost once more, or under the refill
  // of its work table (written only where the saved rights changed, and written again by any later
  // check), the check has no answer and nothing was saved.
  try {
    return heldNow(conn, EmployeeCode, RightsID);
  } catch (const db::DbError& e) {
    if (conn.TransactionLevel() > 0 || !(db::LostServerError(e) || dynamic_cast<const db::UnknownOutcomeError*>(&e))) throw;
    throw db::DbError(LostConnectionText());
  }
}
