// The cash assessment as the department works it: a 20-line assessment saved by the screen's own
// save (number, lines, audit, user-update log; under the counter form and under the server-made
// slip number), and the assessment list's search of one day (all names, and one name start). On
// the demo database and on one holding 1,000,000 more assessment lines over five years; the two
// should cost about the same: the save only adds, the search reads only its day. Built, not run
// by ctest:
//   build/tests/bench_assessment_bench
//   build/tests/bench_assessment_bench --benchmark_filter=Search
// The user waits for both: budget 100 ms for the save, 50 ms for the search.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/translator.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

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
    for (db::Recordset rs = conn.Execute(QStringLiteral("SELECT top 12 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"));
         !rs.Eof(); rs.MoveNext())
      exams << rs["KVDExamID"].Text();
    if (exams.isEmpty()) qFatal("the demo database has no exams");
    if (withHistory) {
      // Four lines an assessment, five years of them up to today, two in three paid, one in fifty
      // revoked; the counter past the last number used.
      const QString end = db::StorageText(QDateTime(clk::serverNow().date(), QTime(17, 0)));
      conn.BeginTrans();
      conn.ExecEngine(
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                         "INSERT INTO \"%2\" (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, Amount, UserID, IdNum, Stat, "
                         "DoctorID, HospNum, DoctorName, ORNumber, Description, RoutinePrice, Revoked) "
                         "SELECT 'PA' || (100000 + i / 4), "
                         "CASE (i / 4) % 8 WHEN 0 THEN 'SANTOS' WHEN 1 THEN 'REYES' WHEN 2 THEN 'CRUZ' WHEN 3 THEN 'BAUTISTA' "
                         "WHEN 4 THEN 'GARCIA' WHEN 5 THEN 'MENDOZA' WHEN 6 THEN 'TORRES' ELSE 'VILLANUEVA' END "
                         "|| ', PATIENT ' || ((i / 4) % 50000), "
                         "strftime('%Y-%m-%d %H:%M:%S.000', '%3', '-' || ((i / 4) * 4 * 157680000 / %1) || ' seconds'), "
                         "CASE WHEN i % 4 = 3 THEN 'MD' ELSE 'PA' END, '10' || (i % 4 + 1), 1, 350 + (i % 4) * 100, '1003', "
                         "'W' || ((i / 4) % 200000), 'N', 'D0101', 'W' || ((i / 4) % 200000), 'DR. RAMIREZ, JOSE M.', "
                         "CASE WHEN (i / 4) % 3 <> 0 THEN 'OR-' || (i / 4) END, 'EXAM ' || (i % 4 + 1), 350 + (i % 4) * 100, "
                         "CASE WHEN (i / 4) % 50 = 0 THEN 'Y' END FROM n")
              .arg(kHistory)
              .arg(db::EngineName(QStringLiteral("BILLING"), QStringLiteral("tbCashAssessment")), end));
      conn.Execute(QStringLiteral("UPDATE BILLING..tbAssessmentNum SET AssessmentNum = %1").arg(100000 + kHistory / 4 + 1));
      conn.CommitTrans();
    }
    assessmentRows = db::Number(conn.Execute(QStringLiteral("SELECT count(*) AS n FROM BILLING..tbCashAssessment"))["n"].Value());
  }
};

Hospital& hospital(bool withHistory) {
  static Hospital* hospitals[2] = {nullptr, nullptr};
  Hospital*& h = hospitals[withHistory ? 1 : 0];
  if (!h) h = new Hospital(withHistory);
  gCurrentUser = h->user;
  gConn = gLoginConn = h->user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gEmployeeCode = QStringLiteral("1001");
  gIsAllowValidate = false;
  // The success message is acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString&) {});
  return *h;
}

// A walk-in's 20 priced lines as the grid holds them after pricing: exams, doctors' fees,
// oxygen, medicines and supplies.
void fill(frmAssessment& screen, const Hospital& h) {
  screen.txtSname->setText(QStringLiteral("SANTOS"));
  screen.txtFname->setText(QStringLiteral("MARIA"));
  screen.txtMname->setText(QStringLiteral("LIM"));
  screen.txtHospNum->setText(QStringLiteral("W1001"));
  screen.txtIdNum->setText(QStringLiteral("W1001"));
  screen.txtDoctorID->setText(QStringLiteral("D0101"));
  screen.txtDoctor->setText(QStringLiteral("DR. RAMIREZ, JOSE M."));
  struct Line {
    QString dept, code, particular, type, quantity, amount, base;
  };
  std::vector<Line> lines;
  for (int k = 0; k < 12; ++k)
    lines.push_back({QStringLiteral("PA"), h.exams[k % h.exams.size()], QStringLiteral("EXAM"), k % 5 == 0 ? QStringLiteral("STAT") : QStringLiteral("ROUTINE"),
                     QStringLiteral("1"), QStringLiteral("1200.00"), QStringLiteral("1200.00")});
  for (const char* doctor : {"D0101", "D0102"})
    lines.push_back({QStringLiteral("MD"), QString::fromLatin1(doctor), QStringLiteral("PROFESSIONAL FEE"), QStringLiteral("ROUTINE"),
                     QStringLiteral("1"), QStringLiteral("3000.00"), QStringLiteral("3000.00")});
  lines.push_back({QStringLiteral("OX"), QStringLiteral("OX02"), QStringLiteral("OXYGEN"), QStringLiteral("ROUTINE"), QStringLiteral("2"),
                   QStringLiteral("2760.00"), QStringLiteral("1380.00")});
  for (const char* item : {"10001", "10002", "10004"})
    lines.push_back({QStringLiteral("PH"), QString::fromLatin1(item), QStringLiteral("MEDICINE"), QStringLiteral("ROUTINE"), QStringLiteral("4"),
                     QStringLiteral("154.00"), QStringLiteral("38.50")});
  for (const char* item : {"20001", "20003"})
    lines.push_back({QStringLiteral("CS"), QString::fromLatin1(item), QStringLiteral("SUPPLY"), QStringLiteral("ROUTINE"), QStringLiteral("1"),
                     QStringLiteral("185.00"), QStringLiteral("185.00")});
  ui::ChargeGrid* g = screen.grdTable;
  g->setRows(int(lines.size()) + 2);  // and the empty entry row
  for (int r = 1; r <= int(lines.size()); ++r) {
    const Line& l = lines[r - 1];
    g->setTextMatrix(r, frmAssessment::kDept, l.dept);
    g->setTextMatrix(r, frmAssessment::kCode, l.code);
    g->setTextMatrix(r, frmAssessment::kParticular, l.particular);
    g->setTextMatrix(r, frmAssessment::kType, l.type);
    g->setTextMatrix(r, frmAssessment::kQuantity, l.quantity);
    g->setTextMatrix(r, frmAssessment::kAmount, l.amount);
    g->setTextMatrix(r, frmAssessment::kRoutinePrice, l.base);
  }
}

void BM_SaveAssessment(benchmark::State& state, bool withHistory, bool serverMadeNumber) {
  Hospital& h = hospital(withHistory);
  gIsForBIR = serverMadeNumber;
  auto& screen = ui::form<frmAssessment>();
  screen.Show();
  fill(screen, h);
  const double before = h.assessmentRows;
  int saved = 0;
  for (auto _ : state) {
    QString number;
    if (!screen.Save_Assessment(number)) {
      state.SkipWithError("the assessment was not saved");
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

// The searches first, on the databases as made: the saves add to the day they list.
BENCHMARK_CAPTURE(BM_SearchOneDay, all_names_demo, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, all_names_hospital_1000000_lines, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, name_start_demo, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOneDay, name_start_hospital_1000000_lines, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveAssessment, demo, false, false)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_SaveAssessment, hospital_1000000_lines, true, false)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_SaveAssessment, slip_number_demo, false, true)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_SaveAssessment, slip_number_hospital_1000000_lines, true, true)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
