// The nurses' discharge notices: one row per admission the station has ordered home. Each
// department clears the patient in its own column; PAClearDate stays Null until this department
// has cleared the patient.
#include "platform/db/registry.h"

KAVDELL_SCHEMA(R"(CREATE TABLE STATION..tbNurseDischargeNotice (
    IdNum varchar(10) NOT NULL, HospNum varchar(10), NoticeDate datetime, OrderedDate datetime,
    DischargeNurse varchar(60), Remarks varchar(200), PAClearDate datetime, PAClearBy varchar(10),
    PAClearRemarks varchar(200)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixNurseDischargeNotice_IdNum ON STATION..tbNurseDischargeNotice (IdNum)");
// The notices not cleared yet: the main window counts them every 3 seconds.
KAVDELL_SCHEMA("CREATE INDEX ixNurseDischargeNotice_PAClear ON STATION..tbNurseDischargeNotice (PAClearDate)");

#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/clock.h"
#include "platform/db/statement.h"

namespace {

// The notices the department still has to clear, and those it cleared in the last day (both
// ranges of the index on PAClearDate), newest notice first.
db::Recordset loadDischargeNotice(db::Connection& conn, const db::Args&) {
  const QString rows = QStringLiteral(
      "SELECT isnull(M.LastName, '') + ', ' + isnull(M.FirstName, '') + ' ' + isnull(M.MiddleName, '') AS PatientName, "
      "P.RoomID, N.IdNum AS IDNum, N.DischargeNurse, N.NoticeDate, N.PAClearDate AS ClearDate "
      "FROM STATION..tbNurseDischargeNotice N LEFT JOIN PATIENT_DATA..tbPatient P ON P.IdNum = N.IdNum "
      "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = N.HospNum WHERE %1");
  return conn.Execute(rows.arg(QStringLiteral("N.PAClearDate IS NULL")) + QStringLiteral(" UNION ALL ") +
                      rows.arg(QStringLiteral("N.PAClearDate >= dateadd(day, -1, getdate())")) +
                      QStringLiteral(" ORDER BY NoticeDate DESC, IDNum"));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Pulmo_LoadDischargeNotice", loadDischargeNotice);

// Argument: the admission number. Its notice with the patient, the admission and the clearance
// (UserID, ClearDate and ClearRemarks Null while not cleared).
db::Recordset loadDischargeNoticePatient(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT M.LastName, M.FirstName, M.MiddleName, N.HospNum, N.IdNum AS IDNum, P.AdmDate, "
                     "CASE WHEN D.DoctorID IS NULL THEN NULL ELSE 'DR. ' + isnull(D.FirstName, '') + ' ' + isnull(D.LastName, '') END AS Doctor, "
                     "P.RoomID, N.NoticeDate, N.OrderedDate, N.DischargeNurse, N.Remarks, N.PAClearBy AS UserID, "
                     "N.PAClearDate AS ClearDate, N.PAClearRemarks AS ClearRemarks "
                     "FROM STATION..tbNurseDischargeNotice N LEFT JOIN PATIENT_DATA..tbPatient P ON P.IdNum = N.IdNum "
                     "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = N.HospNum "
                     "LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = P.DoctorID1 WHERE N.IdNum = %1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Pulmo_LoadDischargeNoticePatient", loadDischargeNoticePatient);

// Arguments: admission number, the user who clears, remarks. Clears the admission's open notice
// now and returns one row, Cleared: 1, or 0 when the admission has no notice waiting (missing or
// cleared already), so that no clearance is recorded twice.
db::Recordset clearPatientForDischarge(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseDischargeNotice SET PAClearDate = getdate(), PAClearBy = %2, "
                              "PAClearRemarks = %3 WHERE IdNum = %1 AND PAClearDate IS NULL"),
        a.text(0).trimmed(), a.text(1).trimmed(), a.text(2)));
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 AS Cleared"),
        conn.RecordsAffected()));
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_Pulmo_ClearPatientForDischarge", clearPatientForDischarge);

// Arguments: admission number, department code. One row per request of the patient that still
// waits for its result (the department's requests are the only ones this database keeps).
db::Recordset pendingRequestPatient(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT RequestNum, ItemID, TransDate FROM CLINICAL_AREA..tbPulmoMaster "
                                     "WHERE IdNum = %1 AND RequestStatus = 'X'"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("RADIOLOGY", "spRadio_PendingRequestPatient", pendingRequestPatient);

// A notice for a patient without pending requests, ready to be cleared (after the patients).
void seed(db::Connection& conn) {
  const QDateTime now = clk::serverNow();
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, OrderedDate, DischargeNurse, "
                              "Remarks, PAClearDate) VALUES ('240107', '100241', %1, %2, 'RN LEONORA DE JESUS', "
                              "'FOR DISCHARGE, FOLLOW-UP AFTER 1 WEEK', NULL)"),
        now.addSecs(-3600), now.addSecs(-2 * 3600)));
}
KAVDELL_SEED(42, "a discharge notice ready to be cleared", seed);

}  // namespace
