// The discharge-notice road: the notice list, then the clearance form for a valid choice, then
// the notices counted again. The road is the main window's: these tests stand in for the two forms
// of the patients' subsystem in the form table, holding only what the road relies on.
#include "notices_fixture.h"
#include "support/form_stand_in.h"
#include "support/test_database.h"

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

class DischargeRoad : public NoticeTest {
 protected:
  testsupport::FormStandIn<DischargeListStandIn> list_{"frmDischargeNotice"};
  testsupport::FormStandIn<ClearanceStandIn> clearance_{"frmClearPatient"};

  // The list answers with its result properties; the poll and Merlin are still while it is up.
  void expectList(bool valid, const QString& idNum) {
    ui::script().expectModal("frmDischargeNotice", [valid, idNum](ui::Form& list) {
      EXPECT_FALSE(main().tmrNotice->isActive());
      EXPECT_FALSE(main().tmrMerlin->isActive());
      EXPECT_FALSE(merlin()->Visible());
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
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoUserRights SET EmployeeRights = '|1|2|3|5|6|7|8|9|10' WHERE EmployeeID = '1001'");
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
  // Merlin was stilled for the list; the poll ran at once after it and found the notice still open.
  EXPECT_TRUE(main().tmrNotice->isActive());
  EXPECT_TRUE(main().tmrMerlin->isActive());
  EXPECT_EQ(merlin()->RequestLog().mid(0, 2), (QStringList{"Stop", "Hide"}));
  // Once he has gone, the next tick of his timer brings him back.
  merlin()->FinishAll();
  main().tmrMerlin_Timer();
  EXPECT_TRUE(merlin()->RequestLog().mid(2).contains("Show"));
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
