#pragma once
// The code search component: pick lists of doctors, exams, other revenue, towns and civil status.
#include <QString>

#include "platform/db/connection.h"

class clsCodeSearch {
 public:
  virtual ~clsCodeSearch() = default;
  QString MTS_Server;
  QString CompanyName;
  bool SearchMode = false;
  db::ConnectionPtr Connection;
  void Initialize_Classes() {}
};
