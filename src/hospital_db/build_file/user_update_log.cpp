// The hospital-wide user-update log: who saved, printed, cancelled, cleared or changed rights.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbBuild_UserUpdateLog (
    LogID int IDENTITY(1,1), UserID varchar(20), DeptCode varchar(20), Action varchar(500), TransDate datetime))");
KAVDELL_SCHEMA("CREATE INDEX ixBuild_UserUpdateLog_User ON BUILD_FILE..tbBuild_UserUpdateLog (UserID, TransDate)");

namespace {

// Arguments: user, department code, action text.
db::Recordset logUserUpdate(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbBuild_UserUpdateLog (UserID, DeptCode, Action, TransDate) "
                              "VALUES (%1, %2, %3, getdate())"),
        a.text(0), a.text(1), a.text(2)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("BUILD_FILE", "spBuild_LogUserUpdate", logUserUpdate);

}  // namespace
