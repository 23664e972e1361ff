#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>

#include "platform/agent/agent.h"
#include "platform/reports/view.h"

namespace {

TEST(Agent, RequestsRunInOrderAndQueueUntilDone) {
  agent::Agent control;
  agent::Character& bonzi = control.Load("Bonzi", "\\Bonzi.acs");
  EXPECT_EQ(&control.Load("bonzi"), &bonzi);  // one character per name
  EXPECT_TRUE(bonzi.IsIdle());
  bonzi.Play("Wave");
  bonzi.Show();
  bonzi.Speak("You have a pending request!");
  EXPECT_FALSE(bonzi.IsIdle());
  EXPECT_EQ(bonzi.CurrentAnimation(), "Wave");  // the first request starts at once
  EXPECT_FALSE(bonzi.Visible());                // the Show waits its turn
  EXPECT_EQ(bonzi.QueuedRequests(), 3);
  bonzi.FinishAll();
  EXPECT_TRUE(bonzi.IsIdle());
  EXPECT_TRUE(bonzi.Visible());
  EXPECT_EQ(bonzi.Balloon(), "You have a pending request!");
  EXPECT_EQ(bonzi.RequestLog(), QStringList({"Play Wave", "Show", "Speak You have a pending request!"}));
}

TEST(Agent, StopDropsQueuedRequestsAndStopAllStopsEveryCharacter) {
  agent::Agent control;
  agent::Character& merlin = control.Load("merlin");
  agent::Character& bonzi = control.Load("Bonzi");
  merlin.Show();
  merlin.MoveTo(200, 1);
  merlin.Play("announce");
  merlin.Speak("You have discharge notice.");
  merlin.Stop();
  EXPECT_TRUE(merlin.IsIdle());
  bonzi.Show();
  bonzi.Play("GetAttention");
  control.StopAll();
  EXPECT_TRUE(bonzi.IsIdle());
  bonzi.Hide();
  bonzi.FinishAll();
  EXPECT_FALSE(bonzi.Visible());
}

// The figures stand where they hide no control of the windows beneath: not over a form opened at
// the top left, nor over each other.
TEST(Agent, FiguresStandClearOfEveryControlAndOfEachOther) {
  QWidget form;
  form.setGeometry(0, 0, 500, 380);
  QList<QLineEdit*> boxes;
  for (int y = 0; y + 24 <= 380; y += 30)
    for (int x = 0; x + 70 <= 500; x += 80) {
      auto* box = new QLineEdit(&form);
      box->setGeometry(x, y, 70, 24);
      boxes << box;
    }
  form.show();
  agent::Agent control;
  agent::Character& merlin = control.Load("merlin");
  agent::Character& bonzi = control.Load("Bonzi");
  merlin.MoveClear();
  merlin.Show();
  merlin.FinishAll();
  bonzi.MoveClear();
  bonzi.Show();
  bonzi.FinishAll();
  for (const agent::Character* c : {&merlin, &bonzi})
    for (const QLineEdit* box : boxes)
      ASSERT_FALSE(c->geometry().intersects(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()))) << c->Name().toStdString();
  EXPECT_FALSE(merlin.geometry().intersects(bonzi.geometry()));
  EXPECT_EQ(merlin.RequestLog(), QStringList({"MoveClear", "Show"}));
  merlin.Hide();
  bonzi.Hide();
  merlin.FinishAll();
  bonzi.FinishAll();
}

// While a report's pages and tool bar are on screen no figure stands over them: it moves clear of
// them, or, when the viewer leaves no place clear of them, keeps off the screen (its requests going
// on) and comes back once the viewer has closed.
TEST(Agent, FiguresStandClearOfAReportViewerWhileItIsOpen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  agent::Agent control;
  agent::Character& merlin = control.Load("merlin");
  merlin.MoveClear();
  merlin.Show();
  merlin.FinishAll();
  ASSERT_TRUE(merlin.isVisible());
  struct Case {
    const char* viewer;
    QRect at;
    bool aside;
  };
  const Case cases[] = {
      {"over the right half of the screen, where the figure stands",
       QRect(screen.center().x() - 40, screen.top(), screen.width() / 2 + 40, screen.height()), false},
      {"over the whole screen", screen, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new reports::ReportView(&window);
    layout->addWidget(view);
    window.setGeometry(c.at);
    // it stood over the viewer's place before the viewer opened
    merlin.MoveTo(c.at.x() + 20, c.at.bottom() - merlin.height());
    merlin.FinishAll();
    ASSERT_TRUE(merlin.isVisible());
    window.show();
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const QRect pagesAndBar(view->mapToGlobal(QPoint(0, 0)), view->size());
      EXPECT_TRUE(merlin.Visible());
      EXPECT_EQ(merlin.StandsAside(), c.aside);
      EXPECT_EQ(merlin.isVisible(), !c.aside);
      if (!c.aside) {
        EXPECT_FALSE(merlin.geometry().intersects(pagesAndBar));
      }
    };
    check("opened");
    // asked onto the pages, and speaking
    merlin.MoveTo(c.at.x() + 30, c.at.y() + 60);
    merlin.Speak("You have discharge notice.");
    merlin.FinishAll();
    EXPECT_EQ(merlin.Balloon(), "You have discharge notice.");
    check("moved onto the pages");
    window.hide();
    EXPECT_FALSE(merlin.StandsAside());
    EXPECT_TRUE(merlin.isVisible());
  }
  // hidden by its requests, it stays hidden whatever opens and closes
  merlin.Hide();
  merlin.FinishAll();
  QWidget window;
  new reports::ReportView(&window);
  window.setGeometry(screen);
  window.show();
  window.hide();
  EXPECT_FALSE(merlin.isVisible());
}

// A balloon closes once its text has had its reading time; clicks on the transparent parts of the
// character's window reach the window beneath (the window is only as big as its mask); and the
// character never takes the keyboard.
TEST(Agent, BalloonClosesAfterItsTextAndLeavesTheScreenBeneathFree) {
  agent::Agent control;
  agent::Character& merlin = control.Load("merlin");
  const QPoint inBalloon(60, 30), onBody(195, 150), besideBody(20, 170);
  QLineEdit search;
  search.show();
  QApplication::setActiveWindow(&search);
  search.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &search);

  merlin.Show();
  merlin.Speak("You have discharge notice.");
  merlin.FinishAll();
  EXPECT_EQ(merlin.Balloon(), "You have discharge notice.");
  EXPECT_TRUE(merlin.mask().contains(inBalloon));
  auto* timer = merlin.findChild<QTimer*>(QStringLiteral("balloonTimer"));
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_GT(timer->interval(), 1000);  // long enough to read
  merlin.BalloonTimeUp();
  EXPECT_EQ(merlin.Balloon(), "");
  EXPECT_FALSE(merlin.mask().contains(inBalloon));
  EXPECT_TRUE(merlin.mask().contains(onBody));
  EXPECT_FALSE(merlin.mask().contains(besideBody));

  EXPECT_TRUE(merlin.windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(merlin.focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(&merlin, Qt::LeftButton, {}, onBody);
  EXPECT_EQ(QApplication::focusWidget(), &search);

  // A balloon of the normal run closes by its timer too, also when the next request follows.
  merlin.Speak("Check your pending request list!");
  EXPECT_EQ(merlin.Balloon(), "Check your pending request list!");
  merlin.Play("announce");
  EXPECT_TRUE(timer->isActive());
  merlin.BalloonTimeUp();
  merlin.FinishAll();
  EXPECT_EQ(merlin.Balloon(), "");
}

TEST(Agent, DoubleClickIsSignalled) {
  agent::Agent control;
  agent::Character& merlin = control.Load("merlin");
  QSignalSpy spy(&merlin, &agent::Character::DblClick);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&merlin, &dbl);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(control.Characters("MERLIN"), &merlin);
  EXPECT_EQ(control.Characters("nobody"), nullptr);
}

TEST(Agent, RequestLogKeepsOnlyTheLatestRequests) {
  agent::Agent control;
  agent::Character& bonzi = control.Load("Bonzi");
  for (int i = 0; i < agent::Character::kLogLimit + 5; ++i) bonzi.Speak(QString::number(i));
  bonzi.Stop();
  ASSERT_EQ(bonzi.RequestLog().size(), agent::Character::kLogLimit);
  EXPECT_EQ(bonzi.RequestLog().front(), "Speak 6");
  EXPECT_EQ(bonzi.RequestLog().back(), "Stop");
}

}  // namespace
