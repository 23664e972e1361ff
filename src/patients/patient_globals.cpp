#include "patients/patient_globals.h"

bool gOPDRowChosen = false;
QString gRoomClassID;

void ResetPatientGlobals() {
  gOPDRowChosen = false;
  gRoomClassID.clear();
}
