// What the department does with the requests the nurse stations send it: marks their request
// forms printed, revokes them, and reads the lines of one request into request entry.
#include "hospital_db/station/nurse_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

const db::SqlText kDepartment(u"'PA'");

// Argument: admission or visit number. The printed mark goes on the waiting requests of the
// patient: the list shows them pink until they are taken up.
db::Recordset markPrinted(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET Printed = 'P' "
                              "WHERE IdNum = %1 AND RevenueID = %2 AND %3"),
        a.key(0).trimmed(), kDepartment, nursesql::IsWaiting()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_PulmoSavePrinted", markPrinted);
// Another doctor's order printed for recognition is marked the same way.
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_PulmoSavePrinted_Recognize", markPrinted);

// Arguments: request number, admission or visit number. The request leaves the list and the
// station's log book alike. One row: Revoked, the number of request lines revoked; 0 when
// another workstation has taken the request up or revoked it meanwhile.
db::Recordset revoke(db::Connection& conn, const db::Args& a) {
  const db::SqlValue requestNum(a.key(0).trimmed()), idNum(a.key(1).trimmed());
  conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'R' "
                              "WHERE IdNum = %1 AND RequestNum = %2 AND RevenueID = %3 AND %4"),
        idNum, requestNum, kDepartment, nursesql::IsWaiting()));
  const int revoked = conn.RecordsAffected();
  if (revoked > 0)
    conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' "
                                "WHERE RequestNum = %1 AND IdNum = %2 AND RevenueID = %3 AND %4"),
        requestNum, idNum, kDepartment, nursesql::IsWaiting()));
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 AS Revoked"),
        revoked));
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_RevokeNurseRequest", revoke);

// Arguments: admission or visit number, then the request number. The waiting lines of that
// request; without a request number (an out-patient visit's call) the waiting lines of every
// request of the patient, oldest request first. Each with the doctor who ordered it as request
// entry shows a requesting doctor (Null when the request names none).
db::Recordset requestLines(db::Connection& conn, const db::Args& a) {
  const bool everyRequest = a.size() < 2;
  db::SqlText patient = db::Sql(QStringLiteral("C.IdNum = %1"), a.key(0).trimmed());
  if (!everyRequest) patient += db::Sql(QStringLiteral(" AND C.RequestNum = %1"), a.key(1).trimmed());
  const db::SqlText order = db::Sql(everyRequest ? u" ORDER BY C.RequestDate, C.RequestNum, C.ItemID, %1" : u" ORDER BY C.ItemID, %1",
                                    nursesql::WrittenOrder(conn, QStringLiteral("C")));
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT C.DoctorID, CASE WHEN D.DoctorID IS NULL THEN NULL ELSE %1 END AS DoctorName, C.RevenueID, "
                     "C.ItemID, C.Description AS Exam, CASE WHEN %2 THEN 'STAT' ELSE 'ROUTINE' END AS Type, C.Quantity, "
                     "C.Amount, C.RequestNum AS Requestnum "
                     "FROM STATION..tbNurseCommunicationFile C LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = C.DoctorID "
                     "WHERE %3 AND C.RevenueID = %4 AND %5%6"),
        db::SqlText::Trusted(QStringLiteral("'DR. ' + isnull(D.FirstName + ' ', '') + isnull(D.MiddleName + ' ', '') + isnull(D.LastName, '')")), nursesql::IsStat(QStringLiteral("C")), patient, kDepartment, nursesql::IsWaiting(QStringLiteral("C")), order));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmocommsearchexam", requestLines);

}  // namespace
