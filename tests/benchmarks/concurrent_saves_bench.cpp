// Ten workstations saving 20-line requests at once, each its own program (process) with its own
// connection, as a department's workstations save: saves per second over the whole run, the wait of
// a save (p50, p99) and the saves refused (the save lock not had within the busy timeout).
//   build/tests/bench_concurrent_saves_bench                            (demo, and a hospital made at scale 1)
//   KAVDELL_BENCH_PG_URI=postgresql://… build/tests/bench_concurrent_saves_bench
// Budget: p99 under 1 s with no refusal (the figure reported is the p99), at least 50 saves/s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "benchmarks/bench_posting.h"
#include "support/worker_process.h"

namespace {

// Set in a workstation's process: "<data source>|<which patient>|<saves>".
constexpr char kWorkstationVar[] = "KAVDELL_BENCH_WORKSTATION";
constexpr int kWorkstations = 10;

// One line per save ("SAVE <ms>" or "REFUSED <why>"), after "READY" and the parent's go, then
// "DONE <epoch ms>".
int RunWorkstation(const QString& orders) {
  const QStringList parts = orders.split(QLatin1Char('|'));
  if (parts.size() != 3) return 2;
  auto user = std::make_shared<clsCurrentUser>();
  user->PasswordDeptcode = QStringLiteral("PA");
  const QString refused = user->SignIn(parts[0], QStringLiteral("ADMIN"), QStringLiteral("admin"));
  if (!refused.isEmpty()) {
    std::printf("FAILED sign-in: %s\n", qPrintable(refused));
    return 1;
  }
  const BenchPostingRequest posting(*user->sqlconnection(), parts[1].toInt());
  BenchPostingSession(user);
  std::printf("READY\n");
  std::fflush(stdout);
  std::string go;
  std::getline(std::cin, go);
  for (int i = 0; i < parts[2].toInt(); ++i) {
    QElapsedTimer t;
    t.start();
    const posting::Outcome out = BenchPost(posting.request, posting.lines);
    if (out.saved) std::printf("SAVE %.3f\n", double(t.nsecsElapsed()) / 1e6);
    else std::printf("REFUSED %s\n", qPrintable(out.error.simplified()));
  }
  std::printf("DONE %lld\n", QDateTime::currentMSecsSinceEpoch());
  std::fflush(stdout);
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0))];
}

void BM_TenWorkstationsSaveTwentyLines(benchmark::State& state, bool generated) {
  static QTemporaryDir dir;
  static QString sources[2];
  QString& source = sources[generated ? 1 : 0];
  if (source.isEmpty()) {
    source = generated ? BenchGeneratedSource(dir, 1.0) : BenchDemoSource(dir);
    OpenBenchSource(source);  // brought up to the program's tables once, before the workstations sign in
  }
  const int saves = BenchDemoOnly() ? 2 : 30;
  std::vector<double> waits;
  int refusals = 0;
  double perSecond = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < kWorkstations; ++i) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QString::fromLatin1(kWorkstationVar), QStringLiteral("%1|%2|%3").arg(source, QString::number(i), QString::number(saves)));
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::MergedChannels);
      p->start(QCoreApplication::applicationFilePath(), {});
      stations.push_back(std::move(p));
    }
    for (auto& p : stations) {
      if (testsupport::WaitForLine(*p, QStringLiteral("READY"), 300000).isEmpty()) {
        QByteArray said;
        testsupport::WorkerFailure(*p, &said, 1000);
        state.SkipWithError(qPrintable(QStringLiteral("a workstation did not start: ") + QString::fromUtf8(said).right(400)));
        for (auto& q : stations) q->kill();
        for (auto& q : stations) q->waitForFinished();
        return;
      }
    }
    const qint64 go = QDateTime::currentMSecsSinceEpoch();
    for (auto& p : stations) {
      p->write("GO\n");
      p->waitForBytesWritten();
    }
    qint64 done = go;
    int saved = 0;
    for (auto& p : stations) {
      p->closeWriteChannel();
      QByteArray said;
      const QString failure = testsupport::WorkerFailure(*p, &said, 600000);
      if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure.right(400)));
        return;
      }
      for (const QByteArray& line : said.split('\n')) {
        if (line.startsWith("SAVE ")) {
          waits.push_back(line.mid(5).toDouble());
          ++saved;
        } else if (line.startsWith("REFUSED ")) {
          ++refusals;
          std::fprintf(stderr, "refused: %s\n", line.mid(8).constData());
        } else if (line.startsWith("DONE ")) {
          done = std::max(done, line.mid(5).toLongLong());
        }
      }
    }
    perSecond = done > go ? saved * 1000.0 / double(done - go) : 0;
    state.SetIterationTime(Percentile(waits, 0.99) / 1000);
  }
  state.counters["workstations"] = kWorkstations;
  state.counters["saves"] = double(waits.size() + size_t(refusals));
  state.counters["saves_per_s"] = perSecond;
  state.counters["p50_ms"] = Percentile(waits, 0.5);
  state.counters["p99_ms"] = Percentile(waits, 0.99);
  state.counters["refusals"] = refusals;
  state.counters["budget_ms"] = 1000;
  state.counters["least_saves_per_s"] = 50;
  if (refusals > 0 && !BenchDemoOnly()) state.SkipWithError(qPrintable(QStringLiteral("%1 saves were refused").arg(refusals)));
}

BENCHMARK_CAPTURE(BM_TenWorkstationsSaveTwentyLines, demo, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_TenWorkstationsSaveTwentyLines, hospital_1000000_requests, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (const QString orders = qEnvironmentVariable(kWorkstationVar); !orders.isEmpty()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWorkstation(orders);
  }
  return RunBenchmarks<QApplication>(argc, argv);
}
