// More demo patients for the patient look-ups: an apostrophe in a name (O'NEIL), an admission
// billed while still confined, one already cleared for discharge by the department, visits
// open, closed, billed and old, and the discharge notices of the station.
#include <QDateTime>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {


// The numbers carry on from the seed in patients.cpp, which ends at patient 100242, admission
// 240108 and visit 56006B. They must stay distinct from those, because unique indexes cover
// HospNum and each IdNum.
void seed(db::Connection& conn) {
  struct Person {
    const char *hospNum, *last, *first, *middle, *sex, *birth, *civil, *street, *barangay, *zip, *town, *province;
  };
  // Civil status is given as digits here and as letters in patients.cpp, so both forms that
  // patientsql::CivilStatusCode accepts are present: '1' passes through unchanged, while 'S'
  // becomes '1'.
  const Person people[] = {
      {"100243", "O'NEIL", "PATRICK", "MURPHY", "M", "1980-03-17", "1", "3 Acacia Lane", "Brgy. Bel-Air", "1209", "MAKATI CITY", "METRO MANILA"},
      {"100244", "DELA PAZ", "GLORIA", "RIVERA", "F", "1966-08-05", "2", "27 Kamias Rd.", "Brgy. Pinyahan", "1109", "QUEZON CITY", "METRO MANILA"},
      {"100245", "RAMOS", "ELENA", "TORRES", "F", "1954-12-01", "3", "101 Rizal St.", "Poblacion", "4027", "CALAMBA", "LAGUNA"},
  };
  for (const Person& p : people)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, "
                                "CivilStatus, HouseStreet, Barangay, ZipCode, Town, Province, SeniorCitizen) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, 0)"),
        p.hospNum, p.last, p.first, p.middle, p.sex, p.birth, p.civil, p.street, p.barangay, p.zip, p.town, p.province));

  // Read once, so that all dates below count back from the same day even if midnight passes during
  // the seed.
  const QDateTime now = clk::serverNow();
  // Counts calendar days, then sets a fixed time: on 15 June, daysAgo(7, 10) is 8 June at 10:15.
  auto daysAgo = [&](int days, int hour) { return QDateTime(now.date().addDays(-days), QTime(hour, 15)); };

  struct Admission {
    const char *idNum, *hospNum;
    int admittedDaysAgo, billedDaysAgo;  // -1: not billed
    const char *room, *account, *doctor;
    int cashBasis;
  };
  // An account equal to the patient's own hospital number, as for 240111, means he pays himself;
  // the C codes are company accounts. 240110 is the one billed while still confined.
  const Admission admissions[] = {
      {"240109", "100243", 2, -1, "305", "C0101", "D0102", 0},
      {"240110", "100244", 7, 0, "401", "C0301", "D0101", 0},
      {"240111", "100245", 9, -1, "201", "100245", "D0104", 1},
  };
  for (const Admission& a : admissions) {
    // DcrDate is a literal NULL, which keeps all three in the house. %6 is used twice, so
    // AccountNum and AccountNum1 start out equal. A billing day of -1 passes an empty QDateTime in
    // place of a date.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID, "
                                "AccountNum, AccountNum1, DoctorID1, LateCharges, Weight, Height) "
                                "VALUES (%1, %2, %3, NULL, %4, %5, %6, %6, %7, 1, 65, 165)"),
        a.idNum, a.hospNum, daysAgo(a.admittedDaysAgo, 10), a.billedDaysAgo < 0 ? QDateTime() : daysAgo(a.billedDaysAgo, 8), a.room, a.account, a.doctor));
    // The extension row shares the admission's IdNum. Only the cash-basis flag varies; the NULL
    // type and zero flags make these ordinary admissions, neither special, sponsored nor charity.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, AdmissionTypeID, SpecialPatient, Askcashbasis, okeykvd, okeycs) "
                                "VALUES (%1, NULL, 0, %2, 0, 0)"),
        a.idNum, a.cashBasis));
  }

  struct Visit {
    const char *idNum, *hospNum;
    int visitedDaysAgo, dischargedDaysAgo, billedDaysAgo;  // -1: not yet
    const char* account;
  };
  // The three states a look-up must tell apart: 56007B is open and unbilled, 56008B is open but
  // billed today, and 56009B was seen, billed and discharged on one day twenty days ago.
  const Visit visits[] = {
      {"56007B", "100243", 0, -1, -1, "C0202"},
      {"56008B", "100244", 1, -1, 0, "100244"},
      {"56009B", "100245", 20, 20, 20, "C0102"},
  };
  for (const Visit& v : visits) {
    // The -1 must be caught before daysAgo, which would subtract minus one day and return
    // tomorrow.
    auto at = [&](int days, int hour) { return days < 0 ? QDateTime() : daysAgo(days, hour); };
    // HosPlan, ERNum and OPDStatus are not listed and stay NULL, so these visits belong to no
    // hospital plan and are not revoked.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, AccountNum, "
                                "Corvida, DoctorID1, LateCharges) VALUES (%1, %2, %3, %4, %5, %6, 0, 'D0102', 1)"),
        v.idNum, v.hospNum, at(v.visitedDaysAgo, 9), at(v.dischargedDaysAgo, 16), at(v.billedDaysAgo, 15), v.account));
    // Repeats the visit's account, so the visit and its extension row agree.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient2 (IdNum, AccountNum, AskCashbasis) VALUES (%1, %2, 0)"),
        v.idNum, v.account));
  }

  // The station has ordered two patients home; the department has cleared one of them.
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, OrderedDate, DischargeNurse, "
                              "Remarks, PAClearDate, PAClearBy) VALUES ('240111', '100245', %1, %1, 'RN CORAZON LUNA', "
                              "'MAY GO HOME', %2, '1001')"),
        now.addSecs(-5 * 3600), now.addSecs(-4 * 3600)));
  // The notice still waiting for the department: PAClearDate is NULL and PAClearBy is left unset,
  // where the one above was cleared an hour after it was given, by employee 1001 of the seeded
  // users. Admission 240102 comes from the seed in patients.cpp, so its numbers must match that
  // row.
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, OrderedDate, DischargeNurse, "
                              "Remarks, PAClearDate) VALUES ('240102', '100232', %1, %1, 'RN JOSEFINA BAYANI', 'MAY GO HOME', NULL)"),
        now.addSecs(-2 * 3600)));
}
KAVDELL_SEED(40, "more patients: O'NEIL, a billed admission, a cleared one, and discharge notices", seed);

}  // namespace
