#include <gtest/gtest.h>

#include <QMouseEvent>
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
