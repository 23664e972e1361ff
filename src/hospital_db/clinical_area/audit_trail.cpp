// The audit trail of every department: one row per business action, stamped by the server.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbUserLogs (
    LogID int IDENTITY(1,1), DeptID varchar(10), EmployeeCode varchar(20), Remarks text, TransDate datetime))");
// A department's entries, and one user's entries of a department, in the order they are listed:
// by date, entries of one moment by their number.
KAVDELL_SCHEMA("CREATE INDEX ixUserLogs_DeptEntry ON Clinical_Area..tbUserLogs (DeptID, TransDate, LogID)");
KAVDELL_SCHEMA("CREATE INDEX ixUserLogs_UserEntry ON Clinical_Area..tbUserLogs (EmployeeCode, DeptID, TransDate, LogID)");
// They replaced the indexes by date alone, which a database made before them still holds.
KAVDELL_SCHEMA("DROP INDEX ixUserLogs_Dept ON Clinical_Area..tbUserLogs");
KAVDELL_SCHEMA("DROP INDEX ixUserLogs_User ON Clinical_Area..tbUserLogs");

namespace {

// Arguments: department, the user who processed the action, the text.
db::Recordset saveUserLogs(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) "
                              "VALUES (%1, %2, %3, getdate())"),
        a.text(0), a.text(1), a.text(2)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "spSaveUserLogs", saveUserLogs);

}  // namespace
