// A report definition's statements only read: one that would change the database fails naming the
// report, and nothing is changed.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/reports/report.h"
#include "reports/report_fixture.h"

namespace {

using reporttest::ReportTest;

// Gives the tests throwaway definitions and a snapshot of the table, to be compared before and
// after a run.
class ReadOnlyReport : public ReportTest {
 protected:
  // The definition written to a file of its own, opened and logged on to the test database.
  std::shared_ptr<reports::Report> define(const QString& name, const QString& text) {
    const QString path = outPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    // Closed before the report opens the path, so that the buffered text is in the file by then.
    f.close();
    auto report = reports::Report::Open(path);
    for (auto& t : report->Tables()) t.SetLogOnInfo("HOST", "CLINICAL_AREA", "USER", QString(), conn);
    return report;
  }
  // Each row becomes one string, sorted by patient, so two snapshots are equal when these three
  // columns are unchanged.
  QStringList rows() const {
    QStringList out;
    for (db::Recordset rs = conn->Execute("SELECT Station, Patient, Amount FROM Clinical_Area..tbReportTest ORDER BY Patient");
         !rs.Eof(); rs.MoveNext())
      out << rs["Station"].Text() + "|" + rs["Patient"].Text() + "|" + rs["Amount"].Text();
    return out;
  }
};

TEST_F(ReadOnlyReport, AStatementThatWouldChangeTheDatabaseFailsAndChangesNothing) {
  insertStandard();
  const QStringList before = rows();
  struct Case {
    const char* file;
    const char* statements;
  };
  // The changing statement sits in a different place or form each time: alone, after a harmless
  // SELECT, in a lookup ahead of valid data, as table DDL, and as a procedure call whose text
  // shows no changing verb.
  const Case cases[] = {
      {"Purge.rpt", "data DELETE FROM Clinical_Area..tbReportTest\ncolumn Patient \"Patient\""},
      {"Reprice.rpt",
       "data SELECT Patient FROM Clinical_Area..tbReportTest; UPDATE Clinical_Area..tbReportTest SET Amount = 0\n"
       "column Patient \"Patient\""},
      {"Stuff.rpt",
       "lookup Extra INSERT INTO Clinical_Area..tbReportTest (Station, Patient) VALUES ('X', 'GHOST')\n"
       "data SELECT Patient FROM Clinical_Area..tbReportTest\ncolumn Patient \"Patient\""},
      {"Drop.rpt", "data DROP TABLE Clinical_Area..tbReportTest\ncolumn Patient \"Patient\""},
      {"Copy.rpt",
       "data CREATE TABLE Clinical_Area..tbReportCopy (Patient varchar(60))\ncolumn Patient \"Patient\""},
      {"SignIn.rpt",
       "data Clinical_Area..SP_KVD_UserLogin '1', '1001', 'LogIn:', '3/4/2026 9:30:00 AM', ''\ncolumn Patient \"Patient\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto report = define(c.file, QStringLiteral("title \"Changes\"\n") + QString::fromUtf8(c.statements) + "\n");
    try {
      report->Refresh();
      // Records the failure without leaving the loop, so the checks below still show what the
      // statement did.
      ADD_FAILURE() << "ran";
    } catch (const reports::ReportError& e) {
      EXPECT_TRUE(e.message.startsWith(QStringLiteral("Report %1").arg(c.file))) << e.message.toStdString();
    }
    EXPECT_EQ(rows(), before);
    // The sign-in procedure would leave its trace in this table, which the snapshot does not
    // cover.
    EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin").toInt(), 0);
    // A failed report must not leave a transaction open on the shared connection.
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
  // Selecting from the table that Copy.rpt tried to create must fail, since it should not exist.
  EXPECT_THROW(conn->Execute("SELECT * FROM Clinical_Area..tbReportCopy"), db::DbError);
  // the connection writes again afterwards
  insert({{"ER", "LATE, ROW", "4/3/2024", 1, 1}});
  // The refusal to write ends with the report: an ordinary insert on the same connection adds its
  // row.
  EXPECT_EQ(rows().size(), before.size() + 1);
}

}  // namespace
