// Charge slips printed again: a patient's slips as a list, one slip's lines as they were posted,
// and the work-table line a reprint writes.
#include <QHash>
#include <algorithm>
#include <vector>

#include "hospital_db/clinical_area/charge_slips.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace {

// Request numbers are drawn one after another as a save posts its lines, so they give the
// order of the lines on the slip (a shorter number came first).
bool postedBefore(const QString& a, const QString& b) {
  const QString x = a.trimmed(), y = b.trimmed();
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// Argument: an admission or visit number. The patient's charge slips, newest first, one row per
// slip: when it was posted ("mm/dd/yy hh:mm AM"), its number, how many lines it has, what was charged, who posted it
// and the slip's total. The slip number is the second column, the total the sixth.
db::Recordset patientChargeSlips(db::Connection& conn, const db::Args& a) {
  db::Recordset rs = conn.Execute(
      db::Sql(QStringLiteral("SELECT M.RefNum, M.RequestNum, M.TransDate, M.UserID, M.Amount, M.ItemID, E.KVDExam "
                     "FROM CLINICAL_AREA..tbPulmoMaster M LEFT JOIN BUILD_FILE..tbCoKVDExam E "
                     "ON E.KVDExamID = M.ItemID AND M.RevenueID = 'PA' WHERE M.IdNum = %1"),
        a.text(0).trimmed()));
  struct Slip {
    QString number, firstRequest, user;
    QVariant date;
    int lines = 0;
    QStringList items;
    db::Currency total;
  };
  std::vector<Slip> slips;
  QHash<QString, size_t> bySlip;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString number = rs[QStringLiteral("RefNum")].Text().trimmed();
    if (number.isEmpty()) continue;  // nothing to look a slip up by
    auto it = bySlip.find(number.toUpper());
    if (it == bySlip.end()) {
      it = bySlip.insert(number.toUpper(), slips.size());
      Slip first;
      first.number = number;
      first.firstRequest = rs[QStringLiteral("RequestNum")].Text();
      first.user = rs[QStringLiteral("UserID")].Text();
      first.date = rs[QStringLiteral("TransDate")].Value();
      slips.push_back(first);
    }
    Slip& s = slips[*it];
    const QString request = rs[QStringLiteral("RequestNum")].Text();
    if (postedBefore(request, s.firstRequest)) {
      s.firstRequest = request;
      s.date = rs[QStringLiteral("TransDate")].Value();
      s.user = rs[QStringLiteral("UserID")].Text();
    }
    ++s.lines;
    const QString exam = rs[QStringLiteral("KVDExam")].Text().trimmed();
    s.items << (exam.isEmpty() ? rs[QStringLiteral("ItemID")].Text().trimmed() : exam);
    s.total = s.total + db::Currency::fromVariant(rs[QStringLiteral("Amount")].Value());
  }
  std::sort(slips.begin(), slips.end(), [](const Slip& x, const Slip& y) { return postedBefore(y.firstRequest, x.firstRequest); });
  std::vector<std::vector<QVariant>> rows;
  for (const Slip& s : slips)
    rows.push_back({s.date.isNull() ? QVariant() : QVariant(s.date.toDateTime().toString(QStringLiteral("MM/dd/yy hh:mm AP"))), s.number, s.lines, s.items.join(QStringLiteral(", ")), s.user, s.total.toDouble()});
  return db::Recordset::FromRows({QStringLiteral("Date"), QStringLiteral("Charge Slip No."), QStringLiteral("Lines"),
                                  QStringLiteral("Charges"), QStringLiteral("Posted By"), QStringLiteral("Amount")},
                                 std::move(rows));
}
// One procedure serves the in-patient and the out-patient list (names ignore case).
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmo_getchargeslip", patientChargeSlips);

// Argument: a charge-slip (or receipt) number. The slip's lines as they were posted, in the
// order posted, each with the revenue's description the first print showed.
db::Recordset chargeSlipLines(db::Connection& conn, const db::Args& a) {
  const QString number = a.text(0).trimmed();
  std::vector<std::vector<QVariant>> rows;
  const QStringList names = {QStringLiteral("charge slip no."), QStringLiteral("code"), QStringLiteral("Examination"),
                             QStringLiteral("Quantity"),        QStringLiteral("Amount"), QStringLiteral("Remarks")};
  if (number.isEmpty()) return db::Recordset::FromRows(names, std::move(rows));
  db::Recordset rs = conn.Execute(
      db::Sql(QStringLiteral("SELECT M.RefNum, M.RequestNum, M.ItemID, R.Revenue, M.Quantity, M.Amount, M.Remarks "
                     "FROM CLINICAL_AREA..tbPulmoMaster M LEFT JOIN BUILD_FILE..tbCoRevenueCode R ON R.RevenueID = M.RevenueID "
                     "WHERE M.RefNum = %1"),
        number));
  std::vector<std::pair<QString, std::vector<QVariant>>> lines;
  for (; !rs.Eof(); rs.MoveNext()) {
    lines.push_back({rs[QStringLiteral("RequestNum")].Text(),
                     {rs[QStringLiteral("RefNum")].Value(), rs[QStringLiteral("ItemID")].Value(), rs[QStringLiteral("Revenue")].Value(),
                      rs[QStringLiteral("Quantity")].Value(), rs[QStringLiteral("Amount")].Value(), rs[QStringLiteral("Remarks")].Value()}});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return postedBefore(x.first, y.first); });
  for (auto& l : lines) rows.push_back(std::move(l.second));
  return db::Recordset::FromRows(names, std::move(rows));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmo_getchargeslipbyrefnum", chargeSlipLines);

// Arguments: code, description, quantity, amount, remark. One line of the slip the calling
// workstation reprints; the caller pads the description with a blank, which is not kept.
db::Recordset saveReprintLine(db::Connection& conn, const db::Args& a) {
  hospital_db::ChargeSlipLine line;
  line.code = a.text(0);
  QString description = a.text(1);
  while (description.endsWith(QLatin1Char(' '))) description.chop(1);
  line.description = description;
  line.quantity = a.number(2);
  line.amount = a.number(3);
  line.routinePrice = line.quantity != 0 ? line.amount / line.quantity : line.amount;
  line.remarks = a.text(4);
  hospital_db::AddChargeSlipLine(conn, line);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmosavechargeslip", saveReprintLine);

}  // namespace
