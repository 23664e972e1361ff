// Walk-in (cash) patients: their own table and number series, apart from admissions and visits,
// and the department procedures that register them.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// The first row is the series: the last number issued, whole and as its numeric part.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbLastWalkInNum (
    lastopd varchar(10), transnum varchar(10)))");

// One row per walk-in patient. Address1 house and street, Address2 barangay, Address3 the town
// and province of ZipCode as text; CivilStatusID "0" child ... "5" divorced.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbCashPatient (
    HospNum varchar(10) NOT NULL, LastName varchar(50), FirstName varchar(50), MiddleName varchar(50),
    Address1 varchar(100), Address2 varchar(60), Address3 varchar(130), ZipCode varchar(10), Sex varchar(1),
    BirthDate datetime, CivilStatusID varchar(1), Age varchar(5), RegisterDate datetime))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCashPatient_HospNum ON PATIENT_DATA..tbCashPatient (HospNum)");
// Names in order, each with its patient: a search by the start of a name reads its matches in the
// list's order, patients of one name by number, without sorting them.
KAVDELL_SCHEMA("CREATE INDEX ixCashPatient_NamePatient ON PATIENT_DATA..tbCashPatient (LastName, FirstName, HospNum)");
// It replaced the index of names alone, which a database made before it still holds.
KAVDELL_SCHEMA("DROP INDEX ixCashPatient_Name ON PATIENT_DATA..tbCashPatient");

namespace {


// Arguments: mode ('0' a new patient, '1' the patient's row rewritten), hospital number, last,
// first and middle name, house and street, barangay, town zip code, sex, birth date ('' none),
// civil status, age. A new patient whose number is taken fails; so does rewriting a row that
// does not exist.
db::Recordset addCashPatient(db::Connection& conn, const db::Args& a) {
  const QString hospNum = a.text(1).trimmed();
  if (hospNum.isEmpty()) throw db::DbError(QStringLiteral("The walk-in patient has no hospital number"));
  const QString zip = a.text(7).trimmed();
  QString address3;
  if (!zip.isEmpty()) {
    db::Recordset town =
        conn.Execute(db::Sql(QStringLiteral("SELECT Town, Province FROM BUILD_FILE..tbCoTown WHERE ZipCode = %1"),
        zip));
    if (!town.Eof()) address3 = town["Town"].Text() + QStringLiteral(", ") + town["Province"].Text();
  }
  const db::SqlValue values[] = {a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), db::TextOrNull(address3), db::TextOrNull(zip),
                                 a.text(8), db::TextOrNull(a.text(9).trimmed()), a.text(10), a.text(11)};
  const char* columns[] = {"LastName", "FirstName", "MiddleName", "Address1",      "Address2", "Address3",
                           "ZipCode",  "Sex",       "BirthDate",  "CivilStatusID", "Age"};
  if (a.text(0).trimmed() == QLatin1String("1")) {
    db::SqlAssignments sets;
    for (int i = 0; i < 11; ++i) sets.add(QString::fromLatin1(columns[i]), values[i]);
    conn.Execute(db::Sql(QStringLiteral("UPDATE PATIENT_DATA..tbCashPatient SET %1 WHERE HospNum = %2"), sets.text(), hospNum));
    if (conn.RecordsAffected() != 1) throw db::DbError(QStringLiteral("Walk-in patient %1 does not exist").arg(hospNum));
    return db::Recordset();
  }
  QStringList names;
  std::vector<db::SqlValue> inserted;
  for (int i = 0; i < 11; ++i) {
    names << QString::fromLatin1(columns[i]);
    inserted.push_back(values[i]);
  }
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbCashPatient (HospNum, %1, RegisterDate) VALUES (%2, %3, getdate())"),
        db::SqlText::Trusted(names.join(QStringLiteral(", "))), hospNum, db::SqlJoin(inserted)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_Pulmoaddcashpatient", addCashPatient);
// The radiology department's registration of the same walk-in file.
KAVDELL_PROCEDURE("RADIOLOGY", "sp_nucaddcashpatient", addCashPatient);

// Arguments: search by ('0' last name, matched at the start; '1' hospital number), text. The
// hospital number comes first: the walk-in update takes it from there.
db::Recordset listWalkIn(db::Connection& conn, const db::Args& a) {
  const bool byNumber = a.text(0).trimmed() == QLatin1String("1");
  const QString text = a.text(1).trimmed();
  const db::SqlText where = byNumber ? db::Sql(u"HospNum = %1", text) : db::Sql(u"LastName LIKE %1", db::StartsWith(text));
  return conn.Execute(db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbCashPatient WHERE %1 "
                                     "ORDER BY LastName, FirstName, HospNum"),
        where));
}
KAVDELL_READING_PROCEDURE("PATIENT_DATA", "spGlobal_ListWalkIn", listWalkIn);

// Argument: the hospital number. The walk-in record as the walk-in update reads it.
db::Recordset loadWalkIn(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName, BirthDate, Age, Sex, CivilStatusID, Address1, "
                                     "Address2, Address3, ZipCode FROM PATIENT_DATA..tbCashPatient WHERE HospNum = %1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("PATIENT_DATA", "spGlobal_LoadWalkIn", loadWalkIn);

// Arguments: hospital number, last, first and middle name, birth date ('' none), age, sex, civil
// status, house and street, barangay, zip code. The town and province follow from the zip code;
// a number that is not in the file fails.
db::Recordset updateWalkIn(db::Connection& conn, const db::Args& a) {
  const int order[] = {0, 1, 2, 3, 8, 9, 10, 6, 4, 7, 5};  // the registration's argument order
  std::vector<QVariant> values{QStringLiteral("1")};
  for (int i : order) values.push_back(a.text(i));
  return addCashPatient(conn, db::Args(std::move(values)));
}
KAVDELL_PROCEDURE("PATIENT_DATA", "spGlobal_UpdateWalkIn", updateWalkIn);

// Arguments: current-registration flag (walk-in patients have no registration: not read), search
// by ('0' last name, matched at the start; '1' hospital number, whole), text. The hospital number
// is the first column.
db::Recordset cashPatients(db::Connection& conn, const db::Args& a) {
  const bool byNumber = a.text(1).trimmed() == QLatin1String("1");
  const QString text = a.text(2).trimmed();
  const db::SqlText where = byNumber ? db::Sql(u"C.HospNum = %1", text) : db::Sql(u"C.LastName LIKE %1", db::StartsWith(text));
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT C.HospNum, C.LastName, C.FirstName, C.MiddleName, C.RegisterDate, C.Sex, C.BirthDate, C.Age, "
                     "C.Address1 AS HouseStreet, C.Address2 AS Barangay, T.Town, T.Province, C.CivilStatusID AS CivilStatus "
                     "FROM PATIENT_DATA..tbCashPatient C LEFT JOIN BUILD_FILE..tbCoTown T ON T.ZipCode = C.ZipCode "
                     "WHERE %1 ORDER BY C.LastName, C.FirstName, C.HospNum"),
        where));
}
KAVDELL_READING_PROCEDURE("RADIOLOGY", "spGlobal_CashPatients", cashPatients);

void seed(db::Connection& conn) {
  struct WalkIn {
    const char *hospNum, *last, *first, *middle, *house, *barangay, *zip, *sex, *birth, *civil, *age;
  };
  const WalkIn walkIns[] = {
      {"W1001", "O'NEIL", "MARGARET", "SANTOS", "9 SAMPAGUITA ST.", "BRGY. SAN ROQUE", "1109", "F", "1988-04-12", "2", "38"},
      {"W1002", "CRUZ", "JOSE", "LIM", "45 P. BURGOS ST.", "POBLACION", "3000", "M", "1975-09-30", "2", "50"},
      {"W1003", "LIM", "ANGELA", "", "12 AGUINALDO HWY.", "BRGY. ZAPOTE", "4102", "F", "2012-01-20", "0", "14"},
  };
  for (const WalkIn& w : walkIns) {
    conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Pulmoaddcashpatient '0', %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11"),
        QString::fromUtf8(w.hospNum), QString::fromUtf8(w.last), QString::fromUtf8(w.first), QString::fromUtf8(w.middle), QString::fromUtf8(w.house), QString::fromUtf8(w.barangay), QString::fromUtf8(w.zip), QString::fromUtf8(w.sex), QString::fromUtf8(w.birth), QString::fromUtf8(w.civil), QString::fromUtf8(w.age)));
  }
  conn.Execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbLastWalkInNum (lastopd, transnum) VALUES ('W1003', '1003')"));
}
// After the towns, whose names the registration copies.
KAVDELL_SEED(41, "walk-in patients and their number series", seed);

}  // namespace
