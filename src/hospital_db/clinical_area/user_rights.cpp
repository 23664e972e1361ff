// The department's user rights. The rights editor saves each user's rights as one text, the IDs
// of the held rights each preceded by "|" (|1|3|12); the rights check reads them expanded to
// one row per right.
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoUserRights (
    EmployeeID varchar(10) NOT NULL, EmployeeRights varchar(500), UserID varchar(10), LastUpdate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoUserRights_Employee ON CLINICAL_AREA..tbPulmoUserRights (EmployeeID)");
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoDumpUserRights (
    EmployeeID varchar(10) NOT NULL, RightsID varchar(10) NOT NULL))");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoDumpUserRights ON CLINICAL_AREA..tbPulmoDumpUserRights (EmployeeID, RightsID)");

// The rights editor finds users by the start of their last name.
KAVDELL_SCHEMA("CREATE INDEX ixPasswordMaster_LastName ON Password..tbPasswordMaster (LastName)");

namespace {

// Argument: employee. Leaves in the dump table the employee's rows, one per right in the saved
// rights text (the piece before the first "|" is never an ID). Run before every rights check, that
// is whenever a window opens: rows that already hold the saved rights are left alone, so the check
// reads only, takes no save lock and has no save whose outcome could be lost. Only rows behind the
// saved rights (changed since, or never expanded) are replaced, as a save.
db::Recordset getSavedUserRights(db::Connection& conn, const db::Args& a) {
  const db::SqlValue employee(a.text(0));
  db::Recordset saved =
      conn.Execute(db::Sql(u"SELECT EmployeeID, EmployeeRights FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = %1", employee));
  QString owner;
  QStringList ids;
  if (!saved.Eof()) {
    owner = saved["EmployeeID"].Text();
    QStringList pieces = saved["EmployeeRights"].Text().split(QLatin1Char('|'));
    pieces.removeFirst();
    for (const QString& piece : pieces) {
      const QString id = piece.trimmed();
      if (!id.isEmpty() && !ids.contains(id)) ids << id;
    }
  }
  db::Recordset dumped =
      conn.Execute(db::Sql(u"SELECT EmployeeID, RightsID FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE EmployeeID = %1", employee));
  QStringList held;
  bool current = true;
  for (; !dumped.Eof(); dumped.MoveNext()) {
    current = current && dumped["EmployeeID"].Text() == owner;
    held << dumped["RightsID"].Text();
  }
  QStringList wanted = ids;
  wanted.sort();
  held.sort();
  if (current && held == wanted) return db::Recordset();
  if (conn.ReadsOnly()) throw db::WritesNeeded();
  conn.BeginTrans();
  try {
    conn.Execute(db::Sql(u"DELETE FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE EmployeeID = %1", employee));
    const db::SqlValue rowOwner(owner);
    for (const QString& id : ids)
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoDumpUserRights (EmployeeID, RightsID) VALUES (%1, %2)"),
                           rowOwner, id));
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  return db::Recordset();
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_GetSavedUserRights", getSavedUserRights);

// Arguments: department, search text. The hospital's users whose last name, sign-in ID or
// employee code begins with the text (every user for an empty text): 0 the employee code,
// 1 the name, 2 the position. Any hospital user can be given the department's rights.
db::Recordset searchPulmoUsers(db::Connection& conn, const db::Args& a) {
  const db::SqlValue starts(a.text(1).trimmed() + QLatin1Char('%'));
  return conn.Execute(db::Sql(QStringLiteral("SELECT EmployeeID AS [Employee Code], "
                                     "isnull(LastName, '') + ', ' + isnull(FirstName, '') + ' ' + isnull(MiddleName, '') AS [Employee Name], "
                                     "Position FROM Password..tbPasswordMaster "
                                     "WHERE LastName LIKE %1 OR UserID LIKE %1 OR EmployeeID LIKE %1 ORDER BY LastName, FirstName, EmployeeID"),
        starts));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_SearchPulmoUsers", searchPulmoUsers);

// Arguments: employee, rights text, the saving user. Replaces the employee's rights row, or adds
// it, stamped with the saving user and the server's time. An empty employee, or one that is no
// user of the hospital, is refused: such a row would belong to nobody.
db::Recordset saveUserRights(db::Connection& conn, const db::Args& a) {
  const QString employee = a.key(0).trimmed();
  if (employee.isEmpty()) throw db::DbError(QStringLiteral("No employee was given for the rights."));
  const db::SqlValue who(employee), rights(a.text(1)), by(a.text(2).trimmed());
  db::Recordset user = conn.Execute(db::Sql(u"SELECT top 1 EmployeeID FROM Password..tbPasswordMaster WHERE EmployeeID = %1", who));
  if (user.Eof()) throw db::DbError(QStringLiteral("There is no user with the employee code %1.").arg(employee));
  db::Recordset have = conn.Execute(db::Sql(u"SELECT count(*) AS n FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = %1", who));
  if (have["n"].Value().toInt() > 0)
    conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoUserRights SET EmployeeRights = %1, UserID = %2, LastUpdate = getdate() "
                                "WHERE EmployeeID = %3"),
        rights, by, who));
  else
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoUserRights (EmployeeID, EmployeeRights, UserID, LastUpdate) "
                                "VALUES (%1, %2, %3, getdate())"),
        who, rights, by));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_SaveUserRights", saveUserRights);

// The demo department head holds every right, the therapist the request and result work and the
// clerk the ledger.
void seedRights(db::Connection& conn) {
  QString all;
  for (int right = 1; right <= 20; ++right) all += QLatin1Char('|') + QString::number(right);
  const std::pair<const char*, QString> rows[] = {
      {"1001", all}, {"1002", QStringLiteral("|3|6|7|9")}, {"1003", QStringLiteral("|10")}};
  for (const auto& [employee, rights] : rows)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoUserRights (EmployeeID, EmployeeRights, UserID, LastUpdate) "
                                "VALUES (%1, %2, '1001', getdate())"),
        QString::fromLatin1(employee), rights));
}
KAVDELL_SEED(20, "user rights", seedRights);

}  // namespace
