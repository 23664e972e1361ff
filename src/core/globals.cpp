/*
 * Defines the run-wide globals, which start empty, zero or false, and the two services built
 * around them: finding the connection to use now, and putting everything back to the starting
 * state. Other subsystems add their own reset functions to a list during static initialisation,
 * and ResetGlobals runs them along with its own work.
 */
#include "core/globals.h"

#include <vector>

#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/report_globals.h"

#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/components/drug_list.h"
#include "components/patient.h"

QString gDeptCode;
QString gDeptCode2;
QString gLoginDate;
QString gLogAction;
std::shared_ptr<clsCurrentUser> gCurrentUser;
db::ConnectionPtr gLoginConn;
db::ConnectionPtr gConn;
QString gEmployeeCode;

std::shared_ptr<clsKeyPress> gKeyPress;
std::shared_ptr<clsPatient> gPatient;
std::shared_ptr<clsPatientSearch> gPatientSearch;
std::shared_ptr<clsCodeSearch> gCodeSearch;
std::shared_ptr<clsSivrane> gExamSearch;
std::shared_ptr<clsDrug> gDrug;
std::shared_ptr<clsAdmission> gAdmission;
std::shared_ptr<clsPatientMaster> gPatientMaster;

QString gCompany;
QString gAddress;
QString gTitle;
QString gTinNo;
QString gMtsServerName;
QString gClientName;
bool gIsAllowWalkInEntry = false;
QString gServerDate;

bool gIsMarkup = false;
bool gIsCorvida = false;
bool gIsAllowValidate = false;
bool gIsAllowBonzi = false;
bool gIsAllowCashBasis = false;
bool gIsAllowMarkup = false;
double gHolidayRate = 0;
bool gIsHolidayRate = false;
bool gIsInterNationalRate = false;
bool gIsAllowChargeCashBasis = false;
bool gIsAllowERRate = false;
bool gIsAllowICURate = false;
bool gIsAllowHMORate = false;
bool gAllowZeroOnHand = false;
bool gIsAllowAssessmentRateG = false;
bool gAllowHMOSocializedPricing = false;
bool gIsAllowHMOPriceToAllPatients = false;
bool gIsCommunicationButtonEnable = false;
bool gIsAllowPTResultEntryNew = false;
bool gIsAllowPostToCash = false;
bool gActivatePNF = false;
bool gIsForBIR = false;
bool gAllowHospitalASocializedPricing = false;
bool gAllowUnrestrictedValidation = false;

// The signed-in user's connection comes first because the lock screen replaces gCurrentUser and
// leaves gConn as it was. gConn serves when there is no user or the user has no connection; with
// neither, DbError is thrown. Ask again for each use and don't keep the reference, since a later
// sign-in can change the answer.
db::Connection& CurrentUserConnection() {
  if (gCurrentUser && gCurrentUser->sqlconnection()) return *gCurrentUser->sqlconnection();
  if (gConn) return *gConn;
  throw db::DbError(QStringLiteral("No user is signed in"));
}

namespace {
// A function-local list: subsystems register from static initialisers of other files.
std::vector<void (*)()>& subsystemResets() {
  // Built on the first call, so it exists even when another file registers before this file's own
  // globals are initialised.
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

// Returns true only so that the call can initialise a static variable. Duplicates are not filtered
// out: a function registered twice runs twice.
bool RegisterGlobalsReset(void (*reset)()) {
  subsystemResets().push_back(reset);
  return true;
}

// Each value is written out by hand, so a global added above needs its starting value here too, or
// it carries over into the next test.
void ResetGlobals() {
  gDeptCode.clear(); gDeptCode2.clear(); gLoginDate.clear(); gLogAction.clear();
  gCurrentUser.reset(); gLoginConn.reset(); gConn.reset(); gEmployeeCode.clear();
  gKeyPress.reset(); gPatient.reset(); gPatientSearch.reset(); gCodeSearch.reset(); gExamSearch.reset(); gDrug.reset();
  gAdmission.reset(); gPatientMaster.reset();
  gDrugList.reset(); gByGeneric = false;
  ResetValidationGlobals();
  ResetReportGlobals();
  // The user and both connections are already gone here, so a registered reset that calls
  // CurrentUserConnection gets a DbError. The order among files is not fixed, so no reset may rely
  // on another having run.
  for (auto reset : subsystemResets()) reset();
  gOnHand = 0; gAccountNum.clear(); gMarkup = 0; gChargeSlipFormat.clear();
  gServerDateTime = QDateTime(); gRevenueIDCS.clear(); gRevenueIDPH.clear();
  gIsHolidayToday = false; gHolidayName.clear(); gHolidayGreeting.clear();
  gCompany.clear(); gAddress.clear(); gTitle.clear(); gTinNo.clear(); gMtsServerName.clear(); gClientName.clear();
  gIsAllowWalkInEntry = false; gServerDate.clear();
  gIsMarkup = gIsCorvida = gIsAllowValidate = gIsAllowBonzi = gIsAllowCashBasis = gIsAllowMarkup = false;
  gHolidayRate = 0;
  gIsHolidayRate = gIsInterNationalRate = gIsAllowChargeCashBasis = gIsAllowERRate = gIsAllowICURate = false;
  gIsAllowHMORate = gAllowZeroOnHand = gIsAllowAssessmentRateG = gAllowHMOSocializedPricing = false;
  gIsAllowHMOPriceToAllPatients = gIsCommunicationButtonEnable = gIsAllowPTResultEntryNew = false;
  gIsAllowPostToCash = gActivatePNF = gIsForBIR = gAllowHospitalASocializedPricing = gAllowUnrestrictedValidation = false;
}
