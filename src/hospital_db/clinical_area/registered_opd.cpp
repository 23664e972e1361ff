// Registered out-patient visits as the department's look-ups list them: the registration search
// behind the registered out-patient pick list, and the type-ahead list and full look-up of the
// out-patient displayer.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {


// Arguments: registration filter ('0' current registrations only: open and not revoked; '1' all),
// search type ('0' by last name, '1' by visit number), text (matched at the start). The first
// five columns are the ones the pick list shows.
db::Recordset registeredOpd(db::Connection& conn, const db::Args& a) {
  const bool current = a.text(0).trimmed() != QLatin1String("1");
  const bool byNumber = a.text(1).trimmed() == QLatin1String("1");
  const QString text = a.text(2);
  // By name the patients are read in name order and their visits looked up, so that the first
  // rows come before the last are read (CROSS JOIN keeps that order of reading). Most patients have
  // no current registration: then the names are read from their index alone (N), the rest of a
  // patient's row (M) only for a patient with one. No text typed matches every name without a
  // comparison per name read.
  const QString n = current ? QStringLiteral("N") : QStringLiteral("M");
  const QString from = byNumber  ? QStringLiteral("PATIENT_DATA..tbOutPatient O LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum")
                       : current ? QStringLiteral("PATIENT_DATA..tbMaster N CROSS JOIN PATIENT_DATA..tbOutPatient O CROSS JOIN PATIENT_DATA..tbMaster M")
                                 : QStringLiteral("PATIENT_DATA..tbMaster M CROSS JOIN PATIENT_DATA..tbOutPatient O");
  const db::SqlText name = text.trimmed().isEmpty() ? db::Sql(u"%1.LastName IS NOT NULL", db::SqlText::Trusted(n))
                                                    : db::Sql(u"%1.LastName LIKE %2", db::SqlText::Trusted(n), db::StartsWith(text.trimmed()));
  // The current registrations are looked up in the index of open visits, byte for byte.
  db::SqlText where = byNumber ? db::Sql(u"O.IdNum LIKE %1", db::StartsWith(text.trimmed()))
                      : current ? db::Sql(u"%1 AND O.HospNum = N.HospNum COLLATE Latin1_General_BIN", name)
                                : db::Sql(u"%1 AND O.HospNum = M.HospNum", name);
  if (!byNumber && current) where += db::SqlText(u" AND M.HospNum = N.HospNum");
  // By number the visits are read in number order from the typed start, and only then is a
  // visit's being open checked: the visits never closed pile up over the years, and reading them
  // all first (as the engine would for a plain DcrDate IS NULL) costs more the older the hospital.
  const db::SqlText open = byNumber ? db::SqlText(u"COALESCE(O.DcrDate, O.DcrDate) IS NULL") : db::SqlText(u"O.DcrDate IS NULL");
  if (current) where += db::Sql(u" AND %1 AND isnull(O.OPDStatus, '') <> 'R'", open);
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT O.IdNum AS IDNum, M.LastName, M.FirstName, M.MiddleName, O.AdmDate, O.HospNum, O.AccountNum, "
                     "%1 AS Company, O.DcrDate, O.BillingDate, %2 AS CivilStatus, M.Sex, M.BirthDate, %3 AS Age, "
                     "M.HouseStreet, M.Barangay, M.Town, M.Province "
                     "FROM %6 LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = O.AccountNum WHERE %4 ORDER BY %5"),
        patientsql::Company(QStringLiteral("O.AccountNum"), QStringLiteral("O.HospNum"), QStringLiteral("C.Company")), patientsql::CivilStatusCode(QStringLiteral("M.CivilStatus")), patientsql::Age(QStringLiteral("M.BirthDate")), where, db::SqlText::Trusted(byNumber ? QStringLiteral("O.IdNum") : n + QStringLiteral(".LastName, ") + n + QStringLiteral(".FirstName, O.AdmDate DESC, O.IdNum")), db::SqlText::Trusted(from)));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spGlobal_RegisteredOPD", registeredOpd);

// Argument: the typed text, matched at the start of the last name or the visit number, or as the
// whole hospital number. Revoked registrations are left out. The visit number is the second
// column.
db::Recordset subRegisteredOpd(db::Connection& conn, const db::Args& a) {
  const QString text = a.text(0).trimmed();
  const QString select =
      db::Sql(QStringLiteral("SELECT %1 AS [Name], O.IdNum AS [Id. Num], O.HospNum AS [Hosp. Num], O.BillingDate AS [Billing Date], "
                     "O.AdmDate AS [Adm. Date] "),
        patientsql::FullName(QStringLiteral("M")));
  const QString order = QStringLiteral(" ORDER BY M.LastName, M.FirstName, O.AdmDate DESC, O.IdNum");
  // What is typed is nearly always a name, which no visit or hospital number matches: then the
  // patients are read in name order and their visits looked up, so that the first rows come
  // before the last are read (CROSS JOIN keeps that order of reading).
  const bool numberMatches =
      !conn.Execute(db::Sql(QStringLiteral("SELECT TOP 1 IdNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum LIKE %1 "
                                   "UNION SELECT TOP 1 IdNum FROM PATIENT_DATA..tbOutPatient WHERE HospNum = %2"),
        db::StartsWith(text), text))
           .Eof();
  if (!numberMatches) {
    return conn.Execute(select +
                        db::Sql(QStringLiteral("FROM PATIENT_DATA..tbMaster M CROSS JOIN PATIENT_DATA..tbOutPatient O "
                                       "WHERE M.LastName LIKE %1 AND O.HospNum = M.HospNum AND isnull(O.OPDStatus, '') <> 'R'"),
        db::StartsWith(text)) +
                        order);
  }
  // one search per index, so that neither the names nor the visits are read whole
  return conn.Execute(select +
                      db::Sql(QStringLiteral("FROM PATIENT_DATA..tbOutPatient O LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum "
                                     "WHERE isnull(O.OPDStatus, '') <> 'R' AND O.IdNum IN ("
                                     "SELECT N.IdNum FROM PATIENT_DATA..tbMaster W JOIN PATIENT_DATA..tbOutPatient N ON N.HospNum = W.HospNum "
                                     "WHERE W.LastName LIKE %1 "
                                     "UNION SELECT IdNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum LIKE %1 "
                                     "UNION SELECT IdNum FROM PATIENT_DATA..tbOutPatient WHERE HospNum = %2)"),
        db::StartsWith(text), text) +
                      order);
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Search_SubRegisteredOPD", subRegisteredOpd);

// Argument: a visit number. The registration with its patient's full name.
db::Recordset fullRegisteredOpd(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT O.IdNum AS IDNum, O.HospNum, O.DcrDate, O.AdmDate, C.Company, O.AccountNum, %1 AS fullname "
                     "FROM PATIENT_DATA..tbOutPatient O LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum "
                     "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = O.AccountNum WHERE O.IdNum = %2"),
        patientsql::FullName(QStringLiteral("M")), a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_Search_FullRegisteredOPD", fullRegisteredOpd);

}  // namespace
