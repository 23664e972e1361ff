// The department's other revenue: equipment (RevenueID 'EQ') and oxygen ('OX') charged beside the
// exams, with the out-patient rate and the rates per rate class A to I of the patient's room.
// FixRate 'Y': the amount of the line is the rate; 'N': the charge entry may change it (rentals
// and oxygen are charged by the time used). Status 'A' active, 'I' no longer charged.
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoOtherRevenue (
    OtherRevenueID varchar(10) NOT NULL, OtherRevenue varchar(100), RevenueID varchar(5), Outpatient money,
    RateA money, RateB money, RateC money, RateD money, RateE money, RateF money, RateG money, RateH money,
    RateI money, FixRate varchar(1), Status varchar(1)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoOtherRevenue_ID ON BUILD_FILE..tbCoOtherRevenue (OtherRevenueID)");
// The pick list of one section, by name.
KAVDELL_SCHEMA("CREATE INDEX ixCoOtherRevenue_Section ON BUILD_FILE..tbCoOtherRevenue (RevenueID, OtherRevenue)");

namespace {

void seed(db::Connection& conn) {
  struct Item {
    const char *id, *name, *section;
    double outpatient;
    double rates[9];  // classes A to I
    const char *fix, *status;
  };
  const Item items[] = {
      {"EQ01", "NEBULIZER MACHINE RENTAL (PER DAY)", "EQ", 300, {350, 400, 450, 500, 550, 250, 600, 420, 650}, "N", "A"},
      {"EQ02", "VENTILATOR CIRCUIT, ADULT", "EQ", 1500, {1650, 1750, 1850, 1950, 2050, 1400, 2150, 1800, 2300}, "Y", "A"},
      {"EQ03", "PULSE OXIMETER RENTAL (PER DAY)", "EQ", 200, {250, 275, 300, 325, 350, 180, 375, 290, 400}, "Y", "A"},
      {"EQ04", "SUCTION MACHINE RENTAL (PER DAY)", "EQ", 400, {450, 500, 550, 600, 650, 350, 700, 520, 750}, "N", "A"},
      {"EQ05", "CARDIAC MONITOR RENTAL (OLD RATE)", "EQ", 500, {500, 500, 500, 500, 500, 500, 500, 500, 500}, "Y", "I"},
      {"OX01", "OXYGEN PER HOUR", "OX", 60, {65, 70, 75, 80, 85, 50, 90, 72, 95}, "N", "A"},
      {"OX02", "OXYGEN PER TANK (FULL)", "OX", 1200, {1300, 1380, 1460, 1540, 1620, 1100, 1700, 1400, 1800}, "Y", "A"},
      {"OX03", "OXYGEN VIA HIGH-FLOW CANNULA (PER HOUR)", "OX", 150, {165, 180, 195, 210, 225, 130, 240, 185, 260}, "N", "A"},
  };
  for (const Item& i : items) {
    std::vector<db::SqlValue> rates;
    for (double r : i.rates) rates.push_back(db::SqlValue::Fixed(r, 2));
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoOtherRevenue (OtherRevenueID, OtherRevenue, RevenueID, Outpatient, "
                                "RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI, FixRate, Status) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7)"),
        i.id, i.name, i.section, db::SqlValue::Fixed(i.outpatient, 2), db::SqlJoin(rates), i.fix, i.status));
  }
}
KAVDELL_SEED(30, "equipment and oxygen", seed);

}  // namespace
