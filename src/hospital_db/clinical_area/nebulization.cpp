// The nebulization (aerosol therapy) log: the treatments given to a patient, numbered per patient,
// and the respiratory therapists of the patient's three shifts.
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The treatment list shows every column in this order: the form reads the order date second,
// the date and time given fourth and fifth, the medicine and remarks sixth and seventh and the
// counter ninth.
KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbPulmoNebulization (
    IdNum varchar(10) NOT NULL, DateOrder datetime, HospNum varchar(10), DateGiven datetime, TimeGiven varchar(11),
    Medicine varchar(200), Remarks varchar(200), UserID varchar(20), Counter smallint NOT NULL,
    TransDate datetime, UpdatedBy varchar(20), UpdatedDate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoNebulization_Counter ON Clinical_Area..tbPulmoNebulization (IdNum, Counter)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoNebulization_DateOrder ON Clinical_Area..tbPulmoNebulization (IdNum, DateOrder)");

KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbPulmoTherapist (
    Idnum varchar(10) NOT NULL, PulmoTherapist1 varchar(60), PulmoTherapist2 varchar(60), PulmoTherapist3 varchar(60)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoTherapist_IdNum ON Clinical_Area..tbPulmoTherapist (Idnum)");

namespace {

db::SqlValue dateOrNull(const QString& text, const char* what) {
  if (text.trimmed().isEmpty()) return db::Null;
  const auto when = db::ParseDateText(text.trimmed());
  if (!when) throw db::DbError(QStringLiteral("spPulmo_GetNebulization: the %1 '%2' is not a date").arg(QLatin1String(what), text));
  return *when;
}

// Arguments: IdNum, order date, date given, time given, medicine, user, counter, remarks. Writes
// the treatment with that counter, replacing the patient's treatment of the same counter (an
// edit). The date given keeps its day, the time given its time of day ("hh:mm:ss AM").
db::Recordset saveNebulization(db::Connection& conn, const db::Args& a) {
  const QString idNum = a.text(0).trimmed();
  if (idNum.isEmpty()) throw db::DbError(QStringLiteral("spPulmo_GetNebulization: a treatment needs the patient's number"));
  const qlonglong counter = a.integer(6);
  if (counter <= 0 || counter > 32767) throw db::DbError(QStringLiteral("spPulmo_GetNebulization: %1 is not a treatment number").arg(a.text(6)));
  db::SqlValue given = db::Null;
  if (!a.text(2).trimmed().isEmpty()) {
    const auto day = db::ParseDateText(a.text(2).trimmed());
    if (!day) throw db::DbError(QStringLiteral("spPulmo_GetNebulization: the date given '%1' is not a date").arg(a.text(2)));
    given = day->date();
  }
  db::SqlValue time = db::Null;
  if (!a.text(3).trimmed().isEmpty()) {
    const auto at = db::ParseDateText(a.text(3).trimmed());
    if (!at) throw db::DbError(QStringLiteral("spPulmo_GetNebulization: the time given '%1' is not a time").arg(a.text(3)));
    time = at->time().toString(QStringLiteral("hh:mm:ss AP"));
  }
  const db::SqlText key = db::Sql(u"IdNum = %1 AND Counter = %2", idNum, counter);
  const db::SqlValue user(a.text(5));
  if (!conn.Execute(db::Sql(u"SELECT Counter FROM Clinical_Area..tbPulmoNebulization WHERE %1", key)).Eof()) {
    conn.Execute(db::Sql(QStringLiteral("UPDATE Clinical_Area..tbPulmoNebulization SET DateOrder = %1, DateGiven = %2, TimeGiven = %3, "
                                "Medicine = %4, Remarks = %5, UpdatedBy = %6, UpdatedDate = getdate() WHERE %7"),
        dateOrNull(a.text(1), "order date"), given, time, a.text(4), a.text(7), user, key));
    return db::Recordset();
  }
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbPulmoNebulization (IdNum, DateOrder, HospNum, DateGiven, TimeGiven, "
                              "Medicine, Remarks, UserID, Counter, TransDate) VALUES (%1, %2, (SELECT HospNum FROM PATIENT_DATA..tbPatient "
                              "WHERE IdNum = %1 UNION ALL SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %1), %3, %4, %5, "
                              "%6, %7, %8, getdate())"),
        idNum, dateOrNull(a.text(1), "order date"), given, time, a.text(4), a.text(7), user, counter));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "spPulmo_GetNebulization", saveNebulization);

// Arguments: IdNum and the therapists of the three shifts. Keeps one row per patient.
db::Recordset saveTherapists(db::Connection& conn, const db::Args& a) {
  const db::SqlValue idNum(a.text(0).trimmed());
  if (a.text(0).trimmed().isEmpty()) throw db::DbError(QStringLiteral("spPulmo_SavePulmoTherapist: the therapists need the patient's number"));
  if (conn.Execute(db::Sql(QStringLiteral("SELECT Idnum FROM Clinical_Area..tbPulmoTherapist WHERE Idnum = %1"),
        idNum)).Eof()) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO Clinical_Area..tbPulmoTherapist (Idnum, PulmoTherapist1, PulmoTherapist2, PulmoTherapist3) "
                                "VALUES (%1, %2, %3, %4)"),
        idNum, a.text(1), a.text(2), a.text(3)));
  } else {
    conn.Execute(db::Sql(QStringLiteral("UPDATE Clinical_Area..tbPulmoTherapist SET PulmoTherapist1 = %2, PulmoTherapist2 = %3, PulmoTherapist3 = %4 "
                                "WHERE Idnum = %1"),
        idNum, a.text(1), a.text(2), a.text(3)));
  }
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "spPulmo_SavePulmoTherapist", saveTherapists);

}  // namespace
