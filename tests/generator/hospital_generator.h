#pragma once
// A realistic hospital in a database of the program's own schema, at any scale: five years of
// patients, admissions, out-patient visits, the department's requests and results, the bills,
// the stations' orders and log book, sign-ins and the audit trail, ending at the server's now.
// The same scale gives the same hospital (a fixed-seed generator; dates run up to today).
//
// Scale 1 is a large hospital: 200,000 patients, 150,000 admissions, 250,000 visits, 5,000,000
// bill lines, ... (Planned(1) holds every figure): about 14 million rows, 3 GB, in two minutes.
// Scale 0.01 takes about a second.
//
// A benchmark reads a hospital made once by the command-line tool (a file, or a server database):
//   build/tests/kavdell_generate /tmp/hospital-1.db 1
//   build/tests/kavdell_generate postgresql://localhost/hospital1 1
//   KAVDELL_BENCH_DATABASE=/tmp/hospital-1.db build/tests/bench_<name>
// A test makes a small one in its temporary folder:
//   generator::Counts made;
//   db::ConnectionPtr conn = generator::GenerateHospital(dir.filePath("hospital.db"), 0.01, &made);
// or fills the database of a testsupport::DbTest: generator::Generate(*conn, 0.01).
#include <QString>
#include <cstdint>

#include "platform/db/connection.h"

namespace generator {

// Rows per table. Planned gives the figures that follow the scale exactly; what depends on the
// simulated hospital (results of the closed requests, the census, notices, assessments, stock
// movements, who is in the house) is only known once generated.
struct Counts {
  std::int64_t patients = 0;          // PATIENT_DATA..tbMaster
  std::int64_t admissions = 0;        // PATIENT_DATA..tbPatient and tbPatient2
  std::int64_t visits = 0;            // PATIENT_DATA..tbOutPatient and tbOutPatient2
  std::int64_t walkIns = 0;           // PATIENT_DATA..tbCashPatient
  std::int64_t bills = 0;             // BILLING..tbBillDailyBill
  std::int64_t requests = 0;          // CLINICAL_AREA..tbPulmoMaster
  std::int64_t nurseOrders = 0;       // STATION..tbNurseCommunicationFile
  std::int64_t logBook = 0;           // STATION..tbNurseLogBook
  std::int64_t logins = 0;            // Clinical_Area..tbKVD_UserLogin
  std::int64_t audits = 0;            // Clinical_Area..tbUserLogs
  std::int64_t results = 0;           // CLINICAL_AREA..tbPulmoResult
  std::int64_t census = 0;            // PATIENT_DATA..tbAdmCensus
  std::int64_t dischargeNotices = 0;  // STATION..tbNurseDischargeNotice
  std::int64_t assessments = 0;       // BILLING..tbCashAssessment
  std::int64_t stockCard = 0;         // INVENTORY..tbInvStockCard
  std::int64_t inHouse = 0;           // admissions not discharged (DcrDate Null)
};

// The figures at a scale: each scale-1 figure times the scale, rounded, never below a handful.
Counts Planned(double scale);

// Fills the database of `conn` with a hospital at `scale`. The reference tables (exams, rooms,
// revenue codes, companies, items, users) are the demo seeds', run first when they are empty,
// with the wards and the staff (users without a password) of a hospital this size added; every
// table the generator fills is emptied first. Throws db::DbError.
Counts Generate(db::Connection& conn, double scale);

// The same into a new database file at `path`; an existing file is refused (db::DbError), and a
// failed generation leaves no file behind. `path` may be a department server's URI
// (postgresql://…): the database is set up as `kavdell --init-server` does and loaded with COPY;
// one that holds patients already is refused.
db::ConnectionPtr GenerateHospital(const QString& path, double scale, Counts* made = nullptr);

}  // namespace generator
