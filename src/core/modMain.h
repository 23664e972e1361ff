#pragma once
// Start-up and the members of modMain that other modules call.
#include <QString>
#include <QVariant>

namespace modGlobals {
// For department "8" sets gDeptCode and gDeptCode2 to "PA"; any other number changes nothing.
void Init_Department(const QString& department);
}

namespace modMain {
// Signs the user in, reads the settings, writes the login row and shows the main window.
// False when the program is to end (no sign-in, or start-up failed).
bool Main();
// The next login-row number, or a null value when the login table is empty.
QVariant Get_NextLogSequence();
// Opens a login row for the employee, signed in at `loginDate` (the workstation's regional text).
void Open_LoginRow(const QString& employeeCode, const QString& loginDate);
// Closes the employee's open login row at the server's time.
void Close_LoginRow(const QString& employeeCode);
}
