// The main window from the keyboard alone: Tab reaches every button the mouse can, in the order
// the menu panel reads, and Enter or Space presses the button that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "main_window_fixture.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::expectHandOver;

// The panel's buttons that Tab passes through, starting at the first category button.
QStringList tabbedPanel(frmMainMenu& w) {
  QStringList names;
  // the window's own focus, which it keeps whether or not it is the active window at the moment
  w.cmdMainMenu[0]->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 40; ++i) {
    QWidget* focus = w.focusWidget();
    if (!focus) break;
    if (focus->parentWidget() == w.picMainMenu) {
      if (!names.isEmpty() && focus == w.cmdMainMenu[0]) break;
      names << focus->objectName();
    }
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  return names;
}

QStringList names(const char* prefix, std::initializer_list<int> indexes) {
  QStringList out;
  for (int i : indexes) out << QStringLiteral("%1_%2").arg(QLatin1String(prefix), QString::number(i));
  return out;
}

TEST_F(MainWindowTest, TabWalksTheCategoriesAndTheChosenCategorysButtonsInReadingOrder) {
  frmMainMenu& w = main();
  struct Case {
    int category;
    QStringList order;
  };
  const Case cases[] = {
      {0, names("cmdMainMenu", {0}) + names("fltSubMenu", {0, 1, 2, 3, 4, 5}) + names("cmdMainMenu", {1, 2, 3, 4})},
      {3, names("cmdMainMenu", {0, 1, 2, 3}) + names("fltSubMenu", {0, 1, 2, 3, 4, 5, 6}) + names("cmdMainMenu", {4})},
      {1, names("cmdMainMenu", {0, 1}) + names("fltSubMenu", {0, 1}) + names("cmdMainMenu", {2, 3, 4})},
      {4, names("cmdMainMenu", {0, 1, 2, 3, 4}) + names("fltSubMenu", {0, 1})},
  };
  for (const Case& c : cases) {
    // chosen from the keyboard: the category's mnemonic, which only the active window takes
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QString caption = w.cmdMainMenu[c.category]->text();
    const QChar letter = caption.at(caption.indexOf('&') + 1);
    QTest::keyClick(&w, letter.toLatin1(), Qt::AltModifier);
    // a mnemonic presses its button as the mouse would, released a moment later
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ChosenCategory() == c.category; })) << caption.toStdString();
    EXPECT_EQ(tabbedPanel(w), c.order) << c.category;
  }
}

// One full round of Tab from the first category button: every button the mouse can click is passed.
TEST_F(MainWindowTest, TabReachesEveryButtonShownAtEachSite) {
  for (const char* site : {"KOV", "ZANOK", "DUV"}) {
    SCOPED_TRACE(site);
    frmMainMenu& w = reloadAt(QLatin1String(site));
    w.cmdPackage->show();  // as while package requests wait
    w.cmdCommunication->show();
    QStringList shown;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled()) shown << b->objectName();
    QStringList reached;
    w.cmdMainMenu[0]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 60; ++i) {
      QWidget* focus = w.focusWidget();
      ASSERT_NE(focus, nullptr);
      if (reached.contains(focus->objectName())) break;
      reached << focus->objectName();
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    shown.sort();
    reached.sort();
    EXPECT_EQ(reached.join(' ').toStdString(), shown.join(' ').toStdString());
    EXPECT_EQ(w.btnTransaction->isVisible(), QLatin1String(site) == QLatin1String("ZANOK"));
    EXPECT_EQ(w.cmdPending->isVisible(), QLatin1String(site) == QLatin1String("DUV"));
  }
}

TEST_F(MainWindowTest, EnterOrSpaceOnAFocusedSubMenuButtonRunsIt) {
  frmMainMenu& w = main();
  w.cmdMainMenu[1]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w.cmdMainMenu[1], Qt::Key_Space);
  ASSERT_EQ(w.ChosenCategory(), 1);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    w.fltSubMenu[1]->setFocus(Qt::TabFocusReason);
    expectHandOver("frmResultInquiry");
    QTest::keyClick(w.fltSubMenu[1], key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(ui::script().pending(), 0) << key;
    EXPECT_TRUE(w.fltSubMenu[1]->isEnabled());
  }
}

// A function opened with Enter disables its button while it runs, which passes the keyboard on
// to the next button. Once the function has closed, the keyboard is back on the button that opened
// it: Enter again opens the same function, never the next button's (Charge Entry after Assessment).
TEST_F(MainWindowTest, TheKeyboardComesBackToTheButtonThatOpenedAFunction) {
  frmMainMenu& w = main();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct Case {
    int category;
    int position;
    const char* form;  // empty: refused ("Access denied")
  };
  const Case cases[] = {
      {0, 0, "frmAssessment"}, {0, 4, "frmPHEntry"},     {1, 1, "frmResultInquiry"},
      {2, 1, "frmRePrinting"}, {3, 4, "frmListAssessment"}, {0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("category %1, position %2").arg(c.category).arg(c.position).toStdString());
    setRights("1001", *c.form ? "|1|5|7|9|18" : "|1");
    // the category from the keyboard, then Tab down to the button
    w.cmdMainMenu[c.category]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.focusWidget(), Qt::Key_Space);
    ASSERT_EQ(w.ChosenCategory(), c.category);
    for (int i = 0; i <= c.position; ++i) QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    QToolButton* button = w.fltSubMenu[c.position];
    ASSERT_EQ(w.focusWidget(), button);
    for (int round = 0; round < 2; ++round) {
      if (*c.form)
        expectHandOver(c.form);
      else
        mwtest::expectAccessDenied();
      QTest::keyClick(w.focusWidget(), Qt::Key_Return);
      EXPECT_EQ(ui::script().pending(), 0) << round;
      EXPECT_TRUE(button->isEnabled());
      EXPECT_EQ(w.focusWidget(), button) << round;
    }
  }

  // a click of the mouse leaves the keyboard where it was
  setRights("1001", "|1");
  w.cmdMainMenu[0]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  ASSERT_EQ(w.ChosenCategory(), 0);
  expectHandOver("frmAssessment");
  QTest::mouseClick(w.fltSubMenu[0], Qt::LeftButton);
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(w.focusWidget(), w.cmdMainMenu[0]);
}

}  // namespace
