// A doctor named on a line without his fee, on each request screen that charges doctors' fees (the
// in-patient, out-patient and receivable requests), by either road to him: his code on a line of
// department MD, or "MD" typed as the code of an exam line. Saved so, the line is refused for the
// fee with the same message by both roads; once the fee is typed as the price, the line is saved.
#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/case_table.h"
#include "support/charge_edit_script.h"
#include "support/charge_screens.h"

namespace {

using namespace testsupport;
enum Col { Dept = 1, Code = 2, Price = 5, Qty = 6, Amount = 7 };  // the same on the three screens

enum class Screen { InPatient, OutPatient, Receivable };
struct Road {
  const char* name;
  std::vector<Step> steps;  // the doctor D0103 named on line 1
};
const Road kRoads[] = {
    {"DoctorsCodeOnAnMdLine", {edit(1, Dept, "MD"), edit(1, Code, "D0103")}},
    {"MdTypedAsTheCode", {edit(1, Dept, "PA"), pick("D0103"), edit(1, Code, "MD")}},
};

class DoctorFeeTest : public AppTest, public ::testing::WithParamInterface<std::tuple<Screen, const Road*>> {
 protected:
  void TearDown() override {
    for (ui::Form* f : {static_cast<ui::Form*>(request), static_cast<ui::Form*>(outRequest), static_cast<ui::Form*>(receivable)})
      if (f && f->IsLoaded()) f->Unload();
    gIsMarkup = false;
    gIsAllowMarkup = false;
    AppTest::TearDown();
  }
  ChargeScreen open() {
    switch (std::get<0>(GetParam())) {
      case Screen::InPatient: return OpenRequestScreen(request, idNum());
      case Screen::OutPatient: return OpenOutRequestScreen(outRequest, idNum());
      case Screen::Receivable: break;
    }
    return OpenReceivableRequestScreen(receivable, idNum(), QStringLiteral("I"));
  }
  // An admission (class C), a registered visit, a billed admission taking late charges.
  QString idNum() const {
    switch (std::get<0>(GetParam())) {
      case Screen::InPatient: return QStringLiteral("240101");
      case Screen::OutPatient: return QStringLiteral("56002B");
      case Screen::Receivable: break;
    }
    return QStringLiteral("240110");
  }

  frmRequest* request = nullptr;
  frmOutRequest* outRequest = nullptr;
  frmReceivableRequest* receivable = nullptr;
};

TEST_P(DoctorFeeTest, WithoutTheFeeTheLineIsRefusedForItByEitherRoad) {
  const ChargeScreen s = open();
  s.play(std::get<1>(GetParam())->steps);
  ASSERT_EQ(s.grid->TextMatrix(1, Dept), "MD");
  ASSERT_EQ(s.grid->TextMatrix(1, Code), "D0103");
  ui::script().expectMsgBox("Line 1 (D0103): the doctor's fee is missing. Please enter the fee as the line's price.", "Message",
                            ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  s.play(save());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '" + idNum() + "' AND ItemID = 'D0103'").toInt(), 0);

  s.play({edit(1, Price, "800"), edit(1, Qty, "1")});
  EXPECT_EQ(s.grid->TextMatrix(1, Amount), "800.00");
  ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
  s.play(save());
  EXPECT_EQ(scalar("SELECT CAST(SUM(Amount) AS int) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '" + idNum() +
                   "' AND ItemID = 'D0103' AND RevenueID = 'MD'")
                .toInt(),
            800);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Screen, const Road*>>& info) {
  static const char* const kScreens[] = {"InPatient", "OutPatient", "Receivable"};
  return std::string(kScreens[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param)->name;
}

INSTANTIATE_TEST_SUITE_P(Screens, DoctorFeeTest,
                         ::testing::Combine(::testing::Values(Screen::InPatient, Screen::OutPatient, Screen::Receivable), EachCase(kRoads)),
                         caseName);

}  // namespace
