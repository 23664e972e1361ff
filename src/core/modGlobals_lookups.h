#pragma once
// The patient and billing look-ups of modGlobals that the charge forms call while they price a
// line or post a request. Each runs one statement on the login component's connection of the
// moment (CurrentUserConnection()) and shows no message. A look-up whose statement returns no row
// answers "not found": False, "", 0.
#include <QString>

#include "platform/db/connection.h"

// Written by the look-ups below; each keeps its value until its writer runs again.
extern double gOnHand;              // Get_OnHand: stock on hand of the last item looked up
extern QString gAccountNum;         // Get_CompanyMarkup: the patient's account
extern double gMarkup;              // Get_CompanyMarkup: the company's mark-up in percent
extern QString gChargeSlipFormat;   // Get_ChargeSlipFormat: the server-made slip number, "" when none

namespace modGlobals {

// True when the admission's AdmissionTypeID is "9" (a special admission).
bool Check_IfSpecialAdmission(const QString& IdNum);
// The rate class letter ("A" to "I") of a patient: "F" for special and service patients, "A" for
// out-patients and unknown admissions, otherwise the class of the room ("" for an unknown room).
QString Get_PatientClassification(const QString& IdNum, const QString& PatientType, const QString& RoomID);
// The room's rate class; "" when the room has no row.
QString Get_RoomClassification(const QString& RoomID);
// True when the out-patient visit is under a hospital plan ("C" or "I").
bool Check_OutPatientHosPlan(const QString& IdNum);
// Sets gOnHand to the item's stock at the location, 0 when it has no stock row; returns it.
double Get_OnHand(const QString& ItemID, const QString& LocationID);
// True when the admission's or visit's account is a health plan (HMO).
bool Check_IfHMOAccount(const QString& IdNum);
// Reads the HMO socialized-pricing switch again into gAllowHMOSocializedPricing.
void Load_HMOSocializedPricing();
// Sets gAccountNum and gMarkup from the patient's open admission (in-patient mark-up) or open
// visit (out-patient mark-up); no company row means mark-up 0. Without an open admission or
// visit both are cleared ("" and 0) and the result is False.
bool Get_CompanyMarkup(const QString& IdNum);
// True when the medicine is on the national formulary.
bool Check_IfPNF(const QString& DrugCode);
// True when the admission or visit carries a PhilHealth membership.
bool Check_IfValidPHICPatient(const QString& IdNum);
// True when the medicine's classification calls for the formulary question.
bool Check_ClassificationType(const QString& DrugCode);
// Asks the server for the next slip number of the department's counter for in-patients ("I")
// or others ("O"). gChargeSlipFormat is cleared first and holds the number when the result is
// True; False means there is no number and the save must not go on.
bool Get_ChargeSlipFormat(const QString& DeptCode, const QString& PatientTypeLetter);
// The same for a save that takes the number: on `conn`, inside the save's transaction, the
// number is drawn and the counter advanced in one step (a rolled-back save gives it back).
bool Draw_ChargeSlipFormat(db::Connection& conn, const QString& DeptCode, const QString& PatientTypeLetter);
// The socialized-pricing switch of the inventory (switch "89"); False without the switch row.
bool GetSettingSocializedPricing();

}  // namespace modGlobals
