// What a patient has already been charged for an item, for the entry screens' warning.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Arguments: admission or visit number, department, item. One row: the net amount charged so far
// (Null when never) and the date of the last charge.
db::Recordset currentCharges(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT sum(Amount) AS Amount, max(TransDate) AS DateCharge FROM BILLING..tbBillDailyBill "
                                     "WHERE IdNum = %1 AND RevenueID = %2 AND ItemID = %3"),
        a.key(0).trimmed(), a.key(1).trimmed(), a.key(2).trimmed()));
}
KAVDELL_READING_PROCEDURE("REPORTS", "sp_Check_CurrentCharges", currentCharges);

}  // namespace
