#pragma once
// What the two patient look-up classes share: one typed text turned into one patient row, taken
// at once when it is the number of one patient, otherwise chosen by the user in the pick list
// frmPatientList; and the patient values read from that row.
#include <QString>

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace patients {

// One look-up procedure and how its pick list presents it.
struct LookUp {
  QString procedure;   // "DB..name"; called with the registration flag, the search-by value and the text
  QString caption;     // the pick list's caption
  bool enableAdd;      // the pick list offers the registration of a new cash patient
};

// The row of the patient taken: the only row matching `text` as a number (hospital number of a
// walk-in, visit number of a regular patient), or the row of the patient chosen in the pick list
// (shown only when `viewList`). Nothing when none was taken.
std::optional<db::Recordset> TakePatient(db::Connection& conn, const LookUp& lookUp, const QString& text, bool viewList);

// The values both classes offer, as the row holds them (Null reads as ""; no civil status is
// single, "1").
struct PatientValues {
  QString HospitalNumber, LastName, FirstName, MiddleName, Sex, BirthDate, Age;
  QString HouseStreet, Barangay, Town, Province, CivilStatus;
  void fill(const db::Recordset& row);
};

// The property reads both look-up classes offer, of the patient taken last.
class PatientProperties {
 public:
  QString HospitalNumber() const { return m_patient.HospitalNumber; }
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

 protected:
  PatientValues m_patient;
};

}  // namespace patients
