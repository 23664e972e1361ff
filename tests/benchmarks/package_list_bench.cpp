// The package request list as the department opens it: the pending package requests of the
// stations, on the demo database and on one whose log book holds 1,000,000 more rows, a tenth of
// them package requests long printed. The two should cost about the same: the list reads only
// what waits. Built, not run by ctest:
//   build/tests/bench_package_list_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "benchmarks/bench_main.h"
#include "components/current_user.h"
#include "platform/db/connection.h"

namespace {

constexpr int kHistory = 1000000;

struct Database {
  QTemporaryDir dir;
  db::ConnectionPtr conn;

  explicit Database(bool withHistory) {
    const QString path = dir.filePath(QStringLiteral("hospital.db"));
    clsCurrentUser::EnsureDatabase(path);
    conn = db::Connection::OpenFile(path);
    if (!withHistory || BenchDemoOnly()) return;
    conn->BeginTrans();
    conn->ExecEngine(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO \"%2\" (RequestNum, HospNum, IdNum, RevenueID, ItemID, PackageID, RecordStatus, "
                                    "RequestDate, ProcessDate, RequestPrintedBy, RequestPrintDate) "
                                    "SELECT 'NRH' || i, '1' || (i % 200000), '24' || (i % 150000), "
                                    "CASE WHEN i % 3 = 0 THEN 'PH' ELSE 'PA' END, '1004', "
                                    "CASE WHEN i % 10 = 0 THEN 'PKG-ASTHMA' END, 'X', datetime('2020-01-01', '+' || (i / 100) || ' hours'), "
                                    "datetime('2020-01-01', '+' || (i / 100) || ' hours'), '1001', "
                                    "CASE WHEN i % 10 = 0 THEN datetime('2020-01-02', '+' || (i / 100) || ' hours') END FROM n")
                         .arg(kHistory)
                         .arg(db::EngineName(QStringLiteral("STATION"), QStringLiteral("tbNurseLogBook"))));
    conn->CommitTrans();
  }
};

Database& database(bool withHistory) {
  static Database demo(false);
  static Database large(true);
  return withHistory ? large : demo;
}

void BM_PackageList(benchmark::State& state) {
  db::Connection& conn = *database(state.range(0) != 0).conn;
  int rows = 0;
  for (auto _ : state) {
    db::Recordset rs = conn.Execute(QStringLiteral("Clinical_Area..sp_Get_Package_List 'PA'"));
    rows = int(rs.RecordCount());
  }
  state.counters["history_rows"] = state.range(0) ? kHistory : 0;
  state.counters["requests_listed"] = rows;
}
BENCHMARK(BM_PackageList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
