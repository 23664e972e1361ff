/*
 * Holds the server name, connection, hospital and revenue ID as plain members; InitConnection is a
 * field to assign, and Initialize_Classes does nothing.
 */
#pragma once
// The exam and patient listing component.
#include <QString>

#include "platform/db/connection.h"

class clsSivrane {
 public:
  virtual ~clsSivrane() = default;
  explicit clsSivrane(const QString& serverName = QString()) : ServerName(serverName) {}
  QString ServerName;
  db::ConnectionPtr InitConnection;
  QString Hospital;
  QString RevenueID;
  void Initialize_Classes() {}
};
