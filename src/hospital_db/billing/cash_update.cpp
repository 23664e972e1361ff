// Cancelled lines of the cashier's receipts: a request revoked after it was paid in cash marks
// its line here, so that the cashier refunds it and the line is not charged again.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbCashCancelled (
    ORNumber varchar(20) NOT NULL, ItemID varchar(10) NOT NULL, RevenueID varchar(5), DepartmentID varchar(5),
    CancelDate datetime))");
KAVDELL_SCHEMA("CREATE INDEX ixCashCancelled_OR ON BILLING..tbCashCancelled (ORNumber, ItemID)");

namespace {

// Arguments: official receipt, department, item, ''. Marks the receipt's line of the item
// cancelled, once; a reference matching no receipt line changes nothing.
db::Recordset cashUpdate(db::Connection& conn, const db::Args& a) {
  const db::SqlValue receipt(a.key(0).trimmed());
  const db::SqlValue item(a.key(2).trimmed());
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbCashCancelled (ORNumber, ItemID, RevenueID, DepartmentID, CancelDate) "
                              "SELECT A.ORNumber, A.ItemID, A.RevenueID, %3, getdate() FROM BILLING..tbCashAssessment A "
                              "WHERE A.ORNumber = %1 AND A.ItemID = %2 AND NOT EXISTS (SELECT 1 FROM BILLING..tbCashCancelled C "
                              "WHERE C.ORNumber = %1 AND C.ItemID = %2)"),
        receipt, item, a.key(1).trimmed()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("BILLING", "spGlobal_CashUpdate", cashUpdate);

}  // namespace
