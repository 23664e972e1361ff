// The charge rule held on the cash assessment: each line saves the quantity and amount its own
// state gives, however the cell was left and whatever boxes were clicked on the way.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "patients/frmCashWalkIn.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_edit_script.h"
#include "support/charge_screens.h"
#include "support/test_database.h"

namespace {

using namespace testsupport;
using A = frmAssessment;

class AssessmentRuleTest : public AppTest {
 protected:
  void TearDown() override {
    if (screen && screen->IsLoaded()) {
      if (!screen->txtSname->text().isEmpty()) ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
      screen->Unload();
    }
    gIsMarkup = false;
    gIsAllowMarkup = false;
    gIsHolidayToday = false;
    AppTest::TearDown();
  }
  // In-patient 240101 (class C) from the cash pick list.
  ChargeScreen open() { return OpenAssessmentScreen(screen); }
  // The saved lines: item, quantity, amount, Stat.
  QStringList saved() const { return SavedAssessmentLines(); }
  double rateC(const char* exam) const {
    return scalar(QStringLiteral("SELECT RateC FROM Build_File..tbcoKVDExam WHERE KVDExamID = '%1'").arg(QLatin1String(exam))).toDouble();
  }
  frmAssessment* screen = nullptr;
};

std::vector<Step> exam(const char* code, Leave leave = Leave::Enter) {
  return {edit(1, A::kDept, "PA"), edit(1, A::kCode, code, leave)};
}

TEST_F(AssessmentRuleTest, EditSequencesSaveWhatTheRuleGives) {
  const QString abg = QString::number(rateC("1001"), 'f', 2);
  const QString abg3 = QString::number(3 * rateC("1001"), 'f', 2);
  const QString abgStat = QString::number(rateC("1001") * 1.3, 'f', 2);
  const QString spiro = QString::number(rateC("1004"), 'f', 2);
  struct Case {
    const char* what;
    std::vector<Step> steps;
    QStringList rows;  // item quantity amount Stat
  };
  const std::vector<Case> cases = {
      {"looked up and saved without a quantity typed", exam("1001"), {"1001 1 " + abg + " N"}},
      {"quantity left by a click", exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "3", Leave::Click)},
       {"1001 3 " + abg3 + " N"}},
      {"quantity left by an arrow", exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "3", Leave::Arrow)},
       {"1001 3 " + abg3 + " N"}},
      {"quantity still open when Save is clicked", exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "3", Leave::Open)},
       {"1001 3 " + abg3 + " N"}},
      {"passing over the quantity keeps it", exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "3"), pass(1, A::kQuantity)},
       {"1001 3 " + abg3 + " N"}},
      {"a code retyped and left by a click is looked up",
       exam("1001") + std::vector<Step>{edit(1, A::kCode, "1004", Leave::Click)}, {"1004 1 " + spiro + " N"}},
      {"Stat, then the mark-up box ticked and unticked", exam("1001") + std::vector<Step>{stat(), markupFee(), markupFee()},
       {"1001 1 " + abgStat + " Y"}},
      {"Stat, then a mark-up picked", exam("1001") + std::vector<Step>{stat(), markupFee(), markup(10)},
       {"1001 1 " + abgStat + " Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChargeScreen s = open();
    s.play(c.steps);
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_EQ(saved(), c.rows);
  }
}

// A quantity of none charges none: the save asks for the quantity.
TEST_F(AssessmentRuleTest, SaveRefusesALineWithoutAQuantity) {
  const ChargeScreen s = open();
  s.play(exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "0")});
  ui::script().expectMsgBox("Please enter the quantity for the exam ARTERIAL BLOOD GAS (ABG).", "Assessment", ui::vbOK,
                            ui::vbExclamation);
  s.play(save());
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(saved(), QStringList());
}

// Under a ticked Stat box every line is STAT and every priced line takes the surcharge: the
// fixed-rate line's typed amount gives way to quantity x price x the boxes' percent; a doctor's
// fee, which has no price to recompute, keeps its amount. A holiday-priced exam counts as holiday.
TEST_F(AssessmentRuleTest, UnderTheStatBoxEveryLineIsStatAndEveryPricedLineSurcharged) {
  const auto at = [](double factor, const char* exam, double rate) {
    return QStringLiteral("%1 2 %2").arg(QLatin1String(exam), QString::number(2 * rate * factor, 'f', 2));
  };
  const double abg = rateC("1001"), oxygen = rateC("1015");
  const std::vector<Step> lines = {edit(1, A::kDept, "PA"),  edit(1, A::kCode, "1001"),    edit(1, A::kQuantity, "2"),
                                   edit(2, A::kDept, "PA"),  edit(2, A::kCode, "1015"),    edit(2, A::kQuantity, "2"),
                                   edit(2, A::kAmount, "450"), edit(3, A::kDept, "MD"),    edit(3, A::kCode, "D0101"),
                                   edit(3, A::kAmount, "750")};
  gHolidayRate = 30;
  PlayBoxCases(
      lines,
      {
          {"no box", false, {}, {at(1, "1001", abg) + " N", "1015 2 450.00 N", "D0101 1 750.00 N"}},
          {"Stat", false, {stat()}, {at(1.3, "1001", abg) + " Y", at(1.3, "1015", oxygen) + " Y", "D0101 1 750.00 Y"}},
          {"Stat and Holiday", false, {stat(), holiday()}, {at(1.5, "1001", abg) + " Y", at(1.5, "1015", oxygen) + " Y", "D0101 1 750.00 Y"}},
          {"Holiday alone", false, {holiday()}, {at(1.3, "1001", abg) + " N", at(1.3, "1015", oxygen) + " N", "D0101 1 750.00 N"}},
          {"a holiday, Stat", true, {stat()}, {at(1.5, "1001", abg) + " Y", at(1.5, "1015", oxygen) + " Y", "D0101 1 750.00 Y"}},
      },
      [this] { return open(); }, [this] { return saved(); });
}

// The assessment charges the quantity as typed: a part of a unit is that part of the price.
TEST_F(AssessmentRuleTest, TheQuantityCountsAsTyped) {
  const double abg = rateC("1001");
  for (const char* quantity : {"0.3", "0.5", "1.4", "2.5"}) {
    SCOPED_TRACE(quantity);
    const ChargeScreen s = open();
    s.play(exam("1001") + std::vector<Step>{edit(1, A::kQuantity, quantity)});
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    EXPECT_EQ(saved(), QStringList({QStringLiteral("1001 %1 %2 N").arg(QLatin1String(quantity),
                                                                       QString::number(QString(quantity).toDouble() * abg, 'f', 2))}));
  }
}

}  // namespace
