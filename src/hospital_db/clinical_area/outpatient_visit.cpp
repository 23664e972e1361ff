// One out-patient visit as the request screens read it: its patient, date, doctor and account.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: visit number. One row when the visit exists.
db::Recordset visit(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT O.HospNum, O.AdmDate, O.DoctorID1 AS doctorid1, CASE WHEN D.DoctorID IS NULL THEN NULL ELSE %1 END AS Doctor, "
                     "%2 AS Company, Clinical_Area.dbo.fn_IsHMO(O.IdNum) AS IsHmo "
                     "FROM PATIENT_DATA..tbOutPatient O LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = O.DoctorID1 "
                     "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = O.AccountNum WHERE O.IdNum = %3"),
        patientsql::FullName(QStringLiteral("D")), patientsql::Company(QStringLiteral("O.AccountNum"), QStringLiteral("O.HospNum"), QStringLiteral("C.Company")), a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmosearchoutpatient", visit);

}  // namespace
