// Writes a new hospital database: build/tests/kavdell_generate <path.db | postgresql://…> <scale>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "generator/hospital_generator.h"
#include "platform/db/pg_engine.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool ok = false;
  // A wrong number of arguments leaves ok false and scale 0, so a missing argument and a scale
  // that does not parse both end at the usage text with exit code 2; a failed generation exits
  // with 1.
  const double scale = args.size() == 3 ? args[2].toDouble(&ok) : 0;
  if (!ok || scale <= 0) {
    std::fprintf(stderr, "usage: kavdell_generate <new database file | postgresql://…> <scale, 1 for a large hospital>\n");
    return 2;
  }
  QElapsedTimer timer;
  timer.start();
  generator::Counts made;
  try {
    // The returned connection is not kept: it is given up at the end of this statement, before the
    // size of the file is read below.
    generator::GenerateHospital(args[1], scale, &made);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kavdell_generate: %s\n", e.what());
    return 1;
  }
  const struct {
    const char* table;
    std::int64_t rows;
  } rows[] = {
      {"PATIENT_DATA..tbMaster", made.patients},
      {"PATIENT_DATA..tbPatient (and tbPatient2)", made.admissions},
      {"  of them in the house", made.inHouse},
      {"PATIENT_DATA..tbOutPatient (and tbOutPatient2)", made.visits},
      {"PATIENT_DATA..tbCashPatient", made.walkIns},
      {"PATIENT_DATA..tbAdmCensus", made.census},
      {"BILLING..tbBillDailyBill", made.bills},
      {"BILLING..tbCashAssessment", made.assessments},
      {"CLINICAL_AREA..tbPulmoMaster", made.requests},
      {"CLINICAL_AREA..tbPulmoResult", made.results},
      {"STATION..tbNurseCommunicationFile", made.nurseOrders},
      {"STATION..tbNurseLogBook", made.logBook},
      {"STATION..tbNurseDischargeNotice", made.dischargeNotices},
      {"INVENTORY..tbInvStockCard", made.stockCard},
      {"Clinical_Area..tbKVD_UserLogin", made.logins},
      {"Clinical_Area..tbUserLogs", made.audits},
  };
  std::int64_t total = 0;
  for (const auto& r : rows) {
    std::printf("%-48s %12lld\n", r.table, static_cast<long long>(r.rows));
    // A label that begins with a space is a part of the row above it, here the admissions still in
    // the house, so adding it would count them twice.
    if (r.table[0] != ' ') total += r.rows;
  }
  // tbPatient2 and tbOutPatient2 get one row beside each admission and each visit, so those two
  // counts go in a second time.
  std::printf("%-48s %12lld\n", "rows", static_cast<long long>(total + made.admissions + made.visits));
  if (db::IsServerUri(args[1])) std::printf("%.1f s\n", double(timer.elapsed()) / 1000.0);
  else std::printf("%.1f s, %.1f MB\n", double(timer.elapsed()) / 1000.0, double(QFileInfo(args[1]).size()) / 1e6);
  return 0;
}
