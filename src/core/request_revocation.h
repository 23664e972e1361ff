#pragma once
// Revoking one charged request: the posting unit's counterpart. The cancellation form gathers the
// request as it loaded it and the user's quantity and reason; this unit checks them, reverses what
// the posting charged for that line and marks the request revoked, in one transaction on gConn.
//
//   posting::ChargedRequest r = ...;            // as the form loaded it
//   switch (posting::Revoke(r, quantityText, reason)) { ... }
//
// Every check and the admission look-up come before the transaction; no window waits while it is
// open. A failure of any write rolls all of them back.
#include <QString>

#include <optional>

namespace posting {

// One request row of the department as loaded for cancellation, with the patient it was charged to.
struct ChargedRequest {
  QString requestNum;          // the department's request number
  QString hospNum;             // as shown
  QString idNum;               // admission or visit number the request row was charged to
  QString shownIdNum;          // the admission or visit the form loaded; "" when none loaded
  QString room;                // the admission's room, or "OPD"
  QString slip;                // charge slip, or the official receipt ("OR...") of a cash charge
  QString itemId;              // exam, inventory item or doctor
  QString nurseRequestNum;
  QString revenueId;           // the request's own revenue code
  QString chargeRevenueId;     // "PA" for the department's exam, the stock item's code, else "MD"
  QString itemType;            // "D" for the department's exam
  QString locationId;          // of the request's revenue code
  QString stockCardRevenueId;  // of the request's revenue code
  double chargedQuantity = 0;  // as stored
  double amount = 0;           // the stored amount of the whole quantity
};

enum class Revocation {
  Refused,          // a check failed and told the user; nothing written
  QuantityRefused,  // the quantity is zero, negative, not a number or above the charged one
  Revoked,          // committed
  AccountClosed,    // nothing reversed and nothing written
  NotFound,         // the request is no longer waiting (revoked elsewhere); all rolled back
  Failed,           // rolled back, the reason told to the user
};

// True when the department has already cleared the admission or visit for discharge.
bool Check_PAClearance(const QString& idNum);

// The amount a quantity of the request reverses: the stored amount for the whole quantity, else
// its share rounded to the cent.
double ReversedAmount(const ChargedRequest& request, double quantity);

// The quantity typed, when it may be reversed: a number and nothing more, above zero and not
// above the charged quantity.
std::optional<double> RevocableQuantity(const ChargedRequest& request, const QString& quantityText);
// Why a typed quantity may not be reversed, in the cancellation form's words; "" when it may. An
// empty box counts as zero; a text that holds more than a number ("1e308", "2 TABS") is refused.
QString QuantityRefusal(double chargedQuantity, const QString& quantityText);

// The refusal of a request whose patient is not the one loaded (or none is).
QString PatientNotLoadedText();

// Checks, reverses and tells the user the outcome ("Data Successfully Revoked.", the closed-account
// notice, "No data found." or "Data Not Successfully Revoked!" with the reason).
Revocation Revoke(const ChargedRequest& request, const QString& quantityText, const QString& reason);

}  // namespace posting
