#include "platform/db/pg/server_functions.h"

#include <libpq-fe.h>

#include <QFile>

#include "platform/db/translator.h"

namespace db::pg {

QString ServerFunctionsSql() {
  QFile f(QStringLiteral(":/db/pg/server_functions.sql"));
  if (!f.open(QIODevice::ReadOnly)) qFatal("server_functions.sql is not built into the program");
  return QString::fromUtf8(f.readAll());
}

void InstallServerFunctions(pg_conn* conn) {
  // One simple-protocol text runs as one transaction: a failure leaves the server as it was.
  const QByteArray sql = ("SET LOCAL client_min_messages = warning;\n" + ServerFunctionsSql()).toUtf8();
  PGresult* r = PQexec(conn, sql.constData());
  const ExecStatusType status = PQresultStatus(r);
  const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError(error);
}

}  // namespace db::pg
