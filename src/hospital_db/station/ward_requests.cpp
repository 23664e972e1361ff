// The ward requests a department sends the pharmacy ('PH') and central supply ('CS'): rows of the
// nurse log book, numbered by the station's own counter. The department's status lists read them
// back by admission or visit number, by the patient's last name, or the latest ones.
#include <QDateTime>

#include "platform/db/connection.h"
#include "hospital_db/counters.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The last number given to a ward request; "WR-" and the number, seven digits, name the row.
KAVDELL_SCHEMA("CREATE TABLE STATION..tbNurseWardRequestNum (RequestNum int NOT NULL)");
// The status lists: a department's latest requests of one kind (with their patients, for a search
// by name), and a patient's requests.
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_WardPatient ON STATION..tbNurseLogBook (DepartmentID, RevenueID, RequestDate, HospNum)");
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_HospNum ON STATION..tbNurseLogBook (HospNum, RevenueID)");
// The first replaced the department's requests by day without their patients.
KAVDELL_SCHEMA("DROP INDEX ixNurseLogBook_Ward ON STATION..tbNurseLogBook");

namespace {


// Arguments (22, the pharmacy's 25): 1 HospNum, 2 IdNum, 3 patient type, 4 item, 5 amount,
// 6 quantity, 7 dosage code, 8 kind mark, 9 request date "mm/dd/yyyy hh:mm:ss AM", 10 request kind
// ('PH', 'CS'), 11 attending doctor, 12 -, 13 requested by, 14 remarks, 15 item description,
// 16 department, 17 flag, 18 generic flag, 19 to 25 not kept. The row waits (no status) until
// the pharmacy or central supply processes it.
db::Recordset appendNurseLogBook(db::Connection& conn, const db::Args& a) {
  const auto when = db::ParseDateText(a.text(8).trimmed());
  if (!when) throw db::DbError(QStringLiteral("The request date '%1' is not a date").arg(a.text(8)));
  const QString kind = a.text(9).trimmed();
  if (kind.isEmpty()) throw db::DbError(QStringLiteral("A ward request needs its kind"));

  const QString requestNum =
      hospital_db::kWardRequestCounter.issued.front().text(db::DrawCounter(conn, hospital_db::kWardRequestCounter), QString());
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, "
                              "Description, Quantity, Amount, Frequency, DoctorID, RequestDate, RequestBy, Remarks, DepartmentID, "
                              "GenericFlag, RecordStatus) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, "
                              "%16, NULL)"),
        requestNum, a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed(), kind, a.text(3).trimmed(), a.text(14), db::SqlValue::Fixed(db::LeadingNumber(a.text(5)), 4), db::SqlValue::Fixed(db::LeadingNumber(a.text(4)), 4), db::TextOrNull(a.text(6).trimmed()), db::TextOrNull(a.text(10).trimmed()), db::StorageText(*when), a.text(12).trimmed(), a.text(13), a.text(15).trimmed(), a.text(17).trimmed()));
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 AS RequestNum"),
        requestNum));
}
KAVDELL_PROCEDURE("STATION", "Nurse_AppendNurseLogBook", appendNurseLogBook);

void seed(db::Connection& conn) {
  conn.Execute(QStringLiteral("INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)"));
}
KAVDELL_SEED(30, "the ward request counter", seed);

// The department's account flag of the demo admissions: open (no flag) for most, closed (0) for
// 240106 and under red tag (1) for 240108, so that ward requests meet each case.
void accountFlags(db::Connection& conn) {
  conn.Execute(QStringLiteral("UPDATE PATIENT_DATA..tbPatient2 SET okeykvd = NULL "
                              "WHERE IdNum IN ('240101', '240102', '240103', '240104', '240105', '240107', '240109', '240110', '240111')"));
}
KAVDELL_SEED(50, "the department's account flags of the demo admissions", accountFlags);

}  // namespace
