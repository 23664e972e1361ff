#pragma once
// The run-wide state set by start-up (modMain::Main): the signed-in user, the one connection,
// the department code and one global per hospital settings column. Read everywhere; written
// only by start-up, except gCurrentUser, which the lock screen replaces.
#include <QString>
#include <memory>

#include "platform/db/connection.h"

class clsCurrentUser;
class clsKeyPress;
class clsPatient;
class clsPatientSearch;
class clsCodeSearch;
class clsSivrane;
class clsDrug;
class clsAdmission;
class clsPatientMaster;

extern QString gDeptCode;
extern QString gDeptCode2;
extern QString gLoginDate;
extern QString gLogAction;
extern std::shared_ptr<clsCurrentUser> gCurrentUser;
extern db::ConnectionPtr gLoginConn;
extern db::ConnectionPtr gConn;
extern QString gEmployeeCode;

// The outside components, created by start-up.
extern std::shared_ptr<clsKeyPress> gKeyPress;
extern std::shared_ptr<clsPatient> gPatient;
extern std::shared_ptr<clsPatientSearch> gPatientSearch;
extern std::shared_ptr<clsCodeSearch> gCodeSearch;
extern std::shared_ptr<clsSivrane> gExamSearch;
extern std::shared_ptr<clsDrug> gDrug;
extern std::shared_ptr<clsAdmission> gAdmission;
extern std::shared_ptr<clsPatientMaster> gPatientMaster;

// PATIENT_DATA..tbHospitalInfo
extern QString gCompany;
extern QString gAddress;
extern QString gTitle;
extern QString gTinNo;
extern QString gMtsServerName;
extern QString gClientName;  // the site code
extern bool gIsAllowWalkInEntry;
extern QString gServerDate;

// Clinical_area..tbHospitalInfo
extern bool gIsMarkup;
extern bool gIsCorvida;
extern bool gIsAllowValidate;
extern bool gIsAllowBonzi;
extern bool gIsAllowCashBasis;
extern bool gIsAllowMarkup;
extern double gHolidayRate;
extern bool gIsHolidayRate;
extern bool gIsInterNationalRate;
extern bool gIsAllowChargeCashBasis;
extern bool gIsAllowERRate;
extern bool gIsAllowICURate;
extern bool gIsAllowHMORate;
extern bool gAllowZeroOnHand;
extern bool gIsAllowAssessmentRateG;
extern bool gAllowHMOSocializedPricing;
extern bool gIsAllowHMOPriceToAllPatients;
extern bool gIsCommunicationButtonEnable;
extern bool gIsAllowPTResultEntryNew;
extern bool gIsAllowPostToCash;
extern bool gActivatePNF;
extern bool gIsForBIR;
extern bool gAllowHospitalASocializedPricing;
extern bool gAllowUnrestrictedValidation;

// The connection the shared look-ups, rights check, gates and report runner use: the login
// component's connection at the moment of the call (the lock screen may have replaced it).
db::Connection& CurrentUserConnection();

// Puts every global back to its state before start-up (tests), and runs each reset a subsystem
// registered for its own run-wide globals.
void ResetGlobals();
// Registers a subsystem's reset, once per run, from a static initialiser in its own file:
//   static const bool kReset = RegisterGlobalsReset(&ResetPatientGlobals);
bool RegisterGlobalsReset(void (*reset)());
