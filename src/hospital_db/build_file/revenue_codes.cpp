// The hospital's revenue codes (departments a charge belongs to). paactive marks the ones the
// pulmonary department may charge; StockCardRevenueID names the stock card ('PH' pharmacy,
// 'CS' central supply, 'OX' the oxygen tanks kept at central supply) of the departments whose
// items come out of stock; InvCode and LocationID are the stock card and location a charge of the
// department moves, the same ones its cancellation moves back.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoRevenueCode (
    RevenueID varchar(5) NOT NULL, Revenue varchar(60), WithItems varchar(1), SearchInventory bit,
    LocationID varchar(5), InvCode varchar(10), paactive varchar(1), StockCardRevenueID varchar(5),
    DrCr varchar(1), LGRP varchar(2)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoRevenueCode_ID ON BUILD_FILE..tbCoRevenueCode (RevenueID)");
KAVDELL_SCHEMA("CREATE INDEX ixCoRevenueCode_StockCard ON BUILD_FILE..tbCoRevenueCode (StockCardRevenueID, paactive)");

namespace {

void seed(db::Connection& conn) {
  struct Row {
    const char *id, *name, *withItems;
    int searchInventory;
    const char *location, *invCode, *paactive, *stockCard, *drcr, *lgrp;
  };
  const Row rows[] = {
      {"PA", "PULMONARY / RESPIRATORY THERAPY", "N", 0, nullptr, nullptr, "Y", nullptr, "D", "H"},
      {"PH", "PHARMACY", "Y", 1, "20", "PH", "Y", "PH", "D", "H"},
      {"CS", "CENTRAL SUPPLY", "Y", 1, "21", "CS", "Y", "CS", "D", "H"},
      {"MD", "PROFESSIONAL FEE", "Y", 0, nullptr, nullptr, "Y", nullptr, "P", "P"},
      {"EQ", "EQUIPMENT RENTAL", "Y", 0, nullptr, nullptr, "Y", nullptr, "D", "H"},
      {"OX", "OXYGEN", "Y", 0, "21", "OX", "Y", "OX", "D", "H"},
      {"PC", "PHARMACY - CONSIGNMENT", "Y", 1, "20", "PH", "N", nullptr, "D", "H"},
      {"LB", "LABORATORY", "N", 0, nullptr, nullptr, "N", nullptr, "D", "H"},
      {"XR", "RADIOLOGY - X-RAY", "N", 0, nullptr, nullptr, "N", nullptr, "D", "H"},
      {"HS", "HEMODIALYSIS SERVICES", "N", 0, nullptr, nullptr, "N", nullptr, "D", "H"},
      {"RM", "ROOM AND BOARD", "N", 0, nullptr, nullptr, "N", nullptr, "D", "H"},
  };
  for (const Row& r : rows) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoRevenueCode (RevenueID, Revenue, WithItems, SearchInventory, "
                                "LocationID, InvCode, paactive, StockCardRevenueID, DrCr, LGRP) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)"),
        r.id, r.name, r.withItems, r.searchInventory, r.location, r.invCode, r.paactive, r.stockCard, r.drcr, r.lgrp));
  }
}
KAVDELL_SEED(30, "revenue codes", seed);

}  // namespace
