// The charge rule held on the request screen: a line saves the quantity and amount its own state
// gives, whatever keys, clicks and boxes led there.
#include <QCheckBox>
#include <QTest>

#include <random>

#include "core/charge_rule.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "inpatient_requests/frmRequest.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_edit_script.h"
#include "support/charge_screens.h"
#include "support/test_database.h"

namespace {

using namespace testsupport;
enum Col { Dept = 1, Code = 2, Desc = 3, Type = 4, Price = 5, Qty = 6, Amount = 7 };

// The rule itself, apart from any screen.
TEST(ChargeRule, OnePercentOntoTheBasePrice) {
  const db::Currency base = db::Currency::fromDouble(100);
  struct Case {
    const char* what;
    charges::Boxes boxes;
    bool markupLine;
    double holidayRate;
    const char* amount;  // for quantity 2
  } cases[] = {
      {"no box", {}, true, 0, "200.00"},
      {"Stat", {true, false, false, 0}, true, 0, "260.00"},
      {"Holiday", {false, true, false, 0}, true, 0, "260.00"},
      {"both: one rate of 50", {true, true, false, 0}, true, 0, "300.00"},
      {"mark-up 10", {false, false, true, 10}, true, 0, "220.00"},
      {"mark-up on a line it does not apply to", {false, false, true, 10}, false, 0, "200.00"},
      {"Stat over the mark-up", {true, false, true, 10}, true, 0, "260.00"},
      {"holiday-rate line", {}, true, 30, "260.00"},
      {"holiday-rate line, Holiday ticked: not twice", {false, true, false, 0}, true, 30, "260.00"},
      {"holiday-rate line, Stat ticked: both", {true, false, false, 0}, true, 30, "300.00"},
  };
  for (const Case& c : cases) {
    charges::Line line;
    line.priced = true;
    line.base = base;
    line.quantity = "2";
    line.takesMarkup = c.markupLine;
    line.holidayRate = c.holidayRate;
    EXPECT_EQ(charges::Amount(line, c.boxes).toString(2), c.amount) << c.what;
    EXPECT_FALSE(charges::Check(line, c.boxes, c.amount)) << c.what;
  }
}

TEST(ChargeRule, SaveRefusesLinesOffTheRule) {
  charges::Line line;
  line.priced = true;
  line.base = db::Currency::fromDouble(1560);
  line.quantity = "3";
  EXPECT_FALSE(charges::Check(line, {}, "4680.00"));
  EXPECT_EQ(charges::Check(line, {}, "1560.00"), charges::Fault::WrongAmount);
  line.typed = db::Currency::fromDouble(1560);
  EXPECT_FALSE(charges::Check(line, {}, "1560.00")) << "a standing typed amount";
  line.quantity = "";
  EXPECT_EQ(charges::Check(line, {}, "1560.00"), charges::Fault::NoQuantity);
  line.quantity = "0";
  EXPECT_EQ(charges::Check(line, {}, "1560.00"), charges::Fault::NoQuantity);
  line.priced = false;
  EXPECT_EQ(charges::Check(line, {}, "1560.00"), charges::Fault::NotLookedUp);
  EXPECT_EQ(charges::FaultText(charges::Fault::NotLookedUp, 2, "1004", {}),
            "Line 2 (1004): the code was not looked up. Please enter the code again.");
}

// The Type a line saves is the one its amount was computed with: under the boxes theirs, and a
// Type cell that says otherwise is refused at Save.
TEST(ChargeRule, TheTypeFollowsTheBoxesItsAmountWasComputedWith) {
  struct Case {
    const char* what;
    charges::Boxes boxes;
    bool takesSurcharge;
    const char* typed;  // the Type cell
    const char* type;   // what the line saves
  } cases[] = {
      {"Stat ticked", {true, false, false, 0, true}, true, "ROUTINE", "STAT"},
      {"Stat unticked", {false, false, false, 0, true}, true, "STAT", "ROUTINE"},
      {"Holiday alone is no Stat", {false, true, false, 0, true}, true, "STAT", "ROUTINE"},
      {"a line keeping its own amount is STAT all the same", {true, false, false, 0, true}, false, "ROUTINE", "STAT"},
      {"a line keeping its own amount, Stat unticked", {false, false, false, 0, true}, false, "STAT", "ROUTINE"},
      {"no boxes: the user's own priority", {false, false, false, 0, false}, true, "STAT", "STAT"},
  };
  for (const Case& c : cases) {
    charges::Line line;
    line.priced = true;
    line.base = db::Currency::fromDouble(100);
    line.quantity = "1";
    line.takesSurcharge = c.takesSurcharge;
    line.type = c.typed;
    EXPECT_EQ(charges::Type(line, c.boxes), c.type) << c.what;
    const QString amount = charges::Amount(line, c.boxes).toString(2);
    EXPECT_EQ(charges::Check(line, c.boxes, amount),
              c.typed == QString(c.type) ? std::nullopt : std::optional(charges::Fault::WrongType))
        << c.what;
    line.type = c.type;
    EXPECT_FALSE(charges::Check(line, c.boxes, amount)) << c.what;
  }
  EXPECT_EQ(charges::FaultText(charges::Fault::WrongType, 1, "1001", {}, "STAT"),
            "Line 1 (1001): the type should be STAT. Please check your entry.");
}

// Each screen counts a quantity its own way: the request screens in whole units (halves to the
// even number, none or fewer one, a part below a half none), the assessment and the older
// receivable entry as typed.
TEST(ChargeRule, EachScreenCountsTheQuantityItsOwnWay) {
  using S = charges::Screen;
  const S wholeUnits[] = {S::InPatientRequest, S::OutPatientRequest, S::ReceivableRequest};
  const S asTyped[] = {S::Assessment, S::ReceivableEntry};
  struct Case {
    const char* typed;
    double whole, typedCount;
    const char* wholeAmount;  // at 1200.00
  } cases[] = {
      {"0.3", 0, 0.3, "0.00"},   {"0.5", 0, 0.5, "0.00"},   {"0.6", 1, 0.6, "1200.00"}, {"1.4", 1, 1.4, "1200.00"},
      {"1.5", 2, 1.5, "2400.00"}, {"2.5", 2, 2.5, "2400.00"}, {"3.5", 4, 3.5, "4800.00"}, {"3", 3, 3, "3600.00"},
      {"0", 1, 0, "1200.00"},     {"-2", 1, -2, "1200.00"},   {"", 1, 0, "1200.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    charges::Line line;
    line.priced = true;
    line.base = db::Currency::fromDouble(1200);
    line.quantity = c.typed;
    for (S s : wholeUnits) {
      EXPECT_EQ(charges::CountedQuantity(QString(c.typed), s), c.whole);
      line.screen = s;
      EXPECT_EQ(charges::Amount(line, {}).toString(2), c.wholeAmount);
    }
    for (S s : asTyped) {
      EXPECT_EQ(charges::CountedQuantity(QString(c.typed), s), c.typedCount);
      line.screen = s;
      EXPECT_EQ(charges::Amount(line, {}), db::Currency::fromDouble(1200 * c.typedCount).round(2));
    }
  }
}

// A box recomputes every line with a price of its own, a typed amount giving way; a line without
// one (a doctor's fee typed as its amount) keeps its amount, a recompute would make it 0.00.
TEST(ChargeRule, ATypedAmountGivesWayOnlyOnALineWithAPriceOfItsOwn) {
  charges::Line line;
  line.priced = true;
  line.base = db::Currency::fromDouble(200);
  line.quantity = "2";
  line.typed = db::Currency::fromDouble(450);
  EXPECT_TRUE(charges::GivesWay(line)) << "a fixed-rate line";
  line.takesSurcharge = false;
  EXPECT_FALSE(charges::GivesWay(line)) << "a doctor's fee without a price";
  line.takesSurcharge = true;
  line.base = db::Currency();
  EXPECT_FALSE(charges::GivesWay(line)) << "no price to recompute from";
}

// A typed amount stands only while neither Stat nor Holiday is ticked, or on a line without a
// price of its own; the mark-up box alone leaves it standing.
TEST(ChargeRule, ATypedAmountStandsOnlyWithNoSurchargeBoxTicked) {
  struct Case {
    const char* what;
    charges::Boxes boxes;
    bool ownPrice;
    const char* amount;  // price 200, quantity 3, 500 typed
  } cases[] = {
      {"no box", {}, true, "500.00"},
      {"the mark-up box alone", {false, false, true, 10, true}, true, "500.00"},
      {"Stat", {true, false, false, 0, true}, true, "780.00"},
      {"Holiday", {false, true, false, 0, true}, true, "780.00"},
      {"Stat and Holiday", {true, true, false, 0, true}, true, "900.00"},
      {"Stat over a mark-up", {true, false, true, 10, true}, true, "780.00"},
      {"Stat and Holiday, a doctor's fee without a price", {true, true, false, 0, true}, false, "500.00"},
  };
  for (const Case& c : cases) {
    charges::Line line;
    line.priced = true;
    line.base = db::Currency::fromDouble(c.ownPrice ? 200 : 0);
    line.quantity = "3";
    line.takesMarkup = true;
    line.typed = db::Currency::fromDouble(500);
    line.type = charges::Type(line, c.boxes);
    EXPECT_EQ(charges::TypedStands(line, c.boxes), QString(c.amount) == "500.00") << c.what;
    EXPECT_EQ(charges::Amount(line, c.boxes).toString(2), c.amount) << c.what;
    EXPECT_FALSE(charges::Check(line, c.boxes, c.amount)) << c.what;
    if (QString(c.amount) != "500.00") {
      EXPECT_EQ(charges::Check(line, c.boxes, "500.00"), charges::Fault::WrongAmount) << c.what;
    }
  }
}

// A doctor named on a line whose fee was never typed is refused for the fee, not for its code.
TEST(ChargeRule, ADoctorWithoutTheFeeIsRefusedForTheFee) {
  charges::Line line;
  line.quantity = "1";
  line.feeAwaited = true;
  EXPECT_EQ(charges::Check(line, {}, ""), charges::Fault::NoFee);
  EXPECT_EQ(charges::FaultText(charges::Fault::NoFee, 1, "D0101", {}),
            "Line 1 (D0101): the doctor's fee is missing. Please enter the fee as the line's price.");
  line.feeAwaited = false;
  EXPECT_EQ(charges::Check(line, {}, ""), charges::Fault::NotLookedUp);
}

class RequestRuleTest : public AppTest {
 protected:
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gIsHolidayToday = false;
    AppTest::TearDown();
  }
  // Each sequence starts on a patient charged nothing today.
  ChargeScreen open(const QString& patient = QStringLiteral("240101")) { return OpenRequestScreen(screen, patient); }
  // The saved lines: item, quantity, amount, Stat.
  QStringList saved(const QString& patient = QStringLiteral("240101")) const { return SavedRequestLines(patient); }
  frmRequest* screen = nullptr;
};

// A line typed from its department on, the code by Enter.
std::vector<Step> line(int row, const char* code, const char* quantity = nullptr, Leave leave = Leave::Enter) {
  std::vector<Step> steps = {edit(row, Dept, "PA"), edit(row, Code, code)};
  if (quantity) steps.push_back(edit(row, Qty, quantity, leave));
  return steps;
}

TEST_F(RequestRuleTest, EditSequencesSaveWhatTheRuleGives) {
  // A doctor's-fee department's own exam: a reading fee (the special admissions' rate F 500).
  testsupport::OwnerConnection(*gConn)->Execute("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam, RevenueID, RateA, RateF, FixRate, Status) "
                                                 "VALUES ('RF01', 'READING FEE', 'MD', 800, 500, 'Y', 'A')");
  struct Case {
    const char* what;
    bool holidayToday;
    std::vector<Step> steps;
    QStringList rows;  // item quantity amount Stat
    const char* patient = "240101";
  };
  const auto md = [](int row, const char* code) { return std::vector<Step>{edit(row, Dept, "MD"), edit(row, Code, code)}; };
  const Case cases[] = {
      {"typed amount, then the quantity: STAT still applies", false,
       line(1, "1015", "1") + std::vector<Step>{edit(1, Price, "100"), stat(), edit(1, Amount, "150"), edit(1, Qty, "2")},
       {"1015 2 260.00 Y"}},
      {"holiday rate, then the Holiday box: not charged twice", true, line(1, "1001") + std::vector<Step>{holiday()},
       {"1001 1 2028.00 N"}},
      {"quantity left by a click", false, line(1, "1001", "3", Leave::Click), {"1001 3 4680.00 N"}},
      {"quantity left by an arrow", false, line(1, "1001", "3", Leave::Arrow), {"1001 3 4680.00 N"}},
      {"quantity left by Tab", false, line(1, "1001", "3", Leave::Tab), {"1001 3 4680.00 N"}},
      {"quantity still being typed when Save is clicked", false, line(1, "1001", "2", Leave::Open), {"1001 2 3120.00 N"}},
      {"passing over the quantity changes nothing", false, line(1, "1001", "3") + std::vector<Step>{pass(1, Qty)},
       {"1001 3 4680.00 N"}},
      {"Stat ticked and unticked", false, line(1, "1001", "2") + std::vector<Step>{stat(), stat()}, {"1001 2 3120.00 N"}},
      {"a line added while Stat is ticked", false, std::vector<Step>{stat()} + line(1, "1001", "2"), {"1001 2 4056.00 Y"}},
      {"mark-up, then the quantity", false, line(1, "1001") + std::vector<Step>{markupFee(), markup(10), edit(1, Qty, "2")},
       {"1001 2 3432.00 N"}},
      {"mark-up picked under Stat: Stat stays", false, line(1, "1001") + std::vector<Step>{stat(), markupFee(), markup(10)},
       {"1001 1 2028.00 Y"}},
      {"mark-up taken off under Stat: Stat stays", false,
       line(1, "1001") + std::vector<Step>{stat(), markupFee(), markup(10), markupFee()}, {"1001 1 2028.00 Y"}},
      // The look-ups a committed code starts: an exact code opens no pick list, anything else one.
      {"an MD exam by its exact code: its rate, no pick list", false, md(1, "RF01") + std::vector<Step>{edit(1, Qty, "2")},
       {"RF01 2 1600.00 N"}},
      {"an MD exam for a special admission: rate F, Stat on it", false, md(1, "RF01") + std::vector<Step>{stat()},
       {"RF01 1 650.00 Y"}, "240103"},
      {"an MD exam another line holds: refused, then a doctor's fee", false,
       md(1, "RF01") + std::vector<Step>{edit(2, Dept, "MD"), says("Exam already selected.", "Assessment"),
                                         says("Invalid Code.", ui::AppTitle()), edit(2, Code, "rf01"), edit(2, Code, "D0101"),
                                         edit(2, Price, "500"), edit(2, Qty, "2", Leave::Click)},
       {"RF01 1 800.00 N", "D0101 2 1000.00 N"}},
      {"an MD code neither an exam nor a doctor: the doctor listing left, both refusals, then a doctor's fee", false,
       std::vector<Step>{edit(1, Dept, "MD"), pick(""), says("Invalid Doctor!", "Invalid Code"), says("Invalid Code.", ui::AppTitle()),
                         edit(1, Code, "ZZZ"), edit(1, Code, "D0101"), edit(1, Price, "500"), edit(1, Qty, "1")},
       {"D0101 1 500.00 N"}},
      {"an MD line by part of a doctor's name: the doctor listing once", false,
       std::vector<Step>{edit(1, Dept, "MD"), pick("D0103"), edit(1, Code, "O"), edit(1, Price, "1000"), edit(1, Qty, "2")},
       {"D0103 2 2000.00 N"}},
      {"a code another line holds: refused, then the exam listing once", false,
       line(1, "1001") + std::vector<Step>{edit(2, Dept, "PA"), says("You have already entered that item.", "Message"), pick("1003"),
                                           edit(2, Code, "1001"), edit(2, Qty, "2", Leave::Tab)},
       {"1001 1 1560.00 N", "1003 2 910.00 N"}},
      // The Type cell follows the boxes: it cannot be set against them.
      {"Stat ticked, the Type cell set to ROUTINE: the line stays STAT", false,
       line(1, "1001") + std::vector<Step>{stat(), edit(1, Type, "R"), edit(1, Type, "R", Leave::Tab)}, {"1001 1 2028.00 Y"}},
      {"Stat unticked, the Type cell set to STAT: the line stays ROUTINE", false,
       line(1, "1001") + std::vector<Step>{edit(1, Type, "S"), edit(1, Type, "S", Leave::Click)}, {"1001 1 1560.00 N"}},
      // Enter on the code and the quantity as they stand changes nothing; another code does.
      {"a typed amount stands through Enter on the same code and quantity", false,
       line(1, "1015", "1") + std::vector<Step>{edit(1, Price, "320"), edit(1, Amount, "500"), edit(1, Code, "1015"),
                                                edit(1, Qty, "1"), edit(1, Dept, "PA"), edit(1, Code, "1015", Leave::Tab)},
       {"1015 1 500.00 N"}},
      {"an amount typed under Stat gives way at once, and Enter on the same code keeps the rule's", false,
       line(1, "1015", "1") + std::vector<Step>{edit(1, Price, "320"), stat(), edit(1, Amount, "500"), edit(1, Code, "1015"),
                                                edit(1, Qty, "1"), edit(1, Dept, "PA"), edit(1, Code, "1015", Leave::Tab)},
       {"1015 1 416.00 Y"}},
      {"a typed amount goes with a changed quantity", false,
       line(1, "1015", "1") + std::vector<Step>{edit(1, Price, "320"), stat(), edit(1, Amount, "500"), edit(1, Qty, "2")},
       {"1015 2 832.00 Y"}},
      {"exam and equipment codes not found: the item's message, not the doctor's", false,
       std::vector<Step>{edit(1, Dept, "PA"), pick(""), says("Item Code does not exist.", "Message"), edit(1, Code, "ZZZ"),
                         edit(1, Dept, "PA"), edit(1, Code, "1008"), edit(2, Dept, "EQ"), pick(""),
                         says("Item Code does not exist.", "Message"), edit(2, Code, "ZZZ"), edit(2, Dept, "EQ"), edit(2, Code, "EQ01")},
       {"1008 1 195.00 N", "EQ01 1 450.00 N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gIsHolidayToday = c.holidayToday;
    const ChargeScreen s = open(c.patient);
    s.play(c.steps);
    ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_EQ(saved(c.patient), c.rows);
    gIsHolidayToday = false;
  }
}

// Under a ticked Stat box every line is STAT and every priced line takes the surcharge, a
// fixed-rate line's typed amount and a doctor's fee included; the holiday rate that priced an
// exam counts as the holiday, once.
TEST_F(RequestRuleTest, UnderTheStatBoxEveryLineIsStatAndEveryPricedLineSurcharged) {
  // Class C: ABG 1560, oxygen set-up (free rate) 260; a doctor's fee of 500.
  const std::vector<Step> lines = line(1, "1001", "2") + line(2, "1015", "2") +
                                  std::vector<Step>{edit(2, Amount, "450"), edit(3, Dept, "MD"), edit(3, Code, "D0101"),
                                                    edit(3, Price, "500"), edit(3, Qty, "1")};
  PlayBoxCases(lines,
               {
                   {"no box", false, {}, {"1001 2 3120.00 N", "1015 2 450.00 N", "D0101 1 500.00 N"}},
                   {"Stat", false, {stat()}, {"1001 2 4056.00 Y", "1015 2 676.00 Y", "D0101 1 650.00 Y"}},
                   {"Stat and Holiday", false, {stat(), holiday()}, {"1001 2 4680.00 Y", "1015 2 780.00 Y", "D0101 1 750.00 Y"}},
                   {"Holiday alone", false, {holiday()}, {"1001 2 4056.00 N", "1015 2 676.00 N", "D0101 1 650.00 N"}},
                   {"a holiday, Stat", true, {stat()}, {"1001 2 4680.00 Y", "1015 2 780.00 Y", "D0101 1 650.00 Y"}},
                   {"Stat ticked and unticked", false, {stat(), stat()}, {"1001 2 3120.00 N", "1015 2 520.00 N", "D0101 1 500.00 N"}},
               },
               [this] { return open(); }, [this] { return saved(); });
}

// A quantity above none but below a half counts none: the line comes to 0.00 and is refused.
TEST_F(RequestRuleTest, AQuantityBelowAHalfCountsNoneAndIsRefused) {
  const ChargeScreen s = open();
  s.play(line(1, "1001", "0.3"));
  EXPECT_EQ(screen->grdInput->TextMatrix(1, Qty), "0.3") << "as typed: it counts none";
  EXPECT_EQ(screen->grdInput->TextMatrix(1, Amount), "0.00");
  ui::script().expectMsgBox("You cannot post zero amount. Please check your entry.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  s.play(save());
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(saved(), QStringList());
}

TEST_F(RequestRuleTest, SaveRefusesALineWhoseCodeWasNotLookedUp) {
  const ChargeScreen s = open();
  s.play(line(1, "1001", "2"));
  // A code typed over a priced line but never looked up: the old price does not go with it.
  screen->grdInput->setTextMatrix(1, Code, "1004");
  ui::script().expectMsgBox("Line 1 (1004): the code was not looked up. Please enter the code again.", "Message", ui::vbOK,
                            ui::vbOKOnly | ui::vbInformation);
  s.play(save());
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(saved(), QStringList());
}

// Left and Right walk the line's open cells as Tab does: under the surcharge boxes Type is the
// rule's, so from Code the next open cell is the quantity, not the description or back to Dept.
TEST_F(RequestRuleTest, TheArrowsReachEveryOpenCellOfTheLine) {
  const ChargeScreen s = open();
  s.play(line(1, "1015", "1"));  // a free-rate line: its price and amount are open too
  screen->grdInput->setFocus();
  screen->grdInput->setRow(1);
  screen->grdInput->setCol(Dept);
  QList<int> right, tab;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(screen->grdInput, Qt::Key_Right);
    right << screen->grdInput->Col();
  }
  EXPECT_EQ(right, QList<int>({Code, Price, Qty, Amount, Amount})) << "stops at the line's end";
  screen->grdInput->setCol(Dept);
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(screen->grdInput, Qt::Key_Tab);
    tab << screen->grdInput->Col();
  }
  EXPECT_EQ(tab, right.mid(0, 4));
  QTest::keyClick(screen->grdInput, Qt::Key_Left);
  EXPECT_EQ(screen->grdInput->Col(), Qty);
  EXPECT_EQ(screen->grdInput->Row(), 1);
}

// A few hundred random edit sequences on a request: every line saved equals the rule applied to
// its saved state and the boxes at the save.
TEST_F(RequestRuleTest, RandomEditSequencesSaveByTheRule) {
  const unsigned seed = 20261213;
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  const auto rateC = [&](const QString& code) {
    return db::Currency::fromDouble(scalar("SELECT RateC FROM Build_File..tbcoKVDExam WHERE KVDExamID = '" + code + "'").toDouble());
  };
  const QStringList rowCodes[3] = {{}, {"1001", "1008"}, {"1003", "1015"}};
  const Leave leaves[] = {Leave::Enter, Leave::Tab, Leave::Arrow, Leave::Click};
  const double percents[] = {10, 20, 30, 50};

  for (int sequence = 0; sequence < 200; ++sequence) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence));
    const ChargeScreen s = open();
    // The model: what each line must save.
    struct Model {
      QString code;
      QString price;  // as last typed
      int quantity = 1;
      db::Currency base;
      std::optional<db::Currency> typed;
    } lines[3];
    bool statOn = false, holidayOn = false, feeOn = false;
    double percent = 0;
    const auto retake = [&] {
      for (Model& m : lines) m.typed.reset();
    };
    for (int r = 1; r <= 2; ++r) {
      lines[r].code = rowCodes[r][pick(2)];
      lines[r].base = rateC(lines[r].code);
      s.play(line(r, lines[r].code.toLatin1().constData()));
    }
    const int steps = 3 + pick(6);
    for (int i = 0; i < steps; ++i) {
      const int r = 1 + pick(2);
      Model& m = lines[r];
      const Leave leave = leaves[pick(4)];
      // Only a changed text is a change, however the cell is left.
      const auto commits = [&](const QString& before, const QString& typed) { return typed != before; };
      switch (pick(9)) {
        case 0: {  // a code, typed and left any way: looked up afresh
          const QString code = rowCodes[r][pick(2)];
          if (commits(m.code, code)) {
            m = Model{code, {}, 1, rateC(code), std::nullopt};
          }
          s.play(edit(r, Code, code, leave));
          break;
        }
        case 1: {
          const int quantity = 1 + pick(4);
          if (commits(QString::number(m.quantity), QString::number(quantity))) {
            m.quantity = quantity;
            m.typed.reset();
          }
          s.play(edit(r, Qty, QString::number(quantity), leave));
          break;
        }
        case 2:
          s.play(pass(r, pick(2) ? Qty : Amount));
          break;
        case 3:
          statOn = !statOn;
          retake();
          s.play(stat());
          break;
        case 4:
          holidayOn = !holidayOn;
          retake();
          s.play(holiday());
          break;
        case 5:
          if (feeOn) {
            percent = 0;
            retake();
          }
          feeOn = !feeOn;
          s.play(markupFee());
          break;
        case 6:
          if (!feeOn) break;
          percent = percents[pick(4)];
          retake();
          s.play(markup(percent));
          break;
        case 7: {  // a free-rate line's own price and amount
          if (m.code != "1015") break;
          const QString price = QString::number(100 + 50 * pick(10));
          if (commits(m.price, price)) {
            m.price = price;
            m.base = db::Currency::fromDouble(price.toDouble());
            m.typed.reset();
          }
          s.play(edit(r, Price, price, leave));
          if (pick(2)) {
            m.typed = db::Currency::fromDouble(5000);
            s.play(edit(r, Amount, "5000", Leave::Enter));
          }
          break;
        }
        case 8:  // the Type cell, which follows the boxes: changes nothing
          s.play(edit(r, Type, pick(2) ? "S" : "R", leave));
          break;
      }
    }
    ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    ASSERT_FALSE(screen->IsLoaded()) << "the save was refused";
    const charges::Boxes boxes{statOn, holidayOn, feeOn, percent, true};
    QStringList expected;
    for (int r = 1; r <= 2; ++r) {
      charges::Line l;
      l.priced = true;
      l.base = lines[r].base;
      l.quantity = QString::number(lines[r].quantity);
      l.takesMarkup = true;
      l.typed = lines[r].typed;
      // The flag as the rule gives it for the amount: the Type cell's own text plays no part.
      l.type = pick(2) ? charges::kStat : charges::kRoutine;
      expected << lines[r].code + ' ' + l.quantity + ' ' + charges::Amount(l, boxes).toString(2) +
                      (charges::Type(l, boxes) == charges::kStat ? " Y" : " N");
    }
    ASSERT_EQ(saved(), expected);
  }
}

}  // namespace
