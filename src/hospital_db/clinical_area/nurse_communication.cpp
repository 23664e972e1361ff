// What the department does with the requests the nurse stations send it: marks their request
// forms printed, revokes them, and reads the lines of one request into request entry.
#include "hospital_db/station/nurse_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"

namespace {

const QString kDepartment = QStringLiteral("'PA'");

// Argument: admission or visit number. The printed mark goes on the waiting requests of the
// patient: the list shows them pink until they are taken up.
db::Recordset markPrinted(db::Connection& conn, const db::Args& a) {
  conn.Execute(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET Printed = 'P' "
                              "WHERE IdNum = %1 AND RevenueID = %2 AND %3")
                   .arg(db::Quote(a.key(0).trimmed()), kDepartment, nursesql::IsWaiting()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_PulmoSavePrinted", markPrinted);
// Another doctor's order printed for recognition is marked the same way.
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_PulmoSavePrinted_Recognize", markPrinted);

// Arguments: request number, admission or visit number. The request leaves the list and the
// station's log book alike. One row: Revoked, the number of request lines revoked; 0 when
// another workstation has taken the request up or revoked it meanwhile.
db::Recordset revoke(db::Connection& conn, const db::Args& a) {
  const QString requestNum = db::Quote(a.key(0).trimmed()), idNum = db::Quote(a.key(1).trimmed());
  conn.Execute(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'R' "
                              "WHERE IdNum = %1 AND RequestNum = %2 AND RevenueID = %3 AND %4")
                   .arg(idNum, requestNum, kDepartment, nursesql::IsWaiting()));
  const int revoked = conn.RecordsAffected();
  if (revoked > 0)
    conn.Execute(QStringLiteral("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' "
                                "WHERE RequestNum = %1 AND IdNum = %2 AND RevenueID = %3 AND %4")
                     .arg(requestNum, idNum, kDepartment, nursesql::IsWaiting()));
  return conn.Execute(QStringLiteral("SELECT %1 AS Revoked").arg(revoked));
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_RevokeNurseRequest", revoke);

// Arguments: admission number, request number. The waiting lines of the request, with the
// doctor who ordered it as request entry shows a requesting doctor (Null when the request names none).
db::Recordset requestLines(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      QStringLiteral("SELECT C.DoctorID, CASE WHEN D.DoctorID IS NULL THEN NULL ELSE %1 END AS DoctorName, C.RevenueID, "
                     "C.ItemID, C.Description AS Exam, CASE WHEN %2 THEN 'STAT' ELSE 'ROUTINE' END AS Type, C.Quantity, "
                     "C.Amount, C.RequestNum AS Requestnum "
                     "FROM STATION..tbNurseCommunicationFile C LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = C.DoctorID "
                     "WHERE C.IdNum = %3 AND C.RequestNum = %4 AND C.RevenueID = %5 AND %6")
          .arg(QStringLiteral("'DR. ' + isnull(D.FirstName + ' ', '') + isnull(D.MiddleName + ' ', '') + isnull(D.LastName, '')"),
               nursesql::IsStat(QStringLiteral("C")), db::Quote(a.key(0).trimmed()),
               db::Quote(a.key(1).trimmed()), kDepartment, nursesql::IsWaiting(QStringLiteral("C"))));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmocommsearchexam", requestLines);

}  // namespace
