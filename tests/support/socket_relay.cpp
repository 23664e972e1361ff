#include "support/socket_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

bool fill(sockaddr_un* a, const QByteArray& path) {
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  if (size_t(path.size()) >= sizeof a->sun_path) return false;
  std::memcpy(a->sun_path, path.constData(), size_t(path.size()));
  return true;
}

bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= size_t(w);
  }
  return true;
}

// One workstation's connection and the relay's own to the server.
struct Pair {
  int client = -1, server = -1;
  bool started = false;      // the start-up message (the one without a type byte) has gone
  QByteArray fromClient;     // bytes of a message not yet whole
  bool cutOnAnswer = false;  // the COMMIT went; the server's answer cuts the workstation off
  bool holdAnswer = false;   // the COMMIT went; the server's answer is dropped, the connection cut at its end
  bool holdAll = false;      // the COMMIT was held: nothing passes either way any more
  bool holdSent = false;     // nothing the workstation sends passes any more; the server's answers do
  bool inSave = false;       // a save's transaction is open
  bool markBound = false;    // the save's mark is bound next
  bool holdAfterSync = false;  // the save's BEGIN is on its way: what the workstation sends after it is held
};

}  // namespace

struct SocketRelay::State {
  int listener = -1;
  int wake[2] = {-1, -1};
  QByteArray upstream;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable seen;
  int wakes = 0, wakesSeen = 0;  // refusals asked for, and carried out
  Cut cut = Cut::Answer;
  bool armed = false;
  bool holdAfterBegin = false;  // holdNextSaveAfterBegin
  std::atomic<bool> done{false};
  std::atomic<bool> refusing{false};
  std::atomic<bool> silent{false};
  std::vector<int> unanswered;  // connections taken while silent
  std::function<void()> onAnswer;
  std::function<void(const QString&)> onMark;
  std::vector<Pair> pairs;
  std::vector<int> leftOpen;  // server sessions whose workstation was cut before its COMMIT went
  QStringList queries;        // what the workstations sent (queriesSent)
  int roundTrips = 0;

  // Wakes the relay's thread to carry out what was just set (cutting, refusing, ending the silence)
  // and waits until it has: the test goes on from there.
  void wakeAndWait(char c) {
    std::unique_lock<std::mutex> lock(mutex);
    const int ticket = ++wakes;
    (void)!::write(wake[1], &c, 1);
    seen.wait(lock, [&] { return wakesSeen >= ticket; });
  }

  static void close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void closePair(Pair& p) {
    close(p.client);
    close(p.server);
  }

  int connectUpstream() const {
    sockaddr_un a;
    if (!fill(&a, upstream)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Passes on the client's whole messages; false when the pair is to be closed.
  bool fromClient(Pair& p) {
    std::function<void()> passed;  // the callback of a COMMIT passed on, run as it goes
    for (;;) {
      if (p.holdAll || p.holdSent) {
        p.fromClient.clear();
        return true;
      }
      const int head = p.started ? 5 : 4;
      if (p.fromClient.size() < head) return true;
      const char* d = p.fromClient.constData() + (p.started ? 1 : 0);
      const quint32 len = (quint32(uchar(d[0])) << 24) | (quint32(uchar(d[1])) << 16) | (quint32(uchar(d[2])) << 8) | quint32(uchar(d[3]));
      const qsizetype whole = qsizetype(len) + (p.started ? 1 : 0);
      if (p.fromClient.size() < whole) return true;
      const QByteArray message = p.fromClient.left(whole);
      p.fromClient.remove(0, whole);
      const bool query = p.started && message.at(0) == 'Q';
      const bool commit = query && message.mid(5).startsWith("COMMIT");
      // an unnamed statement's text (a prepared statement is known by its name alone)
      const bool unnamed = p.started && message.at(0) == 'P' && message.size() > 6 && message.at(5) == '\0';
      if (p.started && (query || message.at(0) == 'S')) {
        std::lock_guard<std::mutex> lock(mutex);
        ++roundTrips;
        if (query) queries << QString::fromUtf8(message.mid(5).chopped(1));
      }
      if (unnamed) {
        std::lock_guard<std::mutex> lock(mutex);
        queries << QString::fromUtf8(message.constData() + 6);
      }
      p.started = true;
      // a save is a transaction that takes the save lock, with its mark; a reading's COMMIT is passed on
      if (unnamed && message.contains("kvd_mark_save(")) {
        p.inSave = p.markBound = true;
        std::lock_guard<std::mutex> lock(mutex);
        p.holdAfterSync = std::exchange(holdAfterBegin, false);
      }
      if (p.markBound && message.at(0) == 'B') {
        p.markBound = false;
        static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
        std::function<void(const QString&)> seen;
        {
          std::lock_guard<std::mutex> lock(mutex);
          seen = onMark;
        }
        if (seen) seen(uuid.match(QString::fromLatin1(message)).captured());
      }
      const bool saveCommit = commit && p.inSave;
      if (commit || (query && message.mid(5).startsWith("ROLLBACK"))) p.inSave = false;
      if (saveCommit) {
        std::lock_guard<std::mutex> lock(mutex);
        if (armed) {
          armed = false;
          if (cut == Cut::Commit) {
            leftOpen.push_back(std::exchange(p.server, -1));
            done = true;
            return false;
          }
          if (cut == Cut::Hold) {
            p.holdAll = true;
            p.fromClient.clear();
            done = true;
            return true;
          }
          if (cut == Cut::Pass || cut == Cut::PassAnswerLost) {
            passed = std::exchange(onAnswer, {});
            p.holdAnswer = cut == Cut::PassAnswerLost;
            done = true;
          } else {
            p.cutOnAnswer = true;
          }
        }
      }
      if (passed) std::exchange(passed, {})();
      if (!writeAll(p.server, message.constData(), size_t(message.size()))) return false;
      // the BEGIN's statements end in one Sync, which the server answers
      if (p.holdAfterSync && message.at(0) == 'S') {
        p.holdAfterSync = false;
        p.holdSent = true;
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
      }
    }
  }

  void run() {
    char buffer[65536];
    for (;;) {
      std::vector<pollfd> fds = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) {
        char c;
        if (::read(wake[0], &c, 1) == 1 && c == 'q') return;
        if (refusing)
          for (Pair& p : pairs) closePair(p);
        if (!silent || refusing)
          for (int& fd : unanswered) close(fd);
        std::erase(unanswered, -1);
        std::lock_guard<std::mutex> lock(mutex);
        ++wakesSeen;
        seen.notify_all();
      }
      if (fds[1].revents & POLLIN) {
        Pair p;
        p.client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (p.client >= 0 && silent && !refusing) unanswered.push_back(std::exchange(p.client, -1));
        if (p.client >= 0 && !refusing) p.server = connectUpstream();
        if (p.server >= 0) pairs.push_back(std::move(p));
        else close(p.client);
      }
      for (size_t i = 0; i < pairs.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
        Pair& p = pairs[i];
        if (p.client < 0 || p.server < 0) continue;
        if (fds[2 + 2 * i].revents) {
          const ssize_t n = ::read(p.client, buffer, sizeof buffer);
          if (n <= 0) {
            // a held COMMIT's (or statement's) server session waits on, as behind a silent network
            if (p.holdAll || p.holdSent) leftOpen.push_back(std::exchange(p.server, -1));
            closePair(p);
            continue;
          }
          p.fromClient.append(buffer, n);
          if (!fromClient(p)) {
            closePair(p);
            continue;
          }
        }
        if (fds[2 + 2 * i + 1].revents) {
          const ssize_t n = ::read(p.server, buffer, sizeof buffer);
          if (n > 0 && p.cutOnAnswer) {
            // the server answered the COMMIT: it is done; the workstation never hears of it
            std::function<void()> then;
            {
              std::lock_guard<std::mutex> lock(mutex);
              then = std::move(onAnswer);
            }
            if (then) then();
            done = true;
            closePair(p);
            continue;
          }
          if (n > 0 && (p.holdAnswer || p.holdAll)) continue;
          if (n <= 0 || !writeAll(p.client, buffer, size_t(n))) closePair(p);
        }
      }
      std::erase_if(pairs, [](const Pair& p) { return p.client < 0 || p.server < 0; });
    }
  }
};

SocketRelay::SocketRelay(const QString& dir, int port, const QString& upstream) : state_(std::make_unique<State>()) {
  state_->upstream = QFile::encodeName(upstream);
  const QByteArray path = QFile::encodeName(QDir(dir).filePath(QStringLiteral(".s.PGSQL.%1").arg(port)));
  sockaddr_un a;
  if (!fill(&a, path) || ::pipe2(state_->wake, O_CLOEXEC) != 0) return;
  ::unlink(path.constData());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return;
  }
  state_->listener = fd;
  state_->thread = std::thread([s = state_.get()] { s->run(); });
}

SocketRelay::~SocketRelay() {
  if (state_->thread.joinable()) {
    const char q = 'q';
    (void)!::write(state_->wake[1], &q, 1);
    state_->thread.join();
  }
  for (Pair& p : state_->pairs) state_->closePair(p);
  for (int& fd : state_->leftOpen) State::close(fd);
  for (int& fd : state_->unanswered) State::close(fd);
  State::close(state_->listener);
  State::close(state_->wake[0]);
  State::close(state_->wake[1]);
}

bool SocketRelay::ok() const { return state_->listener >= 0; }

std::unique_ptr<SocketRelay> SocketRelay::Before(const QString& uri, const QString& dir) {
  const QUrlQuery query(QUrl(uri).query());
  const QString host = query.queryItemValue(QStringLiteral("host")), port = query.queryItemValue(QStringLiteral("port"));
  return std::make_unique<SocketRelay>(dir, port.toInt(), host + QStringLiteral("/.s.PGSQL.") + port);
}

QString SocketRelay::Through(const QString& uri, const QString& dir) {
  QUrl url(uri);
  QUrlQuery query(url.query());
  query.removeQueryItem(QStringLiteral("host"));
  query.addQueryItem(QStringLiteral("host"), dir);
  url.setQuery(query);
  return url.toString();
}

void SocketRelay::cutNextCommit(Cut how, std::function<void()> onAnswer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->cut = how;
  state_->onAnswer = std::move(onAnswer);
  state_->armed = true;
  state_->done = false;
}

bool SocketRelay::cutDone() const { return state_->done; }

void SocketRelay::onSaveMark(std::function<void(const QString& mark)> seen) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->onMark = std::move(seen);
}

void SocketRelay::holdNextSaveAfterBegin() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->holdAfterBegin = true;
  state_->done = false;
}

QStringList SocketRelay::queriesSent() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->queries;
}

int SocketRelay::roundTripsSent() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->roundTrips;
}

void SocketRelay::clearSent() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->queries.clear();
  state_->roundTrips = 0;
}

void SocketRelay::setRefusing(bool on) {
  state_->refusing = on;
  state_->wakeAndWait('r');
}

void SocketRelay::refuseNewConnections() { state_->refusing = true; }

void SocketRelay::setSilent(bool on) {
  state_->silent = on;
  state_->wakeAndWait('s');
}

}  // namespace testsupport
