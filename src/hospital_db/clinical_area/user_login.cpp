// Login rows: one per sign-in; the remarks carry the activity log, LogOutDate Null while open.
#include "hospital_db/counters.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbKVD_UserLogin (
    logsequence int NOT NULL, EmployeeID varchar(10), LogAction varchar(20), LogInDate datetime,
    Remarks text, LogOutDate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixKVD_UserLogin_Seq ON Clinical_Area..tbKVD_UserLogin (logsequence)");
KAVDELL_SCHEMA("CREATE INDEX ixKVD_UserLogin_Open ON Clinical_Area..tbKVD_UserLogin (EmployeeID, LogOutDate)");
// The highest sequence given to a login row; its row is held while a sign-in picks its number.
KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbKVD_UserLoginNum (LastSequence int NOT NULL)");

namespace {

// The newest open row of an employee, or -1.
qlonglong newestOpenRow(db::Connection& conn, const QString& employee) {
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT Max(logsequence) AS Seq FROM Clinical_Area..tbKVD_UserLogin "
                                                 "WHERE EmployeeID = %1 AND LogOutDate IS NULL"),
        employee));
  return rs["Seq"].IsNull() ? -1 : rs["Seq"].Value().toLongLong();
}

// Arguments: sequence, employee, action, login time, remarks. The number the client computed is
// taken when it is free; when another workstation took it first (or the table was empty and the
// client sent nothing) the row gets the next free number, so two sign-ins never share one: the
// sequence counter is held first, so sign-ins pick their numbers one at a time. A department
// server numbers the row itself (server_access.cpp): no workstation chooses it, and no row added by
// hand can take the numbers that follow.
db::Recordset signIn(db::Connection& conn, const db::Args& a) {
  if (conn.engine().dialect() == db::Dialect::Server) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, LogInDate, Remarks) "
                                        "VALUES (0, %1, %2, %3, %4)"),
                         a.text(1), a.text(2), a.text(3), a.text(4)));
    return db::Recordset();
  }
  db::AdvanceCounter(conn, hospital_db::kSignInCounter, 0);
  qlonglong seq = a.key(0).toLongLong();
  db::Recordset taken = conn.Execute(db::Sql(QStringLiteral("SELECT count(*) AS n FROM Clinical_Area..tbKVD_UserLogin WHERE logsequence = %1"),
        seq));
  if (seq <= 0 || taken["n"].Value().toInt() > 0) {
    db::Recordset next = conn.Execute("SELECT isnull(Max(logsequence), 0) + 1 AS Seq FROM Clinical_Area..tbKVD_UserLogin");
    seq = next["Seq"].Value().toLongLong();
  }
  conn.Execute(db::Sql(u"UPDATE Clinical_Area..tbKVD_UserLoginNum SET LastSequence = %1 WHERE LastSequence < %1", seq));
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, LogInDate, Remarks) "
                              "VALUES (%1, %2, %3, %4, %5)"),
        seq, a.text(1), a.text(2), a.text(3), a.text(4)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "SP_KVD_UserLogin", signIn);

// Arguments: employee, the whole remarks text. Rewrites the newest open row of the employee only.
db::Recordset updateRemarks(db::Connection& conn, const db::Args& a) {
  const qlonglong seq = newestOpenRow(conn, a.text(0));
  if (seq < 0) return db::Recordset();
  conn.Execute(db::Sql(QStringLiteral("UPDATE Clinical_Area..tbKVD_UserLogin SET Remarks = %1 WHERE logsequence = %2"),
        a.text(1), seq));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_KVD_UpdateLogRemarks", updateRemarks);

// Argument: employee. Closes the employee's newest open row.
db::Recordset signOut(db::Connection& conn, const db::Args& a) {
  const qlonglong seq = newestOpenRow(conn, a.text(0));
  if (seq < 0) return db::Recordset();
  conn.Execute(db::Sql(QStringLiteral("UPDATE Clinical_Area..tbKVD_UserLogin SET LogOutDate = getdate() WHERE logsequence = %1"),
        seq));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "SP_KVD_UserLogin_Update", signOut);

}  // namespace
