/*
 * Answers the time for both clocks from three values shared by the whole program: a pinned moment
 * for each clock, where an invalid QDateTime means not pinned, and one shift in milliseconds that
 * counts only while a clock runs free.
 */
#include "platform/clock.h"

namespace clk {
namespace {
QDateTime g_server;
QDateTime g_workstation;
qint64 g_shift = 0;
QDateTime running() { return QDateTime::currentDateTime().addMSecs(g_shift); }
}  // namespace

QDateTime serverNow() { return g_server.isValid() ? g_server : running(); }
bool serverPinned() { return g_server.isValid() || g_shift != 0; }
QDateTime workstationNow() { return g_workstation.isValid() ? g_workstation : running(); }
void setServerNow(const QDateTime& at) { g_server = at; }
void setWorkstationNow(const QDateTime& at) { g_workstation = at; }
// Without a pinned moment there is nothing to move, so a free-running clock ignores this.
void advanceServer(qint64 msecs) { if (g_server.isValid()) g_server = g_server.addMSecs(msecs); }
void advanceWorkstation(qint64 msecs) { if (g_workstation.isValid()) g_workstation = g_workstation.addMSecs(msecs); }
void resetClocks() { g_server = QDateTime(); g_workstation = QDateTime(); }
void shiftClocks(qint64 msecs) { g_shift = msecs; }

ServerTimeAt::ServerTimeAt(const QDateTime& at) : before_(g_server) { g_server = at; }
ServerTimeAt::~ServerTimeAt() { g_server = before_; }

}  // namespace clk
