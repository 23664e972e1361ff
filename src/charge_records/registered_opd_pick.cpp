/*
 * Checks that the typed text matches a registration, then sets the pick list's routing flags,
 * loads it and runs it modally with that text.
 */
#include "charge_records/registered_opd_pick.h"

#include <QLineEdit>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "patients/frmDisplayOutPatient.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace charge_records {

bool SearchRegisteredOPD(const QString& entryText, const RegisteredOpdPick& pick) {
  {
    // Only whether a row exists matters here; the block ends the recordset's life before the modal
    // list is opened.
    db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QString::fromLatin1(pick.database) + QStringLiteral("..sp_Search_SubRegisteredOPD %1"), entryText));
    if (rs.Eof()) return false;
  }
  if (pick.listLayout) {
    modMain::Display_OutPatient(1, 0, 4, 2, 0, 1, QStringLiteral("  FullName       |  BillingDate  |  AdmDate |  Admission#  "),
                                QStringLiteral("Up,Down,PgUp & PgDown Keys to Scroll"), QStringLiteral("3500,1000,1000,1000"),
                                QStringLiteral("600,,,"), QStringLiteral("Registered OPD List"));
  }
  frmDisplayOutPatient& list = ui::form<frmDisplayOutPatient>();
  list.Mode = 1;
  // kNebulizationPick passes nullopt, so Proc keeps what an earlier caller set; that does not
  // matter there, because Neb is looked at first.
  if (pick.proc) list.Proc = *pick.proc;
  list.Neb = pick.neb;
  // The list is loaded (empty box) before the text is written: writing it lists its matches.
  list.Load();
  list.txtSearchStr->setText(entryText);
  list.ShowModal();
  return true;
}

}  // namespace charge_records
