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
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "generator/hospital_generator.h"
#include "platform/components/current_user.h"
#include "platform/components/drug.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "platform/ui/script.h"

namespace {

struct Hospital {
  QTemporaryDir dir;
  posting::Request request;
  std::vector<posting::Line> lines;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  double requestRows = 0;  // before the first save

  explicit Hospital(bool generated) {
    db::Connection& conn = OpenBenchHospital(dir, generated, 1.0, *user);

    db::Recordset rs = conn.Execute(QStringLiteral(
        "SELECT top 1 P.IdNum, P.HospNum, P.RoomID, M.LastName, M.FirstName FROM PATIENT_DATA..tbPatient P "
        "JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum WHERE P.DcrDate IS NULL"));
    request.patIdNum = request.idNum = rs["IdNum"].Text();
    request.hospNum = rs["HospNum"].Text();
    request.room = rs["RoomID"].Text();
    request.lastName = rs["LastName"].Text();
    request.firstName = rs["FirstName"].Text();
    request.doctorId = request.attendingDoctorCode = QStringLiteral("D0101");
    request.doctorName = QStringLiteral("DR. RAMIREZ, JOSE M.");

    requestRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM CLINICAL_AREA..tbPulmoMaster"))["n"].Value());
    auto add = [this](const QString& dept, const QString& code, double amount) {
      posting::Line l;
      l.row = int(lines.size()) + 1;
      l.dept = dept;
      l.code = code;
      l.description = code;
      l.type = QStringLiteral("ROUTINE");
      l.quantity = QStringLiteral("1");
      l.amount = QString::number(amount, 'f', 2);
      lines.push_back(l);
    };
    for (rs = conn.Execute(QStringLiteral("SELECT top 12 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID")); !rs.Eof(); rs.MoveNext())
      add(QStringLiteral("PA"), rs["KVDExamID"].Text(), 1200);
    for (const char* doctor : {"D0101", "D0102"}) add(QStringLiteral("MD"), QString::fromLatin1(doctor), 3000);
    add(QStringLiteral("OX"), QStringLiteral("OX02"), 1380);
    for (const char* item : {"10001", "10002", "10004"}) add(QStringLiteral("PH"), QString::fromLatin1(item), 38.5);
    for (const char* item : {"20001", "20003"}) add(QStringLiteral("CS"), QString::fromLatin1(item), 185);
  }
};

// kind: "" the in-patient screen's save; "I" / "O" the receivable screen's late charges to an
// admission (the department's slip counter, every line its own request number).
void BM_PostTwentyLines(benchmark::State& state, bool generated, const char* kind = "") {
  static Hospital* hospitals[2] = {nullptr, nullptr};
  Hospital*& h = hospitals[generated ? 1 : 0];
  if (!h) h = new Hospital(generated);
  gCurrentUser = h->user;
  gConn = h->user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gDrug = std::make_shared<clsDrug>();
  gDrug->InitConnect(gConn);
  modMain::Load_StockCardRevenueIDs();
  // The success message is acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString&) {});

  posting::Request request = h->request;
  if (*kind) {
    request.patientType = request.patientKind = QString::fromLatin1(kind);
    request.departmentSlipAlways = true;
  }
  for (auto _ : state) {
    std::vector<posting::Line> lines = h->lines;
    posting::CheckRevenues(lines);
    const posting::Outcome out = posting::Post(request, lines, QStringLiteral("1001"));
    if (!out.saved) state.SkipWithError(qPrintable(out.error));
    ui::script().clear();
  }
  state.counters["lines"] = double(h->lines.size());
  state.counters["request_rows"] = h->requestRows;
  state.counters["budget_ms"] = 100;
}

BENCHMARK_CAPTURE(BM_PostTwentyLines, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostTwentyLines, hospital_1000000_requests, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_PostTwentyLines, receivable_demo, false, "I")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostTwentyLines, receivable_hospital_1000000_requests, true, "I")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
