// The department's request transactions by slip: the charge slips of its requests and the
// official receipts of its cash patients, each with the mark that its request form was printed;
// and the check another department makes on a slip number before it is used again.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/translator.h"
#include "platform/db/values.h"

#include <functional>
#include <vector>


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
db::SqlText slipStatement(const QString& dept, const QString& text, bool cash, bool slipBeforeAmount, bool server) {
  const db::SqlValue quotedDept(dept);
  const db::SqlValue today(QDateTime(clk::serverNow().date(), QTime(0, 0)));
  const db::SqlValue number(text);
  const db::SqlValue name = db::StartsWith(text);
  // A receipt's lines on the slip of the same number (the request's printed mark takes theirs).
  auto receiptOf = [&](const db::SqlText& hospNum, const db::SqlText& slip) {
    return db::Sql(u"SELECT COUNT(*) FROM BILLING..tbCashAssessment Y WHERE Y.HospNum = %1 AND Y.ORNumber = %2 AND isnull(Y.RevenueID, '') = %3",
                   hospNum, slip, quotedDept);
  };
  const db::SqlText requestOf(u"SELECT 1 FROM CLINICAL_AREA..tbPulmoMaster X WHERE X.HospNum = C.HospNum AND X.RefNum = C.ORNumber "
                              u"AND isnull(X.RequestStatus, '') <> 'R'");
  // An aggregate of a slip's lines, written with %1 for the lines' alias: over the lines grouped
  // (the alias given) or looked up among the slip's lines.
  using Aggregate = std::function<db::SqlText(const char16_t*)>;
  auto grouped = [](const db::SqlText& alias) -> Aggregate { return [alias](const char16_t* aggregate) { return db::Sql(aggregate, alias); }; };
  auto columns = [&](const db::SqlText& slip, const db::SqlText& hospNum, const Aggregate& of, const db::SqlText& patient,
                     const db::SqlText& kind, const db::SqlText& date, const db::SqlText& printed) {
    // the amount as money is written, with its two places
    const db::SqlText amount = db::Sql(u"CAST(CAST(%1 AS decimal(12, 2)) AS varchar(20)) AS [Amount]", of(u"SUM(%1.Amount)"));
    const db::SqlText slipNo = slip + db::SqlText(u" AS [Slip No.]");
    return db::Sql(u"SELECT %1 + '|' + %2 AS [Key], %2 AS [Hosp. No.], %3 AS [Adm. No.], %4 AS [Patient Name], %5 AS [Type], "
                   u"%6 AS [Date], %7 AS [Items], %8, %9, %10 AS [Printed] ",
                   slip, hospNum, of(u"MIN(%1.IdNum)"), patient, kind, date, of(u"COUNT(*)"), slipBeforeAmount ? slipNo : amount,
                   slipBeforeAmount ? amount : slipNo, printed);
  };
  // Counted rather than tested with EXISTS: the server would otherwise read every printed receipt
  // of the department into a hash before a slip's first line, where a count looks up the few of
  // each slip by its index.
  auto requestPrinted = [&](const Aggregate& of) {
    const db::SqlText marked = of(u"MAX(isnull(%1.Printed, ''))");
    return cash ? db::Sql(u"CASE WHEN (%1 AND Y.Printed = 'Y') > 0 THEN 'Y' ELSE %2 END", receiptOf(u"P.HospNum", u"P.RefNum"), marked) : marked;
  };
  auto requestColumns = [&](const Aggregate& of, const db::SqlText& patient, const db::SqlText& date, const db::SqlText& printed) {
    return columns(u"P.RefNum", u"P.HospNum", of, patient, db::Sql(u"CASE WHEN %1 = 'I' THEN 'IN' ELSE 'OUT' END", of(u"MIN(%1.PatientType)")),
                   date, printed);
  };
  auto receiptColumns = [&](const Aggregate& of, const db::SqlText& date) {
    return columns(u"C.ORNumber", u"C.HospNum", of, of(u"MIN(%1.PatientName)"), u"'CASH'", date, of(u"MAX(isnull(%1.Printed, ''))"));
  };
  const Aggregate ofRequest = grouped(u"P"), ofReceipt = grouped(u"C");
  const db::SqlText requests =
      requestColumns(ofRequest, db::Sql(u"MIN(%1)", patientsql::FullName(QStringLiteral("M"))), u"MIN(P.TransDate)", requestPrinted(ofRequest));
  const db::SqlText receipts = receiptColumns(ofReceipt, u"MIN(C.TransDate)");
  // A slip number is sought beside the hospital number (a patient's lines then come in slip
  // order, grouped as they are read); the status, the department and that the line has a slip
  // are checked on the line, never sought by (isnull keeps the planner off their indexes): a
  // department's receipts are most of them, and nearly every line has a slip.
  auto requestLineOf = [](const db::SqlText& alias) {
    return db::Sql(u"isnull(%1.RefNum, '') > '' AND isnull(%1.RequestStatus, '') <> 'R'", alias);
  };
  auto receiptLineOf = [&](const db::SqlText& alias) {
    return db::Sql(u"isnull(%1.RevenueID, '') = %2 AND isnull(%1.ORNumber, '') > ''", alias, quotedDept);
  };
  const db::SqlText requestLine = requestLineOf(u"P");
  const db::SqlText requestOfReceipt = db::Sql(u"NOT EXISTS (%1)", requestOf);
  const db::SqlText receiptLine = receiptLineOf(u"C") + db::SqlText(u" AND ") + requestOfReceipt;
  // The numbers' few lines are grouped by their slip's key first, which no index orders: the
  // engine then finds them by number rather than walk a whole index in slip order. The key's
  // columns follow it, as the columns shown beside the key need.
  const db::SqlText requestKey(u"P.RefNum + '|' + P.HospNum, P.RefNum, P.HospNum"), receiptKey(u"C.ORNumber + '|' + C.HospNum, C.ORNumber, C.HospNum");
  const db::SqlText unionAll(u" UNION ALL ");
  // The columns of a part read from a derived table U, as they were named there; the patient and
  // the printed mark as given.
  auto passOn = [&](const db::SqlText& patient, const db::SqlText& printed) {
    return db::Sql(u"SELECT U.[Key], U.[Hosp. No.], U.[Adm. No.], %1, U.[Type], U.[Date], U.[Items], %2, %3 ", patient,
                   db::SqlText(slipBeforeAmount ? u"U.[Slip No.], U.[Amount]" : u"U.[Amount], U.[Slip No.]"), printed);
  };
  // slips of the same moment follow one another by their key, on either engine
  const db::SqlText newestFirst(u" ORDER BY 6 DESC, 1 DESC");
  if (text.isEmpty()) {
    // The day's lines are walked newest first through their date's index and a slip is listed at
    // its first line (its earliest of the day, the first written of one moment), the slip's
    // columns looked up among its own lines: the first screenful costs the same however full the
    // day is. The server tells a line that is not the first of its slip by the line after it in
    // the walk, of the same slip, before looking further (its index holds no row number to stop
    // at, and a slip's lines are mostly written together).
    const db::SqlText row = db::SqlText::Trusted(QLatin1String(db::RowOrderColumn(server ? db::Dialect::Server : db::Dialect::Embedded)));
    auto part = [&](const db::SqlText& table, const db::SqlText& first, const db::SqlText& slip,
                    const std::function<db::SqlText(const db::SqlText&)>& lineOf, const db::SqlText& slipTest,
                    const std::function<db::SqlText(const Aggregate&)>& columnsOf) {
      auto linesAs = [&](const db::SqlText& alias) {
        return db::Sql(u"FROM %1 %2 WHERE %2.HospNum = %3.HospNum AND %2.%4 = %3.%4 AND %2.TransDate >= %5 AND %6", table, alias, first, slip,
                       today, lineOf(alias));
      };
      const db::SqlText earlier = db::Sql(u"(E.TransDate < %1.TransDate OR E.TransDate = %1.TransDate AND E.%2 < %1.%2)", first, row);
      // looked up line by line as the walk comes to it (the server would rather join the whole day)
      const db::SqlText firstLine = db::Sql(u"(SELECT TOP 1 1 %1 AND %2) IS NULL", linesAs(u"E"), earlier);
      if (!server) {
        const Aggregate ofSlip = [&](const char16_t* aggregate) {
          return db::Sql(u"(SELECT %1 %2)", db::Sql(aggregate, db::SqlText(u"L")), linesAs(u"L"));
        };
        return columnsOf(ofSlip) +
               db::Sql(u"FROM %1 %2 WHERE %2.TransDate >= %3 AND %4%5 AND %6", table, first, today, lineOf(first), slipTest, firstLine);
      }
      const db::SqlText walk(u"OVER (ORDER BY W.TransDate DESC, W.kv_row DESC)");
      const db::SqlText lines =
          db::Sql(u"SELECT W.HospNum, W.%1, W.TransDate, W.kv_row, LEAD(W.HospNum) %2 AS NextHospNum, LEAD(W.%1) %2 AS NextSlip "
                  u"FROM %3 W WHERE W.TransDate >= %4 AND %5",
                  slip, walk, table, today, lineOf(u"W"));
      // The slip's lines are added up once, all its columns together, for its first line only.
      std::vector<db::SqlText> added;
      const Aggregate ofApplied = [&](const char16_t* aggregate) {
        const QString name = QStringLiteral("A") + QString::number(added.size());
        added.push_back((added.empty() ? db::SqlText() : db::SqlText(u", ")) + db::Sql(aggregate, db::SqlText(u"L")) +
                        db::SqlText::Trusted(QStringLiteral(" AS ") + name));
        return db::SqlText::Trusted(QStringLiteral("S.") + name);
      };
      const db::SqlText columns = columnsOf(ofApplied);
      db::SqlText sums(u"SELECT ");
      for (const db::SqlText& a : added) sums += a;
      // each part in the walk's order, so that the two are merged as they come
      return db::Sql(u"SELECT D.* FROM (%1FROM (%2) %3 CROSS APPLY (%4 %5) S "
                     u"WHERE (%3.NextSlip IS NULL OR %3.NextSlip <> %3.%6 OR %3.NextHospNum <> %3.HospNum)%7 AND %8 "
                     u"ORDER BY %3.TransDate DESC OFFSET 0 ROWS) D",
                     columns, lines, first, sums, linesAs(u"L"), slip, slipTest, firstLine);
    };
    // the slip's patient by his number: one without a row of his own shows as he does on a line
    const db::SqlText patient = db::Sql(u"(SELECT %1 FROM (SELECT 1 AS One) D LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum)",
                                        patientsql::FullName(QStringLiteral("M")));
    db::SqlText day = part(u"CLINICAL_AREA..tbPulmoMaster", u"P", u"RefNum", requestLineOf, db::SqlText(), [&](const Aggregate& of) {
      return requestColumns(of, patient, u"P.TransDate", requestPrinted(of));
    });
    if (cash)
      day += unionAll + part(u"BILLING..tbCashAssessment", u"C", u"ORNumber", receiptLineOf, db::SqlText(u" AND ") + requestOfReceipt,
                             [&](const Aggregate& of) { return receiptColumns(of, u"C.TransDate"); });
    return day + newestFirst;
  }
  auto byNumber = [&](const db::SqlText& alias, const db::SqlText& slipColumn) {
    return db::Sql(u"(%1.HospNum = %2 OR %3 = %2)", alias, number, slipColumn);
  };
  db::SqlText all = requests + db::Sql(u"FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                                       u"WHERE %1 AND %2 GROUP BY %3",
                                       byNumber(u"P", u"P.RefNum"), requestLine, requestKey);
  if (cash)
    all += unionAll + receipts +
           db::Sql(u"FROM BILLING..tbCashAssessment C WHERE %1 AND %2 GROUP BY %3", byNumber(u"C", u"C.ORNumber"), receiptLine, receiptKey);
  // The patients of the name are gathered first, in hospital-number order (the server then sorts
  // their numbers, tens of thousands for a common surname, rather than read and sort every line of
  // theirs); their lines are then read in hospital-number and slip order, each slip whole before
  // the next.
  const auto requestsOfName = u"FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                              u"WHERE %1 AND %2 AND NOT %3 GROUP BY P.HospNum, P.RefNum";
  const auto receiptsOfName = u"FROM BILLING..tbCashAssessment C WHERE %1 AND %2 AND NOT %3 GROUP BY C.HospNum, C.ORNumber";
  if (server) {
    // The server would choose between this walk and reading the whole history by its guess of the
    // name's patients: each patient's slips are a derived table of his row (grouped, so never
    // merged into a join of the server's choosing), read patient by patient.
    const db::SqlText patients =
        db::Sql(u"FROM (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %1 ORDER BY HospNum OFFSET 0 ROWS) N CROSS APPLY ", name);
    auto ofPatient = [&](const db::SqlText& part, const char16_t* from, const db::SqlText& alias, const db::SqlText& line,
                         const db::SqlText& slip) {
      return passOn(u"U.[Patient Name]", u"U.[Printed]") + patients +
             db::Sql(u"(%1%2 ORDER BY %3 OFFSET 0 ROWS) U", part,
                     db::Sql(from, db::Sql(u"%1.HospNum = N.HospNum", alias), line, byNumber(alias, slip)), slip);
    };
    all += unionAll + ofPatient(requests, requestsOfName, u"P", requestLine, u"P.RefNum");
    if (cash) all += unionAll + ofPatient(receipts, receiptsOfName, u"C", receiptLine, u"C.ORNumber");
    return all;
  }
  auto ofName = [&](const db::SqlText& alias) {
    return db::Sql(u"%1.HospNum IN (SELECT DISTINCT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %2)", alias, name);
  };
  all += unionAll + requests + db::Sql(requestsOfName, ofName(u"P"), requestLine, byNumber(u"P", u"P.RefNum"));
  if (cash) all += unionAll + receipts + db::Sql(receiptsOfName, ofName(u"C"), receiptLine, byNumber(u"C", u"C.ORNumber"));
  return all;
}

// The rows of a list: 0 key, 1 hospital number, 2 admission number, 3 name, 4 kind, 5 date,
// 6 items, then the slip number and the amount (in the order asked), 9 printed flag.
db::Recordset slipList(db::Connection& conn, const db::Args& a, bool cash, bool slipBeforeAmount) {
  return conn.Execute(slipStatement(a.key(0), a.text(1).trimmed(), cash, slipBeforeAmount, conn.engine().dialect() == db::Dialect::Server));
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
  return conn.Execute(db::Sql(u"SELECT top 1 RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1", a.key(0)));
}
KAVDELL_READING_PROCEDURE("Laboratory", "Verifiy_Chargeslip", verifyChargeSlip);

}  // namespace
