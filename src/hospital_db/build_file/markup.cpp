// The mark-ups a charge entry may add to the department's exam lines (stat fees): the charge
// screens show the whole table in their mark-up panel, so the column order is part of what they
// read: the key, the percentage, then its description.
#include "platform/db/connection.h"
#include "platform/db/registry.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoMarkup (
    MarkupID varchar(5) NOT NULL, Markup float, Description varchar(60)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoMarkup_ID ON BUILD_FILE..tbCoMarkup (MarkupID)");

namespace {

void seed(db::Connection& conn) {
  conn.Execute("INSERT INTO BUILD_FILE..tbCoMarkup (MarkupID, Markup, Description) VALUES "
               "('01', 10, 'STAT REQUEST'), "
               "('02', 20, 'AFTER OFFICE HOURS'), "
               "('03', 30, 'SUNDAY OR HOLIDAY'), "
               "('04', 50, 'STAT ON A SUNDAY OR HOLIDAY')");
}
KAVDELL_SEED(30, "stat-fee mark-ups", seed);

}  // namespace
