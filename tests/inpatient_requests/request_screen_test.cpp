// The in-patient request screen driven as its users drive it: lines typed into the grid by
// keyboard, the boxes and buttons clicked, and what the screen shows and refuses.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/frmTransaction_UserValidation.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "inpatient_requests/frmRequest.h"
#include "inpatient_requests/holiday_marquee.h"
#include "platform/components/listing_window.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_grid_keys.h"
#include "support/report_capture.h"
#include "support/ui_script_fixture.h"

namespace {

// Column indexes of the input grid, for the columns these tests touch. The enum is unscoped so
// that its names pass as plain ints to cell(), at() and QPoint, where x is the row and y the
// column.
enum Col { Flag = 0, Dept = 1, Code = 2, Desc = 3, Type = 4, Price = 5, Qty = 6, Amount = 7, Location = 12, Base = 13 };

// Fixture for the tests that type lines. open() fills screen and the inherited grid pointer, so it
// must run before typeLine() or line(). Windows the screen will raise are scripted with
// ui::script() before the key or click that raises them, because they open inside that call.
class RequestScreenTest : public testsupport::AppTest, public testsupport::ChargeGridKeys {
 protected:
  // A test may end with the screen open, so it is unloaded here, before the base fixture is torn
  // down. gIsHolidayToday is global; left set, it would put the holiday surcharge on the lines of
  // a later test.
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gIsHolidayToday = false;
    AppTest::TearDown();
  }

  // The screen opened from the in-patient list for the admission.
  frmRequest& open(const QString& idNum = QStringLiteral("240101")) {
    // The same form object is used again on each opening, so the flags another road may have set
    // are put back here. They come before Show(), which reads the admission and may refuse it. The
    // object outlives Unload(), which lets tests read the fields of a closed screen.
    screen = &ui::form<frmRequest>();
    screen->PatIdNum = idNum;
    screen->CashBasis = false;
    screen->PatientType = QStringLiteral("I");
    screen->NurseCommnunication = false;
    screen->Show();
    grid = screen->grdInput;
    return *screen;
  }

  // Takes the five cells that identify and price a line, in the order department, code, price,
  // quantity, amount. The description is left out, and tests that care about it compare it on its
  // own.
  QStringList line(int row) const {
    return {cell(row, Dept), cell(row, Code), cell(row, Price), cell(row, Qty), cell(row, Amount)};
  }
  // A line typed from its department on: department, code, then the quantity.
  void typeLine(int row, const QString& dept, const QString& code, const QString& quantity) {
    at(row, Dept);
    enter(dept);
    // A refused department leaves the cursor where it was, and the code would then be typed into
    // the wrong cell. A failed ASSERT returns from this helper only, so the calling test goes on
    // with its next statement.
    ASSERT_EQ(cursor(), QPoint(row, Code)) << dept.toStdString();
    enter(code);
    at(row, Qty);
    enter(quantity);
  }

  // Reads the newest login row of user 1001. Its Remarks grow by one entry per action, so the
  // tests compare only the end of the text.
  QString loginRemarks() const {
    return scalar("SELECT TOP 1 Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' ORDER BY logsequence DESC").toString();
  }

  // Null until one of the opening helpers has run; TearDown checks for that.
  frmRequest* screen = nullptr;
};

TEST_F(RequestScreenTest, HeaderOfTheAdmission) {
  frmRequest& f = open();
  EXPECT_EQ(f.windowTitle(), "Request Entry");
  EXPECT_EQ(f.txtLname->text(), "DELA CRUZ");
  EXPECT_EQ(f.txtIdNum->text(), "240101");
  EXPECT_EQ(f.txtRoom->text(), "305");
  EXPECT_EQ(f.RoomClassID, "C");
  EXPECT_EQ(f.txtDoctorID->text(), "D0101");
  EXPECT_TRUE(f.txtDoctor->text().startsWith("DR. ")) << f.txtDoctor->text().toStdString();
  EXPECT_EQ(f.txtCompany->text(), "100231 - SELF-PAY");
  EXPECT_EQ(f.txtAge->text().toInt(), 65);
  EXPECT_EQ(f.txtGross->text(), "0.00");
  // Row 0 holds the headings, so a freshly opened grid has two rows: the headings and one empty
  // entry row.
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(grid->Cols(), 15);
  EXPECT_EQ(cell(0, Desc), "Examimantion Description");
  EXPECT_FALSE(f.cmdPrecaution->isVisible()) << "240101 has no precautions";
}

// The first opening fills the header with a real patient, which makes the later checks for empty
// fields mean something. The second one is refused during Show(), so its message has to be
// scripted before open() is called.
TEST_F(RequestScreenTest, AnAdmissionNotFoundKeepsTheScreenClosedAndForgetsThePreviousPatient) {
  open("240101");
  screen->Unload();
  ui::script().expectMsgBox("Patient not found.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  open("999999");
  EXPECT_FALSE(screen->IsLoaded());
  EXPECT_TRUE(screen->txtLname->text().isEmpty());
  EXPECT_TRUE(screen->RoomClassID.isEmpty());
  EXPECT_TRUE(screen->txtDoctorID->text().isEmpty());
}

TEST_F(RequestScreenTest, KeyboardRoadPricesEveryKindOfLine) {
  frmRequest& f = open();
  // The department's exam: class-C rate of room 305.
  typeLine(1, "PA", "1001", "2");
  // The amount is price times quantity: 2 x 1560.00 = 3120.00. Committing the quantity also moves
  // the cursor on to the amount and adds the row the next line is typed into.
  EXPECT_EQ(line(1), QStringList({"PA", "1001", "1560.00", "2", "3120.00"}));
  EXPECT_EQ(cell(1, Desc), "ARTERIAL BLOOD GAS (ABG)");
  EXPECT_EQ(cursor(), QPoint(1, Amount));
  EXPECT_EQ(grid->Rows(), 3) << "a new entry row";

  // A doctor's fee: the fee typed into the price, the quantity makes it the amount.
  at(2, Dept);
  enter("MD");
  enter("D0101");
  EXPECT_EQ(cell(2, Desc).count(','), 1);
  EXPECT_FALSE(cell(2, Desc).contains(", ")) << "no blank after the comma";
  // A doctor's code brings no fee, so the line starts with price 0, quantity 1 and amount 0.00.
  // The price then typed becomes the amount once the quantity is committed: 1 x 1500 = 1500.00.
  EXPECT_EQ(line(2), QStringList({"MD", "D0101", "0", "1", "0.00"}));
  at(2, Price);
  enter("1500");
  at(2, Qty);
  enter("1");
  EXPECT_EQ(cell(2, Amount), "1500.00");

  // Equipment and oxygen from their catalogue, a supply and a medicine from stock.
  typeLine(3, "EQ", "EQ01", "1");
  typeLine(4, "OX", "OX02", "2");
  typeLine(5, "CS", "20001", "3");
  typeLine(6, "PH", "10001", "2");
  // Stock lines are priced by the same product: 3 x 185.00 = 555.00 here and 2 x 38.50 = 77.00 for
  // the medicine below.
  EXPECT_EQ(line(5), QStringList({"CS", "20001", "185.00", "3", "555.00"}));
  EXPECT_EQ(cell(5, Location), "21");
  EXPECT_EQ(line(6), QStringList({"PH", "10001", "38.50", "2", "77.00"}));
  EXPECT_EQ(cell(4, Amount), QString::number(2 * cell(4, Price).toDouble(), 'f', 2));

  double total = 0;
  for (int r = 1; r < grid->Rows(); ++r) total += cell(r, Amount).toDouble();
  EXPECT_EQ(f.txtGross->text(), QLocale(QLocale::English).toString(total, 'f', 2));
  EXPECT_TRUE(f.HasPendingLines);
}

TEST_F(RequestScreenTest, QuantityCountsWholeUnitsAndIsRewrittenSo) {
  open();
  typeLine(1, "PA", "1008", "1");  // pulse oximetry, class C
  const double price = cell(1, Price).toDouble();
  // Fractions round to the nearest whole unit and exact halves to the even one: 1.5 and 2.5 both
  // give 2, and 3.5 gives 4. A typed 0 counts as 1. What rounds down to 0, such as 0.3 or 0.5,
  // keeps its text and makes the amount 0.00.
  const struct {
    const char* typed;
    const char* counted;
    int units;
  } cases[] = {{"0", "1", 1},   {"2.5", "2", 2},   {"3.5", "4", 4},   {"3", "3", 3},     {"0.6", "1", 1},
               {"1.4", "1", 1}, {"1.5", "2", 2},   {"0.3", "0.3", 0}, {"0.5", "0.5", 0}};  // none: left as typed, 0.00
  for (const auto& c : cases) {
    at(1, Qty);
    // The same line is retyped for each case. Its unit price stays what it was, so the expected
    // amount is that price times the units counted, whatever the case before left in the cell.
    enter(c.typed);
    EXPECT_EQ(cell(1, Qty), c.counted) << c.typed;
    EXPECT_EQ(cell(1, Amount), QString::number(price * c.units, 'f', 2)) << c.typed;
  }
}

TEST_F(RequestScreenTest, StockLimitOnlyForStockLines) {
  open();
  // An exam has no stock: any quantity passes.
  typeLine(1, "PA", "1001", "5");
  EXPECT_EQ(cell(1, Qty), "5");
  // The nebulizer kit has 150 on hand at central supply: 150 passes, 151 is refused.
  typeLine(2, "CS", "20001", "150");
  // The limit includes the stock itself: a quantity equal to the 150 on hand is accepted without a
  // message.
  EXPECT_EQ(cell(2, Qty), "150");
  ui::script().expectMsgBox("Please enter a quantity not greater than the stock on hand.\r\n"
                            "Available stock on hand for this item is: (150)",
                            "Stock Limit", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  // A refused quantity is not left in the cell. It goes back to 1 and the cursor returns to the
  // code, so the user can choose another item or come forward again.
  at(2, Qty);
  enter("151");
  EXPECT_EQ(cell(2, Qty), "1");
  EXPECT_EQ(cursor(), QPoint(2, Code));
}

TEST_F(RequestScreenTest, DuplicatesAreRefusedButALineIsNotComparedWithItself) {
  open();
  typeLine(1, "PA", "1001", "1");
  // Re-committing the line's own code finds no duplicate.
  at(1, Code);
  enter("1001");
  EXPECT_EQ(cell(1, Code), "1001");

  at(2, Dept);
  enter("PA");
  // One commit of the code raises three windows in turn: the duplicate message, the search list
  // and the message after the list is cancelled. All three are scripted before enter(), in the
  // order they appear.
  ui::script().expectMsgBox("You have already entered that item.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  // The look-up then runs with the emptied code: its list is left, so nothing is found.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
  ui::script().expectMsgBoxPrefix("", "Message", ui::vbOK);
  enter("1001");
  EXPECT_TRUE(cell(2, Code).isEmpty());
}

// A lock belongs to the whole column, but it is worked out again for the line the cursor enters.
// Each check therefore follows an at(), and going back from the fixed-rate line to the free-rate
// one opens the amount again.
TEST_F(RequestScreenTest, PriceAndAmountOpenOnlyOnTheLineThatOpensThem) {
  open();
  typeLine(1, "PA", "1015", "1");  // a free-rate exam: price and amount are the user's
  EXPECT_EQ(cell(1, Flag), "N");
  at(1, Price);
  EXPECT_FALSE(grid->ColLocked(Price));
  typeLine(2, "PA", "1001", "1");  // a fixed rate
  at(2, Price);
  EXPECT_TRUE(grid->ColLocked(Price));
  EXPECT_TRUE(grid->ColLocked(Amount));
  at(1, Amount);
  EXPECT_FALSE(grid->ColLocked(Amount));
}

TEST_F(RequestScreenTest, AmountBelowThePriceBecomesThePrice) {
  open();
  typeLine(1, "PA", "1015", "1");
  const QString price = cell(1, Price);
  at(1, Amount);
  // The amount is typed without decimals, so the comparison below holds only while the catalogue
  // price of exam 1015 is a whole number.
  enter(QString::number(price.toDouble() + 50, 'f', 0));
  EXPECT_EQ(cell(1, Amount).toDouble(), price.toDouble() + 50) << "above the price passes";
  ui::script().expectMsgBox("You cannot enter amount lesser than the price.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  at(1, Amount);
  enter("1");
  // The refused amount of 1 is replaced by the line's price, not by the larger amount accepted
  // just before.
  EXPECT_EQ(cell(1, Amount), price);
}

// The total follows each line as soon as its code has priced it, before any quantity is typed.
TEST_F(RequestScreenTest, ALinePricedByItsCodeCountsInTheTotalAtOnce) {
  frmRequest& f = open();
  at(1, Dept);
  enter("PA");
  enter("1001");
  // If the code did not price the line, the total checks below would prove nothing, so the test
  // stops here. The cell shows 1560.00 and the total 1,560.00, because only the total groups its
  // thousands.
  ASSERT_EQ(cell(1, Amount), "1560.00");
  EXPECT_EQ(f.txtGross->text(), "1,560.00");
  at(2, Dept);
  enter("PA");
  enter("1015");
  // The second exam's price comes from the catalogue, so the expected total is built from the cell
  // instead of a fixed number.
  EXPECT_EQ(f.txtGross->text(), QLocale(QLocale::English).toString(1560 + db::Number(cell(2, Amount)), 'f', 2));
}

TEST_F(RequestScreenTest, ARefusedDepartmentEmptiesTheCellAndTheTotalKeepsFollowing) {
  frmRequest& f = open();
  typeLine(1, "PA", "1015", "1");
  at(2, Dept);
  // Not a department the screen may charge.
  ui::script().expectMsgBoxPrefix("Item does not exist", ui::AppTitle(), ui::vbOK);
  enter("ZZ");
  EXPECT_TRUE(cell(2, Dept).isEmpty());
  EXPECT_EQ(cursor(), QPoint(2, Dept));
  // The next cell entered sends the cursor back to a department, once.
  at(1, Amount);
  EXPECT_EQ(cursor(), QPoint(1, Dept));
  // Typing an amount still refreshes the total while it is typed.
  at(1, Amount);
  QTest::keyClicks(grid, "9999");
  EXPECT_EQ(f.txtGross->text(), "9,999.00");
  press(Qt::Key_Return);
}

TEST_F(RequestScreenTest, SurchargeBoxesFromThePriceWithTheQuantity) {
  frmRequest& f = open();
  // The surcharge boxes change amounts only while gIsMarkup is on, so the rest of the test depends
  // on it.
  ASSERT_TRUE(gIsMarkup);
  typeLine(1, "PA", "1015", "2");
  // A price of 100 with a quantity of 2 gives a base of 200, from which the rates can be read off
  // directly.
  at(1, Price);
  enter("100");
  at(1, Qty);
  enter("2");
  ASSERT_EQ(cell(1, Amount), "200.00");

  f.chkHoliday->click();
  // Holiday alone adds 30 %: 2 x 100 x 1.3 = 260. The timer tick that follows must start from the
  // price again; applied to its own result it would give 338.
  EXPECT_EQ(cell(1, Amount), "260.00");
  f.Timer1_Timer();
  EXPECT_EQ(cell(1, Amount), "260.00");
  f.chkStat->click();
  EXPECT_EQ(cell(1, Type), "STAT");
  f.Timer1_Timer();
  // With both boxes ticked the rate is 50 % of the base, 200 x 1.5 = 300. It is neither the sum of
  // the two boxes nor one applied on top of the other.
  EXPECT_EQ(cell(1, Amount), "300.00") << "both boxes: one rate of 50 %";
  f.chkStat->click();
  f.chkHoliday->click();
  EXPECT_EQ(cell(1, Amount), "200.00");
  EXPECT_EQ(cell(1, Type), "ROUTINE");
  EXPECT_EQ(f.txtGross->text(), "200.00");
}

TEST_F(RequestScreenTest, SurchargeRefreshWaitsForTheEditorAndTakesBackTypedAmounts) {
  frmRequest& f = open();
  typeLine(1, "PA", "1001", "1");
  typeLine(2, "PA", "1015", "1");
  at(2, Amount);
  enter("900");  // the user's own amount
  f.Timer1_Timer();
  EXPECT_EQ(cell(2, Amount).toDouble(), 900) << "a typed amount stands";
  f.chkHoliday->click();
  EXPECT_EQ(cell(2, Amount), QString::number(cell(2, Price).toDouble() * 1.3, 'f', 2))
      << "until a surcharge applied to it changes: the rule takes it back";
  EXPECT_EQ(cell(1, Amount), "2028.00");

  // A line changed while a cell is being edited: the refresh waits for the edit to end.
  f.chkStat->setChecked(true);
  at(1, Qty);
  QTest::keyClicks(grid, "2");
  // Without an open editor the checks after the tick would pass for the wrong reason. With one,
  // the tick must leave both the cursor and the editor alone, or the user would lose what is being
  // typed.
  ASSERT_TRUE(grid->Editor());
  const QPoint before = cursor();
  f.Timer1_Timer();
  EXPECT_EQ(cursor(), before);
  EXPECT_TRUE(grid->Editor());
  press(Qt::Key_Return);
  f.Timer1_Timer();
  EXPECT_EQ(cell(1, Amount), "4680.00") << "2 x 1560 x 1.5";
}

TEST_F(RequestScreenTest, MarkupPanelWithTheQuantityAndItsRemoval) {
  frmRequest& f = open();
  typeLine(1, "PA", "1015", "3");
  at(1, Price);
  enter("100");
  at(1, Qty);
  enter("3");
  typeLine(2, "CS", "20001", "1");
  f.chkStatFee->click();
  ASSERT_TRUE(f.pctMarkup->isVisible());
  // The row is found by its percentage in column 2, not by position, so the test does not depend
  // on the order of the list. The -1 start makes the ASSERT below fail when no row holds 10.
  int tenPercent = -1;
  for (int r = 1; r < f.grdMarkup->Rows(); ++r)
    if (f.grdMarkup->TextMatrix(r, 2).toDouble() == 10) tenPercent = r;
  ASSERT_GT(tenPercent, 0);
  f.grdMarkup->setRow(tenPercent);
  // Emitting the signal stands in for the mouse click. It does not move the current row by itself,
  // so setRow() comes first and the grid and the signal agree on the row.
  emit f.grdMarkup->cellClicked(tenPercent, 2);
  EXPECT_EQ(f.MarkupPercent, 10);
  // The percentage works on price times quantity: 3 x 100 = 300, plus 10 % = 330.
  EXPECT_EQ(cell(1, Amount), "330.00");
  EXPECT_EQ(cell(2, Amount), "185.00") << "a supply keeps its amount";
  EXPECT_FALSE(f.pctMarkup->isVisible());

  // A second click unticks the box: the amount returns to 300.00 and the stored percentage to 0.
  f.chkStatFee->click();
  EXPECT_EQ(cell(1, Amount), "300.00");
  EXPECT_EQ(f.MarkupPercent, 0) << "no stale percentage reaches the bills";
}

TEST_F(RequestScreenTest, ChecksBeforePosting) {
  frmRequest& f = open();
  struct Case {
    QStringList row;  // dept, code, description, amount
    const char* message;
    const char* title;
  };
  // Each row is put into an otherwise empty grid and pairs one gap with the message it must raise.
  // The admission's doctor is still filled in throughout, so the doctor check cannot answer first.
  const Case cases[] = {
      {{"", "", "ARTERIAL", ""}, "Please check your entry for RevenueID and Code.", ""},
      {{"", "1001", "", "10"}, "RevenueID is Missing. Please check your entry.", ""},
      {{"PA", "", "", "10"}, "Code is Missing. Please check your entry.", ""},
      {{"PA", "1001", "", "0.00"}, "You cannot post zero amount. Please check your entry.", "Message"},
      // put into the cells, never looked up: the line rule refuses it, naming the line
      {{"PA", "1001", "", ""}, "Line 1 (1001): the code was not looked up. Please enter the code again.", "Message"},
      {{"", "", "", ""}, "Item is Missing. Please check your entry.", ""},
  };
  for (const Case& c : cases) {
    // Starts each case on a fresh table, so nothing of the previous one remains. The cells are
    // then written directly, which skips the look-up and pricing that typing would trigger. A case
    // without a title of its own expects the application's title.
    f.Initialize_TableInput(3);
    for (int i = 0; i < 4; ++i) grid->setTextMatrix(1, QList<int>{Dept, Code, Desc, Amount}[i], c.row[i]);
    ui::script().expectMsgBox(c.message, *c.title ? QString::fromLatin1(c.title) : ui::AppTitle(), ui::vbOK,
                              ui::vbOKOnly | ui::vbInformation);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded()) << c.message;
  }
  // A requesting doctor is needed, by code or by name.
  f.txtDoctorID->clear();
  // The grid still holds the empty line of the last case, yet the doctor message is the one
  // expected: that check comes before the checks on the lines. The code and the name are both
  // cleared because either one would be enough.
  f.txtDoctor->clear();
  ui::script().expectMsgBox("Incomplete Data. Enter requesting doctor.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  f.cmdSavePrint->click();
  EXPECT_TRUE(f.IsLoaded());
}

TEST_F(RequestScreenTest, RequestingDoctor) {
  frmRequest& f = open();
  // By code: "DR. " with the given and family names.
  f.txtDoctorID->setText("D0102");
  QTest::keyClick(f.txtDoctorID, Qt::Key_Return);
  EXPECT_TRUE(f.txtDoctor->text().startsWith("DR. "));
  // Two blanks in all: one after "DR." and one between the given and the family name.
  EXPECT_EQ(f.txtDoctor->text().count(' '), 2) << f.txtDoctor->text().toStdString();

  // "0": the name is typed instead, in capitals.
  f.txtDoctorID->setText("0");
  QTest::keyClick(f.txtDoctorID, Qt::Key_Return);
  EXPECT_TRUE(f.txtDoctor->isEnabled());
  f.txtDoctor->clear();
  QTest::keyClicks(f.txtDoctor, "dr. reyes");
  EXPECT_EQ(f.txtDoctor->text(), "DR. REYES");

  // From the list: every name with blanks between them.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
    // The callback runs while the list is open. Refresh() applies the search text, so that
    // cmdSelect takes the doctor searched for.
    auto& l = static_cast<ComponentListWindow&>(w);
    l.txtSearch->setText("D0101");
    l.Refresh();
    l.cmdSelect->click();
  });
  f.cmdDoctor->click();
  const QString name = f.txtDoctor->text();
  EXPECT_TRUE(name.startsWith("DR. ")) << name.toStdString();
  EXPECT_FALSE(name.contains("  "));
  EXPECT_EQ(f.txtDoctorID->text(), "D0101");

  // Cancelling the list raises the message but must not wipe the doctor chosen before.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
  ui::script().expectMsgBox("You must fill in the Requesting Doctor First!", "DoctorId", ui::vbOK, ui::vbOKOnly | ui::vbCritical);
  f.cmdDoctor->click();
  EXPECT_EQ(f.txtDoctor->text(), name);
}

TEST_F(RequestScreenTest, ClosingLogsTheExitOnlyWithPendingLines) {
  frmRequest& f = open();
  f.cmdClose->click();
  EXPECT_FALSE(f.IsLoaded());
  // With no line typed the log stops at the click. The second half of the test has one line
  // pending, and the same button then adds the extra exit entry.
  EXPECT_TRUE(loginRemarks().endsWith("Open Request Entry Form; Click Exit; ")) << loginRemarks().toStdString();

  open();
  typeLine(1, "PA", "1001", "1");
  screen->cmdClose->click();
  EXPECT_TRUE(loginRemarks().endsWith("Click Exit; Exit Request Entry Form; "));
}

TEST_F(RequestScreenTest, ClosingResetsThePatientList) {
  ui::Form* list = ui::formByName("frmListPatient");
  ASSERT_TRUE(list);
  auto* type = testsupport::control<QWidget>(*list, "cboPatientType");
  auto* addCash = testsupport::control<QWidget>(*list, "cmdAddCashPatient");
  ASSERT_TRUE(type && addCash);
  // Both controls are first put into the state opposite to the one expected, so that only the
  // closing of the screen can make the checks pass.
  type->setEnabled(true);
  addCash->setVisible(true);
  open().cmdClose->click();
  EXPECT_FALSE(type->isEnabled());
  // isHidden() looks at the button's own flag. isVisible() would also be false when merely its
  // window is not on screen, and so would prove nothing here.
  EXPECT_TRUE(addCash->isHidden());
}

TEST_F(RequestScreenTest, PrecautionsBlinkAndTheHolidayGreetingTypesItself) {
  frmRequest& f = open("240103");
  EXPECT_TRUE(f.cmdPrecaution->isVisible());
  EXPECT_TRUE(f.Timer3->isActive());
  // The comma operator runs one blink step first and then reads the style it left. Eleven more
  // steps bring BlinkStep back to 0, and the thirteenth must show this same style again.
  const QString first = (f.Timer3_Timer(), f.cmdPrecaution->styleSheet());
  for (int i = 0; i < 11; ++i) f.Timer3_Timer();
  EXPECT_EQ(f.BlinkStep, 0);
  f.Timer3_Timer();
  EXPECT_EQ(f.cmdPrecaution->styleSheet(), first) << "twelve steps make the cycle";

  gHolidayGreeting = "HAPPY";
  f.Timer2->Restart();
  QStringList shown;
  for (int i = 0; i < 8; ++i) {
    f.Timer2->Tick();
    shown << f.lblHoliday->text();
  }
  // After Restart() the greeting begins blank, gains one letter a tick and stays whole for one
  // extra tick. It then starts over at the first letter without another blank.
  EXPECT_EQ(shown, QStringList({"", "H", "HA", "HAP", "HAPP", "HAPPY", "HAPPY", "H"}));
}

TEST_F(RequestScreenTest, PrecautionsChangedThroughTheGateShowOnTheScreen) {
  frmRequest& f = open("240103");
  ASSERT_TRUE(f.cmdPrecaution->isVisible());
  // Cleared in the precautions window, behind the user-validation gate.
  ui::script().expectModal("frmPrecautions", [](ui::Form& form) {
    auto* edit = testsupport::control<QPushButton>(form, "cmdBtn_1");
    auto* text = testsupport::control<QPlainTextEdit>(form, "txtPrecautions");
    ASSERT_TRUE(edit && text);
    EXPECT_EQ(form.property("IDNum").toString(), "240103");
    edit->click();
    text->setPlainText("");
    // The same button starts the edit on its first click and saves on its second. The
    // confirmation, the gate and the final notice all open inside that second click, so they are
    // scripted here, in that order.
    ui::script().expectMsgBox("You are about to save the changes made. Do you want to continue?", "Confirmation", ui::vbYes);
    ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) {
      auto* user = testsupport::control<QLineEdit>(gate, "txtUserID");
      auto* code = testsupport::control<QLineEdit>(gate, "txtAccessCode");
      user->setText("ADMIN");
      code->setText("admin");
      QTest::keyClick(code, Qt::Key_Return);
    });
    ui::script().expectMsgBox("Successfully updated precautions for the patient.", "Notification", ui::vbOK);
    edit->click();
  });
  f.cmdPrecaution->click();
  EXPECT_FALSE(f.cmdPrecaution->isVisible());
  EXPECT_FALSE(f.Timer3->isActive());
}

}  // namespace

namespace {

// Adds the two roads that open the screen with lines already on it: a nurse request and a cash
// receipt. SaveRoadTest builds on it to post lines from each road.
class PrefillTest : public RequestScreenTest {
 protected:
  // A waiting nurse request of the admission: one row per line, all under one request number.
  void nurseRequest(const QString& ref, const QList<QStringList>& lines) {
    // The amount is the whole line's, not one unit's: 2 of exam 1001 are stored as 3120. Quantity
    // and amount go into the SQL unquoted as numbers, the texts through db::Quote.
    for (const QStringList& l : lines)  // item, quantity, amount, remarks
      gConn->Execute(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                                    "ItemID, Description, Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, "
                                    "RecordStatus) VALUES (%1, '100231', '240101', 'I', 'PA', %2, 'EXAM', %3, %4, 'D0102', getdate(), "
                                    "'RN CRUZ', '3RD', %5, '')")
                         .arg(db::Quote(ref), db::Quote(l[0]), l[1], l[2], db::Quote(l[3])));
  }
  // NurseCommnunication selects this road and RefNurseReq names the request whose lines are
  // loaded. Both must be set before Show(), since the lines are on the grid when it returns.
  frmRequest& openFromNurse(const QString& ref) {
    screen = &ui::form<frmRequest>();
    screen->PatIdNum = "240101";
    screen->CashBasis = false;
    screen->PatientType = "I";
    screen->NurseCommnunication = true;
    screen->RequestingNurse = "RN CRUZ";
    screen->NursingRemarks = "";
    screen->RefNurseReq = ref;
    screen->Show();
    grid = screen->grdInput;
    return *screen;
  }
  // CashBasis selects the receipt road and CashOrNum the receipt whose paid lines are loaded.
  frmRequest& openOnReceipt(const QString& idNum, const QString& orNum) {
    screen = &ui::form<frmRequest>();
    screen->PatIdNum = idNum;
    screen->CashBasis = true;
    screen->CashOrNum = orNum;
    screen->NurseCommnunication = false;
    screen->PatientType = "I";
    screen->Show();
    grid = screen->grdInput;
    return *screen;
  }
};

TEST_F(PrefillTest, NurseRequestLinesPricedPerUnit) {
  nurseRequest("NR-T1", {{"1001", "2", "3120", ""}, {"1008", "1", "180", "STAT PLEASE"}});
  frmRequest& f = openFromNurse("NR-T1");
  ASSERT_EQ(grid->Rows(), 4) << "two lines and the entry row";
  // The price is one unit's, so a recompute multiplies by the quantity once.
  EXPECT_EQ(line(1), QStringList({"PA", "1001", "1560.00", "2", "4056.00"})) << "ticked STAT by the second line: 2 x 1560 x 1.3";
  EXPECT_EQ(cell(1, Type), "STAT");
  EXPECT_EQ(cell(1, Base), "1560.00");
  EXPECT_EQ(line(2), QStringList({"PA", "1008", "180.00", "1", "234.00"})) << "the STAT box applies to the STAT line too";
  EXPECT_TRUE(f.chkStat->isChecked());
  // The list is indexed by grid row, so the first line's request number stands at 1.
  EXPECT_EQ(f.NurseRequestNums.value(1), "NR-T1");
  EXPECT_EQ(f.NurseRequestNums.value(2), "NR-T1");
  // The doctor named in the request takes the place of the admission's own, D0101.
  EXPECT_EQ(f.txtDoctorID->text(), "D0102");
  EXPECT_TRUE(f.HasPendingLines);
  f.Timer1_Timer();
  EXPECT_EQ(cell(2, Amount), "234.00") << "a second later the screen shows what it showed at once";
}

TEST_F(PrefillTest, NurseRequestWithoutMarkupKeepsItsAmounts) {
  // Switched off before the screen opens, because the surcharge is applied while the request
  // loads. Without it the STAT remark neither ticks the box nor changes an amount.
  gIsMarkup = false;
  nurseRequest("NR-T2", {{"1001", "2", "3120", ""}, {"1008", "1", "180", "STAT"}});
  frmRequest& f = openFromNurse("NR-T2");
  EXPECT_EQ(cell(1, Amount), "3120.00");
  EXPECT_EQ(cell(2, Amount), "180.00");
  EXPECT_FALSE(f.chkStat->isChecked());
  // The fixture's TearDown does not itself restore this global. The checks above are EXPECTs,
  // which do not leave the test, so this line is reached even when one fails.
  gIsMarkup = true;
}

TEST_F(PrefillTest, HolidaySurchargeOnEveryExamLineOfTheRequest) {
  gIsHolidayToday = true;
  nurseRequest("NR-T3", {{"1001", "2", "3120", ""}, {"1008", "1", "180", ""}});
  openFromNurse("NR-T3");
  // Here the price cell itself carries the surcharge, 1560 x 1.3 = 2028, and the quantity doubles
  // it to 4056. With the STAT box the price cell keeps the plain rate and only the amount rises.
  EXPECT_EQ(line(1), QStringList({"PA", "1001", "2028.00", "2", "4056.00"}));
  EXPECT_EQ(line(2), QStringList({"PA", "1008", "234.00", "1", "234.00"}));
}

// A second line of an item already on the grid is refused on every road into the screen: the code
// is emptied and its look-up opens its list, left here.
TEST_F(PrefillTest, ARepeatedItemIsRefusedOnEveryRoad) {
  struct Case {
    const char* road;
    bool fromNurse;
  };
  const Case cases[] = {{"the in-patient list", false}, {"a nurse request", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    if (c.fromNurse) {
      nurseRequest("NR-T4", {{"1001", "1", "1560", ""}});
      openFromNurse("NR-T4");
    } else {
      open();
      typeLine(1, "PA", "1001", "1");
    }
    ASSERT_EQ(cell(1, Code), "1001");
    // The total is kept from before the repeated item, so the check below holds for both roads
    // without a fixed number.
    const QString gross = screen->txtGross->text();
    at(2, Dept);
    enter("PA");
    ui::script().expectMsgBox("You have already entered that item.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
    ui::script().expectMsgBoxPrefix("", "Message", ui::vbOK);
    at(2, Code);
    enter("1001");
    // Confirms that all three scripted windows really opened; one left over would mean that this
    // road skipped the refusal.
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_TRUE(cell(2, Code).isEmpty());
    EXPECT_TRUE(cell(2, Amount).isEmpty());
    EXPECT_EQ(screen->txtGross->text(), gross) << "charged once";
    // The next case opens the same form by another road, so it has to be closed first.
    screen->Unload();
  }
}

TEST_F(PrefillTest, NurseRequestWithoutLines) {
  frmRequest& f = openFromNurse("NR-NONE");
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_TRUE(f.cmdSave->isEnabled());
  // A nurse request counts as pending even without lines, so closing the screen logs the extra
  // exit entry.
  EXPECT_TRUE(f.HasPendingLines);
  EXPECT_EQ(f.NurseRequestNums, QStringList(6, QString()));
  f.cmdClose->click();
  EXPECT_TRUE(loginRemarks().endsWith("Click Exit; Exit Request Entry Form; "));
}

TEST_F(PrefillTest, ReceiptLinesKeepWhatWasPaid) {
  frmRequest& f = openOnReceipt("240111", "OR-50212");
  ASSERT_EQ(grid->Rows(), 3) << "the receipt's lines and no entry row";
  // A receipt brings no unit price, so that cell stays blank and the amount is the sum paid:
  // 1800.00 + 450.00 = 2,250.00.
  EXPECT_EQ(line(1), QStringList({"PA", "1004", "", "1", "1800.00"}));
  EXPECT_EQ(line(2), QStringList({"PA", "1008", "", "3", "450.00"}));
  EXPECT_EQ(f.txtOrNo->text(), "OR-50212");
  EXPECT_EQ(f.txtAmount->text(), "2,250.00");
  EXPECT_EQ(f.txtGross->text(), "2,250.00");
  EXPECT_FALSE(f.HasPendingLines);

  // Tries each surcharge in turn: both boxes, a timer tick, the first markup above zero and its
  // removal. None of them may move a paid amount, up or down.
  f.chkStat->click();
  f.chkHoliday->click();
  f.Timer1_Timer();
  f.chkStatFee->click();
  for (int r = 1; r < f.grdMarkup->Rows(); ++r)
    if (f.grdMarkup->TextMatrix(r, 2).toDouble() > 0) {
      f.grdMarkup->setRow(r);
      emit f.grdMarkup->cellClicked(r, 2);
      break;
    }
  f.chkStatFee->click();
  EXPECT_EQ(cell(1, Amount), "1800.00");
  EXPECT_EQ(cell(2, Amount), "450.00");
  at(1, Qty);
  EXPECT_TRUE(grid->ColLocked(Qty)) << "a paid line is charged as paid";
}

TEST_F(PrefillTest, ReceiptWithoutLines) {
  frmRequest& f = openOnReceipt("240101", "OR-NONE");
  // A receipt without lines does get the empty entry row, unlike one with lines.
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(f.txtGross->text(), "0.00");
  EXPECT_EQ(f.txtAmount->text(), ".00");
}

}  // namespace

namespace {

class SaveRoadTest : public PrefillTest {
 protected:
  // Returns the first field of each row, in the order the query gives them, and an empty list when
  // there are none. Queries that expect several rows therefore carry an ORDER BY.
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  // Scripts one opening of the gate, left with Escape from the user box. It serves a single click,
  // so it is called again before each one.
  static void expectGateLeft() {
    ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& f) {
      QTest::keyClick(static_cast<frmTransaction_UserValidation&>(f).txtUserID, Qt::Key_Escape);
    });
  }
};

TEST_F(SaveRoadTest, TypedLinesAreSavedAndTheScreenCloses) {
  frmRequest& f = open();
  typeLine(1, "PA", "1001", "2");
  at(2, Dept);
  enter("MD");
  enter("D0101");
  at(2, Price);
  enter("1500");
  at(2, Qty);
  enter("1");
  typeLine(3, "OX", "OX02", "1");
  typeLine(4, "CS", "20001", "3");
  // Several tests expect this same slip number, so each relies on starting from the same test
  // data, with no slip taken before its own.
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_FALSE(f.IsLoaded());
  // The master table takes every line under one slip number, in the order typed. The two queries
  // further down show how the lines then part: the exam and the doctor's fee go to the daily bill,
  // oxygen and the supply to the stock card.
  EXPECT_EQ(column("SELECT ItemID + ' ' + RevenueID + ' ' + CAST(Quantity AS varchar) + ' ' + RequestStatus FROM "
                   "CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' ORDER BY RequestNum"),
            QStringList({"1001 PA 2 X", "D0101 MD 1 X", "OX02 OX 1 X", "20001 CS 3 X"}));
  EXPECT_EQ(column("SELECT DoctorName FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' AND ItemID = '1001'"),
            QStringList({f.txtDoctor->text()}));
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA' ORDER BY TransID"),
            QStringList({"1001", "D0101"}));
  EXPECT_EQ(column("SELECT ItemID FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA' ORDER BY StockCardID"),
            QStringList({"OX02", "20001"}));
  EXPECT_TRUE(loginRemarks().endsWith("Click Save; ")) << "nothing is pending once saved";
}

// The demo's MD exam, by its code: the ward rate, or rate F for a special admission; a second
// line of it (its code typed in small letters) is refused and emptied, and only the first is saved.
TEST_F(SaveRoadTest, TheDemoMdExamIsTakenByItsCodeAtTheRateOfTheAdmissionOnce) {
  struct Case {
    const char *idNum, *price;
  };
  for (const Case& c : {Case{"240101", "1000.00"}, Case{"240103", "800.00"}}) {
    SCOPED_TRACE(c.idNum);
    frmRequest& f = open(c.idNum);
    at(1, Dept);
    enter("MD");
    enter("MD01");
    EXPECT_EQ(line(1), QStringList({"MD", "MD01", c.price, "1", c.price}));
    EXPECT_EQ(cell(1, Desc), "PULMONARY FUNCTION READING (PHYSICIAN)");
    at(2, Dept);
    enter("MD");
    ui::script().expectMsgBox("Exam already selected.", "Assessment", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    ui::script().expectMsgBox("Invalid Code.", ui::AppTitle(), ui::vbOK);
    enter("md01");
    EXPECT_EQ(cell(2, Code), "");
    EXPECT_EQ(cell(2, Amount), "");
    press(Qt::Key_F3);  // the line given up
    // Only the start of the message is compared, because this test saves twice and the second slip
    // has another number.
    ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
    f.cmdSave->click();
    ASSERT_FALSE(f.IsLoaded());
    const QString md = QStringLiteral("SELECT ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '%1' AND RevenueID = 'MD'").arg(c.idNum);
    EXPECT_EQ(column(md), QStringList({"MD01"}));
    EXPECT_EQ(column(md + QStringLiteral(" AND Amount = ") + c.price), QStringList({"MD01"}));
  }
}

TEST_F(SaveRoadTest, ARefusedGateKeepsTheScreenOpenWithItsLines) {
  frmRequest& f = open();
  typeLine(1, "PA", "1001", "1");
  // The gate stands in front of the save only while this flag is on. It is global, so the test
  // switches it off again at the end.
  gIsAllowValidate = true;
  expectGateLeft();
  f.cmdSave->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.IsSaved);
  EXPECT_EQ(cell(1, Code), "1001");
  expectGateLeft();
  f.cmdSavePrint->click();
  EXPECT_TRUE(f.IsLoaded());
  // The ten-minute window keeps older posted rows of this admission out of the result, leaving
  // only what the two refused clicks could have written.
  EXPECT_EQ(column("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '240101' AND RequestStatus = 'X' "
                   "AND TransDate >= " + db::Quote(db::StorageText(QDateTime::currentDateTime().addSecs(-600)))),
            QStringList());
  gIsAllowValidate = false;
}

TEST_F(SaveRoadTest, AFailedSaveKeepsTheScreenOpenWithItsLines) {
  frmRequest& f = open();
  typeLine(1, "PA", "1001", "1");
  // The replaced procedure throws when the save reaches billing. The override is held in a local
  // so that it covers both buttons, and the thrown text must reappear in the message to the user.
  db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmoaddbill",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("billing is closed"); });
  for (QPushButton* button : {f.cmdSave, f.cmdSavePrint}) {
    ui::script().expectMsgBox("Data Not Successfully Saved! billing is closed", "Message", ui::vbOK, ui::vbCritical);
    button->click();
    EXPECT_TRUE(f.IsLoaded()) << button->objectName().toStdString();
    EXPECT_FALSE(f.IsSaved);
    EXPECT_EQ(cell(1, Code), "1001");
    EXPECT_TRUE(f.HasPendingLines);
  }
  // No row may remain from either attempt: a charge in the master table without its bill would be
  // a half-done save.
  EXPECT_EQ(column("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '240101' AND UserID = '1001'"), QStringList());
}

TEST_F(SaveRoadTest, SaveAndPrintShowsTheSlipOfThePostedLines) {
  frmRequest& f = open();
  typeLine(1, "PA", "1001", "1");
  typeLine(2, "PH", "10001", "2");
  testsupport::ShownReport shown;
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  // The success message comes before the report viewer, so they are scripted in that order. The
  // viewer's script fills shown, which must outlive the click to be read afterwards.
  testsupport::expectReportViewer(shown);
  f.cmdSavePrint->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(shown.title, "Charge Slip Printing");
  EXPECT_EQ(shown.params.value(3), "C1050PA");
  EXPECT_EQ(shown.params.value(6), "ORIGINAL COPY");
  EXPECT_TRUE(shown.text.contains("PHARMACY")) << "the revenue's description stands on the slip";
  EXPECT_TRUE(shown.text.contains("1001"));
  EXPECT_TRUE(shown.text.contains("10001"));
  EXPECT_TRUE(loginRemarks().endsWith("Click Save and Print; "));
}

TEST_F(SaveRoadTest, ANurseRequestSavedClosesItsOrder) {
  // This request comes with the test data instead of being inserted by nurseRequest().
  frmRequest& f = openFromNurse("NC-000202");
  ASSERT_EQ(cell(1, Code), "1004");
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  // Saving marks the nurse's order and writes the slip number into it, while the posted line keeps
  // the order's number, so each can be found from the other.
  EXPECT_EQ(column("SELECT RecordStatus + ' ' + ReferenceNum FROM STATION..tbNurseCommunicationFile WHERE RequestNum = 'NC-000202'"),
            QStringList({"X C1050PA"}));
  EXPECT_EQ(column("SELECT NurseRequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA'"), QStringList({"NC-000202"}));
}

TEST_F(SaveRoadTest, AReceiptIsChargedOnCashBasis) {
  frmRequest& f = openOnReceipt("240111", "OR-50212");
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  ", "Message", ui::vbOK);
  f.cmdSave->click();
  // On cash basis the lines are posted under the receipt number instead of a new slip number, and
  // with the amounts paid.
  EXPECT_EQ(column("SELECT ItemID + ' ' + CAST(Amount AS varchar) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'OR-50212' "
                   "ORDER BY RequestNum"),
            QStringList({"1004 1800.00", "1008 450.00"}));
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE IdNum = '240111'"), QStringList()) << "paid: no bill";
}

}  // namespace
