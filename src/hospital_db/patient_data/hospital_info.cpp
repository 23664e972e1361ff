// The hospital-wide settings row.
#include "platform/db/connection.h"
#include "platform/db/registry.h"

// Nothing in the table limits it to one row; that rests on the seed inserting just one.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbHospitalInfo (
    Company varchar(100), Address1 varchar(200), Title varchar(100), TinNo varchar(30), MtsServerName varchar(50),
    ClientName varchar(20), IsAllowWalkInEntry bit, ByGeneric bit, OPDPassword varchar(50)))");

namespace {
void seed(db::Connection& conn) {
  // The values are written straight into the text, without db::Sql placeholders, so an apostrophe
  // added to one of them must be doubled by hand.
  conn.Execute("INSERT INTO PATIENT_DATA..tbHospitalInfo (Company, Address1, Title, TinNo, MtsServerName, ClientName, "
               "IsAllowWalkInEntry, ByGeneric, OPDPassword) VALUES ('ST. AURELIA MEDICAL CENTER', "
               "'1200 Rizal Avenue, Santa Cruz, Manila', 'Department of Pulmonary Medicine', '000-123-456-000', 'MTS01', "
               "'KOV', 1, 0, 'PULMO')");
}
KAVDELL_SEED(1, "hospital settings", seed);
}  // namespace
