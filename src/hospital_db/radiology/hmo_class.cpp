// The radiology system's answer to whether an admission is covered by a health plan: the charge
// screens of the departments price HMO patients by it.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: admission number. One row, Class 'P' when the admission's account is a company marked
// HMO, 'C' for any other account (a personal account has no company row); no row when there is
// no such admission.
db::Recordset hmoClass(db::Connection& conn, const db::Args& a) {
  // The hospital's one rule for an HMO account, the same the billing look-ups ask.
  return conn.Execute(db::Sql(QStringLiteral("SELECT CASE WHEN Clinical_Area.dbo.fn_IsHMO(IdNum) = 'Y' THEN 'P' ELSE 'C' END AS Class "
                                     "FROM PATIENT_DATA..tbPatient WHERE IdNum = %1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("RADIOLOGY", "Radiology_CheckIfHMO", hmoClass);

}  // namespace
