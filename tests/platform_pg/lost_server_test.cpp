// A workstation whose server goes away under a save: the statement that meets the loss says so in
// one clear message, the caller's rollback goes through, nothing of the save was written, and the
// workstation's next save connects again. A server that went away while the workstation was idle
// is met by its next statement, which runs on a new connection with the settings of the old one.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/connection.h"
#include "platform/db/server_address.h"
#include "support/pg_support.h"

namespace {

class LostServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!pgtest::TestUri()) return;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_lost_"), pgtest::ScratchDatabase::Contents::SetUp);
    setupError_ = scratch_->error;
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    db::Connection::Open(scratch_->uri)->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbKVD_UserLoginNum"));
  }
  // A workstation's connection: the workstation role, as every workstation signs in.
  static db::ConnectionPtr workstation() { return db::Connection::Open(pgtest::WorkstationUri(scratch_->uri)); }
  // The server drops every other workstation's connection to the database, as when it stops.
  void loseTheServer() { ASSERT_EQ(pgtest::EndOtherSessions(pgtest::WorkstationUri(scratch_->uri)), QString()); }
  int rows() {
    return db::Connection::Open(scratch_->uri)->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum")).Fields(0).Value().toInt();
  }
  static void expectLost(const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, db::LostServerText()) << e.what();
    }
  }

  static inline std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  static inline QString setupError_;
};

TEST_F(LostServer, ASaveCutOffInTheMiddleIsRolledBackWithOneClearMessage) {
  // where the loss meets the save: the next statement that waits for its result, or its commit;
  // a write the save sends ahead without waiting meets it at the latest at the commit
  enum class Meets { Statement, Write, Commit };
  for (const Meets meets : {Meets::Statement, Meets::Write, Meets::Commit}) {
    SCOPED_TRACE(meets == Meets::Commit ? "at the commit" : meets == Meets::Write ? "at a write" : "at a statement");
    db::ConnectionPtr conn = workstation();
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (7)"));
    conn->BeginTrans();
    loseTheServer();
    expectLost([&] {
      if (meets == Meets::Statement) {
        conn->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum"));
        return;
      }
      if (meets == Meets::Write) conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (8)"));
      conn->CommitTrans();
      conn->CommitTrans();
    });
    // the caller's rollback of every level it opened goes through
    while (conn->TransactionLevel() > 0) EXPECT_NO_THROW(conn->RollbackTrans());
    EXPECT_EQ(rows(), 0);
    // what the workstation does next runs on a new connection, without a restart of the program
    EXPECT_EQ(conn->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum")).Fields(0).Value().toInt(), 0);
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (9)"));
    conn->CommitTrans();
    EXPECT_EQ(rows(), 1);
    db::Connection::Open(scratch_->uri)->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbKVD_UserLoginNum"));
  }
}

// The statement that meets a server gone while the workstation was idle: the save's BEGIN, a
// reading, or a write of its own. Each runs once on a new connection; the pinned clock and the
// busy timeout the old connection had hold on the new one, and a statement prepared on the old
// one is prepared again.
TEST_F(LostServer, AnIdleWorkstationConnectsAgainWithItsSettings) {
  const QDateTime pinned = db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30));
  clk::setServerNow(pinned);
  db::ConnectionPtr conn = workstation();
  conn->setBusyTimeout(1234);
  const QString count = QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum");
  const QString now = QStringLiteral("SELECT getdate() AS now");
  EXPECT_EQ(conn->Execute(now).Fields(0).Value().toDateTime(), pinned);
  const struct {
    const char* name;
    int writes;
    std::function<void()> next;
  } steps[] = {
      {"a save", 1, [&] {
         conn->BeginTrans();
         conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (1)"));
         conn->CommitTrans();
       }},
      {"a reading", 0, [&] { EXPECT_EQ(conn->Execute(count).Fields(0).Value().toInt(), rows()); }},
      {"a write of its own", 1, [&] { conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (1)")); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    loseTheServer();
    const int before = rows();
    ASSERT_NO_THROW(step.next());
    EXPECT_EQ(rows(), before + step.writes) << "written once, not twice";
    EXPECT_EQ(conn->Execute(now).Fields(0).Value().toDateTime(), pinned);
    EXPECT_EQ(conn->Execute(QStringLiteral("SELECT current_setting('lock_timeout') AS t")).Fields(0).Text(), QStringLiteral("1234ms"));
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
  EXPECT_EQ(rows(), 2);
  clk::resetClocks();
}

}  // namespace
