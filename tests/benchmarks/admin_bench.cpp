// The administration windows on a hospital of realistic size: the login-log viewer listing the
// newest sign-ins as it is activated, one keystroke of its type-ahead (the query and the bound
// list), and the audit-trail viewer's search of one day. Reads KAVDELL_BENCH_DATABASE (made by
// kavdell_generate), or makes a hospital at KAVDELL_BENCH_SCALE (default 0.2: 200,000 sign-ins);
// the audit trail is filled up to 1,000,000 rows either way.
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_admin_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTreeWidget>

#include "administration/frmTrails.h"
#include "administration/frmUserLogs.h"
#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "generator/bulk_load.h"
#include "core/globals.h"
#include "generator/hospital_generator.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/ui/flexgrid.h"

namespace {

constexpr qlonglong kAuditRows = 1000000;

// Audit rows spread over five years up to the last one there, up to kAuditRows (none in a quick
// check).
void fillAudits(db::Connection& conn) {
  if (BenchDemoOnly()) return;
  db::Recordset rs = conn.Execute(QStringLiteral("SELECT count(*) AS n, max(TransDate) AS last FROM Clinical_Area..tbUserLogs"));
  const qlonglong have = rs["n"].Value().toLongLong();
  if (have >= kAuditRows) return;
  const QDateTime last = rs["last"].IsNull() ? QDateTime::currentDateTime() : rs["last"].Value().toDateTime();
  const qlonglong rows = kAuditRows - have;
  conn.BeginTrans();
  {
    generator::BulkInsert audits(conn, "Clinical_Area", "tbUserLogs", "DeptID,EmployeeCode,Remarks,TransDate");
    for (qlonglong i = 1; i <= rows; ++i)
      audits.row(i % 2 == 0 ? "PA" : "LB", "10" + std::to_string(i % 90 + 10), "Save Charges for Patient: " + std::to_string(240000 + i % 50000),
                 generator::At::of(last.addSecs(-(i * 157680000 / rows))));
  }
  conn.CommitTrans();
}

struct Hospital {
  BenchHospital made{0.2};
  db::ConnectionPtr conn = made.conn;
  qlonglong logins = 0, audits = 0;
  QDate lastAuditDay;
  Hospital() {
    fillAudits(*conn);
    logins = conn->Execute(QStringLiteral("SELECT count(*) AS n FROM Clinical_Area..tbKVD_UserLogin"))["n"].Value().toLongLong();
    db::Recordset rs = conn->Execute(QStringLiteral("SELECT count(*) AS n, max(TransDate) AS last FROM Clinical_Area..tbUserLogs"));
    audits = rs["n"].Value().toLongLong();
    lastAuditDay = rs["last"].Value().toDateTime().date();
    gConn = gLoginConn = conn;
    gEmployeeCode = QStringLiteral("1001");
  }
};

Hospital& hospital() {
  static Hospital h;
  return h;
}

// Each showing of the window lists the newest sign-ins again.
void BM_LoginLogActivation(benchmark::State& state) {
  Hospital& h = hospital();
  frmUserLogs f;
  f.Show();
  for (auto _ : state) {
    f.Hide();
    f.Show();
  }
  state.counters["logins"] = double(h.logins);
  state.counters["listed"] = f.gridLog->Rows() - 1;
  f.Unload();
}
BENCHMARK(BM_LoginLogActivation)->Unit(benchmark::kMillisecond);

// One key typed into the search box: the query of the text so far, the list bound, the first
// matching row made current.
void BM_LoginLogKeystroke(benchmark::State& state, const char* before, char key) {
  Hospital& h = hospital();
  frmUserLogs f;
  f.Show();
  for (auto _ : state) {
    f.txtSearch->setText(QString::fromLatin1(before));
    QKeyEvent press(QEvent::KeyPress, QChar(key).toUpper().unicode(), Qt::NoModifier, QString(QLatin1Char(key)));
    QCoreApplication::sendEvent(f.txtSearch, &press);
  }
  state.counters["logins"] = double(h.logins);
  state.counters["listed"] = f.gridLog->Rows() - 1;
  f.Unload();
}
BENCHMARK_CAPTURE(BM_LoginLogKeystroke, every_user_USER10, "USER10", '0')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginLogKeystroke, ten_users_USER102, "USER102", '0')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginLogKeystroke, first_key, "", 'U')->Unit(benchmark::kMillisecond);

// "Search Logs" for the last day of the audit trail, every user.
void BM_AuditTrailDay(benchmark::State& state) {
  Hospital& h = hospital();
  frmTrails f;
  f.Show();
  f.dptStart->setDate(h.lastAuditDay);
  f.dptEnd->setDate(h.lastAuditDay);
  for (auto _ : state) f.cmdPrint->click();
  state.counters["audits"] = double(h.audits);
  state.counters["listed"] = f.ListView1->topLevelItemCount();
  f.Unload();
}
BENCHMARK(BM_AuditTrailDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
