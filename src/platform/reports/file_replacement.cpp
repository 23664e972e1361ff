#include "platform/reports/file_replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/reports/definition.h"

namespace reports {

FileReplacement::FileReplacement(const QString& path, std::optional<QFileDevice::Permissions> permissions) {
  const QFileInfo chosen(path);
  // A link keeps pointing where it did: the file it points at is the one replaced.
  path_ = chosen.isSymLink() ? chosen.symLinkTarget() : chosen.absoluteFilePath();
  const QFileInfo info(path_);
  // Made new, so that it gets the permissions a new file gets (what was there hands its own over
  // at Commit).
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = info.dir().filePath(
        info.fileName() + QStringLiteral(".%1").arg(QRandomGenerator::global()->bounded(0x1000000u), 6, 16, QLatin1Char('0')));
    QFile file(name);
    if (permissions ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly, *permissions)
                    : file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // exactly those: the umask may have taken some away
      if (permissions && !file.setPermissions(*permissions)) {
        const QString why = file.errorString();
        file.remove();
        fail(why);
      }
      temp_ = name;
      ownPermissions_ = permissions.has_value();
      return;
    }
    if (!file.exists()) fail(file.errorString());
  }
  fail(QStringLiteral("no temporary name is free beside it"));
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !temp_.isEmpty()) QFile::remove(temp_);
}

void FileReplacement::fail(const QString& why) const {
  throw ReportError(QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path_), why));
}

void FileReplacement::Write(const QByteArray& bytes) {
  QFile file(temp_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
    fail(file.errorString());
  file.close();
  if (file.error() != QFileDevice::NoError) fail(file.errorString());
}

void FileReplacement::Commit() {
  {
    // On disk before it takes the name: a crash right after leaves the whole file, not an empty one.
    QFile file(temp_);
    if (!file.open(QIODevice::ReadWrite)) fail(file.errorString());
    if (::fsync(file.handle()) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (!ownPermissions_ && QFileInfo::exists(path_)) QFile::setPermissions(temp_, QFile::permissions(path_));
  // rename(2) replaces what was there in one step; QFile::rename will not replace.
  if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
    fail(QString::fromLocal8Bit(std::strerror(errno)));
  committed_ = true;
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
