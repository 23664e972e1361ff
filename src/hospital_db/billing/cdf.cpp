// Patient deposit funds (CDF): the deposits made under a hospital number and the amounts
// applied from them to a bill.
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbTibraCDFTransaction (
    TransID int IDENTITY(1,1), HospNum varchar(10), TransDate datetime, RefNum varchar(20), Amount money,
    Remarks varchar(200), UserID varchar(20)))");
KAVDELL_SCHEMA("CREATE INDEX ixTibraCDFTransaction_HospNum ON BILLING..tbTibraCDFTransaction (HospNum)");

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbTibraCDFUtilization (
    TransID int IDENTITY(1,1), HospNum varchar(10), IdNum varchar(10), TransDate datetime, RefNum varchar(20),
    Amount money, UserID varchar(20)))");
KAVDELL_SCHEMA("CREATE INDEX ixTibraCDFUtilization_HospNum ON BILLING..tbTibraCDFUtilization (HospNum)");

namespace {

// Argument: hospital number. The total applied from the patient's fund; no row when nothing
// was ever applied.
db::Recordset utilizedCdf(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT HospNum, sum(Amount) AS Amount FROM BILLING..tbTibraCDFUtilization "
                                     "WHERE HospNum = %1 GROUP BY HospNum"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("BILLING", "sp_Tibra_Get_UtilizedCDF", utilizedCdf);

void seed(db::Connection& conn) {
  const QDateTime now = clk::serverNow();
  auto daysAgo = [&](int days) { return now.addDays(-days).addSecs(-7200); };
  // Juan dela Cruz deposited twice and has used part of it; Antonio Reyes keeps one deposit;
  // Liza Aquino's fund is used up.
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbTibraCDFTransaction (HospNum, TransDate, RefNum, Amount, Remarks, UserID) VALUES "
                              "('100231', %1, 'OR-76001', 10000, 'INITIAL DEPOSIT', '1001'), "
                              "('100231', %2, 'OR-76512', 5000, 'ADDITIONAL DEPOSIT', '1001'), "
                              "('100235', %3, 'OR-76890', 3000, 'DEPOSIT FOR OPD TREATMENTS', '1001'), "
                              "('100240', %3, 'OR-76891', 2000, 'PATIENT''S DEPOSIT', '1001')"),
        daysAgo(30), daysAgo(10), daysAgo(5)));
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbTibraCDFUtilization (HospNum, IdNum, TransDate, RefNum, Amount, UserID) VALUES "
                              "('100231', '240101', %1, 'CDF-0012', 4000, '1001'), "
                              "('100240', '56004B', %2, 'CDF-0019', 2000, '1001')"),
        daysAgo(20), daysAgo(1)));
}
KAVDELL_SEED(30, "patient deposit funds", seed);

}  // namespace
