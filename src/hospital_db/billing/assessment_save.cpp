// The cash assessment's counter and the register of the numbers it issued, the statement that stores
// one assessment line, and the filling of the charge-slip work table for the assessment slip.
#include "hospital_db/billing/assessment_numbers.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The number the next assessment gets ("PA" and this value).
KAVDELL_SCHEMA("CREATE TABLE BILLING..tbAssessmentNum (AssessmentNum int NOT NULL)");
// Every assessment number issued since the register was kept, once, and when.
KAVDELL_SCHEMA("CREATE TABLE BILLING..tbKVD_IssuedAssessment (RefNum varchar(20) NOT NULL, IssuedDate datetime)");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixKVD_IssuedAssessment_RefNum ON BILLING..tbKVD_IssuedAssessment (RefNum)");

namespace hospital_db {

void IssueAssessmentNum(db::Connection& conn, const QString& number) {
  db::Recordset issued = conn.Execute(db::Sql(
      u"SELECT CASE WHEN EXISTS (SELECT 1 FROM BILLING..tbKVD_IssuedAssessment WHERE RefNum = %1) "
      u"OR EXISTS (SELECT 1 FROM BILLING..tbCashAssessment WHERE RefNum = %1) THEN 1 ELSE 0 END AS Issued",
      number));
  if (db::Number(issued["Issued"].Value()) != 0)
    throw db::DbError(QStringLiteral("The assessment number %1 was issued before, to another assessment: the counter of assessment "
                                     "numbers (BILLING..tbAssessmentNum) stands on numbers already issued. Nothing was saved.")
                          .arg(number));
  // the unique index refuses a number issued twice, whoever adds it
  conn.Execute(db::Sql(u"INSERT INTO BILLING..tbKVD_IssuedAssessment (RefNum, IssuedDate) VALUES (%1, getdate())", number));
}

}  // namespace hospital_db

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

// Argument: the assessment number. Marks every line revoked. A paid assessment (an official receipt
// on any of its lines: the list shows it PAID) stays as it is and the revocation fails, also when it
// was paid after the list was read: the user is not told of a revocation that was not made.
db::Recordset revoke(db::Connection& conn, const db::Args& a) {
  const QString number = a.text(0).trimmed();
  db::Recordset paid = conn.Execute(db::Sql(u"SELECT MIN(ORNumber) AS Receipt FROM BILLING..tbCashAssessment WHERE RefNum = %1 AND ORNumber IS NOT NULL",
                                            number));
  if (!paid.Eof() && !paid["Receipt"].IsNull())
    throw db::DbError(QStringLiteral("Assessment %1 is paid (official receipt %2): it is not revoked.").arg(number, paid["Receipt"].Text()));
  conn.Execute(db::Sql(QStringLiteral("UPDATE BILLING..tbCashAssessment SET Revoked = 'Y' WHERE RefNum = %1 AND ORNumber IS NULL"), number));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_PulmoAssessmentByAssessnum", revoke);

void seed(db::Connection& conn) { conn.Execute("INSERT INTO BILLING..tbAssessmentNum (AssessmentNum) VALUES (1052)"); }
KAVDELL_SEED(30, "assessment counter", seed);

}  // namespace
