#pragma once
// The regular-patient search: a typed surname turned into one registered out-patient visit,
// taken at once when only one matches, otherwise chosen in the pick list "Regular Patients".
// Each caller makes a new instance per look-up.
//
//   clsRegularPatientSearch search;
//   if (search.ValidatePatient(txtSname->text().trimmed(), true)) ... search.IdNumber(), search.DoctorID() ...
#include <QString>

#include "patients/patient_lookup.h"
#include "platform/db/connection.h"

class clsRegularPatientSearch {
 public:
  // Keeps the login component's connection of this moment.
  clsRegularPatientSearch();

  // True when a visit was taken; the properties then hold it. False leaves them as they were.
  // Database errors propagate.
  bool ValidatePatient(const QString& SearchText, bool ViewList);

  QString HospitalNumber() const { return m_patient.HospitalNumber; }
  QString IdNumber() const { return m_idNumber; }
  QString LastName() const { return m_patient.LastName; }
  QString FirstName() const { return m_patient.FirstName; }
  QString MiddleName() const { return m_patient.MiddleName; }
  QString Sex() const { return m_patient.Sex; }
  QString BirthDate() const { return m_patient.BirthDate; }
  QString Age() const { return m_patient.Age; }
  QString HouseStreet() const { return m_patient.HouseStreet; }
  QString Barangay() const { return m_patient.Barangay; }
  QString Town() const { return m_patient.Town; }
  QString Province() const { return m_patient.Province; }
  QString CivilStatus() const { return m_patient.CivilStatus; }  // "0" to "5"; "1" when none is recorded
  QString DoctorID() const { return m_doctorID; }                // the visit's attending doctor, "" when none
  QString Doctor() const { return m_doctor; }

 private:
  db::ConnectionPtr m_conn;
  patients::PatientValues m_patient;
  QString m_idNumber, m_doctorID, m_doctor;
};
