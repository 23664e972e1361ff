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

#include <map>
#include "platform/db/statement.h"

// A patient's requests and receipts are found by hospital number, and a day's by date.
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_HospNum ON CLINICAL_AREA..tbPulmoMaster (HospNum, RefNum)");
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_HospNum ON BILLING..tbCashAssessment (HospNum, ORNumber)");

namespace {

// What a search of the transactions matches: the day's slips for an empty text; otherwise the
// slips of the patients whose hospital number is the text or whose last name starts with it, and
// the slip whose number is the text.
db::SqlText condition(const QString& text, const QString& hospNum, const QString& slip) {
  if (text.isEmpty()) {
    const db::SqlValue today(db::StorageText(QDateTime(clk::serverNow().date(), QTime(0, 0))));
    return db::Sql(u"%1 >= %2", db::SqlText::Trusted(hospNum.left(hospNum.indexOf(QLatin1Char('.'))) + QStringLiteral(".TransDate")), today);
  }
  return db::Sql(QStringLiteral("(%1 = %2 OR %3 = %2 OR %1 IN (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %4))"),
        db::SqlText::Trusted(hospNum), text, db::SqlText::Trusted(slip), text + QLatin1Char('%'));
}

struct Slip {
  QString key, hospNum, idNum, name, kind, items, date, amount, slip, printed;
};

// The request slips (and with cash, the receipts) that match, newest first. The lines are read
// and gathered per slip here: a grouping in the statement would lead the engine to walk a whole
// index in slip order rather than seek the day's or the patient's lines.
std::vector<Slip> transactions(db::Connection& conn, const QString& dept, const QString& text, bool cash) {
  std::vector<Slip> out;
  std::map<QString, size_t> index;
  std::map<QString, double> amounts;
  // A receipt whose exams were charged as requests under its number is one slip: its
  // assessment lines add no items, only their printed mark.
  std::map<QString, bool> fromRequests;
  auto read = [&](const QString& sql, bool receipts) {
    for (db::Recordset rs = conn.Execute(sql); !rs.Eof(); rs.MoveNext()) {
      const QString slip = rs["Slip"].Text();
      const QString hospNum = rs["HospNum"].Text();
      const QString key = slip + QLatin1Char('|') + hospNum;
      const QVariant when = rs["TransDate"].Value();
      const QString date = when.typeId() == QMetaType::QDateTime ? db::StorageText(when.toDateTime()) : when.toString();
      auto it = index.find(key);
      if (it == index.end()) {
        Slip s;
        s.key = key;
        s.slip = slip;
        s.hospNum = hospNum;
        s.idNum = rs["IdNum"].Text();
        s.name = rs["PatientName"].Text();
        s.kind = rs["Kind"].Text();
        s.items = QStringLiteral("0");
        s.date = date;
        it = index.emplace(key, out.size()).first;
        out.push_back(s);
      }
      Slip& s = out[it->second];
      if (!receipts) fromRequests[key] = true;
      if (!(receipts && fromRequests[key])) {
        s.items = QString::number(s.items.toInt() + 1);
        if (!date.isEmpty() && (s.date.isEmpty() || date < s.date)) s.date = date;
        amounts[key] += db::Number(rs["Amount"].Value());
      }
      // Every line of a slip is marked at once; one marked line marks the slip.
      const QString printed = rs["Printed"].Text();
      if (s.printed.isEmpty() || printed == QLatin1String("Y")) s.printed = printed;
    }
  };
  const QString trimmed = text.trimmed();
  read(db::Sql(QStringLiteral("SELECT P.RefNum AS Slip, P.HospNum, P.IdNum, %1 AS PatientName, "
                      "CASE WHEN P.PatientType = 'I' THEN 'IN' ELSE 'OUT' END AS Kind, P.TransDate, P.Amount, isnull(P.Printed, '') AS Printed "
                      "FROM CLINICAL_AREA..tbPulmoMaster P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                      "WHERE %2 AND isnull(P.RefNum, '') <> '' AND isnull(P.RequestStatus, '') <> 'R'"),
        patientsql::FullName(QStringLiteral("M")), condition(trimmed, QStringLiteral("P.HospNum"), QStringLiteral("P.RefNum"))),
       false);
  if (cash) {
    read(db::Sql(QStringLiteral("SELECT C.ORNumber AS Slip, C.HospNum, C.IdNum, C.PatientName, 'CASH' AS Kind, C.TransDate, C.Amount, "
                        "isnull(C.Printed, '') AS Printed FROM BILLING..tbCashAssessment C "
                        "WHERE %1 AND C.RevenueID = %2 AND isnull(C.ORNumber, '') <> ''"),
        condition(trimmed, QStringLiteral("C.HospNum"), QStringLiteral("C.ORNumber")), dept),
         true);
  }
  for (Slip& s : out) s.amount = db::Currency::fromDouble(amounts[s.key]).toString(2);
  std::stable_sort(out.begin(), out.end(), [](const Slip& a, const Slip& b) { return a.date > b.date; });
  return out;
}

QVariant shownDate(const QString& stored) {
  const std::optional<QDateTime> when = db::ParseDateText(stored);
  return when ? db::UsDateTimeText(*when) : stored;
}

// The rows of a list: 0 key, 1 hospital number, 2 admission number, 3 name, 4 kind, 5 date,
// 6 items, then the slip number and the amount (in the order asked), 9 printed flag.
db::Recordset slipList(db::Connection& conn, const db::Args& a, bool cash, bool slipBeforeAmount) {
  std::vector<std::vector<QVariant>> rows;
  for (const Slip& s : transactions(conn, a.key(0), a.text(1), cash)) {
    rows.push_back({s.key, s.hospNum, s.idNum, s.name, s.kind, shownDate(s.date), s.items, slipBeforeAmount ? s.slip : s.amount,
                    slipBeforeAmount ? s.amount : s.slip, s.printed});
  }
  const QString slip = QStringLiteral("Slip No."), amount = QStringLiteral("Amount");
  return db::Recordset::FromRows({"Key", "Hosp. No.", "Adm. No.", "Patient Name", "Type", "Date", "Items", slipBeforeAmount ? slip : amount,
                                  slipBeforeAmount ? amount : slip, "Printed"},
                                 std::move(rows));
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
  return conn.Execute(db::Sql(QStringLiteral("SELECT top 1 RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1"),
        a.key(0)));
}
KAVDELL_READING_PROCEDURE("Laboratory", "Verifiy_Chargeslip", verifyChargeSlip);

}  // namespace
