// The department's income as the billing system holds it: the bill lines of one department
// (revenue code) between two days. The income reports read them through these procedures, so
// that a report pointed at the department's database still finds them.
#include <QDateTime>

#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/translator.h"
#include "platform/db/statement.h"

namespace {

// The bills of department `a.text(2)` from the day `a.text(0)` through the day `a.text(1)`, as
// the condition of a statement over BILLING..tbBillDailyBill B.
db::SqlText billsOfPeriod(const db::Args& a) {
  const auto from = db::ParseDateText(a.text(0));
  const auto to = db::ParseDateText(a.text(1));
  if (!from || !to) throw db::DbError(QStringLiteral("The report period '%1' to '%2' is not a pair of dates").arg(a.text(0), a.text(1)));
  return db::Sql(QStringLiteral("B.RevenueID = %1 AND B.TransDate >= %2 AND B.TransDate < %3"),
        a.text(2).trimmed(), db::StorageText(from->date().startOfDay()), db::StorageText(to->date().addDays(1).startOfDay()));
}

const db::SqlText kPatientJoins(
    u"LEFT JOIN PATIENT_DATA..tbPatient A ON A.IdNum = B.IdNum "
    u"LEFT JOIN PATIENT_DATA..tbOutPatient V ON V.IdNum = B.IdNum "
    u"LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = COALESCE(B.HospNum, A.HospNum, V.HospNum) "
    u"LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = B.ItemID ");

// Arguments: first day, last day, department, patient type ('I', 'O'; '' for both). One row per
// bill line, in posting order.
db::Recordset incomeLines(db::Connection& conn, const db::Args& a) {
  const QString type = a.text(3).trimmed();
  return conn.Execute(db::Sql(
      QStringLiteral("SELECT B.TransDate, CONVERT(varchar(10), B.TransDate, 111) AS TransDay, B.PatientType, "
                     "CASE WHEN B.PatientType = 'I' THEN 'IN-PATIENTS' ELSE 'OUT-PATIENTS' END AS PatientKind, "
                     "B.IdNum, COALESCE(B.HospNum, A.HospNum, V.HospNum) AS HospNum, "
                     "isnull(M.LastName + ', ' + M.FirstName + ' ' + isnull(M.MiddleName, ''), B.IdNum) AS PatientName, "
                     "COALESCE(B.RoomID, A.RoomID, 'OPD') AS RoomID, B.RefNum, B.ItemID, "
                     "COALESCE(E.KVDExam, B.Description, B.ItemID) AS Description, B.Quantity, B.Amount, B.UserID "
                     "FROM BILLING..tbBillDailyBill B %1WHERE %2%3 ORDER BY B.TransDate, B.RefNum, B.TransID"),
      kPatientJoins, billsOfPeriod(a), type.isEmpty() ? db::SqlText() : db::Sql(u" AND B.PatientType = %1", type)));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_IncomeReport", incomeLines);

// Arguments: first day, last day, department. One row per exam: how many and how much for
// in-patients, for out-patients and in all. The year's lines are first added up per code as
// stored (a comparison of plain bytes, with no exam looked up per line), and only those few sums
// are then joined to the exams and put together under the hospital's text comparison.
db::Recordset incomeSummary(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(
      QStringLiteral("SELECT S.ItemID, COALESCE(E.KVDExam, MAX(S.Description), S.ItemID) AS Description, "
                     "CASE E.Classification WHEN 'A' THEN 'EXAMINATIONS' WHEN 'B' THEN 'THERAPY AND PROCEDURES' "
                     "ELSE 'OTHER CHARGES' END AS Classification, "
                     "SUM(S.InPatientCount) AS InPatientCount, SUM(S.InPatientAmount) AS InPatientAmount, "
                     "SUM(S.OutPatientCount) AS OutPatientCount, SUM(S.OutPatientAmount) AS OutPatientAmount, "
                     "SUM(S.TotalCount) AS TotalCount, SUM(S.TotalAmount) AS TotalAmount "
                     "FROM (SELECT rtrim(B.ItemID) AS ItemID, MAX(B.Description) AS Description, "
                     "SUM(CASE WHEN B.PatientType = 'I' THEN B.Quantity ELSE 0 END) AS InPatientCount, "
                     "SUM(CASE WHEN B.PatientType = 'I' THEN B.Amount ELSE 0 END) AS InPatientAmount, "
                     "SUM(CASE WHEN B.PatientType = 'I' THEN 0 ELSE B.Quantity END) AS OutPatientCount, "
                     "SUM(CASE WHEN B.PatientType = 'I' THEN 0 ELSE B.Amount END) AS OutPatientAmount, "
                     "SUM(B.Quantity) AS TotalCount, SUM(B.Amount) AS TotalAmount "
                     "FROM BILLING..tbBillDailyBill B WHERE %1 GROUP BY rtrim(B.ItemID)) S "
                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = S.ItemID "
                     "GROUP BY S.ItemID, E.KVDExam, E.Classification ORDER BY Description"),
      billsOfPeriod(a)));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_IncomeSummary", incomeSummary);

}  // namespace
