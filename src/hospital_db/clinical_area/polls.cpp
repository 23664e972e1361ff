// What the main window polls every few seconds on every workstation: the nurse-station requests
// waiting for the department, and the discharge notices it has not cleared. Each statement here
// runs once a second or so per workstation, so each must be answered from an index.
//
// Their indexes stand with the tables: STATION..tbNurseCommunicationFile (RevenueID, RecordStatus),
// STATION..tbNurseDischargeNotice (PAClearDate), and the package requests of STATION..tbNurseLogBook.
#include "hospital_db/station/nurse_sql.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// A request waits while it has no status, Null or empty: each of the two is one range of the
// index on (RevenueID, RecordStatus), where an "either" would read every request of the department.
const QString kWaitingNull = QStringLiteral("C.RevenueID = 'PA' AND C.RecordStatus IS NULL");
const QString kWaitingEmpty = QStringLiteral("C.RevenueID = 'PA' AND C.RecordStatus = ''");

db::Recordset checkPending(db::Connection& conn, const db::Args&) {
  const QString count = QStringLiteral("(SELECT COUNT(*) FROM STATION..tbNurseCommunicationFile C WHERE %1)");
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 + %2 AS TotalPending"),
        db::SqlText::Trusted(count.arg(kWaitingNull)), db::SqlText::Trusted(count.arg(kWaitingEmpty))));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_PulmoCheckPending", checkPending);

// The request list, oldest first. Columns by position: 0 admission or visit number, 1 patient's
// name, 2 hospital number, 3 station, 4 exam, 5 request date, 6 nursing remarks, 7 requesting
// nurse, 8 patient kind, 9 request code, 10 and 11 the request reference, 12 "P" once the request
// form is printed, 13 "Y" for a STAT request. A request's lines come by their item, which the list
// does not show, and an item's lines in the order written: the same order on every engine. The two
// waiting statuses are each a range of the index, read one after the other.
db::Recordset communication(db::Connection& conn, const db::Args&) {
  return conn.Execute(db::Sql(
      QStringLiteral("SELECT C.IdNum, isnull(M.LastName, '') + ', ' + isnull(M.FirstName, '') + ' ' + isnull(M.MiddleName, '') AS PatientName, "
                     "C.HospNum, C.StationID AS Ward, C.Description, C.RequestDate, C.Remarks, C.RequestBy, C.PatientType, "
                     "C.RequestNum AS RequestCode, C.RequestNum AS RefNurseReq, C.RequestNum AS RefNurseReqKOV, "
                     "CASE WHEN isnull(C.Printed, '') = 'P' THEN 'P' ELSE '' END AS Printed, "
                     "CASE WHEN %1 THEN 'Y' ELSE '' END AS Highlight "
                     "FROM STATION..tbNurseCommunicationFile C LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = C.HospNum "
                     "WHERE (%2) OR (%3) ORDER BY C.RequestDate, C.RequestNum, C.ItemID, %4"),
      nursesql::IsStat(QStringLiteral("C")), db::SqlText::Trusted(kWaitingNull), db::SqlText::Trusted(kWaitingEmpty),
      nursesql::WrittenOrder(conn, QStringLiteral("C"))));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_PulmoCommunication", communication);

db::Recordset dischargeNoticeCount(db::Connection& conn, const db::Args&) {
  return conn.Execute(
      QStringLiteral("SELECT COUNT(*) AS recCount FROM STATION..tbNurseDischargeNotice WHERE PAClearDate IS NULL"));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmo_LoadDischargeNoticeCount", dischargeNoticeCount);

}  // namespace
