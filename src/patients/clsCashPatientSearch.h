#pragma once
// The cash-patient search class: a typed text turned into one walk-in (cash) patient, taken at
// once when it is a walk-in's hospital number, otherwise (a name) chosen in the pick list "Walk In
// Patients", where a new cash patient may be registered. Its one global instance, gLogFile(),
// also carries the activity log: each call appends an action text to the remarks of the user's
// open login row.
//
//   clsCashPatientSearch search;
//   if (search.ValidatePatient(txtSname->text().trimmed(), true)) ... search.HospitalNumber() ...
//   gLogFile().Update_LogFile(gEmployeeCode, "Open Request Entry Form; ");
#include <QString>

#include "patients/patient_lookup.h"
#include "platform/db/connection.h"

class clsCashPatientSearch : public patients::PatientProperties {
 public:
  // Keeps the login component's connection of this moment for the patient-search members.
  clsCashPatientSearch();

  // Appends Remarks (kept exactly as given, apostrophes included) to the remarks of the
  // employee's newest open login row, on gLoginConn. With no open row nothing is changed.
  // Database errors propagate to the caller.
  void Update_LogFile(const QString& EmployeeID, const QString& Remarks);

  // True when a patient was taken; the properties (PatientProperties) then hold that patient.
  // False (the text is no patient's number and ViewList is False, or the list was left without a
  // choice) leaves them as they were. Database errors propagate.
  bool ValidatePatient(const QString& SearchText, bool ViewList);

 protected:
  // The connection stored at creation; the patient-search members run on it.
  db::ConnectionPtr m_conn;
};

// The one instance, created on first use and kept until ResetLogFile().
clsCashPatientSearch& gLogFile();
// Drops the instance; the next gLogFile() makes a new one (ResetGlobals, at the end of a run).
void ResetLogFile();
