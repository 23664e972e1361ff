// The table of rights: every sub-menu button refused without its right and reaching its target
// with it; the password gate of User Rights; the site rules of the Reports buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

#include "core/frmDailyReport.h"
#include "core/frmDateEntry.h"
#include "core/frmPassEntry.h"
#include "main_window_fixture.h"
#include "platform/clock.h"
#include "report_folder.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::ReportFolder;
using mwtest::expectAccessDenied;
using mwtest::expectHandOver;

// Walks a table of sub-menu buttons, clicking each one twice: first with every right from 1 to 20
// except its own, then with its own alone. The first click must be refused and change nothing, the
// second must reach the target form, report or pop-up. Expectations for forms and messages are
// queued before the click, while pop-ups are inspected after it. The other tests cover what the
// table leaves out: the password gate, the site rules of the Reports buttons, and the rights of
// the demo users.
QString everyRightBut(const QString& right) {
  QString rights;
  for (int i = 1; i <= 20; ++i)
    if (QString::number(i) != right) rights += "|" + QString::number(i);
  return rights;
}

// The prompt of a report, answered with its cancel button.
void expectPromptCancelled(const QString& formName) {
  // An unregistered prompt only produces the not-available message, so there is no form to cancel.
  if (!ui::registeredFormNames().contains(formName)) {
    ui::script().expectMsgBox(ui::NotAvailableText(formName), "Message", ui::vbOK);
    return;
  }
  ui::script().expectModal(formName, [](ui::Form& f) {
    // One handler serves both prompts: the cast that does not fit yields null and is skipped.
    // Cancel is button 4 on the daily report and button 1 on the date entry.
    if (auto* daily = dynamic_cast<frmDailyReport*>(&f)) daily->cmdOptions[4]->click();
    if (auto* dates = dynamic_cast<frmDateEntry*>(&f)) dates->cmdDate[1]->click();
  });
}

// Unchanged means that the cancel mode is not checked after a granted click; a refused click must
// leave it alone in every row.
enum class Flag { Unchanged, False, True };

struct Item {
  int category;
  int position;
  const char* right;
  std::function<void(frmMainMenu&)> expectReached;  // queued before the click with the right
  std::function<void(frmMainMenu&)> checkReached;   // after it; may be empty
  Flag cancelMode = Flag::Unchanged;
  const char* refusal = "Access denied";
  int refusalStyle = ui::vbCritical;
};

// Returns the expectation instead of queuing it, since the table is built before any click and the
// script must receive each one only when its row's turn comes.
std::function<void(frmMainMenu&)> handOver(const char* form) {
  return [form](frmMainMenu&) { expectHandOver(form); };
}

// Hides the menu after checking it, because the next row asserts that no pop-up is active after
// its refused click.
std::function<void(frmMainMenu&)> popup(QMenu* frmMainMenu::*menu) {
  return [menu](frmMainMenu& w) {
    EXPECT_EQ(w.LastPopupMenu(), w.*menu);
    EXPECT_TRUE((w.*menu)->isVisible());
    (w.*menu)->hide();
  };
}

TEST_F(MainWindowTest, EverySubMenuButtonChecksItsRight) {
  // Declared at the top so that the test's report definitions stay in place while the census rows
  // run.
  ReportFolder folder;
  // Fixes the date that the census rows expect as their parameter, 03/04/2026.
  clk::setWorkstationNow(QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
  const auto noop = [](frmMainMenu&) {};
  // Two buttons can share a right: 5 opens both request entries and 19 both status lists. No row
  // uses 13.
  const Item items[] = {
      {0, 0, "1", handOver("frmAssessment"), {}},
      {0, 1, "2", handOver("frmRegisteredOPD"), {}},  // the visit is picked before the charge screen opens
      {0, 2, "3", handOver("frmListPatient"), {}},
      {0, 3, "4", handOver("frmDischargeNotice"), {}},
      {0, 4, "5", handOver("frmPHEntry"), {}},
      {0, 5, "5", handOver("frmCSEntry"), {}},
      {1, 0, "6", handOver("frmResultEntry"), {}, Flag::False},
      {1, 1, "7", handOver("frmResultInquiry"), {}},
      {2, 0, "8", handOver("frmResultEntry"), {}, Flag::True},
      {2, 1, "9", handOver("frmRePrinting"), {}},
      {2, 2, "10", handOver("frmPatientLedger"), {}},
      {2, 3, "11", [](frmMainMenu&) { ReportFolder::expectViewer("Census by Station", {"03/04/2026"}); }, {}},
      {2, 4, "12", [](frmMainMenu&) { ReportFolder::expectViewer("All Patients Census", {"03/04/2026"}); }, {}},
      {2, 5, "20", handOver("frmReceivableSearch"), {}, Flag::Unchanged, "Unauthorized Access.", ui::vbOKOnly},
      {3, 0, "14", [](frmMainMenu&) { expectPromptCancelled("frmDailyReport"); }, {}},
      {3, 1, "15", [](frmMainMenu&) { expectPromptCancelled("frmDateEntry"); }, {}},
      {3, 2, "16", noop, popup(&frmMainMenu::mnuReportMonthly)},
      {3, 3, "17", noop, popup(&frmMainMenu::mnuReport)},
      {3, 4, "18", handOver("frmListAssessment"), {}},
      {3, 5, "19", handOver("frmPHStatus"), {}},
      {3, 6, "19", handOver("frmCSRStatus"), {}},
  };
  frmMainMenu& w = main();
  for (const Item& item : items) {
    SCOPED_TRACE(QString("category %1, position %2, right %3").arg(item.category).arg(item.position).arg(item.right).toStdString());
    // Every other right does not open the item.
    setRights("1001", everyRightBut(item.right));
    // Starts from the opposite of the expected value, so that a click which never sets the flag is
    // caught: row 1, 0 starts true and must end false, row 2, 0 starts false and must end true.
    gIsCancelMode = item.cancelMode == Flag::True ? false : true;
    const bool before = gIsCancelMode;
    ui::script().expectMsgBox(item.refusal, ui::AppTitle(), ui::vbOK, item.refusalStyle);
    clickSubMenu(item.category, item.position);
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(gIsCancelMode, before);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Its own right alone does.
    setRights("1001", QString("|") + item.right);
    item.expectReached(w);
    clickSubMenu(item.category, item.position);
    EXPECT_EQ(ui::script().pending(), 0);
    if (item.checkReached) item.checkReached(w);
    if (item.cancelMode != Flag::Unchanged) {
      EXPECT_EQ(gIsCancelMode, item.cancelMode == Flag::True);
    }
    EXPECT_TRUE(w.fltSubMenu[item.position]->isEnabled());
  }
}

TEST_F(MainWindowTest, UserRightsNeedsTheSitePasswordNotARight) {
  setRights("1001", "");
  const QString password = scalar("SELECT ClientName + OPDPassword FROM PATIENT_DATA..tbHospitalInfo").toString();
  ASSERT_FALSE(password.isEmpty());
  auto answerGate = [](const QString& typed) {
    ui::script().expectModal("frmPassEntry", [typed](ui::Form& f) {
      auto& gate = static_cast<frmPassEntry&>(f);
      gate.txtPassword->setText(typed);
      gate.cmdOK->click();
    });
  };

  // A wrong password brings the gate's message first and then the access refusal, so both are
  // queued in that order.
  answerGate("WRONG");
  ui::script().expectMsgBox("Invalid Password!", "Critical Error", ui::vbOK);
  expectAccessDenied();
  clickSubMenu(4, 1);

  answerGate(password);
  expectHandOver("frmUserRights");
  clickSubMenu(4, 1);
}

TEST_F(MainWindowTest, AuditReportAtQasSitesPopsUpWithoutARight) {
  for (const char* site : {"QASLEN", "QASTOR"}) {
    SCOPED_TRACE(site);
    frmMainMenu& w = reloadAt(site);
    // Set after the reload and before the click, so that the pop-up is reached with no rights at
    // all.
    setRights("1001", "");
    clickSubMenu(3, 0);
    EXPECT_EQ(w.LastPopupMenu(), w.mnuAuditReport);
    EXPECT_TRUE(w.mnuAuditReport->isVisible());
    w.mnuAuditReport->hide();

    // Statistical Report still asks for its right before its pop-up.
    expectAccessDenied();
    clickSubMenu(3, 1);
    // Still the menu from the click before, which shows that the refused click popped up nothing
    // new.
    EXPECT_EQ(w.LastPopupMenu(), w.mnuAuditReport);
    setRights("1001", "|15");
    clickSubMenu(3, 1);
    EXPECT_EQ(w.LastPopupMenu(), w.mnuStat);
    w.mnuStat->hide();
  }
}

TEST_F(MainWindowTest, TherapistAndClerkSeeTheirOwnRights) {
  // the demo therapist holds 3, 6, 7 and 9; the clerk 10
  ASSERT_TRUE(restart(testsupport::kTherapist));
  // Button 1, 0 asks for right 6 and button 2, 2 for right 10, so the therapist passes the first
  // and fails the second, and the clerk the other way round.
  expectHandOver("frmResultEntry");
  clickSubMenu(1, 0);
  expectAccessDenied();
  clickSubMenu(2, 2);

  ASSERT_TRUE(restart(testsupport::kClerk));
  expectHandOver("frmPatientLedger");
  clickSubMenu(2, 2);
  expectAccessDenied();
  clickSubMenu(1, 0);
}

}  // namespace
