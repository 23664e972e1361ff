/*
 * Opens one connection for both objects; a failed open changes neither.
 */
#include "platform/components/patient.h"

void clsPatient::OpenConnection(const QString& connectionString) {
  auto conn = db::Connection::Open(connectionString);
  admission_->conn = conn;
  master_->conn = conn;
}
