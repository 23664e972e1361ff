// The procedures the polls call, and what each poll statement costs. The polls run every second
// or few on every workstation, so every statement must be answered from an index: its plan
// searches and never scans, and thousands of rows that do not match cost it nothing.
#include <sqlite3.h>

#include "notices_fixture.h"
#include "support/query_plan.h"
#include "support/test_database.h"

namespace {

using noticetest::NoticeTest;
using noticetest::shown;

struct StatementRun {
  QString sql;
  int vmSteps;
};

int profile(unsigned, void* context, void* statement, void*) {
  auto* stmt = static_cast<sqlite3_stmt*>(statement);
  if (const char* sql = sqlite3_sql(stmt))
    static_cast<std::vector<StatementRun>*>(context)->push_back({QString::fromUtf8(sql), sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0)});
  return 0;
}

// The lines of the engine's plan that read a table or index from end to end.
QStringList scans(sqlite3* handle, const QString& sql) {
  QStringList found;
  sqlite3_stmt* plan = nullptr;
  const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
  EXPECT_EQ(sqlite3_prepare_v2(handle, text.constData(), -1, &plan, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
  while (plan && sqlite3_step(plan) == SQLITE_ROW) {
    const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    if (detail.startsWith("SCAN") && detail != "SCAN CONSTANT ROW") found << detail;
  }
  sqlite3_finalize(plan);
  return found;
}

TEST_F(NoticeTest, PendingRequestsAreThoseWithoutStatus) {
  addPendingRequest("NC-000303");
  addPendingRequest("NC-000301", "STAT ABG, ON VENTILATOR");
  addPendingRequest("NC-000302");
  addPendingRequest("NC-000304");
  addPendingRequest("NC-000305");
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = '' WHERE RequestNum = 'NC-000302'");
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' WHERE RequestNum = 'NC-000304'");
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'R' WHERE RequestNum = 'NC-000305'");
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET Printed = 'P' WHERE RequestNum = 'NC-000303'");
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE STATION..tbNurseCommunicationFile SET RequestDate = dateadd(mi, -5, RequestDate) "
                 "WHERE RequestNum = 'NC-000303'");
  // another department's request
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE STATION..tbNurseCommunicationFile SET RevenueID = 'LB' WHERE RequestNum = 'NC-000301'");
  addPendingRequest("NC-000301", "STAT ABG, ON VENTILATOR");

  EXPECT_EQ(scalar("Clinical_area..sp_PulmoCheckPending").toInt(), 3);
  db::Recordset list = gConn->Execute("Clinical_Area..sp_pulmoCommunication");
  ASSERT_EQ(list.FieldCount(), 14);
  QStringList rows;
  for (; !list.Eof(); list.MoveNext()) {
    QStringList cells;
    for (int col : {0, 1, 3, 7, 8, 9, 12, 13}) cells << list.Fields(col).Text();
    rows << cells.join('|');
  }
  EXPECT_EQ(rows, QStringList({"240103|SANTOS, ROBERTO GARCIA|ICU|RN SALAZAR|I|NC-000303|P|",
                               "240103|SANTOS, ROBERTO GARCIA|ICU|RN SALAZAR|I|NC-000301||Y",
                               "240103|SANTOS, ROBERTO GARCIA|ICU|RN SALAZAR|I|NC-000302||"}));
}

TEST_F(NoticeTest, EveryPollStatementIsServedByAnIndex) {
  // Thousands of rows that no poll is looking for: taken-up requests, cleared notices, processed
  // requests without a package.
  // (the discharge notices are the stations': only the owner adds them)
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  owner->BeginTrans();
  for (int i = 0; i < 1500; ++i)
    owner->Execute("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, PAClearDate) VALUES ('D" + QString::number(i) + "', getdate())");
  owner->CommitTrans();
  gConn->BeginTrans();
  for (int i = 0; i < 1500; ++i) {
    const QString n = QString::number(i);
    gConn->Execute("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, IdNum, RevenueID, RecordStatus) VALUES ('D" + n +
                   "', '240103', 'PA', 'X')");
    addLogBookRow("D" + n, QString());
  }
  gConn->CommitTrans();
  addPendingRequest("NC-000301");
  addDischargeNotice("240102");
  addLogBookRow("NR-000401", "PKG-PREOP");

  // The file's engine counts each statement's steps as it runs; the server's plans are read from
  // the statements the polls prepared.
  std::vector<StatementRun> runs;
  testsupport::StatementLog log;
  gConn->SchemaChanged();  // every poll's statement prepared afresh, so that the log sees it
  sqlite3* handle = testsupport::OnServer() ? nullptr : gConn->handle();
  if (handle) sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, profile, &runs);
  main().Timer1_Timer();
  main().tmrNotice_Timer();
  main().Timer7_Timer();
  main().Timer8_Timer();
  // The request list's query runs on the pending indicator's clicks and Bonzi's double-click.
  db::Recordset list = gConn->Execute("Clinical_Area..sp_PulmoCommunication");
  if (handle) sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  EXPECT_EQ(list.RecordCount(), 1);
  EXPECT_TRUE(shown(main().Label1));
  EXPECT_TRUE(main().tmrMerlin->isActive());
  EXPECT_TRUE(shown(main().cmdPackage));

  QStringList selects;
  if (!handle) {
    for (const auto& [engineSql, original] : log.statements())
      if (engineSql.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) selects << engineSql;
    EXPECT_EQ(selects.size(), 4);  // pending count, notice count, package count, request list
    for (const QString& sql : selects) {
      // with table scans priced out, a scan left in the plan means no index can serve the statement
      const QStringList plan = testsupport::QueryPlan(*gConn, sql);
      EXPECT_FALSE(plan.join('\n').contains("Seq Scan")) << sql.toStdString() << "\n" << plan.join('\n').toStdString();
    }
    return;
  }
  for (const StatementRun& run : runs) {
    if (!run.sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) continue;
    if (!selects.contains(run.sql)) selects << run.sql;
    EXPECT_LT(run.vmSteps, 500) << run.sql.toStdString();
  }
  EXPECT_EQ(selects.size(), 4);  // pending count, notice count, package count, request list
  for (const QString& sql : selects) EXPECT_EQ(scans(handle, sql), QStringList()) << sql.toStdString();
}

}  // namespace
