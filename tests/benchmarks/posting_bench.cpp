// Posting a request of 20 lines (12 exams, 2 doctors' fees, oxygen, 3 medicines, 2 supplies) in
// one save, revenue check included, on the demo hospital and on a generated one with 1,000,000
// request rows:
//   build/tests/bench_posting_bench                                   (demo, and a hospital made at scale 1)
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_posting_bench
// The user waits for the save: budget 100 ms for the 20 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "benchmarks/bench_posting.h"

namespace {

struct Hospital {
  QTemporaryDir dir;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  std::unique_ptr<BenchPostingRequest> posting;
  double requestRows = 0;  // before the first save

  explicit Hospital(bool generated) {
    db::Connection& conn = OpenBenchHospital(dir, generated, 1.0, *user);
    posting = std::make_unique<BenchPostingRequest>(conn);
    requestRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM CLINICAL_AREA..tbPulmoMaster"))["n"].Value());
  }
};

// kind: "" the in-patient screen's save; "I" / "O" the receivable screen's late charges to an
// admission (the department's slip counter, every line its own request number).
void BM_PostTwentyLines(benchmark::State& state, bool generated, const char* kind = "") {
  Hospital* h = &BenchKept<Hospital>(generated);
  BenchPostingSession(h->user);
  posting::Request request = h->posting->request;
  if (*kind) {
    request.patientType = request.patientKind = QString::fromLatin1(kind);
    request.departmentSlipAlways = true;
  }
  for (auto _ : state) {
    const posting::Outcome out = BenchPost(request, h->posting->lines);
    if (!out.saved) state.SkipWithError(qPrintable(out.error));
  }
  state.counters["lines"] = double(h->posting->lines.size());
  state.counters["request_rows"] = h->requestRows;
  state.counters["budget_ms"] = 100;
}

BENCHMARK_CAPTURE(BM_PostTwentyLines, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostTwentyLines, hospital_1000000_requests, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_PostTwentyLines, receivable_demo, false, "I")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostTwentyLines, receivable_hospital_1000000_requests, true, "I")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
