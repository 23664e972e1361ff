// The dosage (frequency) codes a ward request names, each with the quantity it takes for a day:
// the code search's listing 16 reads them.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoDosage (
    DosageID varchar(10) NOT NULL, Dosage varchar(60), Frequency varchar(10)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoDosage_ID ON BUILD_FILE..tbCoDosage (DosageID)");

namespace {

void seed(db::Connection& conn) {
  struct Dosage {
    const char *id, *name, *frequency;
  };
  const Dosage dosages[] = {
      {"OD", "ONCE A DAY", "1"},          {"BID", "TWICE A DAY", "2"},        {"TID", "THREE TIMES A DAY", "3"},
      {"QID", "FOUR TIMES A DAY", "4"},   {"Q4H", "EVERY 4 HOURS", "6"},      {"Q6H", "EVERY 6 HOURS", "4"},
      {"Q8H", "EVERY 8 HOURS", "3"},      {"Q12H", "EVERY 12 HOURS", "2"},    {"HS", "AT BEDTIME", "1"},
      {"PRN", "AS NEEDED", "1"},          {"STAT", "AT ONCE", "1"},
  };
  for (const Dosage& d : dosages)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoDosage (DosageID, Dosage, Frequency) VALUES (%1, %2, %3)"),
        d.id, d.name, d.frequency));
}
KAVDELL_SEED(20, "dosage codes", seed);

}  // namespace
