// The ward request forms on the demo hospital and on a generated one with 1,000,000 nurse log-book
// rows (scale 0.5):
//   build/tests/bench_ward_request_bench                        (demo, and a hospital made at scale 0.5)
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-0.5.db build/tests/bench_ward_request_bench
// - the Enter on a medicine's code with every check on: formulary question (answered Yes), stock,
//   status, duplicate, already requested and processed today; the user waits: budget 100 ms;
// - the pharmacy status list loaded: the latest requests, one admission's, and by last name;
//   budget 300 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QGroupBox>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "core/globals.h"
#include "generator/hospital_generator.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/script.h"
#include "ward_requests/WardRequestEntry.h"
#include "ward_requests/WardRequestStatus.h"

namespace {

struct Hospital {
  QTemporaryDir dir;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  QString idNum;
  // The status list's name: the first confined patient's by number. Not the entry benchmark's
  // patient, who depends on what other runs have requested, so that both engines search one name.
  QString lastName;
  QString requesting;  // an admission or visit with pharmacy requests of the department
  double logBookRows = 0;

  explicit Hospital(bool generated) {
    db::Connection& conn = OpenBenchHospital(dir, generated, 0.5, *user);
    // A confined PhilHealth member, so that the formulary question is asked, who has not been
    // given the benchmark's medicine already (that Enter would be refused as a repeat); the first
    // by number, so that both engines search the same name.
    db::Recordset rs = conn.Execute(QStringLiteral(
        "SELECT top 1 P.IdNum FROM PATIENT_DATA..tbPatient P "
        "WHERE P.DcrDate IS NULL AND P.PHICNum IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM STATION..tbNurseLogBook L WHERE L.IdNum = P.IdNum AND L.ItemID = '10003') ORDER BY P.IdNum"));
    idNum = rs["IdNum"].Text();
    lastName = conn.Execute(QStringLiteral("SELECT TOP 1 M.LastName FROM PATIENT_DATA..tbPatient P JOIN PATIENT_DATA..tbMaster M "
                                           "ON M.HospNum = P.HospNum WHERE P.DcrDate IS NULL ORDER BY P.IdNum"))["LastName"].Text();
    requesting = conn.Execute(QStringLiteral("SELECT TOP 1 IdNum FROM STATION..tbNurseLogBook WHERE DepartmentID = 'PA' "
                                             "AND RevenueID = 'PH' ORDER BY RequestDate DESC"))["IdNum"].Text();
    logBookRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM STATION..tbNurseLogBook"))["n"].Value());
  }
};

int& boxesShown() {
  static int shown = 0;
  return shown;
}

Hospital& hospital(bool generated) {
  Hospital* h = &BenchKept<Hospital>(generated);
  gCurrentUser = h->user;
  gConn = gLoginConn = h->user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gEmployeeCode = QStringLiteral("1001");
  gDrug = std::make_shared<clsDrug>();
  gDrug->InitConnect(gConn);
  gDrugList = std::make_shared<clsListdrugs>();
  gDrugList->InitConnection(gConn);
  // Message boxes take their default answer at once (the formulary question: Yes): the user's
  // time is not measured.
  ui::script().install([](const QString&) { ++boxesShown(); });
  return *h;
}

void press(QWidget* w, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
}

void BM_EnterOnACode(benchmark::State& state, bool generated) {
  Hospital& h = hospital(generated);
  gActivatePNF = true;
  gAllowZeroOnHand = true;
  gByGeneric = false;
  auto& form = ui::form<frmPHEntry>();
  form.Show();
  boxesShown() = 0;
  form.optType[2]->setChecked(true);
  form.txtIdNum->setText(h.idNum);
  form.fmeItemList->setEnabled(true);
  for (auto _ : state) {
    // PULMICORT: a corticosteroid off the formulary, in stock.
    form.txtEntry->setText(QStringLiteral("10003"));
    press(form.txtEntry, Qt::Key_Return);
    state.PauseTiming();
    if (form.mshflexEntry->TextMatrix(1, WardRequestEntry::kCode).isEmpty()) {
      state.SkipWithError("the code was not taken");
      break;  // the timer stays stopped: the benchmarks after this one still run
    }
    form.DeleteRow(1);
    ui::script().clear();
    state.ResumeTiming();
  }
  form.Unload();
  // one question per Enter: the item is off the formulary
  state.counters["boxes_per_enter"] = double(boxesShown()) / double(state.iterations());
  boxesShown() = 0;
  state.counters["log_book_rows"] = h.logBookRows;
  state.counters["budget_ms"] = 100;
}

void BM_StatusList(benchmark::State& state, bool generated, int search) {
  Hospital& h = hospital(generated);
  auto& list = ui::form<frmPHStatus>();
  list.Show();
  const QString text = search == 0 ? QString() : search == 1 ? h.requesting : h.lastName.left(4);
  for (auto _ : state) list.Load_RequestStatus(text);
  state.counters["listed"] = list.lvwListAssessment->topLevelItemCount();
  state.counters["log_book_rows"] = h.logBookRows;
  state.counters["budget_ms"] = 300;
  list.Unload();
}

BENCHMARK_CAPTURE(BM_EnterOnACode, demo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnterOnACode, hospital_1000000_log_book_rows, true)->Unit(benchmark::kMillisecond);
// Each list is loaded once before it is timed: a first load that reads its rows from the disk
// takes longer than the benchmark's least time, and would be the whole figure, where the searches
// are each the average of many loads.
BENCHMARK_CAPTURE(BM_StatusList, demo_latest, false, 0)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.05);
BENCHMARK_CAPTURE(BM_StatusList, hospital_latest, true, 0)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.05);
BENCHMARK_CAPTURE(BM_StatusList, hospital_admission, true, 1)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.05);
BENCHMARK_CAPTURE(BM_StatusList, hospital_last_name, true, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.05);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
