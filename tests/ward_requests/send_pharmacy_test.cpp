// The pharmacy patient list and the send-to-pharmacy form, reached by name: the list's searches,
// Process, and the save of medicines under their own "PH" numbers, whole or not at all.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "platform/components/drug_list.h"
#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "ward_requests/frmListPharmacy.h"
#include "ward_requests/frmSendPharmacy.h"

namespace {

using S = frmSendPharmacy;

struct SearchCase {
  const char* name;
  const char* type;
  const char* searchBy;
  const char* text;
  const char* statement;
};
// With an empty text the search field is ignored and the patient type alone decides the statement.
// Otherwise the field picks the procedure, and a comma in a last name switches to the search by
// both names. The comparison is case-sensitive, so the capital in the in-patient
// sp_pulmoGet_patient counts.
const SearchCase kSearches[] = {
    {"EmptyTextInPatient", "I", "Hospital No.", "", "Clinical_Area..sp_pulmoGet_patient 'I'"},
    {"EmptyTextOutPatient", "O", "Last Name", "", "Clinical_Area..sp_pulmoget_patient 'O'"},
    {"EmptyTextWalkIn", "W", "Admission No.", "", "Clinical_Area..sp_pulmoget_patient 'W'"},
    {"LastName", "I", "Last Name", "DELA CRUZ", "Clinical_Area..sp_pulmoget_patientbylastname 'I','DELA CRUZ'"},
    {"LastNameFirstNameKeepsTheBlank", "I", "Last Name", "DELA CRUZ, JUAN",
     "Clinical_Area..sp_pulmoget_patientbyfirstname 'I','DELA CRUZ',' JUAN'"},
    {"OnlyTheFirstCommaSplits", "I", "Last Name", "A,B,C", "Clinical_Area..sp_pulmoget_patientbyfirstname 'I','A','B,C'"},
    {"ApostropheQuoted", "I", "Last Name", "O'NEIL", "Clinical_Area..sp_pulmoget_patientbylastname 'I','O''NEIL'"},
    {"AdmissionNo", "I", "Admission No.", "240101", "Clinical_Area..sp_pulmoget_patientbyidnum 'I','240101'"},
    {"HospitalNo", "O", "Hospital No.", "1002'", "Clinical_Area..sp_pulmoget_patientbyhospnum 'O','1002'''"},
};

class PharmacyListSearch : public ::testing::TestWithParam<SearchCase> {};

// Compares only the statement built, so it needs neither a database nor an open form.
TEST_P(PharmacyListSearch, Statement) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(frmListPharmacy::SearchStatement(c.type, c.searchBy, c.text), QString::fromLatin1(c.statement));
}
INSTANTIATE_TEST_SUITE_P(Cases, PharmacyListSearch, ::testing::ValuesIn(kSearches),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Gives each test a known slip counter and the helpers to fill, save and leave the form. The save
// is judged by three things read back: the rows in the two station tables, the counter, and
// whether the form is still loaded.
class SendPharmacy : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A fixed start makes the request numbers predictable: the first row saved becomes PH1234.
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoPHSlip SET ChargeSlip = 1234");
  }
  void TearDown() override {
    // The global outlives the fixture, so it is put back for the tests that follow.
    gByGeneric = false;
    AppTest::TearDown();
  }
  // The counter holds the next number to give out, not the last one used.
  int counter() { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoPHSlip").toInt(); }
  // Adds up both station tables, so 0 means that neither was written. Tests compare it with 0 and
  // not with an earlier count, so the set-up data must hold no PH numbers.
  int written() {
    return scalar("SELECT count(*) FROM STATION..tbNurseLogBook WHERE RequestNum LIKE 'PH%'").toInt() +
           scalar("SELECT count(*) FROM STATION..tbNurseCommunicationFile WHERE RequestNum LIKE 'PH%'").toInt();
  }
  // The session still open is the one without a log-out date; its remarks grow as forms and
  // buttons are used.
  QString activityLog() {
    return scalar("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE LogOutDate IS NULL").toString();
  }
  // Swaps the shared list object that the form looks items up in, so it must run before the code
  // is typed.
  static void useList(bool generic) {
    gDrugList = generic ? std::shared_ptr<clsDrugList>(std::make_shared<clsListGeneric>()) : std::make_shared<clsListdrugs>();
    gDrugList->InitConnection(gConn);
  }
  // Types a text into a cell of the grid and ends it with Enter.
  static void type(ui::ChargeGrid* grid, int row, int col, const QString& text) {
    // The cell is chosen first because the key presses go to the grid's current cell.
    grid->setRow(row);
    grid->setCol(col);
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  // The drug list opens on the text typed, and the user chooses the item of that code in it.
  static void pick(const char* code) {
    // Only queues the answer: call it before typing the text that opens the list.
    ui::script().expectModal("frmDrugList", [code](ui::Form& f) {
      auto& w = static_cast<ComponentListWindow&>(f);
      for (int r = 1; r < w.grdList->Rows(); ++r)
        if (w.grdList->TextMatrix(r, 0) == QLatin1String(code)) w.grdList->setRow(r);
      // If the code is not listed, the loop leaves the row where it was; this stops the test
      // before a different item is selected.
      ASSERT_EQ(w.grdList->TextMatrix(w.grdList->Row(), 0), code);
      w.cmdSelect->click();
    });
  }
  S& openForm(const char* idNum, const char* type = "I") {
    auto& f = ui::form<S>();
    // The patient and type are set before Show, so that the form has them when it loads.
    f.PatIdNum = idNum;
    f.PatientType = type;
    f.Show();
    return f;
  }
  // Writes the cells directly, passing by the key handling: no drug list opens and no quantity is
  // worked out from the dosage. A test that fills rows this way calls remark afterwards to get
  // Save enabled.
  static void fill(S& f, int row, const char* code, const char* quantity) {
    // Row 0 holds the headings, so row 2 needs three rows in the grid.
    if (f.grdInput->Rows() <= row) f.grdInput->setRows(row + 1);
    f.grdInput->setTextMatrix(row, S::kCode, code);
    f.grdInput->setTextMatrix(row, S::kDescription, "ITEM");
    f.grdInput->setTextMatrix(row, S::kDosage, "BID");
    f.grdInput->setTextMatrix(row, S::kQuantity, quantity);
    f.grdInput->setTextMatrix(row, S::kGeneric, "0");
  }
  // What the user types last before saving: a remark, which enables Save.
  static void remark(S& f) { type(f.grdInput, 1, S::kRemark, "R"); }
  // Closes the form with its typed rows, confirming.
  static void leave(S& f) {
    // The question appears only for a form with edits, so leave is for forms where something was
    // typed; the others call Unload directly.
    ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    f.Unload();
    EXPECT_FALSE(f.IsLoaded());
  }
};

// The whole road: the list found by name, a search, Process, two medicines entered with their
// dosages (one through the generic list, one through the list by brand) and saved.
TEST_F(SendPharmacy, ProcessedPatientGetsTwoMedicinesUnderTwoNumbers) {
  auto* list = static_cast<frmListPharmacy*>(ui::formByName("frmListPharmacy"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(ui::formByName("frmSendPharmacy"), nullptr);
  list->Show();
  EXPECT_FALSE(list->cboPatientType->isEnabled());
  EXPECT_EQ(list->cboPatientType->currentText(), "In-Patient");
  EXPECT_FALSE(list->cmdProcess->isEnabled());
  list->cboSearchBy->setCurrentIndex(1);
  list->txtTextSearch->setText("240101");
  QTest::keyClick(list->txtTextSearch, Qt::Key_Return);
  ASSERT_TRUE(list->cmdProcess->isEnabled());
  ASSERT_EQ(list->mfgrdPatient->TextMatrix(1, 1), "240101");

  QString doctor;
  // Queued before Process is clicked, because the click returns only after the modal form has
  // closed. The whole entry and save therefore run inside this handler, and the local variables it
  // captures are still alive.
  ui::script().expectModal("frmSendPharmacy", [&](ui::Form& form) {
    auto& f = static_cast<S&>(form);
    EXPECT_EQ(f.txtIdNum->text(), "240101");
    EXPECT_EQ(f.txtHospNum->text(), "100231");
    EXPECT_EQ(f.txtLname->text(), "DELA CRUZ");
    EXPECT_FALSE(f.cmdSave->isEnabled());
    // Kept while the form is open, to be compared with the doctor saved in the communication file.
    doctor = f.DoctorCode();
    // The first row goes through the generic list and the second through the list by brand, which
    // is what later gives them the generic flags 1 and 0.
    useList(true);
    pick("10004");
    type(f.grdInput, 1, S::kCode, "SALB");
    EXPECT_EQ(f.grdInput->TextMatrix(1, S::kCode), "10004");
    EXPECT_EQ(f.grdInput->Col(), S::kDescription);
    type(f.grdInput, 1, S::kDosage, "TID");
    // The dosage fills in the quantity, three for TID, so none is typed in this row.
    EXPECT_EQ(f.grdInput->TextMatrix(1, S::kQuantity), "3");
    type(f.grdInput, 1, S::kRemark, "AFTER MEALS");
    useList(false);
    pick("10002");
    type(f.grdInput, 2, S::kCode, "COMBI");
    EXPECT_EQ(f.grdInput->TextMatrix(2, S::kCode), "10002");
    EXPECT_EQ(f.grdInput->TextMatrix(2, S::kDescription), "COMBIVENT UDV 2.5ML NEBULE");
    type(f.grdInput, 2, S::kDosage, "BID");
    // Typed over what the dosage gave; the fraction shows that the saved quantity is neither the
    // preset nor rounded.
    type(f.grdInput, 2, S::kQuantity, "2.5");
    EXPECT_TRUE(f.cmdSave->isEnabled());
    // Messages are queued before the click that brings them, since the box must be answered while
    // the click is still running.
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK, ui::vbOKOnly);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  list->cmdProcess->click();
  EXPECT_FALSE(list->IsLoaded());
  EXPECT_TRUE(activityLog().endsWith("Exit List of Patient(in Pharmacy) Form; Click Process; "));

  // Two rows took 1234 and 1235, which leaves 1236 as the next number.
  EXPECT_EQ(counter(), 1236);
  struct Expected {
    const char* ref;
    const char* item;
    const char* dosage;
    double quantity;
    const char* generic;
    const char* remark;
  };
  // Each medicine must be in both station tables under the same number, with the values typed for
  // its own row.
  for (const Expected& e : {Expected{"PH1234", "10004", "TID", 3, "1", "AFTER MEALS"}, Expected{"PH1235", "10002", "BID", 2.5, "0", ""}}) {
    SCOPED_TRACE(e.ref);
    db::Recordset book = gConn->Execute(QStringLiteral("SELECT * FROM STATION..tbNurseLogBook WHERE RequestNum = %1").arg(db::Quote(e.ref)));
    ASSERT_FALSE(book.Eof());
    EXPECT_EQ(book["IdNum"].Text(), "240101");
    EXPECT_EQ(book["HospNum"].Text(), "100231");
    EXPECT_EQ(book["ItemID"].Text(), e.item);
    EXPECT_EQ(book["Frequency"].Text(), e.dosage);
    EXPECT_DOUBLE_EQ(book["Quantity"].Value().toDouble(), e.quantity);
    EXPECT_EQ(book["GenericFlag"].Text(), e.generic);
    EXPECT_EQ(book["Remarks"].Text(), e.remark);
    EXPECT_EQ(book["RequestBy"].Text(), "1001");
    db::Recordset note =
        gConn->Execute(QStringLiteral("SELECT * FROM STATION..tbNurseCommunicationFile WHERE RequestNum = %1").arg(db::Quote(e.ref)));
    ASSERT_FALSE(note.Eof());
    EXPECT_EQ(note["ItemID"].Text(), e.item);
    EXPECT_EQ(note["DoctorID"].Text(), doctor);
  }
}

// A failure in the second row's writing takes back the first row and the counter's steps; the
// form stays open with its rows, and says why.
TEST_F(SendPharmacy, AFailureInTheSecondRowLeavesNothing) {
  int calls = 0;
  // The first call goes on to the real procedure, so there is a written row to take back; only the
  // second throws. The lambda refers to the override it is passed to, which works because it runs
  // only after the object is built.
  db::ProcedureOverride fail("CLINICAL_AREA", "sp_pulmophaddnurselogbook", [&](db::Connection& conn, const db::Args& a) {
    if (++calls == 2) throw db::DbError(QStringLiteral("the station is not reachable"));
    return fail.original()(conn, a);
  });
  auto& f = openForm("240101");
  fill(f, 1, "10002", "2");
  fill(f, 2, "10005", "1");
  remark(f);
  ui::script().expectMsgBoxPrefix("Data Not Successfully Saved.\r\nthe station is not reachable", "Warning", ui::vbOK);
  f.cmdSave->click();
  // Proves that the first row had been written before the failure; without this, the empty tables
  // could also mean that nothing was tried.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(written(), 0);
  // Both steps of the counter are undone, so no request number is lost and the next save starts
  // again at PH1234.
  EXPECT_EQ(counter(), 1234);
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.grdInput->TextMatrix(1, S::kCode), "10002");
  EXPECT_EQ(f.grdInput->TextMatrix(2, S::kCode), "10005");
  leave(f);
}

// One save that must be refused. With rows at 0 no code is entered at all; otherwise each filled
// row gets the same quantity.
struct RefusedCase {
  const char* name;
  const char* idNum;
  const char* type;
  int rows;              // rows filled with a code
  const char* quantity;
  const char* message;   // the start of the message
};
// The messages ending in a line break require a reason to follow the first sentence; the others
// check only how the text begins.
const RefusedCase kRefused[] = {
    {"NoCodedRow", "240101", "I", 0, "1", "Data Not Successfully Saved."},
    {"PatientNotFound", "999999", "I", 1, "1", "Data Not Successfully Saved."},
    {"WalkInPatient", "W1002", "W", 1, "1", "Data Not Successfully Saved."},
    {"QuantityNotANumber", "240101", "I", 2, "TWO", "Data Not Successfully Saved.\r\n"},
    {"EmptyQuantity", "240101", "I", 1, "", "Data Not Successfully Saved.\r\n"},
};

// Adds the parameter to the existing fixture, so the counter reset and the helpers are shared with
// the plain tests.
class SendPharmacyRefused : public SendPharmacy, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SendPharmacyRefused, WritesNothingAndStaysOpen) {
  const RefusedCase& c = GetParam();
  auto& f = openForm(c.idNum, c.type);
  for (int r = 1; r <= c.rows; ++r) fill(f, r, r == 1 ? "10002" : "10005", c.quantity);
  // A click on a disabled button does nothing in Qt, so a typed cell is needed to enable Save even
  // where no row has a code.
  remark(f);
  ui::script().expectMsgBoxPrefix(c.message, "Warning", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(written(), 0);
  // A refused save must use up no number, even when the fault is found in the row's values and not
  // in the patient.
  EXPECT_EQ(counter(), 1234);
  EXPECT_TRUE(f.IsLoaded());
  leave(f);
}
INSTANTIATE_TEST_SUITE_P(Cases, SendPharmacyRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The header by patient type: an admission, an out-patient visit, a walk-in.
TEST_F(SendPharmacy, TheHeaderOfEachPatientType) {
  struct Case {
    const char *idNum, *type, *lastName, *hospNum, *room;
  };
  // A walk-in has no separate hospital number: W1002 is expected in both boxes. Out-patients and
  // walk-ins show OPD as the room.
  const Case cases[] = {{"240101", "I", "DELA CRUZ", "100231", "305"},
                        {"56002B", "O", "REYES", "100235", "OPD"},
                        {"W1002", "W", "CRUZ", "W1002", "OPD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto& f = openForm(c.idNum, c.type);
    EXPECT_EQ(f.txtLname->text(), c.lastName);
    EXPECT_EQ(f.txtHospNum->text(), c.hospNum);
    EXPECT_EQ(f.txtIdNum->text(), c.idNum);
    EXPECT_EQ(f.txtRoom->text(), c.room);
    // Nothing was edited, so the form closes without a question and is free for the next patient
    // type.
    f.Unload();
  }
}

// The save stops at the first row without a code.
TEST_F(SendPharmacy, RowsAfterOneWithoutCodeAreNotSaved) {
  auto& f = openForm("240101");
  fill(f, 1, "10002", "2");
  // Filling row 3 grows the grid to four rows and leaves row 2 blank, which is the gap that ends
  // the save.
  fill(f, 3, "10005", "1");
  remark(f);
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK, ui::vbOKOnly);
  f.cmdSave->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(scalar("SELECT count(*) FROM STATION..tbNurseLogBook WHERE RequestNum LIKE 'PH%'").toInt(), 1);
  // Only row 1 took a number, so the counter moves by one, from 1234 to 1235.
  EXPECT_EQ(counter(), 1235);
}

// An edited cell makes Exit ask; No keeps the form.
TEST_F(SendPharmacy, ExitAfterAnEditAsks) {
  auto& f = openForm("240101");
  // Without an edit, Exit closes at once; no message is queued for it.
  f.cmdClose->click();
  EXPECT_FALSE(f.IsLoaded());
  // The returned reference is not needed: the form is one shared instance, and f still refers to
  // it after it is opened again.
  openForm("240101");
  type(f.grdInput, 1, S::kRemark, "X");
  EXPECT_TRUE(f.DataChanged());
  // No comes first and Yes second, to show that refusing keeps the edit and that the next Exit
  // asks again.
  ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
  f.cmdClose->click();
  EXPECT_TRUE(f.IsLoaded());
  ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  f.cmdClose->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_TRUE(activityLog().endsWith("Click Exit; Exit Send Request to Pharmacy Form; "));
}

// Before a search has listed patients, a double click or Enter on the list processes nothing.
TEST_F(SendPharmacy, TheListProcessesOnlyAfterASearch) {
  auto& list = ui::form<frmListPharmacy>();
  list.Show();
  list.mfgrdPatient->setFocus();
  // No form or message is queued here, since Enter on the unsearched list should open nothing.
  QTest::keyClick(list.mfgrdPatient, Qt::Key_Return);
  // A closed account is refused before the test of cash basis.
  list.mfgrdPatient->setDataSource({"Hosp. No.", "Adm. No.", "Name", "Billed", "Basis", "Status"},
                                   {{"100231", "240101", "DELA CRUZ, JUAN", "01/02/2026", "Cash Basis", "Not Okey"}});
  // Enabled by hand in place of a search, because the row above was put into the list directly.
  // That row is both closed and on cash basis, so the message shows which test comes first.
  list.cmdProcess->setEnabled(true);
  list.mfgrdPatient->setCurrentCell(0, 0);
  ui::script().expectMsgBoxPrefix("Patient`s account has already been closed.", "Message", ui::vbOK);
  QTest::keyClick(list.mfgrdPatient, Qt::Key_Return);
  list.Unload();
}

}  // namespace
