#pragma once
// A relay between a workstation and the test cluster, on unix sockets: it listens on a socket file
// of its own (a PostgreSQL address names its folder as host=) and passes every byte on to the
// server's socket and back, until the test tells it to cut a connection at a chosen point. It runs
// on a thread of its own, since the workstation's libpq calls block the test's thread.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace testsupport {

class SocketRelay {
 public:
  // Listens in `dir` as the server's socket file `.s.PGSQL.<port>` would, and relays to the server
  // socket file `upstream`.
  SocketRelay(const QString& dir, int port, const QString& upstream);
  ~SocketRelay();
  SocketRelay(const SocketRelay&) = delete;
  SocketRelay& operator=(const SocketRelay&) = delete;

  bool ok() const;
  // A relay in `dir` before the server of `uri` (the test cluster's, on its unix socket), and `uri`
  // reaching its server through the relay in `dir`.
  static std::unique_ptr<SocketRelay> Before(const QString& uri, const QString& dir);
  static QString Through(const QString& uri, const QString& dir);

  enum class Cut {
    // the COMMIT is passed on; once the server answers it, the workstation is cut off without the
    // answer (`onAnswer` runs first, on the relay's thread)
    Answer,
    // the COMMIT is not passed on: the workstation is cut off, its server session left open and waiting
    Commit,
    // the COMMIT is passed on and the connection kept; `onAnswer` runs as it is sent (on the
    // relay's thread, just before), for a test that takes the server down under it
    Pass,
    // ... and the server's answer to it is held back until the server's end closes, then dropped
    // (a reply lost on its way as the server went down; while the server stays up, a server that
    // committed and is silent)
    PassAnswerLost,
    // the COMMIT is not passed on and the connection stays open, nothing passing either way (a
    // server, or a network, that is silent): the server session waits for it, and stays open when
    // the workstation gives the connection up
    Hold,
  };
  // Arms the cut for the next COMMIT of a save (a transaction that took the save lock) a
  // workstation sends.
  void cutNextCommit(Cut how, std::function<void()> onAnswer = {});
  // Whether the armed cut has happened.
  bool cutDone() const;
  // Runs `seen` with the mark each save's BEGIN binds, on the relay's thread as the mark passes,
  // before the server has it; an empty function stops it.
  void onSaveMark(std::function<void(const QString& mark)> seen);
  // The next save's BEGIN is passed on and answered; nothing its workstation sends after it is, and
  // the connection stays open (a network gone silent inside a save): the server session waits for
  // the save's next statement, and stays open when the workstation gives the connection up.
  void holdNextSaveAfterBegin();
  // While on, every connection is cut and new ones are closed at once (a server out of reach).
  void setRefusing(bool on);
  // New connections are closed at once from now on, until setRefusing(false); the open ones stay
  // (a server that goes away under the next cut).
  void refuseNewConnections();
  // While on, new connections are taken and never answered (a server that is up but silent); off
  // closes those taken meanwhile.
  void setSilent(bool on);

  // What the workstations sent since the last clearSent(): the texts of their simple queries
  // and unnamed statements (BEGIN, SET ..., COMMIT), and their round trips (each simple query,
  // each Sync that ends a batch of the extended protocol, whether its sender waits for its answer
  // or reads it later). Noted before the message goes on, so a call that had its answer has been
  // counted.
  QStringList queriesSent() const;
  int roundTripsSent() const;
  void clearSent();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
