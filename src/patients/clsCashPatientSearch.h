#pragma once
// The cash-patient search class. Its one global instance, gLogFile(), also carries the activity
// log: each call appends an action text to the remarks of the user's open login row.
//
//   gLogFile().Update_LogFile(gEmployeeCode, "Open Request Entry Form; ");
#include <QString>

#include "platform/db/connection.h"

class clsCashPatientSearch {
 public:
  // Keeps the login component's connection of this moment for the patient-search members.
  clsCashPatientSearch();

  // Appends Remarks (kept exactly as given, apostrophes included) to the remarks of the
  // employee's newest open login row, on gLoginConn. With no open row nothing is changed.
  // Database errors propagate to the caller.
  void Update_LogFile(const QString& EmployeeID, const QString& Remarks);

 protected:
  // The connection stored at creation; the patient-search members run on it.
  db::ConnectionPtr m_conn;
};

// The one instance, created on first use and kept until ResetLogFile().
clsCashPatientSearch& gLogFile();
// Drops the instance; the next gLogFile() makes a new one (ResetGlobals, at the end of a run).
void ResetLogFile();
