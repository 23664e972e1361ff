// The outside components as the patient windows use them: admissions and the patient master,
// the code search's towns and civil status, and the patient listing.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "platform/components/listing_window.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "components/sivrane.h"

namespace {

using ptest::PatientsTest;

// One OpenAdmission call fills the nested Patient, Room and Account as well, so the checks below
// need no further loading.
TEST_F(PatientsTest, AdmissionIsOpenedWithItsPatientRoomAndAccount) {
  clsAdmission& adm = *gPatientSearch->Admission;
  ASSERT_TRUE(adm.OpenAdmission("240109"));
  EXPECT_EQ(adm.IdNumber, "240109");
  EXPECT_EQ(adm.HospitalNumber, "100243");
  EXPECT_EQ(adm.Patient.LastName, "O'NEIL");
  EXPECT_EQ(adm.Patient.BirthDate, "03/17/1980");
  EXPECT_EQ(adm.Room.Text(), "305");
  EXPECT_EQ(adm.Room.RoomClassID, "C");
  EXPECT_EQ(adm.Account.AccountNumber, "C0101");
  EXPECT_FALSE(adm.Account.Company.isEmpty());
  EXPECT_EQ(adm.AttendingDoctor1.code, "D0102");
  // An invalid BillingDate stands for an admission not yet billed; 240110 below is the billed
  // counterpart.
  EXPECT_FALSE(adm.BillingDate.isValid());

  // A personal account, billed while confined.
  ASSERT_TRUE(gAdmission->OpenAdmission("240111"));
  EXPECT_EQ(gAdmission->Account.Company, "PERSONAL");
  ASSERT_TRUE(gAdmission->OpenAdmission("240110"));
  EXPECT_TRUE(gAdmission->BillingDate.isValid());

  // Not an admission: nothing changes.
  EXPECT_FALSE(gAdmission->OpenAdmission("56007B"));
  // A refused number leaves the object as the last successful call left it, so IdNumber is still
  // 240110 and callers must look at the return value.
  EXPECT_FALSE(gAdmission->OpenAdmission(""));
  EXPECT_EQ(gAdmission->IdNumber, "240110");
}

TEST_F(PatientsTest, AdmissionIsValidatedByItsNumberOrItsPatientsNumber) {
  // Blanks around the number are tolerated.
  EXPECT_TRUE(gPatientSearch->ValidateAdmission(" 240109 "));
  // A hospital number is resolved to that patient's admission: 100244 leads to 240110, which
  // Admission then holds.
  EXPECT_TRUE(gPatientSearch->ValidateAdmission("100244"));
  EXPECT_EQ(gPatientSearch->Admission->IdNumber, "240110");
  EXPECT_FALSE(gPatientSearch->ValidateAdmission("100234"));  // an out-patient only
  EXPECT_FALSE(gPatientSearch->ValidateAdmission("O'NEIL"));
}

TEST_F(PatientsTest, PatientMasterGivesTheAge) {
  // The server clock is pinned so the age does not depend on the day of the run. Born 03/17/1980,
  // the patient is 46 on 03/17/2026 but 45 a day earlier, although the years alone differ by 46.
  clk::setServerNow(QDateTime(QDate(2026, 3, 17), QTime(8, 0)));
  ASSERT_TRUE(gPatientMaster->LoadPatient("100243"));
  EXPECT_EQ(gPatientMaster->LastName, "O'NEIL");
  EXPECT_EQ(gPatientMaster->Age, "46");  // birthday today
  clk::setServerNow(QDateTime(QDate(2026, 3, 16), QTime(8, 0)));
  ASSERT_TRUE(gPatientSearch->PatientMaster->LoadPatient("100243"));
  EXPECT_EQ(gPatientSearch->PatientMaster->Age, "45");
  EXPECT_FALSE(gPatientMaster->LoadPatient("NOBODY"));
}

TEST_F(PatientsTest, CodeSearchTakesAnExactCodeAndListsTheRest) {
  clsCodeSearch& search = *gCodeSearch;
  search.SearchMode = true;
  // An exact code is taken without showing the list, so no modal window is announced to the script
  // here.
  ASSERT_TRUE(search.SearchListing("4027", clsCodeSearch::kAddressListing));
  EXPECT_EQ(search.AddressRecord.Town, "CALAMBA");
  EXPECT_EQ(search.AddressRecord.Province, "LAGUNA");

  // The handler is registered before the search because the list opens and closes inside
  // SearchListing.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& f) {
    auto& list = static_cast<ComponentListWindow&>(f);
    EXPECT_EQ(list.windowTitle(), "Civil Status");
    EXPECT_EQ(list.RecordCount(), 1);  // "SEP" starts SEPARATED only
    list.cmdSelect->click();
  });
  // Lower-case "sep" still finds SEPARATED. A partial text goes through the list even when one row
  // matches.
  ASSERT_TRUE(search.SearchListing("sep", clsCodeSearch::kCivilStatusListing));
  EXPECT_EQ(search.CivilStatusRecord.ResultCode, "4");
  EXPECT_EQ(search.CivilStatusRecord.CivilStatus, "SEPARATED");

  // Closing the list gives false and sets Cancelled, while AddressRecord keeps the town found by
  // the first search.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& f) { f.close(); });
  EXPECT_FALSE(search.SearchListing("", clsCodeSearch::kAddressListing));
  EXPECT_TRUE(search.Cancelled);
  EXPECT_EQ(search.AddressRecord.Town, "CALAMBA");
}

TEST_F(PatientsTest, PatientListingHandsBackTheChosenVisit) {
  ui::script().expectModal("frmPatientListing", [](ui::Form& f) {
    auto& list = static_cast<ComponentListWindow&>(f);
    EXPECT_EQ(list.txtSearch->text(), "O'NEIL");
    // ASSERT_EQ leaves just this handler, so a wrong count ends it before a row is chosen.
    ASSERT_EQ(list.RecordCount(), 1);
    // Return in the search box takes the listed visit, as the Select button does in the next case.
    QTest::keyClick(list.txtSearch, Qt::Key_Return);
  });
  ASSERT_TRUE(gExamSearch->PatientListing("O'NEIL", clsSivrane::kOutpatients));
  const clsListedPatient& p = gExamSearch->Outpatient;
  EXPECT_EQ(p.IdNumber, "56007B");
  EXPECT_EQ(p.HospitalNumber, "100243");
  EXPECT_EQ(p.CivilStatus, "1");
  EXPECT_EQ(p.Town, "MAKATI CITY");
  EXPECT_EQ(p.RoomClassID, "A");
  // A visit that is still open hands back an empty discharge date.
  EXPECT_EQ(p.DcrDate, "");

  ui::script().expectModal("frmPatientListing", [](ui::Form& f) {
    auto& list = static_cast<ComponentListWindow&>(f);
    ASSERT_EQ(list.RecordCount(), 1);
    list.cmdSelect->click();
  });
  // The kind of listing decides which record is filled: kInpatients fills Inpatient, kOutpatients
  // fills Outpatient.
  ASSERT_TRUE(gExamSearch->PatientListing("240109", clsSivrane::kInpatients));
  EXPECT_EQ(gExamSearch->Inpatient.RoomID, "305");
  EXPECT_EQ(gExamSearch->Inpatient.RoomClassID, "C");

  ui::script().expectModal("frmPatientListing", [](ui::Form& f) { static_cast<ComponentListWindow&>(f).cmdCancel->click(); });
  EXPECT_FALSE(gExamSearch->PatientListing("", clsSivrane::kInpatients));
}

}  // namespace
