#pragma once
// The audit trail: one row per business action (save, print, cancellation, clearance, rights
// change), written through the hospital's procedure.
//
//   gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, gEmployeeCode, "Save Charges for Patient: ...");
#include <QString>

class clsGlobal {
 public:
  // Runs Clinical_Area..spSaveUserLogs with the three texts, in this order, each quoted.
  // Runs on gConn; database errors propagate to the caller.
  void SaveAuditTrail_UserLogFile(const QString& DeptID, const QString& EmployeeCode, const QString& Remarks);
};

// The one instance, created on first use; it holds no state, so it lives for the whole run.
clsGlobal& gGlobal();
