#pragma once
// The main of a benchmark program: the Qt application its code needs (App: QCoreApplication,
// QGuiApplication or QApplication; offscreen unless told otherwise), then the benchmarks.
#include <benchmark/benchmark.h>

#include <QtGlobal>

template <class App>
int RunBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
