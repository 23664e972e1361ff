// A workstation whose server goes away under a save: the statement that meets the loss says so in
// one clear message, the caller's rollback goes through, and nothing of the save was written.
#include <gtest/gtest.h>

#include <QTextStream>

#include "hospital_db/init_server.h"
#include "platform/db/connection.h"
#include "platform/db/server_address.h"
#include "support/pg_support.h"

namespace {

class LostServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!pgtest::TestUri()) return;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_lost_"), pgtest::ScratchDatabase::Contents::Empty);
    QString out, err;
    QTextStream o(&out), e(&err);
    if (!scratch_->error.isEmpty()) setupError_ = scratch_->error;
    else if (!hospital_db::InitServer(scratch_->uri, false, o, e)) setupError_ = err;
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    db::Connection::Open(scratch_->uri)->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbKVD_UserLoginNum"));
  }
  // The server drops every other connection to the database, as when it stops.
  void loseTheServer() {
    pgtest::PgConnection admin(scratch_->uri);
    ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
    const auto killed = admin.run(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    ASSERT_FALSE(killed.error) << killed.text.toStdString();
  }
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
  // where the loss meets the save: the next statement, or its commit
  for (const bool atCommit : {false, true}) {
    SCOPED_TRACE(atCommit ? "at the commit" : "at a statement");
    db::ConnectionPtr conn = db::Connection::Open(scratch_->uri);
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (7)"));
    conn->BeginTrans();
    loseTheServer();
    expectLost([&] {
      if (atCommit) {
        conn->CommitTrans();
        conn->CommitTrans();
      } else {
        conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (8)"));
      }
    });
    // the caller's rollback of every level it opened goes through
    while (conn->TransactionLevel() > 0) EXPECT_NO_THROW(conn->RollbackTrans());
    EXPECT_EQ(rows(), 0);
    // what the workstation tries next says the same, without a crash
    expectLost([&] { conn->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum")); });
    expectLost([&] { conn->BeginTrans(); });
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
}

}  // namespace
