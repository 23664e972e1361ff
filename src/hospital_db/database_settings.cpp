#include "hospital_db/database_settings.h"

#include <libpq-fe.h>

#include "hospital_db/server_access.h"
#include "platform/db/pg_engine.h"

namespace hospital_db {

namespace {

// The settings whose database value a program session takes over its role's or its client's
// (PgEngine's session start), compared in lower case.
const char kSettingNames[] =
    "'timezone', 'statement_timeout', 'idle_in_transaction_session_timeout', 'idle_session_timeout', 'exit_on_error', "
    "'synchronous_commit'";

// %1 the settings' names, %2 the workstation role. The copy is of the database it was kept on (its
// oid): on any other database (a restore, a copy made with CREATE DATABASE ... TEMPLATE) the kept
// settings that database lacks are set again, each on its own, so that one the owner may not set
// (a superuser's) stops neither the others nor the set-up.
const char kKeepSql[] = R"SQL(
CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_databasesettings (
    name text PRIMARY KEY, value text NOT NULL, keptfrom oid NOT NULL, keptat timestamptz NOT NULL DEFAULT clock_timestamp());
REVOKE ALL ON clinical_area.tbkvd_databasesettings FROM PUBLIC, %2;
CREATE OR REPLACE FUNCTION clinical_area.kvd_keep_database_settings() RETURNS TABLE (setting text, setvalue text, refused text)
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  here oid := (SELECT oid FROM pg_database WHERE datname = current_database());
  k record;
BEGIN
  FOR k IN SELECT s.name, s.value FROM clinical_area.tbkvd_databasesettings s
            WHERE s.keptfrom <> here AND lower(s.name) IN (%1)
              AND NOT EXISTS (SELECT FROM pg_db_role_setting d, unnest(d.setconfig) c WHERE d.setrole = 0 AND d.setdatabase = here
                                AND lower(split_part(c, '=', 1)) = lower(s.name))
            ORDER BY lower(s.name) LOOP
    setting := k.name;
    setvalue := k.value;
    refused := NULL;
    BEGIN
      EXECUTE format('ALTER DATABASE %I SET %I = %L', current_database(), k.name, k.value);
    EXCEPTION WHEN OTHERS THEN
      refused := SQLERRM;
    END;
    RETURN NEXT;
  END LOOP;
  DELETE FROM clinical_area.tbkvd_databasesettings;
  INSERT INTO clinical_area.tbkvd_databasesettings (name, value, keptfrom)
  SELECT split_part(c, '=', 1), substr(c, strpos(c, '=') + 1), here FROM pg_db_role_setting d, unnest(d.setconfig) c
   WHERE d.setrole = 0 AND d.setdatabase = here AND lower(split_part(c, '=', 1)) IN (%1);
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_keep_database_settings() FROM PUBLIC
)SQL";

}  // namespace

QStringList KeepDatabaseSettings(db::Connection& conn) {
  conn.ExecEngine(QString::fromLatin1(kKeepSql).arg(QLatin1String(kSettingNames), QLatin1String(kWorkstationRole)));
  PGconn* pg = db::ServerHandle(conn.engine());
  if (!pg) return {};
  PGresult* r = PQexec(pg, (QByteArray("SELECT setting, setvalue, refused, quote_ident(current_database()) FROM ") + kKeepDatabaseSettings + "()").constData());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    throw db::DbError(error, QStringLiteral("the database's own settings"));
  }
  QStringList set, notes;
  for (int i = 0; i < PQntuples(r); ++i) {
    const QString name = QString::fromUtf8(PQgetvalue(r, i, 0)), value = QString::fromUtf8(PQgetvalue(r, i, 1));
    if (PQgetisnull(r, i, 2)) {
      set << QStringLiteral("%1 = %2").arg(name, value);
      continue;
    }
    notes << QStringLiteral("The setting %1 = %2 of the database this one was copied from could not be set again: %3 Set it as the "
                            "server's administrator once it can be: sudo -u postgres psql -c \"ALTER DATABASE %4 SET %1 = '%5'\"")
                 .arg(name, value, QString::fromUtf8(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 3)),
                      QString(value).replace(QLatin1Char('\''), QLatin1String("''")));
  }
  PQclear(r);
  if (!set.isEmpty())
    notes.prepend(QStringLiteral("The database is a copy of another (a restore), and a copy does not carry the database's own settings: "
                                 "those the program relies on are set again as the database it was copied from had them: %1.")
                      .arg(set.join(QStringLiteral(", "))));
  return notes;
}

}  // namespace hospital_db
