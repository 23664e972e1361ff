#include "platform/reports/file_replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/reports/definition.h"

namespace reports {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A file open for writing by its descriptor, so that a failing write says why: QFile has no reason
// for a write the system cut short (the last blocks of a full disk), and only "Unknown error" after.
class Writing {
 public:
  Writing(const QString& path, int flags) : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags)) {}
  ~Writing() {
    if (fd_ >= 0) ::close(fd_);
  }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
  // Each false leaves errno saying why.
  bool isOpen() const { return fd_ >= 0; }
  int handle() const { return fd_; }
  bool write(const char* data, qint64 size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size_t(size));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      data += n;
      size -= n;
    }
    return true;
  }
  // On disk, then closed.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    if (::fsync(fd) != 0) {
      const int why = errno;
      ::close(fd);
      errno = why;
      return false;
    }
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Mode bits of Qt's permissions (Qt's owner and user bits are alike here: the file is the user's own).
mode_t modeOf(QFileDevice::Permissions p) {
  const auto bits = [&](QFileDevice::Permission r, QFileDevice::Permission w, QFileDevice::Permission x) {
    return (p.testFlag(r) ? 4 : 0) | (p.testFlag(w) ? 2 : 0) | (p.testFlag(x) ? 1 : 0);
  };
  return mode_t(bits(QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner) << 6 |
                bits(QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup) << 3 |
                bits(QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther));
}

}  // namespace

FileReplacement::FileReplacement(const QString& path, std::optional<QFileDevice::Permissions> permissions)
    : ownPermissions_(permissions.has_value()) {
  const QFileInfo chosen(path);
  // A link keeps pointing where it did: the file it points at is the one replaced.
  path_ = chosen.isSymLink() ? chosen.symLinkTarget() : chosen.absoluteFilePath();
  const QByteArray target = QFile::encodeName(path_);
  const bool exists = ::access(target.constData(), F_OK) == 0;
  // Replacing it would write what the user may not write (a file he made read-only, say).
  if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) fail(systemError());
  // Made new, so that it gets the permissions a new file gets (what was there hands its own over
  // at Commit).
  const QFileInfo info(path_);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = info.dir().filePath(
        info.fileName() + QStringLiteral(".%1").arg(QRandomGenerator::global()->bounded(0x1000000u), 6, 16, QLatin1Char('0')));
    const mode_t mode = permissions ? modeOf(*permissions) : 0666;
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // exactly those: the umask may have taken some away
      const bool exact = !permissions || ::fchmod(fd, mode) == 0;
      const int why = errno;
      ::close(fd);
      if (!exact) {
        ::unlink(QFile::encodeName(name).constData());
        errno = why;
        fail(systemError());
      }
      temp_ = name;
      return;
    }
    if (errno == EEXIST) continue;
    // A folder closed to the user, with a file in it open to him: that file is written over.
    if (exists && (errno == EACCES || errno == EPERM)) {
      stageElsewhere();
      return;
    }
    fail(systemError());
  }
  fail(QStringLiteral("no temporary name is free beside it"));
}

FileReplacement::~FileReplacement() {
  if (!temp_.isEmpty() && !(committed_ && beside_)) QFile::remove(temp_);
}

void FileReplacement::fail(const QString& why) const {
  throw ReportError(QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path_), why));
}

// The new file is made in the temporary folder, private to the user: a stop or a failure while it
// is made leaves the file chosen as it was.
void FileReplacement::stageElsewhere() {
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kavdell-XXXXXX")));
  file.setAutoRemove(false);
  if (!file.open()) fail(file.errorString());
  temp_ = file.fileName();
  beside_ = false;
}

void FileReplacement::Write(const QByteArray& bytes) {
  Writing file(temp_, O_TRUNC);
  if (!file.isOpen() || !file.write(bytes.constData(), bytes.size()) || !file.close()) fail(systemError());
}

void FileReplacement::Commit() {
  if (!beside_) {
    writeInPlace();
    committed_ = true;
    return;
  }
  {
    Writing file(temp_, 0);
    if (!file.isOpen()) fail(systemError());
    struct stat was {};
    if (!ownPermissions_ && ::stat(QFile::encodeName(path_).constData(), &was) == 0) {
      // The replaced file's group, where the user may set it (a group of his); then its
      // permissions, which a change of group may clear.
      if (::fchown(file.handle(), uid_t(-1), was.st_gid) != 0) {
        // not a group of his: the new file keeps his own
      }
      ::fchmod(file.handle(), was.st_mode & 0777);
    }
    // On disk before it takes the name: a crash right after leaves the whole file, not an empty one.
    if (!file.close()) fail(systemError());
  }
  // rename(2) replaces what was there in one step; QFile::rename will not replace.
  if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) fail(systemError());
  committed_ = true;
}

// The whole new file over the chosen one's content: its owner, group and permissions stay.
void FileReplacement::writeInPlace() {
  QFile from(temp_);
  if (!from.open(QIODevice::ReadOnly)) fail(from.errorString());
  Writing to(path_, O_TRUNC);
  if (!to.isOpen()) fail(systemError());
  QByteArray block(64 * 1024, Qt::Uninitialized);
  for (qint64 n; (n = from.read(block.data(), block.size())) != 0;) {
    if (n < 0) fail(from.errorString());
    if (!to.write(block.constData(), n)) fail(systemError());
  }
  if (!to.close()) fail(systemError());
}

void FileReplacement::CommitPdf() {
  if (!IsWholePdf(temp_)) WriterFailed();
  Commit();
}

void FileReplacement::WriterFailed() const {
  Writing file(temp_, O_APPEND);
  const QByteArray block(64 * 1024, '\0');
  if (!file.isOpen() || !file.write(block.constData(), block.size())) fail(systemError());
  fail(QStringLiteral("it was not written to its end"));
}

bool IsWholePdf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (!file.seek(std::max<qint64>(0, size - 64))) return false;
  // "startxref", the table's offset, "%%EOF": the last thing written
  static const QRegularExpression trailer(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
  const auto m = trailer.match(QString::fromLatin1(file.read(64)));
  if (!m.hasMatch()) return false;
  const qint64 table = m.captured(1).toLongLong();
  return table < size && file.seek(table) && file.read(4) == "xref";
}

}  // namespace reports
