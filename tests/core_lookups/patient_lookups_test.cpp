// The patient and billing look-ups on the demo hospital, and on the rows that are not there.
#include "core/modGlobals_lookups.h"
#include "lookups_fixture.h"

namespace {

using testsupport::LookupsTest;

// The cases show an order of precedence: an out-patient or a number without an admission gets A, a
// special or service admission gets F, and only then does the room decide. Admission 240103 in
// ICU-1 gives F although that room's own class is I.
TEST_F(LookupsTest, RateClassOfAPatient) {
  struct Case {
    const char *idNum, *type, *room, *expected, *why;
  };
  const Case cases[] = {
      {"240101", "I", "305", "C", "ordinary admission: the room's class"},
      {"240101", "I", " 401 ", "D", "the room is trimmed"},
      {"240101", "I", "X-99", "", "a room without a row has no class"},
      {"240103", "I", "ICU-1", "F", "special admission (type 9)"},
      {"240105", "I", "103", "F", "service patient (isSpecial 1)"},
      {"56002B", "O", "305", "A", "an out-patient is class A whatever the room"},
      {"999999", "I", "305", "A", "no row for the admission"},
      {" 240101 ", " I ", "305", "C", "number and type are trimmed"},
  };
  // Every case passes a room, also where it must have no influence, so a look-up that consulted
  // the room too early would return the wrong letter.
  for (const Case& c : cases) {
    EXPECT_EQ(modGlobals::Get_PatientClassification(c.idNum, c.type, c.room), QString::fromLatin1(c.expected)) << c.why;
  }
}

// An unknown room gives an empty text rather than a default class. The name with an apostrophe
// must end the same way, as a room not found and not as an SQL error.
TEST_F(LookupsTest, RoomClassification) {
  EXPECT_EQ(modGlobals::Get_RoomClassification("ICU-1"), "I");
  EXPECT_EQ(modGlobals::Get_RoomClassification(" 201 "), "B");
  EXPECT_EQ(modGlobals::Get_RoomClassification("NOWHERE"), "");
  EXPECT_EQ(modGlobals::Get_RoomClassification("D'ROOM"), "");
}

// Both checks answer false when there is no row, so false does not prove that the admission or
// visit exists.
TEST_F(LookupsTest, SpecialAdmissionAndHospitalPlan) {
  EXPECT_TRUE(modGlobals::Check_IfSpecialAdmission("240103"));
  EXPECT_FALSE(modGlobals::Check_IfSpecialAdmission("240104"));  // type QZ is Corvida, not special
  EXPECT_FALSE(modGlobals::Check_IfSpecialAdmission("240101"));
  EXPECT_FALSE(modGlobals::Check_IfSpecialAdmission("999999"));

  EXPECT_TRUE(modGlobals::Check_OutPatientHosPlan("56001B"));   // plan C
  EXPECT_TRUE(modGlobals::Check_OutPatientHosPlan("56003B"));   // plan I
  EXPECT_FALSE(modGlobals::Check_OutPatientHosPlan("56002B"));  // no plan
  EXPECT_FALSE(modGlobals::Check_OutPatientHosPlan("56999B"));  // no visit
  exec("UPDATE PATIENT_DATA..tbOutPatient SET HosPlan = 'X' WHERE IdNum = '56001B'");
  // Having some plan is not enough: the same visit that passed with plan C fails once its plan is
  // X.
  EXPECT_FALSE(modGlobals::Check_OutPatientHosPlan("56001B"));
}

// The result is returned and also left in gOnHand. The calls alternate between a found item and
// one that is not, so a quantity left from the call before, such as 480 or 200, would show up
// where 0 is expected.
TEST_F(LookupsTest, StockOnHandIsResetBeforeEachLookUp) {
  EXPECT_DOUBLE_EQ(modGlobals::Get_OnHand("10001", "20"), 480);
  EXPECT_DOUBLE_EQ(gOnHand, 480);
  modGlobals::Get_OnHand("10001", "21");  // held by the pharmacy only
  EXPECT_DOUBLE_EQ(gOnHand, 0);
  modGlobals::Get_OnHand("20005", "21");
  EXPECT_DOUBLE_EQ(gOnHand, 200);
  modGlobals::Get_OnHand("NO-SUCH", "21");
  EXPECT_DOUBLE_EQ(gOnHand, 0);
  exec("UPDATE INVENTORY..tbinvent SET OnHand = NULL WHERE ItemID = '20005'");
  modGlobals::Get_OnHand("20005", "21");
  // The row exists here but its quantity is Null, which counts as 0 just like a missing row.
  EXPECT_DOUBLE_EQ(gOnHand, 0);
}

// Unlike the Radiology_CheckIfHMO procedure, which gives no row for visit 56004B, this check
// accepts visits as well as admissions.
TEST_F(LookupsTest, HmoAccount) {
  EXPECT_TRUE(modGlobals::Check_IfHMOAccount("240102"));      // health plan account
  EXPECT_TRUE(modGlobals::Check_IfHMOAccount(" 56004B "));    // an out-patient visit, trimmed
  EXPECT_FALSE(modGlobals::Check_IfHMOAccount("240101"));     // personal account: no company row
  EXPECT_FALSE(modGlobals::Check_IfHMOAccount("240106"));     // a company that is no health plan
  EXPECT_FALSE(modGlobals::Check_IfHMOAccount("999999"));     // no admission
  EXPECT_FALSE(modGlobals::Check_IfHMOAccount("24'0102"));    // an apostrophe is just text
}

// The return value tells whether an open admission or visit was found, not whether it has a
// company. A personal account is therefore found, with mark-up 0 and its own account number.
TEST_F(LookupsTest, CompanyMarkup) {
  struct Case {
    const char *idNum, *account;
    double markup;
    bool found;
    const char* why;
  };
  const Case cases[] = {
      {"240102", "C0101", 15, true, "admission: the in-patient mark-up"},
      {"240107", "C0201", 5, true, "corporate account"},
      {"56004B", "C0102", 8, true, "visit: the out-patient mark-up"},
      {"240101", "100231", 0, true, "personal account: no company row, mark-up 0"},
      {"240090", "", 0, false, "discharged admission: no open row"},
      {"999999", "", 0, false, "unknown number"},
  };
  for (const Case& c : cases) {
    // Both globals start with values no case expects, so each call has to overwrite them even when
    // it finds nothing. A caller that ignored the return value would then see an empty account and
    // 0, not the previous patient's figures.
    gAccountNum = "LEFTOVER";
    gMarkup = 99;
    EXPECT_EQ(modGlobals::Get_CompanyMarkup(c.idNum), c.found) << c.why;
    EXPECT_EQ(gAccountNum, QString::fromLatin1(c.account)) << c.why;
    EXPECT_DOUBLE_EQ(gMarkup, c.markup) << c.why;
  }
  // A company whose mark-up was never set.
  exec("UPDATE PATIENT_DATA..tbPatient SET AccountNum = 'C0302' WHERE IdNum = '240101'");
  // The admission is still found when its company has no mark-up: the account number is filled in
  // and the missing figure reads as 0.
  EXPECT_TRUE(modGlobals::Get_CompanyMarkup("240101"));
  EXPECT_EQ(gAccountNum, "C0302");
  EXPECT_DOUBLE_EQ(gMarkup, 0);
}

// Three independent yes-or-no look-ups, the first two by item and the last by admission or visit
// number. An unknown key answers false in each of them.
TEST_F(LookupsTest, FormularyAndPhilHealthChecks) {
  EXPECT_TRUE(modGlobals::Check_IfPNF("10001"));
  EXPECT_FALSE(modGlobals::Check_IfPNF("10003"));
  EXPECT_FALSE(modGlobals::Check_IfPNF("NO-SUCH"));

  // The answer depends on the item's classification and not on its formulary status: 10003 fails
  // the check above and passes this one.
  EXPECT_TRUE(modGlobals::Check_ClassificationType("10003"));     // corticosteroid
  EXPECT_TRUE(modGlobals::Check_ClassificationType(" 10001 "));   // trimmed
  EXPECT_FALSE(modGlobals::Check_ClassificationType("10005"));    // mucolytic
  EXPECT_FALSE(modGlobals::Check_ClassificationType("20001"));    // a supply
  EXPECT_FALSE(modGlobals::Check_ClassificationType("NO-SUCH"));

  EXPECT_TRUE(modGlobals::Check_IfValidPHICPatient("240101"));
  EXPECT_TRUE(modGlobals::Check_IfValidPHICPatient("56002B"));
  EXPECT_FALSE(modGlobals::Check_IfValidPHICPatient("240103"));
  EXPECT_FALSE(modGlobals::Check_IfValidPHICPatient("999999"));
}

// The switch starts as false, so the true after the first load can only come from the table.
TEST_F(LookupsTest, HmoSocializedPricingSwitchIsReadAgain) {
  gAllowHMOSocializedPricing = false;
  exec("UPDATE Clinical_area..tbHospitalInfo SET AllowHMOSocializedPricing = 1");
  modGlobals::Load_HMOSocializedPricing();
  EXPECT_TRUE(gAllowHMOSocializedPricing);
  exec("DELETE FROM Clinical_area..tbHospitalInfo");
  modGlobals::Load_HMOSocializedPricing();
  // Because a missing row leaves the global alone, a caller that needs a default has to set it
  // before loading.
  EXPECT_TRUE(gAllowHMOSocializedPricing);  // no row: unchanged
}

// Only a stored '1' is shown to turn the switch on. A Null value and a missing row both read as
// off, and nothing is remembered from the earlier true.
TEST_F(LookupsTest, InventorySocializedPricingSwitch) {
  EXPECT_FALSE(modGlobals::GetSettingSocializedPricing());
  exec("UPDATE INVENTORY..tbInvSwitch SET KeyValue = '1' WHERE IDKey = '89'");
  EXPECT_TRUE(modGlobals::GetSettingSocializedPricing());
  exec("UPDATE INVENTORY..tbInvSwitch SET KeyValue = NULL WHERE IDKey = '89'");
  EXPECT_FALSE(modGlobals::GetSettingSocializedPricing());
  exec("DELETE FROM INVENTORY..tbInvSwitch WHERE IDKey = '89'");
  EXPECT_FALSE(modGlobals::GetSettingSocializedPricing());
}

TEST_F(LookupsTest, ServerMadeChargeSlipNumber) {
  EXPECT_TRUE(modGlobals::Get_ChargeSlipFormat("PA", "I"));
  EXPECT_EQ(gChargeSlipFormat, "PAI-0000120");
  EXPECT_TRUE(modGlobals::Get_ChargeSlipFormat("PA", "O"));
  EXPECT_EQ(gChargeSlipFormat, "PAO-0000085");
  // The counter is advanced by the saving form once its save has committed.
  EXPECT_EQ(scalar("SELECT OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'").toInt(), 85);

  // No counter for the department: no number, and the previous one is gone.
  EXPECT_FALSE(modGlobals::Get_ChargeSlipFormat("XR", "I"));
  EXPECT_EQ(gChargeSlipFormat, "");
  exec("DELETE FROM CLINICAL_AREA..tbChargeSlipSetUp");
  // A number is put back first, because the failed call above has already emptied the global and
  // the next check would otherwise pass without any clearing.
  gChargeSlipFormat = "PAI-0000119";
  EXPECT_FALSE(modGlobals::Get_ChargeSlipFormat("PA", "I"));
  EXPECT_EQ(gChargeSlipFormat, "");
}

}  // namespace
