#pragma once
// The main of a benchmark program: the Qt application its code needs (App: QCoreApplication,
// QGuiApplication or QApplication; offscreen unless told otherwise), then the benchmarks. In a
// quick check (KAVDELL_BENCH_DEMO=1, bench_hospital.h) each benchmark runs one iteration. The exit
// code is 1 when a benchmark could not run (SkipWithError), so that a check fails on it.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

inline bool BenchDemoOnly() { return qEnvironmentVariableIntValue("KAVDELL_BENCH_DEMO") == 1; }

// A benchmark's fixed iteration count; one in a quick check.
inline int BenchIterations(int iterations) { return BenchDemoOnly() ? 1 : iterations; }

// A figure of the program's memory that the kernel gives in kB (`field`, as "VmRSS:"), in MB.
inline double MemoryMb(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The program's resident memory, in MB.
inline double ResidentMb() { return MemoryMb("VmRSS:"); }

// The program's peak resident memory since it started or since ResetPeakResident, in MB.
inline double PeakResidentMb() { return MemoryMb("VmHWM:"); }
// Makes the peak what is resident now (the kernel's clear_refs); false when the kernel refuses.
inline bool ResetPeakResident() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// What stays open from a program's first benchmark to its last, closed as the benchmarks end (before
// the application object goes), so that the temporary folders holding their hospitals are removed.
inline std::vector<std::function<void()>>& BenchAtEnd() {
  static std::vector<std::function<void()>> closers;
  return closers;
}

// The program's one H of each kind (a demo and a generated hospital), made on first use.
template <class H>
H& BenchKept(bool kind) {
  static std::unique_ptr<H> kept[2];
  std::unique_ptr<H>& h = kept[kind ? 1 : 0];
  if (!h) {
    h = std::make_unique<H>(kind);
    BenchAtEnd().push_back([&h] { h.reset(); });
  }
  return *h;
}

class BenchErrorCount : public benchmark::ConsoleReporter {
 public:
  int errors = 0;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) ++errors;
    ConsoleReporter::ReportRuns(runs);
  }
};

template <class App>
int RunBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  static char once[] = "--benchmark_min_time=0.000000001";  // the first iteration already takes longer
  if (BenchDemoOnly()) args.insert(args.begin() + 1, once);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  BenchErrorCount reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (auto closer = BenchAtEnd().rbegin(); closer != BenchAtEnd().rend(); ++closer) (*closer)();
  return reporter.errors > 0 ? 1 : 0;
}
