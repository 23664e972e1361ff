#pragma once
// Globals of the patient look-ups that other subsystems read.
#include <QString>

// A row was chosen in the out-patient displayer (frmDisplayOutPatient) and its visit was found;
// False from the displayer's load on. Keeps its value after the displayer closes.
extern bool gOPDRowChosen;
// The rate class of the patient chosen last in the patient search window ("A" for out-patients).
extern QString gRoomClassID;

// Puts them back to their state before start-up (with the other run-wide globals).
void ResetPatientGlobals();
