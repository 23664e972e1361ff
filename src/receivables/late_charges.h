#pragma once
// The late-charge gate: whether a billed admission (numeric number) or out-patient visit (any
// other number) still takes late charges.
#include <QString>

namespace receivables {

enum class Account {
  Open,     // LateCharges is not False (a Null included)
  Closed,   // LateCharges is False
  Missing,  // no admission or visit of that number
};

Account LateChargeGate(const QString& idNum);

}  // namespace receivables
