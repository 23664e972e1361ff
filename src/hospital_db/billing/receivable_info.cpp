// Accounts that took late charges after their bill ran: the billing office re-runs their
// statements. One row per admission or visit.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbReceivableOtherInfo (
    IdNum varchar(10) NOT NULL, OtherInfo money, UpdatedDate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixReceivableOtherInfo_IdNum ON BILLING..tbReceivableOtherInfo (IdNum)");

namespace {

// Arguments: admission or visit number, the amount of the account's other information. Marks the
// account as changed now; an account already marked keeps one row.
db::Recordset updateReceivable(db::Connection& conn, const db::Args& a) {
  const QString idNum = a.key(0).trimmed();
  if (idNum.isEmpty()) throw db::DbError(QStringLiteral("sp_Tibra_UpdateReceivableOtherInfo: no admission or visit number"));
  conn.Execute(db::Sql(QStringLiteral("DELETE FROM BILLING..tbReceivableOtherInfo WHERE IdNum = %1"),
        idNum));
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbReceivableOtherInfo (IdNum, OtherInfo, UpdatedDate) VALUES (%1, %2, getdate())"),
        idNum, db::Currency::fromDouble(a.number(1))));
  return db::Recordset();
}
KAVDELL_PROCEDURE("BILLING", "sp_Tibra_UpdateReceivableOtherInfo", updateReceivable);

}  // namespace
