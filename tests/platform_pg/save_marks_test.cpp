// The marks by which a workstation learns the outcome of a save whose answer was lost: every save
// writes its own in its transaction, so a mark is on the server exactly when its save is; the
// workstation role adds marks only by saving and learns of one only by naming it; marks older than
// a week go as new ones come. Asked for a mark whose save still runs, the server ends that save's
// session when it is the workstation role's (its COMMIT never came) and reads the mark once the save
// has ended; a session it may not end is waited for a bounded time.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/db/connection.h"
#include "platform/db/pg_engine.h"
#include "support/pg_support.h"
#include "support/socket_relay.h"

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

// What a save sent, as the relay before the server saw it: the mark its BEGIN bound, and the texts.
struct Sent {
  std::mutex mutex;
  QString mark;
  QString take() {
    std::lock_guard<std::mutex> lock(mutex);
    return mark;
  }
};

// A save's mark is its workstation's secret: a bound value, in no statement's text (every session of
// the workstation role reads the others' statements) and not its lock's key (they read the others'
// locks too), so that no other session can name it.
TEST_F(SaveMarks, NoOtherSessionCanReadASavesMark) {
  QTemporaryDir dir;
  const auto relay = testsupport::SocketRelay::Before(scratch_->uri, dir.path());
  ASSERT_TRUE(relay->ok());
  Sent sent;
  relay->onSaveMark([&](const QString& mark) {
    std::lock_guard<std::mutex> lock(sent.mutex);
    sent.mark = mark;
  });
  db::ConnectionPtr desk = db::Connection::Open(testsupport::SocketRelay::Through(workstationUri(), dir.path()));
  PgConnection other(workstationUri());
  ASSERT_TRUE(other.ok()) << other.error().toStdString();
  const QString pid = QString::number(PQbackendPID(db::ServerHandle(desk->engine())));
  QStringList seen;  // the desk's statement, and its locks' keys, as the other session reads them
  const auto look = [&] {
    seen << other.run(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = %1").arg(pid)).text
         << other.run(QStringLiteral("SELECT string_agg(lpad(to_hex(classid::bigint), 8, '0') || lpad(to_hex(objid::bigint), 8, '0'), ' ') "
                                     "FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 AND pid = %1")
                             .arg(pid))
                .text;
  };
  desk->BeginTrans();
  look();
  desk->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum"));
  desk->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (9)"));
  look();
  desk->CommitTrans();
  look();
  ASSERT_TRUE(seen.first().contains(QStringLiteral("kvd_mark_save("))) << seen.first().toStdString();
  ASSERT_FALSE(seen.at(1).isEmpty()) << "the save holds its mark's lock";
  const QString mark = sent.take();
  ASSERT_FALSE(mark.isEmpty());
  EXPECT_EQ(owner_->run(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_savemarks WHERE mark = '%1'").arg(mark)).text,
            QStringLiteral("1"))
      << "the mark the save wrote";
  const QString head = QString(mark).remove(QLatin1Char('-')).left(16);
  for (const QString& text : seen + relay->queriesSent()) {
    EXPECT_FALSE(text.contains(mark, Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(head, Qt::CaseInsensitive)) << text.toStdString();
  }
}

// A mark another session wrote before the save (by chance, or planted by one that read it) is not
// the save's: the save writes one the server draws instead and asks about that one. It neither
// fails the save nor tells a save whose COMMIT never reached the server "saved".
TEST_F(SaveMarks, AMarkWrittenBeforeTheSavesOwnNeitherFailsItNorAnswersForIt) {
  const struct {
    const char* name;
    bool commitLost;  // the COMMIT never reaches the server; the save's session is left open
  } cases[] = {{"the save made", false}, {"its COMMIT lost on its way", true}};
  QTemporaryDir dir;
  const auto relay = testsupport::SocketRelay::Before(scratch_->uri, dir.path());
  ASSERT_TRUE(relay->ok());
  PgConnection planter(workstationUri());
  ASSERT_TRUE(planter.ok()) << planter.error().toStdString();
  Sent planted;
  // as the save's BEGIN passes, before the server has it
  relay->onSaveMark([&](const QString& mark) {
    std::lock_guard<std::mutex> lock(planted.mutex);
    planted.mark = mark;
    const pgtest::Outcome plant = planter.run(QStringLiteral("BEGIN; SELECT kvd_mark_save('%1'); COMMIT").arg(mark));
    EXPECT_FALSE(plant.error) << plant.text.toStdString();
  });
  const QString count = QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLoginNum WHERE LastSequence = %1");
  int sequence = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db::ConnectionPtr desk = db::Connection::Open(testsupport::SocketRelay::Through(workstationUri(), dir.path()));
    desk->BeginTrans();
    desk->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (%1)").arg(++sequence));
    desk->Execute(count.arg(sequence));  // the insert has reached the server
    if (c.commitLost) relay->cutNextCommit(testsupport::SocketRelay::Cut::Commit);
    bool saved = false;
    try {
      desk->CommitTrans();
      saved = true;
    } catch (const db::DbError& e) {
      EXPECT_TRUE(db::LostServerError(e)) << e.message.toStdString();
    }
    EXPECT_EQ(saved, !c.commitLost);
    EXPECT_EQ(owner_->run(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_userloginnum WHERE lastsequence = %1").arg(sequence)).text,
              saved ? QStringLiteral("1") : QStringLiteral("0"));
    // the planted mark stands, beside the save's own when it was made
    const QString mark = planted.take();
    ASSERT_FALSE(mark.isEmpty());
    EXPECT_EQ(owner_->run(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_savemarks WHERE mark = '%1'").arg(mark)).text,
              QStringLiteral("1"));
  }
}

// A transaction writes one mark or asks about one, so that the workstation role, which takes no lock
// of its own, holds at most the save lock and one mark's lock whatever it calls in a loop: the
// server's lock table, which every new connection needs, stays free.
TEST_F(SaveMarks, ATransactionHoldsOneMarkAtMost) {
  const char* const refused[] = {
      "SELECT kvd_mark_save(gen_random_uuid()); SELECT kvd_mark_save(gen_random_uuid())",
      "SELECT count(kvd_mark_save(gen_random_uuid())) FROM generate_series(1, 1000000)",
      "SELECT count(kvd_save_outcome(gen_random_uuid(), 0)) FROM generate_series(1, 1000000)",
      "SELECT kvd_mark_save(gen_random_uuid()); SELECT kvd_save_outcome(gen_random_uuid(), 0)",
      "SAVEPOINT a; SELECT kvd_mark_save(gen_random_uuid()); RELEASE a; SAVEPOINT b; SELECT kvd_mark_save(gen_random_uuid())",
  };
  PgConnection workstation(workstationUri());
  ASSERT_TRUE(workstation.ok()) << workstation.error().toStdString();
  const QString pid = workstation.run(QStringLiteral("SELECT pg_backend_pid()")).text;
  const int before = marks();
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    const pgtest::Outcome tried = workstation.run(QStringLiteral("BEGIN; %1").arg(QString::fromLatin1(sql)));
    EXPECT_TRUE(tried.error);
    EXPECT_EQ(tried.text, QStringLiteral("A transaction writes or asks about one save mark, and this one has one already."));
    // what the failed transaction still holds until it is rolled back
    EXPECT_LE(owner_->run(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = %1").arg(pid)).text.toInt(), 2);
    ASSERT_FALSE(workstation.run(QStringLiteral("ROLLBACK")).error);
  }
  EXPECT_EQ(marks(), before);
  // one after the other, each in its own transaction, as the saves are
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(workstation.run(QStringLiteral("BEGIN; SELECT kvd_mark_save(gen_random_uuid()); COMMIT")).error);
  }
  EXPECT_EQ(marks(), before + 2);
}

}  // namespace
