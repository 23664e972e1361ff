// The hospital's rooms: the nurse station each belongs to and its rate class (the letter A to I
// whose exam rate a patient in the room is charged).
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// Creates the room table and seeds fourteen rooms, from wards to intensive-care beds. Each row
// carries its own RoomRate beside a class letter, and the two are independent: ICU-1 and NICU-1
// are both class I, yet cost 7500 and 6500.
KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoRoom (
    RoomID varchar(10) NOT NULL, Description varchar(60), StationID varchar(10), RoomClassID varchar(1),
    RoomRate money))");
// A room number can occur only once, so a repeated one in the seed makes its insert fail.
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoRoom_ID ON BUILD_FILE..tbCoRoom (RoomID)");

namespace {

void seed(db::Connection& conn) {
  struct Row {
    const char *room, *description, *station, *roomClass, *rate;
  };
  // The class letter must have a matching RateA to RateI column in the exam catalogue. Room 103 is
  // class F, so an exam with a ward rate of 1200 costs 1200 x 0.80 = 960 there.
  const Row rows[] = {
      {"101", "WARD 1 - BED A", "1ST", "A", "800"},      {"102", "WARD 1 - BED B", "1ST", "A", "800"},
      {"103", "SERVICE WARD", "1ST", "F", "400"},        {"201", "SEMI-PRIVATE", "2ND", "B", "1500"},
      {"202", "SEMI-PRIVATE", "2ND", "B", "1500"},       {"305", "PRIVATE", "3RD", "C", "2500"},
      {"306", "PRIVATE", "3RD", "C", "2500"},            {"401", "SUITE", "4TH", "D", "4000"},
      {"402", "DELUXE SUITE", "4TH", "E", "6000"},       {"501", "HMO WING", "5TH", "H", "2800"},
      {"ICU-1", "INTENSIVE CARE UNIT BED 1", "ICU", "I", "7500"},
      {"ICU-2", "INTENSIVE CARE UNIT BED 2", "ICU", "I", "7500"},
      {"NICU-1", "NEONATAL ICU BED 1", "NICU", "I", "6500"},
      {"SICU-1", "SURGICAL ICU BED 1", "SICU", "G", "7000"},
  };
  for (const Row& r : rows) {
    // The rate is kept as text and parsed straight into Currency, without passing through a
    // double.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoRoom (RoomID, Description, StationID, RoomClassID, RoomRate) "
                                "VALUES (%1, %2, %3, %4, %5)"),
        r.room, r.description, r.station, r.roomClass, db::Currency::fromText(QString::fromLatin1(r.rate))));
  }
}
KAVDELL_SEED(30, "rooms", seed);

}  // namespace
