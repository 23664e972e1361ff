// The cash assessment as the department works it: a 20-line assessment saved by the screen's own
// save (number, lines, audit, user-update log; under the counter form and under the server-made
// slip number), and the assessment list's search of one day (all names, and one name start). On
// the demo database and on one holding 1,000,000 more assessment lines over five years; the two
// should cost about the same: the save only adds, the search reads only its day. Built, not run
// by ctest:
//   build/tests/bench_assessment_bench
//   build/tests/bench_assessment_bench --benchmark_filter=Search
// The user waits for both: budget 100 ms for the save, 50 ms for the search.
// And the draw of the next number with 50,000 numbers issued ahead of its counter, written there by
// hand (the assessment number, the department's slip, the server-made slip): budget 50 ms.
//   build/tests/bench_assessment_bench --benchmark_filter=Draw
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "generator/bulk_load.h"
#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/request_posting.h"
#include "hospital_db/counters.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/translator.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "support/charge_grid_keys.h"

namespace {

constexpr int kHistory = 1000000;
constexpr int kLines = 20;
// The name start searched: a seeded walk-in, and one in eight of the generated assessments.
const char* const kNameStart = "CRUZ";

struct Hospital {
  QTemporaryDir dir;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  QStringList exams;
  double assessmentRows = 0;  // before the next save

  explicit Hospital(bool withHistory) {
    db::Connection& conn = OpenBenchHospital(dir, false, 1.0, *user);
    for (db::Recordset rs = conn.Execute(QStringLiteral("SELECT top 13 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"));
         !rs.Eof(); rs.MoveNext())
      exams << rs["KVDExamID"].Text();
    if (exams.isEmpty()) qFatal("the demo database has no exams");
    if (withHistory && !BenchDemoOnly()) {
      // Four lines an assessment, five years of them up to today, two in three paid, one in fifty
      // revoked; the counter past the last number used.
      static const char* const kSurnames[] = {"SANTOS", "REYES", "CRUZ", "BAUTISTA", "GARCIA", "MENDOZA", "TORRES", "VILLANUEVA"};
      const QDateTime end(clk::serverNow().date(), QTime(17, 0));
      conn.BeginTrans();
      {
        generator::BulkInsert rows(conn, "BILLING", "tbCashAssessment",
                                   "RefNum,PatientName,TransDate,RevenueID,ItemID,Quantity,Amount,UserID,IdNum,Stat,DoctorID,"
                                   "HospNum,DoctorName,ORNumber,Description,RoutinePrice,Revoked");
        for (std::int64_t i = 0; i < kHistory; ++i) {
          const std::int64_t slip = i / 4, line = i % 4;
          const std::string patient = std::to_string(slip % 200000), receipt = "OR-" + std::to_string(slip);
          const generator::At at = generator::At::of(end.addSecs(-(slip * 4 * 157680000 / kHistory)));
          rows.row("PA" + std::to_string(100000 + slip), std::string(kSurnames[slip % 8]) + ", PATIENT " + std::to_string(slip % 50000), at,
                   line == 3 ? "MD" : "PA", "10" + std::to_string(line + 1), 1, 350.0 + line * 100, "1003", "W" + patient, "N", "D0101",
                   "W" + patient, "DR. RAMIREZ, JOSE M.", slip % 3 != 0 ? receipt.c_str() : nullptr,
                   "EXAM " + std::to_string(line + 1), 350.0 + line * 100, slip % 50 == 0 ? "Y" : nullptr);
        }
      }
      conn.Execute(QStringLiteral("UPDATE BILLING..tbAssessmentNum SET AssessmentNum = %1").arg(100000 + kHistory / 4 + 1));
      conn.CommitTrans();
    }
    assessmentRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM BILLING..tbCashAssessment"))["n"].Value());
  }
};

// What the screen said last (its messages are answered at once).
QString& lastShown() {
  static QString text;
  return text;
}

Hospital& hospital(bool withHistory) {
  Hospital* h = &BenchKept<Hospital>(withHistory);
  gCurrentUser = h->user;
  gConn = gLoginConn = h->user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gEmployeeCode = QStringLiteral("1001");
  gIsAllowValidate = false;
  // The code look-up the grid's lines go through, as sign-in sets it up.
  gCodeSearch = std::make_shared<clsCodeSearch>();
  gCodeSearch->SearchMode = true;
  gCodeSearch->Connection = gConn;
  if (!gDrugList) {
    gDrugList = std::make_shared<clsListdrugs>();
    gDrugList->InitConnection(gConn);
    gDrug = std::make_shared<clsDrug>();
    gDrug->InitConnect(gConn);
  }
  // The success message is acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString& shown) { lastShown() = shown; });
  return *h;
}

// A walk-in's 20 lines typed as the user types them (department, code, type, quantity, each
// committed with Enter), so that each is priced by the screen's own rule, which the save checks:
// exams, doctors' fees, medicines and supplies (oxygen is not charged here: the screen looks an
// "OX" code up among the stock items). The first line the screen would not take.
QString fill(frmAssessment& screen, const Hospital& h) {
  screen.txtSname->setText(QStringLiteral("SANTOS"));
  screen.txtFname->setText(QStringLiteral("MARIA"));
  screen.txtMname->setText(QStringLiteral("LIM"));
  screen.txtHospNum->setText(QStringLiteral("W1001"));
  screen.txtIdNum->setText(QStringLiteral("W1001"));
  screen.txtDoctorID->setText(QStringLiteral("D0101"));
  screen.txtDoctor->setText(QStringLiteral("DR. RAMIREZ, JOSE M."));
  screen.txtRoomClassID->setText(QStringLiteral("A"));  // as the patient search sets it
  // What is typed on each line after its department: a coded line its code, type and quantity, a
  // doctor's fee its doctor and the fee.
  struct Line {
    QString dept;
    QStringList typed;
  };
  std::vector<Line> lines;
  for (int k = 0; k < 13; ++k) lines.push_back({QStringLiteral("PA"), {h.exams[k % h.exams.size()], QStringLiteral("r"), QStringLiteral("1")}});
  for (const char* doctor : {"D0101", "D0102"}) lines.push_back({QStringLiteral("MD"), {QString::fromLatin1(doctor), QStringLiteral("3000")}});
  for (const char* item : {"10001", "10002", "10004"})
    lines.push_back({QStringLiteral("PH"), {QString::fromLatin1(item), QStringLiteral("r"), QStringLiteral("4")}});
  for (const char* item : {"20001", "20003"}) lines.push_back({QStringLiteral("CS"), {QString::fromLatin1(item), QStringLiteral("r"), QStringLiteral("1")}});
  ui::ChargeGrid* g = screen.grdTable;
  const testsupport::ChargeGridKeys keys{g};
  g->setRows(int(lines.size()) + 2);  // and the empty entry row
  g->setFocus();
  for (int r = 1; r <= int(lines.size()); ++r) {
    const Line& l = lines[size_t(r - 1)];
    keys.at(r, frmAssessment::kDept);
    keys.enter(l.dept);
    for (const QString& typed : l.typed) keys.enter(typed);
    if (g->TextMatrix(r, frmAssessment::kAmount).isEmpty()) return l.dept + QLatin1Char(' ') + l.typed.first();
  }
  return QString();
}

void BM_SaveAssessment(benchmark::State& state, bool withHistory, bool serverMadeNumber) {
  Hospital& h = hospital(withHistory);
  gIsForBIR = serverMadeNumber;
  auto& screen = ui::form<frmAssessment>();
  screen.Show();
  if (const QString refused = fill(screen, h); !refused.isEmpty()) {
    state.SkipWithError(qPrintable(QStringLiteral("the screen did not price line ") + refused));
    screen.Unload();
    return;
  }
  const double before = h.assessmentRows;
  int saved = 0;
  for (auto _ : state) {
    QString number;
    if (!screen.Save_Assessment(number)) {
      state.SkipWithError(qPrintable(QStringLiteral("the assessment was not saved: ") + lastShown()));
      break;
    }
    ++saved;
    ui::script().clear();
  }
  db::Connection& conn = *gConn;
  const double written = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM BILLING..tbCashAssessment"))["n"].Value());
  h.assessmentRows = written;
  if (written != before + kLines * saved) state.SkipWithError("a save did not write its 20 lines");
  screen.txtSname->clear();
  screen.Unload();
  gIsForBIR = false;
  state.counters["lines"] = kLines;
  state.counters["assessment_rows"] = before;
  state.counters["budget_ms"] = 100;
}

void BM_SearchOneDay(benchmark::State& state, bool withHistory, bool byName) {
  Hospital& h = hospital(withHistory);
  const QString today = db::UsDateText(clk::serverNow().date());
  const QString call = db::CallText(QStringLiteral("CLINICAL_AREA..sp_PulmoAssessment"),
                                    {byName ? QString::fromLatin1(kNameStart) : QString(), today, today});
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (db::Recordset rs = gConn->Execute(call); !rs.Eof(); rs.MoveNext()) ++rows;
  }
  if (rows == 0) state.SkipWithError("the day lists no assessment");
  state.counters["listed"] = rows;
  state.counters["assessment_rows"] = h.assessmentRows;
  state.counters["budget_ms"] = 50;
}

// The demo hospital with numbers written by hand ahead of three counters, as many as were issued
// since it opened: assessment numbers in the register of those issued, and bill lines under the
// department's slips and under the server-made slips.
struct IssuedAhead {
  QTemporaryDir dir;
  std::shared_ptr<clsCurrentUser> user = std::make_shared<clsCurrentUser>();
  QString next[3];  // what each counter hands out next: the number after those written ahead of it
  static int count() { return BenchDemoOnly() ? 1000 : 50000; }

  explicit IssuedAhead(bool) {
    db::Connection& conn = OpenBenchHospital(dir, false, 1.0, *user);
    auto counter = [&](const char* sql) { return qlonglong(db::Number(conn.Execute(QString::fromLatin1(sql)).Fields(0).Value())); };
    const qlonglong assessment = counter("SELECT AssessmentNum FROM BILLING..tbAssessmentNum");
    const qlonglong slip = counter("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip");
    const qlonglong setUp = counter("SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'");
    const db::IssuedAt setUpForm = hospital_db::ChargeSlipSetUpCounter(QStringLiteral("PA"), true).issued.front();
    conn.BeginTrans();
    {
      generator::BulkInsert issued(conn, "BILLING", "tbKVD_IssuedAssessment", "RefNum");
      for (qlonglong n = assessment; n < assessment + count(); ++n) issued.row("PA" + std::to_string(n));
    }
    {
      generator::BulkInsert bills(conn, "BILLING", "tbBillDailyBill", "RefNum,Amount");
      for (qlonglong n = slip; n < slip + count(); ++n) bills.row("C" + std::to_string(n) + "PA", 1.0);
      for (qlonglong n = setUp; n < setUp + count(); ++n) bills.row(setUpForm.text(n, QString()).toStdString(), 1.0);
    }
    conn.CommitTrans();
    next[0] = QStringLiteral("PA%1").arg(assessment + count());
    next[1] = QStringLiteral("C%1PA").arg(slip + count());
    next[2] = setUpForm.text(setUp + count(), QString());
  }
};

// Each iteration draws inside a transaction it rolls back: the numbers stay ahead of the counter.
void BM_DrawPastIssuedNumbers(benchmark::State& state, int which) {
  IssuedAhead& h = BenchKept<IssuedAhead>(false);
  gCurrentUser = h.user;
  gConn = gLoginConn = h.user->sqlconnection();
  db::Connection& conn = *gConn;
  const std::function<QString()> draws[] = {
      [&] { return QStringLiteral("PA%1").arg(db::DrawCounter(conn, hospital_db::kAssessmentCounter)); },
      [&] { return posting::NextDepartmentSlip(conn); },
      [&] { return modGlobals::Draw_ChargeSlipFormat(conn, QStringLiteral("PA"), QStringLiteral("I")) ? gChargeSlipFormat : QString(); },
  };
  QString drawn;
  for (auto _ : state) {
    conn.BeginTrans();
    drawn = draws[which]();
    conn.RollbackTrans();
  }
  if (drawn != h.next[which]) state.SkipWithError(qPrintable(QStringLiteral("drew %1, not %2").arg(drawn, h.next[which])));
  state.counters["issued_ahead"] = IssuedAhead::count();
  state.counters["budget_ms"] = 50;
}

// The searches first, on the databases as made: the saves add to the day they list.
BENCHMARK_CAPTURE(BM_SearchOneDay, all_names_demo, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, all_names_hospital_1000000_lines, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, name_start_demo, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, name_start_hospital_1000000_lines, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveAssessment, demo, false, false)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_SaveAssessment, hospital_1000000_lines, true, false)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_SaveAssessment, slip_number_demo, false, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_SaveAssessment, slip_number_hospital_1000000_lines, true, true)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK_CAPTURE(BM_DrawPastIssuedNumbers, assessment_number, 0)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
BENCHMARK_CAPTURE(BM_DrawPastIssuedNumbers, department_slip, 1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
BENCHMARK_CAPTURE(BM_DrawPastIssuedNumbers, server_made_slip, 2)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
