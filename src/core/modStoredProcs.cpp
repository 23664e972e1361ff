/*
 * Hands out and displays the department's charge-slip numbers, clears the slip work table, and
 * answers two questions about a charge line. Numbering and clearing are tied to gConn when a save
 * is under way there; the other queries run on CurrentUserConnection(). Get_NextChargeSlip uses up
 * a number, whereas Show_NextChargeSlip only reads the counter.
 */
#include "core/modStoredProcs.h"

#include <QLabel>

#include "core/globals.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "main_window/frmMainMenu.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace modStoredProcs {

void Clear_ChargeSlipTable() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  // The server function supplies the workstation id, so the delete takes no value from here.
  gConn->Execute(QStringLiteral("DELETE CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID()"));
}

QString Get_NextChargeSlip() {
  // A save that numbers its slip inside its own transaction on gConn keeps the counter in it;
  // another connection would wait for that transaction's lock.
  return Next_ChargeSlip((gConn && gConn->TransactionLevel() > 0) ? *gConn : CurrentUserConnection());
}

QString Next_ChargeSlip(db::Connection& conn) {
  // A counter value of 1234 becomes "C1234R".
  return QStringLiteral("C%1R").arg(hospital_db::NextDepartmentSlip(conn, true));
}

void Show_NextChargeSlip() {
  db::Recordset rs = CurrentUserConnection().Execute(QStringLiteral("Select chargeslip from CLINICAL_AREA..tbPulmoSlip"));
  // Without a counter row the label keeps its old text.
  if (rs.Eof()) return;
  // The window's label is set whether or not the window is loaded; loading it would start its polls.
  if (auto* label = ui::form<frmMainMenu>().findChild<QLabel*>(QStringLiteral("lblChargeslip"))) {
    // The whole-number conversion matters: QString::number on a double keeps six significant
    // digits and would show 1234567 as "1.23457e+06".
    label->setText(QString::number(qlonglong(db::Number(rs[QStringLiteral("ChargeSlip")].Value()))));
  }
}

bool Check_IfFixRate(const QString& OtherRevenueID) {
  db::Recordset rs = CurrentUserConnection().Execute(
      db::Sql(QStringLiteral("Select FixRate From Build_File..tbcoOtherRevenue Where OtherRevenueID = %1"),
        OtherRevenueID));
  return !rs.Eof() && rs[QStringLiteral("Fixrate")].Text() == QLatin1String("Y");
}

void Check_CurrentCharges(const QString& IdNum, const QString& RevenueID, const QString& ItemCode, const QString& ItemName) {
  db::Recordset rs = CurrentUserConnection().Execute(db::CallText(QStringLiteral("Reports..sp_Check_CurrentCharges"), {IdNum, RevenueID, ItemCode}));
  // A row alone is no reason to warn; its amount must be above zero, so charges that come to
  // nothing or to a credit pass silently.
  if (rs.Eof() || db::Number(rs[QStringLiteral("Amount")].Value()) <= 0) return;
  const std::optional<QDateTime> at = db::ParseDateText(rs[QStringLiteral("DateCharge")].Text());
  // A date that can be parsed is shown like "03/05/2024 02:07 PM"; otherwise the text from the
  // database is shown unchanged.
  const QString when = at ? at->toString(QStringLiteral("MM/dd/yyyy hh:mm AP")) : rs[QStringLiteral("DateCharge")].Text();
  ui::MsgBox(QStringLiteral("Patient was already charged with (") + ItemCode + QStringLiteral(") ") + ItemName + QStringLiteral(" at ") + when,
             ui::vbInformation, QStringLiteral("WARNING!"));
}

}  // namespace modStoredProcs
