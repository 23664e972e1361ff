/*
 * Defines the patient look-up globals and the function that empties them.
 */
#include "patients/patient_globals.h"

#include "core/globals.h"

bool gOPDRowChosen = false;
QString gRoomClassID;
QString gCashSearchText;
QString gCashSearchKey;

// Never read: its initializer makes the registration call during static initialization.
[[maybe_unused]] static const bool kPatientGlobalsReset = RegisterGlobalsReset(&ResetPatientGlobals);

void ResetPatientGlobals() {
  gOPDRowChosen = false;
  gRoomClassID.clear();
  gCashSearchText.clear();
  gCashSearchKey.clear();
}
