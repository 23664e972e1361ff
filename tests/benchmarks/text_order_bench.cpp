// What the server's order of texts costs on the file: one comparison of two patients' names (the
// ASCII shortcut, and ICU alone), a name-index search and look-up among 600,000 patients, and the
// one-time rebuild of that index at the schema step of a file of the earlier format. Built, not run
// by ctest:
//   build/tests/bench_text_order_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "benchmarks/bench_main.h"
#include "generator/names.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/text_order.h"

namespace {

constexpr int kPatients = 600000;

const std::vector<std::string>& names() {
  static const std::vector<std::string> all = [] {
    generator::Rng rng(52);
    std::vector<std::string> v;
    for (int i = 0; i < kPatients; ++i) v.push_back(generator::FullName(generator::DrawName(rng, i % 2 == 0)));
    return v;
  }();
  return all;
}

template <int (*Compare)(const char*, int, const char*, int)>
void BM_CompareNames(benchmark::State& state) {
  const std::vector<std::string>& v = names();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& a = v[i % v.size()];
    const std::string& b = v[(i * 7919 + 1) % v.size()];
    benchmark::DoNotOptimize(Compare(a.data(), int(a.size()), b.data(), int(b.size())));
    ++i;
  }
}
BENCHMARK_TEMPLATE(BM_CompareNames, db::CompareTexts);
BENCHMARK_TEMPLATE(BM_CompareNames, db::CompareTextsByIcu);

struct Hospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  Hospital() {
    conn = db::Connection::OpenFile(dir.filePath(QStringLiteral("names.db")));
    conn->Execute("CREATE TABLE Patient_Data..tbBenchPatient (HospNum int, PatientName varchar(80))");
    conn->BeginTrans();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn->handle(), "INSERT INTO PATIENT_DATA__tbBenchPatient (HospNum, PatientName) VALUES (?, ?)", -1, &st, nullptr);
    int n = 0;
    for (const std::string& name : names()) {
      sqlite3_bind_int(st, 1, ++n);
      sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    conn->CommitTrans();
    conn->Execute("CREATE INDEX ixBenchPatient_Name ON Patient_Data..tbBenchPatient (PatientName)");
  }
};

Hospital& hospital() {
  static Hospital h;
  return h;
}

// The first screenful of a search by a name's first letters.
void BM_SearchByFirstLetters(benchmark::State& state) {
  Hospital& h = hospital();
  const char* prefixes[] = {"PEÑA%", "DELA CRUZ, M%", "SANTOS%", "IBA%", "D'A%"};
  size_t i = 0;
  for (auto _ : state) {
    db::Recordset rs = h.conn->Execute(
        db::Sql(QStringLiteral("SELECT TOP 20 HospNum, PatientName FROM Patient_Data..tbBenchPatient WHERE PatientName LIKE %1 ORDER BY PatientName"),
                QString::fromUtf8(prefixes[i++ % 5])));
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}
BENCHMARK(BM_SearchByFirstLetters)->Unit(benchmark::kMicrosecond);

// One patient found by the whole name.
void BM_LookUpByName(benchmark::State& state) {
  Hospital& h = hospital();
  size_t i = 0;
  for (auto _ : state) {
    db::Recordset rs = h.conn->Execute(db::Sql(QStringLiteral("SELECT HospNum FROM Patient_Data..tbBenchPatient WHERE PatientName = %1"),
                                               QString::fromStdString(names()[(i++ * 104729) % names().size()])));
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}
BENCHMARK(BM_LookUpByName)->Unit(benchmark::kMicrosecond);

// The schema step's one-time rebuild of every text index (here the name index of 600,000 rows).
void BM_RebuildNameIndex(benchmark::State& state) {
  Hospital& h = hospital();
  for (auto _ : state) h.conn->ExecEngine(QStringLiteral("REINDEX TSQL"));
}
BENCHMARK(BM_RebuildNameIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
