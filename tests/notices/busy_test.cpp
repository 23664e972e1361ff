// The polls while another workstation saves: they read what was committed without waiting.
#include <QElapsedTimer>

#include "notices_fixture.h"

namespace {

using noticetest::NoticeTest;
using noticetest::shown;

TEST_F(NoticeTest, PollsReadWhatWasCommittedWithoutWaitingForASave) {
  frmMainMenu& w = main();
  gIsAllowBonzi = false;
  gIsCommunicationButtonEnable = true;
  addPendingRequest("NC-000301");
  addDischargeNotice("240102");
  addLogBookRow("NR-000401", "PKG-PREOP");
  gConn->setBusyTimeout(5000);  // what a save waits
  // another program of the hospital clearing the nurses' tables (the workstation role may not)
  db::ConnectionPtr other = testsupport::OwnerConnection(*openSecondConnection());
  other->BeginTrans();
  other->Execute("DELETE FROM STATION..tbNurseCommunicationFile");
  other->Execute("DELETE FROM STATION..tbNurseDischargeNotice");
  other->Execute("DELETE FROM STATION..tbNurseLogBook");

  QElapsedTimer clock;
  clock.start();
  w.Timer1_Timer();
  w.tmrNotice_Timer();
  w.Timer7_Timer();
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(shown(w.Label1));
  EXPECT_TRUE(w.tmrMerlin->isActive());
  EXPECT_TRUE(shown(w.cmdPackage));
  EXPECT_TRUE(ui::script().messages().isEmpty());
  EXPECT_EQ(gConn->busyTimeout(), 5000);
  other->RollbackTrans();
}

}  // namespace
