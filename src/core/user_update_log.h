#pragma once
// The hospital-wide user-update log, written by every form that saves, prints, cancels, clears
// or changes rights:
//
//   LogUserUpdate(*gConn, gEmployeeCode, gDeptCode, "SAVE OPD CHARGES " + slip);
#include <QString>

#include "platform/db/connection.h"

// Runs BUILD_FILE..spBuild_LogUserUpdate with the user, the department code and the action text
// (upper case by the callers' convention), each quoted. Database errors propagate.
void LogUserUpdate(db::Connection& conn, const QString& UserID, const QString& DeptCode, const QString& Action);
