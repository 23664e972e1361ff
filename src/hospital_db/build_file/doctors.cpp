// The hospital's doctors: the codes doctors' fees are charged under and that admissions, visits
// and requests name as attending or requesting doctor. Status 'A' active, 'I' no longer
// practising at the hospital (kept for the records that name him).
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoDoctor (
    DoctorID varchar(10) NOT NULL, LastName varchar(50), FirstName varchar(50), MiddleName varchar(50),
    Specialization varchar(60), Status varchar(1)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoDoctor_ID ON BUILD_FILE..tbCoDoctor (DoctorID)");
// The doctor pick list searches by last name.
KAVDELL_SCHEMA("CREATE INDEX ixCoDoctor_Name ON BUILD_FILE..tbCoDoctor (LastName, FirstName)");

namespace {

void seed(db::Connection& conn) {
  struct Doctor {
    const char *id, *last, *first, *middle, *specialization, *status;
  };
  // D0101 to D0105 are the doctors the demo admissions, visits and requests name.
  const Doctor doctors[] = {
      {"D0101", "RAMIREZ", "JOSE", "MERCADO", "PULMONOLOGY", "A"},
      {"D0102", "SANTIAGO", "ELENA", "REYES", "INTERNAL MEDICINE", "A"},
      {"D0103", "O'BRIEN", "MICHAEL", "TORRES", "CRITICAL CARE MEDICINE", "A"},
      {"D0104", "LIM", "GRACE", "CHUA", "PULMONOLOGY", "A"},
      {"D0105", "DE LEON", "MARCO", "AQUINO", "FAMILY MEDICINE", "A"},
      {"D0106", "DELA PAZ", "ANTONIO", "BAUTISTA", "PEDIATRIC PULMONOLOGY", "A"},
      {"D0107", "VILLAREAL", "CARMEN", "DIAZ", "ANESTHESIOLOGY", "A"},
      {"D0108", "NG", "PATRICK", "LAO", "CARDIOLOGY", "I"},
  };
  for (const Doctor& d : doctors) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialization, "
                                "Status) VALUES (%1, %2, %3, %4, %5, %6)"),
        d.id, d.last, d.first, d.middle, d.specialization, d.status));
  }
}
KAVDELL_SEED(30, "doctors", seed);

}  // namespace
