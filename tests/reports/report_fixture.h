// A database with a small table the test reports read, and the test report folder.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "core/globals.h"
#include "core/report_globals.h"
#include "core/report_runner.h"
#include "platform/db/quote.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

namespace reporttest {

// tests/fixtures/reports, found from this file's place in the source tree.
inline QString FixtureReports() {
  return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../fixtures/reports"));
}

struct Row {
  const char* station;
  const char* patient;
  const char* date;  // M/d/yyyy
  double amount;
  int qty;
};

class ReportTest : public testsupport::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_TRUE(out_.isValid());
    previousDir_ = qgetenv("KAVDELL_REPORTS_DIR");
    qputenv("KAVDELL_REPORTS_DIR", FixtureReports().toUtf8());
    makeTable(QStringLiteral("Clinical_Area"));
    gConn = conn;
    gCompany = QStringLiteral("ST. AURELIA MEDICAL CENTER");
    gAddress = QStringLiteral("1200 Rizal Avenue, Manila");
  }
  void TearDown() override {
    gReport.reset();
    ResetGlobals();
    ResetReportGlobals();
    qputenv("KAVDELL_REPORTS_DIR", previousDir_);
    DbTest::TearDown();
  }

  void makeTable(const QString& database) {
    testsupport::OwnerConnection(*conn)->Execute(QStringLiteral("CREATE TABLE %1..tbReportTest (Station varchar(20), Patient varchar(60), ExamDate datetime, "
                                 "Amount money, Qty int)").arg(database));
    // every right a workstation may have on a table, so that a report's refused statement is refused
    // by the report engine, not by the server
    testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT, UPDATE, DELETE"), database, QStringLiteral("tbReportTest"));
  }
  void insert(const std::vector<Row>& rows, const QString& database = QStringLiteral("Clinical_Area")) {
    for (const Row& r : rows)
      conn->Execute(QStringLiteral("INSERT INTO %1..tbReportTest (Station, Patient, ExamDate, Amount, Qty) VALUES (%2, %3, %4, %5, %6)")
                        .arg(database, db::Quote(QString::fromUtf8(r.station)), db::Quote(QString::fromUtf8(r.patient)),
                             db::Quote(QString::fromUtf8(r.date)))
                        .arg(r.amount)
                        .arg(r.qty));
  }
  // The standard rows: two stations in March, one row in April.
  void insertStandard() {
    insert({{"WARD 3", "DELA CRUZ, JUAN", "3/2/2024", 1250.50, 1},
            {"ICU", "D'ANGELO, MARIA", "3/5/2024", 3000, 2},
            {"WARD 3", "ABAD, PEDRO", "3/9/2024", 800.25, 3},
            {"ICU", "BAUTISTA, ANA", "3/12/2024", 450, 1},
            {"ER", "CRUZ, JOSE", "4/2/2024", 99, 9}});
  }

  // `count` patients, PATIENT 0000 on, the stations and days in turn; `vary` changes a row.
  void insertPatients(int count, const std::function<void(int i, Row& row)>& vary = {}) {
    std::vector<QByteArray> patients;
    for (int i = 0; i < count; ++i) patients.push_back(QStringLiteral("PATIENT %1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    const char* stations[] = {"ICU", "WARD 3", "ER"};
    const char* days[] = {"3/3/2024", "3/4/2024", "3/5/2024", "3/6/2024"};
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
      Row r{stations[i % 3], patients[size_t(i)].constData(), days[i % 4], 10.25, 1};
      if (vary) vary(i, r);
      rows.push_back(r);
    }
    conn->BeginTrans();
    insert(rows);
    conn->CommitTrans();
  }

  // A fixture report opened and logged on to the test database, parameters in order.
  std::shared_ptr<reports::Report> open(const QString& file, const QVariantList& params = {}) {
    auto report = reports::Report::Open(FixtureReports() + QLatin1Char('/') + file);
    report->SetCompanyName(gCompany);
    report->SetCompanyAddress(gAddress);
    for (auto& t : report->Tables()) t.SetLogOnInfo(QStringLiteral("HOST"), QStringLiteral("CLINICAL_AREA"), QStringLiteral("USER"), QString(), conn);
    for (int i = 0; i < params.size(); ++i) report->ParameterFields()[size_t(i)].SetCurrentValue(params[i]);
    return report;
  }

  QString outPath(const QString& name) const { return out_.filePath(name); }

 private:
  QTemporaryDir out_;
  QByteArray previousDir_;
};

// Shows the report in the viewer with its group tree, at full size, as a user opens it.
inline void ShowWithGroupTree(reports::ReportView& view, const std::shared_ptr<reports::Report>& report) {
  view.setReportSource(report);
  view.setDisplayGroupTree(true);
  view.Zoom(100);
  view.ViewReport();
}

}  // namespace reporttest
