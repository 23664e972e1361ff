#include "platform/clock.h"

namespace clk {
namespace {
QDateTime g_server;
QDateTime g_workstation;
}  // namespace

QDateTime serverNow() { return g_server.isValid() ? g_server : QDateTime::currentDateTime(); }
bool serverPinned() { return g_server.isValid(); }
QDateTime workstationNow() { return g_workstation.isValid() ? g_workstation : QDateTime::currentDateTime(); }
void setServerNow(const QDateTime& at) { g_server = at; }
void setWorkstationNow(const QDateTime& at) { g_workstation = at; }
void advanceServer(qint64 msecs) { if (g_server.isValid()) g_server = g_server.addMSecs(msecs); }
void advanceWorkstation(qint64 msecs) { if (g_workstation.isValid()) g_workstation = g_workstation.addMSecs(msecs); }
void resetClocks() { g_server = QDateTime(); g_workstation = QDateTime(); }

ServerTimeAt::ServerTimeAt(const QDateTime& at) : before_(g_server) { g_server = at; }
ServerTimeAt::~ServerTimeAt() { g_server = before_; }

}  // namespace clk
