// A save the engine refuses part-way or at its commit (a full disk, a check made at commit): the
// caller hears the engine's own reason, nothing of the save is kept, and the connection saves
// again once the cause is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "platform/db/registry.h"
#include "support/db_fixture.h"

using testsupport::DbTest;

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbDiskItem (Code varchar(10), Note varchar(2000))");

class FailedSave : public DbTest {
 protected:
  // A save as the program's saves run one: the transaction, and its rollback on any failure.
  // Returns the failure's text, empty when it saved.
  QString save(const std::function<void()>& statements) {
    try {
      conn->BeginTrans();
      try {
        statements();
        conn->CommitTrans();
      } catch (...) {
        conn->RollbackTrans();
        throw;
      }
    } catch (const db::DbError& e) {
      return e.message;
    }
    return QString();
  }
  int engineInt(const char* sql) {
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(conn->handle(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
  }
  int items() { return scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem").toInt(); }
};

TEST_F(FailedSave, TheEnginesReasonIsToldAndNothingIsKept) {
  conn->ExecEngine("CREATE TABLE kv_test_parent (id INTEGER PRIMARY KEY)");
  conn->ExecEngine("CREATE TABLE kv_test_child (pid INTEGER REFERENCES kv_test_parent (id) DEFERRABLE INITIALLY DEFERRED)");
  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('KEPT', 'before')");
  struct Case {
    const char* what;
    std::function<void()> cause, mend;
    std::function<void()> statements;
    const char* reason;
    bool endsTheTransaction;  // the engine rolls back the whole transaction at once
  };
  const QString note(1500, QLatin1Char('x'));
  const Case cases[] = {
      {"the disk fills during the save",
       [&] { conn->ExecEngine(QStringLiteral("PRAGMA max_page_count = %1").arg(engineInt("PRAGMA page_count") + 1)); },
       [&] { conn->ExecEngine("PRAGMA max_page_count = 1073741823"); },
       [&] {
         for (int i = 0; i < 40; ++i)
           conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('NEW', '" + note + "')");
       },
       "database or disk is full", true},
      {"the commit refuses the save",
       [&] { conn->ExecEngine("PRAGMA foreign_keys = ON"); },
       [&] { conn->ExecEngine("PRAGMA foreign_keys = OFF"); },
       [&] {
         conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('NEW', 'x')");
         conn->ExecEngine("INSERT INTO kv_test_child (pid) VALUES (7)");
       },
       "FOREIGN KEY constraint failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.cause();
    EXPECT_EQ(save(c.statements), QString::fromUtf8(c.reason));
    EXPECT_EQ(conn->TransactionLevel(), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(conn->handle()));
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(engineInt("SELECT count(*) FROM kv_test_child"), 0);
    if (c.endsTheTransaction) {
      // Met inside a save of a save: the engine undid the outer one too, so the outer one writes
      // nothing more on its own and is rolled back.
      EXPECT_EQ(save([&] {
                  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('OUTER', 'x')");
                  EXPECT_EQ(save(c.statements), QString::fromUtf8(c.reason));
                  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('ALONE', 'x')");
                }),
                "The save was undone by an earlier error; nothing more of it is written.");
      EXPECT_EQ(conn->TransactionLevel(), 0);
      EXPECT_EQ(items(), 1);
    }
    c.mend();
    EXPECT_EQ(save([&] { conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('AFTER', 'x')"); }), QString());
    EXPECT_EQ(items(), 2);
    conn->Execute("DELETE FROM Clinical_Area..tbDiskItem WHERE Code = 'AFTER'");
  }
}

}  // namespace
