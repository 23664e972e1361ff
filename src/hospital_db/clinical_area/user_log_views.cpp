// What the administration windows read of the logs: the audit trail of a department between two
// dates, and the login rows (who signed in, when, and what the activity log appended).
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// A user's login rows newest first, and the login rows of a span of days.
KAVDELL_SCHEMA("CREATE INDEX ixKVD_UserLogin_EmployeeSeq ON Clinical_Area..tbKVD_UserLogin (EmployeeID, logsequence)");
KAVDELL_SCHEMA("CREATE INDEX ixKVD_UserLogin_LogInDate ON Clinical_Area..tbKVD_UserLogin (LogInDate)");

namespace {

// The whole days from `from` to `to` as a half-open range of stored dates; a text that is no
// date is refused, never read as an empty range.
std::pair<db::SqlValue, db::SqlValue> dayRange(const QString& from, const QString& to) {
  const auto first = db::ParseDateText(from.trimmed());
  const auto last = db::ParseDateText(to.trimmed());
  if (!first) throw db::DbError(QStringLiteral("'%1' is not a date.").arg(from));
  if (!last) throw db::DbError(QStringLiteral("'%1' is not a date.").arg(to));
  return {first->date(), last->date().addDays(1)};
}

// Arguments: from date, to date, department, user (a sign-in ID or an employee code; '' for
// every user). The department's audit entries of those days, oldest first, the entries of one
// moment in the order they were written.
db::Recordset loadUserLogs(db::Connection& conn, const db::Args& a) {
  const auto [from, to] = dayRange(a.text(0), a.text(1));
  const db::SqlText span = db::Sql(u"DeptID = %1 AND TransDate >= %2 AND TransDate < %3", a.key(2).trimmed(), from, to);
  const QString user = a.key(3).trimmed();
  if (user.isEmpty())
    return conn.Execute(db::Sql(u"SELECT TransDate AS transdate, Remarks FROM Clinical_Area..tbUserLogs WHERE %1 ORDER BY TransDate, LogID", span));
  // The user's entries are read in date order from the user's own index, so that a screenful
  // reads what it shows. The text typed is a sign-in ID or an employee code: the entries are
  // those under it and under the employee code of that sign-in. Neither engine merges two such
  // reads in date order without sorting both whole first, so the codes are settled beforehand and
  // both are read together only when the department has entries under both.
  const db::Recordset signIn = conn.Execute(db::Sql(
      QStringLiteral("SELECT P.EmployeeID, CASE WHEN EXISTS (SELECT LogID FROM Clinical_Area..tbUserLogs WHERE EmployeeCode = %1 AND %2) "
                     "THEN 1 ELSE 0 END AS Typed FROM Password..tbPasswordMaster P WHERE P.UserID = %1 AND P.EmployeeID <> %1"),
      user, span));
  db::SqlText who = db::Sql(u"EmployeeCode = %1", user);
  if (!signIn.Eof()) {
    const QString code = signIn["EmployeeID"].Text();
    who = signIn["Typed"].Value().toInt() == 1 ? db::Sql(u"EmployeeCode IN (%1, %2)", user, code) : db::Sql(u"EmployeeCode = %1", code);
  }
  return conn.Execute(db::Sql(u"SELECT TransDate AS transdate, Remarks FROM Clinical_Area..tbUserLogs WHERE %1 AND %2 ORDER BY TransDate, LogID", who, span));
}
KAVDELL_READING_PROCEDURE("Clinical_area", "LoadUserLogs", loadUserLogs);

// The login list shows this many of the newest sign-ins; older ones are found by user.
constexpr int kNewestLogins = 1000;

const db::SqlText kLoginName(
    u"isnull(P.LastName, '') + ', ' + isnull(P.FirstName, '') + ' ' + isnull(P.MiddleName, '')");

// Arguments: mode, value, and a third that is always ''.
//  '3': the newest sign-ins, newest first; '1': the sign-ins of the users whose sign-in ID begins
//  with the value, by user and newest first (the newest sign-ins for an empty value). Columns:
//  0 LogNo (the row key), 1 UserID, 2 Name, 3 LoginDate, 4 LogoutDate, 5 Remarks. At most the
//  newest 1,000 rows.
//  '2': the sign-in whose key is the value: EmployeeID, UserID, Name, LoginDate, LogoutDate, Remarks.
db::Recordset searchUser(db::Connection& conn, const db::Args& a) {
  const QString mode = a.key(0).trimmed();
  const QString value = a.key(1).trimmed();
  const QString listColumns = db::Sql(QStringLiteral("SELECT TOP %2 L.logsequence AS LogNo, isnull(P.UserID, L.EmployeeID) AS UserID, %1 AS Name, "
                                             "L.LogInDate AS LoginDate, L.LogOutDate AS LogoutDate, L.Remarks "),
        kLoginName, kNewestLogins);
  if (mode == QLatin1String("3") || (mode == QLatin1String("1") && value.isEmpty())) {
    return conn.Execute(listColumns + db::Sql(QStringLiteral(
                                          "FROM Clinical_Area..tbKVD_UserLogin L LEFT JOIN Password..tbPasswordMaster P ON P.EmployeeID = L.EmployeeID "
                                          "WHERE L.logsequence > (SELECT isnull(max(logsequence), 0) FROM Clinical_Area..tbKVD_UserLogin) - %1 "
                                          "ORDER BY L.logsequence DESC"),
        kNewestLogins));
  }
  if (mode == QLatin1String("1")) {
    // No user gives the list more than his own newest sign-ins, so each user's are read only from
    // the newest that can be listed: the server sorts a user's sign-ins among themselves before it
    // knows the list is full, and a user has tens of thousands.
    return conn.Execute(listColumns + db::Sql(QStringLiteral(
                                          "FROM Password..tbPasswordMaster P JOIN Clinical_Area..tbKVD_UserLogin L ON L.EmployeeID = P.EmployeeID "
                                          "WHERE P.UserID LIKE %1 AND L.logsequence >= (SELECT min(N.logsequence) FROM (SELECT TOP %2 S.logsequence "
                                          "FROM Clinical_Area..tbKVD_UserLogin S WHERE S.EmployeeID = P.EmployeeID ORDER BY S.logsequence DESC) AS N) "
                                          "ORDER BY P.UserID, L.logsequence DESC"),
        value + QLatin1Char('%'), kNewestLogins));
  }
  bool isKey = false;
  const qlonglong key = value.toLongLong(&isKey);
  return conn.Execute(db::Sql(QStringLiteral("SELECT L.EmployeeID, isnull(P.UserID, L.EmployeeID) AS UserID, %1 AS Name, L.LogInDate AS LoginDate, "
                                     "L.LogOutDate AS LogoutDate, L.Remarks, L.logsequence AS LogNo "
                                     "FROM Clinical_Area..tbKVD_UserLogin L LEFT JOIN Password..tbPasswordMaster P ON P.EmployeeID = L.EmployeeID "
                                     "WHERE L.logsequence = %2"),
        kLoginName, mode == QLatin1String("2") && isKey ? db::SqlValue(key) : db::SqlValue(db::Null)));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_KVD_Search_User", searchUser);

// Arguments: from date, to date, user (a sign-in ID or an employee code; '' for every user). The
// department's sign-ins of those days, oldest first: 0 Log No, 1 Name, 2 User ID, 3 Login Date,
// 4 Login Time, 5 Activities, 6 Status (OPEN while signed in), 7 Logout Date, 8 Logout Time.
db::Recordset loadPulmoUserLogs(db::Connection& conn, const db::Args& a) {
  const auto [from, to] = dayRange(a.text(0), a.text(1));
  QString sql =
      db::Sql(QStringLiteral("SELECT L.logsequence AS [Log No], %1 AS [Name], isnull(P.UserID, L.EmployeeID) AS [User ID], "
                     "convert(varchar(10), L.LogInDate, 101) AS [Login Date], convert(varchar(8), L.LogInDate, 108) AS [Login Time], "
                     "L.Remarks AS [Activities], CASE WHEN L.LogOutDate IS NULL THEN 'OPEN' ELSE 'CLOSED' END AS [Status], "
                     "isnull(convert(varchar(10), L.LogOutDate, 101), '') AS [Logout Date], "
                     "isnull(convert(varchar(8), L.LogOutDate, 108), '') AS [Logout Time] "
                     "FROM Clinical_Area..tbKVD_UserLogin L LEFT JOIN Password..tbPasswordMaster P ON P.EmployeeID = L.EmployeeID "
                     "WHERE L.LogInDate >= %2 AND L.LogInDate < %3"),
        kLoginName, from, to);
  const QString user = a.key(2).trimmed();
  if (!user.isEmpty()) sql += db::Sql(u" AND (L.EmployeeID = %1 OR P.UserID = %1)", user);
  return conn.Execute(sql + QStringLiteral(" ORDER BY L.LogInDate, L.logsequence"));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Load_Pulmo_UserLogs", loadPulmoUserLogs);

}  // namespace
