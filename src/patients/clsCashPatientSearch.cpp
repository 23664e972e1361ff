/*
 * Looks up walk-in patients and appends to the activity log, on two separate connections.
 * ValidatePatient searches on the one copied at construction and fills the patient only from a
 * returned row; Update_LogFile runs its own transaction on gLoginConn. The shared instance is
 * built on first use and dropped by a globals reset registered at start-up.
 */
#include "patients/clsCashPatientSearch.h"

#include <memory>

#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

clsCashPatientSearch::clsCashPatientSearch() {
  // With nobody signed in m_conn stays null, and a later sign-in does not reach this object:
  // ValidatePatient then throws.
  if (gCurrentUser) m_conn = gCurrentUser->sqlconnection();
}

void clsCashPatientSearch::Update_LogFile(const QString& EmployeeID, const QString& Remarks) {
  if (!gLoginConn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Connection& conn = *gLoginConn;
  // The row read must be the row the procedure rewrites (the employee's newest open row), and no
  // other sign-in of the employee may slip in between.
  conn.BeginTrans();
  try {
    db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Select top 1 Remarks From Clinical_Area..tbKVD_Userlogin Where EmployeeID = %1 and LogOutDate is null Order By logsequence Desc;"), EmployeeID));
    QString remarks;
    // Stored "A; " with Remarks "B; " gives "A; B; ", as the separator is the caller's. Without an
    // open row the text stays empty, yet the procedure still runs.
    if (!rs.Eof()) remarks = rs["Remarks"].Text() + Remarks;
    rs.Close();
    conn.Execute(db::Sql(QStringLiteral("Clinical_Area..sp_KVD_UpdateLogRemarks %1, %2"), EmployeeID, remarks));
    conn.CommitTrans();
  } catch (...) {
    // A failed commit lands here too; the caller gets the original error.
    conn.RollbackTrans();
    throw;
  }
}

bool clsCashPatientSearch::ValidatePatient(const QString& SearchText, bool ViewList) {
  if (!m_conn) throw db::DbError(QStringLiteral("No user is signed in"));
  const std::optional<db::Recordset> row = patients::TakePatient(
      *m_conn, {QStringLiteral("RADIOLOGY..spGlobal_CashPatients"), QStringLiteral("Walk In Patients"), true}, SearchText, ViewList);
  if (!row) return false;
  m_patient.fill(*row);
  return true;
}

namespace {
std::unique_ptr<clsCashPatientSearch>& logFileInstance() {
  static std::unique_ptr<clsCashPatientSearch> instance;
  return instance;
}
}  // namespace

clsCashPatientSearch& gLogFile() {
  auto& instance = logFileInstance();
  if (!instance) instance = std::make_unique<clsCashPatientSearch>();
  return *instance;
}

void ResetLogFile() { logFileInstance().reset(); }
[[maybe_unused]] static const bool kLogFileReset = RegisterGlobalsReset(&ResetLogFile);
