#pragma once
// The two clocks of the program. The server clock answers getdate() and every timestamp a save
// writes; the workstation clock answers what the client itself stamps (login time, export file
// names). Tests pin either one.
#include <QDateTime>

namespace clk {

QDateTime serverNow();
// True while the server clock is pinned or shifted (a department server must then be told the time).
bool serverPinned();
QDateTime workstationNow();

// Pins a clock to a fixed moment; an invalid QDateTime lets it run free again.
void setServerNow(const QDateTime& at);
void setWorkstationNow(const QDateTime& at);
// Moves a pinned clock on (tests that span days or seconds).
void advanceServer(qint64 msecs);
void advanceWorkstation(qint64 msecs);
void resetClocks();
// Runs both clocks `msecs` ahead of the machine's (0: with it), pinned ones aside; resetClocks
// keeps the shift.
void shiftClocks(qint64 msecs);

// The server clock stands at `at` for as long as it lives, then runs (or stands) as before: a
// save written into the past answers its getdate() with the save's own time.
class ServerTimeAt {
 public:
  explicit ServerTimeAt(const QDateTime& at);
  ~ServerTimeAt();
  ServerTimeAt(const ServerTimeAt&) = delete;
  ServerTimeAt& operator=(const ServerTimeAt&) = delete;

 private:
  QDateTime before_;
};

}  // namespace clk
