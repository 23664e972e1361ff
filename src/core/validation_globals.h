#pragma once
// The user accepted by the last user-validation or access-code gate. Both are emptied when a gate
// loads and stay empty when it is left without success.
#include <QString>

extern QString gValidatedUserID;    // the accepted user ID, trimmed
extern QString gValidatedUserName;  // "LastName, FirstName MiddleName" of the accepted user

// Empties both (ResetGlobals).
void ResetValidationGlobals();

// The gates' common steps.
namespace validation {
// The typed secret as the gates send it: trimmed, enciphered with the fixed key (the cipher text
// is not trimmed here).
QString EncipheredCode(const QString& typed);
// Runs a check procedure on the login component's connection. A row: gValidatedUserName is made
// from its LastName, FirstName and MiddleName, and the result is true; none: it is emptied.
bool RunUserCheck(const QString& statement);
}  // namespace validation
