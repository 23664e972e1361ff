#include "patients/patient_globals.h"

#include "core/globals.h"

bool gOPDRowChosen = false;
QString gRoomClassID;

[[maybe_unused]] static const bool kPatientGlobalsReset = RegisterGlobalsReset(&ResetPatientGlobals);

void ResetPatientGlobals() {
  gOPDRowChosen = false;
  gRoomClassID.clear();
}
