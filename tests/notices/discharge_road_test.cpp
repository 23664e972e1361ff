// The discharge-notice road: the notice list, then the clearance form for a valid choice, then
// the notices counted again. The two forms belong to the patients' subsystem; until they exist
// these tests stand in for them in the form table, holding only what the road relies on.
#include "notices_fixture.h"

namespace {

using noticetest::NoticeTest;

class DischargeListStandIn : public ui::Form {
 public:
  DischargeListStandIn() : ui::Form("frmDischargeNotice") {}
};
class ClearanceStandIn : public ui::Form {
 public:
  ClearanceStandIn() : ui::Form("frmClearPatient") {}
};

template <class F>
void standInFor(const char* name) {
  if (!ui::registeredFormNames().contains(name))
    ui::detail::registerForm(name, typeid(F), []() -> ui::Form* { return new F; });
}

class DischargeRoad : public NoticeTest {
 protected:
  void SetUp() override {
    standInFor<DischargeListStandIn>("frmDischargeNotice");
    standInFor<ClearanceStandIn>("frmClearPatient");
    NoticeTest::SetUp();
  }

  // The list answers with its result properties; the poll is off while it is up.
  void expectList(bool valid, const QString& idNum) {
    ui::script().expectModal("frmDischargeNotice", [valid, idNum](ui::Form& list) {
      EXPECT_FALSE(main().tmrNotice->isActive());
      list.setProperty("Valid", valid);
      list.setProperty("IDNum", idNum);
      list.Unload();
    });
  }
};

TEST_F(DischargeRoad, AValidChoiceOpensTheClearanceForThatAdmission) {
  addDischargeNotice("240102");
  main().tmrNotice_Timer();
  expectList(true, "240102");
  QString cleared;
  ui::script().expectModal("frmClearPatient", [&](ui::Form& clear) {
    cleared = clear.property("IDNum").toString();
    clearNotice(cleared);
    clear.Unload();
  });
  emit merlin()->DblClick();
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(cleared, "240102");
  // Counted again at once: no notice is left, so Merlin goes and the poll runs on.
  merlin()->FinishAll();
  EXPECT_FALSE(merlin()->Visible());
  EXPECT_FALSE(main().tmrMerlin->isActive());
  EXPECT_TRUE(main().tmrNotice->isActive());
}

TEST_F(DischargeRoad, MerlinLeadsThereOnlyWithTheRightOfItsButton) {
  addDischargeNotice("240102");
  main().tmrNotice_Timer();
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoUserRights SET EmployeeRights = '|1|2|3|5|6|7|8|9|10' WHERE EmployeeID = '1001'");
  ui::script().expectMsgBox("Access denied", ui::AppTitle(), ui::vbOK, ui::vbCritical);
  emit merlin()->DblClick();
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_FALSE(ui::formByName("frmDischargeNotice")->IsLoaded());
}

TEST_F(DischargeRoad, AChoiceThatIsNotValidSkipsTheClearance) {
  addDischargeNotice("240102");
  expectList(false, "240102");
  main().cmdMainMenu[0]->click();
  main().fltSubMenu[3]->click();  // Discharge Notice
  EXPECT_EQ(ui::script().pending(), 0);
  // The poll ran at once and found the notice still open.
  EXPECT_TRUE(main().tmrNotice->isActive());
  EXPECT_TRUE(main().tmrMerlin->isActive());
  EXPECT_EQ(merlin()->RequestLog().value(0), "Show");
}

TEST_F(DischargeRoad, AFailingFormDoesNotStopTheNoticePoll) {
  addDischargeNotice("240102");
  ui::script().expectModal("frmDischargeNotice", [](ui::Form& list) {
    list.Unload();
    throw db::DbError("database is locked", "Clinical_Area..sp_Pulmo_LoadDischargeNotice");
  });
  ui::script().expectMsgBoxPrefix("database is locked", ui::AppTitle(), ui::vbOK);
  main().cmdMainMenu[0]->click();
  main().fltSubMenu[3]->click();  // Discharge Notice
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_TRUE(main().tmrNotice->isActive());
  EXPECT_TRUE(main().tmrMerlin->isActive());
}

}  // namespace
