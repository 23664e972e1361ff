// Station look-ups the charge forms ask before pricing: the patient's special status, the rate
// class of a room, PhilHealth (PHIC) membership and the national formulary (PNF).
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Arguments: IdNum, patient type ('I' admission, anything else a visit). One row with isSpecial:
// '9' for a special admission, 1 for a service patient, 0 otherwise; no row when the admission
// or visit does not exist.
db::Recordset patientType(db::Connection& conn, const db::Args& a) {
  const db::SqlValue idNum(a.text(0).trimmed());
  if (a.text(1).trimmed().compare(QLatin1String("I"), Qt::CaseInsensitive) == 0) {
    return conn.Execute(db::Sql(QStringLiteral("SELECT A.IdNum, CASE WHEN isnull(B.AdmissionTypeID, '') = '9' THEN '9' "
                                       "ELSE CAST(isnull(B.SpecialPatient, 0) AS varchar) END AS isSpecial "
                                       "FROM PATIENT_DATA..tbPatient A LEFT JOIN PATIENT_DATA..tbPatient2 B ON A.IdNum = B.IdNum "
                                       "WHERE A.IdNum = %1"),
        idNum));
  }
  return conn.Execute(db::Sql(QStringLiteral("SELECT IdNum, 0 AS isSpecial FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %1"),
        idNum));
}
KAVDELL_READING_PROCEDURE("STATION", "sp_Nurse_Get_PatientType", patientType);

// Argument: RoomID. The room's rate class; no row for an unknown room.
db::Recordset roomClassification(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT RoomID, RoomClassID FROM BUILD_FILE..tbCoRoom WHERE RoomID = %1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("STATION", "sp_Nurse_Get_RoomClassification", roomClassification);

// Argument: IdNum. A row when the admission or visit carries a PhilHealth number.
db::Recordset validPhicPatient(db::Connection& conn, const db::Args& a) {
  const db::SqlValue idNum(a.text(0));
  return conn.Execute(db::Sql(QStringLiteral("SELECT IdNum, PHICNum FROM PATIENT_DATA..tbPatient WHERE IdNum = %1 AND isnull(PHICNum, '') <> '' "
                                     "UNION ALL SELECT IdNum, PHICNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %1 AND isnull(PHICNum, '') <> ''"),
        idNum));
}
KAVDELL_READING_PROCEDURE("STATION", "CheckIfValidPHICPatient", validPhicPatient);

// Argument: item code. A row when the item is on the national formulary.
db::Recordset onFormulary(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT ItemID, ItemName FROM INVENTORY..tbInvMaster WHERE ItemID = %1 AND PNF = 1"),
        a.text(0)));
}
KAVDELL_READING_PROCEDURE("STATION", "CheckIfPNF", onFormulary);

}  // namespace
