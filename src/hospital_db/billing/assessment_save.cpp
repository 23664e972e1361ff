// The cash assessment's counter, the statement that stores one assessment line, and the filling
// of the charge-slip work table for the assessment slip.
#include "hospital_db/clinical_area/charge_slips.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The number the next assessment gets ("PA" and this value).
KAVDELL_SCHEMA("CREATE TABLE BILLING..tbAssessmentNum (AssessmentNum int NOT NULL)");

namespace {

// Arguments: (unused), patient name, date "MM/dd/yyyy", department, item code, quantity, amount,
// user, assessment number, admission or visit, stat flag, doctor code, hospital number, doctor's
// name, then the line's description and base price so a reprint shows the line as first printed.
db::Recordset assessmentEntry(db::Connection& conn, const db::Args& a) {
  const QDate date = QDate::fromString(a.text(2).trimmed(), QStringLiteral("MM/dd/yyyy"));
  const db::SqlValue when = date.isValid() ? db::SqlValue(date) : db::SqlValue(db::SqlText(u"getdate()"));
  const bool priced = a.size() > 15;
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, "
                              "Amount, UserID, IdNum, Stat, DoctorID, HospNum, DoctorName, Description, RoutinePrice) "
                              "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15)"),
        a.text(8), a.text(1), when, a.text(3), a.text(4), double(a.number(5)), db::Currency::fromDouble(a.number(6)), a.text(7), a.text(9), a.text(10), a.text(11), a.text(12), a.text(13), a.size() > 14 ? a.text(14) : QString(), priced ? db::SqlValue(db::Currency::fromDouble(a.number(15))) : db::SqlValue(db::Null)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "spPulmo_AssessmentEntry", assessmentEntry);

// Arguments: department and code joined, description, quantity, base price, amount, user. One line
// of the slip the calling workstation prints.
db::Recordset dumpChargeSlip(db::Connection& conn, const db::Args& a) {
  hospital_db::ChargeSlipLine line;
  line.code = a.text(0);
  line.description = a.text(1);
  line.quantity = a.number(2);
  line.routinePrice = a.number(3);
  line.amount = a.number(4);
  line.processedBy = a.text(5);
  hospital_db::AddChargeSlipLine(conn, line);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_DumpChargeSlip", dumpChargeSlip);

// Arguments: the start of a patient's name (or "" for all), first and last day. One row per
// assessment of those days; the list reads column 3 (number), 5 (status) and 7 (admission or visit).
db::Recordset assessments(db::Connection& conn, const db::Args& a) {
  const auto from = db::ParseDateText(a.text(1));
  const auto to = db::ParseDateText(a.text(2));
  if (!from || !to) throw db::DbError(QStringLiteral("sp_PulmoAssessment: the dates are not valid"));
  const QString name = a.text(0).trimmed();
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT MAX(PatientName) AS [Patient Name], MAX(HospNum) AS [Hosp. No.], MAX(DoctorName) AS [Doctor], "
                     "RefNum AS [Assessment No.], SUM(Amount) AS [Amount], "
                     "CASE WHEN MAX(Revoked) = 'Y' THEN 'REVOKED' WHEN MAX(ORNumber) IS NOT NULL THEN 'PAID' ELSE 'UNPAID' END AS [Status], "
                     "MAX(TransDate) AS [Date], MAX(IdNum) AS [Id No.] FROM BILLING..tbCashAssessment "
                     "WHERE TransDate >= %1 AND TransDate < %2 %3 GROUP BY RefNum ORDER BY RefNum"),
        QDateTime(from->date(), QTime(0, 0)), QDateTime(to->date().addDays(1), QTime(0, 0)), db::SqlText::Trusted(name.isEmpty() ? QString() : db::Sql(QStringLiteral("AND PatientName LIKE %1"),
        name + QLatin1Char('%')))));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_PulmoAssessment", assessments);

// Argument: the assessment number. Marks every line revoked; a paid assessment stays as it is.
db::Recordset revoke(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("UPDATE BILLING..tbCashAssessment SET Revoked = 'Y' WHERE RefNum = %1 AND ORNumber IS NULL"),
        a.text(0).trimmed()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_PulmoAssessmentByAssessnum", revoke);

void seed(db::Connection& conn) { conn.Execute("INSERT INTO BILLING..tbAssessmentNum (AssessmentNum) VALUES (1052)"); }
KAVDELL_SEED(30, "assessment counter", seed);

}  // namespace
