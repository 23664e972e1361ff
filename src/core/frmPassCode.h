#pragma once
// The access-code gate of discharge clearance. The discharge-notice list shows it modeless; on
// success it opens the clearance form modally, handing it the accepted user ID.
//
// The clearance form is reached by name ("frmClearPatient"); the user ID goes to it as the Qt
// property "UserID" (set with setProperty before it is shown), so that form declares
// Q_PROPERTY(QString UserID ...) or reads property("UserID") when it loads.
#include "core/access_code_gate.h"

class frmPassCode : public AccessCodeGate {
  Q_OBJECT
 public:
  frmPassCode();

  // The department whose access the gate asks for.
  static constexpr const char* kDepartment = "29";

  // Checks the typed user and code with the station's department access; on success sets
  // gValidatedUserID, closes and shows the clearance form; otherwise refuses and keeps the gate.
  bool Check_UserAccess() override;
};
