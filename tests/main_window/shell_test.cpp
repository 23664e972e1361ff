// The main window as it loads: categories and sub-menus, status bar, caption, what each site shows.
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include <QFileInfo>

#include "components/current_user.h"
#include "platform/db/pg_engine.h"
#include "support/test_database.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::expectHandOver;

// Drives the main menu form through its own widgets and reads back what it would show. Tests take
// the form from main(), or from reloadAt() where a site or changed setting matters, click category
// buttons, and compare captions, tips and positions. The two helpers reduce the sub-menu slots to
// lists, so one comparison covers which entries show, how many and in what order. Expected message
// boxes and hand-overs are registered before the action that raises them.
QStringList shownSubMenus(const frmMainMenu& w) {
  QStringList captions;
  // Button i and label i belong to one sub-menu: the button decides whether it counts, the label
  // gives the text. isVisibleTo() asks about visibility relative to the panel, so the result does
  // not depend on the window being on screen.
  for (int i = 0; i < w.fltSubMenu.size(); ++i)
    if (w.fltSubMenu[i]->isVisibleTo(w.picMainMenu)) captions << w.lblSubMenus[i]->text();
  return captions;
}

// The tip sits on the button itself, so no label is consulted. A hidden slot is skipped, and a tip
// left on it from another category cannot slip into the list.
QStringList shownToolTips(const frmMainMenu& w) {
  QStringList tips;
  for (QToolButton* b : w.fltSubMenu)
    if (b->isVisibleTo(w.picMainMenu)) tips << b->toolTip();
  return tips;
}

TEST_F(MainWindowTest, OpensOnDataEntryWithTheOtherCategoriesAtTheBottom) {
  frmMainMenu& w = main();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), frmMainMenu::VersionCaption());
  EXPECT_EQ(frmMainMenu::VersionCaption(),
            QString("Kavdell. Version: %1.%2.%3").arg(KAVDELL_VERSION_MAJOR).arg(KAVDELL_VERSION_MINOR).arg(KAVDELL_VERSION_PATCH));
  // Caption and value are joined before comparing, so the blank after the colon may belong to
  // either label.
  EXPECT_EQ(w.lblUserCaption->text() + w.lblUser->text(), "USER: SANTOS, MARIA REYES");
  // where the data is: the test cluster listens on a local socket; a file is named by its path
  const QString where = db::IsServerUri(databasePath()) ? QStringLiteral("localhost") : QFileInfo(databasePath()).absoluteFilePath();
  EXPECT_EQ(w.lblServerCaption->text() + w.lblServer->text(), "SERVER: " + where);
  EXPECT_EQ(gCurrentUser->ServerName(), where);
  EXPECT_FALSE(w.labelnext->isVisibleTo(&w));  // the splash hid it

  // Fatal on mismatch, because the indexes up to 5 below rely on it. Five buttons carry categories
  // and the sixth stays hidden.
  ASSERT_EQ(w.cmdMainMenu.size(), 6);
  const QStringList captions{"&Data Entry", "&Results", "&File Maintenance", "R&eports", "&Quit Application"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.cmdMainMenu[i]->text(), captions[i]);
  EXPECT_FALSE(w.cmdMainMenu[5]->isVisibleTo(w.picMainMenu));

  // The index and the code are separate numbers: index 0 has code 1, while index 1 has 10 and
  // index 2 has 20.
  EXPECT_EQ(w.ChosenCategory(), 0);
  EXPECT_EQ(w.CategoryCode(), 1);
  EXPECT_EQ(shownSubMenus(w), QStringList({"Assessment", "Charge Entry", "In-Patient Request Entry", "Discharge Notice",
                                           "Pharmacy Request Entry", "CSR Request Entry"}));
  EXPECT_EQ(w.fltSubMenu[5]->toolTip(), "Cash Link Entry");
  // The seventh slot is needed only by a category with seven entries, such as Reports, and must be
  // hidden here.
  EXPECT_FALSE(w.fltSubMenu[6]->isVisibleTo(w.picMainMenu));

  // Data Entry at the top, its sub-menus under it, the other four stacked at the bottom.
  const int h = w.cmdMainMenu[0]->height();
  EXPECT_EQ(w.cmdMainMenu[0]->y(), 0);
  EXPECT_GT(w.fltSubMenu[0]->y(), w.cmdMainMenu[0]->y() + h);
  // Buttons 1 to 4 touch without gaps: button 3, for instance, stands two heights below button 1.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(w.cmdMainMenu[i]->y(), w.cmdMainMenu[1]->y() + (i - 1) * h) << i;
  // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the edge. The stack
  // ends 4 pixels above the panel's lower border.
  EXPECT_EQ(w.cmdMainMenu[4]->geometry().bottom() + 1, w.picMainMenu->height() - 4);
  EXPECT_LT(w.lblSubMenus[5]->geometry().bottom(), w.cmdMainMenu[1]->y());
  for (int i = 0; i < 5; ++i) EXPECT_LT(w.fltSubMenu[i]->y(), w.fltSubMenu[i + 1]->y());
}

TEST_F(MainWindowTest, EachCategoryShowsItsSubMenusAndToolTips) {
  struct Case {
    int category;
    int code;
    QStringList captions;
    QStringList tips;
  };
  // The start category 0 comes last, so each click really changes the category. The entry counts
  // run 2, 6, 7, 2, 6, which makes slots both appear and disappear again. Tips are listed apart
  // from captions because they can differ, as with Quit Application and Exit Application.
  const Case cases[] = {
      {1, 10, {"Result Entry", "Result Inquiry"}, {"Result Entry", "Result Inquiry"}},
      {2, 20,
       {"Request Cancellation", "Re-Print Chargeslip", "Patient's Ledger", "Census by Station", "All Patient Census",
        "Receivable Entry"},
       {"Request Cancellation", "Re-Print Chargeslip", "Patient's LEdger", "Census by Station", "All Patient Census",
        "Recievable Entry"}},
      {3, 30,
       {"Audit Report", "Statistical Report", "Monthly Report", "Daily Income Report", "Assessment Status",
        "Pharmacy Request Status", "CSR Request Status"},
       {"Audit Report", "Statistical Report", "Monthly Report", "Daily Income Report", "Assessment Status",
        "Pharmacy Request Status", "CSR Request Status"}},
      {4, 40, {"Quit Application", "User Rights"}, {"Exit Application", "User Rights"}},
      {0, 1,
       {"Assessment", "Charge Entry", "In-Patient Request Entry", "Discharge Notice", "Pharmacy Request Entry",
        "CSR Request Entry"},
       {"Assessment Entry", "Out-Patient Request Entry (CHARGE)", "In-Patient Request Entry", "Discharge Notice",
        "Pharmacy Request Entry", "Cash Link Entry"}},
  };
  frmMainMenu& w = main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    w.cmdMainMenu[c.category]->click();
    EXPECT_EQ(w.ChosenCategory(), c.category);
    EXPECT_EQ(w.CategoryCode(), c.code);
    EXPECT_EQ(shownSubMenus(w), c.captions);
    EXPECT_EQ(shownToolTips(w), c.tips);
    // the chosen button closes the upper group; the rest stand at the bottom, in order
    const int h = w.cmdMainMenu[0]->height();
    // With category 2 chosen, buttons 0, 1 and 2 stand at 0, h and 2h.
    for (int i = 0; i <= c.category; ++i) EXPECT_EQ(w.cmdMainMenu[i]->y(), i * h);
    // With category 2 chosen, button 3 stands two heights and button 4 one height above the
    // 4-pixel margin. For category 4 the loop does not run.
    for (int i = c.category + 1; i < 5; ++i)
      EXPECT_EQ(w.cmdMainMenu[i]->y(), w.picMainMenu->height() - 4 - (5 - i) * h) << i;
    const int last = c.captions.size() - 1;
    EXPECT_GT(w.fltSubMenu[0]->y(), w.cmdMainMenu[c.category]->geometry().bottom());
    // Category 4 has no lower group, and the next button would be the hidden sixth, so there is no
    // lower bound to check.
    if (c.category < 4) {
      EXPECT_LT(w.lblSubMenus[last]->geometry().bottom(), w.cmdMainMenu[c.category + 1]->y());
    }
  }
}

TEST_F(MainWindowTest, ClickingTheChosenCategoryAgainChangesNothing) {
  frmMainMenu& w = main();
  w.cmdMainMenu[3]->click();
  // A changed label must not be rebuilt by a click on the category already chosen.
  w.lblSubMenus[0]->setText("marker");
  // The first click moved from category 0 to 3; this one meets a category already chosen, so a
  // rebuild would overwrite the marker.
  w.cmdMainMenu[3]->click();
  EXPECT_EQ(w.lblSubMenus[0]->text(), "marker");
  EXPECT_EQ(shownSubMenus(w).size(), 7);
}

TEST_F(MainWindowTest, TopStripAndPicturesBySite) {
  struct Case {
    const char* site;
    bool logo, pending, transaction;
  };
  const Case cases[] = {
      {"KOV", true, false, false},   {"QASLEN", false, false, false}, {"QASTOR", false, false, false},
      {"DUV", true, true, false},    {"ZANOK", true, false, true},    {"RAB", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    frmMainMenu& w = reloadAt(c.site);
    EXPECT_EQ(w.picLogo->isVisibleTo(&w), c.logo);
    EXPECT_EQ(w.cmdPending->isVisibleTo(&w), c.pending);
    EXPECT_EQ(w.btnTransaction->isVisibleTo(&w), c.transaction);
    EXPECT_EQ(w.Label2->isVisibleTo(&w), c.transaction);
    EXPECT_FALSE(w.Label4->isVisibleTo(&w));
    EXPECT_FALSE(w.lblChargeslip->isVisibleTo(&w));
    // the menu panel is light green where the site has its own background
    const QColor panel = w.picMainMenu->grab().toImage().pixelColor(2, w.picMainMenu->height() - 2);
    // The sampled pixel lies 2 above the lower edge, inside the 4-pixel strip under the button
    // stack, so it shows the panel and not a button. Both sides are booleans: green is required
    // exactly where no logo shows.
    EXPECT_EQ(panel == QColor(0x80, 0xFF, 0x80), !c.logo) << panel.name().toStdString();
  }
}

TEST_F(MainWindowTest, TransactionButtonOpensTheTransactionList) {
  reloadAt("ZANOK");
  // The hand-over has to be registered before the click that causes it.
  expectHandOver("frmTransaction");
  main().btnTransaction->click();
}

TEST_F(MainWindowTest, DrugListFollowsTheByGenericSetting) {
  EXPECT_TRUE(dynamic_cast<clsListdrugs*>(gDrugList.get()));
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ByGeneric = 1");
  // The form has already loaded under the old setting, so it must load again for the changed row
  // to take effect.
  reloadAt("KOV");
  EXPECT_TRUE(gByGeneric);
  // Fatal, since the next line calls through the pointer. The cast also yields null when there is
  // no list at all.
  ASSERT_TRUE(dynamic_cast<clsListGeneric*>(gDrugList.get()));
  EXPECT_TRUE(gDrugList->Connected());
}

TEST_F(MainWindowTest, DrugListFailureEndsTheSessionUnseen) {
  // The form is dropped first so that Show() has to load it anew, and the failure is switched on
  // before that load connects the list.
  ui::resetForms();
  clsDrugList::SimulateConnectFailure() = true;
  ui::script().expectMsgBox("Cannot load supplies list.", ui::AppTitle(), ui::vbOK, ui::vbCritical);
  main().Show();
  EXPECT_FALSE(main().isVisible());
  EXPECT_FALSE(main().IsLoaded());
  // A failed start must also close the login record, with a remark that ends in the exit text, and
  // leave no drug list behind.
  EXPECT_FALSE(loginRowOpen());
  EXPECT_TRUE(loginRemarks().endsWith("Exit program;"));
  EXPECT_FALSE(gDrugList);
}

}  // namespace
