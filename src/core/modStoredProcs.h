#pragma once
// The department's own charge-slip counter (CLINICAL_AREA..tbPulmoSlip) and the charge-slip work
// table the charge-slip report prints from.
#include <QString>

#include "platform/db/connection.h"

namespace modStoredProcs {

// Removes this workstation's rows of the work table (other workstations may be printing), on gConn.
void Clear_ChargeSlipTable();
// Hands out the counter's number as "C<number>R" and advances the counter, both in one
// transaction, so two workstations never get the same number. Throws when the counter has no row.
QString Get_NextChargeSlip();
// The same on a given connection (the workstation it belongs to).
QString Next_ChargeSlip(db::Connection& conn);
// Writes the counter's current value into the main window's hidden label lblChargeslip.
void Show_NextChargeSlip();

// True when the other-revenue item's price is fixed (its FixRate is "Y"); False for any other
// code, an exam's included.
bool Check_IfFixRate(const QString& OtherRevenueID);
// Warns (title "WARNING!") when the admission or visit was already charged the item; it only warns.
void Check_CurrentCharges(const QString& IdNum, const QString& RevenueID, const QString& ItemCode, const QString& ItemName);

}  // namespace modStoredProcs
