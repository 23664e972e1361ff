// The department's request transactions by slip: the charge slips of its requests and the
// official receipts of its cash patients, each with the mark that its request form was printed;
// and the check another department makes on a slip number before it is used again.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"


// A patient's requests and receipts are found by hospital number, and a day's by date.
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_HospNum ON CLINICAL_AREA..tbPulmoMaster (HospNum, RefNum)");
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_HospNum ON BILLING..tbCashAssessment (HospNum, ORNumber)");

namespace {

// One slip per row: its lines added up as they are read. A receipt whose exams were charged as
// requests under its number is that request slip: its assessment lines add no items, only their
// printed mark.
//
// The slips that match, in parts read one after the other: for an empty text the day's slips,
// newest first; otherwise the slips whose hospital number or slip number is the text, then those
// of the patients whose last name starts with it, patient by patient. Every part is
// grouped in the order its index reads (no part is sorted whole), so a common surname shows its
// first slips before the last are read, and the list reads on as it is scrolled.
QString slipStatement(const QString& dept, const QString& text, bool cash, bool slipBeforeAmount) {
  const QString quotedDept = db::Quote(dept);
  const QString today = db::Quote(db::StorageText(QDateTime(clk::serverNow().date(), QTime(0, 0))));
  const QString number = db::Quote(text);
  const QString name = db::Quote(text + QLatin1Char('%'));
  // A receipt's lines on the slip of the same number (the request's printed mark takes theirs).
  const QString receiptOf = QStringLiteral("SELECT 1 FROM BILLING..tbCashAssessment Y WHERE Y.HospNum = P.HospNum AND Y.ORNumber = P.RefNum "
                                           "AND isnull(Y.RevenueID, '') = %1").arg(quotedDept);
  const QString requestOf = QStringLiteral("SELECT 1 FROM CLINICAL_AREA..tbPulmoMaster X WHERE X.HospNum = C.HospNum AND X.RefNum = C.ORNumber "
                                           "AND isnull(X.RequestStatus, '') <> 'R'");
  auto columns = [&](const QString& slip, const QString& hospNum, const QString& idNum, const QString& patient, const QString& kind,
                     const QString& line, const QString& printed) {
    // the amount as money is written, with its two places
    const QString amount = QStringLiteral("CAST(CAST(SUM(%1.Amount) AS decimal(12, 2)) AS varchar(20))").arg(line);
    return QStringLiteral("SELECT %1 + '|' + %2 AS [Key], %2 AS [Hosp. No.], MIN(%3) AS [Adm. No.], MIN(%4) AS [Patient Name], %5 AS [Type], "
                          "MIN(%6.TransDate) AS [Date], COUNT(*) AS [Items], %7, %8, %9 AS [Printed] ")
        .arg(slip, hospNum, idNum, patient, kind, line, slipBeforeAmount ? slip + QStringLiteral(" AS [Slip No.]") : amount + QStringLiteral(" AS [Amount]"),
             slipBeforeAmount ? amount + QStringLiteral(" AS [Amount]") : slip + QStringLiteral(" AS [Slip No.]"), printed);
  };
  const QString requestPrinted =
      cash ? QStringLiteral("CASE WHEN EXISTS (%1 AND Y.Printed = 'Y') THEN 'Y' ELSE MAX(isnull(P.Printed, '')) END").arg(receiptOf)
           : QStringLiteral("MAX(isnull(P.Printed, ''))");
  const QString requests = columns(QStringLiteral("P.RefNum"), QStringLiteral("P.HospNum"), QStringLiteral("P.IdNum"),
                                   patientsql::FullName(QStringLiteral("M")),
                                   QStringLiteral("CASE WHEN MIN(P.PatientType) = 'I' THEN 'IN' ELSE 'OUT' END"), QStringLiteral("P"), requestPrinted);
  const QString receipts = columns(QStringLiteral("C.ORNumber"), QStringLiteral("C.HospNum"), QStringLiteral("C.IdNum"), QStringLiteral("C.PatientName"),
                                   QStringLiteral("'CASH'"), QStringLiteral("C"), QStringLiteral("MAX(isnull(C.Printed, ''))"));
  // A slip number is sought beside the hospital number (a patient's lines then come in slip
  // order, grouped as they are read); the status and the department are checked on the line,
  // never sought by: a department's receipts are most of them.
  const QString requestLine = QStringLiteral("P.RefNum > '' AND isnull(P.RequestStatus, '') <> 'R'");
  const QString receiptLine = QStringLiteral("isnull(C.RevenueID, '') = %1 AND C.ORNumber > '' AND NOT EXISTS (%2)").arg(quotedDept, requestOf);
  // The day's and the numbers' few lines are grouped by their slip's key, which no index orders:
  // the engine then finds them by date or number rather than walk a whole index in slip order.
  const QString requestKey = QStringLiteral("P.RefNum + '|' + P.HospNum"), receiptKey = QStringLiteral("C.ORNumber + '|' + C.HospNum");
  QStringList parts;
  if (text.isEmpty()) {
    const QString requestsToday = requests + QStringLiteral("FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                                                            "WHERE P.TransDate >= %1 AND %2 GROUP BY %3").arg(today, requestLine, requestKey);
    const QString receiptsToday = receipts + QStringLiteral("FROM BILLING..tbCashAssessment C WHERE C.TransDate >= %1 AND %2 "
                                                            "GROUP BY %3").arg(today, receiptLine, receiptKey);
    return (cash ? requestsToday + QStringLiteral(" UNION ALL ") + receiptsToday : requestsToday) + QStringLiteral(" ORDER BY 6 DESC");
  }
  const QString byNumber = QStringLiteral("(%1.HospNum = %2 OR %3 = %2)");
  parts << requests + QStringLiteral("FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                                     "WHERE %1 AND %2 GROUP BY %3")
                          .arg(byNumber.arg(QStringLiteral("P"), number, QStringLiteral("P.RefNum")), requestLine, requestKey);
  if (cash)
    parts << receipts + QStringLiteral("FROM BILLING..tbCashAssessment C WHERE %1 AND %2 GROUP BY %3")
                            .arg(byNumber.arg(QStringLiteral("C"), number, QStringLiteral("C.ORNumber")), receiptLine, receiptKey);
  // The patients of the name are gathered first (a few thousand numbers at most); their lines are
  // then read in hospital-number and slip order, each slip whole before the next.
  const QString ofName = QStringLiteral("%1.HospNum IN (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %2)");
  parts << requests + QStringLiteral("FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                                     "WHERE %1 AND %2 AND NOT %3 GROUP BY P.HospNum, P.RefNum")
                          .arg(ofName.arg(QStringLiteral("P"), name), requestLine, byNumber.arg(QStringLiteral("P"), number, QStringLiteral("P.RefNum")));
  if (cash)
    parts << receipts + QStringLiteral("FROM BILLING..tbCashAssessment C WHERE %1 AND %2 AND NOT %3 GROUP BY C.HospNum, C.ORNumber")
                            .arg(ofName.arg(QStringLiteral("C"), name), receiptLine, byNumber.arg(QStringLiteral("C"), number, QStringLiteral("C.ORNumber")));
  return parts.join(QStringLiteral(" UNION ALL "));
}

// The rows of a list: 0 key, 1 hospital number, 2 admission number, 3 name, 4 kind, 5 date,
// 6 items, then the slip number and the amount (in the order asked), 9 printed flag.
db::Recordset slipList(db::Connection& conn, const db::Args& a, bool cash, bool slipBeforeAmount) {
  return conn.Execute(slipStatement(a.key(0), a.text(1).trimmed(), cash, slipBeforeAmount));
}

// Arguments: department code, search text. Request slips and receipts; the slip number is
// column 8.
db::Recordset requestTransactions(db::Connection& conn, const db::Args& a) { return slipList(conn, a, true, false); }
KAVDELL_READING_PROCEDURE("Clinical_area", "spPulmo_RequestTransaction", requestTransactions);

// Arguments: department code, search text. Request slips only; the slip number is column 7.
db::Recordset requestTransactionSlips(db::Connection& conn, const db::Args& a) { return slipList(conn, a, false, true); }
KAVDELL_READING_PROCEDURE("Clinical_area", "spPulmo_RequestTransaction_chargeslip", requestTransactionSlips);

// Argument: a slip number. A row when that slip has already been issued.
db::Recordset verifyChargeSlip(db::Connection& conn, const db::Args& a) {
  return conn.Execute(QStringLiteral("SELECT top 1 RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1").arg(db::Quote(a.key(0))));
}
KAVDELL_READING_PROCEDURE("Laboratory", "Verifiy_Chargeslip", verifyChargeSlip);

}  // namespace
