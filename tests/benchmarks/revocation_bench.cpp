// Revoking one posted request line (an admitted patient's exam: the request row, the nurse rows,
// the reversal bill row, the audit and user-update rows, in one transaction), on the demo hospital
// and on a generated one with 1,000,000 request rows:
//   build/tests/bench_revocation_bench
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_revocation_bench
// The user waits for the revoke: budget 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "core/request_revocation.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "components/patient.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/script.h"

namespace {

// One opened hospital and the admission that lines are posted to. The constructor finds the
// admission once, then post() charges a new line to it for each revoke. The folder is declared
// first, so it is destroyed last, after the user and patient objects that work on the database.
struct Hospital {
  QTemporaryDir dir;
  posting::Request request;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  std::shared_ptr<clsPatient> patients = std::make_shared<clsPatient>();
  // Counted once at opening, so the lines the benchmark itself posts are not in the reported
  // figure.
  double requestRows = 0;

  explicit Hospital(bool generated) {
    db::Connection& conn = OpenBenchHospital(dir, generated, 1.0, *user);
    // The patient must be still admitted, not yet billed and without a discharge notice, so that
    // the line is posted and revoked as an admitted patient's.
    db::Recordset rs = conn.Execute(QStringLiteral(
        "SELECT top 1 P.IdNum, P.HospNum, P.RoomID FROM PATIENT_DATA..tbPatient P WHERE P.DcrDate IS NULL AND P.BillingDate IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM STATION..tbNurseDischargeNotice N WHERE N.IdNum = P.IdNum)"));
    request.patIdNum = request.idNum = rs["IdNum"].Text();
    request.hospNum = rs["HospNum"].Text();
    request.room = rs["RoomID"].Text();
    requestRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM CLINICAL_AREA..tbPulmoMaster"))["n"].Value());
    patients->OpenConnection(conn.ConnectionString());
    // A generated hospital may come without the department's request counter.
    if (conn.Execute(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum")).Eof())
      conn.Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (90000000)"));
  }

  // Posts one exam and returns it as the cancellation form loads it.
  posting::ChargedRequest post() {
    // The code, department, quantity and amount here must agree with the record built below:
    // quantity "1" and amount "1560.00" come back as 1 and 1560.
    posting::Line l;
    l.row = 1, l.dept = QStringLiteral("PA"), l.code = QStringLiteral("1001"), l.description = QStringLiteral("ABG");
    l.type = QStringLiteral("ROUTINE"), l.quantity = QStringLiteral("1"), l.amount = QStringLiteral("1560.00");
    // Read before posting, since the record handed to the revoke carries the number the counter
    // held at that moment. The charge slip number, by contrast, is known only from the outcome of
    // the post.
    const QString requestNum = gConn->Execute(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"))["RequestNum"].Text();
    const posting::Outcome out = posting::Post(request, {l}, QStringLiteral("1001"));
    posting::ChargedRequest r;
    r.requestNum = requestNum, r.hospNum = request.hospNum, r.idNum = r.shownIdNum = request.idNum, r.room = request.room;
    r.slip = out.chargeSlipNum, r.itemId = l.code, r.nurseRequestNum = requestNum, r.revenueId = QStringLiteral("PA");
    r.chargeRevenueId = QStringLiteral("PA"), r.itemType = QStringLiteral("D"), r.chargedQuantity = 1, r.amount = 1560;
    return r;
  }
};

void BM_RevokeOneLine(benchmark::State& state, bool generated) {
  Hospital* h = &BenchKept<Hospital>(generated);
  // The globals come first: post() reads its request number through gConn, and gDrug is connected
  // with it.
  gCurrentUser = h->user;
  gConn = h->user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gDrug = std::make_shared<clsDrug>();
  gDrug->InitConnect(gConn);
  gAdmission = h->patients->clsAdmission();
  modMain::Load_StockCardRevenueIDs();
  ui::script().install([](const QString&) {});

  // A revoke uses up its line, so each pass posts a new one with the clock stopped, and only the
  // call to Revoke and the check of its result are timed.
  for (auto _ : state) {
    state.PauseTiming();
    const posting::ChargedRequest r = h->post();
    ui::script().clear();
    state.ResumeTiming();
    // Quantity "1" is the whole charged quantity. Another outcome marks the run as failed, so that
    // the time of a refusal is not taken for that of a revoke.
    if (posting::Revoke(r, QStringLiteral("1"), QStringLiteral("bench")) != posting::Revocation::Revoked)
      state.SkipWithError("not revoked");
    ui::script().clear();
  }
  state.counters["request_rows"] = h->requestRows;
  state.counters["budget_ms"] = 50;
}

BENCHMARK_CAPTURE(BM_RevokeOneLine, demo, false)->Unit(benchmark::kMillisecond);
// The number of passes is set here, while the demo run leaves it to the library.
BENCHMARK_CAPTURE(BM_RevokeOneLine, hospital_1000000_requests, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
