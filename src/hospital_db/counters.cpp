#include "hospital_db/counters.h"

namespace hospital_db {

const db::Counter kDepartmentSlipCounter{"CLINICAL_AREA..tbPulmoSlip", "ChargeSlip"};
const db::Counter kRequestNumCounter{"CLINICAL_AREA..tbPulmoRequestNum", "RequestNum"};
const db::Counter kPharmacySlipCounter{"CLINICAL_AREA..tbPulmoPHSlip", "ChargeSlip"};
const db::Counter kWardRequestCounter{"STATION..tbNurseWardRequestNum", "RequestNum", {},
                                      "INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)"};
const db::Counter kAssessmentCounter{"BILLING..tbAssessmentNum", "AssessmentNum"};
const db::Counter kWalkInSeries{"PATIENT_DATA..tbLastWalkInNum", "transnum"};
const db::Counter kSignInCounter{"Clinical_Area..tbKVD_UserLoginNum", "LastSequence", {},
                                 "INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) "
                                 "SELECT isnull(Max(logsequence), 0) FROM Clinical_Area..tbKVD_UserLogin"};

db::Counter ChargeSlipSetUpCounter(const QString& departmentCode, bool inpatient) {
  return {"CLINICAL_AREA..tbChargeSlipSetUp", inpatient ? db::SqlText(u"IPDSlip") : db::SqlText(u"OPDSlip"),
          db::Sql(u"DepartmentCode = %1", departmentCode)};
}

}  // namespace hospital_db
