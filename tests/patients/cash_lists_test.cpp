// The windows no menu reaches: the cash-link list with the cash patient listing behind it, the
// cash in-patient list and the patient search window.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "patients/frmCashPatient.h"
#include "patients/frmListCashComm.h"
#include "patients/frmListCashInPatient.h"
#include "patients/frmListPatient.h"
#include "patients/frmSearchPatient.h"
#include "patients_fixture.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

// Returns the first row whose cell equals the text exactly, case included, or -1 when there is
// none. The search starts at row 1 by default, past the heading row, and callers assert a result
// above 0 before they hand it to setRow, so a miss stops the test there.
int rowOf(const ui::FlexGrid& grid, int column, const QString& text, int from = 1) {
  for (int r = from; r < grid.Rows(); ++r)
    if (grid.TextMatrix(r, column) == text) return r;
  return -1;
}

// Two modal windows open inside one another here. Each expectModal is scripted before the click
// that brings its window up, and the inner one is scripted from within the outer handler, just
// ahead of cmdDisplay. The request form is unloaded by its own handler; the listing has to close
// by itself once the request is done.
TEST_F(PatientsTest, AssessedWalkInGoesToTheCashRequestFormWithItsExams) {
  ptest::useStandIn<ptest::OutPatientStandIn>();
  auto& links = ui::form<frmListCashComm>();
  links.Load();
  const int row = rowOf(*links.grdCashList, 3, "1003");
  ASSERT_GT(row, 0);
  EXPECT_EQ(links.grdCashList->TextMatrix(row, 1), "A0001");

  ui::script().expectModal("frmCashPatient", [](ui::Form& f) {
    auto& listing = static_cast<frmCashPatient&>(f);
    EXPECT_EQ(listing.lblPatientName->text(), "CRUZ, JOSE LIM");
    EXPECT_EQ(listing.txtName->text(), "CRUZ");
    EXPECT_EQ(listing.txtAssessNum->text(), "A0001");
    EXPECT_EQ(listing.cboSearchBy->currentText(), "Walk In");
    const int patient = rowOf(*listing.grdOutPatient, 1, "W1002");
    ASSERT_GT(patient, 0);
    listing.grdOutPatient->setRow(patient);
    ui::script().expectModal("frmOutPatient", [](ui::Form& request) {
      auto& r = static_cast<ptest::OutPatientStandIn&>(request);
      EXPECT_EQ(r.text("txtHospNo"), "W1002");
      EXPECT_EQ(r.text("txtOPDNo"), "W1002");
      EXPECT_EQ(r.text("txtRoomNo"), "OPD");
      EXPECT_EQ(r.text("txtSname"), "CRUZ");
      EXPECT_EQ(r.text("txtBirth"), "09/30/1975");
      EXPECT_EQ(r.text("txtOrNo"), "A0001");
      EXPECT_TRUE(r.findChild<QRadioButton*>("optSex_0")->isChecked());
      EXPECT_TRUE(r.findChild<QRadioButton*>("optCivil_2")->isChecked());
      const auto* grid = r.findChild<ui::FlexGrid*>("grdTable");
      // Rows counts the heading, so 3 means two exam lines. Column 4 is the rate and column 6 the
      // line's amount: 1008 at 150.00 with 300.00 stands for a quantity of two.
      ASSERT_EQ(grid->Rows(), 3);
      EXPECT_EQ(grid->TextMatrix(1, 1), "PA");
      EXPECT_EQ(grid->TextMatrix(1, 2), "1003");
      EXPECT_EQ(grid->TextMatrix(1, 4), "350.00");
      EXPECT_EQ(grid->TextMatrix(2, 2), "1008");
      EXPECT_EQ(grid->TextMatrix(2, 4), "150.00");
      EXPECT_EQ(grid->TextMatrix(2, 6), "300.00");
      EXPECT_EQ(grid->TextMatrix(2, 7), "A");
      EXPECT_EQ(r.property("CashRequest"), QVariant(true));
      EXPECT_EQ(r.property("NursingRequest"), QVariant(false));
      r.Unload();
    });
    listing.cmdDisplay->click();
    EXPECT_FALSE(listing.IsLoaded());
  });
  links.grdCashList->setRow(row);
  links.cmdChoose->click();
}

// A line assessed without an amount is listed at its exam's rate, so that the quantity the
// request form asks for gives it an amount.
TEST_F(PatientsTest, ALineWithoutAnAmountIsListedAtItsRate) {
  ptest::useStandIn<ptest::OutPatientStandIn>();
  // The doubled quote is SQL's way to write one apostrophe, so the stored name is the same as the
  // PatientName given to the listing below. Quantity and Amount are both 0 and RoutinePrice is
  // 150.
  exec("INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, RevenueID, ItemID, Quantity, Amount, RoutinePrice, HospNum, IdNum) "
       "VALUES ('A0002', 'O''NEIL, MARGARET SANTOS', 'PA', '1008', 0, 0, 150, 'W1001', 'W1001')");
  auto& listing = ui::form<frmCashPatient>();
  listing.PatientName = "O'NEIL, MARGARET SANTOS";
  listing.Load();
  listing.txtAssessNum->setText("A0002");
  const int patient = rowOf(*listing.grdOutPatient, 1, "W1001");
  ASSERT_GT(patient, 0);
  listing.grdOutPatient->setRow(patient);
  ui::script().expectModal("frmOutPatient", [](ui::Form& request) {
    const auto* grid = request.findChild<ui::FlexGrid*>("grdTable");
    ASSERT_EQ(grid->Rows(), 3);
    // Each line gives exam, rate, quantity and amount. 1004 is not inserted by this test and comes
    // first with 1 x 1800.00. The inserted 1008 shows its rate of 150.00 although 0 x 150.00
    // leaves the amount at 0.00.
    const QStringList lines[] = {{"1004", "1800.00", "1", "1800.00"}, {"1008", "150.00", "0", "0.00"}};
    for (int r = 1; r <= 2; ++r)
      EXPECT_EQ(QStringList({grid->TextMatrix(r, 2), grid->TextMatrix(r, 4), grid->TextMatrix(r, 5), grid->TextMatrix(r, 6)}), lines[r - 1]);
    request.Unload();
  });
  listing.cmdDisplay->click();
}

// No request form is scripted, as the message has to come in its place, and the listing stays open
// for another choice.
TEST_F(PatientsTest, CashListingWantsARowBeforeItDisplays) {
  auto& listing = ui::form<frmCashPatient>();
  listing.PatientName = "NOBODY, AT ALL";
  listing.Load();
  ui::script().expectMsgBox("Select a name first!", "Outpatient Listing", ui::vbOK, ui::vbExclamation);
  listing.cmdDisplay->click();
  EXPECT_TRUE(listing.IsLoaded());
}

// The receipt number and the amount are given to the list before it loads, and come out on the
// request form as CashOrNum and CashPrice, next to the admission number of the row chosen. The
// list closes once the request form is done.
TEST_F(PatientsTest, CashInPatientIsChargedOnCashBasis) {
  ptest::useStandIn<ptest::RequestStandIn>();
  auto& list = ui::form<frmListCashInPatient>();
  list.PatOrNum = "OR-900";
  list.PatAmount = db::Currency::fromText("1200");
  list.Load();
  const int row = rowOf(*list.grdPatient, 1, "240107");
  ASSERT_GT(row, 0);
  list.grdPatient->setRow(row);
  ui::script().expectModal("frmRequest", [](ui::Form& f) {
    EXPECT_EQ(f.property("PatIdNum").toString(), "240107");
    EXPECT_EQ(f.property("CashBasis"), QVariant(true));
    EXPECT_EQ(f.property("CashOrNum").toString(), "OR-900");
    EXPECT_DOUBLE_EQ(f.property("CashPrice").toDouble(), 1200);
    EXPECT_EQ(f.property("NurseCommnunication"), QVariant(false));
    EXPECT_EQ(f.property("PatientType").toString(), "I");
    f.Unload();
  });
  list.cmdChoose->click();
  EXPECT_FALSE(list.IsLoaded());
}

TEST_F(PatientsTest, NoCashInPatientSendsTheUserToThePatientList) {
  // Without a WHERE clause this takes the cash basis from every admission, so the list has no row
  // to show. The message comes up during Load, which is why it is scripted first; Load then leaves
  // the list closed and the patient list on screen.
  exec("UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 0");
  ui::script().expectMsgBox("No data to process.", "Message", ui::vbOK);
  auto& list = ui::form<frmListCashInPatient>();
  list.Load();
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_TRUE(ui::form<frmListPatient>().isVisible());
  ui::form<frmListPatient>().Unload();
}

TEST_F(PatientsTest, PatientSearchWindowFindsAndLooksUp) {
  auto& w = ui::form<frmSearchPatient>();
  w.Load();
  EXPECT_GT(w.MSHFlexList->Rows(), 2);
  // Typing alone narrows the list, with no search click. The lower case and the apostrophe both
  // have to reach the query intact to leave one row under the heading.
  QTest::keyClicks(w.txtSearch[0], "o'neil");
  ASSERT_EQ(w.MSHFlexList->Rows(), 2);
  EXPECT_EQ(w.MSHFlexList->TextMatrix(1, 2), "240109");
  w.ChooseRow(1, false);
  EXPECT_EQ(w.MSHFlexList->TextMatrix(1, 0), ">");
  EXPECT_EQ(gRoomClassID, "C");

  // The second option searches visits instead of admissions. The text is set in one go here, so
  // the search is started by calling its handler.
  w.optPatientType[1]->setChecked(true);
  w.txtSearch[0]->setText("DELA PAZ");
  w.cmdSearch_Click();
  ASSERT_EQ(w.MSHFlexList->Rows(), 2);
  EXPECT_EQ(w.MSHFlexList->TextMatrix(1, 2), "56008B");
  ui::script().expectMsgBox("Cannot post charges because the patient's account has already been closed. \r\n"
                            "Please contact BILLING DEPARTMENT for further instructions.",
                            "Closed Bill", ui::vbOK);
  w.ChooseRow(1, true);

  // Emptied so that the "A" below can only come from this call and not from an earlier look-up.
  // The same closed account brought up the message when the second argument was true; with false
  // none is scripted.
  gRoomClassID.clear();
  w.ChooseRow(1, false);  // a single click only looks the patient up
  EXPECT_EQ(gRoomClassID, "A");
}

}  // namespace
