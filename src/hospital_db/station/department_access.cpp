// Which users may act for which department: the stations' department numbers (the pulmonary
// department is 29) and the sign-in's department codes ("PA").
#include "hospital_db/station/department_access.h"

#include "hospital_db/password/access_code.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE STATION..tbUserDepartmentAccess (
    EmployeeID varchar(10) NOT NULL, DepartmentID varchar(10) NOT NULL))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixUserDepartmentAccess ON STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID)");

namespace hospital_db {

bool HasDepartmentAccess(db::Connection& conn, const QString& employeeId, const QString& department) {
  db::Recordset access = conn.Execute(
      db::Sql(QStringLiteral("SELECT count(*) AS n FROM STATION..tbUserDepartmentAccess WHERE EmployeeID = %1 AND DepartmentID = %2"),
        employeeId, department));
  return access["n"].Value().toInt() > 0;
}

}  // namespace hospital_db

namespace {

// Arguments: user, cipher text, department. One row with the user's names when the code is right
// and the user may act for the department.
db::Recordset checkUserDepartmentAccess(db::Connection& conn, const db::Args& a) {
  auto user = hospital_db::CheckAccessCode(conn, a.text(0), a.text(1));
  if (user && !hospital_db::HasDepartmentAccess(conn, user->employeeId, a.key(2))) user.reset();
  return hospital_db::AcceptedUserResult(user);
}
KAVDELL_READING_PROCEDURE("Station", "sp_Check_User_Department_Access", checkUserDepartmentAccess);

// The department head and the therapist clear patients for discharge; the clerk does not. All
// three sign in to the pulmonary department.
void seedAccess(db::Connection& conn) {
  conn.Execute("INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES ('1001', '29')");
  conn.Execute("INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES ('1002', '29')");
  conn.Execute("INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES ('1001', 'PA')");
  conn.Execute("INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES ('1002', 'PA')");
  conn.Execute("INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES ('1003', 'PA')");
}
KAVDELL_SEED(20, "department access", seedAccess);

}  // namespace
