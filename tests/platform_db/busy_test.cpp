// Another workstation saving: reading never waits for it, a save that cannot get the write lock
// in time says the database is busy and writes nothing, and what may only read cannot write.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbBusyItem (Code varchar(10), Qty int)");
KAVDELL_TEST_GRANT("Clinical_Area", "tbBusyItem", "UPDATE, DELETE");

db::Recordset countItems(db::Connection& c, const db::Args&) {
  return c.Execute("SELECT count(*) AS n FROM Clinical_Area..tbBusyItem");
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spBusyTest_Count", countItems);
// Registered as reading, but writes: the engine must refuse it.
KAVDELL_READING_PROCEDURE("Clinical_Area", "spBusyTest_SneakyWrite", [](db::Connection& c, const db::Args&) {
  c.Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('SNEAK', 1)");
  return db::Recordset();
});
KAVDELL_PROCEDURE("Clinical_Area", "spBusyTest_Add", [](db::Connection& c, const db::Args& a) {
  c.Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES (" + db::Quote(a.text(0)) + ", 1)");
  return db::Recordset();
});

class Busy : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('ABG', 5)");
    // another workstation in the middle of a save
    other = secondConnection();
    other->BeginTrans();
    other->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('OTHER', 1)");
  }
  void TearDown() override {
    db::Connection::setBusyRetryHook({});
    if (other->TransactionLevel() > 0) other->RollbackTrans();
    DbTest::TearDown();
  }
  int items() { return scalar("SELECT count(*) FROM Clinical_Area..tbBusyItem").toInt(); }

  db::ConnectionPtr other;
};

TEST_F(Busy, ReadingDoesNotWaitForTheWriter) {
  conn->setBusyTimeout(5000);
  QElapsedTimer clock;
  clock.start();
  db::Recordset rs = conn->Execute("Clinical_Area..spBusyTest_Count");
  EXPECT_EQ(rs["n"].Value().toInt(), 1);  // what was committed
  EXPECT_EQ(conn->Execute("SELECT count(*) FROM Clinical_Area..tbBusyItem").Fields(0).Value().toInt(), 1);
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(Busy, ASaveThatCannotGetTheLockSaysSoAndWritesNothing) {
  conn->setBusyTimeout(20);
  struct Case {
    const char* what;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"a transaction", [&] { conn->BeginTrans(); }},
      {"a procedure", [&] { conn->Execute("Clinical_Area..spBusyTest_Add 'NEW'"); }},
      {"a statement", [&] { conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('NEW', 1)"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.save();
      ADD_FAILURE() << "saved under another workstation's lock";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, "The database is busy; another workstation is saving. Try again.");
    }
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
  other->CommitTrans();
  EXPECT_EQ(items(), 2);  // ABG and the other workstation's row: none of ours
  // with the lock free, the same save goes through
  conn->Execute("Clinical_Area..spBusyTest_Add 'NEW'");
  EXPECT_EQ(items(), 3);
}

// Another workstation's save ends while ours waits: ours tries again from its start, a bounded
// number of times (each try waits the busy timeout; here none, and the other workstation finishes
// between two tries), and is written once. One that never gets the lock says the database is busy.
TEST_F(Busy, ASaveThatMeetsTheLockTriesAgainFromItsStart) {
  conn->setBusyTimeout(0);
  struct Case {
    const char* what;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"a transaction",
       [&] {
         conn->BeginTrans();
         conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('NEW', 1)");
         conn->CommitTrans();
       }},
      {"a procedure", [&] { conn->Execute("Clinical_Area..spBusyTest_Add 'NEW'"); }},
      {"a statement", [&] { conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('NEW', 1)"); }},
  };
  for (const int releasedAfter : {db::Connection::kBusyTries - 1, db::Connection::kBusyTries}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(releasedAfter);
      if (other->TransactionLevel() > 0) other->RollbackTrans();
      conn->Execute("DELETE FROM Clinical_Area..tbBusyItem WHERE Code = 'NEW'");
      other->BeginTrans();
      other->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('OTHER', 1)");
      std::vector<int> failedTries;
      db::Connection::setBusyRetryHook([&](int failedTry) {
        failedTries.push_back(failedTry);
        if (failedTry == releasedAfter) other->CommitTrans();
      });
      const bool released = releasedAfter < db::Connection::kBusyTries;
      try {
        c.save();
        EXPECT_TRUE(released) << "saved under another workstation's lock";
      } catch (const db::DbError& e) {
        EXPECT_FALSE(released) << e.what();
        EXPECT_EQ(e.message, "The database is busy; another workstation is saving. Try again.");
      }
      db::Connection::setBusyRetryHook({});
      std::vector<int> expected;
      for (int t = 1; t < db::Connection::kBusyTries; ++t) expected.push_back(t);
      EXPECT_EQ(failedTries, expected);
      EXPECT_EQ(conn->TransactionLevel(), 0);
      EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbBusyItem WHERE Code = 'NEW'").toInt(), released ? 1 : 0);
    }
  }
}

// On the department server, the hospital's other programs lock rows too, and the server settles a
// deadlock by undoing one of the transactions. Here the server undoes our save's writes to the
// item table the first `conflicts` times (a trigger raising the server's deadlock condition). A
// save the layer runs whole runs again from its start, a bounded number of times, and is written
// once; one that never gets through, and a save the caller runs, say so and write nothing.
TEST_F(Busy, ASaveTheServerUndidForAConflictRunsAgainFromItsStart) {
  if (!testsupport::OnServer()) GTEST_SKIP() << "the embedded file lets one save write at a time: no deadlocks";
  other->RollbackTrans();
  const QString table = conn->engine().tableText(db::EngineName(QStringLiteral("Clinical_Area"), QStringLiteral("tbBusyItem")));
  // the test's own sequence and trigger are the owner's; the trigger draws from the sequence as its owner
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  owner->ExecEngine("CREATE SEQUENCE kv_test_conflicts MINVALUE -100");
  owner->ExecEngine(
      "CREATE FUNCTION kv_test_conflict() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
      "IF nextval('kv_test_conflicts') <= 0 THEN RAISE EXCEPTION 'deadlock detected' USING ERRCODE = 'deadlock_detected'; END IF; "
      "RETURN NEW; END $$");
  owner->ExecEngine("CREATE TRIGGER kv_test_conflict BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION kv_test_conflict()");
  conn->setBusyTimeout(0);
  struct Case {
    const char* what;
    std::function<void()> save;
    bool whole;  // run whole by the layer: tried again
  };
  const Case cases[] = {
      {"a procedure", [&] { conn->Execute("Clinical_Area..spBusyTest_Add 'NEW'"); }, true},
      {"a statement", [&] { conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('NEW', 1)"); }, true},
      {"a transaction",
       [&] {
         conn->BeginTrans();
         try {
           conn->Execute("INSERT INTO Clinical_Area..tbBusyItem (Code, Qty) VALUES ('NEW', 1)");
           conn->CommitTrans();
         } catch (...) {
           conn->RollbackTrans();
           throw;
         }
       },
       false},
  };
  for (const int conflicts : {db::Connection::kBusyTries - 1, db::Connection::kBusyTries}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(conflicts);
      conn->Execute("DELETE FROM Clinical_Area..tbBusyItem WHERE Code = 'NEW'");
      owner->ExecEngine("SELECT setval('kv_test_conflicts', " + QString::number(-conflicts) + ")");
      std::vector<int> failedTries;
      db::Connection::setBusyRetryHook([&](int failedTry) { failedTries.push_back(failedTry); });
      const bool saved = c.whole && conflicts < db::Connection::kBusyTries;
      try {
        c.save();
        EXPECT_TRUE(saved) << "saved through the conflict";
      } catch (const db::DbError& e) {
        EXPECT_FALSE(saved) << e.what();
        EXPECT_EQ(e.message, "The save met another workstation's save and was undone; nothing of it was written. Try again.");
      }
      db::Connection::setBusyRetryHook({});
      std::vector<int> expected;
      for (int t = 1; c.whole && t < db::Connection::kBusyTries; ++t) expected.push_back(t);
      if (saved) expected.resize(size_t(conflicts));
      EXPECT_EQ(failedTries, expected);
      EXPECT_EQ(conn->TransactionLevel(), 0);
      EXPECT_FALSE(conn->engine().inTransaction());
      EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbBusyItem WHERE Code = 'NEW'").toInt(), saved ? 1 : 0);
    }
  }
}

// A save that meets the lock keeps trying for the whole busy timeout, and not for ever.
TEST_F(Busy, ASaveWaitsTheBusyTimeoutForTheLockAndNoLonger) {
  conn->setBusyTimeout(150);
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(conn->BeginTrans(), db::BusyError);
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(conn->TransactionLevel(), 0);
}

TEST_F(Busy, WithoutWaitingABusyDatabaseFailsAtOnce) {
  conn->setBusyTimeout(5000);
  {
    db::NoWaiting noWaiting(*conn);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(conn->BeginTrans(), db::BusyError);
    EXPECT_LT(clock.elapsed(), 1000);
  }
  EXPECT_EQ(conn->busyTimeout(), 5000);
}

TEST_F(Busy, WhatMayOnlyReadCannotWrite) {
  other->RollbackTrans();
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a reading procedure", [&] { conn->Execute("Clinical_Area..spBusyTest_SneakyWrite"); }},
      {"a reading procedure in a save",
       [&] {
         conn->BeginTrans();
         try {
           conn->Execute("Clinical_Area..spBusyTest_SneakyWrite");
         } catch (...) {
           conn->RollbackTrans();
           throw;
         }
       }},
      {"DELETE", [&] { conn->ExecuteReadOnly("DELETE FROM Clinical_Area..tbBusyItem"); }},
      {"UPDATE", [&] { conn->ExecuteReadOnly("UPDATE Clinical_Area..tbBusyItem SET Qty = 0"); }},
      {"INSERT after a SELECT",
       [&] { conn->ExecuteReadOnly("SELECT * FROM Clinical_Area..tbBusyItem; INSERT INTO Clinical_Area..tbBusyItem (Code) VALUES ('X')"); }},
      {"CREATE TABLE", [&] { conn->ExecuteReadOnly("CREATE TABLE Clinical_Area..tbBusyCopy (Code varchar(10))"); }},
      {"DROP TABLE", [&] { conn->ExecuteReadOnly("DROP TABLE Clinical_Area..tbBusyItem"); }},
      {"a writing procedure", [&] { conn->ExecuteReadOnly("Clinical_Area..spBusyTest_Add 'NEW'"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.run(), db::DbError);
    EXPECT_EQ(scalar("SELECT Code + ':' + CAST(Qty AS varchar(10)) FROM Clinical_Area..tbBusyItem").toString(), "ABG:5");
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
  // reading is allowed, and the connection writes again afterwards
  EXPECT_EQ(conn->ExecuteReadOnly("Clinical_Area..spBusyTest_Count")["n"].Value().toInt(), 1);
  conn->Execute("Clinical_Area..spBusyTest_Add 'NEW'");
  EXPECT_EQ(items(), 2);
}

}  // namespace
