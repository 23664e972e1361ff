// The two search windows whose answer grows with a common surname, as the user sees them: the
// request transactions and the late-charges billed-patient search, each from Enter to its first
// screenful in the grid, with what the search leaves resident beside it while the window is open
// and once it is closed. On a generated hospital
// (signed in as ADMIN):
//   build/tests/kavdell_generate /tmp/hospital-3.db 3
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-3.db build/tests/bench_search_window_bench
// (without KAVDELL_BENCH_DATABASE a hospital is made at KAVDELL_BENCH_SCALE, else 0.1). Budgets:
// the transactions' first screen in 200 ms and 200 MB; the billed patients' in 50 ms; the
// transactions of a common surname scrolled to their last row, then back to their first, in
// 150 MB resident.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "charge_records/frmTransaction.h"
#include "core/globals.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "receivables/frmReceivableSearch.h"
#include "support/grid_scroll.h"

namespace {

// The signed-in program is never torn down (its windows and globals outlive main); its hospital's
// folder is, when the program ends.
QTemporaryDir& hospitalDir() {
  static QTemporaryDir dir;
  return dir;
}

struct SignedIn {
  clsCurrentUser user;
  SignedIn() {
    bool ok = false;
    double scale = qEnvironmentVariable("KAVDELL_BENCH_SCALE").toDouble(&ok);
    if (!ok || scale <= 0) scale = 0.1;
    db::Connection& conn = OpenBenchHospital(hospitalDir(), true, scale, user);
    gConn = conn.shared_from_this();
    gDeptCode = QStringLiteral("PA");
    // Notices are acknowledged at once: the user's time is not measured.
    ui::script().install([](const QString&) {});
  }
};

SignedIn& signedIn() {
  static SignedIn* s = new SignedIn;
  return *s;
}

// A search window's search, Enter after Enter: the time to its first screenful, the rows shown,
// and the memory the searches left resident beyond what the window held before.
template <class Form>
void searchWindow(benchmark::State& state, QLineEdit* Form::*box, ui::FlexGrid* Form::*grid, void (Form::*search)(), const char* text,
                  double budgetMs) {
  signedIn();
  auto& f = ui::form<Form>();
  f.Show();
  const double before = ResidentMb();
  double most = before;
  for (auto _ : state) {
    (f.*box)->setText(QString::fromUtf8(text));
    (f.*search)();
    most = std::max(most, ResidentMb());
  }
  state.counters["shown"] = (f.*grid)->Rows() - 1;
  state.counters["resident_mb"] = most - before;
  state.counters["budget_ms"] = budgetMs;
  f.Unload();
  // What the closed window still holds.
  state.counters["closed_resident_mb"] = ResidentMb() - before;
}

void BM_TransactionsSearch(benchmark::State& state, const char* text) {
  searchWindow<frmTransaction>(state, &frmTransaction::txtTextSearch, &frmTransaction::grdList, &frmTransaction::ShowList, text, 200);
  state.counters["budget_mb"] = 200;
}
BENCHMARK_CAPTURE(BM_TransactionsSearch, common_surname, "SANTOS")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK_CAPTURE(BM_TransactionsSearch, today, "")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// A common surname's list scrolled to its end as the user would, a page at a time, and back to its
// first row: what the program holds resident while the window is open (the whole program, as
// the user's computer sees it).
void BM_TransactionsScrolledToTheEnd(benchmark::State& state, const char* text) {
  signedIn();
  auto& f = ui::form<frmTransaction>();
  f.Show();
  const double before = ResidentMb();
  double most = 0;
  for (auto _ : state) {
    f.txtTextSearch->setText(QString::fromUtf8(text));
    f.ShowList();
    testsupport::ScrollToTheEnd(*f.grdList);
    most = std::max(most, ResidentMb());
    f.grdList->verticalScrollBar()->setValue(0);
    most = std::max(most, ResidentMb());
  }
  state.counters["shown"] = f.grdList->Rows() - 1;
  state.counters["resident_mb"] = most;
  state.counters["before_mb"] = before;  // signed in, the window open with today's slips
  state.counters["budget_mb"] = 150;
  f.Unload();
  state.counters["closed_resident_mb"] = ResidentMb();
}
BENCHMARK_CAPTURE(BM_TransactionsScrolledToTheEnd, common_surname, "SANTOS")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BilledPatientsSearch(benchmark::State& state, const char* text) {
  searchWindow<frmReceivableSearch>(state, &frmReceivableSearch::txtSearch, &frmReceivableSearch::grdTable,
                                    &frmReceivableSearch::Search_BilledPatients, text, 50);
}
BENCHMARK_CAPTURE(BM_BilledPatientsSearch, common_surname, "SANTOS")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
