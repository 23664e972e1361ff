// Late charges: the billed-patient search of a last name, and 20 exam lines of a billed admission
// priced by the receivable layers (every switch on), on the demo hospital and on a generated one:
//   build/tests/bench_receivable_bench                     (demo, and a 200,000-patient hospital made at scale 1)
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_receivable_bench
//   KAVDELL_BENCH_PG_URI=postgresql:///hospital1 build/tests/bench_receivable_bench   (on a department server)
// Both run while the user waits: budget 50 ms for the search (to its first screenful, as the
// window shows it), 20 ms for the 20 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "core/globals.h"
#include "generator/hospital_generator.h"
#include "inpatient_requests/request_lines.h"
#include "platform/components/code_search.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/script.h"
#include "receivables/receivable_pricing.h"

namespace {

struct Hospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  QString idNum, hospNum, room, roomClass, lastName;

  explicit Hospital(bool generated) {
    conn = generated ? OpenGeneratedHospital(dir, 1.0) : OpenDemoHospital(dir);
    // A billed admission with a room of a rate class.
    db::Recordset rs = conn->Execute(QStringLiteral(
        "SELECT top 1 P.IdNum, P.HospNum, P.RoomID, R.RoomClassID, M.LastName FROM PATIENT_DATA..tbPatient P "
        "JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
        "WHERE P.BillingDate IS NOT NULL"));
    idNum = rs["IdNum"].Text();
    hospNum = rs["HospNum"].Text();
    room = rs["RoomID"].Text();
    roomClass = rs["RoomClassID"].Text();
    lastName = rs["LastName"].Text();
  }
};

Hospital& hospital(bool generated) {
  Hospital* h = &BenchKept<Hospital>(generated);
  return *h;
}

// As the search window reads it: its first screenful, the rest as the user scrolls.
void BM_BilledPatientSearch(benchmark::State& state, bool generated) {
  Hospital& h = hospital(generated);
  const QString search = QStringLiteral("RADIOLOGY..spGlobal_BilledPatients ") + db::Quote(h.lastName);
  int shown = 0;
  for (auto _ : state) {
    db::FetchLater later(*h.conn, ui::kFirstRows);
    db::Recordset rs = h.conn->Execute(search);
    rs.Fetch(ui::kFirstRows);
    shown = rs.FetchedCount();
  }
  state.counters["shown"] = shown;
  state.counters["rows"] = h.conn->Execute(search).RecordCount();
  state.counters["budget_ms"] = 50;
}

void BM_PriceTwentyReceivableExamLines(benchmark::State& state, bool generated) {
  Hospital& h = hospital(generated);
  gConn = h.conn;
  gDeptCode = QStringLiteral("PA");
  gCodeSearch = std::make_shared<clsCodeSearch>();
  gCodeSearch->Connection = h.conn;
  gIsCorvida = gIsAllowICURate = gAllowHMOSocializedPricing = gIsAllowHMOPriceToAllPatients = true;

  QStringList codes;
  for (db::Recordset rs = h.conn->Execute(QStringLiteral("SELECT top 20 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"));
       !rs.Eof(); rs.MoveNext())
    codes << rs["KVDExamID"].Text();

  // Notices and refusals are acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString&) {});
  ui::ChargeGrid grid;
  grid.setCols(15);
  QLineEdit idNum(h.idNum), hospNum(h.hospNum), room(h.room), gross;
  RequestLines lines(grid);
  lines.txtIdNum = &idNum;
  lines.txtHospNum = &hospNum;
  lines.txtRoom = &room;
  lines.txtGross = &gross;
  lines.RoomClassID = h.roomClass;
  const QString id = h.idNum, rm = h.room;
  lines.Own = RequestLines::OwnPricing{&receivables::ExamRules(), &pricing::InpatientOtherRevenueRules(),
                                       [id, rm](pricing::PatientFacts& facts) { receivables::UseLookups(facts, id, rm); }, false};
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

BENCHMARK_CAPTURE(BM_BilledPatientSearch, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PriceTwentyReceivableExamLines, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BilledPatientSearch, hospital_200000_patients, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_PriceTwentyReceivableExamLines, hospital_200000_patients, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
