#pragma once
// The regular-patient search: a typed text turned into one registered out-patient visit, taken
// at once when it is a visit number, otherwise (a name) chosen in the pick list "Regular Patients".
// Each caller makes a new instance per look-up.
//
//   clsRegularPatientSearch search;
//   if (search.ValidatePatient(txtSname->text().trimmed(), true)) ... search.IdNumber(), search.DoctorID() ...
#include <QString>

#include "patients/patient_lookup.h"
#include "platform/db/connection.h"

class clsRegularPatientSearch : public patients::PatientProperties {
 public:
  // Keeps the login component's connection of this moment.
  clsRegularPatientSearch();

  // True when a visit was taken; the properties (PatientProperties and those below) then hold
  // it. False leaves them as they were. Database errors propagate.
  bool ValidatePatient(const QString& SearchText, bool ViewList);

  QString IdNumber() const { return m_idNumber; }
  QString DoctorID() const { return m_doctorID; }  // the visit's attending doctor, "" when none
  QString Doctor() const { return m_doctor; }

 private:
  db::ConnectionPtr m_conn;
  QString m_idNumber, m_doctorID, m_doctor;
};
