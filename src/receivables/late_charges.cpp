/*
 * Looks up the LateCharges flag of one admission or visit and reduces it to an Account value; a
 * recordset that did not open counts as Missing, like an absent row.
 */
#include "receivables/late_charges.h"

#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/conversions.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace receivables {

Account LateChargeGate(const QString& idNum) {
  // So "12345" is looked for in tbPatient and "12345B" in tboutPatient.
  const QString table = db::IsNumericText(idNum) ? QStringLiteral("Patient_data..tbPatient") : QStringLiteral("Patient_data..tboutPatient");
  db::Recordset rs =
      CurrentUserConnection().Execute(db::Sql(QStringLiteral("Select Latecharges from %1 where idnum = %2"),
        db::SqlText::Trusted(table), idNum));
  if (!rs.IsOpen() || rs.Eof()) return Account::Missing;
  const db::Field flag = rs[QStringLiteral("LateCharges")];
  if (flag.IsNull()) return Account::Open;
  return db::Number(flag.Value()) == 0 ? Account::Closed : Account::Open;
}

}  // namespace receivables
