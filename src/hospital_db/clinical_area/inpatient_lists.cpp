// The in-patient lists in front of request entry: confined patients with their billed date, the
// basis of their account and its credit status, searched by name or number.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Columns by position: 0 hospital number, 1 admission number, 2 name, 3 billed date ("" while the
// account is open), 4 basis ("Cash Basis" for a personal account, "Charge Basis" for a company
// account), 5 status ("Not Okey" once the account has been placed under cash basis), 6 room.
// Every kind of patient argument lists in-patients: the department lists no other kind here.
// Every patient in the house is looked up by name before the first is shown (by his number as
// the program copied it, byte for byte: the number index that holds the name serves it); his
// account's status (one row an admission) is a look-up of its own, which the server makes only for
// the rows read.
db::Recordset confined(db::Connection& conn, const db::SqlText& condition) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT P.HospNum AS [Hosp. No.], P.IdNum AS [Adm. No.], %1 AS [Patient Name], "
                     "isnull(convert(varchar(10), P.BillingDate, 101), '') AS [Billed Date], "
                     "CASE WHEN P.AccountNum = P.HospNum THEN 'Cash Basis' ELSE 'Charge Basis' END AS [Basis], "
                     "CASE WHEN isnull((SELECT B.Askcashbasis FROM PATIENT_DATA..tbPatient2 B WHERE B.IdNum = P.IdNum), 0) = 1 "
                     "THEN 'Not Okey' ELSE 'Okey' END AS [Status], "
                     "P.RoomID AS [Room No.] "
                     "FROM PATIENT_DATA..tbPatient P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum COLLATE Latin1_General_BIN "
                     "WHERE P.DcrDate IS NULL%2 ORDER BY M.LastName, M.FirstName, P.IdNum"),
        patientsql::FullName(QStringLiteral("M")), condition.isEmpty() ? db::SqlText() : db::SqlText(u" AND ") + condition));
}


// Argument: patient kind.
db::Recordset all(db::Connection& conn, const db::Args&) { return confined(conn, db::SqlText()); }
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoGet_patient", all);

// Arguments: patient kind, the start of the last name.
db::Recordset byLastName(db::Connection& conn, const db::Args& a) {
  return confined(conn, db::Sql(QStringLiteral("M.LastName LIKE %1"),
        db::StartsWith(a.text(1).trimmed())));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoget_patientbylastname", byLastName);

// Arguments: patient kind, the start of the last name, the start of the first name (blanks
// around either are not part of the name).
db::Recordset byFirstName(db::Connection& conn, const db::Args& a) {
  return confined(conn, db::Sql(QStringLiteral("M.LastName LIKE %1 AND M.FirstName LIKE %2"),
        db::StartsWith(a.text(1).trimmed()), db::StartsWith(a.text(2).trimmed())));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoget_patientbyfirstname", byFirstName);

// Arguments: patient kind, the start of the admission number.
db::Recordset byIdNum(db::Connection& conn, const db::Args& a) {
  return confined(conn, db::Sql(QStringLiteral("P.IdNum LIKE %1"),
        db::StartsWith(a.text(1).trimmed())));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoget_patientbyidnum", byIdNum);

// Arguments: patient kind, the start of the hospital number.
db::Recordset byHospNum(db::Connection& conn, const db::Args& a) {
  return confined(conn, db::Sql(QStringLiteral("P.HospNum LIKE %1"),
        db::StartsWith(a.text(1).trimmed())));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoget_patientbyhospnum", byHospNum);

// No arguments. Confined patients whose account has been placed under cash basis; the admission
// number is the second column. The patients in the house are read, and each one's account looked
// up by its admission (one row an admission): a look-up in the condition runs for each row read,
// where a join would let the server read every account of every stay against the few in the house.
db::Recordset cashInpatients(db::Connection& conn, const db::Args&) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT P.HospNum AS [Hosp. No.], P.IdNum AS [Adm. No.], %1 AS [Patient Name], P.RoomID AS [Room No.], "
                     "P.AdmDate AS [Admission Date] "
                     "FROM PATIENT_DATA..tbPatient P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                     "WHERE P.DcrDate IS NULL AND (SELECT B.Askcashbasis FROM PATIENT_DATA..tbPatient2 B WHERE B.IdNum = P.IdNum) = 1 "
                     "ORDER BY M.LastName, M.FirstName, P.IdNum"),
        patientsql::FullName(QStringLiteral("M"))));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoget_cashinpatient", cashInpatients);

}  // namespace
