#pragma once
// The rights check: whether an employee holds one of the department's numbered rights ("1" to
// "20"), as the user-rights editor saved them. Holds no state; make one and ask as often as needed.
#include <QString>

class clsCheckAccess {
 public:
  // True when the employee holds the right. The right number is trimmed; the employee code is
  // used as passed. Runs on the login component's connection; database errors propagate. A check
  // whose reading met a lost connection runs once more on a new one; one that failed for a lost
  // connection all the same fails with LostConnectionText (no window opens, nothing was saved).
  bool WithRights(const QString& EmployeeCode, const QString& RightsID);
  static QString LostConnectionText();
};
