// An amount typed while Stat or Holiday is ticked, on each charge screen with the boxes (the
// in-patient and out-patient requests and the cash assessment): the line is charged quantity x
// price x the boxes' percent whatever was typed, as soon as the amount is left however it is
// left, and that is what the screen shows and the save writes. With no box ticked the typed
// amount stands.
// An amount typed with more places than the cent, on those screens and the receivable request:
// rounded once from the number typed, the same on the screen, in the save's check and in the row.
#include <QCheckBox>
#include <QLineEdit>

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
enum Col { Dept = 1, Code = 2, Price = 5, Qty = 6, Amount = 7 };  // the same on the four screens

struct Screen {
  const char* name;
  double oxygen;  // the price of the oxygen set-up (1015), a line whose amount may be typed
};
const Screen kInPatient{"InPatientRequest", 260};    // 240101, class C
const Screen kOutPatient{"OutPatientRequest", 200};  // visit 56002B
const Screen kAssessment{"Assessment", 260};         // 240101, class C
const Screen kReceivable{"ReceivableRequest", 0};    // admission 240110, late charges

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

// A charge screen opened on a patient charged nothing yet.
template <class Param>
class ScreenTest : public AppTest, public ::testing::WithParamInterface<std::tuple<const Screen*, const Param*>> {
 protected:
  void TearDown() override {
    if (assessment && assessment->IsLoaded()) {
      if (!assessment->txtSname->text().isEmpty()) ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
      assessment->Unload();
    }
    for (ui::Form* f : {static_cast<ui::Form*>(request), static_cast<ui::Form*>(outRequest), static_cast<ui::Form*>(receivable)})
      if (f && f->IsLoaded()) f->Unload();
    gIsMarkup = false;
    gIsAllowMarkup = false;
    AppTest::TearDown();
  }
  const Screen& screen() const { return *std::get<0>(this->GetParam()); }
  const Param& param() const { return *std::get<1>(this->GetParam()); }
  ChargeScreen open() {
    gIsMarkup = true;
    if (&screen() == &kInPatient) return OpenRequestScreen(request, QStringLiteral("240101"));
    if (&screen() == &kOutPatient) return OpenOutRequestScreen(outRequest, QStringLiteral("56002B"));
    if (&screen() == &kAssessment) return OpenAssessmentScreen(assessment);
    gIsMarkup = false;
    return OpenReceivableRequestScreen(receivable, QStringLiteral("240110"), QStringLiteral("I"));
  }
  QStringList saved() const {
    if (&screen() == &kInPatient) return SavedRequestLines(QStringLiteral("240101"));
    if (&screen() == &kOutPatient) return SavedRequestLines(QStringLiteral("56002B"));
    return SavedAssessmentLines();
  }
  // The saved line's Amount as a statement reads it.
  QVariant savedAmount(const QString& expression) const {
    if (&screen() == &kAssessment) return scalar("SELECT " + expression + " FROM BILLING..tbCashAssessment");
    const QString idNum = &screen() == &kInPatient ? "240101" : &screen() == &kOutPatient ? "56002B" : "240110";
    return scalar("SELECT " + expression + " FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '" + idNum + "' AND ItemID = '1015'");
  }
  QLineEdit* gross() const {
    if (request) return request->txtGross;
    if (outRequest) return outRequest->txtGross;
    if (assessment) return assessment->txtGross;
    return receivable->txtGross;
  }
  frmRequest* request = nullptr;
  frmOutRequest* outRequest = nullptr;
  frmAssessment* assessment = nullptr;
  frmReceivableRequest* receivable = nullptr;
};

using TypedAmountTest = ScreenTest<Case>;

TEST_P(TypedAmountTest, UnderATickedBoxTheRuleChargesTheLine) {
  const Case& c = param();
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

// Amounts typed with places beyond the cent: what the screen shows (the line and the total), the
// figure the save's check holds the line to, and what the row keeps. Money keeps an amount as
// typed where it holds it (four places); one with more places is kept as shown, so that no
// reader of the row rounds it a second time (200.67499 kept as 200.6750 would read 200.68). The
// cash assessment writes every typed amount as shown.
struct Decimals {
  const char* name;
  const char* typed;
  const char* shown;
  const char* kept;  // on the request screens
};
const Decimals kDecimals[] = {
    {"FiveDecimalsBelowTheHalf", "200.67499", "200.67", "200.6700"},
    {"SixDecimalsBelowTheHalf", "2.674999", "2.67", "2.6700"},
    {"HalfACentWhoseBinaryValueLiesBelow", "2.675", "2.68", "2.6750"},
    {"HalfACent", "200.675", "200.68", "200.6750"},
    {"HalfACentOnAWholeUnit", "1.005", "1.01", "1.0050"},
    {"HalfACentBelowOne", "0.125", "0.13", "0.1250"},
};

using TypedDecimalsTest = ScreenTest<Decimals>;

TEST_P(TypedDecimalsTest, AreRoundedOnceAlikeOnTheScreenInTheCheckAndInTheRow) {
  const Decimals& d = param();
  const ChargeScreen s = open();
  s.play({edit(1, Dept, "PA"), edit(1, Code, "1015")});
  // a free-rate exam's price is typed, below every amount typed here (the amount may not be lower)
  if (&screen() != &kAssessment) s.play(edit(1, Price, "0.1"));
  s.play({edit(1, Qty, "1"), edit(1, Amount, d.typed)});
  EXPECT_EQ(s.grid->DisplayText(1, Amount), d.shown);
  EXPECT_EQ(gross()->text(), d.shown);
  // the check passes the line: no refusal before the save's own message
  ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
  s.play(save());
  const QString kept = &screen() == &kAssessment ? QString(d.shown) + "00" : QString(d.kept);
  EXPECT_EQ(db::Currency::fromVariant(savedAmount("Amount")).toString(4), kept);
  EXPECT_EQ(savedAmount("CAST(CAST(Amount AS decimal(12, 2)) AS varchar(20))").toString(), d.shown) << "the row rounds to the figure shown";
}

INSTANTIATE_TEST_SUITE_P(Screens, TypedDecimalsTest,
                         ::testing::Combine(::testing::Values(&kInPatient, &kOutPatient, &kAssessment, &kReceivable), EachCase(kDecimals)),
                         [](const ::testing::TestParamInfo<std::tuple<const Screen*, const Decimals*>>& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param)->name;
                         });

}  // namespace
