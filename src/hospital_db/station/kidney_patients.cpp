// The station's patient search by three texts: last name, first name and a number (admission,
// visit or hospital number), each matched at its start.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Arguments: 'A' confined in-patients, 'O' open out-patient visits; last name, first name, number.
db::Recordset getPatient(db::Connection& conn, const db::Args& a) {
  const bool inpatients = a.text(0).trimmed().compare(QLatin1String("O"), Qt::CaseInsensitive) != 0;
  auto startsWith = [&](int i) { return db::StartsWith(a.text(i).trimmed()); };
  const db::SqlText columns = db::Sql(u"SELECT P.HospNum AS [Hospital #], P.IdNum AS [Admission #], %1 AS [Patient Name], "
                                      u"P.AdmDate AS [admission date], P.BillingDate AS [Billing Date] ",
                                      patientsql::FullName(QStringLiteral("M")));
  // The visits never closed pile up over the years, unlike the patients in the house: without a
  // number the patients are read in name order and their open visits looked up (CROSS JOIN keeps
  // that order of reading), so that the first screenful comes before the last rows are read. The
  // names are read from their index alone (N), the name to show (M) only for a patient with an open
  // visit; a box left empty matches every name without a comparison per name read. Both look-ups go
  // by number byte for byte: thousands of names are read for a screenful of open visits.
  if (!inpatients && a.text(3).trimmed().isEmpty()) {
    auto nameIs = [&](const QString& column, int i) {
      const db::SqlText name = db::SqlText::Trusted(QStringLiteral("N.") + column);
      return a.text(i).trimmed().isEmpty() ? db::Sql(u"%1 IS NOT NULL", name) : db::Sql(u"%1 LIKE %2", name, startsWith(i));
    };
    const db::SqlText names = nameIs(QStringLiteral("LastName"), 1), firstNames = nameIs(QStringLiteral("FirstName"), 2);
    if (conn.engine().dialect() == db::Dialect::Server) {
      // The server would reorder the joins by its guess (the name of every patient read looked up
      // before his visit): each look-up is a derived table of the row before it (OFFSET 0 keeps the
      // server from merging it into a join of its choosing), so a patient's visit is sought for
      // each name read and his name only for a visit found.
      return conn.Execute(db::Sql(u"%1FROM PATIENT_DATA..tbMaster N "
                                  u"CROSS APPLY (SELECT V.HospNum, V.IdNum, V.AdmDate, V.BillingDate FROM PATIENT_DATA..tbOutPatient V "
                                  u"WHERE V.HospNum = N.HospNum COLLATE Latin1_General_BIN AND V.DcrDate IS NULL OFFSET 0 ROWS) P "
                                  u"CROSS APPLY (SELECT W.LastName, W.FirstName, W.MiddleName FROM PATIENT_DATA..tbMaster W "
                                  u"WHERE W.HospNum = P.HospNum COLLATE Latin1_General_BIN OFFSET 0 ROWS) M "
                                  u"WHERE %2 AND %3 ORDER BY N.LastName, N.FirstName, N.HospNum, P.IdNum",
                                  columns, names, firstNames));
    }
    return conn.Execute(db::Sql(u"%1FROM PATIENT_DATA..tbMaster N CROSS JOIN PATIENT_DATA..tbOutPatient P CROSS JOIN PATIENT_DATA..tbMaster M "
                                u"WHERE %2 AND %3 AND P.HospNum = N.HospNum COLLATE Latin1_General_BIN AND P.DcrDate IS NULL "
                                u"AND M.HospNum = N.HospNum COLLATE Latin1_General_BIN "
                                u"ORDER BY N.LastName, N.FirstName, N.HospNum, P.IdNum",
                                columns, names, firstNames));
  }
  // By number the visits are read by their number's start, and only then is a visit's being
  // open checked (COALESCE keeps the engine from reading every open visit first). A box left empty
  // adds no condition: it matches every row (a missing name is taken as an empty one, and every
  // row has its number). Each patient's name is looked up by his number, byte for byte.
  db::SqlText where = inpatients ? db::SqlText(u"P.DcrDate IS NULL") : db::SqlText(u"COALESCE(P.DcrDate, P.DcrDate) IS NULL");
  if (!a.text(1).trimmed().isEmpty()) where += db::Sql(u" AND isnull(M.LastName, '') LIKE %1", startsWith(1));
  if (!a.text(2).trimmed().isEmpty()) where += db::Sql(u" AND isnull(M.FirstName, '') LIKE %1", startsWith(2));
  if (!a.text(3).trimmed().isEmpty()) where += db::Sql(u" AND (P.IdNum LIKE %1 OR P.HospNum LIKE %1)", startsWith(3));
  return conn.Execute(db::Sql(u"%1FROM %2 P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum COLLATE Latin1_General_BIN "
                              u"WHERE %3 ORDER BY M.LastName, M.FirstName, P.IdNum",
                              columns, inpatients ? db::SqlText(u"PATIENT_DATA..tbPatient") : db::SqlText(u"PATIENT_DATA..tbOutPatient"),
                              where));
}
KAVDELL_READING_PROCEDURE("STATION", "spKidney_GetPatient", getPatient);

}  // namespace
