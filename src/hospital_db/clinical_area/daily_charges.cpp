// The notice a charge entry shows before pricing a line: the patient was already charged with the
// same item today. It reads the bills of the patient's admissions and visits, found through his
// hospital number, so the search stays within one patient's bill lines.
#include <QLocale>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Arguments: hospital number, item code. One row per charge of the item to any admission or visit
// of the patient on the server's today, the latest first, with its notice in Remarks. A charge
// reversed on its own slip (a cancelled request) is not reported.
db::Recordset dailyCharges(db::Connection& conn, const db::Args& a) {
  const QString hospNum = a.text(0).trimmed();
  const QString item = a.text(1).trimmed();
  const QStringList names = {QStringLiteral("Remarks"), QStringLiteral("TransDate"), QStringLiteral("RefNum"),
                             QStringLiteral("ItemID")};
  if (hospNum.isEmpty() || item.isEmpty()) return db::Recordset::FromRows(names, {});
  const QDate today = clk::serverNow().date();
  db::Recordset rs = conn.Execute(
      db::Sql(QStringLiteral("SELECT B.TransDate, B.RefNum, B.ItemID, "
                     "COALESCE(E.KVDExam, O.OtherRevenue, M.ItemName, B.Description, B.ItemID) AS ItemName "
                     "FROM BILLING..tbBillDailyBill B "
                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = B.ItemID "
                     "LEFT JOIN BUILD_FILE..tbCoOtherRevenue O ON O.OtherRevenueID = B.ItemID "
                     "LEFT JOIN INVENTORY..tbInvMaster M ON M.ItemID = B.ItemID "
                     "WHERE B.IdNum IN (SELECT IdNum FROM PATIENT_DATA..tbPatient WHERE HospNum = %1 "
                     "UNION ALL SELECT IdNum FROM PATIENT_DATA..tbOutPatient WHERE HospNum = %1) "
                     "AND B.TransDate >= %2 AND B.TransDate < %3 AND B.ItemID = %4 AND B.Quantity > 0 "
                     "AND NOT EXISTS (SELECT 1 FROM BILLING..tbBillDailyBill X WHERE X.IdNum = B.IdNum AND X.ItemID = B.ItemID "
                     "AND X.RefNum = B.RefNum AND X.Quantity < 0) "
                     "ORDER BY B.TransDate DESC, B.TransID DESC"),
        hospNum, db::StorageText(db::WallClock(today)), db::StorageText(db::WallClock(today.addDays(1))), item));
  std::vector<std::vector<QVariant>> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString slip = rs["RefNum"].Text().trimmed();
    const QString at = QLocale::c().toString(rs["TransDate"].Value().toDateTime().time(), QStringLiteral("hh:mm AP"));
    QString remarks = QStringLiteral("Patient was already charged with %1 today at %2").arg(rs["ItemName"].Text().trimmed(), at);
    remarks += slip.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (charge slip %1).").arg(slip);
    rows.push_back({remarks, rs["TransDate"].Value(), rs["RefNum"].Value(), rs["ItemID"].Value()});
  }
  return db::Recordset::FromRows(names, std::move(rows));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Pulmo_SearchDailyCharges", dailyCharges);

}  // namespace
