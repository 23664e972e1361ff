// The admitting section's census: the census procedures take a day and prepare the rows the
// census reports print. Kind 'S' (census by station) holds the in-patients in the house at the end
// of the day; kind 'A' (all-patient census) holds them too, with the out-patients seen that day.
#include <QDateTime>

#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/translator.h"
#include "platform/db/statement.h"

// A row is one patient on one census day under one kind. Name, age and company are copied in, so
// later changes to the master tables show only after the day is prepared again.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbAdmCensus (
    CensusDate datetime NOT NULL, CensusKind varchar(1) NOT NULL, PatientType varchar(1), StationID varchar(10),
    RoomID varchar(10), IdNum varchar(10), HospNum varchar(10), PatientName varchar(160), Sex varchar(1), Age int,
    AdmDate datetime, Account varchar(100), DoctorID varchar(10)))");
// Serves the DELETE in prepare, which selects by exactly these two columns.
KAVDELL_SCHEMA("CREATE INDEX ixAdmCensus_Day ON PATIENT_DATA..tbAdmCensus (CensusDate, CensusKind)");

namespace {

// Arguments: the day (any date text), a station ('' for every station).
void prepare(db::Connection& conn, const db::Args& a, const QString& kind) {
  const auto day = db::ParseDateText(a.text(0));
  if (!day) throw db::DbError(QStringLiteral("The census day '%1' is not a date").arg(a.text(0)));
  // Midnight at the start of the day; any time in the argument is dropped. Ages are counted at
  // this moment: for a birth date of 1961-03-14 and a census on 2024-03-10, DATEDIFF gives 63, the
  // 2024 birthday is still ahead, so the age is 62. From 2024-03-14 on it is 63.
  const db::SqlValue from(db::StorageText(day->date().startOfDay()));
  // The exclusive end of the day. Comparing with the next midnight takes in 23:59:59 and fractions
  // of a second without naming a last moment.
  const db::SqlValue to(db::StorageText(day->date().addDays(1).startOfDay()));
  const QString station = a.text(1).trimmed();
  // With no station the filter is empty text and %6 vanishes. With one, the test on R also drops
  // patients whose room has no station, since NULL equals nothing; they appear as NO STATION only
  // when all stations are asked for.
  const db::SqlText stationFilter = station.isEmpty() ? db::SqlText() : db::Sql(u" AND R.StationID = %1", station);
  // Completed years on the census day.
  const db::SqlText age = db::Sql(u"DATEDIFF(year, M.BirthDate, %1) - CASE WHEN DATEADD(year, DATEDIFF(year, M.BirthDate, %1), "
                                  u"M.BirthDate) > %1 THEN 1 ELSE 0 END",
                                  from);
  // Each part needs its isnull, because one NULL would make the whole concatenation NULL. This is
  // an expression over columns, so it enters the statements as SqlText and not as a quoted value.
  const QString name = QStringLiteral("isnull(M.LastName, '') + ', ' + isnull(M.FirstName, '') + ' ' + isnull(M.MiddleName, '')");

  // Clears the day and kind whatever the station, so repeated runs do not double the rows. The
  // table therefore holds the last run only: preparing one station replaces an earlier set for all
  // of them.
  conn.Execute(db::Sql(QStringLiteral("DELETE FROM PATIENT_DATA..tbAdmCensus WHERE CensusKind = %1 AND CensusDate = %2"),
        kind, from));
  // In the house means admitted before the day ended and not discharged by then. For 5 March, an
  // admission at 23:00 counts, a discharge at 14:00 that day does not, and a discharge on 6 March
  // does. The left joins keep patients with no master, room or company row.
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmCensus (CensusDate, CensusKind, PatientType, StationID, RoomID, "
                              "IdNum, HospNum, PatientName, Sex, Age, AdmDate, Account, DoctorID) "
                              "SELECT %1, %2, 'I', isnull(R.StationID, 'NO STATION'), P.RoomID, P.IdNum, P.HospNum, %3, M.Sex, %4, "
                              "P.AdmDate, isnull(C.Company, 'PERSONAL'), P.DoctorID1 "
                              "FROM PATIENT_DATA..tbPatient P "
                              "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                              "LEFT JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID "
                              "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = P.AccountNum "
                              "WHERE P.AdmDate < %5 AND (P.DcrDate IS NULL OR P.DcrDate >= %5)%6"),
        from, kind, db::SqlText::Trusted(name), age, to, stationFilter));
  // Out-patients have no room to take a station from, so they are added only to the all-patient
  // census taken without a station.
  if (kind != QLatin1String("A") || !station.isEmpty()) return;
  // Here %1 is both the census date and the lower bound of the visit. The isnull on OPDStatus
  // matters: NULL <> 'R' is not true in SQL, so visits without a status would otherwise be lost.
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmCensus (CensusDate, CensusKind, PatientType, StationID, RoomID, "
                              "IdNum, HospNum, PatientName, Sex, Age, AdmDate, Account, DoctorID) "
                              "SELECT %1, 'A', 'O', 'OPD', 'OPD', V.IdNum, V.HospNum, %2, M.Sex, %3, V.AdmDate, "
                              "isnull(C.Company, 'PERSONAL'), V.DoctorID1 "
                              "FROM PATIENT_DATA..tbOutPatient V "
                              "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = V.HospNum "
                              "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = V.AccountNum "
                              "WHERE V.AdmDate >= %1 AND V.AdmDate < %4 AND isnull(V.OPDStatus, '') <> 'R'"),
        from, db::SqlText::Trusted(name), age, to));
}

// The caller gets an empty result; the prepared rows are left in tbAdmCensus, to be read by day
// and kind.
db::Recordset censusByStation(db::Connection& conn, const db::Args& a) {
  prepare(conn, a, QStringLiteral("S"));
  return db::Recordset();
}
KAVDELL_PROCEDURE("PATIENT_DATA", "sp_adm_censusbystation", censusByStation);

// Kind 'A' rows sit beside the 'S' rows of the same day, and neither run deletes the other's.
db::Recordset censusAllPatients(db::Connection& conn, const db::Args& a) {
  prepare(conn, a, QStringLiteral("A"));
  return db::Recordset();
}
KAVDELL_PROCEDURE("PATIENT_DATA", "sp_adm_censusallpatient", censusAllPatients);

}  // namespace
