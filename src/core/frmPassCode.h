#pragma once
// The access-code gate of discharge clearance. The discharge-notice list shows it modally before
// the clearance; on success it hands the accepted user ID to the clearance form, which records
// that user as the one who clears, and closes. The caller reads gValidatedUserID: empty means no
// clearance.
//
// The clearance form is reached by name ("frmClearPatient"); the user ID goes to it as its Qt
// property "UserID".
#include "core/access_code_gate.h"

class frmPassCode : public AccessCodeGate {
  Q_OBJECT
 public:
  frmPassCode();

  // The department whose access the gate asks for.
  static constexpr const char* kDepartment = "29";

  // Checks the typed user and code with the station's department access; on success sets
  // gValidatedUserID and the clearance form's UserID and closes; otherwise refuses and keeps the
  // gate.
  bool Check_UserAccess() override;
};
