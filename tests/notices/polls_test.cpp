// The main window's polls with rows inserted and removed: pending nurse requests (indicator,
// label and Bonzi), discharge notices (Merlin), package requests (the blinking button), the
// holiday marquee, and polls whose statements fail.
#include <QMenuBar>
#include <QTimer>

#include "notices_fixture.h"
#include "components/current_user.h"
#include "support/test_database.h"

namespace {

using noticetest::backColour;
using noticetest::NoticeTest;
using noticetest::shown;

// The request log writes each spoken line as "Speak " followed by the text, so these constants are
// log entries and not the bare sentences.
const QString kPending = "Speak You have a pending request!";
const QString kCheckList = "Speak Check your pending request list!";
// The fifteen log entries that one poll with a pending request adds for Bonzi, in order. The tests
// compare whole lists, so a step added, dropped or moved in the window's script has to be changed
// here too; a script queued twice is this list appended to itself.
const QStringList kBonziScript{"Play Wave", "MoveClear", "Show",     "Play MailCheckFull", kPending,  "Play MailNext",
                               kPending,          kPending,   "Play MailReturn",    "Play GetAttention",
                               kPending,          kCheckList, kPending,             kCheckList, "Play idle1_1"};
const QStringList kMerlinScript{"MoveClear", "Show", "Play announce", "Speak You have discharge notice."};

// The label and the blink timer depend on the pending row alone. The button follows
// gIsCommunicationButtonEnable and Bonzi follows gIsAllowBonzi, independently of each other, hence
// the four combinations.
TEST_F(NoticeTest, PendingRequestsShowTheIndicatorAndBonziByTheSettings) {
  struct Case {
    bool buttonEnabled, allowBonzi;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "button " << c.buttonEnabled << ", Bonzi " << c.allowBonzi);
    gIsCommunicationButtonEnable = c.buttonEnabled;
    gIsAllowBonzi = c.allowBonzi;
    frmMainMenu& w = main();
    // The log keeps growing until it is cleared, and the checks below compare it whole, so each
    // combination starts from an empty one.
    bonzi()->ClearRequestLog();

    addPendingRequest("NC-000301");
    w.Timer1_Timer();
    EXPECT_TRUE(shown(w.Label1));
    EXPECT_EQ(shown(w.cmdCommunication), c.buttonEnabled);
    EXPECT_TRUE(w.Timer2->isActive());
    // Show is itself a queued request, behind Play Wave and MoveClear, so visibility can be judged
    // only after the queue has been run to its end.
    bonzi()->FinishAll();
    EXPECT_EQ(bonzi()->Visible(), c.allowBonzi);
    EXPECT_EQ(bonzi()->RequestLog(), c.allowBonzi ? kBonziScript : QStringList());

    // Taken up: everything goes, and Bonzi is told to stop and hide whatever the setting.
    gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' WHERE RequestNum = 'NC-000301'");
    // Cleared again so that the log holds only what the poll that finds nothing sends.
    bonzi()->ClearRequestLog();
    w.Timer1_Timer();
    EXPECT_FALSE(shown(w.Label1));
    EXPECT_FALSE(shown(w.cmdCommunication));
    EXPECT_FALSE(w.Timer2->isActive());
    // Checked before FinishAll: the hiding has to have taken effect by the time the poll returns.
    EXPECT_FALSE(bonzi()->Visible());
    EXPECT_EQ(bonzi()->RequestLog(), QStringList({"Stop", "Hide"}));
    bonzi()->FinishAll();
    // SetUp runs once for the whole test, so the loop empties the table itself before the next
    // combination inserts the same request number.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseCommunicationFile");
  }
}

// The script depends neither on the number of requests nor on the number of ticks: two rows and
// ten polls still leave one copy of it, because the first copy is still waiting in the queue.
TEST_F(NoticeTest, BonziIsQueuedAgainOnlyWhenIdle) {
  gIsAllowBonzi = true;
  addPendingRequest("NC-000301");
  addPendingRequest("NC-000302");
  for (int tick = 0; tick < 10; ++tick) main().Timer1_Timer();
  EXPECT_EQ(bonzi()->RequestLog(), kBonziScript);
  EXPECT_LE(bonzi()->QueuedRequests(), kBonziScript.size());
  // Running the queue to its end makes Bonzi idle, so the next poll adds a second copy and the log
  // grows from 15 entries to 30.
  bonzi()->FinishAll();
  main().Timer1_Timer();
  EXPECT_EQ(bonzi()->RequestLog(), kBonziScript + kBonziScript);
}

// No request is inserted: the handler is driven directly, and the setting alone decides which of
// the two widgets takes the colour.
TEST_F(NoticeTest, PendingIndicatorBlinksThroughItsTwelveColours) {
  // The colours go from light to dark and back. Both ends come twice in a row: #404000 in the
  // middle, and #ffffc0 where the last step meets the first.
  const QStringList cycle{"#ffffc0", "#ffff80", "#ffff00", "#c0c000", "#808000", "#404000",
                          "#404000", "#808000", "#c0c000", "#ffff00", "#ffff80", "#ffffc0"};
  for (const bool buttonEnabled : {true, false}) {
    SCOPED_TRACE(buttonEnabled ? "the button blinks" : "the label blinks");
    gIsCommunicationButtonEnable = buttonEnabled;
    QWidget* blinking = buttonEnabled ? static_cast<QWidget*>(main().cmdCommunication) : main().Label1;
    QStringList seen;
    // Twelve ticks give one full cycle; the thirteenth shows that it wraps round to the colour it
    // began with.
    for (int tick = 0; tick < 13; ++tick) {
      main().Timer2_Timer();
      seen << backColour(blinking);
    }
    // The step counter lives on between runs: the cycle starts wherever it stood.
    int start = -1;
    // Tries each rotation of the cycle against the first twelve colours. With s = 3, for example,
    // entries 3 to 11 followed by 0 to 2 are compared. If no rotation fits, start stays -1 and the
    // check below fails.
    for (int s = 0; s < 12 && start < 0; ++s)
      if ((cycle.mid(s) + cycle.mid(0, s)) == seen.mid(0, 12)) start = s;
    EXPECT_GE(start, 0) << seen.join(' ').toStdString();
    EXPECT_EQ(seen[12], seen[0]);
  }
  // Read after the pass in which the label blinked: changing its background must keep the white
  // text in the same style sheet.
  EXPECT_TRUE(main().Label1->styleSheet().contains("color: white"));
}

// The first double-click happens with a request waiting, the second with the table empty.
TEST_F(NoticeTest, BonziDoubleClickedOpensTheRequestListOrSaysNoData) {
  gIsAllowBonzi = true;
  addPendingRequest("NC-000301");
  main().Timer1_Timer();
  // Asked at run time, because the outcome depends on whether the request list form is registered
  // in this test program: either the form opens or the "not available" message appears.
  const bool listExists = ui::registeredFormNames().contains("frmCommunication");
  if (!listExists) ui::script().expectMsgBox(ui::NotAvailableText("frmCommunication"), "Message", ui::vbOK);
  emit bonzi()->DblClick();
  if (listExists) {
    EXPECT_TRUE(ui::formByName("frmCommunication")->isVisible());
  }
  EXPECT_EQ(ui::script().pending(), 0);

  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseCommunicationFile");
  // No poll runs between this line and the check, so the Stop and Hide found there come from the
  // double-click itself.
  bonzi()->ClearRequestLog();
  ui::script().expectMsgBox("No data found.", "Message", ui::vbOK, ui::vbOKOnly);
  emit bonzi()->DblClick();
  EXPECT_EQ(bonzi()->RequestLog(), QStringList({"Stop", "Hide"}));
  EXPECT_FALSE(bonzi()->Visible());
}

// An empty form under the request list's name, so that the button has a form to open even where
// the real one is not registered.
class RequestListStandIn : public ui::Form {
 public:
  RequestListStandIn() : ui::Form("frmCommunication") {}
};

// The picture button traps the failure of its look-up itself and shows the bare description.
TEST_F(NoticeTest, PendingPictureButtonShowsItsErrorInAPlainBox) {
  // Registered only when the name is still free, so a real form is not replaced. The test does not
  // take the registration back.
  if (!ui::registeredFormNames().contains("frmCommunication"))
    ui::detail::registerForm("frmCommunication", typeid(RequestListStandIn), []() -> ui::Form* { return new RequestListStandIn; });
  // With the table renamed, the button's look-up fails in the database engine itself.
  setStationTableAway("tbNurseCommunicationFile", true);
  ui::script().expectMsgBoxPrefix("", ui::AppTitle(), ui::vbOK);
  main().cmdPending->click();
  // Put back before the checks: the ASSERT below leaves the test at once when it fails, and the
  // table would then stay renamed for whatever runs next.
  setStationTableAway("tbNurseCommunicationFile", false);
  EXPECT_EQ(ui::script().pending(), 0);
  ASSERT_EQ(ui::script().messages().size(), 1);
  EXPECT_FALSE(ui::script().messages()[0].text.isEmpty());
  EXPECT_EQ(ui::script().messages()[0].style, ui::vbOKOnly);
  // The failed look-up must also stop the form from opening behind the message.
  EXPECT_FALSE(ui::formByName("frmCommunication")->isVisible());
}

TEST_F(NoticeTest, MerlinAnnouncesWhileNoticesExist) {
  frmMainMenu& w = main();
  addDischargeNotice("240102");
  w.tmrNotice_Timer();
  EXPECT_EQ(merlin()->RequestLog(), kMerlinScript);
  EXPECT_TRUE(w.tmrMerlin->isActive());
  // SetUp stopped this timer, so finding it active shows that the handler started it again itself.
  EXPECT_TRUE(w.tmrNotice->isActive());
  EXPECT_EQ(w.tmrNotice->interval(), 3000);

  // Both timers ask every 3 seconds; the announcement is not queued on top of a running one.
  w.tmrMerlin_Timer();
  // Neither call may add anything while the first announcement is still queued, so the log stays
  // at four entries.
  w.tmrNotice_Timer();
  EXPECT_EQ(merlin()->RequestLog(), kMerlinScript);
  merlin()->FinishAll();
  EXPECT_TRUE(merlin()->Visible());
  // Where it hides the least of the windows beneath, never over the menu bar.
  EXPECT_EQ(merlin()->pos(), merlin()->ClearSpot());
  // The character's geometry is in screen coordinates, so the menu bar's corner is mapped to the
  // screen before the two rectangles are compared.
  for (const QMenuBar* bar : w.findChildren<QMenuBar*>())
    EXPECT_FALSE(merlin()->geometry().intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
  EXPECT_EQ(merlin()->Balloon(), "You have discharge notice.");
  // The queue has been run out, so this tick announces again and the log doubles to eight entries.
  w.tmrMerlin_Timer();
  EXPECT_EQ(merlin()->RequestLog(), kMerlinScript + kMerlinScript);
  merlin()->FinishAll();

  // The row stays in the table; filling in its clear date is enough to end the notice.
  clearNotice("240102");
  w.tmrNotice_Timer();
  merlin()->FinishAll();
  EXPECT_FALSE(merlin()->Visible());
  EXPECT_FALSE(w.tmrMerlin->isActive());
  // Only the announcing timer stops. The notice poll goes on, or a later notice would not be
  // found.
  EXPECT_TRUE(w.tmrNotice->isActive());
}

// Timer7 finds the waiting package and starts the blinking; Timer8 blinks, and also looks again at
// each tick whether a package is still waiting.
TEST_F(NoticeTest, PackageButtonBlinksWhilePackagesWait) {
  frmMainMenu& w = main();
  addLogBookRow("NR-000401", "PKG-PREOP");
  w.Timer7_Timer();
  EXPECT_TRUE(shown(w.cmdPackage));
  EXPECT_TRUE(w.Timer8->isActive());
  EXPECT_EQ(w.Timer8->interval(), 200);

  QStringList colours;
  for (int tick = 0; tick < 3; ++tick) {
    w.Timer8_Timer();
    colours << backColour(w.cmdPackage);
    EXPECT_TRUE(shown(w.cmdPackage));
    EXPECT_TRUE(w.Timer8->isActive());
  }
  // Either colour may come first, so the first two are compared as a set; the third must then
  // equal the first, which shows that they alternate.
  EXPECT_EQ(QSet<QString>(colours.begin(), colours.begin() + 2), QSet<QString>({"#404000", "#ffffc0"}));
  EXPECT_EQ(colours[2], colours[0]);

  // Printed: gone at the next blink.
  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RequestPrintDate = getdate() WHERE RequestNum = 'NR-000401'");
  // Timer8 alone hides the button and stops itself, without waiting for Timer7. The Timer7 call
  // that follows must not bring it back.
  w.Timer8_Timer();
  EXPECT_FALSE(shown(w.cmdPackage));
  EXPECT_FALSE(w.Timer8->isActive());
  w.Timer7_Timer();
  EXPECT_FALSE(shown(w.cmdPackage));
  EXPECT_FALSE(w.Timer8->isActive());
}

TEST_F(NoticeTest, OnlyUnprintedPackageRequestsOfTheDepartmentCount) {
  struct Case {
    const char* what;
    QString packageId, revenueId, status;
    bool printed;
  };
  // Each row differs in one field from a row that would count: a package, department PA, status X,
  // not printed. QString() is stored as NULL and "" as an empty text, so both kinds of missing
  // package are covered.
  const Case cases[] = {
      {"no package", QString(), "PA", "X", false},
      {"empty package", "", "PA", "X", false},
      {"another department", "PKG-PREOP", "LB", "X", false},
      {"result saved", "PKG-PREOP", "PA", "W", false},
      {"still requested", "PKG-PREOP", "PA", "", false},
      {"printed", "PKG-PREOP", "PA", "X", true},
  };
  int n = 0;
  // The six rows, NR-1 to NR-6, are in the table together and polled once, so a single row counted
  // by mistake is enough to show the button.
  for (const Case& c : cases) addLogBookRow(QString("NR-%1").arg(++n), c.packageId, c.revenueId, c.status, c.printed);
  main().Timer7_Timer();
  EXPECT_FALSE(shown(main().cmdPackage));
  EXPECT_FALSE(main().Timer8->isActive());
}

TEST_F(NoticeTest, HolidayMarqueeSpellsTheTextThenRestsOneTick) {
  const QString text = "Today is Holiday";
  QLabel* label = main().labelnext;
  main().tmrLight_Timer();
  // The marquee may stand anywhere in its run when the test begins, so it is first brought to the
  // full text. A round takes 17 ticks, 16 characters and one rest, so 40 ticks are ample, and the
  // limit ends the loop if the text does not come.
  for (int tick = 0; tick < 40 && label->text() != text; ++tick) main().tmrLight_Timer();
  ASSERT_EQ(label->text(), text);
  main().tmrLight_Timer();
  EXPECT_EQ(label->text(), text);
  // After the rest the text starts again with its first character and not with an empty label:
  // tick 1 shows "T", tick 5 "Today" and tick 16 the whole text.
  for (int p = 1; p <= 16; ++p) {
    main().tmrLight_Timer();
    EXPECT_EQ(label->text(), text.left(p));
  }
}

// A poll whose statement fails is skipped quietly and runs again at the next tick; what it
// showed stays until a poll that works says otherwise.
TEST_F(NoticeTest, AFailingPollLeavesTheProgramRunning) {
  frmMainMenu& w = main();
  gIsAllowBonzi = true;
  gIsCommunicationButtonEnable = true;
  addPendingRequest("NC-000301");
  addDischargeNotice("240102");
  addLogBookRow("NR-000401", "PKG-PREOP");
  // One successful round first, so that each notice is showing before its statement begins to
  // fail.
  w.Timer1_Timer();
  w.tmrNotice_Timer();
  w.Timer7_Timer();
  // SetUp stopped these two and they are started here by hand; tmrNotice and Timer8 are started by
  // the handlers just called. Without this the isActive check below would fail for Timer1 and
  // Timer7.
  for (QTimer* t : {w.Timer1, w.Timer7}) t->start();

  // Ties each poll to the table it reads, the timer that must keep running and the sign on the
  // window that must stay. Timer7 and Timer8 both read tbNurseLogBook and so have a row each.
  struct Case {
    const char* table;
    void (frmMainMenu::*handler)();
    QTimer* timer;
    std::function<bool()> showing;
  };
  const Case cases[] = {
      {"tbNurseCommunicationFile", &frmMainMenu::Timer1_Timer, w.Timer1, [&] { return shown(w.Label1); }},
      {"tbNurseDischargeNotice", &frmMainMenu::tmrNotice_Timer, w.tmrNotice, [&] { return w.tmrMerlin->isActive(); }},
      {"tbNurseLogBook", &frmMainMenu::Timer7_Timer, w.Timer7, [&] { return shown(w.cmdPackage); }},
      {"tbNurseLogBook", &frmMainMenu::Timer8_Timer, w.Timer8, [&] { return shown(w.cmdPackage); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    setStationTableAway(c.table, true);
    for (int tick = 0; tick < 3; ++tick) EXPECT_NO_THROW((w.*c.handler)());
    EXPECT_TRUE(c.timer->isActive());
    EXPECT_TRUE(c.showing());
    // The checks before this are EXPECTs, so even a failed one lets the loop get here and give the
    // table its name back before the next case.
    setStationTableAway(c.table, false);
    (w.*c.handler)();
    EXPECT_TRUE(c.showing());
  }
  EXPECT_TRUE(ui::script().messages().isEmpty());

  // Once the rows are gone, the next tick of each poll says so.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseCommunicationFile");
  clearNotice("240102");
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseLogBook");
  // The handlers all run first and the signs are read afterwards, so a later poll that brought
  // back an earlier notice would be noticed as well.
  for (const Case& c : cases) (w.*c.handler)();
  for (const Case& c : cases) EXPECT_FALSE(c.showing()) << c.table;
}

// The poll must find the notice through the program's connection, whatever the state of the login
// component.
TEST_F(NoticeTest, PollsReadOnTheProgramsOwnConnection) {
  // As after an unlock whose sign-in failed: the login component holds no connection.
  gCurrentUser = std::make_shared<clsCurrentUser>();
  addDischargeNotice("240102");
  main().tmrNotice_Timer();
  EXPECT_EQ(merlin()->RequestLog(), kMerlinScript);
  EXPECT_TRUE(main().tmrNotice->isActive());
}

TEST_F(NoticeTest, UnloadingTheWindowPutsTheCharactersAway) {
  gIsAllowBonzi = true;
  addPendingRequest("NC-000301");
  addDischargeNotice("240102");
  main().Timer1_Timer();
  main().tmrNotice_Timer();
  bonzi()->FinishAll();
  merlin()->FinishAll();
  // Bonzi is visible and has a fresh script waiting, with a Show in it. If unloading only hid him
  // and left the queue alone, the FinishAll below would bring him back.
  main().Timer1_Timer();  // queued again
  ASSERT_TRUE(bonzi()->Visible());
  ASSERT_TRUE(main().Unload());
  // Nothing left in their queues brings them back.
  bonzi()->FinishAll();
  merlin()->FinishAll();
  EXPECT_FALSE(bonzi()->Visible());
  EXPECT_FALSE(merlin()->Visible());
}

// The demo hospital has one of each kind of waiting work, so a new user sees every notice.
class DemoNotices : public testsupport::AppTest {};

// Built on AppTest directly, without NoticeTest's SetUp, so the demo rows are still there and the
// timers run as the window started them.
TEST_F(DemoNotices, EveryNoticeShowsOnTheDemoDatabase) {
  frmMainMenu& w = ui::form<frmMainMenu>();
  ASSERT_TRUE(w.BonziCharacter);
  EXPECT_EQ(w.BonziCharacter, w.Agent2->Characters("Bonzi"));
  agent::Character* merlin = w.Agent1->Characters("merlin");
  ASSERT_TRUE(merlin);
  for (QTimer* t : {w.Timer1, w.Timer7, w.Timer8, w.tmrNotice, w.tmrLight}) EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();

  // Loading ran the pending and discharge-notice polls once.
  EXPECT_TRUE(shown(w.Label1));
  EXPECT_TRUE(shown(w.cmdCommunication));
  w.BonziCharacter->FinishAll();
  EXPECT_TRUE(w.BonziCharacter->Visible());
  merlin->FinishAll();
  EXPECT_TRUE(merlin->Visible());
  EXPECT_TRUE(w.tmrMerlin->isActive());
  // The package poll is called by hand, since its button is not among the things loading has
  // already brought up.
  w.Timer7_Timer();
  EXPECT_TRUE(shown(w.cmdPackage));
}

}  // namespace
