// Leaving the program: Quit Application, the close box, and the logout that unloading runs.
#include <gtest/gtest.h>

#include <QApplication>

#include "main_window_fixture.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::expectHandOver;

// Drives each way out of the main window and checks what it leaves behind: the window's state, the
// login row and the remarks. Each test queues its answer to the exit question before the click or
// close() that raises it. A No, or another window that refuses to unload, leaves the user signed
// in. A Yes that goes through closes the login row and puts the exit remark last.
void expectExitQuestion(int answer) {
  ui::script().expectMsgBox("Are you sure you want to exit the program?", "Message", answer, ui::vbYesNo | ui::vbQuestion);
}

// A window that refuses to close while it holds unsaved work.
class BusyForm : public ui::Form {
 public:
  BusyForm() : ui::Form("BusyForm") {}
  bool busy = true;

 protected:
  // Passing busy back through cancel vetoes the unload, so a test lifts the refusal by clearing
  // the flag.
  void Form_Unload(bool& cancel) override { cancel = busy; }
};

TEST_F(MainWindowTest, QuitAnsweredNoKeepsTheUserSignedIn) {
  // Seeds a remark, so the last check can tell an untouched row from one that gained an exit
  // entry.
  gLogFile().Update_LogFile(gEmployeeCode, "Open Request Entry Form; ");
  expectExitQuestion(ui::vbNo);
  clickSubMenu(4, 0);
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().fltSubMenu[0]->isEnabled());
  EXPECT_TRUE(loginRowOpen());
  EXPECT_EQ(loginRemarks(), testsupport::StoredAppends({"Open Request Entry Form; "}));
}

TEST_F(MainWindowTest, QuitAnsweredYesLogsOutWithExitProgramLast) {
  gLogFile().Update_LogFile(gEmployeeCode, "Open Request Entry Form; ");
  expectExitQuestion(ui::vbYes);
  clickSubMenu(4, 0);
  EXPECT_FALSE(main().isVisible());
  EXPECT_FALSE(main().IsLoaded());
  EXPECT_FALSE(loginRowOpen());
  EXPECT_EQ(loginRemarks(), testsupport::StoredAppends({"Open Request Entry Form; ", "Exit program;"}));
  EXPECT_FALSE(gDrugList);
  EXPECT_FALSE(main().Timer1->isActive());
  EXPECT_FALSE(main().tmrLight->isActive());
}

TEST_F(MainWindowTest, CloseBoxAsksAsQuitDoes) {
  expectExitQuestion(ui::vbNo);
  EXPECT_FALSE(main().close());
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(loginRowOpen());

  expectExitQuestion(ui::vbYes);
  EXPECT_TRUE(main().close());
  EXPECT_FALSE(main().IsLoaded());
  EXPECT_FALSE(loginRowOpen());
  EXPECT_TRUE(loginRemarks().endsWith("Exit program;"));
}

TEST_F(MainWindowTest, LogoutClosesTheOtherWindowsFirst) {
  BusyForm other;
  other.busy = false;
  other.Show();
  QWidget plain;  // a window that is not a form
  plain.show();
  expectExitQuestion(ui::vbYes);
  EXPECT_TRUE(main().close());
  EXPECT_FALSE(other.isVisible());
  EXPECT_FALSE(other.IsLoaded());
  EXPECT_FALSE(plain.isVisible());
  EXPECT_FALSE(loginRowOpen());
}

TEST_F(MainWindowTest, AWindowThatWillNotCloseKeepsTheLoginRowOpen) {
  BusyForm other;
  other.Show();
  expectExitQuestion(ui::vbYes);
  clickSubMenu(4, 0);
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().IsLoaded());
  EXPECT_TRUE(other.isVisible());
  EXPECT_TRUE(loginRowOpen());
  // The exit remark must not be written while another window can still stop the logout; otherwise
  // the retry below would leave it in the row twice.
  EXPECT_EQ(loginRemarks(), "");

  other.busy = false;
  expectExitQuestion(ui::vbYes);
  clickSubMenu(4, 0);
  EXPECT_FALSE(other.isVisible());
  EXPECT_FALSE(loginRowOpen());
  EXPECT_EQ(loginRemarks(), "Exit program;");
}

}  // namespace
