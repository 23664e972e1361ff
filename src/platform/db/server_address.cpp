#include "platform/db/server_address.h"

#include <libpq-fe.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "platform/db/pg_engine.h"

namespace db {

QString ServerAddressRefusal(const QString& uri) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
  if (!options) {
    const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
    PQfreemem(error);
    return QStringLiteral("The department server's address is not valid: %1").arg(reason);
  }
  bool password = false;
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(options);
  if (!password) return QString();
  return QStringLiteral(
      "The department server's address carries a password. The program takes no password from an address: leave it out, "
      "and put it in ~/.pgpass (or the file PGPASSFILE names) or in a service file (postgresql:///?service=name).");
}

bool SameDataSource(const QString& a, const QString& b) {
  if (IsServerUri(a) || IsServerUri(b)) return a.trimmed() == b.trimmed();
  const QString fileA = QFileInfo(a).canonicalFilePath();
  return !fileA.isEmpty() && fileA == QFileInfo(b).canonicalFilePath();
}

QString UnreachableServerText(const QString& reason) {
  QStringList lines;
  for (QString line : reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    line = line.trimmed();
    line.remove(QRegularExpression(QStringLiteral("\\b(FATAL|ERROR):\\s+")));
    if (line.isEmpty()) continue;
    if (!lines.isEmpty() && !lines.last().back().isPunct()) lines.last() += QLatin1Char('.');
    lines << line;
  }
  return QStringLiteral("The program cannot connect to the department server: %1\nCheck that the server is running, that "
                        "this workstation can reach it and that its password is in ~/.pgpass, then try again.")
      .arg(lines.join(QLatin1Char(' ')));
}

QString LostServerText() {
  return QStringLiteral("The connection to the department server was lost: what was being saved was not saved, nothing of it "
                        "was written. Try it again: the program connects to the server again by itself once it can be reached.");
}

}  // namespace db
