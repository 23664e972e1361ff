// Time from opening a report of 10,000 detail lines to its first page on screen (the statement, the
// grouping and the group tree, the lines and pagination of page 1 and its painting, the rest left to
// lay out), and to every page laid out. Built, not run by ctest:
//   build/tests/bench_report_render_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "benchmarks/bench_main.h"

namespace {

constexpr int kRows = 10000;

const char* kDefinition = R"(
title      "Requests by Station"
subtitle   "From {DateFrom} to {DateTo}"
parameter  DateFrom
parameter  DateTo
data       SELECT Station, Patient, ExamDate, Exam, Qty, Amount
             FROM Clinical_Area..tbBenchRequests
            WHERE ExamDate BETWEEN {DateFrom} AND {DateTo}
            ORDER BY ExamDate
group      Station "Station: {Station}" footer="Total for {Station}"
column     ExamDate "Date"    width=11 format=date
column     Patient  "Patient" width=28
column     Exam     "Exam"    width=28
column     Qty      "Qty"     width=6  format=number total
column     Amount   "Amount"  width=12 format=money total
)";

struct Fixture {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  reports::Definition def;

  Fixture() {
    conn = db::Connection::OpenFile(dir.filePath(QStringLiteral("bench.db")));
    conn->Execute("CREATE TABLE Clinical_Area..tbBenchRequests (Station varchar(20), Patient varchar(60), ExamDate datetime, "
                  "Exam varchar(60), Qty int, Amount money)");
    conn->BeginTrans();
    for (int i = 0; i < kRows; ++i)
      conn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbBenchRequests VALUES ('STATION %1', 'PATIENT %2, NAME', "
                                   "'%3', 'ARTERIAL BLOOD GAS ANALYSIS', %4, %5)")
                        .arg(i % 24)
                        .arg(i)
                        .arg(QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("MM/dd/yyyy")))
                        .arg(1 + i % 3)
                        .arg(850.25 + i % 100));
    conn->CommitTrans();
    def = reports::ParseDefinition(QString::fromUtf8(kDefinition), QStringLiteral("Bench.rpt"));
  }

  std::shared_ptr<reports::Report> open() const {
    auto report = reports::Report::FromDefinition(def);
    report->SetCompanyName(QStringLiteral("ST. AURELIA MEDICAL CENTER"));
    report->SetCompanyAddress(QStringLiteral("1200 Rizal Avenue, Manila"));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QString(), QStringLiteral("CLINICAL_AREA"), QString(), QString(), conn);
    report->ParameterFields()[0].SetCurrentValue(QStringLiteral("01/01/2024"));
    report->ParameterFields()[1].SetCurrentValue(QStringLiteral("12/31/2024"));
    return report;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Opening to the first page painted as the viewer shows it (96 dpi, page width about 800 pixels),
// without waiting for the rest of the pages; with tree:1 the viewer's group tree is in sight and
// lists every group as well.
void BM_FirstPage(benchmark::State& state) {
  const Fixture& f = fixture();
  const bool tree = state.range(0) != 0;
  for (auto _ : state) {
    auto report = f.open();
    const auto doc = report->Layout();
    if (tree) state.counters["groups"] = double(doc->GroupTree().size());
    const QImage page = doc->PreviewImage(0, 96);
    benchmark::DoNotOptimize(page.constBits());
    state.counters["pages laid out"] = doc->PagesLaidOut();
  }
}
BENCHMARK(BM_FirstPage)->ArgName("tree")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The statement and the layout of every page, without painting.
void BM_Layout(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto report = f.open();
    report->Refresh();
    state.counters["pages"] = report->document().PageCount();
  }
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

// Painting one page of a laid-out report (paging through the viewer).
void BM_PaintPage(benchmark::State& state) {
  auto report = fixture().open();
  const reports::Document& doc = report->document();
  int page = 0;
  for (auto _ : state) {
    const QImage image = doc.PageImage(page, 96);
    benchmark::DoNotOptimize(image.constBits());
    page = (page + 1) % doc.PageCount();
  }
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QGuiApplication>(argc, argv); }
