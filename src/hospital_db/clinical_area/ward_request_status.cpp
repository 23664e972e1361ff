// The department's ward requests with their processing status, for the pharmacy ('PH') and
// central-supply ('CS') status lists. The search text is an admission or visit number when it
// starts with a digit, otherwise the start of the patient's last name; an empty text lists the
// latest requests. Each list stops at a few hundred rows, newest first.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

constexpr int kListed = 500;

db::Recordset wardStatus(db::Connection& conn, const QString& kind, const QString& text) {
  const QString search = text.trimmed();
  // The latest requests walk the department's index by date. So do a name's: its patients are
  // gathered once and each request's patient (held in that index) is looked up among them, so
  // that the walk stops at the list's length however many patients the name has (COALESCE keeps
  // the planner off the patient index, which would read every request of every such patient and
  // sort them; under an OR the gathered patients stay one set tested on each request, which the
  // server hashes, where it would otherwise search its patient index once a request). An
  // admission's requests are found by the patient's own index, the department and kind then
  // tested on each row (isnull keeps the planner off the department's index).
  db::SqlText where = db::Sql(u"L.DepartmentID = 'PA' AND L.RevenueID = %1", kind);
  if (search.isEmpty()) {
    // the latest requests
  } else if (search[0].isDigit()) {
    where = db::Sql(u"L.IdNum = %1 AND isnull(L.DepartmentID, '') = 'PA' AND isnull(L.RevenueID, '') = %2", search, kind);
  } else {
    where += db::Sql(QStringLiteral(" AND (COALESCE(L.HospNum, L.HospNum) IN (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %1) OR 1 = 0)"),
        db::StartsWith(search));
  }
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT TOP %1 M.LastName + ', ' + M.FirstName + ' ' + isnull(M.MiddleName, '') AS PatientName, "
                     "L.RequestDate, L.ItemID, I.ItemName, L.Description AS ItemDesc, L.Quantity, L.Amount, L.Remarks, "
                     "L.RequestNum AS Requestnum, L.ReferenceNum AS referencenum, L.RecordStatus, L.IdNum AS IDNum, L.HospNum "
                     "FROM STATION..tbNurseLogBook L LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = L.HospNum "
                     "LEFT JOIN INVENTORY..tbInvMaster I ON I.ItemID = L.ItemID WHERE %2 ORDER BY L.RequestDate DESC"),
        kListed, where));
}

db::Recordset pharmacyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("PH"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_PHStatus", pharmacyStatus);

db::Recordset supplyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("CS"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_CSStatus", supplyStatus);

}  // namespace
