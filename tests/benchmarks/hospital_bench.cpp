// The program's searches, polls and reports on a hospital of realistic size, each beside its
// budget: a search a user types into answers in 20 ms, a poll round in 1 ms, a year's report shows
// its first page in 1 s (and, opened in the viewer, leaves the program under 150 MB) and its last page
// in 5 s, under 150 MB there, after saving it as PDF and once the viewer is closed, and the statement layer costs at most 1.5x the engine on a 17,000-row
// result. Reads the hospital named by KAVDELL_BENCH_DATABASE (made by kavdell_generate), or makes
// one at KAVDELL_BENCH_SCALE (default 0.1) in a temporary folder:
//   build/tests/kavdell_generate /tmp/hospital-1.db 1
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_hospital_bench
// Each line shows budget_ms beside the time; "rows" is what the statement returned.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>

#include "generator/hospital_generator.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/statement.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"

namespace {

db::Connection& hospital() {
  static BenchHospital h(0.1);
  return *h.conn;
}

QString usDate(int daysAgo) { return db::UsDateText(clk::serverNow().date().addDays(-daysAgo)); }

// A year's report opened with its parameters, logged on to the hospital.
std::shared_ptr<reports::Report> yearReport(db::Connection& conn, const char* file) {
  const QString dir = QString::fromLocal8Bit(qgetenv("KAVDELL_REPORTS_DIR"));
  // the definitions of the source tree unless told otherwise
  const QString reportsDir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../reports")) : dir;
  auto report = reports::Report::Open(reportsDir + QLatin1Char('/') + QString::fromUtf8(file));
  for (auto& t : report->Tables())
    t.SetLogOnInfo(QString(), QStringLiteral("CLINICAL_AREA"), QString(), QString(), conn.shared_from_this());
  for (auto& p : report->ParameterFields()) {
    const QString n = p.Name();
    if (n == QLatin1String("DateFrom")) p.SetCurrentValue(usDate(365));
    else if (n == QLatin1String("DateTo")) p.SetCurrentValue(usDate(0));
    else if (n == QLatin1String("Department")) p.SetCurrentValue(QStringLiteral("PA"));
    else if (n == QLatin1String("ReportIndex")) p.SetCurrentValue(QStringLiteral("3"));  // every patient
    else if (n == QLatin1String("PatientGroup")) p.SetCurrentValue(QStringLiteral("C"));
    else if (n == QLatin1String("UserName")) p.SetCurrentValue(QStringLiteral("ADMIN"));
    else p.SetCurrentValue(QStringLiteral("ST. AURELIA MEDICAL CENTER"));
  }
  return report;
}

// The detailed year report opened in the viewer as a user opens it, its first page on screen and
// the window left to idle: the program's resident memory then (budget 150 MB), beside what it held
// before, and the pages laid out. Run first, so that no other benchmark's memory is counted.
void BM_YearReportInViewer(benchmark::State& state) {
  db::Connection& conn = hospital();
  const double before = ResidentMb();
  double most = before;
  int laidOut = 0, shown = 0;
  for (auto _ : state) try {
    const auto report = yearReport(conn, "IncomeReport_Detailed.RPT");
    reports::ReportView view;
    view.resize(1000, 700);
    view.setReportSource(report);
    view.ViewReport();
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    most = std::max(most, ResidentMb());
    laidOut = report->Layout()->PagesLaidOut();
    shown = view.CurrentPage();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    break;
  }
  state.counters["resident_before_mb"] = before;
  state.counters["resident_mb"] = most;
  state.counters["pages_laid_out"] = laidOut;
  state.counters["page_shown"] = shown;
  state.counters["budget_mb"] = 150;
}
BENCHMARK(BM_YearReportInViewer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// A year's report in the viewer, from opening to its last page on screen (where the grand totals
// stand), which lays out every page: within 5 s, about the time to read the year once. The time is
// the middle one of three openings in a row, each with its own report and viewer: one opening is
// as slow as the machine's slowest second over it, and a single slow spell should not stand for
// the program. Then saved as PDF, every page (not in a second or third round of
// scripts/bench-engines.sh, KAVDELL_BENCH_ROUND, which times the openings again). The program's
// resident memory at the last page (the most of the three), after the PDF and once the viewer is
// closed and the report let go: each under 150 MB, whatever the report's length.
void BM_YearReportLastPage(benchmark::State& state, const char* file) {
  db::Connection& conn = hospital();
  const double before = ResidentMb();
  double atLast = 0, afterPdf = 0, closed = 0;
  int pages = 0;
  QTemporaryDir dir;
  const bool timingOnly = !qEnvironmentVariableIsEmpty("KAVDELL_BENCH_ROUND");
  for (auto _ : state) try {
    std::vector<double> seconds;
    std::shared_ptr<reports::Report> report;
    std::unique_ptr<reports::ReportView> view;
    for (int opening = 0; opening < 3; ++opening) {
      view.reset();
      report.reset();
      const auto start = std::chrono::steady_clock::now();
      report = yearReport(conn, file);
      view = std::make_unique<reports::ReportView>();
      view->resize(1000, 700);
      view->setReportSource(report);
      view->ViewReport();
      view->ShowLastPage();
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      pages = view->CurrentPage();
      atLast = std::max(atLast, ResidentMb());
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[1]);
    // the last opening's, its viewer still open
    if (!timingOnly) report->SavePdf(dir.filePath(QStringLiteral("year.pdf")));
    afterPdf = std::max(afterPdf, ResidentMb());
    view.reset();
    report.reset();
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    closed = std::max(closed, ResidentMb());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    break;
  }
  state.counters["pages"] = pages;
  state.counters["resident_before_mb"] = before;
  state.counters["resident_last_page_mb"] = atLast;
  state.counters["resident_after_pdf_mb"] = afterPdf;
  state.counters["resident_closed_mb"] = closed;
  // the figure held to the budget: the most of the three
  state.counters["resident_mb"] = std::max({atLast, afterPdf, closed});
  state.counters["budget_ms"] = 5000;
  state.counters["budget_mb"] = 150;
}
BENCHMARK_CAPTURE(BM_YearReportLastPage, income_detailed, "IncomeReport_Detailed.RPT")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_YearReportLastPage, income_inpatients, "IncomeReport_Newer.rpt")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_YearReportLastPage, income_by_patient_kind, "ReportIncome.rpt")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_YearReportLastPage, income_summary, "IncomeReport_Summary.RPT")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_YearReportLastPage, monthly, "PulmoMonthlyReport.RPT")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_YearReportLastPage, daily_income, "PulmoDailyIncomeReport.RPT")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Searches a user types into, as the search windows run them: every keystroke runs the search
// again, and the list shows its first screenful (the rest is read as the user scrolls).
void BM_Search(benchmark::State& state, const char* statement) {
  db::Connection& conn = hospital();
  const QString text = QString::fromUtf8(statement);
  int shown = 0;
  for (auto _ : state) {
    db::FetchLater later(conn, 100);
    db::Recordset rs = conn.Execute(text);
    rs.Fetch(100);
    shown = rs.FetchedCount();
    for (int r = 0; r < shown; ++r)
      for (int c = 0; c < rs.FieldCount(); ++c) benchmark::DoNotOptimize(rs.Cell(r, c));
  }
  db::Recordset all = conn.Execute(text);
  state.counters["shown"] = shown;
  state.counters["rows"] = all.IsOpen() ? all.RecordCount() : 0;
  state.counters["budget_ms"] = 20;
}

BENCHMARK_CAPTURE(BM_Search, inpatients_all, "Clinical_Area..sp_pulmoGet_patient 'I'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, inpatients_last_D, "Clinical_Area..sp_pulmoget_patientbylastname 'I', 'D'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, inpatients_last_DELA, "Clinical_Area..sp_pulmoget_patientbylastname 'I', 'DELA'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, inpatients_first, "Clinical_Area..sp_pulmoget_patientbyfirstname 'I', 'DE', 'MA'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, inpatients_idnum, "Clinical_Area..sp_pulmoget_patientbyidnum 'I', '2'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, inpatients_hospnum, "Clinical_Area..sp_pulmoget_patientbyhospnum 'I', '1'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, outpatient_typeahead_D, "CLINICAL_AREA..sp_Search_SubRegisteredOPD 'D'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, outpatient_typeahead_DE, "CLINICAL_AREA..sp_Search_SubRegisteredOPD 'DE'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, outpatient_typeahead_DELA, "CLINICAL_AREA..sp_Search_SubRegisteredOPD 'DELA'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, outpatient_typeahead_DELA_C, "CLINICAL_AREA..sp_Search_SubRegisteredOPD 'DELA C'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, registered_visits_name, "Clinical_Area..spGlobal_RegisteredOPD '0', '0', 'DELA'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, registered_visits_all_name, "Clinical_Area..spGlobal_RegisteredOPD '1', '0', 'SANTOS'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, registered_visits_number, "Clinical_Area..spGlobal_RegisteredOPD '0', '1', '5'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, walk_in_DELA, "Clinical_Area..spPulmo_CashPatient 'DELA'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, cash_inpatients, "Clinical_Area..sp_pulmoget_cashinpatient")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, station_inpatients, "STATION..spKidney_GetPatient 'A', 'DE', '', ''")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, station_outpatients, "STATION..spKidney_GetPatient 'O', 'DE', '', ''")->Unit(benchmark::kMillisecond);
// The empty boxes: every open visit, in name order.
BENCHMARK_CAPTURE(BM_Search, station_outpatients_all, "STATION..spKidney_GetPatient 'O', '', '', ''")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, registered_visits_all, "Clinical_Area..spGlobal_RegisteredOPD '0', '0', ''")->Unit(benchmark::kMillisecond);
// The request transactions of the day (the window's opening list): the requests and receipts of
// today found by their date, not among all the department's receipts.
BENCHMARK_CAPTURE(BM_Search, transactions_today, "Clinical_area..spPulmo_RequestTransaction 'PA', ''")->Unit(benchmark::kMillisecond);

// One round of the main window's polls, as its timers run them: the pending-request count and
// the discharge-notice count.
void BM_PollRound(benchmark::State& state) {
  db::Connection& conn = hospital();
  for (auto _ : state) {
    benchmark::DoNotOptimize(conn.Execute(QStringLiteral("Clinical_area..sp_PulmoCheckPending")).RecordCount());
    benchmark::DoNotOptimize(conn.Execute(QStringLiteral("Clinical_Area..sp_Pulmo_LoadDischargeNoticeCount ")).RecordCount());
  }
  state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_PollRound)->Unit(benchmark::kMillisecond);

// The pending-request list, read when the user opens it (not by the timers): a search's budget.
void BM_PendingRequestList(benchmark::State& state) {
  db::Connection& conn = hospital();
  int rows = 0;
  for (auto _ : state) rows = conn.Execute(QStringLiteral("Clinical_Area..sp_PulmoCommunication")).RecordCount();
  state.counters["rows"] = rows;
  state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_PendingRequestList)->Unit(benchmark::kMillisecond);

// Opening a patient's charges: the ledger of the admitted patient with the most department lines,
// built (spPulmo_Ledger) and read back as the ledger report reads it: budget 200 ms.
void BM_OpenCharges(benchmark::State& state) {
  db::Connection& conn = hospital();
  db::Recordset most = conn.Execute(QStringLiteral(
      "SELECT TOP 1 B.IdNum, count(*) AS n FROM PATIENT_DATA..tbPatient P JOIN BILLING..tbBillDailyBill B ON B.IdNum = P.IdNum "
      "WHERE P.DcrDate IS NULL AND B.RevenueID = 'PA' GROUP BY B.IdNum ORDER BY count(*) DESC"));
  const QString idNum = most["IdNum"].Text();
  int lines = 0;
  for (auto _ : state) {
    conn.Execute(db::Sql(u"Clinical_Area..spPulmo_Ledger 'I', %1, 'PA', 'BENCH'", idNum));
    db::Recordset rs = conn.Execute(QStringLiteral("SELECT * FROM Clinical_Area..tbPulmoLedger WHERE UserID = 'BENCH' ORDER BY LineNum"));
    lines = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++lines;
      for (int c = 0; c < rs.FieldCount(); ++c) benchmark::DoNotOptimize(rs.Fields(c).Value());
    }
  }
  state.counters["lines"] = lines;
  state.counters["budget_ms"] = 200;
}
BENCHMARK(BM_OpenCharges)->Unit(benchmark::kMillisecond);

// A year's report, from opening to its first page painted: 1 s, and the one-page year summary
// half of that.
void BM_YearReport(benchmark::State& state, const char* file, int budgetMs) {
  db::Connection& conn = hospital();
  int pages = 0;
  for (auto _ : state) try {
    auto report = yearReport(conn, file);
    const QImage page = report->document().PreviewImage(0, 96);  // as the viewer shows it first
    benchmark::DoNotOptimize(page.constBits());
    state.PauseTiming();
    pages = report->document().PageCount();  // the whole layout, which the last page needs
    state.ResumeTiming();
  } catch (const std::exception& e) {
    // a report whose data cannot be read says so, and the benchmarks after it still run
    state.SkipWithError(e.what());
    break;
  }
  state.counters["pages"] = pages;
  state.counters["budget_ms"] = budgetMs;
}
BENCHMARK_CAPTURE(BM_YearReport, income_detailed, "IncomeReport_Detailed.RPT", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReport, income_inpatients, "IncomeReport_Newer.rpt", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReport, income_by_patient_kind, "ReportIncome.rpt", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReport, income_summary, "IncomeReport_Summary.RPT", 500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReport, monthly, "PulmoMonthlyReport.RPT", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReport, daily_income, "PulmoDailyIncomeReport.RPT", 1000)->Unit(benchmark::kMillisecond);

// The statements behind the detailed income report (every bill line of the department with its
// patient) and the one-page summary (those lines added up per exam), alone, for a year: no budget
// of their own, they are part of their reports'.
void BM_YearStatement(benchmark::State& state, const char* procedure, const char* more) {
  db::Connection& conn = hospital();
  const QString text = QStringLiteral("%1 '%2', '%3', 'PA'%4").arg(QString::fromLatin1(procedure), usDate(365), usDate(0), QString::fromLatin1(more));
  int rows = 0;
  for (auto _ : state) rows = conn.Execute(text).RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_YearStatement, income_lines, "CLINICAL_AREA..spPulmo_IncomeReport", ", ''")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearStatement, income_summary, "CLINICAL_AREA..spPulmo_IncomeSummary", "")->Unit(benchmark::kMillisecond);

// The statement layer against the engine on the same 17,000-row statement: the layer's time
// over the engine's is the "ratio" counter of the layer's line (budget 1.5).
const QString kWideResult =
    QStringLiteral("SELECT TOP 17000 TransID, PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, Description, "
                   "Quantity, Amount, UserID FROM BILLING..tbBillDailyBill");

void BM_WideResult_Engine(benchmark::State& state) {
  db::Connection& conn = hospital();
  QString engineSql;
  db::Connection::WatchStatements([&](db::Connection&, const QString& sql, const QString&) { engineSql = sql; });
  conn.SchemaChanged();  // prepared afresh, so the watcher sees it
  conn.Execute(kWideResult);
  db::Connection::WatchStatements({});
  const QByteArray sql = engineSql.toUtf8();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(conn.handle(), sql.constData(), sql.size(), &st, nullptr);
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        QVariant v;
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(st, c)); break;
          case SQLITE_FLOAT: v = sqlite3_column_double(st, c); break;
          case SQLITE_NULL: break;
          default: v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        }
        benchmark::DoNotOptimize(v);
      }
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["rows"] = rows;
}

void BM_WideResult_Layer(benchmark::State& state) {
  db::Connection& conn = hospital();
  int rows = 0;
  for (auto _ : state) {
    db::Recordset rs = conn.Execute(kWideResult);
    rows = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++rows;
      for (int c = 0; c < rs.FieldCount(); ++c) benchmark::DoNotOptimize(rs.Fields(c).Value());
    }
  }
  state.counters["rows"] = rows;
  state.counters["budget_ratio"] = 1.5;
}
// The engine side drives the embedded file's own handle: on a department server the pair
// measures nothing.
[[maybe_unused]] const bool kWideResultOnFile = BenchServerUri().isEmpty() &&
                               benchmark::RegisterBenchmark("BM_WideResult_Engine", BM_WideResult_Engine)->Unit(benchmark::kMillisecond) &&
                               benchmark::RegisterBenchmark("BM_WideResult_Layer", BM_WideResult_Layer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
