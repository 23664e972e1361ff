// The patient look-ups of the cash assessment: regular (out-patient) visits for the look-up class,
// and the department's confined or visiting patients who may pay cash.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

QString doctorName() { return QStringLiteral("isnull(D.LastName, '') + ', ' + isnull(D.FirstName, '')"); }

// Arguments: current-registration flag ('1' open, not revoked visits only; anything else all),
// search by ('0' last name, matched at the start; '1' visit number, whole), text. The visit
// number is the first column; the attending doctor comes last.
db::Recordset regularPatients(db::Connection& conn, const db::Args& a) {
  const bool current = a.text(0).trimmed() == QLatin1String("1");
  const bool byNumber = a.text(1).trimmed() == QLatin1String("1");
  const QString text = a.text(2).trimmed();
  // By name the patients are read in name order and their visits looked up (CROSS JOIN keeps that
  // order of reading), so that neither table is read whole.
  const QString from = byNumber ? QStringLiteral("PATIENT_DATA..tbOutPatient O LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum")
                                : QStringLiteral("PATIENT_DATA..tbMaster M CROSS JOIN PATIENT_DATA..tbOutPatient O");
  db::SqlText where = byNumber ? db::Sql(u"O.IdNum = %1", text)
                               : db::Sql(u"M.LastName LIKE %1 AND O.HospNum = M.HospNum", db::StartsWith(text));
  if (current) where += db::SqlText(u" AND O.DcrDate IS NULL AND isnull(O.OPDStatus, '') <> 'R'");
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT O.IdNum, O.HospNum, M.LastName, M.FirstName, M.MiddleName, O.AdmDate, M.Sex, M.BirthDate, %1 AS Age, "
                     "M.HouseStreet, M.Barangay, M.Town, M.Province, %2 AS CivilStatus, O.DoctorID1 AS DoctorID, %3 AS Doctor "
                     "FROM %4 LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = O.DoctorID1 WHERE %5 ORDER BY %6"),
        patientsql::Age(QStringLiteral("M.BirthDate")), patientsql::CivilStatusCode(QStringLiteral("M.CivilStatus")), db::SqlText::Trusted(QStringLiteral("CASE WHEN D.DoctorID IS NULL THEN '' ELSE %1 END").arg(doctorName())), db::SqlText::Trusted(from), where, db::SqlText::Trusted(byNumber ? QStringLiteral("O.IdNum") : QStringLiteral("M.LastName, M.FirstName, O.AdmDate DESC, O.IdNum"))));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spGlobal_RegularPatients", regularPatients);

// Argument: a last name, matched at the start. The confined patients and the open visits of that
// name, by position: hospital number, admission or visit number, last, first and middle name,
// admission date, attending doctor's code and name.
db::Recordset pulmoCashPatient(db::Connection& conn, const db::Args& a) {
  const QString text = a.text(0).trimmed();
  const db::SqlValue name(text + QLatin1Char('%'));
  const QString columns = db::Sql(QStringLiteral(
      "SELECT M.HospNum, P.IdNum, M.LastName, M.FirstName, M.MiddleName, P.AdmDate, P.DoctorID1 AS DoctorID, "
      "CASE WHEN D.DoctorID IS NULL THEN '' ELSE %1 END AS Doctor "),
        db::SqlText::Trusted(doctorName()));
  // The patients are read in name order and their open stays looked up, so that a screenful
  // reads about what it shows, with or without a name: sorting the open stays by their patients'
  // names would read every open stay first.
  if (conn.engine().dialect() == db::Dialect::Server) {
    // The server sorts a UNION of whole statements before its first row, but looks the parts of a
    // union in the FROM clause up patient by patient (the conditions stay outside it, or each part
    // is planned apart and read whole).
    return conn.Execute(columns + db::Sql(u"FROM PATIENT_DATA..tbMaster M JOIN ("
                                          u"SELECT HospNum, IdNum, AdmDate, DcrDate, DoctorID1, '' AS OPDStatus FROM PATIENT_DATA..tbPatient UNION ALL "
                                          u"SELECT HospNum, IdNum, AdmDate, DcrDate, DoctorID1, OPDStatus FROM PATIENT_DATA..tbOutPatient) P "
                                          u"ON P.HospNum = M.HospNum LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = P.DoctorID1 "
                                          u"WHERE M.LastName LIKE %1 AND P.DcrDate IS NULL AND isnull(P.OPDStatus, '') <> 'R' ORDER BY 3, 4, 6 DESC, 2",
                                          name));
  }
  // The file merges the two parts in the list's order as they are read.
  auto part = [&](const char* stays) {
    return db::Sql(u"FROM PATIENT_DATA..tbMaster M CROSS JOIN %1 P LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = P.DoctorID1 "
                   u"WHERE M.LastName LIKE %2 AND P.HospNum = M.HospNum AND P.DcrDate IS NULL ",
                   db::SqlText::Trusted(QString::fromLatin1(stays)), name);
  };
  return conn.Execute(columns + part("PATIENT_DATA..tbPatient") + QStringLiteral("UNION ALL ") + columns +
                      part("PATIENT_DATA..tbOutPatient") + QStringLiteral("AND isnull(P.OPDStatus, '') <> 'R' ORDER BY 3, 4, 6 DESC, 2"));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Get_PulmoCashPatient", pulmoCashPatient);

}  // namespace
