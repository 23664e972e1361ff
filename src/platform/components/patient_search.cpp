/*
 * Opens the component's own connection and turns a database error into a false result.
 */
#include "platform/components/patient_search.h"

bool& clsPatientSearch::SimulateConnectFailure() {
  static bool fail = false;
  return fail;
}

bool clsPatientSearch::InitConnection(const QString& connectionString, const QString&) {
  if (SimulateConnectFailure()) return false;
  try {
    conn_ = db::Connection::Open(connectionString);
    return true;
  } catch (const db::DbError&) {
    // A failed reopening also lets go of the connection held before.
    conn_.reset();
    return false;
  }
}
