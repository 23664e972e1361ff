// The charge rule held on the cash assessment: each line saves the quantity and amount its own
// state gives, however the cell was left and whatever boxes were clicked on the way.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "patients/frmCashWalkIn.h"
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
    AppTest::TearDown();
  }
  // In-patient 240101 (class C) from the cash pick list.
  ChargeScreen open() {
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbCashAssessment");
    gIsMarkup = true;
    gIsAllowMarkup = true;
    ui::formByName(QStringLiteral("frmAssessment"))->Show();
    screen = &ui::form<frmAssessment>();
    screen->optType[2]->setChecked(true);
    QTest::keyClicks(screen->txtSname, "dela");
    ui::script().expectModal("frmCashWalkIn", [](ui::Form& form) {
      auto& list = static_cast<frmCashWalkIn&>(form);
      for (int r = 1; r < list.MSHflexCash->Rows(); ++r)
        if (list.MSHflexCash->TextMatrix(r, 2) == "240101") list.MSHflexCash->setRow(r);
      list.cmdOK->click();
    });
    QTest::keyClick(screen->txtSname, Qt::Key_Return);
    return {screen->grdTable, screen->chkStat, screen->chkHoliday, screen->chkStatFee, screen->grdMarkup, screen->cmdSave, A::kParticular};
  }
  // The saved lines: item, quantity, amount, Stat.
  QStringList saved() const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute("SELECT ItemID || ' ' || CAST(Quantity AS varchar) || ' ' || CAST(Amount AS varchar) || ' ' || "
                                           "Stat FROM BILLING..tbCashAssessment ORDER BY ItemID");
         !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).Text();
    return out;
  }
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

TEST_F(AssessmentRuleTest, SaveRefusesALineWithoutAQuantity) {
  const ChargeScreen s = open();
  s.play(exam("1001") + std::vector<Step>{edit(1, A::kQuantity, "0")});
  ui::script().expectMsgBox("Line 1 (1001): the quantity is missing. Please enter the quantity.", "Message", ui::vbOK,
                            ui::vbOKOnly | ui::vbInformation);
  s.play(save());
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(saved(), QStringList());
}

}  // namespace
