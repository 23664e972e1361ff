// Whether an admission or visit is charged to a health plan (HMO) account.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace {

// Argument: admission or visit number. 'Y' when its account is an HMO company, else 'N'.
QVariant isHmo(db::Connection& conn, const db::Args& a) {
  const db::SqlValue idNum(a.text(0).trimmed());
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT isnull(C.HMO, 'N') AS HMO FROM PATIENT_DATA..tbPatient P "
                                                 "INNER JOIN BUILD_FILE..tbCoCompany C ON P.AccountNum = C.AccountNum WHERE P.IdNum = %1 "
                                                 "UNION ALL SELECT isnull(C.HMO, 'N') AS HMO FROM PATIENT_DATA..tbOutPatient P "
                                                 "INNER JOIN BUILD_FILE..tbCoCompany C ON P.AccountNum = C.AccountNum WHERE P.IdNum = %1"),
        idNum));
  if (!rs.Eof() && rs["HMO"].Text().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) return QStringLiteral("Y");
  return QStringLiteral("N");
}
KAVDELL_FUNCTION("Clinical_Area", "fn_IsHMO", 1, isHmo);

}  // namespace
