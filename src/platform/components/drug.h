#pragma once
// The drug master component (stock cards, drug search). The main window connects it.
#include <QString>

#include "platform/db/connection.h"

class clsDrug {
 public:
  virtual ~clsDrug() = default;
  db::ConnectionPtr conn;
};
