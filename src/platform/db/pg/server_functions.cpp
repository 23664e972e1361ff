/*
 * Joins the SQL texts built into the program and runs them on a PostgreSQL connection as a single
 * command string, turning a failed result into a DbError.
 */
#include "platform/db/pg/server_functions.h"

#include <libpq-fe.h>

#include <QFile>

#include "platform/db/translator.h"

namespace db::pg {

QString ServerFunctionsSql() {
  QString sql;
  for (const char* name : {"server_functions.sql", "save_marks.sql"}) {
    QFile f(QStringLiteral(":/db/pg/") + QLatin1String(name));
    // A missing resource is a build fault, so the program ends here instead of installing half the
    // functions.
    if (!f.open(QIODevice::ReadOnly)) qFatal("%s is not built into the program", name);
    sql += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
  }
  return sql;
}

void InstallServerFunctions(pg_conn* conn) {
  // One simple-protocol text runs as one transaction: a failure leaves the server as it was.
  const QByteArray sql = ("SET LOCAL client_min_messages = warning;\n" + ServerFunctionsSql()).toUtf8();
  PGresult* r = PQexec(conn, sql.constData());
  const ExecStatusType status = PQresultStatus(r);
  // The message belongs to the result, so it is copied out before PQclear frees it.
  const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError(error);
}

}  // namespace db::pg
