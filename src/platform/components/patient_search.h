#pragma once
// The patient master search component. Start-up connects it; the patient Parts use its
// admission and patient-master look-ups.
#include <QString>

#include "platform/db/connection.h"

class clsPatientSearch {
 public:
  virtual ~clsPatientSearch() = default;
  // Opens the component's own connection from the connection string; False when it cannot.
  bool InitConnection(const QString& connectionString, const QString& serverName);
  db::ConnectionPtr connection() const { return conn_; }

  // Tests stand in for a server the component cannot reach.
  static bool& SimulateConnectFailure();

 protected:
  db::ConnectionPtr conn_;
};
