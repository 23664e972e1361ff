#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>

#include "platform/agent/agent.h"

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
