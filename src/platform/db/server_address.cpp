/*
 * Checks and compares the addresses of data sources, and words what the user is told when the
 * server cannot be reached, refuses a right or has a lock held. Server addresses are taken apart
 * by libpq's own parser, so they are read here as a connection would read them. SameDataSource
 * compares the parts that serverDatabase finds, or canonical paths for files. The rest turns what
 * the caller knows of a failure into text, and none of it opens a connection.
 */
#include "platform/db/server_address.h"

#include <libpq-fe.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

#include "platform/db/pg_engine.h"

namespace db {

QString ServerAddressRefusal(const QString& uri) {
  char* error = nullptr;
  // A failed parse gives a null result and a message the caller must free with PQfreemem; no
  // message means memory ran out.
  PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
  if (!options) {
    const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
    PQfreemem(error);
    return QStringLiteral("The department server's address is not valid: %1").arg(reason);
  }
  bool password = false;
  // The list ends at a null keyword, and val is null for what the address leaves out. A password
  // before the host and one among the parameters both arrive under this keyword; an empty one
  // counts as none.
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(options);
  if (!password) return QString();
  return QStringLiteral(
      "The department server's address carries a password. The program takes no password from an address: leave it out, "
      "and put it in ~/.pgpass (or the file PGPASSFILE names) or in a service file (postgresql:///?service=name).");
}

namespace {

// The host, port, database and user an address reaches, with libpq's defaults (its environment
// variables, the local socket, the user's own name) for what it leaves out; nullopt when the
// address does not parse, or names a service (whose file holds the rest).
std::optional<QStringList> serverDatabase(const QString& uri) {
  PQconninfoOption* options = PQconninfoParse(uri.trimmed().toUtf8().constData(), nullptr);
  if (!options) return std::nullopt;
  QMap<QByteArray, QString> given;
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val) given.insert(o->keyword, QString::fromUtf8(o->val));
  PQconninfoFree(options);
  if (given.contains("service")) return std::nullopt;
  QMap<QByteArray, QString> defaults;
  if (PQconninfoOption* d = PQconndefaults()) {
    for (const PQconninfoOption* o = d; o->keyword; ++o)
      if (o->val && *o->val) defaults.insert(o->keyword, QString::fromUtf8(o->val));
    PQconninfoFree(d);
  }
  // What the address gives wins over the defaults. An address with only the user clerk and the
  // host db1 becomes db1, 5432, clerk, clerk when no PG variable says otherwise.
  const auto value = [&](const char* key) { return given.value(key, defaults.value(key)); };
  const QString user = value("user");
  QString database = value("dbname");
  if (database.isEmpty()) database = user;
  QString port = value("port");
  if (port.isEmpty()) port = QStringLiteral("5432");
  // hostaddr comes first because libpq connects to it when both are given.
  QString host = value("hostaddr");
  if (host.isEmpty()) host = value("host");
  // Host names ignore case, so the host is lowered; database and user names keep theirs.
  return QStringList{host.toLower(), port, database, user};
}

}  // namespace

bool SameDataSource(const QString& a, const QString& b) {
  if (IsServerUri(a) != IsServerUri(b)) return false;
  if (IsServerUri(a)) {
    const std::optional<QStringList> one = serverDatabase(a), other = serverDatabase(b);
    // When either address cannot be reduced to its parts, the texts themselves are compared, so
    // two service names count as different even if they lead to one database.
    return one && other ? *one == *other : a.trimmed() == b.trimmed();
  }
  const QString fileA = QFileInfo(a).canonicalFilePath();
  // The canonical path is empty for a file that does not exist; without the test, two missing
  // files would count as the same.
  return !fileA.isEmpty() && fileA == QFileInfo(b).canonicalFilePath();
}

QString ServerNameOfHost(const QString& host) {
  // An empty host, a directory path and a name starting with @ all stand for a Unix-domain socket,
  // which reaches this machine only.
  if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'))) return QStringLiteral("localhost");
  return host;
}

QString UnreachableServerText(const QString& reason, const QString& advice) {
  QStringList lines;
  for (QString line : reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    line = line.trimmed();
    line.remove(QRegularExpression(QStringLiteral("\\b(FATAL|ERROR):\\s+")));
    if (line.isEmpty()) continue;
    // Lines are joined into running text, so one without closing punctuation gets a full stop.
    // back() has a character to look at because empty lines were skipped above.
    if (!lines.isEmpty() && !lines.last().back().isPunct()) lines.last() += QLatin1Char('.');
    lines << line;
  }
  // Both texts go in by one arg call, so a %1 within the server's own words is not taken for a
  // place to fill.
  return QStringLiteral("The program cannot connect to the department server: %1\n%2")
      .arg(lines.join(QLatin1Char(' ')),
           advice.isEmpty() ? QStringLiteral("Check that the server is running, that this workstation can reach it and that its "
                                             "password is in ~/.pgpass, then try again.")
                            : advice);
}

// The first test that holds gives the answer, so each later one may count on the earlier: the file
// exists, is plain, is closed to others, is readable. Mode 0640 stops at the third for its group
// bit; 0600 passes. The last text is reached by exclusion, without reading the file's lines.
QString PasswordFileNote(const QString& file) {
  const QString named = qEnvironmentVariableIsEmpty("PGPASSFILE") ? QString() : QStringLiteral(", named by PGPASSFILE");
  struct stat st;
  if (::stat(QFile::encodeName(file).constData(), &st) != 0)
    return QStringLiteral("The password file libpq reads, %1%2, does not exist. Put the server's password in it, readable by its "
                          "owner only, then try again.").arg(file, named);
  if (!S_ISREG(st.st_mode))
    return QStringLiteral("libpq ignored the password file %1%2: it is not a plain file. Put the server's password in a plain "
                          "file, then try again.").arg(file, named);
  // libpq's own rule: a password file others may open is not used
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    return QStringLiteral("libpq ignored the password file %1%2: users other than its owner may read it. Make it its owner's "
                          "alone (chmod 600 %1), then try again.").arg(file, named);
  if (!QFileInfo(file).isReadable())
    return QStringLiteral("libpq cannot read the password file %1%2. Let its owner read it, then try again.").arg(file, named);
  return QStringLiteral("The password file libpq read, %1%2, holds no line for this server, database and user "
                        "(host:port:database:user:password). Add one, then try again.").arg(file, named);
}

QString MissingPermissionText(const QString& role, const QString& serverMessage) {
  return QStringLiteral("The department server refuses the program's role \"%1\" a right it needs: %2. The database's owner "
                        "grants it (the role the database was set up with by kavdell --init-server has every right).")
      .arg(role, serverMessage);
}

namespace {
QString lostServerText(const QString& undone) {
  return QStringLiteral("The connection to the department server was lost: %1, nothing of it was written. Try it again: the "
                        "program connects to the server again by itself once it can be reached.")
      .arg(undone);
}
}  // namespace

QString LostServerText() { return lostServerText(QStringLiteral("what was being saved was not saved")); }

QString LostRevocationText() { return lostServerText(QStringLiteral("what was being revoked was not revoked")); }

// Unlike LostServerText, this must not say that nothing was written: the save may have gone
// through, and repeating it could make it twice.
QString UnknownSaveOutcomeText() {
  return QStringLiteral("The department server did not answer while the save was being completed, and it could not be asked "
                        "whether the save was made. It may have been saved: look it up before you save it again.");
}

// What is not known is left out: an empty address or role, negative seconds, an unset busy. For
// "the row lock", program ward, process 812, 40 seconds and busy false it begins: The row lock is
// held for 40 s by the program "ward" (server process 812), which is not saving.
QString LockHolderText(const LockHolder& h, const QString& doing) {
  QStringList who;
  who << (h.application.isEmpty() ? QStringLiteral("a session") : QStringLiteral("the program \"%1\"").arg(h.application));
  if (!h.address.isEmpty()) who << QStringLiteral("from %1").arg(h.address);
  if (!h.role.isEmpty()) who << QStringLiteral("signed in as %1").arg(h.role);
  who << QStringLiteral("(server process %1)").arg(h.pid);
  const QString held = h.seconds >= 0 ? QStringLiteral(" for %1 s").arg(h.seconds) : QString();
  // busy has three states: unset says nothing, and only a set value is read for one of the two
  // clauses.
  const QString state = !h.busy ? QString()
                        : *h.busy ? QStringLiteral(", which keeps itself busy without ending its work")
                                  : QStringLiteral(", which is not saving");
  const bool saveLock = h.what == QLatin1String(kSaveLock);
  // The caller's own wording in doing goes before both general ones.
  const QString blocked = !doing.isEmpty() ? doing + QStringLiteral(" cannot be made")
                          : saveLock       ? QStringLiteral("nothing can be saved")
                                           : QStringLiteral("the save cannot be made");
  QString what = h.what;
  // The test keeps the first letter from being asked of an empty text.
  if (!what.isEmpty()) what[0] = what[0].toUpper();
  return QStringLiteral("%1 is held%2 by %3%4: %5 until it lets the lock go or the server's administrator ends it.")
      .arg(what, held, who.join(QLatin1Char(' ')), state, blocked);
}

}  // namespace db
