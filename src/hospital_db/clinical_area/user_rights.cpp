// The department's user rights. The rights editor saves each user's rights as one text, the IDs
// of the held rights each preceded by "|" (|1|3|12); the rights check reads them expanded to
// one row per right.
#include <QSet>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"

KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoUserRights (
    EmployeeID varchar(10) NOT NULL, EmployeeRights varchar(500), UserID varchar(10), LastUpdate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoUserRights_Employee ON CLINICAL_AREA..tbPulmoUserRights (EmployeeID)");
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoDumpUserRights (
    EmployeeID varchar(10) NOT NULL, RightsID varchar(10) NOT NULL))");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoDumpUserRights ON CLINICAL_AREA..tbPulmoDumpUserRights (EmployeeID, RightsID)");

namespace {

// Argument: employee. Replaces the employee's rows of the dump table with one row per right in
// the saved rights text. The piece before the first "|" is never an ID.
db::Recordset getSavedUserRights(db::Connection& conn, const db::Args& a) {
  const QString employee = db::Quote(a.text(0));
  conn.BeginTrans();
  try {
    db::Recordset saved =
        conn.Execute(QStringLiteral("SELECT EmployeeID, EmployeeRights FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = ") + employee);
    conn.Execute(QStringLiteral("DELETE FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE EmployeeID = ") + employee);
    if (!saved.Eof()) {
      const QString owner = db::Quote(saved["EmployeeID"].Text());
      QStringList pieces = saved["EmployeeRights"].Text().split(QLatin1Char('|'));
      pieces.removeFirst();
      QSet<QString> done;
      for (const QString& piece : pieces) {
        const QString id = piece.trimmed();
        if (id.isEmpty() || done.contains(id)) continue;
        done.insert(id);
        conn.Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoDumpUserRights (EmployeeID, RightsID) VALUES (%1, %2)")
                         .arg(owner, db::Quote(id)));
      }
    }
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_GetSavedUserRights", getSavedUserRights);

// The demo department head holds every right, the therapist the request and result work and the
// clerk the ledger.
void seedRights(db::Connection& conn) {
  QString all;
  for (int right = 1; right <= 20; ++right) all += QLatin1Char('|') + QString::number(right);
  const std::pair<const char*, QString> rows[] = {
      {"1001", all}, {"1002", QStringLiteral("|3|6|7|9")}, {"1003", QStringLiteral("|10")}};
  for (const auto& [employee, rights] : rows)
    conn.Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoUserRights (EmployeeID, EmployeeRights, UserID, LastUpdate) "
                                "VALUES (%1, %2, '1001', getdate())")
                     .arg(db::Quote(QString::fromLatin1(employee)), db::Quote(rights)));
}
KAVDELL_SEED(20, "user rights", seedRights);

}  // namespace
