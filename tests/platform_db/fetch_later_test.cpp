// A long result read as it is asked for: its first rows at once, the rest on demand, every row in
// the end, and never an older database for whatever runs next on the connection.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <thread>

#include "platform/db/pg_engine.h"
#include "platform/db/registry.h"
#include "platform/db/server_address.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbTestLine (LineNo int, Name varchar(20))");
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestLine", "UPDATE");

db::Recordset listLines(db::Connection& conn, const db::Args&) {
  return conn.Execute("SELECT LineNo, Name FROM Clinical_Area..tbTestLine ORDER BY LineNo");
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spTest_ListLines", listLines);

// The lines in two parts, the second read only after the first: its table is opened late.
db::Recordset listLinesInParts(db::Connection& conn, const db::Args&) {
  return conn.Execute("SELECT LineNo, Name FROM Clinical_Area..tbTestLine WHERE LineNo <= 500 "
                      "UNION ALL SELECT LineNo, Name FROM Clinical_Area..tbTestLine WHERE LineNo > 500");
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spTest_ListLinesInParts", listLinesInParts);

// In the order written, with no sort: a row is computed as it is read.
db::Recordset listLinesFailingAt900(db::Connection& conn, const db::Args&) {
  return conn.Execute("SELECT LineNo, 10 / (900 - LineNo) AS Ratio FROM Clinical_Area..tbTestLine");
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spTest_ListLinesFailingAt900", listLinesFailingAt900);

// The threads a program function of the file ran on.
std::vector<std::thread::id>& functionThreads() {
  static std::vector<std::thread::id> ids;
  return ids;
}
QVariant recordThread(db::Connection&, const db::Args& a) {
  functionThreads().push_back(std::this_thread::get_id());
  return a.at(0);
}
KAVDELL_FUNCTION("Clinical_Area", "fn_TestThread", 1, recordThread);

class FetchLaterTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    conn->BeginTrans();
    conn->ExecEngine("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO " +
                     engineTable("CLINICAL_AREA", "tbTestLine") + " SELECT i, 'LINE ' || i FROM n");
    conn->CommitTrans();
  }
};

TEST_F(FetchLaterTest, FirstRowsAtOnceEveryRowInTheEnd) {
  for (const char* statement : {"SELECT LineNo, Name FROM tbTestLine ORDER BY LineNo", "Clinical_Area..spTest_ListLines"}) {
    SCOPED_TRACE(statement);
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 25);
      rs = conn->Execute(statement);
    }
    EXPECT_EQ(rs.FetchedCount(), 25);
    EXPECT_FALSE(rs.AllFetched());
    int expected = 1;
    for (; !rs.Eof(); rs.MoveNext()) ASSERT_EQ(rs["LineNo"].Value().toInt(), expected++);
    EXPECT_EQ(expected, 1001);
    EXPECT_TRUE(rs.AllFetched());
    EXPECT_EQ(rs.RecordCount(), 1000);
  }
  // a cell past the rows read, the count and the last row read on
  db::FetchLater later(*conn, 10);
  db::Recordset rs = conn->Execute("SELECT LineNo FROM tbTestLine ORDER BY LineNo");
  EXPECT_EQ(rs.Cell(499, 0).toInt(), 500);
  EXPECT_EQ(rs.FetchedCount(), 500);
  rs.MoveLast();
  EXPECT_EQ(rs["LineNo"].Value().toInt(), 1000);
}

TEST_F(FetchLaterTest, WhatRunsNextSeesTheDatabaseAsItIsNow) {
  auto other = secondConnection();
  db::Recordset held;
  {
    db::FetchLater later(*conn, 10);
    held = conn->Execute("SELECT LineNo FROM tbTestLine ORDER BY LineNo");
    db::Recordset dropped = conn->Execute("SELECT LineNo FROM tbTestLine ORDER BY LineNo DESC");
    EXPECT_FALSE(dropped.AllFetched());
  }
  other->Execute("INSERT INTO tbTestLine (LineNo, Name) VALUES (1001, 'ANOTHER WORKSTATION')");
  // the next statement reads the held result to its end first, as the database was when it began
  EXPECT_EQ(scalar("SELECT count(*) FROM tbTestLine"), QVariant(qlonglong(1001)));
  EXPECT_TRUE(held.AllFetched());
  EXPECT_EQ(held.RecordCount(), 1000);
  // and a save after a held result neither waits nor fails
  {
    db::FetchLater later(*conn, 10);
    held = conn->Execute("SELECT LineNo FROM tbTestLine ORDER BY LineNo");
  }
  other->Execute("INSERT INTO tbTestLine (LineNo, Name) VALUES (1002, 'ANOTHER WORKSTATION')");
  conn->BeginTrans();
  conn->Execute("INSERT INTO tbTestLine (LineNo, Name) VALUES (1003, 'THIS WORKSTATION')");
  conn->CommitTrans();
  EXPECT_EQ(held.RecordCount(), 1001);
  EXPECT_EQ(other->Execute("SELECT count(*) FROM tbTestLine").Fields(0).Value(), QVariant(qlonglong(1003)));
}

// A long list's holder keeps what it shows: the rows it let go of are no longer held, the cursor
// on the rest is closed rather than read to its end when the connection is wanted, and the
// statement (or procedure) runs again on the database as it is now.
TEST_F(FetchLaterTest, AResultReadAgainLaterLetsGoOfItsRowsAndItsCursor) {
  for (const char* statement : {"SELECT LineNo, Name FROM tbTestLine ORDER BY LineNo", "Clinical_Area..spTest_ListLines"}) {
    SCOPED_TRACE(statement);
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 10);
      rs = conn->Execute(statement);
    }
    rs.ReadAgainLater();
    rs.Fetch(300);
    rs.Forget(250);
    EXPECT_EQ(rs.FirstHeld(), 250);
    EXPECT_THROW(rs.Cell(249, 0), std::out_of_range);
    EXPECT_EQ(rs.Cell(250, 0).toInt(), 251);
    // another statement: the rest is let go of, not read
    conn->Execute("UPDATE tbTestLine SET Name = 'CHANGED' WHERE LineNo = 2");
    EXPECT_TRUE(rs.Cut());
    EXPECT_FALSE(rs.AllFetched());
    EXPECT_EQ(rs.FetchedCount(), 300);
    db::Recordset again = rs.Requery(10);
    EXPECT_EQ(again.FetchedCount(), 10);
    EXPECT_EQ(again.Cell(1, 1).toString(), "CHANGED");
    EXPECT_EQ(again.RecordCount(), 1000);
    conn->Execute("UPDATE tbTestLine SET Name = 'LINE 2' WHERE LineNo = 2");
  }
  // rows that were all read at once come from no cursor: nothing to read again
  EXPECT_FALSE(conn->Execute("SELECT LineNo FROM tbTestLine").Requery(10).IsOpen());
}

TEST_F(FetchLaterTest, InsideATransactionEveryRowAtOnce) {
  db::FetchLater later(*conn, 10);
  conn->BeginTrans();
  db::Recordset rs = conn->Execute("SELECT LineNo FROM tbTestLine");
  EXPECT_TRUE(rs.AllFetched());
  EXPECT_EQ(rs.FetchedCount(), 1000);
  conn->RollbackTrans();
}

// A reading procedure's rows read later come whole even when a later part of the statement opens
// its table after the procedure has ended; the next write on the connection is allowed again.
TEST_F(FetchLaterTest, AStatementInPartsIsReadToItsEndAndWritesFollow) {
  {
    db::FetchLater later(*conn, 100);
    db::Recordset rs = conn->Execute("Clinical_Area..spTest_ListLinesInParts");
    EXPECT_EQ(rs.FetchedCount(), 100);
    EXPECT_FALSE(rs.AllFetched());
    rs.Fetch(800);
    EXPECT_EQ(rs.FetchedCount(), 800);
    EXPECT_EQ(rs.Cell(799, 0).toInt(), 800);
    conn->Execute("UPDATE Clinical_Area..tbTestLine SET Name = 'CHANGED' WHERE LineNo = 1000");
    EXPECT_EQ(rs.RecordCount(), 1000);
    EXPECT_EQ(rs.Cell(999, 1).toString(), "LINE 1000");  // read before the change
  }
  EXPECT_EQ(conn->Execute("SELECT Name FROM Clinical_Area..tbTestLine WHERE LineNo = 1000").Fields(0).Text(), "CHANGED");
}

// The rows past the first are neither built nor sent until they are read: a row that fails to
// compute fails only when it is reached, and the statements run in between (also a save, also after
// a reading procedure returned the rows) work.
TEST_F(FetchLaterTest, LaterRowsAreNotComputedBeforeTheyAreRead) {
  for (const char* statement : {"SELECT LineNo, 10 / (900 - LineNo) AS Ratio FROM tbTestLine",
                                "Clinical_Area..spTest_ListLinesFailingAt900"}) {
    SCOPED_TRACE(statement);
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 50);
      rs = conn->Execute(statement);
    }
    EXPECT_EQ(rs.FetchedCount(), 50);
    EXPECT_THROW(rs.Fetch(1000), db::DbError);
    EXPECT_LT(rs.FetchedCount(), 900);
    // the connection goes on: a save and a reading after the failed result
    conn->BeginTrans();
    conn->Execute("UPDATE tbTestLine SET Name = 'SAVED' WHERE LineNo = 1");
    conn->CommitTrans();
    EXPECT_EQ(scalar("SELECT Name FROM tbTestLine WHERE LineNo = 1"), QVariant("SAVED"));
  }
}

// The server lost between two pages: reading on says so plainly, and the next statement works on
// a new connection.
TEST_F(FetchLaterTest, AServerLostBetweenPagesEndsTheResultNotTheConnection) {
  if (!testsupport::OnServer()) GTEST_SKIP() << "the embedded file has no connection to lose";
  for (const char* statement : {"SELECT LineNo FROM tbTestLine ORDER BY LineNo", "Clinical_Area..spTest_ListLines"}) {
    SCOPED_TRACE(statement);
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 20);
      rs = conn->Execute(statement);
    }
    ASSERT_FALSE(rs.AllFetched());
    const int pid = PQbackendPID(db::ServerHandle(conn->engine()));
    secondConnection()->ExecEngine(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    try {
      rs.Fetch(1000);
      ADD_FAILURE() << "the rows after the first page were read from a lost server";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, db::LostServerText());
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM tbTestLine"), QVariant(qlonglong(1000)));
    conn->BeginTrans();
    conn->Execute("UPDATE tbTestLine SET Name = 'SAVED' WHERE LineNo = 2");
    conn->CommitTrans();
  }
}

// A result long enough that its later pages are asked for before they are read (on a server, the
// next page comes while the workstation takes the one before), read as asked or read ahead on a
// thread of its own: every row comes once and in order, a failure of a row in such a page is told
// when it is reached, the rest can be let go of while a page is on its way, and a server lost
// meanwhile ends the result, not the connection.
TEST_F(FetchLaterTest, ALongResultReadWhileItsNextPageIsOnItsWay) {
  constexpr int kLines = 40000;
  conn->BeginTrans();
  conn->ExecEngine("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(kLines) +
                   ") INSERT INTO " + engineTable("CLINICAL_AREA", "tbTestLine") + " SELECT i, 'LINE ' || i FROM n");
  conn->CommitTrans();
  const auto saveWorks = [&] {
    conn->BeginTrans();
    conn->Execute("UPDATE tbTestLine SET Name = 'SAVED' WHERE LineNo = 1");
    conn->CommitTrans();
    EXPECT_EQ(scalar("SELECT Name FROM tbTestLine WHERE LineNo = 1"), QVariant("SAVED"));
  };
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read as asked");
    const auto open = [&](const char* statement) {
      db::FetchLater later(*conn, 10);
      db::Recordset rs = conn->Execute(statement);
      EXPECT_EQ(rs.FetchedCount(), 10);
      if (ahead) rs.ReadAhead(3000);
      return rs;
    };
    for (const char* statement : {"SELECT LineNo, Name FROM tbTestLine ORDER BY LineNo", "Clinical_Area..spTest_ListLines"}) {
      SCOPED_TRACE(statement);
      {
        db::Recordset rs = open(statement);
        int expected = 1;
        for (; !rs.Eof(); rs.MoveNext()) ASSERT_EQ(rs["LineNo"].Value().toInt(), expected++);
        EXPECT_EQ(expected, kLines + 1);
        EXPECT_EQ(rs.RecordCount(), kLines);
      }
      saveWorks();
      {
        db::Recordset rs = open(statement);
        rs.ReadAgainLater();
        rs.Fetch(15000);
        rs.Forget(15000);
        EXPECT_EQ(scalar("SELECT count(*) FROM tbTestLine"), QVariant(qlonglong(kLines)));
        EXPECT_TRUE(rs.Cut());
        EXPECT_EQ(rs.FetchedCount(), 15000);
        db::Recordset again = rs.Requery(10);
        EXPECT_EQ(again.RecordCount(), kLines);
        EXPECT_EQ(again.Cell(kLines - 1, 1).toString(), "LINE " + QString::number(kLines));
      }
      saveWorks();
      {
        // let go of while rows are read ahead of it
        db::Recordset rs = open(statement);
        rs.Fetch(20);
      }
      saveWorks();
    }
    {
      // in the order written, with no sort: a row is computed as it is read
      db::Recordset rs = open("SELECT LineNo, 10 / (30000 - LineNo) AS Ratio FROM tbTestLine");
      rs.Fetch(5000);
      // a setting changed meanwhile (a poll that must not wait) neither hears the page's failure nor
      // loses the page
      EXPECT_NO_THROW(db::NoWaiting noWaiting(*conn));
      try {
        rs.Fetch(kLines);
        ADD_FAILURE() << "a row that cannot be computed was read";
      } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("Divide by zero"))) << e.message.toStdString();
      }
      // the file reads row by row, in the order written: every row before the failing one; the
      // server, page by page
      const int read = rs.FetchedCount();
      EXPECT_LT(read, 30000);
      if (!testsupport::OnServer()) {
        EXPECT_EQ(read, 29999);
        for (int row : {0, 4999, 5000, read - 1}) EXPECT_EQ(rs.Cell(row, 0).toInt(), row + 1);
      }
    }
    saveWorks();
    if (!testsupport::OnServer()) continue;
    // The server lost while a page may be on its way: the rows that came before are every row in
    // order, or reading on says the server was lost; the next save works either way.
    const int pid = PQbackendPID(db::ServerHandle(conn->engine()));
    db::Recordset rs = open("SELECT LineNo FROM tbTestLine ORDER BY LineNo");
    rs.Fetch(15000);
    secondConnection()->ExecEngine(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    try {
      rs.Fetch(kLines);
      ASSERT_EQ(rs.RecordCount(), kLines);
      for (int row : {0, 13649, 13650, 33649, 33650, kLines - 1}) EXPECT_EQ(rs.Cell(row, 0).toInt(), row + 1);
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, db::LostServerText());
    }
    saveWorks();
  }
}

// A long result read ahead: its texts, many of them repeated, come as they were stored, each in its
// row and column; and a statement that runs one of the program's own functions on the file is read
// on the connection's own thread, for such a function uses the connection.
TEST_F(FetchLaterTest, ALongResultReadAheadKeepsEveryValueInItsPlace) {
  constexpr int kLines = 12000;
  const QString longText = QStringLiteral("A DESCRIPTION LONGER THAN A SHORT TEXT IS, REPEATED");
  conn->BeginTrans();
  conn->ExecEngine("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(kLines) +
                   ") INSERT INTO " + engineTable("CLINICAL_AREA", "tbTestLine") + " SELECT i, 'LINE ' || i FROM n");
  conn->CommitTrans();
  const auto kind = [](int line) { return line % 11 == 0 ? QVariant() : QVariant(QStringLiteral("KIND %1").arg(line % 7)); };
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read as asked");
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 10);
      rs = conn->Execute(QStringLiteral("SELECT LineNo, Name, CASE WHEN LineNo % 11 = 0 THEN NULL ELSE 'KIND ' + "
                                        "CONVERT(varchar(2), LineNo % 7) END AS Kind, CASE WHEN LineNo % 3 = 0 THEN '%1' "
                                        "ELSE '' END AS Description FROM tbTestLine ORDER BY LineNo").arg(longText));
    }
    if (ahead) rs.ReadAhead(2000);
    int line = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++line;
      ASSERT_EQ(rs["LineNo"].Value().toInt(), line);
      ASSERT_EQ(rs["Name"].Value(), QVariant("LINE " + QString::number(line)));
      ASSERT_EQ(rs["Kind"].Value(), kind(line)) << line;
      ASSERT_EQ(rs["Description"].Value(), QVariant(line % 3 == 0 ? longText : QString())) << line;
    }
    EXPECT_EQ(line, kLines);
  }
  // every kind of value: read ahead, each comes as read as asked
  const QString mixed = QStringLiteral(
      "SELECT LineNo, CONVERT(money, LineNo) / 4 AS Amount, CONVERT(float, LineNo) / 8 AS Ratio, "
      "CONVERT(bit, LineNo % 2) AS Odd, DATEADD(day, LineNo % 30, '2026-01-01') AS Due, "
      "CASE WHEN LineNo % 5 = 0 THEN NULL ELSE Name END AS Name FROM tbTestLine ORDER BY LineNo");
  const auto readAll = [&](bool ahead) {
    db::Recordset rs;
    {
      db::FetchLater later(*conn, 10);
      rs = conn->Execute(mixed);
    }
    if (ahead) rs.ReadAhead(2000);
    EXPECT_EQ(rs.RecordCount(), kLines);
    std::vector<QVariant> values;
    for (int r = 0; r < rs.RecordCount(); ++r)
      for (int c = 0; c < rs.FieldCount(); ++c) values.push_back(rs.Cell(r, c));
    return values;
  };
  const std::vector<QVariant> asked = readAll(false), ahead = readAll(true);
  ASSERT_EQ(asked.size(), ahead.size());
  for (size_t i = 0; i < asked.size(); ++i) {
    ASSERT_EQ(ahead[i].metaType(), asked[i].metaType()) << "row " << i / 6 << ", column " << i % 6;
    ASSERT_EQ(ahead[i], asked[i]) << "row " << i / 6 << ", column " << i % 6;
  }
  EXPECT_EQ(asked[6 * 7 + 3], QVariant(false));  // line 8
  EXPECT_TRUE(asked[6 * 4 + 5].isNull());          // line 5

  if (testsupport::OnServer()) return;  // the server runs its own copy of the program's functions
  functionThreads().clear();
  db::Recordset rs;
  {
    db::FetchLater later(*conn, 10);
    rs = conn->Execute("SELECT Clinical_Area.dbo.fn_TestThread(LineNo) AS LineNo FROM tbTestLine");
  }
  rs.ReadAhead(2000);
  EXPECT_EQ(rs.RecordCount(), kLines);
  EXPECT_EQ(rs.Cell(kLines - 1, 0).toInt(), kLines);
  ASSERT_EQ(functionThreads().size(), size_t(kLines));
  for (const std::thread::id& id : functionThreads()) ASSERT_EQ(id, std::this_thread::get_id());
}

}  // namespace
