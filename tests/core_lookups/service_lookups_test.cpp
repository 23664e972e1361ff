// The service look-ups of modMain: ages, holidays, the duplicate-request checks, the server
// clock, the stock-card revenue codes, the displayer's layout and stock-card postings.
#include <QLabel>
#include <QVBoxLayout>

#include "core/modMain_lookups.h"
#include "lookups_fixture.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

namespace {

using testsupport::LookupsTest;

// The hour defaults to 10:00, well inside the day, for tests in which just the date matters.
QDateTime at(int year, int month, int day, int hour = 10, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The year the demo calendar was made for.
int demoYear() { return clk::serverNow().date().year(); }

// Steps forward from the first of the month, at most six days. dayOfWeek follows Qt, from 1 for
// Monday to 7 for Sunday; with another value the loop would find no match. In March 2026, which
// begins on a Sunday, Sunday gives the 1st and Monday the 2nd.
QDate firstWeekday(int year, int month, int dayOfWeek) {
  QDate d(year, month, 1);
  while (d.dayOfWeek() != dayOfWeek) d = d.addDays(1);
  return d;
}

// The age is the difference of the years, less one while this year's birthday is still to come: on
// 6/11/2026 a birth on 6/12/1961 gives 65 - 1 = 64. Someone born on February 29 turns a year older
// on March 1 in a common year. Text that is no valid date gives 0.
TEST_F(LookupsTest, AgeIsCompletedYears) {
  struct Case {
    QDate today;
    const char* birth;
    int age;
    const char* why;
  };
  const Case cases[] = {
      {QDate(2026, 1, 1), "12/31/2025", 0, "born yesterday, last year"},
      {QDate(2026, 6, 12), "06/12/1961", 65, "birthday today"},
      {QDate(2026, 6, 11), "6/12/1961", 64, "the day before the birthday"},
      {QDate(2026, 3, 14), "1961-03-14", 65, "a date in the stored form"},
      {QDate(2026, 2, 28), "02/29/2000", 25, "leap-day birthday before it comes round"},
      {QDate(2026, 3, 1), "02/29/2000", 26, "leap-day birthday passed"},
      {QDate(2026, 3, 1), "3/14/1961 8:30:00 AM", 64, "a date with its time"},
      {QDate(2026, 3, 1), "NOT A DATE", 0, "not a date"},
      {QDate(2026, 3, 1), "", 0, "empty"},
      {QDate(2026, 3, 1), "02/30/2000", 0, "no such day"},
  };
  for (const Case& c : cases) {
    // Age goes by the workstation's clock, not the server's, so this is the clock to set. Nine in
    // the morning makes sure that a time of day in "today" does not disturb the count.
    clk::setWorkstationNow(c.today.startOfDay().addSecs(9 * 3600));
    EXPECT_EQ(modMain::Get_Age(c.birth), c.age) << c.why;
  }
}

// The greeting is chosen in steps: the holiday's own text, else a sentence with the holiday's
// name, else the Sunday sentence, else an empty string.
TEST_F(LookupsTest, HolidayGreeting) {
  // Taken before the clock is moved, since the demo holidays are dated in the year the server
  // clock starts with.
  const int y = demoYear();
  clk::setServerNow(at(y, 12, 25));
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "Maligayang Pasko!");
  clk::setServerNow(at(y, 8, 21));  // a holiday without a greeting of its own
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "Today is Ninoy Aquino Day.");
  clk::setServerNow(at(y, 11, 1));
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "Today is All Saints' Day.");
  // The weekday is searched for, not written as a date, because the demo year is not fixed.
  clk::setServerNow(firstWeekday(y, 3, Qt::Sunday).startOfDay().addSecs(8 * 3600));
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "Today is Sunday.");
  EXPECT_TRUE(modMain::Check_IfSunday());
  clk::setServerNow(firstWeekday(y, 3, Qt::Monday).startOfDay().addSecs(8 * 3600));
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "");
  EXPECT_FALSE(modMain::Check_IfSunday());
}

// The check leaves its result in globals that other code reads, so each run has to overwrite all
// of them. Otherwise a program left open overnight would go on showing yesterday's holiday.
TEST_F(LookupsTest, HolidayCheckAnswersForTheDayOfTheCheck) {
  const int y = demoYear();
  // Half an hour before midnight: one hour on is 00:30 on December 25, and 24 hours more is 00:30
  // on December 26.
  clk::setServerNow(at(y, 12, 24, 23, 30));
  EXPECT_FALSE(modMain::Check_HolidayToday());
  EXPECT_FALSE(gIsHolidayToday);

  clk::advanceServer(3600 * 1000);  // past midnight: Christmas Day
  EXPECT_TRUE(modMain::Check_HolidayToday());
  EXPECT_TRUE(gIsHolidayToday);
  EXPECT_EQ(gHolidayName, "Christmas Day");
  EXPECT_EQ(gHolidayGreeting, "Maligayang Pasko!");

  clk::advanceServer(24 * 3600 * 1000LL);  // the program is still running the next day
  EXPECT_FALSE(modMain::Check_HolidayToday());
  EXPECT_FALSE(gIsHolidayToday);
  // The name and greeting must be emptied along with the flag, not just left unused.
  EXPECT_EQ(gHolidayName, "");
  EXPECT_EQ(gHolidayGreeting, "");
}

TEST_F(LookupsTest, HolidayWithoutNameOrGreeting) {
  // July 27, 2031 is a Sunday, so the expected sentence also shows that a holiday's name goes
  // before the Sunday sentence. The Null greeting must arrive as an empty string.
  exec("INSERT INTO BUILD_FILE..tbCoHoliday (HolidayDate, HolidayName, HolidayGreeting) VALUES ('2031-07-27', 'Iglesia ni Cristo Day', NULL)");
  clk::setServerNow(at(2031, 7, 27));
  EXPECT_TRUE(modMain::Check_HolidayToday());
  EXPECT_EQ(gHolidayGreeting, "");
  EXPECT_EQ(modMain::Get_HolidayGreeting(), "Today is Iglesia ni Cristo Day.");
}

// Only an open request, here the one with a Null status, counts as already made. The item, the
// patient and the revenue code must all match.
TEST_F(LookupsTest, ItemAlreadyRequested) {
  clk::setServerNow(at(2031, 5, 6, 9));
  exec("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, RequestDate, RecordStatus) "
       "VALUES ('T-1', '100232', '240102', 'I', 'PH', '10002', '2031-05-06 07:15:00.000', NULL), "
       "('T-2', '100232', '240102', 'I', 'PH', '10005', '2031-05-06 07:20:00.000', 'R'), "
       "('T-3', '100232', '240102', 'I', 'CS', '20003', '2031-05-06 07:25:00.000', 'X')");
  // One message is scripted, for the first check below; the other checks answer false and have
  // nothing to report.
  ui::script().expectMsgBox("Item is already requested. Time: 5/6/2031 7:15:00 AM", "Message", ui::vbOK, ui::vbOKOnly);
  // The blanks around both numbers show that they are trimmed before the search.
  EXPECT_TRUE(modMain::Check_ExamRequested(" 240102 ", "10002 ", "PH"));
  EXPECT_FALSE(modMain::Check_ExamRequested("240102", "10005", "PH"));  // revoked
  EXPECT_FALSE(modMain::Check_ExamRequested("240102", "20003", "CS"));  // processed
  EXPECT_FALSE(modMain::Check_ExamRequested("240102", "10002", "CS"));  // another kind
  // The apostrophe must reach the database as part of the value; unescaped, it would end the SQL
  // string early and the query would fail instead of finding nothing.
  EXPECT_FALSE(modMain::Check_ExamRequested("24'0102", "10002", "PH"));
}

TEST_F(LookupsTest, ItemProcessedToday) {
  clk::setServerNow(at(2031, 5, 6, 15));
  // The two rows differ in the day they were processed, May 6 against May 5, with the server clock
  // standing on May 6.
  exec("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, RequestDate, RecordStatus, "
       "ProcessDate) VALUES ('T-4', '100231', '240101', 'I', 'CS', '20004', '2031-05-06 08:00:00.000', 'X', '2031-05-06 09:10:00.000'), "
       "('T-5', '100231', '240101', 'I', 'CS', '20006', '2031-05-05 08:00:00.000', 'X', '2031-05-05 09:10:00.000')");
  // The time in the question is that of the processing, 9:10, not that of the request, 8:00.
  const QString question = "This Request has been PROCCESSED TODAY AT 5/6/2031 9:10:00 AM! Do you wish to REPEAT it ?";
  const int style = ui::vbYesNo | ui::vbCritical;
  // The result means "stop, already done": Yes, repeat it, gives false and lets the request go on,
  // while No gives true.
  ui::script().expectMsgBox(question, "Message ", ui::vbYes, style);
  EXPECT_FALSE(modMain::Check_ExamPostedToday("240101", "20004", "CS"));  // repeat it
  ui::script().expectMsgBox(question, "Message ", ui::vbNo, style);
  EXPECT_TRUE(modMain::Check_ExamPostedToday("240101", "20004", "CS"));   // do not repeat
  EXPECT_FALSE(modMain::Check_ExamPostedToday("240101", "20006", "CS"));  // processed yesterday
}

// Both routines hand over their results through globals, so the test reads those after each call.
TEST_F(LookupsTest, ServerClockAndStockCardRevenueCodes) {
  clk::setServerNow(at(2031, 5, 6, 15, 42));
  modMain::Get_ServerDate();
  EXPECT_EQ(gServerDateTime, at(2031, 5, 6, 15, 42));

  modMain::Load_StockCardRevenueIDs();
  EXPECT_EQ(gRevenueIDCS, "CS");
  EXPECT_EQ(gRevenueIDPH, "PH");
  // PH was loaded as active a moment ago. The second load has to clear its global, or the code of
  // a revenue that is now inactive would stay in use.
  exec("UPDATE BUILD_FILE..tbCoRevenueCode SET paactive = 'N' WHERE RevenueID = 'PH'");
  modMain::Load_StockCardRevenueIDs();
  EXPECT_EQ(gRevenueIDCS, "CS");
  EXPECT_EQ(gRevenueIDPH, "");
}

// A window shaped like the out-patient displayer.
class DisplayerWindow : public ui::Form {
 public:
  // The layout routine takes the window as a whole, so the controls carry the object names by
  // which they can be found. Each is a child of the window, which deletes them with itself.
  DisplayerWindow() : ui::Form("frmDisplayerTest") {
    auto* layout = new QVBoxLayout(this);
    for (const char* name : {"lblTitle", "lblSTitle", "lblHelpTip"}) {
      auto* label = new QLabel(this);
      label->setObjectName(name);
      layout->addWidget(label);
    }
    grid = new ui::FlexGrid(this);
    grid->setObjectName("grdDispWindow");
    layout->addWidget(grid);
  }
  // findChild gives null for an unknown name and the result is used at once, so ask just for the
  // three labels created above.
  QString label(const char* name) const { return findChild<QLabel*>(name)->text(); }
  ui::FlexGrid* grid;
};

TEST_F(LookupsTest, DisplayerLayout) {
  DisplayerWindow window;
  window.grid->setCols(4);
  // A width set beforehand, so that the check below can tell a column that was left alone from one
  // that was set. 780 twips are exactly 52 pixels of 15 twips, so no rounding blurs the
  // comparison.
  window.grid->setColWidth(3, 780);
  // The numbers are columns, rows, fixed columns and fixed rows. The headings are split at each
  // bar and keep their blanks. A measure takes effect only when a comma follows it, so of the four
  // widths the first three are set, and "600,,," sets the height of row 0.
  modMain::Display_OutPatientOn(window, 4, 2, 0, 1, "  FullName       |  BillingDate  |  AdmDate |  Admission#  ",
                                "Up,Down,PgUp & PgDown Keys to Scroll", "3500,1000,1000,1000", "600,,,", "Registered OPD List");
  EXPECT_EQ(window.windowTitle(), "Registered OPD List");
  // The labels get the title with three blanks added; the window's own caption gets it without
  // them.
  EXPECT_EQ(window.label("lblTitle"), "Registered OPD List   ");
  EXPECT_EQ(window.label("lblSTitle"), "Registered OPD List   ");
  EXPECT_EQ(window.label("lblHelpTip"), "Up,Down,PgUp & PgDown Keys to Scroll");
  EXPECT_EQ(window.grid->Cols(), 4);
  EXPECT_EQ(window.grid->Rows(), 2);
  EXPECT_EQ(window.grid->FixedCols(), 0);
  EXPECT_EQ(window.grid->FixedRows(), 1);
  EXPECT_EQ(window.grid->TextMatrix(0, 0), "  FullName       ");
  EXPECT_EQ(window.grid->TextMatrix(0, 3), "  Admission#  ");
  // 3500 twips are 233.3 pixels and cannot be kept exactly, hence a tolerance of one pixel, 15
  // twips.
  EXPECT_NEAR(window.grid->ColWidth(0), 3500, 15);
  EXPECT_NEAR(window.grid->ColWidth(1), 1000, 15);
  EXPECT_NEAR(window.grid->ColWidth(2), 1000, 15);
  EXPECT_EQ(window.grid->ColWidth(3), 780);  // no comma after the last width
  EXPECT_EQ(window.grid->RowHeight(0), 600);  // 40 pixels exactly

  modMain::Apply_MeasureList(*window.grid, "3500,1000,1000,1200,", true);
  EXPECT_EQ(window.grid->ColWidth(3), 1200);  // 80 pixels exactly  // a comma at the end sets a fourth
  // The character after a comma is not looked at: "900,,450" sets only the first.
  modMain::Apply_MeasureList(*window.grid, "900,,450", true);
  EXPECT_EQ(window.grid->ColWidth(0), 900);
  // Still the 1000 of the earlier list: a short list leaves the columns it does not reach as they
  // were.
  EXPECT_NEAR(window.grid->ColWidth(1), 1000, 15);
}

// Keeps the movements it is handed instead of posting them.
class RecordingDrug : public clsDrugItem {
 public:
  // Reports success so that the caller carries on as after a real posting, while the stock tables
  // stay untouched.
  bool AppendStockCard(const StockCardValues& values) override {
    movements.push_back(values);
    return true;
  }
  std::vector<StockCardValues> movements;
};

// The values travel as a plain array in which the position alone gives the meaning, so a swapped
// pair would compile and post wrong data. This test pins down each position.
TEST_F(LookupsTest, StockCardMovementCarriesItsTwentyTwoValues) {
  auto recorder = std::make_shared<RecordingDrug>();
  // The test and gDrug share the recorder, so its movements can still be read here after the call.
  gDrug->Drug = recorder;
  clk::setServerNow(at(2031, 5, 6, 14, 5));
  modMain::Append_StockCard("PH", "100231", "240101", "10001", "C1050PA", 2, 77, "", "20", "305");

  // An ASSERT, because the next line reads the first movement and must not run on an empty list.
  ASSERT_EQ(recorder->movements.size(), 1u);
  const StockCardValues& v = recorder->movements[0];
  // Values 19 to 21 are unset, which is not the same as the empty strings at 11, 13 and 18. The
  // user "1001" and "PRN" are not among the arguments; the routine supplies them itself.
  const QVariant expected[22] = {"100231", "240101", "10001", "05/06/2031 14:05", "C1050PA", 2.0, 0, 77.0, "1001", "PRN", "",
                                 "20", "", "305", 0, "PH", "PH", "", QVariant(), QVariant(), QVariant(), "O"};
  for (int i = 0; i < 22; ++i) {
    // Validity is compared first, because an unset QVariant and an empty string both turn into ""
    // and the text comparison could not tell them apart.
    EXPECT_EQ(v[size_t(i)].isValid(), expected[i].isValid()) << "value " << i + 1;
    if (expected[i].isValid()) {
      EXPECT_EQ(v[size_t(i)].toString(), expected[i].toString()) << "value " << i + 1;
    }
  }

  // Hours later in the same run: the movement is dated when it is posted.
  clk::advanceServer((3 * 3600 + 15 * 60) * 1000LL);
  // 14:05 plus 3 hours 15 minutes is 17:20, so the server time is taken anew for each posting. The
  // negative quantity is passed on with its sign.
  modMain::Append_StockCard("PH", "100231", "240101", "10001", "C1051PA", -2, -77, "", "20", "305");
  ASSERT_EQ(recorder->movements.size(), 2u);
  EXPECT_EQ(recorder->movements[1][3].toString(), "05/06/2031 17:20");
  EXPECT_EQ(recorder->movements[1][5].toDouble(), -2);
}

TEST_F(LookupsTest, StockCardMovementIsPostedAndReversed) {
  // This test uses the real drug master, which must be connected before it can post; without that
  // the next steps would make no sense, hence the ASSERT.
  ASSERT_TRUE(gDrug->InitConnect(gCurrentUser->sqlconnection()));
  clk::setServerNow(at(2031, 5, 6, 14, 5));
  modMain::Append_StockCard("PH", "100231", "240101", "10001", "C1050PA", 2, 77, "", "20", "305");
  // The demo stock of 480 less the 2 issued.
  EXPECT_DOUBLE_EQ(scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = '10001' AND LocationID = '20'").toDouble(), 478);
  db::Recordset card = gConn->Execute("SELECT * FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA'");
  ASSERT_EQ(card.RecordCount(), 1);
  EXPECT_EQ(card["HospNum"].Text(), "100231");
  EXPECT_EQ(card["IdNum"].Text(), "240101");
  EXPECT_EQ(card["TransDate"].Value().toDateTime(), at(2031, 5, 6, 14, 5));
  EXPECT_DOUBLE_EQ(card["Quantity"].Value().toDouble(), 2);
  EXPECT_DOUBLE_EQ(card["Amount"].Value().toDouble(), 77);
  EXPECT_EQ(card["UserID"].Text(), "1001");
  EXPECT_EQ(card["Dosage"].Text(), "PRN");
  EXPECT_EQ(card["LocationID"].Text(), "20");
  EXPECT_EQ(card["RoomID"].Text(), "305");
  EXPECT_EQ(card["RevenueID"].Text(), "PH");
  EXPECT_EQ(card["StockCardRevenueID"].Text(), "PH");
  EXPECT_EQ(card["TransType"].Text(), "O");
  // The card keeps the stock as it stands after the movement, the same 478 as in the inventory.
  EXPECT_DOUBLE_EQ(card["Balance"].Value().toDouble(), 478);

  // The cancellation posts the same movement negated.
  modMain::Append_StockCard("PH", "100231", "240101", "10001", "C1050PA", -2, -77, "", "20", "305");
  // Taking away -2 brings the stock back to 480. The first card row stays and a second is added,
  // so the history shows both the issue and its cancellation.
  EXPECT_DOUBLE_EQ(scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = '10001' AND LocationID = '20'").toDouble(), 480);
  EXPECT_EQ(scalar("SELECT count(*) FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA'").toInt(), 2);
}

TEST_F(LookupsTest, StockCardMovementJoinsTheSavesTransaction) {
  // The drug master is connected through the user's connection, and the rollback below is on
  // gConn. The posting can be undone with the save only if both work in the same transaction.
  ASSERT_TRUE(gDrug->InitConnect(gCurrentUser->sqlconnection()));
  gConn->BeginTrans();
  modMain::Append_StockCard("CS", "100231", "240101", "20001", "C1052PA", 1, 185, "", "21", "305");
  gConn->RollbackTrans();
  // Both halves of the posting must be gone: the card row, and the change to the stock, which is
  // back at 150.
  EXPECT_EQ(scalar("SELECT count(*) FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1052PA'").toInt(), 0);
  EXPECT_DOUBLE_EQ(scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = '20001' AND LocationID = '21'").toDouble(), 150);
}

TEST_F(LookupsTest, StockCardNeedsAConnectedDrugMaster) {
  // A fresh master replaces the fixture's. Posting through it must throw, so that a movement
  // cannot be lost unnoticed.
  gDrug = std::make_shared<clsDrug>();  // never connected
  EXPECT_THROW(modMain::Append_StockCard("PH", "100231", "240101", "10001", "C1", 1, 1, "", "20", "305"), std::exception);
  EXPECT_FALSE(gDrug->InitConnect(nullptr));
}

TEST_F(LookupsTest, DrugMasterLooksItemsUp) {
  ASSERT_TRUE(gDrug->InitConnect(gCurrentUser->sqlconnection()));
  // One object is filled again by each successful search, so the checks must follow the search
  // they belong to.
  clsDrugItem& drug = *gDrug->Drug;
  ASSERT_TRUE(drug.SearchDrug("10001", "20"));
  EXPECT_EQ(drug.DrugCode, "10001");
  EXPECT_EQ(drug.DrugName, "VENTOLIN 2.5MG/2.5ML NEBULE");
  EXPECT_FALSE(drug.Status);
  EXPECT_DOUBLE_EQ(drug.Invent.stockOnHand, 480);
  EXPECT_DOUBLE_EQ(drug.Invent.SellingPriceIn, 38.5);
  EXPECT_EQ(drug.Invent.SellingPriceOut, "35.00");

  // An item that is not stocked at the location is still found, with 0 on hand; false is kept for
  // an item that does not exist.
  ASSERT_TRUE(drug.SearchDrug("10001", "21", QVariant(), "240101"));  // not stocked there
  EXPECT_DOUBLE_EQ(drug.Invent.stockOnHand, 0);
  ASSERT_TRUE(drug.SearchDrug("10009", "20"));
  EXPECT_TRUE(drug.Status);  // inactive
  // A failed search changes nothing, so the fields still show item 10009. Callers have to go by
  // the return value, not by the fields.
  EXPECT_FALSE(drug.SearchDrug("99999", "20"));
  EXPECT_EQ(drug.DrugCode, "10009");  // the last item found stays

  EXPECT_TRUE(drug.generic.Search("10004"));
  EXPECT_EQ(drug.generic.GenericName, "SALBUTAMOL");
  EXPECT_EQ(drug.generic.ClassificationName, "RESPIRATORY MEDICINES");
  // The generic search answers false for a number that exists but belongs to a brand, and for a
  // generic at a location that does not hold it.
  EXPECT_FALSE(drug.generic.Search("10001"));        // a brand
  EXPECT_FALSE(drug.generic.Search("10004", "21"));  // not at central supply
}

}  // namespace
