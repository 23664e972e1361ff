// What the statement layer costs over the engine: the same statements, once through
// Connection::Execute as the program sends them (texts with their values pasted in), once as the
// engine statement the layer runs, prepared once and driven through the SQLite C API. Each pair
// should stay within 1.5x. Built, not run by ctest:
//   build/tests/bench_statement_layer_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariant>

#include "platform/db/connection.h"
#include "benchmarks/bench_main.h"

namespace {

constexpr int kItems = 20000;

struct Fixture {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  sqlite3* h = nullptr;
  Fixture() {
    conn = db::Connection::OpenFile(dir.filePath("bench.db"));
    conn->Execute("CREATE TABLE Clinical_Area..tbBenchItem (Code varchar(10), Name varchar(40), Price money, Qty int, "
                  "Stamp datetime)");
    conn->Execute("CREATE UNIQUE INDEX ixBenchItem ON Clinical_Area..tbBenchItem (Code)");
    conn->BeginTrans();
    conn->ExecEngine(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO \"CLINICAL_AREA__tbBenchItem\" SELECT 'K' || i, 'ITEM NUMBER ' || i, (i % 997) * 1.25, i % 13, "
        "'2026-12-10 07:20:15.000' FROM n").arg(kItems - 1));
    conn->CommitTrans();
    h = conn->handle();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

QString key(int64_t i) { return QStringLiteral("K%1").arg(i % kItems); }

// Codes never used before, across every run of a benchmark.
QString newCode() {
  static int64_t next = 0;
  return QStringLiteral("N%1").arg(next++);
}

// Values as a program reads them, in both variants.
void readRow(const db::Recordset& rs) {
  for (int c = 0; c < rs.FieldCount(); ++c) benchmark::DoNotOptimize(rs.Fields(c).Value());
}

QVariant engineColumn(sqlite3_stmt* st, int c) {
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_NULL: return QVariant();
    default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
  }
}

sqlite3_stmt* prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(fixture().h, sql, -1, &st, nullptr) != SQLITE_OK) abort();
  return st;
}

void bindText(sqlite3_stmt* st, int i, const QString& s) {
  const QByteArray b = s.toUtf8();
  sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void BM_SelectByKey_Layer(benchmark::State& state) {
  auto& f = fixture();
  int64_t i = 0;
  for (auto _ : state) {
    db::Recordset rs = f.conn->Execute("SELECT Code, Name, Price, Qty, Stamp FROM Clinical_Area..tbBenchItem WHERE Code = '" +
                                       key(i++ * 7919) + "'");
    readRow(rs);
  }
  // A single row is where the layer's own cost per call shows most.
  state.counters["budget_ratio"] = 1.3;
}
BENCHMARK(BM_SelectByKey_Layer)->Unit(benchmark::kMicrosecond);

void BM_SelectByKey_Engine(benchmark::State& state) {
  sqlite3_stmt* st = prepare("SELECT Code, Name, Price, Qty, Stamp FROM \"CLINICAL_AREA__tbBenchItem\" AS \"tbBenchItem\" "
                             "WHERE Code = ?1 COLLATE TSQL");
  int64_t i = 0;
  for (auto _ : state) {
    bindText(st, 1, key(i++ * 7919));
    std::vector<QVariant> row;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 5; ++c) row.push_back(engineColumn(st, c));
    benchmark::DoNotOptimize(row);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SelectByKey_Engine)->Unit(benchmark::kMicrosecond);

// Inserts inside one open transaction (committed every few thousand rows), so that what is
// measured is the statement, not the disk.
void BM_InsertRow_Layer(benchmark::State& state) {
  auto& f = fixture();
  int64_t i = 0;
  f.conn->BeginTrans();
  for (auto _ : state) {
    f.conn->Execute("INSERT INTO Clinical_Area..tbBenchItem (Code, Name, Price, Qty, Stamp) VALUES ('" + newCode() +
                    "', 'NEW ITEM', 850.50, 3, '2026-12-10 07:20:15.000')");
    if (++i % 5000 == 0) { f.conn->CommitTrans(); f.conn->BeginTrans(); }
  }
  f.conn->RollbackTrans();
}
BENCHMARK(BM_InsertRow_Layer)->Unit(benchmark::kMicrosecond);

void BM_InsertRow_Engine(benchmark::State& state) {
  auto& f = fixture();
  sqlite3_stmt* st = prepare("INSERT INTO \"CLINICAL_AREA__tbBenchItem\" (Code, Name, Price, Qty, Stamp) VALUES "
                             "(?1 COLLATE TSQL, ?2 COLLATE TSQL, ?3, ?4, ?5 COLLATE TSQL)");
  int64_t i = 0;
  f.conn->BeginTrans();
  for (auto _ : state) {
    bindText(st, 1, newCode());
    bindText(st, 2, "NEW ITEM");
    sqlite3_bind_double(st, 3, 850.50);
    sqlite3_bind_int64(st, 4, 3);
    bindText(st, 5, "2026-12-10 07:20:15.000");
    sqlite3_step(st);
    sqlite3_reset(st);
    if (++i % 5000 == 0) { f.conn->CommitTrans(); f.conn->BeginTrans(); }
  }
  f.conn->RollbackTrans();
  sqlite3_finalize(st);
}
BENCHMARK(BM_InsertRow_Engine)->Unit(benchmark::kMicrosecond);

// A report's worth of rows: 17,000 lines with a date each.
void BM_ManyRows_Layer(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    db::Recordset rs = f.conn->Execute("SELECT Code, Name, Price, Qty, Stamp FROM Clinical_Area..tbBenchItem WHERE Qty >= 0 "
                                       "AND Code < 'K7'");
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}
BENCHMARK(BM_ManyRows_Layer)->Unit(benchmark::kMillisecond);

void BM_ManyRows_Engine(benchmark::State& state) {
  sqlite3_stmt* st = prepare("SELECT Code, Name, Price, Qty, Stamp FROM \"CLINICAL_AREA__tbBenchItem\" AS \"tbBenchItem\" "
                             "WHERE Qty >= ?1 AND Code < ?2 COLLATE TSQL");
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, 0);
    bindText(st, 2, "K7");
    std::vector<QVariant> cells;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 5; ++c) cells.push_back(engineColumn(st, c));
    benchmark::DoNotOptimize(cells.size());
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_ManyRows_Engine)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
