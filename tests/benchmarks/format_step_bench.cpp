// The first sign-in after an update that changes the file's format, on a copy of a hospital's file
// marked as format 1 (every index on texts rebuilt, the longest step there is): from ADMIN's
// sign-in to the signed-in user, the window that shows the step included. The program's peak
// resident memory over the step is held to the program's usual bound; the time to a bound on what
// a department waits at its first start. File only: a server has no file format.
//   KAVDELL_BENCH_DATABASE=<hospital.db> build/tests/bench_format_step_bench   (copied; the copy is removed)
//   build/tests/bench_format_step_bench                                        (a hospital generated at KAVDELL_BENCH_SCALE, else 1)
// The copy needs free disk beside it of the file's size, and about the size of its indexes more.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <memory>

#include "benchmarks/bench_hospital.h"
#include "benchmarks/bench_main.h"
#include "components/current_user.h"
#include "platform/db/database_file.h"

namespace {

// Runs `sql` on the file at `path` through the engine alone; its error, or "".
QString OnFile(const QString& path, const char* sql) {
  sqlite3* h = nullptr;
  QString error;
  if (sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK || sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    error = QString::fromUtf8(sqlite3_errmsg(h));
  sqlite3_close(h);
  return error;
}

void BM_FirstSignInAfterFormatChange(benchmark::State& state) {
  if (!BenchServerUri().isEmpty()) {
    state.SkipWithError("a server has no file format: the format step is the file's");
    return;
  }
  QTemporaryDir made;
  const QString source = BenchGeneratedSource(made, BenchScale(1.0));
  // beside the source, on the same disk, and removed with the benchmark
  QTemporaryDir dir(QFileInfo(source).absolutePath() + QStringLiteral("/format-step-XXXXXX"));
  const QString copy = dir.filePath(QStringLiteral("hospital.db"));
  // what the source's last writer left in its log goes into the file, which alone is copied
  if (const QString failed = OnFile(source, "PRAGMA wal_checkpoint(TRUNCATE)"); !failed.isEmpty()) {
    state.SkipWithError(qPrintable(QStringLiteral("the hospital's file cannot be read: ") + failed));
    return;
  }
  std::error_code copied;
  std::filesystem::copy_file(QFile::encodeName(source).toStdString(), QFile::encodeName(copy).toStdString(), copied);
  if (copied) {
    state.SkipWithError(qPrintable(QStringLiteral("the hospital's file cannot be copied: ") + QString::fromStdString(copied.message())));
    return;
  }
  const QByteArray marks = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = 1").arg(db::kEarlierApplicationId).toUtf8();
  if (const QString failed = OnFile(copy, marks.constData()); !failed.isEmpty()) {
    state.SkipWithError(qPrintable(QStringLiteral("the copy cannot be marked as format 1: ") + failed));
    return;
  }
  const double before = ResidentMb();
  double peak = 0;
  const qint64 size = QFileInfo(copy).size();
  for (auto _ : state) {
    if (!ResetPeakResident()) {
      state.SkipWithError("the peak resident memory cannot be reset (/proc/self/clear_refs)");
      return;
    }
    auto user = std::make_shared<clsCurrentUser>();
    user->PasswordDeptcode = QStringLiteral("PA");
    const auto start = std::chrono::steady_clock::now();
    QString refused;
    try {
      refused = user->SignIn(copy, QStringLiteral("ADMIN"), QStringLiteral("admin"));
    } catch (const std::exception& e) {
      refused = QString::fromUtf8(e.what());
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = PeakResidentMb();
    if (!refused.isEmpty()) {
      state.SkipWithError(qPrintable(QStringLiteral("the sign-in failed: ") + refused));
      return;
    }
    if (db::FormatStepDue(*user->sqlconnection())) {
      state.SkipWithError("the sign-in left the file of the earlier format");
      return;
    }
    db::Recordset rs = user->sqlconnection()->Execute("SELECT count(*) AS n FROM PATIENT_DATA..tbMaster");
    state.counters["patients"] = double(rs["n"].Value().toLongLong());
  }
  state.counters["file_gb"] = double(size) / 1e9;
  state.counters["resident_before_mb"] = before;
  state.counters["resident_mb"] = peak;
  // the file engine's figure alone: no server runs it
  state.counters["file_only"] = 1;
  state.counters["budget_ms"] = 600000;
  state.counters["budget_mb"] = 150;
}
BENCHMARK(BM_FirstSignInAfterFormatChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
