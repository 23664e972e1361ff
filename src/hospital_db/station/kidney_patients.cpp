// The station's patient search by three texts: last name, first name and a number (admission,
// visit or hospital number), each matched at its start.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"

namespace {

// Arguments: 'A' confined in-patients, 'O' open out-patient visits; last name, first name, number.
db::Recordset getPatient(db::Connection& conn, const db::Args& a) {
  const bool inpatients = a.text(0).trimmed().compare(QLatin1String("O"), Qt::CaseInsensitive) != 0;
  auto startsWith = [&](int i) { return db::Quote(a.text(i).trimmed() + QLatin1Char('%')); };
  const QString columns = QStringLiteral("SELECT P.HospNum AS [Hospital #], P.IdNum AS [Admission #], %1 AS [Patient Name], "
                                         "P.AdmDate AS [admission date], P.BillingDate AS [Billing Date] ")
                              .arg(patientsql::FullName(QStringLiteral("M")));
  // The visits never closed pile up over the years, unlike the patients in the house: without a
  // number the patients are read in name order and their open visits looked up (CROSS JOIN keeps
  // that order of reading), so that the first screenful comes before the last rows are read.
  if (!inpatients && a.text(3).trimmed().isEmpty()) {
    return conn.Execute(columns + QStringLiteral("FROM PATIENT_DATA..tbMaster M CROSS JOIN PATIENT_DATA..tbOutPatient P "
                                                 "WHERE M.LastName LIKE %1 AND M.FirstName LIKE %2 AND P.HospNum = M.HospNum "
                                                 "AND P.DcrDate IS NULL ORDER BY M.LastName, M.FirstName")
                                      .arg(startsWith(1), startsWith(2)));
  }
  // By number the visits are read by their number's start, and only then is a visit's being
  // open checked (COALESCE keeps the engine from reading every open visit first).
  const QString open = inpatients ? QStringLiteral("P.DcrDate IS NULL") : QStringLiteral("COALESCE(P.DcrDate, P.DcrDate) IS NULL");
  return conn.Execute(columns + QStringLiteral("FROM %1 P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                                               "WHERE %2 AND isnull(M.LastName, '') LIKE %3 AND isnull(M.FirstName, '') LIKE %4 "
                                               "AND (P.IdNum LIKE %5 OR P.HospNum LIKE %5) ORDER BY M.LastName, M.FirstName")
                                    .arg(inpatients ? QStringLiteral("PATIENT_DATA..tbPatient") : QStringLiteral("PATIENT_DATA..tbOutPatient"),
                                         open, startsWith(1), startsWith(2), startsWith(3)));
}
KAVDELL_READING_PROCEDURE("STATION", "spKidney_GetPatient", getPatient);

}  // namespace
