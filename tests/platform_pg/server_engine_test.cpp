// The statement layer on the department server: a connection opened by URI runs the program's
// statements with their values bound, reads rows back in the program's types, nests transactions,
// and says so clearly when another workstation holds a row or the server cannot be reached.
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
#include "support/pg_support.h"
#include "support/socket_relay.h"

namespace {

using pgtest::PgConnection;

KAVDELL_READING_PROCEDURE("Clinical_Area", "spEngineTest_Items", [](db::Connection& c, const db::Args&) {
  return c.Execute(QStringLiteral("SELECT Code FROM Clinical_Area..tbItem ORDER BY Code"));
});

class ServerEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto uri = pgtest::TestUri();
    if (!uri) return;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_engine_"));
    if (!scratch_->error.isEmpty()) { setupError_ = scratch_->error; return; }
    uri_ = scratch_->uri;
    PgConnection db(uri_);
    const auto made = db.run(QStringLiteral(
        "CREATE TABLE clinical_area.tbitem (Code varchar(10), Qty integer, Amount numeric(19,4), Done timestamp(3));"
        "COMMENT ON COLUMN clinical_area.tbitem.Amount IS 'money|Amount';"
        "COMMENT ON COLUMN clinical_area.tbitem.Done IS 'datetime|Done';"
        "COMMENT ON COLUMN clinical_area.tbitem.Code IS 'varchar(10)';"
        "COMMENT ON COLUMN clinical_area.tbitem.Qty IS 'int'"));
    if (made.error) setupError_ = made.text;
  }
  static void TearDownTestSuite() {
    scratch_.reset();
  }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    conn_ = db::Connection::Open(uri_);
    conn_->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbItem"));
  }
  int count() { return conn_->Execute(QStringLiteral("SELECT count(*) AS n FROM Clinical_Area..tbItem")).Fields(0).Value().toInt(); }

  static inline std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  static inline QString uri_, setupError_;
  db::ConnectionPtr conn_;
};

TEST_F(ServerEngine, ValuesAreBoundAndReadBackInTheProgramsTypes) {
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty, Amount, Done) VALUES ('1001', 3, 1560.25, '2026-12-13 04:05:06.789')"));
  EXPECT_EQ(conn_->RecordsAffected(), 1);
  // the same statement again with other values: one prepared statement, new values bound
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty, Amount, Done) VALUES ('O''Neil', 1, 0.1, NULL)"));
  db::Recordset rs = conn_->Execute(QStringLiteral("SELECT Code, Qty, Amount, Done FROM Clinical_Area..tbItem WHERE Qty = 3"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(QStringLiteral("code")).Value().toString(), QStringLiteral("1001"));
  EXPECT_EQ(rs.Fields(1).Value().typeId(), QMetaType::LongLong);
  EXPECT_EQ(rs.Fields(1).Value().toLongLong(), 3);
  EXPECT_DOUBLE_EQ(rs.Fields(2).Value().toDouble(), 1560.25);
  EXPECT_EQ(rs.Fields(3).Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QStringLiteral("2026-12-13 04:05:06.789"));
  db::Recordset quoted = conn_->Execute(QStringLiteral("SELECT Code, Done FROM Clinical_Area..tbItem WHERE Code = 'O''Neil'"));
  ASSERT_EQ(quoted.RecordCount(), 1);
  EXPECT_EQ(quoted.Fields(0).Value().toString(), QStringLiteral("O'Neil"));
  EXPECT_TRUE(quoted.Fields(1).IsNull());
  EXPECT_EQ(count(), 2);
}

TEST_F(ServerEngine, TransactionsNestAndRollBackWhole) {
  conn_->BeginTrans();
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));
  conn_->BeginTrans();
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('B', 2)"));
  conn_->RollbackTrans();  // the inner level only
  conn_->CommitTrans();
  EXPECT_EQ(count(), 1);
  conn_->BeginTrans();
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('C', 3)"));
  conn_->RollbackTrans();
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(conn_->TransactionLevel(), 0);
}

// A session that took the save lock for itself (psql's pg_advisory_lock, then idle) is ended by no
// timeout: the save that cannot get the lock names it, so that the department knows whom to stop.
// Another workstation's save in progress is only the busy message (it ends by itself).
TEST_F(ServerEngine, ASessionHoldingTheSaveLockIsNamed) {
  PgConnection psql(uri_);
  ASSERT_TRUE(psql.ok()) << psql.error().toStdString();
  const auto pid = psql.run(QStringLiteral("SET application_name = 'psql'; SELECT pg_advisory_lock(7266, 1); SELECT pg_backend_pid()"));
  ASSERT_FALSE(pid.error) << pid.text.toStdString();
  conn_->setBusyTimeout(50);
  const struct {
    const char* what;
    std::function<void()> save;
  } saves[] = {{"a transaction", [&] { conn_->BeginTrans(); }},
               {"a statement", [&] { conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)")); }}};
  for (const auto& save : saves) {
    SCOPED_TRACE(save.what);
    try {
      save.save();
      ADD_FAILURE() << "saved under the held lock";
    } catch (const db::BusyError& e) {
      EXPECT_TRUE(e.message.startsWith(db::BusyError::Text() + QStringLiteral(" The save lock is held for "))) << e.message.toStdString();
      for (const QString& part : {QStringLiteral("by the program \"psql\" from the server itself signed in as "),
                                  QStringLiteral("(server process %1), which is not saving").arg(pid.text)})
        EXPECT_TRUE(e.message.contains(part)) << e.message.toStdString();
    }
  }
  ASSERT_FALSE(psql.run(QStringLiteral("SELECT pg_advisory_unlock(7266, 1)")).error);
  db::ConnectionPtr other = db::Connection::Open(uri_);
  other->BeginTrans();
  try {
    conn_->BeginTrans();
    ADD_FAILURE() << "saved under another workstation's save";
  } catch (const db::BusyError& e) {
    EXPECT_EQ(e.message, db::BusyError::Text());
  }
  other->RollbackTrans();
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));
  EXPECT_EQ(count(), 1);
}

TEST_F(ServerEngine, ARowHeldByAnotherWorkstationIsTheBusyMessage) {
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));
  db::ConnectionPtr other = db::Connection::Open(uri_);
  other->BeginTrans();
  other->Execute(QStringLiteral("UPDATE Clinical_Area..tbItem SET Qty = 2 WHERE Code = 'A'"));
  conn_->setBusyTimeout(50);
  try {
    conn_->Execute(QStringLiteral("UPDATE Clinical_Area..tbItem SET Qty = 3 WHERE Code = 'A'"));
    ADD_FAILURE() << "the held row was written";
  } catch (const db::BusyError& e) {
    EXPECT_EQ(e.message, db::BusyError::Text());
    EXPECT_EQ(e.statement, QStringLiteral("UPDATE Clinical_Area..tbItem SET Qty = 3 WHERE Code = 'A'"));
  }
  other->RollbackTrans();
  conn_->Execute(QStringLiteral("UPDATE Clinical_Area..tbItem SET Qty = 3 WHERE Code = 'A'"));
  EXPECT_EQ(conn_->Execute(QStringLiteral("SELECT Qty FROM Clinical_Area..tbItem")).Fields(0).Value().toInt(), 3);
}

TEST_F(ServerEngine, WhatMayOnlyReadCannotWrite) {
  EXPECT_THROW(conn_->ExecuteReadOnly(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)")), db::DbError);
  EXPECT_EQ(count(), 0);
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));  // writes again after
  EXPECT_EQ(count(), 1);
}

// Every registered table, index and column of the hospital is made on an empty server database;
// made again, nothing changes; a table that lacks a column gets it with its rows kept.
TEST_F(ServerEngine, TheHospitalsTablesAreMadeAndExtendedOnTheServer) {
  db::ApplySchema(*conn_);
  const auto tables = [&] {
    return PgConnection(uri_).run(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema', 'public')")).text.toInt();
  };
  const int made = tables();
  EXPECT_GT(made, 60);
  db::ApplySchema(*conn_);
  EXPECT_EQ(tables(), made);

  PgConnection db(uri_);
  db.run(QStringLiteral("ALTER TABLE clinical_area.tbchargeslipsetup DROP COLUMN OPDSlip"));
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbChargeSlipSetUp (DepartmentCode, IPDSlip) VALUES ('PA', 7)"));
  conn_->SchemaChanged();
  db::ApplySchema(*conn_);
  db::Recordset kept = conn_->Execute(QStringLiteral("SELECT IPDSlip, OPDSlip FROM Clinical_Area..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"));
  ASSERT_EQ(kept.RecordCount(), 1);
  EXPECT_EQ(kept.Fields(0).Value().toInt(), 7);
  EXPECT_TRUE(kept.Fields(1).IsNull());

  // the server's types, read back as the hospital declares them
  const db::TableInfo* bills = conn_->Table(db::EngineName(QStringLiteral("BILLING"), QStringLiteral("tbBillDailyBill")));
  ASSERT_NE(bills, nullptr);
  EXPECT_EQ(bills->column(u"Amount")->type.kind, db::SqlType::Money);
  EXPECT_EQ(bills->column(u"TransDate")->type.kind, db::SqlType::Date);
  // texts compare as the server's: case ignored, trailing blanks stored away
  conn_->Execute(QStringLiteral("INSERT INTO Billing..tbBillDailyBill (RefNum, ItemID, Amount) VALUES ('c1050pa  ', '1001', 10.5)"));
  db::Recordset rs = conn_->Execute(QStringLiteral("SELECT RefNum, Amount FROM Billing..tbBillDailyBill WHERE RefNum = 'C1050PA'"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("c1050pa"));
  EXPECT_DOUBLE_EQ(rs.Fields(1).Value().toDouble(), 10.5);
  // a text column keeps its blanks: the activity log is read, added to and written back
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, Remarks) VALUES (1, '1001 ', 'Open Form; ')"));
  conn_->Execute(QStringLiteral("UPDATE Clinical_Area..tbKVD_UserLogin SET Remarks = 'Open Form; Click Save; ' WHERE EmployeeID = '1001'"));
  rs = conn_->Execute(QStringLiteral("SELECT EmployeeID, Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE logsequence = 1"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("1001"));
  EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("Open Form; Click Save; "));
}

// Every table made on the server carries its row key last and out of the program's sight: one
// given a column it lacked keeps the key last (an INSERT without a column list still fills the
// table's own columns), one that lost its key gets it back, and neither SELECT * nor the table's
// declared columns show it. Rows are written back through it; a table made without one by another
// program gives rows that cannot be written back.
// The set-up run again on a working department changes nothing, so it must not lock a table
// against the workstations reading it (ALTER TABLE would, even adding nothing).
TEST_F(ServerEngine, TheSetUpRunAgainLeavesTheReadersAlone) {
  db::ApplySchema(*conn_);
  PgConnection reader(uri_);
  ASSERT_FALSE(reader.run(QStringLiteral("BEGIN; SELECT count(*) FROM clinical_area.tbpulmomaster; SELECT count(*) FROM patient_data.tbmaster")).error);
  conn_->setBusyTimeout(200);
  EXPECT_NO_THROW(db::ApplySchema(*conn_));
  reader.run(QStringLiteral("ROLLBACK"));
}

TEST_F(ServerEngine, EveryTableKeepsItsRowKeyLastAndOutOfSight) {
  db::ApplySchema(*conn_);
  PgConnection db(uri_);
  const QString table = QStringLiteral("clinical_area.tbchargeslipsetup");
  const auto lastColumn = [&] {
    return db.run(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = '%1'::regclass AND attnum > 0 AND NOT attisdropped "
                                 "ORDER BY attnum DESC LIMIT 1").arg(table)).text;
  };
  EXPECT_EQ(lastColumn(), QStringLiteral("kv_row"));
  for (const char* lost : {"opdslip", "kv_row"}) {
    SCOPED_TRACE(lost);
    ASSERT_FALSE(db.run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, QLatin1String(lost))).error);
    conn_->SchemaChanged();
    db::ApplySchema(*conn_);
    EXPECT_EQ(lastColumn(), QStringLiteral("kv_row"));
  }
  conn_->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbChargeSlipSetUp"));
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbChargeSlipSetUp VALUES ('PA', 7, 8)"));
  db::Recordset rs = conn_->Execute(QStringLiteral("SELECT * FROM Clinical_Area..tbChargeSlipSetUp"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.FieldNames(), (QStringList{"DepartmentCode", "IPDSlip", "OPDSlip"}));
  const db::TableInfo* info = conn_->Table(db::EngineName(QStringLiteral("CLINICAL_AREA"), QStringLiteral("tbChargeSlipSetUp")));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->columns.size(), 3u);
  ASSERT_TRUE(rs.IsUpdatable());
  rs["OPDSlip"] = 9;
  rs.Update();
  EXPECT_EQ(conn_->Execute(QStringLiteral("SELECT OPDSlip FROM Clinical_Area..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'")).Fields(0).Value().toInt(), 9);

  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));
  EXPECT_FALSE(conn_->Execute(QStringLiteral("SELECT * FROM Clinical_Area..tbItem")).IsUpdatable());
}

// A reading runs in a read-only transaction of its own and waits for the server once: its BEGIN
// goes with its statement (a search's with its cursor and first page), and its end is sent on its
// own without being waited for (its answer is read with the next statement's). The session's
// settings are neither sent inside it nor turned back after it, and a write after it is a write
// again.
TEST_F(ServerEngine, AReadingProcedureCostsItsTransactionAndNothingMore) {
  // a clock that stands, told the server once: a running one told (as the tests' clocks are in
  // the small hours) is no cost of the procedure's
  const clk::ServerTimeAt standing(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
  QTemporaryDir relayDir;
  QUrl url(uri_);
  QUrlQuery query(url.query());
  const QString host = query.queryItemValue(QStringLiteral("host")), port = query.queryItemValue(QStringLiteral("port"));
  testsupport::SocketRelay relay(relayDir.path(), port.toInt(), host + QStringLiteral("/.s.PGSQL.") + port);
  ASSERT_TRUE(relay.ok());
  query.removeQueryItem(QStringLiteral("host"));
  query.addQueryItem(QStringLiteral("host"), relayDir.path());
  url.setQuery(query);
  db::ConnectionPtr conn = db::Connection::Open(url.toString());
  conn->setBusyTimeout(5000);
  conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('A', 1)"));
  // waited for: what was sent before it has reached the relay once it is answered
  const QString marker = QStringLiteral("SELECT Code FROM Clinical_Area..tbItem WHERE Code = 'A'");
  const struct {
    const char* name;
    QString text;
    int screenful;  // FetchLater's first rows; 0: every row at once
    const char* sent;  // the first word of each text sent, the marker's (prepared) not among them
    int batches;       // Syncs and simple queries, the marker's one among them
  } cases[] = {
      {"a look-up procedure", QStringLiteral("Clinical_Area..spEngineTest_Items"), 0, "BEGIN COMMIT", 3},
      {"a search a screenful at a time", QStringLiteral("SELECT Code FROM Clinical_Area..tbItem ORDER BY Code"), 20,
       "BEGIN DECLARE FETCH CLOSE COMMIT", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&] {
      std::optional<db::FetchLater> later;
      if (c.screenful > 0) later.emplace(*conn, c.screenful);
      return conn->Execute(c.text).RecordCount();
    };
    read();  // prepared once
    conn->Execute(marker);
    for (int run = 1; run <= 2; ++run) {
      relay.clearSent();
      EXPECT_EQ(read(), 1);
      conn->Execute(marker);
      QStringList words;
      for (const QString& q : relay.queriesSent()) words << q.section(QLatin1Char(' '), 0, 0);
      EXPECT_EQ(words.join(QLatin1Char(' ')).toStdString(), c.sent) << "run " << run;
      EXPECT_EQ(relay.roundTripsSent(), c.batches) << "run " << run;
    }
  }
  conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('B', 2)"));
  EXPECT_EQ(count(), 2);
  EXPECT_THROW(conn->ExecuteReadOnly(QStringLiteral("INSERT INTO Clinical_Area..tbItem (Code, Qty) VALUES ('C', 3)")), db::DbError);
  EXPECT_EQ(count(), 2);
}

// A text's trailing blanks are cut on its way into a table, by insert and by update, column by
// column; the trimming runs only for a row that has a blank to cut (a row's run of it costs more
// than the row's insert).
TEST_F(ServerEngine, TrailingBlanksAreCutWhereARowHasThem) {
  conn_->Execute(QStringLiteral("CREATE TABLE Clinical_Area..tbTrimmed (Code varchar(10), Name varchar(20), Note text, Qty int)"));
  conn_->SchemaChanged();
  const auto row = [&] {
    db::Recordset rs = conn_->Execute(QStringLiteral("SELECT Code, Name, Note FROM Clinical_Area..tbTrimmed"));
    return QStringLiteral("[%1][%2][%3]").arg(rs[0].Text(), rs[1].Text(), rs[2].Text());
  };
  struct Case {
    const char* statement;
    const char* stored;
  };
  const Case cases[] = {
      {"INSERT INTO Clinical_Area..tbTrimmed (Code, Name, Note, Qty) VALUES ('A1', 'SANTOS', 'kept ', 1)", "[A1][SANTOS][kept ]"},
      {"UPDATE Clinical_Area..tbTrimmed SET Name = 'DELA CRUZ  '", "[A1][DELA CRUZ][kept ]"},
      {"UPDATE Clinical_Area..tbTrimmed SET Code = ' B2 ', Qty = 2", "[ B2][DELA CRUZ][kept ]"},
      {"UPDATE Clinical_Area..tbTrimmed SET Qty = 3", "[ B2][DELA CRUZ][kept ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    conn_->Execute(QString::fromLatin1(c.statement));
    EXPECT_EQ(row().toStdString(), c.stored);
  }
  conn_->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbTrimmed"));
  conn_->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbTrimmed (Code, Name, Note, Qty) VALUES ('C3  ', NULL, NULL, 4)"));
  EXPECT_EQ(row().toStdString(), "[C3][][]");
  const QString trigger = PgConnection(uri_).run(QStringLiteral(
      "SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = 'clinical_area.tbtrimmed'::regclass AND NOT tgisinternal")).text;
  EXPECT_TRUE(trigger.contains(QLatin1String(" WHEN ("))) << trigger.toStdString();
}

TEST_F(ServerEngine, AServerThatCannotBeReachedSaysSo) {
  try {
    db::Connection::Open(QStringLiteral("postgresql:///nosuchdatabase?host=/nonexistent&port=1"));
    ADD_FAILURE() << "opened";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.message.startsWith(QStringLiteral("The program cannot connect to the department server: "))) << e.message.toStdString();
  }
}

}  // namespace
