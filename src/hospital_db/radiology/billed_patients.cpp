// The patients whose bill has been run (late charges go to them): admissions and out-patient
// visits with a billing date, and a few such patients for the demo hospital.
#include <QDateTime>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: a last name, matched at the start, or a whole admission or visit number. By position:
// hospital number, admission or visit number, last, first and middle name, room, admission
// date, discharge date, billing date; then, for the entry forms' headers, the attending doctor,
// age, sex and birth date. An empty text lists nobody: the list is not a census.
db::Recordset billedPatients(db::Connection& conn, const db::Args& a) {
  const QString text = a.text(0).trimmed();
  const db::SqlValue name(text + QLatin1Char('%'));
  const db::SqlValue number(text);
  const db::SqlText admissions(u"PATIENT_DATA..tbPatient");
  const db::SqlText visits(u"PATIENT_DATA..tbOutPatient");
  // Ties of name and admission date in the order of their numbers, the same on every engine.
  const db::SqlText order(u"ORDER BY 3, 4, 7 DESC, 2");
  const db::SqlText more(
      u", P.DoctorID1 AS DoctorID, Clinical_Area.dbo.fn_ComputeAge(M.BirthDate, getdate()) AS Age, M.Sex, M.BirthDate ");
  const db::SqlText admission =
      db::SqlText(u"SELECT M.HospNum, P.IdNum, M.LastName, M.FirstName, M.MiddleName, P.RoomID, P.AdmDate, P.DcrDate, P.BillingDate") + more;
  auto numbered = [&] {
    db::FetchLater atOnce(conn, 0);  // one row: no cursor for it
    return conn.Execute(db::Sql(u"SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE IdNum = %3 AND BillingDate IS NOT NULL) "
                                u"OR EXISTS (SELECT 1 FROM %2 WHERE IdNum = %3 AND BillingDate IS NOT NULL) THEN 1 ELSE 0 END AS Numbered",
                                admissions, visits, number))["Numbered"].Value().toInt() == 1;
  };
  if (conn.engine().dialect() == db::Dialect::Server && !numbered()) {
    // A name (no billed stay has this number). The server sorts a UNION of whole statements
    // before it gives its first row, but looks the parts of a union in the FROM clause up by
    // hospital number patient by patient: the patients of the name are read in name order, and it
    // stops at the screenful asked for. (The billing condition stays outside the union: a part
    // with a condition of its own is planned apart, and read whole.) The file engine reads such a
    // union whole before any look-up, hence the shape below for it.
    return conn.Execute(db::Sql(u"%1FROM PATIENT_DATA..tbMaster M JOIN ("
                                u"SELECT HospNum, IdNum, RoomID, AdmDate, DcrDate, BillingDate, DoctorID1 FROM %2 UNION ALL "
                                u"SELECT HospNum, IdNum, 'OPD', AdmDate, DcrDate, BillingDate, DoctorID1 FROM %3) P ON P.HospNum = M.HospNum "
                                u"WHERE %4 <> '' AND M.LastName LIKE %5 AND P.BillingDate IS NOT NULL %6",
                                admission, admissions, visits, number, name, order));
  }
  const db::SqlText visit =
      db::SqlText(u"SELECT M.HospNum, P.IdNum, M.LastName, M.FirstName, M.MiddleName, 'OPD' AS RoomID, P.AdmDate, P.DcrDate, P.BillingDate") + more;
  // By name the patients are read in name order and their admissions looked up by hospital
  // number; by number the one admission or visit is read by its key. The four parts are merged in
  // the list's order as they are read, so that a common surname shows its first rows before the
  // last are read: a name is never a number, so no row comes twice.
  const auto byName = u"FROM PATIENT_DATA..tbMaster M CROSS JOIN %1 P "
                      u"WHERE %2 <> '' AND M.LastName LIKE %3 AND P.HospNum = M.HospNum AND P.BillingDate IS NOT NULL ";
  const auto byNumber = u"FROM %1 P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                        u"WHERE P.IdNum = %2 AND P.BillingDate IS NOT NULL ";
  return conn.Execute(db::Sql(u"%1%2UNION ALL %3%4UNION ALL %1%5UNION ALL %3%6%7", admission,
                              db::Sql(byName, admissions, number, name), visit, db::Sql(byName, visits, number, name),
                              db::Sql(byNumber, admissions, number), db::Sql(byNumber, visits, number), order));
}
KAVDELL_READING_PROCEDURE("RADIOLOGY", "spGlobal_BilledPatients", billedPatients);

// Billed admissions for late charges: a health-plan patient in the HMO wing, an account the
// credit office has closed, and a sponsored (Corvida) patient; the billed visit 56008B stays open.
void seed(db::Connection& conn) {
  const QDateTime now = clk::serverNow();
  auto daysAgo = [&](int days, int hour) { return QDateTime(now.date().addDays(-days), QTime(hour, 0)); };
  struct Admission {
    const char *idNum, *hospNum, *room, *account, *admissionType;
    int lateCharges;
  };
  const Admission admissions[] = {
      {"240120", "100243", "501", "C0101", nullptr, 1},
      {"240121", "100244", "305", "100244", nullptr, 0},
      {"240122", "100245", "201", "100245", "QZ", 1},
  };
  for (const Admission& a : admissions) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID, "
                                "AccountNum, AccountNum1, DoctorID1, LateCharges, Weight, Height) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %7, 'D0101', %8, 60, 160)"),
        a.idNum, a.hospNum, daysAgo(30, 9), daysAgo(25, 15), daysAgo(25, 16), a.room, a.account, a.lateCharges));
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, AdmissionTypeID, SpecialPatient, Askcashbasis, okeykvd, okeycs) "
                                "VALUES (%1, %2, 0, 0, 0, 0)"),
        a.idNum, a.admissionType));
  }
}
KAVDELL_SEED(45, "billed admissions for late charges: an HMO patient, a closed account, a Corvida patient", seed);

}  // namespace
