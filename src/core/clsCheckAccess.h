#pragma once
// The rights check: whether an employee holds one of the department's numbered rights ("1" to
// "20"), as the user-rights editor saved them. Holds no state; make one and ask as often as needed.
#include <QString>

class clsCheckAccess {
 public:
  // True when the employee holds the right. The right number is trimmed; the employee code is
  // used as passed. Runs on the login component's connection; database errors propagate.
  bool WithRights(const QString& EmployeeCode, const QString& RightsID);
};
