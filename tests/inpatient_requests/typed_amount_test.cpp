// An amount typed while Stat or Holiday is ticked, on each charge screen with the boxes (the
// in-patient and out-patient requests and the cash assessment): the line is charged quantity x
// price x the boxes' percent whatever was typed, as soon as the amount is left however it is
// left, and that is what the screen shows and the save writes. With no box ticked the typed
// amount stands.
#include <QCheckBox>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/case_table.h"
#include "support/charge_edit_script.h"
#include "support/charge_screens.h"

namespace {

using namespace testsupport;
enum Col { Dept = 1, Code = 2, Qty = 6, Amount = 7 };  // the same on the three screens

struct Screen {
  const char* name;
  double oxygen;  // the price of the oxygen set-up (1015), a line whose amount may be typed
};
const Screen kInPatient{"InPatientRequest", 260};    // 240101, class C
const Screen kOutPatient{"OutPatientRequest", 200};  // visit 56002B
const Screen kAssessment{"Assessment", 260};         // 240101, class C

struct Case {
  const char* name;
  std::vector<Step> boxes;  // clicked before the amount is typed
  Leave leave;              // how the typed amount is left
  std::vector<Step> after;  // clicked after it
  double percent;           // the surcharge the saved line carries; < 0: the typed 500 stands
  bool stat;
};
const Case kCases[] = {
    {"StatAndHoliday", {stat(), holiday()}, Leave::Enter, {}, 50, true},
    {"StatAndHolidayLeftByAClick", {stat(), holiday()}, Leave::Click, {}, 50, true},
    {"StatAndHolidayLeftByTab", {stat(), holiday()}, Leave::Tab, {}, 50, true},
    {"StatAndHolidayStillOpenAtSave", {stat(), holiday()}, Leave::Open, {}, 50, true},
    {"StatAlone", {stat()}, Leave::Enter, {}, 30, true},
    {"HolidayAlone", {holiday()}, Leave::Enter, {}, 30, false},
    {"StatThenUntickedTheTypedAmountDoesNotComeBack", {stat()}, Leave::Enter, {stat()}, 0, false},
    {"HolidayThenStatToo", {holiday()}, Leave::Enter, {stat()}, 50, true},
    {"NoBoxTheTypedAmountStands", {}, Leave::Enter, {}, -1, false},
};

class TypedAmountTest : public AppTest, public ::testing::WithParamInterface<std::tuple<const Screen*, const Case*>> {
 protected:
  void TearDown() override {
    if (assessment && assessment->IsLoaded()) {
      if (!assessment->txtSname->text().isEmpty()) ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
      assessment->Unload();
    }
    if (request && request->IsLoaded()) request->Unload();
    if (outRequest && outRequest->IsLoaded()) outRequest->Unload();
    gIsMarkup = false;
    gIsAllowMarkup = false;
    AppTest::TearDown();
  }
  const Screen& screen() const { return *std::get<0>(GetParam()); }
  ChargeScreen open() {
    gIsMarkup = true;
    if (&screen() == &kInPatient) return OpenRequestScreen(request, QStringLiteral("240101"));
    if (&screen() == &kOutPatient) return OpenOutRequestScreen(outRequest, QStringLiteral("56002B"));
    return OpenAssessmentScreen(assessment);
  }
  QStringList saved() const {
    if (&screen() == &kInPatient) return SavedRequestLines(QStringLiteral("240101"));
    if (&screen() == &kOutPatient) return SavedRequestLines(QStringLiteral("56002B"));
    return SavedAssessmentLines();
  }
  frmRequest* request = nullptr;
  frmOutRequest* outRequest = nullptr;
  frmAssessment* assessment = nullptr;
};

TEST_P(TypedAmountTest, UnderATickedBoxTheRuleChargesTheLine) {
  const Case& c = *std::get<1>(GetParam());
  const ChargeScreen s = open();
  s.play({edit(1, Dept, "PA"), edit(1, Code, "1015"), edit(1, Qty, "3")});
  s.play(c.boxes);
  s.play(edit(1, Amount, "500", c.leave));
  const QString amount = c.percent < 0 ? QStringLiteral("500.00") : QString::number(3 * screen().oxygen * (1 + c.percent / 100), 'f', 2);
  if (c.leave != Leave::Open && c.after.empty()) {
    // (a typed amount that stands is shown as typed on the request screens)
    EXPECT_EQ(QString::number(db::LeadingNumber(s.grid->TextMatrix(1, Amount)), 'f', 2), amount) << "on the screen at once";
  }
  s.play(c.after);
  ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
  s.play(save());
  EXPECT_EQ(saved(), QStringList({"1015 3 " + amount + (c.stat ? " Y" : " N")}));
}

INSTANTIATE_TEST_SUITE_P(Screens, TypedAmountTest,
                         ::testing::Combine(::testing::Values(&kInPatient, &kOutPatient, &kAssessment), EachCase(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<const Screen*, const Case*>>& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param)->name;
                         });

}  // namespace
