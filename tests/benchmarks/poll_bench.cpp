// One round of the main window's three polls (pending nurse requests, discharge notices, package
// requests), as every workstation runs them while the program is open, on a database holding
// 100,000 nurse requests, 100,000 log-book rows and 20,000 discharge notices, nearly all of them
// long dealt with; beside it the same round on the demo database. The two should cost about the
// same: the polls read only what waits. Built, not run by ctest:
//   build/tests/bench_poll_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "benchmarks/bench_main.h"

namespace {

constexpr int kRequests = 100000;
constexpr int kNotices = 20000;

// Engine SQL: rows made by the engine itself, far faster than 220,000 statements.
void addHistory(db::Connection& conn) {
  const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
  conn.BeginTrans();
  conn.ExecEngine(numbers.arg(kRequests) +
                  QStringLiteral("INSERT INTO \"%1\" (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                                 "RequestDate, RequestBy, StationID, RecordStatus) "
                                 "SELECT 'NCB' || i, '100233', '24' || (i % 5000), 'I', CASE WHEN i % 4 = 0 THEN 'LB' ELSE 'PA' END, "
                                 "'1001', 'ARTERIAL BLOOD GAS (ABG)', datetime('2020-01-01', '+' || (i / 50) || ' hours'), "
                                 "'RN SALAZAR', 'ICU', CASE WHEN i % 97 = 0 THEN 'R' ELSE 'X' END FROM n")
                      .arg(db::EngineName(QStringLiteral("STATION"), QStringLiteral("tbNurseCommunicationFile"))));
  conn.ExecEngine(numbers.arg(kRequests) +
                  QStringLiteral("INSERT INTO \"%1\" (RequestNum, IdNum, RevenueID, ItemID, PackageID, RecordStatus, "
                                 "RequestDate, ProcessDate, RequestPrintDate) "
                                 "SELECT 'NRB' || i, '24' || (i % 5000), 'PA', '1004', CASE WHEN i % 10 = 0 THEN 'PKG-PREOP' END, "
                                 "CASE WHEN i % 3 = 0 THEN 'W' ELSE 'X' END, datetime('2020-01-01', '+' || (i / 50) || ' hours'), "
                                 "datetime('2020-01-01', '+' || (i / 50) || ' hours'), "
                                 "CASE WHEN i % 10 = 0 THEN datetime('2020-01-02', '+' || (i / 50) || ' hours') END FROM n")
                      .arg(db::EngineName(QStringLiteral("STATION"), QStringLiteral("tbNurseLogBook"))));
  conn.ExecEngine(numbers.arg(kNotices) +
                  QStringLiteral("INSERT INTO \"%1\" (IdNum, HospNum, NoticeDate, PAClearDate, PAClearBy) "
                                 "SELECT 'B' || i, '100232', datetime('2020-01-01', '+' || i || ' hours'), "
                                 "datetime('2020-01-01', '+' || (i + 2) || ' hours'), '1001' FROM n")
                      .arg(db::EngineName(QStringLiteral("STATION"), QStringLiteral("tbNurseDischargeNotice"))));
  conn.CommitTrans();
}

struct Database {
  QTemporaryDir dir;
  db::ConnectionPtr conn;

  explicit Database(bool withHistory) {
    const QString path = dir.filePath(QStringLiteral("hospital.db"));
    clsCurrentUser::EnsureDatabase(path);  // the demo hospital: one of each kind of waiting work
    conn = db::Connection::OpenFile(path);
    if (withHistory && !BenchDemoOnly()) addHistory(*conn);
  }
};

Database& database(bool withHistory) {
  static Database demo(false);
  static Database large(true);
  return withHistory ? large : demo;
}

// The main window unloaded, as the timers find it: the handlers alone, on the program's connection.
void BM_PollRound(benchmark::State& state) {
  gConn = database(state.range(0) != 0).conn;
  gIsCommunicationButtonEnable = true;
  frmMainMenu window;
  for (auto _ : state) {
    window.Timer1_Timer();
    window.tmrNotice_Timer();
    window.Timer7_Timer();
  }
  state.counters["requests"] = state.range(0) ? kRequests : 0;
  state.counters["package_shown"] = window.cmdPackage->isHidden() ? 0 : 1;
  gConn.reset();
}
BENCHMARK(BM_PollRound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The package button's blink, every 200 ms while packages wait: one count each tick.
void BM_PackageBlink(benchmark::State& state) {
  gConn = database(true).conn;
  frmMainMenu window;
  for (auto _ : state) window.Timer8_Timer();
  gConn.reset();
}
BENCHMARK(BM_PackageBlink)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
