// The department's ledger of one patient stay, built per user for the ledger report: the
// department's bill lines of the admission or visit in date order, each with the running balance.
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbPulmoLedger (
    UserID varchar(20) NOT NULL, LineNum int NOT NULL, PatientType varchar(1), IdNum varchar(10), DeptCode varchar(5),
    TransDate datetime, RefNum varchar(30), ItemID varchar(20), Description varchar(150), Quantity float,
    Debit money, Credit money, Balance money))");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoLedger_User ON Clinical_Area..tbPulmoLedger (UserID, LineNum)");

namespace {

constexpr std::size_t kLedgerBatch = 16;

// Arguments: patient kind ("I" or "O"), admission or visit number, department code, user. Replaces
// the user's ledger with the stay's bill lines of the department.
db::Recordset buildLedger(db::Connection& conn, const db::Args& a) {
  const QString kind = a.text(0).trimmed().left(1).toUpper();
  const QString idNum = a.text(1).trimmed();
  const QString dept = a.text(2).trimmed();
  const db::SqlValue user(a.text(3).trimmed());
  conn.Execute(db::Sql(u"DELETE FROM Clinical_Area..tbPulmoLedger WHERE UserID = %1", user));
  if (idNum.isEmpty()) return db::Recordset();
  db::Recordset bills = conn.Execute(
      db::Sql(QStringLiteral("SELECT B.TransDate, B.RefNum, B.ItemID, isnull(E.KVDExam, B.Description) AS Description, B.Quantity, B.Amount "
                     "FROM BILLING..tbBillDailyBill B LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = B.ItemID "
                     "WHERE B.IdNum = %1 AND B.RevenueID = %2 ORDER BY B.TransDate, B.TransID"),
        idNum, dept));
  db::Currency balance;
  int line = 0;
  std::vector<db::SqlValue> rows;
  for (; !bills.Eof(); bills.MoveNext()) {
    const db::Currency amount = db::Currency::fromVariant(bills[QStringLiteral("Amount")].Value());
    balance += amount;
    const bool credit = amount < db::Currency();
    const db::Currency zero;
    rows.emplace_back(db::Sql(u"(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13)", user, ++line, kind, idNum, dept,
                              bills[QStringLiteral("TransDate")].Value().toDateTime(), bills[QStringLiteral("RefNum")].Text(),
                              bills[QStringLiteral("ItemID")].Text(), bills[QStringLiteral("Description")].Text(),
                              double(db::Number(bills[QStringLiteral("Quantity")].Value())), (credit ? zero : amount),
                              (credit ? zero - amount : zero), balance));
  }
  // A long stay has thousands of lines: they go in a few statements of many rows each, their sizes
  // powers of two, so that the statements prepared stay few.
  for (std::size_t done = 0; done < rows.size();) {
    std::size_t batch = kLedgerBatch;
    while (batch > rows.size() - done) batch /= 2;
    const std::vector<db::SqlValue> part(rows.begin() + std::ptrdiff_t(done), rows.begin() + std::ptrdiff_t(done + batch));
    conn.Execute(db::Sql(u"INSERT INTO Clinical_Area..tbPulmoLedger (UserID, LineNum, PatientType, IdNum, DeptCode, TransDate, RefNum, "
                         u"ItemID, Description, Quantity, Debit, Credit, Balance) VALUES %1",
                         db::SqlJoin(part)));
    done += batch;
  }
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "spPulmo_Ledger", buildLedger);

}  // namespace
