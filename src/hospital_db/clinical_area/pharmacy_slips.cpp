// The department's own pharmacy requests: their reference counter ("PH" numbers) and the two
// rows each request line leaves with the station, one in the nurse communication file and one
// in the nurse log book, both under the line's reference number.
#include "platform/db/connection.h"
#include "hospital_db/counters.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// The number the next pharmacy request line gets.
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbPulmoPHSlip (ChargeSlip int NOT NULL)");

namespace {


// Read (and held) by the get, advanced by the inc, inside the caller's transaction.
db::Recordset getPHRefNum(db::Connection& conn, const db::Args&) {
  return db::Recordset::FromRows({QStringLiteral("ChargeSlip")}, {{db::HoldCounter(conn, hospital_db::kPharmacySlipCounter)}});
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmogetphrefnum", getPHRefNum);

db::Recordset incPHRefNum(db::Connection& conn, const db::Args&) {
  db::AdvanceCounter(conn, hospital_db::kPharmacySlipCounter);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmophincrefnum", incPHRefNum);

// Arguments: hospital number, admission number, patient type, item code, quantity, dosage,
// doctor, user, reference number, remark, generic flag.
db::Recordset addNurseCommunication(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, "
                              "Quantity, DoctorID, RequestDate, RequestBy, Remarks, ReferenceNum) "
                              "VALUES (%1, %2, %3, %4, 'PH', %5, %6, %7, getdate(), %8, %9, %1)"),
        a.text(8), a.text(0), a.text(1), a.text(2), a.text(3), a.number(4), db::TextOrNull(a.text(6)), a.text(7), db::TextOrNull(a.text(9))));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmophaddnursecommunication", addNurseCommunication);

// Arguments: hospital number, admission number, patient type, item code, quantity, dosage,
// user, reference number, remark, generic flag, description.
db::Recordset addNurseLogBook(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                              "Quantity, Frequency, RequestDate, RequestBy, Remarks, DepartmentID, GenericFlag, ReferenceNum) "
                              "VALUES (%1, %2, %3, %4, 'PH', %5, %6, %7, %8, getdate(), %9, %10, 'PA', %11, %1)"),
        a.text(7), a.text(0), a.text(1), a.text(2), a.text(3), a.text(10), a.number(4), db::TextOrNull(a.text(5)), a.text(6), db::TextOrNull(a.text(8)), a.text(9)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmophaddnurselogbook", addNurseLogBook);

void seed(db::Connection& conn) { conn.Execute("INSERT INTO CLINICAL_AREA..tbPulmoPHSlip (ChargeSlip) VALUES (5001)"); }
KAVDELL_SEED(31, "pharmacy request counter", seed);

}  // namespace
