#include "hospital_db/counters.h"

#include "platform/db/registry.h"

// Each place where the counters' numbers are kept, indexed by the numbers' heads and numbers, so
// that a draw reads only the numbers issued ahead of its counter (db::FirstFreeRun). In byte order:
// the order of texts is none of their business.
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_IssuedRefNum ON CLINICAL_AREA..tbPulmoMaster (kvd_issued_head(RefNum) COLLATE Latin1_General_BIN, kvd_issued_number(RefNum), RefNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_IssuedRequestNum ON CLINICAL_AREA..tbPulmoMaster (kvd_issued_head(RequestNum) COLLATE Latin1_General_BIN, kvd_issued_number(RequestNum), RequestNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoResult_IssuedRequestNum ON CLINICAL_AREA..tbPulmoResult (kvd_issued_head(RequestNum) COLLATE Latin1_General_BIN, kvd_issued_number(RequestNum), RequestNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixBillDailyBill_IssuedRefNum ON BILLING..tbBillDailyBill (kvd_issued_head(RefNum) COLLATE Latin1_General_BIN, kvd_issued_number(RefNum), RefNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_IssuedRefNum ON BILLING..tbCashAssessment (kvd_issued_head(RefNum) COLLATE Latin1_General_BIN, kvd_issued_number(RefNum), RefNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixKVD_IssuedAssessment_Issued ON BILLING..tbKVD_IssuedAssessment (kvd_issued_head(RefNum) COLLATE Latin1_General_BIN, kvd_issued_number(RefNum), RefNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixHrtMaster_IssuedRefNum ON CARDIO..tbHrtMaster (kvd_issued_head(RefNum) COLLATE Latin1_General_BIN, kvd_issued_number(RefNum), RefNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_IssuedRequestNum ON STATION..tbNurseLogBook (kvd_issued_head(RequestNum) COLLATE Latin1_General_BIN, kvd_issued_number(RequestNum), RequestNum COLLATE Latin1_General_BIN)");
KAVDELL_SCHEMA("CREATE INDEX ixCashPatient_IssuedHospNum ON PATIENT_DATA..tbCashPatient (kvd_issued_head(HospNum) COLLATE Latin1_General_BIN, kvd_issued_number(HospNum), HospNum COLLATE Latin1_General_BIN)");

namespace hospital_db {

namespace {

// Where a slip number ends up: on the department's request lines, the bills and the heart station's
// requests (the department slip "C<n>PA", "C<n>R", "C<n>W"), and on cash assessments (a server-made
// slip numbers an assessment too, and the register of assessment numbers keeps it).
std::vector<db::IssuedAt> slipPlaces(const QString& prefix, const QStringList& suffixes, int width, bool assessments) {
  std::vector<db::IssuedAt> places = {{"CLINICAL_AREA..tbPulmoMaster", "RefNum", prefix, suffixes, width},
                                      {"BILLING..tbBillDailyBill", "RefNum", prefix, suffixes, width}};
  if (assessments) {
    places.push_back({"BILLING..tbCashAssessment", "RefNum", prefix, suffixes, width});
    places.push_back({"BILLING..tbKVD_IssuedAssessment", "RefNum", prefix, suffixes, width});
  } else places.push_back({"CARDIO..tbHrtMaster", "RefNum", prefix, suffixes, width});
  return places;
}

}  // namespace

const db::Counter kDepartmentSlipCounter{"CLINICAL_AREA..tbPulmoSlip", "ChargeSlip", {}, {},
                                         slipPlaces(QStringLiteral("C"), {QStringLiteral("R"), QStringLiteral("PA"), QStringLiteral("W")}, 0, false)};
// A request line's number, and the result kept under it.
const db::Counter kRequestNumCounter{"CLINICAL_AREA..tbPulmoRequestNum", "RequestNum", {}, {},
                                     {{"CLINICAL_AREA..tbPulmoMaster", "RequestNum", QString()}, {"CLINICAL_AREA..tbPulmoResult", "RequestNum", QString()}}};
// Each line of a pharmacy request is a row of the nurses' log book under "PH<n>" (and of their
// communication file, written with it).
const db::Counter kPharmacySlipCounter{"CLINICAL_AREA..tbPulmoPHSlip", "ChargeSlip", {}, {},
                                       {{"STATION..tbNurseLogBook", "RequestNum", QStringLiteral("PH")}}};
const db::Counter kWardRequestCounter{"STATION..tbNurseWardRequestNum", "RequestNum", {},
                                      "INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)",
                                      {{"STATION..tbNurseLogBook", "RequestNum", QStringLiteral("WR-"), {QString()}, 7}}, true};
const db::Counter kAssessmentCounter{"BILLING..tbAssessmentNum", "AssessmentNum", {}, {},
                                     {{"BILLING..tbCashAssessment", "RefNum", QStringLiteral("PA")},
                                      {"BILLING..tbKVD_IssuedAssessment", "RefNum", QStringLiteral("PA")}}};
const db::Counter kWalkInSeries{"PATIENT_DATA..tbLastWalkInNum", "transnum"};
const db::Counter kSignInCounter{"Clinical_Area..tbKVD_UserLoginNum", "LastSequence", {},
                                 "INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) "
                                 "SELECT isnull(Max(logsequence), 0) FROM Clinical_Area..tbKVD_UserLogin"};

db::Counter ChargeSlipSetUpCounter(const QString& departmentCode, bool inpatient) {
  return {"CLINICAL_AREA..tbChargeSlipSetUp", inpatient ? db::SqlText(u"IPDSlip") : db::SqlText(u"OPDSlip"),
          db::Sql(u"DepartmentCode = %1", departmentCode), {},
          slipPlaces(departmentCode + (inpatient ? QStringLiteral("I-") : QStringLiteral("O-")), {QString()}, kSetUpSlipDigits, true)};
}

}  // namespace hospital_db
