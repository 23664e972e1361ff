// The cash assessment entry driven as a user drives it: the patient roads, the cell walk by key
// presses, the line look-ups and their refusals, the surcharge boxes and the mark-up panel.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "patients/frmCashWalkIn.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

using A = frmAssessment;

// Plays a user at the cash assessment screen: keys go to the last-name box and the grid, boxes are
// ticked, and the results are read back from grid cells and the total box. A test starts with
// open() or openInPatient(), which set screen and grid; the helpers at, enter, typeLine, cell and
// cursor need those pointers. Expected prices are read from the exam table by rate(), so the tests
// hold no price list of their own. A message box or modal has to be announced to ui::script()
// before the key or click that raises it.
class AssessmentTest : public testsupport::AppTest {
 protected:
  // A last name still in the box makes the unload ask its question, so Yes is scripted first; with
  // an empty box nothing is announced. The null check covers a test that failed before open() had
  // set the pointer.
  void TearDown() override {
    if (screen && screen->IsLoaded()) {
      if (!screen->txtSname->text().isEmpty()) ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
      screen->Unload();
    }
    // These switches are globals and outlive the screen, so a value set by one test would reach
    // the next one in the same process.
    gIsHolidayToday = false;
    gIsMarkup = false;
    gIsAllowMarkup = false;
    gAllowZeroOnHand = false;
    AppTest::TearDown();
  }

  // The screen as the main window opens it (by its name).
  frmAssessment& open() {
    // formByName gives only the base Form. The typed pointer is fetched separately below, which
    // relies on both look-ups naming one and the same instance.
    ui::Form* f = ui::formByName(QStringLiteral("frmAssessment"));
    EXPECT_NE(f, nullptr);
    f->Show();
    screen = &ui::form<frmAssessment>();
    grid = screen->grdTable;
    return *screen;
  }

  // The in-patient road: the cash pick list, patient 240101 (room 305, class C).
  frmAssessment& openInPatient() {
    frmAssessment& f = open();
    f.optType[2]->setChecked(true);
    QTest::keyClicks(f.txtSname, "dela");
    // The handler is registered before Return is pressed, because the list opens during that key
    // press. It searches from row 1, row 0 being the heading; if no row matched, OK would take
    // whatever row the list stood on.
    ui::script().expectModal("frmCashWalkIn", [](ui::Form& form) {
      auto& list = static_cast<frmCashWalkIn&>(form);
      for (int r = 1; r < list.MSHflexCash->Rows(); ++r)
        if (list.MSHflexCash->TextMatrix(r, 2) == "240101") list.MSHflexCash->setRow(r);
      list.cmdOK->click();
    });
    // By the time this returns the pick list has closed, so callers find the patient already in
    // the header.
    QTest::keyClick(f.txtSname, Qt::Key_Return);
    return f;
  }

  // The row is set before the column so that whatever the screen does on entering a column, such
  // as resetting Type, happens on the wanted line.
  void at(int row, int col) {
    grid->setFocus();
    grid->setRow(row);
    grid->setCol(col);
  }
  // Empty text sends Return alone, which commits the cell as it stands.
  void enter(const QString& text) {
    if (!text.isEmpty()) QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  // Only the department cell is positioned; after that the helper relies on Return to walk the
  // cursor on. It does not suit a doctor's fee, where the walk goes from Code to Amount and the
  // quantity would be taken as the fee.
  void typeLine(int row, const QString& dept, const QString& code, const QString& quantity) {
    at(row, A::kDept);
    enter(dept);
    enter(code);
    // cursor().y() is the column. Without this test the quantity would be typed into the Type cell
    // whenever the walk stops there.
    if (cursor().y() == A::kType) enter("r");  // Type: ROUTINE (under the surcharge boxes it is theirs)
    enter(quantity);
  }
  QString cell(int row, int col) const { return grid->TextMatrix(row, col); }
  QPoint cursor() const { return {grid->Row(), grid->Col()}; }
  // Both arguments are put into the SQL text as they are, so pass literals only.
  double rate(const char* column, const char* exam) const {
    return scalar(QStringLiteral("SELECT %1 FROM Build_File..tbcoKVDExam WHERE KVDExamID = '%2'").arg(column, exam)).toDouble();
  }
  // Grid cells carry plain digits and the total box groups thousands: 1234.5 is "1234.50" through
  // money() and "1,234.50" through grouped(). The fixed English locale keeps the second
  // independent of the workstation.
  static QString money(double v) { return QString::number(v, 'f', 2); }
  static QString grouped(double v) { return QLocale(QLocale::English).toString(v, 'f', 2); }

  frmAssessment* screen = nullptr;
  ui::ChargeGrid* grid = nullptr;
};

TEST_F(AssessmentTest, OpensEmptyAndTheLastNameOpensTheExaminations) {
  // The switches are set before open(). With walk-in entry off the first option is hidden; with
  // mark-up on but not allowed, the Stat box shows while chkStatFee stays hidden.
  gIsAllowWalkInEntry = false;
  gIsMarkup = true;
  gIsAllowMarkup = false;
  frmAssessment& f = open();
  EXPECT_EQ(f.windowTitle(), "Cash Assessment Entry");
  EXPECT_FALSE(f.optType[0]->isVisibleTo(&f));
  for (QRadioButton* o : f.optType) EXPECT_FALSE(o->isChecked());
  EXPECT_TRUE(f.chkStat->isVisibleTo(&f));
  EXPECT_FALSE(f.chkStatFee->isVisibleTo(&f));
  EXPECT_FALSE(f.fraExams->isEnabled());
  EXPECT_FALSE(f.cmdSave->isEnabled());
  EXPECT_FALSE(f.cmdPrint->isEnabled());
  EXPECT_EQ(grid->Cols(), 14);
  // The heading and one blank line.
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(cell(0, A::kRoutinePrice), "RoutinePrice");
  // A single letter is enough to enable the examinations, and emptying the box disables them
  // again.
  QTest::keyClicks(f.txtSname, "x");
  EXPECT_TRUE(f.fraExams->isEnabled());
  f.txtSname->clear();
  EXPECT_FALSE(f.fraExams->isEnabled());
}

// A walk-in's number typed into the last-name box takes that walk-in at once; a name opens the
// walk-in list, searching by last name.
TEST_F(AssessmentTest, AWalkInIsTakenByItsNumberAndANameOpensTheList) {
  gIsAllowWalkInEntry = true;
  frmAssessment& f = open();
  f.optType[0]->setChecked(true);
  QTest::keyClicks(f.txtSname, "W1003");
  QTest::keyClick(f.txtSname, Qt::Key_Return);
  EXPECT_EQ(f.txtHospNum->text(), "W1003");
  // A walk-in gets the word CASH where an in-patient has a number such as 240101.
  EXPECT_EQ(f.txtIdNum->text(), "CASH");
  EXPECT_EQ(f.txtSname->text(), "LIM");
  EXPECT_EQ(f.txtFname->text(), "ANGELA");
  EXPECT_TRUE(f.cmdSave->isEnabled());

  ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
  f.Unload();
  // The reference f is used again after this reopening, so the test relies on open() bringing back
  // the same form object.
  open();
  f.optType[0]->setChecked(true);
  QTest::keyClicks(f.txtSname, "CRUZ");
  ui::script().expectModal("frmPatientList", [](ui::Form& list) {
    EXPECT_EQ(list.windowTitle(), "Walk In Patients");
    auto* grid = list.findChild<ui::FlexGrid*>(QStringLiteral("grdTable"));
    ASSERT_NE(grid, nullptr);
    // The heading and one match, so Select can be clicked without choosing a row. A failed ASSERT
    // here leaves only the handler, not the test.
    ASSERT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 1), "W1002");
    list.findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
  });
  QTest::keyClick(f.txtSname, Qt::Key_Return);
  EXPECT_EQ(f.txtHospNum->text(), "W1002");
  EXPECT_EQ(f.txtFname->text(), "JOSE");
}

TEST_F(AssessmentTest, TheInPatientPickFillsTheHeaderLocksTheNameAndFindsTheStation) {
  frmAssessment& f = openInPatient();
  EXPECT_EQ(f.txtIdNum->text(), "240101");
  EXPECT_EQ(f.txtRoomClassID->text(), "C");
  EXPECT_EQ(f.txtRoomID->text(), "305");
  EXPECT_TRUE(f.txtSname->isReadOnly());
  EXPECT_TRUE(f.cmdSave->isEnabled());
  EXPECT_TRUE(f.fraExams->isEnabled());
  EXPECT_EQ(f.StationID, scalar("SELECT StationID FROM Build_file..tbcoroom WHERE RoomID = '305'").toString());
  EXPECT_EQ(f.Get_StationID("NO'SUCH"), "") << "quoted, and no room gives nothing";
}

TEST_F(AssessmentTest, TheCellWalkByKeys) {
  gIsMarkup = false;  // without the surcharge boxes the walk takes in the Type cell
  openInPatient();
  const double classC = rate("RateC", "1001");
  at(1, A::kDept);
  // Typed in small letters on purpose: the cell has to hold capitals.
  enter("pa");
  EXPECT_EQ(cell(1, A::kDept), "PA");
  EXPECT_EQ(cursor(), QPoint(1, A::kCode));
  enter("1001");
  EXPECT_EQ(cursor(), QPoint(1, A::kType));
  EXPECT_EQ(cell(1, A::kType), "ROUTINE");
  EXPECT_EQ(cell(1, A::kPrice), money(classC));
  EXPECT_EQ(cell(1, A::kRoutinePrice), money(classC));
  enter("r");
  EXPECT_EQ(cursor(), QPoint(1, A::kQuantity));
  EXPECT_EQ(cell(1, A::kQuantity), "1") << "a quantity starts from 1";
  // The typed 2 replaces the preset 1; were it appended, the amount would be that of 12.
  enter("2");
  EXPECT_EQ(cell(1, A::kAmount), money(2 * classC));
  EXPECT_EQ(cursor(), QPoint(2, A::kDept)) << "past the last cell: a new line";
  EXPECT_EQ(grid->Rows(), 3);

  // A doctor's fee: Code, then straight to the Amount the user types.
  enter("MD");
  EXPECT_EQ(cursor(), QPoint(2, A::kCode));
  enter("D0101");
  EXPECT_TRUE(cell(2, A::kParticular).startsWith("(PF) DR. "));
  // Type, price and quantity are all passed over, since the fee itself is typed.
  EXPECT_EQ(cursor(), QPoint(2, A::kAmount));
  enter("750");
  EXPECT_EQ(cell(2, A::kAmount), "750.00");
  EXPECT_EQ(cursor(), QPoint(3, A::kDept));

  // A supply from central supply's stock.
  enter("CS");
  enter("20001");
  enter("r");
  enter("3");
  EXPECT_EQ(cell(3, A::kAmount), money(3 * cell(3, A::kPrice).toDouble()));
  // The total takes in all three kinds of line: the exam at its rate, the typed fee and the stock
  // item.
  EXPECT_EQ(screen->txtGross->text(), grouped(2 * classC + 750 + 3 * cell(3, A::kPrice).toDouble()));

  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(cursor(), QPoint(3, A::kDept));
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(cursor(), QPoint(2, A::kDept));
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(cursor(), QPoint(3, A::kDept));
}

TEST_F(AssessmentTest, StockLimitsOnlyStockLines) {
  openInPatient();
  typeLine(1, "PA", "1001", "500");
  EXPECT_EQ(cell(1, A::kQuantity), "500") << "an exam has no stock";
  at(2, A::kDept);
  enter("MD");
  enter("D0101");
  // The 300 goes into Amount, not Quantity, which is why the quantity checked next is 1.
  enter("300");
  EXPECT_EQ(cell(2, A::kQuantity), "1") << "a doctor's fee counts once: no line saves a quantity of nothing";
  EXPECT_EQ(cell(2, A::kAmount), "300.00");
  const int onHand = scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = '20001' AND LocationID = '21'").toInt();
  ASSERT_GT(onHand, 0);
  // Exactly the stock on hand is still accepted. If 40 were on hand, 40 would pass here and 41
  // would be refused below.
  typeLine(3, "CS", "20001", QString::number(onHand));
  EXPECT_EQ(cell(3, A::kQuantity), QString::number(onHand));
  ui::script().expectMsgBox(QStringLiteral("Available stock on hand for this item is: (%1)\nPlease enter a quantity not greater than the stock on hand.")
                                .arg(onHand),
                            "Stock Limit", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  at(3, A::kQuantity);
  enter(QString::number(onHand + 1));
  // After the refusal the quantity is back at 1 and the cursor is on Code, not on the cell that
  // was refused.
  EXPECT_EQ(cell(3, A::kQuantity), "1");
  EXPECT_EQ(cursor(), QPoint(3, A::kCode));
}

TEST_F(AssessmentTest, ZeroStockIsRefusedWhileTheSwitchIsOn) {
  openInPatient();
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE INVENTORY..tbinvent SET OnHand = 0 WHERE ItemID = '20001' AND LocationID = '21'");
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse);
    gAllowZeroOnHand = refuse;
    const int row = 1;
    at(row, A::kDept);
    enter("CS");
    if (refuse)
      ui::script().expectMsgBoxPrefix("", ui::AppTitle(), ui::vbOK);
    enter("20001");
    if (refuse) {
      // The refusal clears the line from the department to the price, not just the code.
      for (int c = A::kDept; c <= A::kPrice; ++c) EXPECT_EQ(cell(row, c), "") << c;
    } else {
      EXPECT_EQ(cell(row, A::kCode), "20001");
    }
  }
}

TEST_F(AssessmentTest, TheTypeCellNeverChangesThePrice) {
  gIsMarkup = false;  // the Type cell is typed into only without the surcharge boxes
  gIsHolidayToday = true;
  // Ten per cent: an exam at 500 shows 550 as its price and keeps 500 as its routine price.
  gHolidayRate = 10;
  openInPatient();
  const double classC = rate("RateC", "1001");
  at(1, A::kDept);
  enter("PA");
  enter("1001");
  EXPECT_EQ(cell(1, A::kPrice), money(classC * 1.1)) << "holiday";
  EXPECT_EQ(cell(1, A::kRoutinePrice), money(classC));
  const struct {
    const char* typed;
    const char* type;
  } cases[] = {{"s", "STAT"}, {"r", "ROUTINE"}, {"S", "STAT"}};
  // Each pass enters the Type cell anew, which puts ROUTINE back, so no case depends on the one
  // before. The capital S shows that the case of the letter does not matter.
  for (const auto& c : cases) {
    at(1, A::kType);
    EXPECT_EQ(cell(1, A::kType), "ROUTINE") << "entering Type resets it";
    enter(c.typed);
    EXPECT_EQ(cell(1, A::kType), c.type) << c.typed;
    EXPECT_EQ(cell(1, A::kPrice), money(classC * 1.1)) << c.typed;
  }
}

TEST_F(AssessmentTest, ARefusedOrUnknownExamChangesNoPrice) {
  gIsHolidayToday = true;
  gHolidayRate = 10;
  openInPatient();
  at(1, A::kDept);
  enter("PA");
  enter("1001");
  EXPECT_EQ(cursor(), QPoint(1, A::kQuantity)) << "on a holiday the look-up ends on Type, the walk goes on past it";
  enter("1");
  const QString price = cell(1, A::kPrice);
  // A duplicate on the same line's next look-up, then a code nobody knows, on line 1.
  at(2, A::kDept);
  enter("PA");
  // One Return raises both messages, in this order, so both are queued before it.
  ui::script().expectMsgBox("Exam already selected.", "Assessment", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  ui::script().expectMsgBox("Invalid Code.", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  enter("1001");
  EXPECT_EQ(cell(2, A::kCode), "");
  EXPECT_EQ(cell(2, A::kPrice), "");
  EXPECT_EQ(cell(2, A::kRoutinePrice), "");
  EXPECT_EQ(cell(1, A::kPrice), price) << "no second holiday surcharge";
}

class SurchargeTest : public AssessmentTest {
 protected:
  // An exam at quantity 2 and a doctor's fee of 750.
  void twoLines() {
    // The switches are set before the screen opens, as in the first test, so that both surcharge
    // boxes are there to tick.
    gIsMarkup = true;
    gIsAllowMarkup = true;
    openInPatient();
    price = rate("RateC", "1001");
    typeLine(1, "PA", "1001", "2");
    at(2, A::kDept);
    // The fee is entered by hand because typeLine would end on a quantity.
    enter("MD");
    enter("D0101");
    enter("750");
  }
  // The exam's class C rate without surcharge, set by twoLines(); it is 0 until then.
  double price = 0;
};

// Either box alone adds 30 per cent and both together 50, not 60 or 69. At a rate of 100 the
// amount for two goes 260, 300, 260, 200. The cases run on one screen, so they also show that each
// change starts from the plain price and does not pile on the last one.
TEST_F(SurchargeTest, TheBoxesRewriteEveryPricedLineButTheTypedFee) {
  twoLines();
  const struct {
    bool stat, holiday;
    double factor;
    const char* type;
  } cases[] = {{true, false, 1.3, "STAT"}, {true, true, 1.5, "STAT"}, {false, true, 1.3, "ROUTINE"}, {false, false, 1.0, "ROUTINE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    screen->chkStat->setChecked(c.stat);
    screen->chkHoliday->setChecked(c.holiday);
    EXPECT_EQ(cell(1, A::kAmount), money(2 * price * c.factor));
    EXPECT_EQ(cell(1, A::kType), c.type);
    EXPECT_EQ(cell(2, A::kAmount), "750.00");
    // The fee's type follows the box even though its amount does not.
    EXPECT_EQ(cell(2, A::kType), c.type);
    EXPECT_EQ(screen->txtGross->text(), grouped(2 * price * c.factor + 750));
  }
}

TEST_F(SurchargeTest, TheTypeFollowsTheStatBoxAndSaveRefusesALineAgainstIt) {
  twoLines();
  screen->chkStat->setChecked(true);
  EXPECT_EQ(cell(1, A::kType), "STAT");
  EXPECT_EQ(cell(2, A::kType), "STAT") << "the doctor's fee keeps its amount, and is STAT all the same";
  for (const char* typed : {"r", "s"}) {
    at(1, A::kType);
    EXPECT_EQ(cursor(), QPoint(1, A::kQuantity)) << "the Type cell is passed on";
    at(1, A::kDept);
    // From the department, two steps to the right lead to Code and then Quantity.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(cursor(), QPoint(1, A::kQuantity)) << "the arrows pass over it";
    QTest::keyClicks(grid, typed);
    // The letter went to the quantity cell; Escape drops it, so nothing is committed.
    QTest::keyClick(grid, Qt::Key_Escape);
  }
  EXPECT_EQ(cell(1, A::kType), "STAT");
  EXPECT_EQ(cell(1, A::kAmount), money(2 * price * 1.3));
  // A Type that says otherwise than the amount is refused at Save, naming the line.
  grid->setTextMatrix(1, A::kType, "ROUTINE");
  screen->txtDoctor->setText("DR. REYES");
  const int saved = scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment").toInt();
  ui::script().expectMsgBox("Line 1 (1001): the type should be STAT. Please check your entry.", "Message", ui::vbOK,
                            ui::vbOKOnly | ui::vbInformation);
  screen->cmdSave->click();
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment").toInt(), saved) << "nothing written";
}

TEST_F(SurchargeTest, ALineCommittedUnderATickedBoxIsSurcharged) {
  twoLines();
  screen->chkStat->setChecked(true);
  typeLine(3, "PA", "1008", "3");
  // The price cell stays without surcharge and only the amount carries it: 3 at 100 gives 390.
  EXPECT_EQ(cell(3, A::kAmount), money(3 * cell(3, A::kPrice).toDouble() * 1.3));
}

TEST_F(SurchargeTest, AMarkUpTakesQuantityAndStaysUntilUnticked) {
  twoLines();
  screen->chkStatFee->setChecked(true);
  EXPECT_TRUE(screen->pctMarkup->isVisibleTo(screen));
  ui::FlexGrid& panel = *screen->grdMarkup;
  // The row is found by its percentage, not by position; -1 makes the assertion below fail if
  // there is no 20 per cent row.
  int row20 = -1;
  for (int r = 1; r < panel.Rows(); ++r)
    if (panel.TextMatrix(r, 2).toDouble() == 20) row20 = r;
  ASSERT_GT(row20, 0);
  // Emitting the signal by hand does not itself move the current row, so the row is set first.
  panel.setRow(row20);
  emit panel.cellClicked(row20, 2);
  EXPECT_FALSE(screen->pctMarkup->isVisibleTo(screen));
  // Two at 100 become 240: the mark-up applies to the price times the quantity.
  EXPECT_EQ(cell(1, A::kAmount), money(2 * price * 1.2));
  EXPECT_EQ(cell(2, A::kAmount), "750.00") << "the doctor's fee is kept";
  EXPECT_EQ(cell(3, A::kAmount), "") << "an empty line stays empty";
  EXPECT_EQ(screen->txtGross->text(), grouped(2 * price * 1.2 + 750));
  screen->chkStatFee->setChecked(false);
  EXPECT_EQ(cell(1, A::kAmount), money(2 * price));
  EXPECT_EQ(screen->txtGross->text(), grouped(2 * price + 750)) << "the total counts every line";
}

TEST_F(AssessmentTest, ClosingWithANameAsks) {
  frmAssessment& f = open();
  QTest::keyClicks(f.txtSname, "x");
  // No keeps the screen and its name, so the second click has to ask again. After Yes the screen
  // is unloaded and TearDown has nothing left to answer.
  ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbNo, ui::vbYesNo | ui::vbQuestion);
  f.cmdClose->click();
  EXPECT_TRUE(f.IsLoaded());
  ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  f.cmdClose->click();
  EXPECT_FALSE(f.IsLoaded());
}

}  // namespace
