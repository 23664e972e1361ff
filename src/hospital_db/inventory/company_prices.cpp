// The prices agreed with the company accounts for medicines and supplies, per stock location:
// where a site charges company patients these instead of the selling price. An item without a
// row here has no company price.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbInvCompanyPrice (
    ItemID varchar(20) NOT NULL, LocationID varchar(5) NOT NULL, CompanyPrice money))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixInvCompanyPrice_Item ON INVENTORY..tbInvCompanyPrice (ItemID, LocationID)");

namespace {

// Arguments: item code, location. The item's company price at the location (column
// CompanyPrice); no row when it has none.
db::Recordset companyPrice(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT CompanyPrice FROM INVENTORY..tbInvCompanyPrice WHERE ItemID = %1 AND LocationID = %2"),
        a.text(0).trimmed(), a.text(1).trimmed()));
}
KAVDELL_READING_PROCEDURE("INVENTORY", "sp_Get_CompanyPrice", companyPrice);

void seed(db::Connection& conn) {
  conn.Execute("INSERT INTO INVENTORY..tbInvCompanyPrice (ItemID, LocationID, CompanyPrice) VALUES "
               "('10001', '20', 42.35), "
               "('10003', '20', 159.50), "
               "('10006', '20', 1485.00), "
               "('10007', '20', 434.50), "
               "('20001', '21', 203.50), "
               "('20005', '21', 132.00)");
}
KAVDELL_SEED(30, "company prices of medicines and supplies", seed);

}  // namespace
