#pragma once
// The two clocks of the program. The server clock answers getdate() and every timestamp a save
// writes; the workstation clock answers what the client itself stamps (login time, export file
// names). Tests pin either one.
#include <QDateTime>

namespace clk {

QDateTime serverNow();
QDateTime workstationNow();

// Pins a clock to a fixed moment; an invalid QDateTime lets it run free again.
void setServerNow(const QDateTime& at);
void setWorkstationNow(const QDateTime& at);
// Moves a pinned clock on (tests that span days or seconds).
void advanceServer(qint64 msecs);
void advanceWorkstation(qint64 msecs);
void resetClocks();

}  // namespace clk
