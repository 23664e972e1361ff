#pragma once
// Globals of the patient look-ups that other subsystems read.
#include <QString>

// A row was chosen in the out-patient displayer (frmDisplayOutPatient) and its visit was found;
// False from the displayer's load on. Keeps its value after the displayer closes.
extern bool gOPDRowChosen;
// The rate class of the patient chosen last in the patient search window or the cash patient
// pick list ("A" for out-patients).
extern QString gRoomClassID;
// The cash patient pick list (frmCashWalkIn): the text its caller searches for, and the text of
// the last search the list ran.
extern QString gCashSearchText;
extern QString gCashSearchKey;

// Puts them back to their state before start-up (with the other run-wide globals).
void ResetPatientGlobals();
