// The holiday calendar, kept per year, and the two procedures that report the server's today.
#include <QDate>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// Creates the holiday table, fills it with ten fixed-date holidays for each of two years, and
// answers two procedure names with one query for today's rows. The seed and the query both take
// the day from the server clock and turn it into midnight with startOfDay, so stored dates and
// search bounds line up.
KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoHoliday (
    HolidayDate datetime NOT NULL, HolidayName varchar(60), HolidayGreeting varchar(150)))");
// The index is not unique: two holidays may share a date, and the lookup then returns both.
KAVDELL_SCHEMA("CREATE INDEX ixCoHoliday_Date ON BUILD_FILE..tbCoHoliday (HolidayDate)");

namespace {

// The holiday rows of the server's current day.
db::Recordset holidayToday(db::Connection& conn, const db::Args&) {
  // The clock is read once so that both bounds belong to the same day. The range is half-open: on
  // 12 June it runs from 12 June 00:00 up to but not including 13 June 00:00. An ordinary day
  // gives no rows.
  const QDate today = clk::serverNow().date();
  return conn.Execute(db::Sql(QStringLiteral("SELECT HolidayName, HolidayGreeting FROM BUILD_FILE..tbCoHoliday "
                                     "WHERE HolidayDate >= %1 AND HolidayDate < %2"),
        db::StorageText(today.startOfDay()), db::StorageText(today.addDays(1).startOfDay())));
}
KAVDELL_READING_PROCEDURE("BUILD_FILE", "global_VerifyHoliday", holidayToday);
KAVDELL_READING_PROCEDURE("BUILD_FILE", "Build_GetHolidayToday", holidayToday);

void seed(db::Connection& conn) {
  struct Row {
    int month, day;
    const char *name, *greeting;
  };
  // Each month and day must exist in every year, since the loop below pairs them with whichever
  // years it seeds.
  const Row rows[] = {
      {1, 1, "New Year's Day", "Manigong Bagong Taon!"},
      {4, 9, "Araw ng Kagitingan", "Mabuhay ang mga bayaning Pilipino!"},
      {5, 1, "Labor Day", "Happy Labor Day to all our workers!"},
      {6, 12, "Independence Day", "Maligayang Araw ng Kalayaan!"},
      {8, 21, "Ninoy Aquino Day", ""},
      {11, 1, "All Saints' Day", ""},
      {11, 30, "Bonifacio Day", "Mabuhay ang Supremo!"},
      {12, 8, "Feast of the Immaculate Conception", ""},
      {12, 25, "Christmas Day", "Maligayang Pasko!"},
      {12, 30, "Rizal Day", "Remembering Dr. Jose Rizal."},
  };
  // The calendar is kept a year ahead.
  const int year = clk::serverNow().date().year();
  // The bound is inclusive: a seed run in 2025 writes 2025 and 2026, twenty rows.
  for (int y = year; y <= year + 1; ++y) {
    for (const Row& r : rows) {
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoHoliday (HolidayDate, HolidayName, HolidayGreeting) VALUES (%1, %2, %3)"),
        db::StorageText(QDate(y, r.month, r.day).startOfDay()), r.name, r.greeting));
    }
  }
}
KAVDELL_SEED(30, "holidays", seed);

}  // namespace
