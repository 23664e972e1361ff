/*
 * Turns typed text into the current admission, over a connection shared by both look-up objects;
 * until InitConnection has succeeded, ValidateAdmission answers false.
 */
#include "components/patient_search.h"

#include "platform/db/quote.h"
#include "platform/db/statement.h"

bool& clsPatientSearch::SimulateConnectFailure() {
  static bool fail = false;
  return fail;
}

bool clsPatientSearch::InitConnection(const QString& connectionString, const QString&) {
  if (SimulateConnectFailure()) return false;
  try {
    conn_ = db::Connection::Open(connectionString);
    Admission->conn = conn_;
    PatientMaster->conn = conn_;
    return true;
  } catch (const db::DbError&) {
    conn_.reset();
    return false;
  }
}

bool clsPatientSearch::ValidateAdmission(const QString& text) {
  const QString key = text.trimmed();
  if (key.isEmpty() || !conn_) return false;
  // An admission number is tried before a hospital number, so text that could be either opens the
  // admission. The query below then considers only admissions without a discharge date.
  if (Admission->OpenAdmission(key)) return true;
  db::Recordset rs = conn_->Execute(db::Sql(QStringLiteral("SELECT top 1 IdNum FROM PATIENT_DATA..tbPatient WHERE HospNum = %1 "
                                                   "AND DcrDate IS NULL ORDER BY AdmDate DESC, IdNum DESC"),
        key));
  return !rs.Eof() && Admission->OpenAdmission(rs["IdNum"].Text());
}
