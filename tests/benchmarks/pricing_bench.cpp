// Pricing a request of 20 exam lines, each committed as a user commits it (code look-up, daily
// charges notice, every price layer switched on), on the demo hospital and on a generated one:
//   build/tests/bench_pricing_bench                                   (demo, and a 100,000-patient hospital made at scale 0.5)
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_pricing_bench
//   KAVDELL_BENCH_PG_URI=postgresql:///hospital1 build/tests/bench_pricing_bench   (on a department server)
// A line is committed while the user waits: budget 20 ms for the 20 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "cash_assessment/assessment_pricing.h"
#include "core/modGlobals_lookups.h"
#include "core/globals.h"
#include "generator/hospital_generator.h"
#include "inpatient_requests/request_lines.h"
#include "platform/components/code_search.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/script.h"

namespace {

struct Hospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  QString idNum, hospNum, room, roomClass;
  QString visit;  // an out-patient visit number

  explicit Hospital(bool generated) {
    conn = generated ? OpenGeneratedHospital(dir, 0.5) : OpenDemoHospital(dir);
    // An admitted patient with a room of a rate class: the latest admission, not the first open one
    // that the saving benchmarks charge, whose day of charges (which every line's notice reads)
    // would otherwise grow with each run on the same hospital.
    db::Recordset rs = conn->Execute(QStringLiteral(
        "SELECT top 1 P.IdNum, P.HospNum, P.RoomID, R.RoomClassID FROM PATIENT_DATA..tbPatient P "
        "JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID WHERE P.DcrDate IS NULL ORDER BY P.IdNum DESC"));
    idNum = rs["IdNum"].Text();
    hospNum = rs["HospNum"].Text();
    room = rs["RoomID"].Text();
    roomClass = rs["RoomClassID"].Text();
    visit = conn->Execute(QStringLiteral("SELECT top 1 IdNum FROM PATIENT_DATA..tbOutPatient ORDER BY IdNum DESC"))["IdNum"].Text();
  }
};

void BM_PriceTwentyExamLines(benchmark::State& state, bool generated) {
  Hospital* h = &BenchKept<Hospital>(generated);
  gConn = h->conn;
  gDeptCode = QStringLiteral("PA");
  gCodeSearch = std::make_shared<clsCodeSearch>();
  gCodeSearch->Connection = h->conn;
  gIsCorvida = gIsInterNationalRate = gIsAllowICURate = gAllowHMOSocializedPricing = gIsAllowHMOPriceToAllPatients =
      gAllowHospitalASocializedPricing = true;

  QStringList codes;
  for (db::Recordset rs = h->conn->Execute(QStringLiteral("SELECT top 20 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"));
       !rs.Eof(); rs.MoveNext())
    codes << rs["KVDExamID"].Text();

  // A notice of an earlier charge today is acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString&) {});
  ui::ChargeGrid grid;
  grid.setCols(15);
  QLineEdit idNum(h->idNum), hospNum(h->hospNum), room(h->room), gross;
  RequestLines lines(grid);
  lines.txtIdNum = &idNum;
  lines.txtHospNum = &hospNum;
  lines.txtRoom = &room;
  lines.txtGross = &gross;
  lines.RoomClassID = h->roomClass;
  for (auto _ : state) {
    grid.setRows(int(codes.size()) + 2);
    for (int r = 1; r <= codes.size(); ++r) {
      grid.setTextMatrix(r, RequestLines::kDept, QString());
      grid.setTextMatrix(r, RequestLines::kCode, QString());
    }
    for (int i = 0; i < codes.size(); ++i) {
      grid.setRow(i + 1);
      lines.Load_ItemCode(codes[i]);
    }
  }
  state.counters["lines"] = double(codes.size());
  state.counters["budget_ms"] = 20;
}

BENCHMARK_CAPTURE(BM_PriceTwentyExamLines, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PriceTwentyExamLines, hospital_100000_patients, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

// The cash assessment's exam lines: code look-up, daily-charges notice and its own layers, at
// site RAB with every switch on, for a visit (the emergency and plan questions) and an admission.
void BM_PriceTwentyAssessmentLines(benchmark::State& state, bool generated, bool visit) {
  Hospital* h = &BenchKept<Hospital>(generated);
  gConn = h->conn;
  gCodeSearch = std::make_shared<clsCodeSearch>();
  gCodeSearch->Connection = h->conn;
  gClientName = QStringLiteral("RAB");
  gIsAllowERRate = gAllowHospitalASocializedPricing = gAllowHMOSocializedPricing = true;

  QStringList codes;
  for (db::Recordset rs = h->conn->Execute(QStringLiteral("SELECT top 20 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"));
       !rs.Eof(); rs.MoveNext())
    codes << rs["KVDExamID"].Text();
  const QString idNum = visit ? h->visit : h->idNum;
  const QString station =
      h->conn->Execute(QStringLiteral("Select StationID from Build_file..tbcoroom where RoomID = ") + db::Quote(h->room))["StationID"].Text();

  ui::script().install([](const QString&) {});
  ui::ChargeGrid grid;
  grid.setCols(14);
  QLineEdit hospNum(h->hospNum);
  RequestLines lines(grid);
  lines.txtHospNum = &hospNum;
  pricing::FactMemo kept;
  for (auto _ : state) {
    for (const QString& code : codes) {
      clsCodeSearch& search = *gCodeSearch;
      search.SearchMode = true;
      search.OtherSectionID = QStringLiteral("PA");
      if (!search.SearchListing(code, clsCodeSearch::kExamListing)) continue;
      const clsKVDExamRecord exam = search.KVDExamRecord;
      lines.Check_DailyCharges(exam.ResultCode);
      pricing::PatientFacts facts(pricing::AssessmentPatientType(idNum), visit ? QStringLiteral("A") : h->roomClass);
      pricing::UseAssessmentLookups(facts, idNum, station);
      pricing::StartAssessmentLine(kept, idNum, facts.roomClass, station, &code == &codes.front());
      facts.useMemo(&kept);
      modGlobals::Load_HMOSocializedPricing();
      pricing::ItemLine line(exam.ResultCode, exam, facts, pricing::Switches::FromGlobals());
      benchmark::DoNotOptimize(pricing::Price(pricing::AssessmentExamRules(), line));
    }
  }
  state.counters["lines"] = double(codes.size());
  state.counters["budget_ms"] = 20;
}

BENCHMARK_CAPTURE(BM_PriceTwentyAssessmentLines, demo_visit, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PriceTwentyAssessmentLines, demo_admission, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PriceTwentyAssessmentLines, hospital_100000_patients_visit, true, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
BENCHMARK_CAPTURE(BM_PriceTwentyAssessmentLines, hospital_100000_patients_admission, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(20));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
