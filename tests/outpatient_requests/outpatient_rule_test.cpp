// The charge rule held on the out-patient screen (the request screen's twin): Stat and the
// mark-up give one percent, whatever order they were clicked in, and the quantity keeps it.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "outpatient_requests/frmOutRequest.h"
#include "platform/db/connection.h"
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
enum Col { Dept = 1, Code = 2, Desc = 3, Price = 5, Qty = 6, Amount = 7 };

class OutRequestRuleTest : public AppTest {
 protected:
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gIsHolidayToday = false;
    gIsMarkup = false;
    gIsAllowMarkup = false;
    AppTest::TearDown();
  }
  ChargeScreen openVisit() { return OpenOutRequestScreen(screen, QStringLiteral("56002B")); }
  QStringList saved() const { return SavedRequestLines(QStringLiteral("56002B")); }
  frmOutRequest* screen = nullptr;
};

std::vector<Step> exam(const char* code) { return {edit(1, Dept, "PA"), edit(1, Code, code)}; }

TEST_F(OutRequestRuleTest, EditSequencesSaveWhatTheRuleGives) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    QStringList rows;  // item quantity amount Stat (ABG 1200 and PEFR 350 for this visit)
  };
  const std::vector<Case> cases = {
      {"Stat, then a mark-up: Stat holds", exam("1001") + std::vector<Step>{stat(), markupFee(), markup(10)}, {"1001 1 1560.00 Y"}},
      {"Stat, a mark-up, then the quantity", exam("1001") + std::vector<Step>{stat(), markupFee(), markup(10), edit(1, Qty, "2")},
       {"1001 2 3120.00 Y"}},
      {"a mark-up, then the quantity", exam("1003") + std::vector<Step>{markupFee(), markup(20), edit(1, Qty, "2", Leave::Click)},
       {"1003 2 840.00 N"}},
      {"a mark-up taken off", exam("1003") + std::vector<Step>{markupFee(), markup(20), markupFee()}, {"1003 1 350.00 N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChargeScreen s = openVisit();
    s.play(c.steps);
    ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_EQ(saved(), c.rows);
  }
}

// Under a ticked Stat box every line is STAT and every priced line takes the surcharge: an exam,
// a free-rate exam whose amount was typed, a doctor's fee; an exam a holiday priced counts as
// holiday once.
TEST_F(OutRequestRuleTest, UnderTheStatBoxEveryLineIsStatAndEveryPricedLineSurcharged) {
  // ABG 1200, oxygen set-up (free rate) 200; a doctor's fee of 500.
  const std::vector<Step> lines = {edit(1, Dept, "PA"), edit(1, Code, "1001"), edit(1, Qty, "2"),   edit(2, Dept, "PA"),
                                   edit(2, Code, "1015"), edit(2, Qty, "2"),     edit(2, Amount, "450"), edit(3, Dept, "MD"),
                                   edit(3, Code, "D0101"), edit(3, Price, "500"), edit(3, Qty, "1")};
  PlayBoxCases(lines,
               {
                   {"no box", false, {}, {"1001 2 2400.00 N", "1015 2 450.00 N", "D0101 1 500.00 N"}},
                   {"Stat", false, {stat()}, {"1001 2 3120.00 Y", "1015 2 520.00 Y", "D0101 1 650.00 Y"}},
                   {"Stat and Holiday", false, {stat(), holiday()}, {"1001 2 3600.00 Y", "1015 2 600.00 Y", "D0101 1 750.00 Y"}},
                   {"a holiday, Stat", true, {stat()}, {"1001 2 3600.00 Y", "1015 2 600.00 Y", "D0101 1 650.00 Y"}},
               },
               [this] { return openVisit(); }, [this] { return saved(); });
}

// The out-patient screen counts as the request screen: a part below a half is none, refused.
TEST_F(OutRequestRuleTest, AQuantityBelowAHalfCountsNoneAndIsRefused) {
  const ChargeScreen s = openVisit();
  s.play(exam("1001") + std::vector<Step>{edit(1, Qty, "0.3")});
  EXPECT_EQ(screen->grdInput->TextMatrix(1, Amount), "0.00");
  ui::script().expectMsgBox("You cannot post zero amount. Please check your entry.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  s.play(save());
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(saved(), QStringList());
}

}  // namespace
