// Towns with their zip codes and provinces, and the civil-status codes: the code lists that the
// code-search component offers as its listings 0 and 13.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// Declares the town and civil-status tables, each with a unique code, and registers the seed that
// fills both with their starting rows.
KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoTown (
    ZipCode varchar(10) NOT NULL, Town varchar(60), Province varchar(60)))");
// One town per zip code: a second row with the same code makes the insert fail, so Manila's
// districts each have their own.
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoTown_Zip ON BUILD_FILE..tbCoTown (ZipCode)");

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoCivilStatus (
    CivilStatusID varchar(1) NOT NULL, CivilStatus varchar(20)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoCivilStatus_ID ON BUILD_FILE..tbCoCivilStatus (CivilStatusID)");

namespace {

void seed(db::Connection& conn) {
  struct Town {
    const char *zip, *town, *province;
  };
  // The bytes C3 91 are the UTF-8 form of Ñ, hence fromUtf8 below. The literal is split before
  // "AS" because the hex escape would otherwise take in the A.
  const Town towns[] = {
      {"1004", "MANILA (MALATE)", "METRO MANILA"},     {"1006", "MANILA (BINONDO)", "METRO MANILA"},
      {"1016", "MANILA (STA. MESA)", "METRO MANILA"},  {"1109", "QUEZON CITY", "METRO MANILA"},
      {"1209", "MAKATI CITY", "METRO MANILA"},         {"1428", "CALOOCAN CITY", "METRO MANILA"},
      {"1602", "PASIG CITY", "METRO MANILA"},          {"2000", "SAN FERNANDO", "PAMPANGA"},
      {"3000", "MALOLOS", "BULACAN"},                  {"4027", "CALAMBA", "LAGUNA"},
      {"4102", "BACOOR", "CAVITE"},                    {"4118", "DASMARI\xC3\x91" "AS", "CAVITE"},
  };
  for (const Town& t : towns)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoTown (ZipCode, Town, Province) VALUES (%1, %2, %3)"),
        QString::fromUtf8(t.zip), QString::fromUtf8(t.town), QString::fromUtf8(t.province)));
  const char* statuses[] = {"CHILD", "SINGLE", "MARRIED", "WIDOW/ER", "SEPARATED", "DIVORCED"};
  // The code is the position in the array: CHILD gets "0", MARRIED "2". Reordering the names
  // changes the codes, and the bound must follow the array's length; a code past 9 would not fit
  // varchar(1).
  for (int i = 0; i < 6; ++i)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoCivilStatus (CivilStatusID, CivilStatus) VALUES (%1, %2)"),
        QString::number(i), QString::fromLatin1(statuses[i])));
}
KAVDELL_SEED(40, "towns and civil-status codes", seed);

}  // namespace
