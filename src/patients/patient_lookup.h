#pragma once
// What the two patient look-up classes share: one typed text turned into one patient row, taken
// at once when it alone matches, otherwise chosen by the user in the pick list frmPatientList;
// and the patient values read from that row.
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

// The row of the patient taken: the only row matching `text` by last name, or the row of the
// patient chosen in the pick list (shown only when `viewList`). Nothing when none was taken.
std::optional<db::Recordset> TakePatient(db::Connection& conn, const LookUp& lookUp, const QString& text, bool viewList);

// The values both classes offer, as the row holds them (Null reads as ""; no civil status is
// single, "1").
struct PatientValues {
  QString HospitalNumber, LastName, FirstName, MiddleName, Sex, BirthDate, Age;
  QString HouseStreet, Barangay, Town, Province, CivilStatus;
  void fill(const db::Recordset& row);
};

}  // namespace patients
