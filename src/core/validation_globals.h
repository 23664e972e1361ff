#pragma once
// The user accepted by the last user-validation or access-code gate. Both are emptied when a gate
// loads and stay empty when it is left without success.
#include <QString>

extern QString gValidatedUserID;    // the accepted user ID, trimmed
extern QString gValidatedUserName;  // "LastName, FirstName MiddleName" of the accepted user

// Empties both (ResetGlobals).
void ResetValidationGlobals();
