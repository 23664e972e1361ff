// The patient master (one row per hospital number), in-patient admissions (numeric IdNum) with
// their extension rows, and out-patient visits (IdNum ending in "B") with theirs.
#include <QDateTime>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbMaster (
    HospNum varchar(10) NOT NULL, LastName varchar(50), FirstName varchar(50), MiddleName varchar(50),
    Sex varchar(1), BirthDate datetime, CivilStatus varchar(1), HouseStreet varchar(100), Barangay varchar(60),
    ZipCode varchar(10), Town varchar(60), Province varchar(60), SeniorCitizen bit))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixMaster_HospNum ON PATIENT_DATA..tbMaster (HospNum)");
// Each patient's name by his number in byte order: the lists of the patients in the house look up
// every one of them by number, without a case-blind comparison and without reading his row.
KAVDELL_SCHEMA("CREATE INDEX ixMaster_HospNumName ON PATIENT_DATA..tbMaster (HospNum COLLATE Latin1_General_BIN, LastName, FirstName, MiddleName)");
// Names in order, each with its patient: a search by the start of a name finds the patients'
// visits and requests without reading the patients it does not show.
KAVDELL_SCHEMA("CREATE INDEX ixMaster_NamePatient ON PATIENT_DATA..tbMaster (LastName, FirstName, HospNum)");
// It replaced the index of names alone, which a database made before it still holds.
KAVDELL_SCHEMA("DROP INDEX ixMaster_Name ON PATIENT_DATA..tbMaster");

KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbPatient (
    IdNum varchar(10) NOT NULL, HospNum varchar(10), AdmDate datetime, DcrDate datetime, BillingDate datetime,
    RoomID varchar(10), AccountNum varchar(20), AccountNum1 varchar(20), DoctorID1 varchar(10),
    PHICNum varchar(20), LateCharges bit, Weight float, Height float))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPatient_IdNum ON PATIENT_DATA..tbPatient (IdNum)");
// A patient's admissions, and the open one among them without reading the others.
KAVDELL_SCHEMA("CREATE INDEX ixPatient_HospNumOpen ON PATIENT_DATA..tbPatient (HospNum, DcrDate)");
// It replaced the index of hospital numbers alone, which a database made before it still holds.
KAVDELL_SCHEMA("DROP INDEX ixPatient_HospNum ON PATIENT_DATA..tbPatient");
// The patients in the house (no discharge date) and the census of a day.
KAVDELL_SCHEMA("CREATE INDEX ixPatient_DcrDate ON PATIENT_DATA..tbPatient (DcrDate)");

// Admission extension: AdmissionTypeID "9" special admission, "QZ" sponsored (Corvida) patient;
// SpecialPatient marks a service (charity) patient; the cash-basis and red-tag flags of the account.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbPatient2 (
    IdNum varchar(10) NOT NULL, AdmissionTypeID varchar(5), SpecialPatient int, Askcashbasis bit,
    okeykvd int, okeycs int))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPatient2_IdNum ON PATIENT_DATA..tbPatient2 (IdNum)");

// HosPlan "C" or "I" marks a visit under a hospital plan; OPDStatus "R" a revoked registration.
KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbOutPatient (
    IdNum varchar(10) NOT NULL, HospNum varchar(10), AdmDate datetime, DcrDate datetime, BillingDate datetime,
    AccountNum varchar(20), HosPlan varchar(1), Corvida bit, ERNum varchar(10), OPDStatus varchar(1),
    DoctorID1 varchar(10), PHICNum varchar(20), LateCharges bit))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixOutPatient_IdNum ON PATIENT_DATA..tbOutPatient (IdNum)");
// A patient's visits, and the open ones among them without reading the others.
KAVDELL_SCHEMA("CREATE INDEX ixOutPatient_HospNumOpen ON PATIENT_DATA..tbOutPatient (HospNum, DcrDate)");
// The visits of a day, and the visits not closed yet.
KAVDELL_SCHEMA("CREATE INDEX ixOutPatient_AdmDate ON PATIENT_DATA..tbOutPatient (AdmDate)");
// Holding what the station's search shows, so the open visits are read from it alone.
KAVDELL_SCHEMA("CREATE INDEX ixOutPatient_Open ON PATIENT_DATA..tbOutPatient (DcrDate, HospNum, IdNum, AdmDate, BillingDate)");
// A patient's open visit looked up from a name search, in an index that holds the open visits alone,
// their numbers in byte order: small beside all the visits and probed without a case-blind
// comparison, so that the thousands of look-ups before a screenful of names stay cheap on the server.
KAVDELL_SCHEMA("CREATE INDEX ixOutPatient_OpenHospNumBin ON PATIENT_DATA..tbOutPatient (HospNum COLLATE Latin1_General_BIN) WHERE DcrDate IS NULL");
// It replaced the case-blind index of the open visits, which a database made before it still holds.
KAVDELL_SCHEMA("DROP INDEX ixOutPatient_OpenHospNum ON PATIENT_DATA..tbOutPatient");

KAVDELL_SCHEMA(R"(CREATE TABLE PATIENT_DATA..tbOutPatient2 (
    IdNum varchar(10) NOT NULL, AccountNum varchar(20), AskCashbasis bit))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixOutPatient2_IdNum ON PATIENT_DATA..tbOutPatient2 (IdNum)");

namespace {


void seed(db::Connection& conn) {
  struct Person {
    const char *hospNum, *last, *first, *middle, *sex, *birth, *civil, *street, *barangay, *zip, *town, *province;
    int senior;
  };
  const Person people[] = {
      {"100231", "DELA CRUZ", "JUAN", "SANTOS", "M", "1961-03-14", "M", "12 Mabini St.", "Brgy. San Roque", "1109", "Quezon City", "Metro Manila", 1},
      {"100232", "D'ANGELO", "MARIA LOURDES", "REYES", "F", "1978-11-02", "M", "45 Jupiter St.", "Bel-Air", "1209", "Makati City", "Metro Manila", 0},
      {"100233", "SANTOS", "ROBERTO", "GARCIA", "M", "1950-07-21", "W", "8 Rizal Ave.", "Poblacion", "3000", "Malolos", "Bulacan", 1},
      {"100234", "O'CAMPO", "TERESITA", "BAUTISTA", "F", "1985-05-30", "S", "233 Del Pilar St.", "Brgy. Malate", "1004", "Manila", "Metro Manila", 0},
      {"100235", "REYES", "ANTONIO", "MENDOZA", "M", "1947-01-09", "M", "17 Burgos St.", "Brgy. Dolores", "2000", "San Fernando", "Pampanga", 1},
      {"100236", "VILLANUEVA", "CARMELITA", "DIZON", "F", "1969-09-18", "M", "5 Magsaysay Blvd.", "Brgy. Sta. Mesa", "1016", "Manila", "Metro Manila", 0},
      {"100237", "MENDOZA", "PEDRO", "LACSON", "M", "1990-12-31", "S", "71 Luna St.", "Brgy. Poblacion", "4027", "Calamba", "Laguna", 0},
      {"100238", "BAUTISTA", "ANA MARIE", "CRUZ", "F", "2001-02-14", "S", "Purok 3", "Brgy. Bagong Silang", "1428", "Caloocan City", "Metro Manila", 0},
      {"100239", "TAN", "WILLIAM", "CHUA", "M", "1958-08-08", "M", "88 Ongpin St.", "Binondo", "1006", "Manila", "Metro Manila", 1},
      {"100240", "AQUINO", "LIZA", "MARCELO", "F", "1995-04-27", "S", "14 Sampaguita St.", "Brgy. Pinagbuhatan", "1602", "Pasig City", "Metro Manila", 0},
      {"100241", "GONZALES", "RAMON", "PASCUAL", "M", "1972-06-03", "M", "Blk 4 Lot 9", "Brgy. Molino III", "4102", "Bacoor", "Cavite", 0},
      {"100242", "FERNANDEZ", "ROSARIO", "DE GUZMAN", "F", "1939-10-12", "W", "22 Aguinaldo Hwy.", "Brgy. Zapote", "4102", "Bacoor", "Cavite", 1},
  };
  for (const Person& p : people) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, "
                                "CivilStatus, HouseStreet, Barangay, ZipCode, Town, Province, SeniorCitizen) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13)"),
        p.hospNum, p.last, p.first, p.middle, p.sex, p.birth, p.civil, p.street, p.barangay, p.zip, p.town, p.province, p.senior));
  }

  const QDateTime now = clk::serverNow();
  // Today's rows are an hour old; earlier ones fall in the morning or afternoon of their day.
  auto daysAgo = [&](int days, int hour) {
    return days == 0 ? now.addSecs(-3600) : QDateTime(now.date().addDays(-days), QTime(hour, 30));
  };

  struct Admission {
    const char *idNum, *hospNum;
    int admittedDaysAgo;
    int dischargedDaysAgo;  // -1: still confined
    const char *room, *account, *doctor, *phic;
    const char *admissionType;
    int special, cashBasis, okeykvd;
  };
  const Admission admissions[] = {
      {"240101", "100231", 3, -1, "305", "100231", "D0101", "190512345678", nullptr, 0, 0, 0},
      {"240102", "100232", 2, -1, "401", "C0101", "D0102", "190587654321", nullptr, 0, 0, 0},
      {"240103", "100233", 6, -1, "ICU-1", "VA", "D0103", nullptr, "9", 0, 0, 0},
      {"240104", "100237", 1, -1, "201", "100237", "D0101", nullptr, "QZ", 0, 0, 0},
      {"240105", "100238", 4, -1, "103", "100238", "D0104", "190511122233", nullptr, 1, 0, 0},
      {"240106", "100239", 2, -1, "402", "C0301", "D0102", nullptr, nullptr, 0, 0, 0},
      {"240107", "100241", 5, -1, "102", "C0201", "D0105", nullptr, nullptr, 0, 1, 0},
      {"240108", "100242", 1, -1, "NICU-1", "100242", "D0103", "190599988877", nullptr, 0, 0, 1},
      {"240090", "100236", 40, 33, "201", "100236", "D0104", nullptr, nullptr, 0, 0, 0},
  };
  for (const Admission& a : admissions) {
    const QDateTime admitted = daysAgo(a.admittedDaysAgo, 9);
    const QDateTime discharged = a.dischargedDaysAgo < 0 ? QDateTime() : daysAgo(a.dischargedDaysAgo, 14);
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID, "
                                "AccountNum, AccountNum1, DoctorID1, PHICNum, LateCharges, Weight, Height) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 1, 60, 160)"),
        a.idNum, a.hospNum, admitted, discharged, discharged, a.room, a.account, a.account, a.doctor, a.phic));
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, AdmissionTypeID, SpecialPatient, Askcashbasis, okeykvd, okeycs) "
                                "VALUES (%1, %2, %3, %4, %5, 0)"),
        a.idNum, a.admissionType, a.special, a.cashBasis, a.okeykvd));
  }

  struct Visit {
    const char *idNum, *hospNum;
    int visitedDaysAgo, dischargedDaysAgo;
    const char *account, *plan;
    int corvida;
    const char *erNum, *status, *doctor, *phic;
  };
  const Visit visits[] = {
      {"56001B", "100234", 0, -1, "C0202", "C", 0, nullptr, nullptr, "D0102", nullptr},
      {"56002B", "100235", 0, -1, "100235", nullptr, 0, nullptr, nullptr, "D0101", "190533344455"},
      {"56003B", "100236", 1, -1, "100236", "I", 0, "ER-2031", nullptr, "D0104", nullptr},
      {"56004B", "100240", 0, -1, "C0102", nullptr, 0, nullptr, nullptr, "D0105", nullptr},
      {"56005B", "100241", 12, 12, "C0201", nullptr, 0, nullptr, nullptr, "D0105", nullptr},
      {"56006B", "100232", 3, -1, "100232", nullptr, 1, nullptr, "R", "D0102", nullptr},
  };
  for (const Visit& v : visits) {
    const QDateTime visited = daysAgo(v.visitedDaysAgo, 8);
    const QDateTime discharged = v.dischargedDaysAgo < 0 ? QDateTime() : daysAgo(v.dischargedDaysAgo, 17);
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, AccountNum, "
                                "HosPlan, Corvida, ERNum, OPDStatus, DoctorID1, PHICNum, LateCharges) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, 1)"),
        v.idNum, v.hospNum, visited, discharged, discharged, v.account, v.plan, v.corvida, v.erNum, v.status, v.doctor, v.phic));
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient2 (IdNum, AccountNum, AskCashbasis) VALUES (%1, %2, 0)"),
        v.idNum, v.account));
  }
}
KAVDELL_SEED(30, "patients, admissions and out-patient visits", seed);

}  // namespace
