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
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT P.HospNum AS [Hospital #], P.IdNum AS [Admission #], %1 AS [Patient Name], "
                     "P.AdmDate AS [admission date], P.BillingDate AS [Billing Date] "
                     "FROM %2 P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                     "WHERE P.DcrDate IS NULL AND isnull(M.LastName, '') LIKE %3 AND isnull(M.FirstName, '') LIKE %4 "
                     "AND (P.IdNum LIKE %5 OR P.HospNum LIKE %5) ORDER BY M.LastName, M.FirstName"),
        patientsql::FullName(QStringLiteral("M")), inpatients ? db::SqlText(u"PATIENT_DATA..tbPatient") : db::SqlText(u"PATIENT_DATA..tbOutPatient"), startsWith(1), startsWith(2), startsWith(3)));
}
KAVDELL_READING_PROCEDURE("STATION", "spKidney_GetPatient", getPatient);

}  // namespace
