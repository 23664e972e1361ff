// The charge rule held on the out-patient screen (the request screen's twin): Stat and the
// mark-up give one percent, whatever order they were clicked in, and the quantity keeps it.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "outpatient_requests/frmOutRequest.h"
#include "platform/db/connection.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_edit_script.h"
#include "support/test_database.h"

namespace {

using namespace testsupport;
enum Col { Dept = 1, Code = 2, Desc = 3, Qty = 6 };

class OutRequestRuleTest : public AppTest {
 protected:
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gIsMarkup = false;
    gIsAllowMarkup = false;
    AppTest::TearDown();
  }
  ChargeScreen openVisit() {
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbBillDailyBill");
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoMaster");
    gIsMarkup = true;
    gIsAllowMarkup = true;
    ui::Form& f = *ui::formByName(QStringLiteral("frmOutRequest"));
    f.setProperty("IdNumber", QStringLiteral("56002B"));
    f.setProperty("CashBasis", false);
    f.setProperty("CashOrNum", QString());
    f.setProperty("NurseCommnunication", false);
    f.setProperty("ShowListPatient", true);
    f.Show();
    screen = &ui::form<frmOutRequest>();
    return {screen->grdInput, screen->chkStat, screen->chkHoliday, screen->chkStatFee, screen->grdMarkup, screen->cmdSave, Desc};
  }
  QStringList saved() const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute("SELECT ItemID + ' ' + CAST(Quantity AS varchar) + ' ' + CAST(Amount AS varchar) + ' ' + "
                                           "Stat FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '56002B' ORDER BY RequestNum");
         !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).Text();
    return out;
  }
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

}  // namespace
