// Company accounts patients are charged to: health plans (HMO), corporate accounts and
// international (foreign) accounts, with the mark-up added to their in- and out-patient charges.
// A patient on a personal account has his hospital number as account and no company row.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoCompany (
    AccountNum varchar(20) NOT NULL, Company varchar(100), Address varchar(200), HMO varchar(1),
    InterNational varchar(1), MarkupIn float, MarkupOut float))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoCompany_Account ON BUILD_FILE..tbCoCompany (AccountNum)");

namespace {

void seed(db::Connection& conn) {
  struct Row {
    const char *account, *company, *address, *hmo, *international, *markupIn, *markupOut;
  };
  const Row rows[] = {
      {"VA", "PHILIPPINE VETERANS AFFAIRS OFFICE", "Camp Aguinaldo, Quezon City", "Y", "N", "10", "5"},
      {"C0101", "MEDIKAL HEALTH PLANS, INC.", "Ayala Avenue, Makati City", "Y", "N", "15", "10"},
      {"C0102", "LUZON ASSURANCE HMO CORP.", "Ortigas Center, Pasig City", "Y", "N", "12", "8"},
      {"C0201", "SAN MIGUEL DE BATAAN POWER CORP.", "Limay, Bataan", "N", "N", "5", "5"},
      {"C0202", "ST. JUDE'S MULTI-PURPOSE COOPERATIVE", "Sampaloc, Manila", "N", "N", "0", "0"},
      {"C0301", "PACIFIC RIM SHIPPING LTD.", "Port Area, Manila", "N", "Y", "20", "20"},
      {"C0302", "BAYANIHAN RURAL BANK OF BULACAN", "Malolos, Bulacan", "N", "N", nullptr, nullptr},
  };
  auto number = [](const char* s) { return s ? db::SqlValue(QString::fromLatin1(s).toDouble()) : db::SqlValue(db::Null); };
  for (const Row& r : rows) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoCompany (AccountNum, Company, Address, HMO, InterNational, "
                                "MarkupIn, MarkupOut) VALUES (%1, %2, %3, %4, %5, %6, %7)"),
        r.account, r.company, r.address, r.hmo, r.international, number(r.markupIn), number(r.markupOut)));
  }
}
KAVDELL_SEED(30, "company accounts", seed);

}  // namespace
