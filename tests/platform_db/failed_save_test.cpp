// A save the engine refuses part-way or at its commit (a full disk, a row the server refuses, a
// check made at commit): the caller hears the engine's own reason, nothing of the save is kept,
// and the connection saves again once the cause is gone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hospital_db/server_access.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbDiskItem (Code varchar(10), Note varchar(2000))");
KAVDELL_TEST_GRANT("Clinical_Area", "tbDiskItem", "UPDATE, DELETE");
KAVDELL_PROCEDURE("Clinical_Area", "spFailedSave_Add", [](db::Connection& c, const db::Args& a) {
  c.Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES (" + db::Quote(a.text(0)) + ", 'x')");
  return db::Recordset();
});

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
  // The first value of engine text run as it is.
  int engineInt(const char* sql) {
    auto st = conn->engine().prepare(QString::fromUtf8(sql));
    return st->step() == db::EngineStatement::Step::Row ? int(st->integer(0)) : -1;
  }
  int items() { return scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem").toInt(); }
  // The item table as engine text names it.
  QString itemTable() const { return conn->engine().tableText(db::EngineName(QStringLiteral("Clinical_Area"), QStringLiteral("tbDiskItem"))); }
};

TEST_F(FailedSave, TheEnginesReasonIsToldAndNothingIsKept) {
  // the tables and constraints a test adds are the owner's to make
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  owner->ExecEngine("CREATE TABLE kv_test_parent (id INTEGER PRIMARY KEY)");
  owner->ExecEngine("CREATE TABLE kv_test_child (pid INTEGER REFERENCES kv_test_parent (id) DEFERRABLE INITIALLY DEFERRED)");
  if (testsupport::OnServer())
    owner->ExecEngine(QStringLiteral("GRANT ALL ON kv_test_parent, kv_test_child TO ") + QLatin1String(hospital_db::kWorkstationRole));
  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('KEPT', 'before')");
  struct Case {
    const char* what;
    std::function<void()> cause, mend;
    std::function<void()> statements;
    const char* reason;
    bool endsTheTransaction;  // the engine rolls back the whole transaction at once
  };
  const QString note(1500, QLatin1Char('x'));
  const auto manyRows = [&] {
    for (int i = 0; i < 40; ++i) conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('NEW', '" + note + "')");
  };
  const auto childWithoutParent = [&] {
    conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('NEW', 'x')");
    conn->ExecEngine("INSERT INTO kv_test_child (pid) VALUES (7)");
  };
  const std::function<void()> nothing = [] {};
  // A database file fills its disk, which makes the engine undo the whole transaction; a server
  // has no such limit of its own, so there a save's second row breaks a key the table has been
  // given, and the engine keeps the transaction for its caller to roll back. References are
  // checked at commit on both; the server always checks them.
  const std::vector<Case> cases =
      testsupport::OnServer()
          ? std::vector<Case>{{"the server refuses a row during the save",
                               [&] { owner->ExecEngine("ALTER TABLE " + itemTable() + " ADD CONSTRAINT kv_test_one UNIQUE (code)"); },
                               [&] { owner->ExecEngine("ALTER TABLE " + itemTable() + " DROP CONSTRAINT kv_test_one"); }, manyRows,
                               "duplicate key value violates unique constraint \"kv_test_one\"", false},
                              {"the commit refuses the save", nothing, nothing, childWithoutParent,
                               "insert or update on table \"kv_test_child\" violates foreign key constraint \"kv_test_child_pid_fkey\"",
                               false}}
          : std::vector<Case>{{"the disk fills during the save",
                               [&] {
                                 conn->ExecEngine(QStringLiteral("PRAGMA max_page_count = %1").arg(engineInt("PRAGMA page_count") + 1));
                               },
                               [&] { conn->ExecEngine("PRAGMA max_page_count = 1073741823"); }, manyRows, "database or disk is full", true},
                              {"the commit refuses the save", [&] { conn->ExecEngine("PRAGMA foreign_keys = ON"); },
                               [&] { conn->ExecEngine("PRAGMA foreign_keys = OFF"); }, childWithoutParent,
                               "FOREIGN KEY constraint failed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.cause();
    EXPECT_EQ(save(c.statements), QString::fromUtf8(c.reason));
    EXPECT_EQ(conn->TransactionLevel(), 0);
    EXPECT_FALSE(conn->engine().inTransaction());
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

// A statement of a save that fails (here one naming no table) reaches the caller, who rolls the
// save back: nothing of it is kept and the connection saves again. A save inside a save that fails
// so is undone alone, and the outer one goes on. Where the engine refuses the rest of a save after
// a failed statement, going on without the rollback is refused in plain words, and its commit is
// never reported as saved.
TEST_F(FailedSave, AFailedStatementLeavesTheConnectionSavingAfterTheRollback) {
  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('KEPT', 'before')");
  const auto failing = [&] { conn->Execute("INSERT INTO Clinical_Area..tbNoSuchItem (Code) VALUES ('NEW')"); };
  const QString undone = "The save was undone by an earlier error; nothing more of it is written.";

  conn->BeginTrans();
  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('NEW', 'x')");
  EXPECT_THROW(failing(), db::DbError);
  if (conn->engine().transactionFailed()) {
    for (const auto& goOn : std::vector<std::function<void()>>{
             [&] { conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('MORE', 'x')"); },
             [&] { conn->BeginTrans(); }, [&] { conn->CommitTrans(); }}) {
      try {
        goOn();
        ADD_FAILURE() << "went on with a save the engine refuses";
      } catch (const db::DbError& e) {
        EXPECT_EQ(e.message, undone);
      }
      EXPECT_EQ(conn->TransactionLevel(), 1);
    }
  }
  conn->RollbackTrans();
  EXPECT_EQ(conn->TransactionLevel(), 0);
  EXPECT_FALSE(conn->engine().inTransaction());
  EXPECT_EQ(items(), 1);

  EXPECT_EQ(save([&] {
              conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('OUTER', 'x')");
              EXPECT_NE(save([&] {
                          conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('INNER', 'x')");
                          failing();
                        }),
                        QString());
              conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('AFTER', 'x')");
            }),
            QString());
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem WHERE Code IN ('OUTER', 'AFTER')").toInt(), 2);
  EXPECT_EQ(items(), 3);
}

// A server is sent a save's writes without waiting for each one's outcome: a row it refuses is
// found later in the save (at a read, a count of changed rows, the commit). Wherever it is found,
// the caller hears the server's own reason, nothing of the save is kept, nothing after the refused
// row is written, and the connection saves again.
TEST_F(FailedSave, ARowRefusedLaterInTheSaveUndoesTheWholeSave) {
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  owner->ExecEngine("CREATE UNIQUE INDEX kv_test_one ON " + itemTable() + " (Code)");
  conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('KEPT', 'x')");
  QString reason;
  try {
    conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('KEPT', 'x')");
  } catch (const db::DbError& e) {
    reason = e.message;
  }
  ASSERT_FALSE(reason.isEmpty());
  const auto add = [&](const char* code) { conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('%1', 'x')").arg(QLatin1String(code))); };
  const auto refused = [&] { add("KEPT"); };
  struct Case {
    const char* what;
    std::function<void()> statements;
  };
  const std::vector<Case> cases = {
      {"found at the commit", [&] { add("A"); refused(); add("B"); }},
      {"written by a procedure, found at a read", [&] {
         conn->Execute("Clinical_Area..spFailedSave_Add 'A'");
         conn->Execute("Clinical_Area..spFailedSave_Add 'KEPT'");
         conn->Execute("Clinical_Area..spFailedSave_Add 'B'");
         ADD_FAILURE() << "read past a refused row: " << scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem").toInt();
       }},
      {"found by the count of changed rows", [&] {
         refused();
         conn->Execute("UPDATE Clinical_Area..tbDiskItem SET Note = 'y'");
         ADD_FAILURE() << "counted past a refused row: " << conn->RecordsAffected();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(save(c.statements), reason);
    EXPECT_EQ(conn->TransactionLevel(), 0);
    EXPECT_FALSE(conn->engine().inTransaction());
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem WHERE Note <> 'x'").toInt(), 0);
    EXPECT_EQ(save([&] { add("AFTER"); }), QString());
    EXPECT_EQ(items(), 2);
    conn->Execute("DELETE FROM Clinical_Area..tbDiskItem WHERE Code = 'AFTER'");
  }
  // Found as a save inside the save ends: that one is undone alone, and the outer one goes on.
  EXPECT_EQ(save([&] {
              add("OUTER");
              EXPECT_EQ(save([&] {
                          add("A");
                          refused();
                        }),
                        reason);
              add("AFTER");
            }),
            QString());
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem WHERE Code IN ('OUTER', 'AFTER')").toInt(), 2);
  EXPECT_EQ(items(), 3);
}

// A long save goes to the server in batches: a read after them sees every row they wrote, and a row
// refused anywhere among them (the first, inside a batch, at a batch's end, the last) undoes the
// whole save with the server's reason, whether a read or the commit meets it.
TEST_F(FailedSave, ALongSaveReadsWhatItWroteAndIsUndoneWholeWhereverARowIsRefused) {
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  owner->ExecEngine("CREATE UNIQUE INDEX kv_test_one ON " + itemTable() + " (Code)");
  const auto add = [&](const QString& code) { conn->Execute("INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES (" + db::Quote(code) + ", 'x')"); };
  add(QStringLiteral("KEPT"));
  QString reason;
  try {
    add(QStringLiteral("KEPT"));
  } catch (const db::DbError& e) {
    reason = e.message;
  }
  ASSERT_FALSE(reason.isEmpty());
  constexpr int kRows = 150;
  const auto addAll = [&](int refusedAt) {
    for (int i = 0; i < kRows; ++i) add(i == refusedAt ? QStringLiteral("KEPT") : QStringLiteral("N%1").arg(i));
  };
  EXPECT_EQ(save([&] {
              addAll(-1);
              EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem").toInt(), kRows + 1);
              EXPECT_EQ(scalar("SELECT max(Code) FROM Clinical_Area..tbDiskItem WHERE Code LIKE 'N%'").toString(), "N99");
            }),
            QString());
  conn->Execute("DELETE FROM Clinical_Area..tbDiskItem WHERE Code <> 'KEPT'");
  for (const int refusedAt : {0, 17, 31, 32, 100, kRows - 1}) {
    for (const bool atCommit : {false, true}) {
      SCOPED_TRACE(QStringLiteral("row %1 refused, met at %2").arg(QString::number(refusedAt), QLatin1String(atCommit ? "the commit" : "a read")).toStdString());
      EXPECT_EQ(save([&] {
                  addAll(refusedAt);
                  if (atCommit) return;
                  scalar("SELECT count(*) FROM Clinical_Area..tbDiskItem");
                  ADD_FAILURE() << "read past a refused row";
                }),
                reason);
      EXPECT_EQ(conn->TransactionLevel(), 0);
      EXPECT_EQ(items(), 1);
    }
  }
}

// The rows each statement of a save changed, as the statements that count them read them, whether
// or not the engine waited for each statement's outcome.
TEST_F(FailedSave, EachStatementOfASaveCountsTheRowsItChanged) {
  const struct {
    const char* statement;
    int changed;
  } cases[] = {
      {"INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('A', 'x')", 1},
      {"INSERT INTO Clinical_Area..tbDiskItem (Code, Note) VALUES ('B', 'x')", 1},
      {"UPDATE Clinical_Area..tbDiskItem SET Note = 'y'", 2},
      {"UPDATE Clinical_Area..tbDiskItem SET Note = 'z' WHERE Code = 'NONE'", 0},
      {"DELETE FROM Clinical_Area..tbDiskItem WHERE Code = 'A'", 1},
  };
  std::vector<int> counted;
  EXPECT_EQ(save([&] {
              for (const auto& c : cases) {
                conn->Execute(QString::fromLatin1(c.statement));
                counted.push_back(conn->RecordsAffected());
              }
              // asked again, and after several statements were sent before it is asked
              counted.push_back(conn->RecordsAffected());
              conn->Execute("UPDATE Clinical_Area..tbDiskItem SET Note = 'w'");
              conn->Execute("UPDATE Clinical_Area..tbDiskItem SET Note = 'v' WHERE Code = 'B'");
              counted.push_back(conn->RecordsAffected());
            }),
            QString());
  EXPECT_EQ(counted, (std::vector<int>{1, 1, 2, 0, 1, 1, 1}));
  EXPECT_EQ(scalar("SELECT Note FROM Clinical_Area..tbDiskItem").toString(), "v");
}

}  // namespace
