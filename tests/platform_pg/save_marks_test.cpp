// The marks by which a workstation learns the outcome of a save whose answer was lost: every save
// writes its own in its transaction, so a mark is on the server exactly when its save is; the
// workstation role adds marks only by saving and learns of one only by naming it; marks older than
// a week go as new ones come. Asked for a mark whose save still runs, the server ends that save's
// session when it is the workstation role's (its COMMIT never came) and reads the mark once the save
// has ended; a session it may not end is waited for a bounded time.
#include <gtest/gtest.h>

#include <QUuid>
#include <functional>
#include <memory>

#include "platform/db/connection.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

class SaveMarks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!pgtest::TestUri()) return;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_marks_"), pgtest::ScratchDatabase::Contents::SetUp);
    setupError_ = scratch_->error;
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    owner_ = std::make_unique<PgConnection>(scratch_->uri);
    ASSERT_TRUE(owner_->ok()) << owner_->error().toStdString();
  }
  static QString workstationUri() { return pgtest::WorkstationUri(scratch_->uri); }
  int marks() const { return owner_->run(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_savemarks")).text.toInt(); }
  static QString newMark() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

  static inline std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  static inline QString setupError_;
  std::unique_ptr<PgConnection> owner_;
};

TEST_F(SaveMarks, ASavesMarkIsOnTheServerExactlyWhenTheSaveIs) {
  const QString add = QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (7)");
  const struct {
    const char* name;
    int marks;
    std::function<void(db::Connection&)> run;
  } cases[] = {
      {"a save made", 1, [&](db::Connection& c) {
         c.BeginTrans();
         c.Execute(add);
         c.CommitTrans();
       }},
      {"a save undone", 0, [&](db::Connection& c) {
         c.BeginTrans();
         c.Execute(add);
         c.RollbackTrans();
       }},
      {"a save that failed", 0, [&](db::Connection& c) {
         c.BeginTrans();
         EXPECT_THROW(c.Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES ('x')")), db::DbError);
         c.RollbackTrans();
       }},
      {"a write on its own", 1, [&](db::Connection& c) { c.Execute(add); }},
      {"a reading", 0, [&](db::Connection& c) { c.Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum")); }},
  };
  db::ConnectionPtr conn = db::Connection::Open(workstationUri());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = marks();
    c.run(*conn);
    EXPECT_EQ(marks(), before + c.marks);
  }
}

TEST_F(SaveMarks, TheWorkstationRoleAddsMarksOnlyBySavingAndReadsOnlyTheOneItNames) {
  PgConnection workstation(workstationUri());
  ASSERT_TRUE(workstation.ok()) << workstation.error().toStdString();
  ASSERT_FALSE(owner_->run(QStringLiteral("INSERT INTO clinical_area.tbkvd_savemarks (mark) VALUES ('%1')").arg(newMark())).error);
  const char* const refused[] = {
      "SELECT * FROM clinical_area.tbkvd_savemarks",
      "SELECT count(*) FROM clinical_area.tbkvd_savemarks",
      "INSERT INTO clinical_area.tbkvd_savemarks (mark) VALUES (gen_random_uuid())",
      "UPDATE clinical_area.tbkvd_savemarks SET madeon = now() - interval '1 year'",
      "DELETE FROM clinical_area.tbkvd_savemarks",
      "TRUNCATE clinical_area.tbkvd_savemarks",
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    const QString before = owner_->run(QStringLiteral("SELECT string_agg(mark::text || madeon::text, ',' ORDER BY mark) FROM clinical_area.tbkvd_savemarks")).text;
    const pgtest::Outcome tried = workstation.run(QString::fromLatin1(sql));
    EXPECT_TRUE(tried.error);
    EXPECT_TRUE(tried.text.startsWith(QStringLiteral("permission denied"))) << tried.text.toStdString();
    EXPECT_EQ(owner_->run(QStringLiteral("SELECT string_agg(mark::text || madeon::text, ',' ORDER BY mark) FROM clinical_area.tbkvd_savemarks")).text,
              before);
  }
  // a mark it names: whether it is there, and nothing else
  const QString mark = newMark();
  EXPECT_EQ(workstation.run(QStringLiteral("SELECT kvd_save_marked('%1')").arg(mark)).text, QStringLiteral("f"));
  ASSERT_FALSE(workstation.run(QStringLiteral("BEGIN; SELECT kvd_mark_save('%1'); COMMIT").arg(mark)).error);
  EXPECT_EQ(workstation.run(QStringLiteral("SELECT kvd_save_marked('%1')").arg(mark)).text, QStringLiteral("t"));
  EXPECT_EQ(workstation.run(QStringLiteral("SELECT kvd_save_outcome('%1', 100)").arg(mark)).text, QStringLiteral("t"));
}

TEST_F(SaveMarks, MarksOlderThanAWeekGoWhenASaveWritesItsOwn) {
  ASSERT_FALSE(owner_->run(QStringLiteral("DELETE FROM clinical_area.tbkvd_savemarks")).error);
  ASSERT_FALSE(owner_->run(QStringLiteral("INSERT INTO clinical_area.tbkvd_savemarks (mark, madeon) VALUES "
                                          "('%1', now() - interval '8 days'), ('%2', now() - interval '6 days')")
                               .arg(newMark(), newMark()))
                   .error);
  db::ConnectionPtr conn = db::Connection::Open(workstationUri());
  conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (8)"));
  EXPECT_EQ(owner_->run(QStringLiteral("SELECT string_agg(CASE WHEN madeon < now() - interval '7 days' THEN 'old' WHEN madeon < now() - "
                                       "interval '1 day' THEN 'six days' ELSE 'new' END, ',' ORDER BY madeon) FROM clinical_area.tbkvd_savemarks"))
                .text,
            QStringLiteral("six days,new"));
}

// Where the save of the mark asked for stands when the question comes, and the answer.
TEST_F(SaveMarks, TheOutcomeIsReadOnceTheSavesTransactionHasEnded) {
  enum class Answer { Made, NotMade, StillRunning };
  const struct {
    const char* name;
    bool ownerHolds;       // the save runs in the owner's session (one the workstation role may not end)
    const char* ending;    // how the save ends before the question; nullptr: it is left open
    Answer answer;
  } cases[] = {
      {"made", false, "COMMIT", Answer::Made},
      {"undone", false, "ROLLBACK", Answer::NotMade},
      {"its COMMIT never came: its session is ended", false, nullptr, Answer::NotMade},
      {"in a session the role may not end: waited for, a bounded time", true, nullptr, Answer::StillRunning},
  };
  PgConnection asking(workstationUri());
  ASSERT_TRUE(asking.ok()) << asking.error().toStdString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString mark = newMark();
    PgConnection saving(c.ownerHolds ? scratch_->uri : workstationUri());
    ASSERT_TRUE(saving.ok()) << saving.error().toStdString();
    const pgtest::Outcome pid = saving.run(QStringLiteral("BEGIN; SELECT kvd_mark_save('%1'); SELECT pg_backend_pid()").arg(mark));
    ASSERT_FALSE(pid.error) << pid.text.toStdString();
    if (c.ending) {
      ASSERT_FALSE(saving.run(QString::fromLatin1(c.ending)).error);
    }
    const pgtest::Outcome told = asking.run(QStringLiteral("SELECT kvd_save_outcome('%1', 300)").arg(mark));
    ASSERT_FALSE(told.error) << told.text.toStdString();
    switch (c.answer) {
      case Answer::Made: EXPECT_EQ(told.text, QStringLiteral("t")); break;
      case Answer::NotMade: EXPECT_EQ(told.text, QStringLiteral("f")); break;
      case Answer::StillRunning: EXPECT_TRUE(told.null) << told.text.toStdString(); break;
    }
    const QString alive = owner_->run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid.text)).text;
    EXPECT_EQ(alive, c.ending || c.ownerHolds ? QStringLiteral("1") : QStringLiteral("0"));
    if (c.ownerHolds) {
      // once it ends, the answer is there
      ASSERT_FALSE(saving.run(QStringLiteral("COMMIT")).error);
      EXPECT_EQ(asking.run(QStringLiteral("SELECT kvd_save_outcome('%1', 300)").arg(mark)).text, QStringLiteral("t"));
    }
  }
}

}  // namespace
