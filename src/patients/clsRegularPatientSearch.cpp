/*
 * Takes one registered visit through the shared patients::TakePatient: m_patient receives the
 * common fields, this class the visit number and doctor. The connection is copied once, at
 * construction, so the user must be signed in before that.
 */
#include "patients/clsRegularPatientSearch.h"

#include "core/globals.h"
#include "components/current_user.h"

clsRegularPatientSearch::clsRegularPatientSearch() {
  if (gCurrentUser) m_conn = gCurrentUser->sqlconnection();
}

bool clsRegularPatientSearch::ValidatePatient(const QString& SearchText, bool ViewList) {
  if (!m_conn) throw db::DbError(QStringLiteral("No user is signed in"));
  const std::optional<db::Recordset> row = patients::TakePatient(
      *m_conn, {QStringLiteral("Clinical_Area..spGlobal_RegularPatients"), QStringLiteral("Regular Patients"), false}, SearchText,
      ViewList);
  if (!row) return false;
  m_patient.fill(*row);
  m_idNumber = (*row)["IdNum"].Text();
  m_doctorID = (*row)["DoctorID"].Text();
  m_doctor = (*row)["Doctor"].Text();
  return true;
}
