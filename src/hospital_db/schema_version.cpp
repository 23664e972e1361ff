/*
 * Ties a database to the table version this program was built for. Set-up stores the number, and
 * sign-in reads it back and turns a mismatch into a message, where an empty one means no
 * objection. The fingerprint comes from the registered schema texts alone, without a database.
 */
#include "hospital_db/schema_version.h"

#include <QCryptographicHash>
#include <algorithm>

#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"

namespace hospital_db {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbKVD_SchemaVersion (SchemaVersion int NOT NULL, UpdatedOn datetime NULL)");

QString SchemaFingerprint() {
  std::vector<QString> texts = db::Registry::schema();
  // Sorted so that the digest depends on the texts, not on the order the registry returns them in.
  std::sort(texts.begin(), texts.end());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QString& t : texts) {
    hash.addData(t.toUtf8());
    // The separator keeps text boundaries in the digest: without it "AB", "C" would hash like "A",
    // "BC".
    hash.addData(QByteArrayView("\n"));
  }
  return QString::fromLatin1(hash.result().toHex());
}

std::optional<int> RecordedSchemaVersion(db::Connection& conn) {
  if (!conn.Table(db::EngineName(QStringLiteral("CLINICAL_AREA"), QStringLiteral("tbKVD_SchemaVersion")))) return std::nullopt;
  db::Recordset rs = conn.Execute(QStringLiteral("SELECT max(SchemaVersion) AS SchemaVersion FROM Clinical_Area..tbKVD_SchemaVersion"));
  // max() over an empty table still yields one row, holding Null, so Eof() alone would miss that
  // case.
  if (rs.Eof() || rs[QStringLiteral("SchemaVersion")].IsNull()) return std::nullopt;
  return int(rs[QStringLiteral("SchemaVersion")].Value().toLongLong());
}

void RecordSchemaVersion(db::Connection& conn) {
  // Clearing first matters because the reader takes the maximum: an old 12 would outrank a new 11.
  conn.Execute(QStringLiteral("DELETE FROM Clinical_Area..tbKVD_SchemaVersion"));
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_SchemaVersion (SchemaVersion, UpdatedOn) VALUES (%1, getdate())"),
                       kSchemaVersion));
}

QString SchemaVersionRefusal(db::Connection& conn, const QString& uri) {
  const std::optional<int> recorded = RecordedSchemaVersion(conn);
  // An empty optional never equals a number, so an unrecorded version goes on to the refusals.
  if (recorded == kSchemaVersion) return QString();
  const QString run = QStringLiteral("Run: kavdell --init-server %1").arg(uri);
  if (!recorded)
    return QStringLiteral("The department server's database has not been set up for this program (it records no schema "
                          "version); this program needs version %1. %2").arg(QString::number(kSchemaVersion), run);
  // With 11 needed, a recorded 10 gets the set-up command; 12 falls through to the message without
  // it.
  if (*recorded < kSchemaVersion)
    return QStringLiteral("The department server's database is at version %1; this program needs version %2. %3")
        .arg(QString::number(*recorded), QString::number(kSchemaVersion), run);
  return QStringLiteral("The department server's database is at version %1; this program needs version %2. The server has "
                        "been brought up for a newer release of the program: install that release on this workstation.")
      .arg(QString::number(*recorded), QString::number(kSchemaVersion));
}

}  // namespace hospital_db
