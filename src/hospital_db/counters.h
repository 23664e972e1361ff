#pragma once
// The counters of the hospital database that the program hands numbers out of, each taken through
// db::HoldCounter and db::AdvanceCounter (platform/db/counter.h), never read and written back by
// hand. Each names where the numbers it handed out are kept, so that it passes over them.
#include <QString>

#include "platform/db/counter.h"

namespace hospital_db {

// The department's charge slips ("C<n>PA", "C<n>R").
extern const db::Counter kDepartmentSlipCounter;
// The request rows of the department (tbPulmoMaster's RequestNum).
extern const db::Counter kRequestNumCounter;
// The department's pharmacy requests ("PH<n>").
extern const db::Counter kPharmacySlipCounter;
// The last number given to a ward request ("WR-<n>"); the row is made at the first request.
extern const db::Counter kWardRequestCounter;
// The cash assessments ("PA<n>").
extern const db::Counter kAssessmentCounter;
// The walk-in series row, held while a registration reads and writes it (its numbers are texts).
extern const db::Counter kWalkInSeries;
// The highest login-row sequence (tbKVD_UserLogin), held while a sign-in picks its number; the row
// is made at the first sign-in from the rows there are.
extern const db::Counter kSignInCounter;
// The server-made slip numbers of a department, one for in-patients and one for out-patients
// ("PAI-0000120": the department, I or O, "-" and the number in at least kSetUpSlipDigits digits).
db::Counter ChargeSlipSetUpCounter(const QString& departmentCode, bool inpatient);
inline constexpr int kSetUpSlipDigits = 7;

}  // namespace hospital_db
