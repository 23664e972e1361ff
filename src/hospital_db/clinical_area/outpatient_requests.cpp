// What the out-patient request forms read and write of their own: the cash payment of an assessed
// line, the nurse order an out-patient exam answers and the doctor's fee of a cash request. (The
// walk-in patient's header comes from sp_pulmosearchcashpatient, which the result forms share.)
#include <QDateTime>

#include "hospital_db/station/nurse_sql.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace {

// Arguments: the receipt (or assessment) number, the item, the department. Marks the assessed
// line as taken up by the department.
db::Recordset updateCash(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("UPDATE BILLING..tbCashAssessment SET Printed = 'Y' "
                              "WHERE RevenueID = %1 AND RefNum = %2 AND ItemID = %3"),
        a.text(2).trimmed(), a.text(0).trimmed(), a.text(1).trimmed()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_PulmoUpdateCash", updateCash);

// Arguments: hospital number, visit number, item, department. The waiting nurse order of the
// visit for the item is done.
db::Recordset inNurseUpdate(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' "
                              "WHERE IdNum = %1 AND ItemID = %2 AND RevenueID = %3 AND %4"),
        a.text(1).trimmed(), a.text(2).trimmed(), a.text(3).trimmed(), nursesql::IsWaiting()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("RADIOLOGY", "spRadio_InNurseUpdate", inNurseUpdate);

// Arguments: patient type, slip, visit number, doctor code, amount, user. The doctor's fee as a
// professional-fee bill line of the visit, dated now.
db::Recordset doctorCharge(db::Connection& conn, const db::Args& a) {
  const QString idNum = a.text(2).trimmed();
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                              "Quantity, Amount, DrCr, LGRP, hemorequest, BillStatus, Markup, UserID) "
                              "VALUES (%1, %2, (SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %2 UNION ALL "
                              "SELECT HospNum FROM PATIENT_DATA..tbPatient WHERE IdNum = %2), getdate(), %3, 'MD', %4, 1, %5, 'P', 'P', 0, "
                              "'D', 0, %6)"),
        a.text(0).trimmed(), idNum, a.text(1).trimmed(), a.text(3).trimmed(), db::Currency::fromDouble(a.number(4)), a.text(5).trimmed()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("RADIOLOGY", "spRadio_DoctorCharge", doctorCharge);

}  // namespace
