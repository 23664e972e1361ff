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
// the condition of a statement over BILLING..tbBillDailyBill named `alias`.
db::SqlText billsOfPeriod(const db::Args& a, const QString& alias = QStringLiteral("B")) {
  const auto from = db::ParseDateText(a.text(0));
  const auto to = db::ParseDateText(a.text(1));
  if (!from || !to) throw db::DbError(QStringLiteral("The report period '%1' to '%2' is not a pair of dates").arg(a.text(0), a.text(1)));
  return db::Sql(QStringLiteral("%1.RevenueID = %2 AND %1.TransDate >= %3 AND %1.TransDate < %4"), db::SqlText::Trusted(alias),
        a.text(2).trimmed(), db::StorageText(from->date().startOfDay()), db::StorageText(to->date().addDays(1).startOfDay()));
}

// A bill line's patient: the line names the patient's number itself but for a few old lines, and
// its room but for out-patients; the stay is looked up only then (a year is half a million lines,
// and a join would look every one of them up twice). IdNum is unique in both stays' tables. The
// patient's name is found by his number as the program copied it, byte for byte: the number index
// that holds the name serves each line's look-up from the index alone. The name is joined by the
// line's own number (a plain key the server plans the other look-ups beside, remembering the few
// exams'), and looked up through the stay only for a line without one.
const db::SqlText kHospNum(
    u"COALESCE(B.HospNum, (SELECT A.HospNum FROM PATIENT_DATA..tbPatient A WHERE A.IdNum = B.IdNum), "
    u"(SELECT V.HospNum FROM PATIENT_DATA..tbOutPatient V WHERE V.IdNum = B.IdNum))");

// A patient's name from his row `alias`; NULL without the row (the line then shows its stay).
db::SqlText nameOf(const char16_t* alias) {
  return db::Sql(u"%1.LastName + ', ' + %1.FirstName + ' ' + isnull(%1.MiddleName, '')", db::SqlText::Trusted(QString::fromUtf16(alias)));
}

// Arguments: first day, last day, department, patient type ('I', 'O'; '' for both). One row per
// bill line, in posting order.
db::Recordset incomeLines(db::Connection& conn, const db::Args& a) {
  const QString type = a.text(3).trimmed();
  return conn.Execute(db::Sql(
      QStringLiteral("SELECT B.TransDate, CONVERT(varchar(10), B.TransDate, 111) AS TransDay, B.PatientType, "
                     "CASE WHEN B.PatientType = 'I' THEN 'IN-PATIENTS' ELSE 'OUT-PATIENTS' END AS PatientKind, "
                     "B.IdNum, %1 AS HospNum, "
                     "COALESCE(%4, CASE WHEN B.HospNum IS NULL THEN (SELECT %5 FROM PATIENT_DATA..tbMaster F "
                     "WHERE F.HospNum = %1 COLLATE Latin1_General_BIN) END, B.IdNum) AS PatientName, "
                     "COALESCE(B.RoomID, (SELECT A.RoomID FROM PATIENT_DATA..tbPatient A WHERE A.IdNum = B.IdNum), 'OPD') AS RoomID, "
                     "B.RefNum, B.ItemID, COALESCE(E.KVDExam, B.Description, B.ItemID) AS Description, B.Quantity, B.Amount, B.UserID "
                     "FROM BILLING..tbBillDailyBill B "
                     "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = B.HospNum COLLATE Latin1_General_BIN "
                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = B.ItemID "
                     "WHERE %2%3 ORDER BY B.TransDate, B.RefNum, B.TransID"),
      kHospNum, billsOfPeriod(a), type.isEmpty() ? db::SqlText() : db::Sql(u" AND B.PatientType = %1", type), nameOf(u"M"), nameOf(u"F")));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_IncomeReport", incomeLines);

// The codes the department has ever billed, in the order of its bill lines' code index: each
// found by one step through that index past the one before (codes that differ only by case or
// trailing blanks are one code).
QStringList billedCodes(db::Connection& conn, const QString& department) {
  QStringList codes;
  for (;;) {
    db::Recordset rs = conn.Execute(
        codes.isEmpty() ? db::Sql(u"SELECT TOP 1 ItemID FROM BILLING..tbBillDailyBill WHERE RevenueID = %1 AND ItemID IS NOT NULL "
                                  u"ORDER BY RevenueID, ItemID", department)
                        : db::Sql(u"SELECT TOP 1 ItemID FROM BILLING..tbBillDailyBill WHERE RevenueID = %1 AND ItemID > %2 "
                                  u"ORDER BY RevenueID, ItemID", department, codes.last()));
    if (rs.Eof()) return codes;
    codes << rs.Fields(0).Value().toString();
  }
}

// Per code: how many and how much for in-patients, for out-patients and in all.
const db::SqlText kCodeSums(
    u"SUM(CASE WHEN B.PatientType = 'I' THEN B.Quantity ELSE 0 END) AS InPatientCount, "
    u"SUM(CASE WHEN B.PatientType = 'I' THEN B.Amount ELSE 0 END) AS InPatientAmount, "
    u"SUM(CASE WHEN B.PatientType = 'I' THEN 0 ELSE B.Quantity END) AS OutPatientCount, "
    u"SUM(CASE WHEN B.PatientType = 'I' THEN 0 ELSE B.Amount END) AS OutPatientAmount, "
    u"SUM(B.Quantity) AS TotalCount, SUM(B.Amount) AS TotalAmount ");

// The same sums of lines already added up by code and kind (Kind, Quantity, Amount): a kind's
// lines add to its column, and another kind's add a zero, as they do line by line.
const db::SqlText kKindSums(
    u"SUM(CASE WHEN S.Kind = 'I' THEN S.Quantity ELSE 0 END) AS InPatientCount, "
    u"SUM(CASE WHEN S.Kind = 'I' THEN S.Amount ELSE 0 END) AS InPatientAmount, "
    u"SUM(CASE WHEN S.Kind = 'I' THEN 0 ELSE S.Quantity END) AS OutPatientCount, "
    u"SUM(CASE WHEN S.Kind = 'I' THEN 0 ELSE S.Amount END) AS OutPatientAmount, "
    u"SUM(S.Quantity) AS TotalCount, SUM(S.Amount) AS TotalAmount ");

// Arguments: first day, last day, department. One row per exam: how many and how much for
// in-patients, for out-patients and in all. A year of a large hospital's lines is added up code
// by code through the index of the department's codes and days, which holds every column the
// sums read: no line is sorted or read from the table. Only the few sums are then joined to the
// exams and put together under the hospital's text comparison; the billed description of a code
// that is no exam is read from its lines alone.
db::Recordset incomeSummary(db::Connection& conn, const db::Args& a) {
  const QStringList codes = billedCodes(conn, a.text(2).trimmed());
  const db::SqlText period = billsOfPeriod(a, QStringLiteral("B")), described = billsOfPeriod(a, QStringLiteral("D"));
  // The server compares a line's kind (and hashes its code) under the hospital's text comparison
  // at a cost near that of reading the line: it adds each code's lines up per kind as stored (a
  // hash of a few byte-wise groups) under the code as found, and compares the few kinds after. The
  // file compares as cheaply as it adds, and would sort the lines to group them so: it sums each
  // line into its column.
  const bool byKind = conn.engine().dialect() == db::Dialect::Server;
  const db::SqlText lineSums = byKind ? db::SqlText(u"B.PatientType COLLATE Latin1_General_BIN AS Kind, SUM(B.Quantity) AS Quantity, "
                                                    u"SUM(B.Amount) AS Amount ")
                                      : kCodeSums;
  const db::SqlText grouping = byKind ? db::SqlText(u"B.PatientType COLLATE Latin1_General_BIN") : db::SqlText(u"B.ItemID");
  const db::SqlText sums = byKind ? kKindSums
                                  : db::SqlText(u"SUM(S.InPatientCount) AS InPatientCount, SUM(S.InPatientAmount) AS InPatientAmount, "
                                                u"SUM(S.OutPatientCount) AS OutPatientCount, SUM(S.OutPatientAmount) AS OutPatientAmount, "
                                                u"SUM(S.TotalCount) AS TotalCount, SUM(S.TotalAmount) AS TotalAmount ");
  // the coded lines, one seek and one sum per code (the server then adds each code's lines as they
  // come, where a list of codes had it hash every line's code); the lines without a code make a
  // row of their own
  db::SqlText perCode;
  for (const QString& code : codes) {
    const db::SqlValue spelled = byKind ? db::SqlValue(code) : db::SqlValue(db::SqlText(u"B.ItemID"));
    perCode = db::Sql(QStringLiteral("%1SELECT rtrim(%2) AS ItemID, NULL AS Description, %3"
                                     "FROM BILLING..tbBillDailyBill B WHERE %4 AND B.ItemID = %5 GROUP BY %6 UNION ALL "),
                      perCode, spelled, lineSums, period, code, grouping);
  }
  return conn.Execute(db::Sql(
      QStringLiteral("SELECT S.ItemID, COALESCE(E.KVDExam, MAX(S.Description), "
                     "(SELECT MAX(D.Description) FROM BILLING..tbBillDailyBill D WHERE %1 AND D.ItemID = S.ItemID), S.ItemID) AS Description, "
                     "CASE E.Classification WHEN 'A' THEN 'EXAMINATIONS' WHEN 'B' THEN 'THERAPY AND PROCEDURES' "
                     "ELSE 'OTHER CHARGES' END AS Classification, %2"
                     "FROM (%3SELECT NULL AS ItemID, MAX(B.Description) AS Description, %4"
                     "FROM BILLING..tbBillDailyBill B WHERE %5 AND B.ItemID IS NULL GROUP BY %6) S "
                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = S.ItemID "
                     "GROUP BY S.ItemID, E.KVDExam, E.Classification ORDER BY Description, S.ItemID"),
      described, sums, perCode, lineSums, period, grouping));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_IncomeSummary", incomeSummary);

}  // namespace
