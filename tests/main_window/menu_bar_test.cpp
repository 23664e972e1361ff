// The menu bar: which items each site shows, the commands with their shortcut keys and rights, the
// pending-requests label, and the report items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/frmPassEntry.h"
#include "main_window_fixture.h"

namespace {

using mwtest::expectAccessDenied;
using mwtest::expectHandOver;
using mwtest::MainWindowTest;

// Checks the menu bar from three sides: what it shows at each site, which right each command asks,
// and which form or report each command reaches. The visible items are read through the window's
// own IsShownInMenuBar. Commands are then run by trigger() or by a real key press, with the
// expected message or modal queued in the script beforehand. A pending count of zero afterwards
// shows that the queued expectation was met. Rights are written to the database between clicks
// without reloading the window, so the tests rely on each command reading them afresh.
QStringList shownIn(const frmMainMenu& w, const QMenu* menu) {
  QStringList shown;
  for (const QAction* a : menu->actions())
    if (w.IsShownInMenuBar(a)) shown << (a->isSeparator() ? QString("-") : a->text());
  return shown;
}

QStringList menuBarTitles(const frmMainMenu& w) {
  QStringList shown;
  for (const QAction* a : w.mnuBar->actions())
    if (w.IsShownInMenuBar(a)) shown << a->text();
  return shown;
}

TEST_F(MainWindowTest, MenuBarBySite) {
  struct Case {
    const char* site;
    QStringList bar;
    QStringList reports;
  };
  // KOV and ZANOK share this list. QASLEN replaces the first two entries with Procedures,
  // Medicines and Supplies and a separator, while ZELT inserts two more reports after Monthly ABG
  // Report.
  const QStringList usual{"Monthly Report", "Income Report", "Monthly ABG Report", "Pulmonary Monthly Report Supplies",
                          "Requests From Stations", "Pulmonary On-Hand Stockcard Report", "-", "Patient Ledger"};
  const Case cases[] = {
      {"KOV", {"Reports", "User Log", "Others", "File Maintenance"}, usual},
      {"ZANOK", {"Reports", "User Log", "Others", "File Maintenance"}, usual},
      {"RAB", {"AuditReport", "User Log", "Others", "File Maintenance"}, {}},
      {"QASLEN",
       {"Reports", "User Log", "Others", "File Maintenance"},
       {"Procedures", "Medicines and Supplies", "-", "Monthly ABG Report", "Pulmonary Monthly Report Supplies",
        "Requests From Stations", "Pulmonary On-Hand Stockcard Report", "-", "Patient Ledger"}},
      {"ZELT",
       {"Reports", "User Log", "Others", "File Maintenance"},
       {"Monthly Report", "Income Report", "Monthly ABG Report", "Pulmonary Summary Report", "Equipment Rental Report",
        "Pulmonary Monthly Report Supplies", "Requests From Stations", "Pulmonary On-Hand Stockcard Report", "-",
        "Patient Ledger"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    // The site code is set before the window is shown again. Since reloadAt resets the forms, a
    // reference taken in an earlier pass must not be used after this call.
    frmMainMenu& w = reloadAt(c.site);
    EXPECT_EQ(menuBarTitles(w), c.bar);
    EXPECT_EQ(shownIn(w, w.mnuReportMonthly), c.reports);
    EXPECT_EQ(shownIn(w, w.mnuMaintenance),
              QStringList({"Result Cancellation", "Lock Computer", "Pending Request", "In-Patient Request Entry",
                           "Pharmacy Request Entry", "CSR Request Entry", "Request Cancellation"}));
  }

  // At RAB the hidden Reports menu still holds the census menu the site uses, and All Patients
  // of the Daily Income pop-up shows only at DUV.
  frmMainMenu& rab = reloadAt("RAB");
  // An action's isVisible() tells its own flag, not whether the menu holding it is on the bar, so
  // this can be true while Reports itself is hidden at RAB.
  EXPECT_TRUE(rab.mnuCensus->menuAction()->isVisible());
  EXPECT_FALSE(rab.mnuABGReport->isVisible());
  EXPECT_FALSE(rab.mnuAll->isVisible());
  EXPECT_TRUE(reloadAt("DUV").mnuAll->isVisible());
}

// What opening `form` looks like: a modeless form is left open and visible, a modal one is shown
// through the script; one not built yet says so.
void expectOpened(const QString& form, bool modeless, const std::function<void()>& open) {
  // Only a registered modeless form takes this branch. It opens without going through the script,
  // so the test looks at the form directly and must unload it itself, or it would stay open into
  // the next case.
  if (modeless && ui::registeredFormNames().contains(form)) {
    open();
    ui::Form* opened = ui::formByName(form);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_FALSE(opened->isModal());
    opened->Unload();
    return;
  }
  // Must be queued before open(), because a modal form or message box is answered from the script
  // while open() is still running.
  expectHandOver(form);
  open();
  EXPECT_EQ(ui::script().pending(), 0);
}

TEST_F(MainWindowTest, ShortcutKeysRunTheirCommands) {
  frmMainMenu& w = main();
  // Qt delivers shortcut keys only to the active window, so the test stops here if the window
  // cannot be activated.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct Case {
    QKeySequence key;
    const char* form;
    bool modeless;
  };
  const Case cases[] = {
      {QKeySequence(Qt::Key_F1), "frmCommunication", true},
      {QKeySequence(Qt::Key_F2), "frmListPatient", false},
      {QKeySequence(Qt::Key_F3), "frmPHEntry", true},
      {QKeySequence(Qt::Key_F4), "frmCSEntry", true},
      {QKeySequence(Qt::Key_F5), "frmResultEntry", false},
      {QKeySequence(Qt::CTRL | Qt::Key_P), "frmPatientLedger", false},
      {QKeySequence(Qt::CTRL | Qt::Key_N), "frmNebulization", false},
      {QKeySequence(Qt::CTRL | Qt::Key_L), "frmStandBy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toString().toStdString());
    expectOpened(c.form, c.modeless, [&] { QTest::keySequence(&w, c.key); });
  }
}

TEST_F(MainWindowTest, MenuCommandsCheckTheirRights) {
  frmMainMenu& w = main();
  // Leaves out 3, 8, 10 and 20, the four rights that the second round below grants alone. Each
  // item is thus refused with nearly everything else held, and then opened with just those four.
  setRights("1001", "|1|2|4|5|6|7|9|11|12|14|15|16|17|18|19");
  struct Case {
    QAction* frmMainMenu::*item;
    const char* target;
  };
  const Case cases[] = {{&frmMainMenu::mnuLedger, "frmPatientLedger"},
                        {&frmMainMenu::mnuInRequest, "frmListPatient"},
                        {&frmMainMenu::mnuCancellation, "frmResultEntry"},
                        {&frmMainMenu::mnuCancelResult, "frmCancelResult"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Cleared before each refusal, so the check after the click catches a command that switches to
    // cancel mode before it has asked for the right.
    gIsCancelMode = false;
    expectAccessDenied();
    (w.*c.item)->trigger();
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_FALSE(gIsCancelMode);
  }
  setRights("1001", "|3|8|10|20");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    expectHandOver(c.target);
    (w.*c.item)->trigger();
    EXPECT_EQ(ui::script().pending(), 0);
  }
}

TEST_F(MainWindowTest, CommandsWithoutRightsOpenForEveryone) {
  // With no rights at all, a command that asked for one would raise an access message that no
  // expectation here covers.
  setRights("1001", "");
  frmMainMenu& w = main();
  expectOpened("frmNebulization", false, [&] { w.mnuNebulazation->trigger(); });
  expectOpened("frmStandBy", false, [&] { w.mnuLock->trigger(); });
  expectOpened("frmCommunication", true, [&] { w.mnuPending->trigger(); });
}

TEST_F(MainWindowTest, ShortcutsCheckTheRightOfTheirButton) {
  frmMainMenu& w = main();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct Case {
    QKeySequence key;
    QAction* frmMainMenu::*item;
    const char* form;
    // Ties the menu item and its key to the sub-menu button that leads to the same form, as
    // category and position for clickSubMenu: 2, 2 is the ledger button.
    int category, position;  // its sub-menu button
    const char* right;
  };
  const Case cases[] = {
      {QKeySequence(Qt::Key_F3), &frmMainMenu::mnuPharma, "frmPHEntry", 0, 4, "5"},
      {QKeySequence(Qt::Key_F4), &frmMainMenu::mnuCSR, "frmCSEntry", 0, 5, "5"},
      {QKeySequence(Qt::CTRL | Qt::Key_P), &frmMainMenu::mnuLedger, "frmPatientLedger", 2, 2, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // One string serves all three rows, as it lacks both 5 and 10, the rights they name.
    setRights("1001", "|1|2|3|4|6|7|8|9|11|12|14|15|16|17|18|19|20");
    // refused the same way by the button, the menu item and the key
    expectAccessDenied();
    clickSubMenu(c.category, c.position);
    expectAccessDenied();
    (w.*c.item)->trigger();
    expectAccessDenied();
    QTest::keySequence(&w, c.key);
    EXPECT_EQ(ui::script().pending(), 0);
    // A form that is not registered has no instance to look at, so the check applies only where
    // formByName finds one.
    if (ui::Form* form = ui::formByName(c.form)) {
      EXPECT_FALSE(form->IsLoaded());
    }

    setRights("1001", QStringLiteral("|%1").arg(c.right));
    // The ledger is the one modal form of the three, so the flag comes out false for it and true
    // for the other two.
    expectOpened(c.form, QString(c.form) != "frmPatientLedger", [&] { QTest::keySequence(&w, c.key); });
  }
}

TEST_F(MainWindowTest, UserLogNeedsTheSitePassword) {
  // The gate's password is the two columns joined, read from the database so that the test follows
  // the demo data.
  const QString password = scalar("SELECT ClientName + OPDPassword FROM PATIENT_DATA..tbHospitalInfo").toString();
  // An empty text stands for the user pressing Cancel; anything else is typed in and confirmed
  // with OK.
  auto answerGate = [](const QString& typed) {
    ui::script().expectModal("frmPassEntry", [typed](ui::Form& f) {
      auto& gate = static_cast<frmPassEntry&>(f);
      if (typed.isEmpty()) {
        gate.cmdCancel->click();
        return;
      }
      gate.txtPassword->setText(typed);
      gate.cmdOK->click();
    });
  };
  answerGate("");
  ui::script().expectMsgBox("You are not authorized to edit USER SETTINGS.", "Message", ui::vbOK, ui::vbInformation);
  main().mnuUserLog->trigger();

  // The right letters in lower case must fail, which shows that the comparison is case-sensitive.
  // A wrong password gives two messages in this order, the gate's own and then the refusal,
  // whereas cancelling gives only the second.
  answerGate(password.toLower());
  ui::script().expectMsgBox("Invalid Password!", "Critical Error", ui::vbOK);
  ui::script().expectMsgBox("You are not authorized to edit USER SETTINGS.", "Message", ui::vbOK, ui::vbInformation);
  main().mnuUserLog->trigger();

  answerGate(password);
  expectHandOver("frmTrails");
  main().mnuUserLog->trigger();
}

TEST_F(MainWindowTest, ReportItemsRunTheirLaunchers) {
  frmMainMenu& w = main();
  // A report without a prompt goes straight to its viewer.
  ui::script().expectModal("frmReportViewer", [](ui::Form& viewer) {
    EXPECT_EQ(viewer.windowTitle(), "Stocks On Hand Report");
    viewer.Unload();
  });
  w.mnuStockCard->trigger();
  // The others ask for the dates first; cancelled, nothing follows.
  for (QAction* item : {w.mnuMonthRepMonth, w.mnuInPatient, w.mnuABGExam}) {
    // Closing the prompt unanswered must end the command: a viewer opening after it would meet no
    // expectation.
    ui::script().expectModal("frmDateEntry", [](ui::Form& f) { f.Unload(); });
    item->trigger();
  }
  EXPECT_EQ(ui::script().pending(), 0);
}

}  // namespace
