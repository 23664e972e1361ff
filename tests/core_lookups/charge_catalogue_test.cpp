// What the charge screens price lines from in the database: the HMO class of an admission, the
// company price of a stock item, the notice of a charge already made today, the mark-up table, and
// the demo catalogue's doctors and other revenue.
#include <QStringList>

#include "lookups_fixture.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"

namespace {

using testsupport::LookupsTest;

// The values of one column over every row of `sql`.
QStringList column(const QString& sql, const QString& name) {
  // Rows keep the order the query returns them in, and a query without rows gives an empty list,
  // so an expected {} in the tests below means that nothing came back.
  QStringList out;
  for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs[name].Text();
  return out;
}

// The stored procedure answers with one row, P or C, for an admission and with no row otherwise.
// The cases therefore tell "not a health plan" (C) apart from "not an admission" (empty).
TEST_F(LookupsTest, HmoClassOfAnAdmission) {
  struct Case {
    const char* idNum;
    QStringList classes;
    const char* why;
  };
  const Case cases[] = {
      {"240102", {"P"}, "an HMO company account"},
      {" 240103 ", {"P"}, "the veterans' account is a health plan; blanks around the number"},
      {"240101", {"C"}, "a personal account has no company row"},
      {"240106", {"C"}, "an international company that is not a health plan"},
      {"240107", {"C"}, "a corporate account"},
      {"56004B", {}, "an out-patient visit on an HMO account is not an admission"},
      {"999999", {}, "no such admission"},
  };
  // The number goes between the quotes exactly as written, so the blanks of " 240103 " reach the
  // procedure and the trimming under test is its own.
  for (const Case& c : cases)
    EXPECT_EQ(column(QStringLiteral("RADIOLOGY..Radiology_CheckIfHMO '%1'").arg(QString::fromLatin1(c.idNum)), "Class"), c.classes)
        << c.why;
}

// A price belongs to the pair of item and location: 10001 costs 42.35 at 20 and has no row at 21.
// A missing price is an empty result, not a row with zero.
TEST_F(LookupsTest, CompanyPriceOfAnItemAtALocation) {
  struct Case {
    const char *item, *location;
    QStringList prices;
    const char* why;
  };
  const Case cases[] = {
      {"10001", "20", {"42.35"}, "a medicine of the pharmacy"},
      {" 20001 ", "21 ", {"203.5"}, "a supply of the central supply; blanks around the arguments"},
      {"10002", "20", {}, "an item without a company price"},
      {"10001", "21", {}, "the price of another location"},
      {"", "20", {}, "no item"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column(QStringLiteral("Inventory..sp_Get_CompanyPrice '%1','%2'").arg(QString::fromLatin1(c.item), QString::fromLatin1(c.location)),
                     "CompanyPrice"),
              c.prices)
        << c.why;
}

// Bills rows onto a fixed server day and asks the procedure which of them count as today's. Tests
// add rows with bill(), date them with at(), and read the result through column(call(...)).
class DailyChargesTest : public LookupsTest {
 protected:
  // A day far from the demo bills, which are dated around the real today.
  const QDate today{2031, 5, 14};

  // The clock is set after the base fixture has started the program. Three in the afternoon leaves
  // room for several earlier charges on the same day.
  void SetUp() override {
    LookupsTest::SetUp();
    clk::setServerNow(db::WallClock(today, QTime(15, 0)));
  }
  // The pinned clock must not outlive the test, or later tests in the same process would run on
  // the day in 2031.
  void TearDown() override {
    clk::resetClocks();
    LookupsTest::TearDown();
  }
  // Writes one billing row under revenue PA with patient type I, also when the number is that of a
  // visit. The sign of the quantity decides the rest: 1 gives amount 100 and 'D', while -1 gives
  // amount -100 and 'C', which is how a cancellation is written. A null ref stands for a charge
  // without a slip.
  void bill(const char* idNum, const char* hospNum, const QDateTime& at, const char* ref, const char* item, double quantity) {
    exec(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                        "Quantity, Amount, DrCr) VALUES ('I', %1, %2, %3, %4, 'PA', %5, %6, %7, %8)")
             .arg(db::Quote(idNum), db::Quote(hospNum), db::QuoteDate(at), db::QuoteOrNull(ref), db::Quote(item))
             .arg(quantity)
             .arg(quantity * 100)
             .arg(quantity < 0 ? "'C'" : "'D'"));
  }
  // A negative offset is a past day: at(-1, 23, 59) is one minute before the pinned day begins.
  QDateTime at(int daysFromToday, int hour, int minute) const { return db::WallClock(today.addDays(daysFromToday), QTime(hour, minute)); }
  static QString call(const QString& hospNum, const QString& item) {
    return QStringLiteral("Clinical_Area..sp_Pulmo_SearchDailyCharges '%1','%2'").arg(hospNum, item);
  }
};

// All rows are billed first and each case then queries the same set, so a row that slips past a
// filter shows up as an extra slip in some case.
TEST_F(DailyChargesTest, ReportsTheItemsChargesOfTodayOverThePatientsAdmissionsAndVisits) {
  // Patient 100232 has admission 240102 and visit 56006B.
  bill("240102", "100232", at(0, 8, 15), "C2001PA", "1001", 1);
  // The charge on the visit is found although the search is by hospital number 100232, which shows
  // that the visit's charges are gathered with the admission's.
  bill("56006B", "100232", at(0, 13, 5), "C2002PA", "1001", 1);
  // This row and the next sit just outside the day, at 23:59 before it and at 00:00 after it, so a
  // window that is a minute too wide fails.
  bill("240102", "100232", at(-1, 23, 59), "C1999PA", "1001", 1);  // yesterday
  bill("240102", "100232", at(1, 0, 0), "C2010PA", "1001", 1);     // tomorrow
  bill("240102", "100232", at(0, 9, 0), "C2003PA", "1009", 1);     // another item
  bill("240101", "100231", at(0, 10, 0), "C2004PA", "1001", 1);    // another patient
  // Charged and cancelled on the same slip.
  bill("240102", "100232", at(0, 11, 0), "C2005PA", "1001", 1);
  // The two rows of C2005PA add up to 1 - 1 = 0, so the slip must be missing from the result
  // although both rows are dated today.
  bill("240102", "100232", at(0, 11, 30), "C2005PA", "1001", -1);
  // Has no slip number, for the shorter wording of the notice checked at the end.
  bill("240101", "100231", at(0, 7, 45), nullptr, "OX01", 2);

  struct Case {
    const char *hospNum, *item;
    QStringList slips;
    const char* why;
  };
  const Case cases[] = {
      {"100232", "1001", {"C2002PA", "C2001PA"}, "both of today's charges, the latest first"},
      {" 100232 ", " 1001", {"C2002PA", "C2001PA"}, "blanks around the arguments"},
      {"100232", "1009", {"C2003PA"}, "another item of the same patient"},
      {"100231", "1001", {"C2004PA"}, "the other patient's charge"},
      {"100232", "1004", {}, "not charged today"},
      {"100245", "1001", {}, "a patient without charges"},
      {"", "1001", {}, "no hospital number"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column(call(QString::fromLatin1(c.hospNum), QString::fromLatin1(c.item)), "RefNum"), c.slips) << c.why;

  // The notice gives the time on a twelve-hour clock: the 13:05 charge reads 01:05 PM. Rows come
  // latest first, as in the slip cases.
  EXPECT_EQ(column(call("100232", "1001"), "Remarks"),
            QStringList({"Patient was already charged with ARTERIAL BLOOD GAS (ABG) today at 01:05 PM (charge slip C2002PA).",
                         "Patient was already charged with ARTERIAL BLOOD GAS (ABG) today at 08:15 AM (charge slip C2001PA)."}));
  // Without a slip number the notice drops the whole bracketed part instead of showing empty
  // brackets.
  EXPECT_EQ(column(call("100231", "OX01"), "Remarks"),
            QStringList({"Patient was already charged with OXYGEN PER HOUR today at 07:45 AM."}));
}

// Columns are checked by position, counted from 0, because SELECT * hands them over in table
// order. Inserting a column before Markup or Description would break readers that go by index.
TEST_F(LookupsTest, MarkupTableGivesThePercentageSecondAndItsDescriptionThird) {
  db::Recordset rs = gConn->Execute("Select * from Build_file..tbcoMarkup");
  // An assertion rather than an expectation, since the lines below index fields 1 and 2.
  ASSERT_GE(rs.FieldCount(), 3);
  EXPECT_EQ(rs.Fields(1).Name(), "Markup");
  EXPECT_EQ(rs.Fields(2).Name(), "Description");
  QStringList percents;
  for (; !rs.Eof(); rs.MoveNext()) {
    percents << rs.Fields(1).Text();
    EXPECT_FALSE(rs.Fields(2).Text().isEmpty());
  }
  // The query has no ORDER BY, so this also fixes the order in which the table hands out its rows.
  EXPECT_EQ(percents, QStringList({"10", "20", "30", "50"}));
}

TEST_F(LookupsTest, DemoDoctorsAreTheOnesTheDemoRecordsName) {
  // Every doctor an admission, a visit or a request names is in the doctor master, under the name
  // the request rows carry.
  EXPECT_EQ(column("SELECT DISTINCT P.DoctorID1 FROM PATIENT_DATA..tbPatient P WHERE NOT EXISTS "
                   "(SELECT 1 FROM BUILD_FILE..tbCoDoctor D WHERE D.DoctorID = P.DoctorID1) "
                   "UNION SELECT DISTINCT V.DoctorID1 FROM PATIENT_DATA..tbOutPatient V WHERE NOT EXISTS "
                   "(SELECT 1 FROM BUILD_FILE..tbCoDoctor D WHERE D.DoctorID = V.DoctorID1)",
                   "DoctorID1"),
            QStringList());
  // Rebuilds the name from the master, so O'BRIEN, MICHAEL TORRES becomes "DR. O'BRIEN, MICHAEL
  // T.", and returns the requests that differ. The isnull matters: comparing with Null is never
  // true in SQL, so without it a request whose doctor is missing from the master would drop out
  // unnoticed.
  const QStringList named = column("SELECT DISTINCT R.DoctorID, R.DoctorName, "
                                   "'DR. ' + D.LastName + ', ' + D.FirstName + ' ' + substring(D.MiddleName, 1, 1) + '.' AS Master "
                                   "FROM CLINICAL_AREA..tbPulmoMaster R LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = R.DoctorID "
                                   "WHERE R.RevenueID = 'PA' AND R.DoctorName <> isnull('DR. ' + D.LastName + ', ' + D.FirstName + ' ' + "
                                   "substring(D.MiddleName, 1, 1) + '.', '')",
                                   "DoctorName");
  EXPECT_EQ(named, QStringList());
  EXPECT_EQ(column("SELECT LastName FROM BUILD_FILE..tbCoDoctor WHERE DoctorID = 'D0103'", "LastName"), QStringList("O'BRIEN"));
}

// A Null flag is turned into an empty text, which would appear as a third value beside N and Y and
// fail the comparison. The exact list also demands that both flags occur in each section.
TEST_F(LookupsTest, EveryEquipmentAndOxygenItemCarriesItsFixedRateFlag) {
  for (const char* section : {"EQ", "OX"}) {
    const QString sql = QStringLiteral("SELECT DISTINCT isnull(FixRate, '') AS Flag FROM BUILD_FILE..tbCoOtherRevenue "
                                       "WHERE RevenueID = '%1' AND Status = 'A' ORDER BY Flag")
                            .arg(QString::fromLatin1(section));
    EXPECT_EQ(column(sql, "Flag"), QStringList({"N", "Y"})) << section;
  }
}

}  // namespace
