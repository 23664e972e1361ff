// The request patient list: its searches, each gate in front of in-patient request entry, and the
// hand-over of the admission.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "patients/frmListPatient.h"
#include "patients_fixture.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

// The same text is expected in three situations: a search without hits, a listed admission whose
// record is gone, and processing an empty list.
const QString kNotFound = "No Existing Patient Found.";
const QString kClosed = "Patient`s account has already been closed.\r\n"
                        "If you have charges to make, pls. notify the billing for further instructions.";
// Expected for a cash-basis account while gIsAllowChargeCashBasis is on; with it off the refusal
// is kPlacedUnderCash, or none at all.
const QString kUnderCash = "Patient`s account is under cash basis.\r\n"
                           "If you have charges to make, pls. notify the billing for further instructions.";
const QString kPlacedUnderCash = "Patient`s account has been placed under cash basis.\r\n"
                                 "Pls. refer to Credit and Collection Dept. for further instructions.";
const QString kCleared = "Patient is already cleared in your department. \r\n"
                         "Please refer to Billing department for further instructions";

class ListPatientTest : public PatientsTest {
 protected:
  void SetUp() override {
    PatientsTest::SetUp();
    request = &ptest::useStandIn<ptest::RequestStandIn>();
  }

  // The window as its openers leave it.
  static frmListPatient& open() {
    // Later calls reach the same form object, so a test may keep the reference. Type index 0 is
    // the in-patient choice, which the hand-over reports as "I".
    auto& list = ui::form<frmListPatient>();
    list.Load();
    list.cboPatientType->setEnabled(false);
    list.cmdAddCashPatient->hide();
    list.cboPatientType->setCurrentIndex(0);
    list.lblCashPatient[0]->clear();
    list.lblCashPatient[1]->clear();
    return list;
  }

  // The search mode is set before the text, and Search runs last because it works from what both
  // boxes hold.
  static void search(frmListPatient& list, const QString& by, const QString& text) {
    list.cboSearchBy->setCurrentText(by);
    list.txtTextSearch->setText(text);
    list.Search(true);
  }

  // Row 0 is the heading, so patients start at row 1, with the admission number in column 1. The
  // set ignores order and would fold a number listed twice into one.
  static QSet<QString> admissions(frmListPatient& list) {
    QSet<QString> found;
    for (int r = 1; r < list.mfgrdPatient->Rows(); ++r) found << list.mfgrdPatient->TextMatrix(r, 1);
    return found;
  }

  // Lists the patient by admission number and makes the row current.
  static void pick(frmListPatient& list, const QString& idNum) {
    // A failed ASSERT leaves only this helper, not the calling test, so the test would go on with
    // whatever row was current.
    search(list, "Admission No.", idNum);
    ASSERT_EQ(list.mfgrdPatient->TextMatrix(1, 1), idNum);
    list.mfgrdPatient->setRow(1);
  }

  // Must be called before the click that opens the request screen. The handler runs later, when
  // that screen appears, so it holds its own copy of idNum; a reference could outlive the
  // temporary string made from a case's char pointer.
  void expectHandOver(const QString& idNum) {
    ui::script().expectModal("frmRequest", [idNum](ui::Form& f) {
      EXPECT_EQ(f.property("PatIdNum").toString(), idNum);
      EXPECT_EQ(f.property("CashBasis"), QVariant(false));
      EXPECT_EQ(f.property("PatientType").toString(), "I");
      EXPECT_EQ(f.property("NurseCommnunication"), QVariant(false));
      f.Unload();
    });
  }

  // Lets a test read the request screen after a refusal and see that it received no patient
  // number.
  ptest::RequestStandIn* request = nullptr;
};

TEST_F(ListPatientTest, SearchesByNameNumberAndNamePair) {
  struct Case {
    const char* by;
    const char* text;
    QSet<QString> expected;
  };
  // "DELA" matches the start of two surnames; a comma splits surname and first name, each of which
  // may be partial, so "DELA, GLO" leaves only 240110. The O'NEIL cases send an apostrophe through
  // to the database.
  const Case cases[] = {
      {"Last Name", "DELA", {"240101", "240110"}},
      {"Last Name", "DELA CRUZ, JUAN", {"240101"}},
      {"Last Name", "DELA, GLO", {"240110"}},
      {"Last Name", "O'NEIL", {"240109"}},
      {"Last Name", "O'NEIL, PATRICK", {"240109"}},
      {"Admission No.", "240109", {"240109"}},
      {"Hospital No.", "100243", {"240109"}},
  };
  frmListPatient& list = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    search(list, c.by, c.text);
    EXPECT_EQ(admissions(list), c.expected);
  }
  // An empty text lists every confined patient, whatever the search mode.
  search(list, "Hospital No.", "");
  EXPECT_EQ(admissions(list).size(), scalar("SELECT count(*) FROM PATIENT_DATA..tbPatient WHERE DcrDate IS NULL").toInt());
  EXPECT_EQ(list.mfgrdPatient->TextMatrix(0, 1), "Adm. No.");
}

// The first search leaves one row to lose. After the failed one the box is empty but 240109 is
// still listed, so the list no longer corresponds to the text box.
TEST_F(ListPatientTest, SearchFindingNothingKeepsTheList) {
  frmListPatient& list = open();
  search(list, "Last Name", "O'NEIL");
  ui::script().expectMsgBox(kNotFound, "Message", ui::vbOK);
  search(list, "Last Name", "NOBODY");
  EXPECT_EQ(list.txtTextSearch->text(), "");
  EXPECT_EQ(admissions(list), QSet<QString>{"240109"});
}

TEST_F(ListPatientTest, AccountsUnderCashBasisAreDrawnInTheLegendColour) {
  frmListPatient& list = open();
  search(list, "Last Name", "");
  int blockedRows = 0;
  for (int r = 1; r < list.mfgrdPatient->Rows(); ++r) {
    // Column 5 holds the account state; "Not Okey" is the value that must go together with the
    // coloured background.
    const bool blocked = list.mfgrdPatient->TextMatrix(r, 5) == "Not Okey";
    blockedRows += blocked;
    SCOPED_TRACE(list.mfgrdPatient->TextMatrix(r, 1).toStdString());
    // TextMatrix counts the heading as row 0 while item() counts data rows from 0, hence r - 1:
    // text row 1 is item row 0. Comparing with blocked checks both directions, so a coloured row
    // without the mark fails too.
    EXPECT_EQ(list.mfgrdPatient->item(r - 1, 2)->background().color() == QColor(0xFF, 0xC0, 0xC0), blocked);
  }
  // Without this the loop would also pass on a list that has no blocked account to check.
  EXPECT_GE(blockedRows, 2);
}

// With both conditions true only the closed-account message is expected, which fixes the order of
// the two gates. The click is still logged here, unlike in the cash-basis refusals.
TEST_F(ListPatientTest, ClosedAccountIsRefusedFirst) {
  exec("UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1 WHERE IdNum = '240110'");  // also under cash basis
  frmListPatient& list = open();
  pick(list, "240110");
  const QString before = loginRemarks();
  ui::script().expectMsgBox(kClosed, "Message", ui::vbOK, ui::vbOKOnly);
  list.cmdProcess->click();
  EXPECT_EQ(loginRemarks(), before + "Click Process; ");
}

TEST_F(ListPatientTest, CashBasisGateFollowsTheSettings) {
  // 240107: a company account placed under cash basis; 240101 made the same on a personal account.
  exec("UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1 WHERE IdNum = '240101'");
  struct Case {
    bool allowChargeCashBasis, unrestricted;
    const char* idNum;
    QString refusal;  // empty: handed over
  };
  // With charging allowed, the unrestricted setting makes no difference to the refusal. With it
  // off, unrestricted validation lets 240101 through because its account is personal, while the
  // company account 240107 is still refused.
  const Case cases[] = {
      {true, false, "240107", kUnderCash},
      {true, true, "240101", kUnderCash},
      {false, false, "240107", kPlacedUnderCash},
      {false, false, "240101", kPlacedUnderCash},
      {false, true, "240107", kPlacedUnderCash},  // "Charge Basis" is tested
      {false, true, "240101", QString()},         // "Cash Basis" passes
  };
  frmListPatient& list = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(c.allowChargeCashBasis).arg(c.unrestricted).arg(c.idNum).toStdString());
    // Both settings are written for each case before the row is picked, so no case inherits them
    // from the one before.
    gIsAllowChargeCashBasis = c.allowChargeCashBasis;
    gAllowUnrestrictedValidation = c.unrestricted;
    pick(list, c.idNum);
    const QString before = loginRemarks();
    if (c.refusal.isEmpty())
      expectHandOver(c.idNum);
    else
      ui::script().expectMsgBox(c.refusal, "Message", ui::vbOK, ui::vbOKOnly);
    list.cmdProcess->click();
    EXPECT_EQ(loginRemarks(), c.refusal.isEmpty() ? before + "Click Process; " : before);
    // An answer left unused here would otherwise be waiting when the next case runs.
    EXPECT_EQ(ui::script().pending(), 0);
  }
}

TEST_F(ListPatientTest, AdmissionThatCannotBeOpenedIsNotFound) {
  frmListPatient& list = open();
  pick(list, "240109");
  // Deleted after the row is picked, so the grid still shows an admission that the database no
  // longer has.
  exec("DELETE FROM PATIENT_DATA..tbPatient WHERE IdNum = '240109'");
  const QString before = loginRemarks();
  ui::script().expectMsgBox(kNotFound, "Message", ui::vbOK);
  list.cmdProcess->click();
  EXPECT_EQ(loginRemarks(), before + "Click Process; ");
}

TEST_F(ListPatientTest, EmptyListProcessesNothing) {
  frmListPatient& list = open();
  ui::script().expectMsgBox(kNotFound, "Message", ui::vbOK);
  list.cmdProcess->click();
}

TEST_F(ListPatientTest, PatientClearedByTheDepartmentIsRefused) {
  // A notice with PAClearDate filled is what counts as cleared; 240102 has a notice without that
  // clearance and is let through.
  exec("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, PAClearDate) "
       "VALUES ('240109', '100243', getdate(), getdate())");
  frmListPatient& list = open();
  pick(list, "240109");
  const QString before = loginRemarks();
  ui::script().expectMsgBox(kCleared, "Message", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  list.cmdProcess->click();
  EXPECT_EQ(loginRemarks(), before);
  // Nothing was handed over: a screen open for another patient keeps its own.
  EXPECT_EQ(request->property("PatIdNum").toString(), "");
  // The trailing blank is deliberate: a padded number must give the same answer as the bare one.
  EXPECT_TRUE(frmListPatient::Check_PAClearance("240109 "));
}

TEST_F(ListPatientTest, AdmissionIsHandedToRequestEntryAndTheListStays) {
  frmListPatient& list = open();
  search(list, "Last Name", "");
  const int rows = list.mfgrdPatient->Rows();
  // The full list is searched for the row, so the hand-over is tested among other patients. If
  // 240102 were absent, row would end equal to rows and the ASSERT below would stop the test.
  int row = 1;
  while (row < rows && list.mfgrdPatient->TextMatrix(row, 1) != "240102") ++row;
  ASSERT_LT(row, rows);
  list.mfgrdPatient->setRow(row);
  // 240102 has a discharge notice the department has not cleared yet.
  EXPECT_FALSE(frmListPatient::Check_PAClearance("240102"));
  const QString before = loginRemarks();
  expectHandOver("240102");
  // The signal is emitted directly and must lead to the same log entry and hand-over as the
  // Process button.
  emit list.mfgrdPatient->rowChosen(row);  // double-click
  EXPECT_EQ(loginRemarks(), before + "Click Process; ");
  EXPECT_EQ(list.mfgrdPatient->Rows(), rows);
  EXPECT_TRUE(list.IsLoaded());
}

TEST_F(ListPatientTest, OpeningAndClosingAreLogged) {
  const QString before = loginRemarks();
  frmListPatient& list = open();
  EXPECT_EQ(list.windowTitle(), "List of Patients");
  EXPECT_EQ(list.cboSearchBy->currentText(), "Last Name");
  // Closing unloads the form but leaves the object usable, so IsLoaded can still be asked. The log
  // must show the click before the exit.
  list.cmdClose->click();
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_EQ(loginRemarks(), before + "Open List of Patient Form; Click Close; Exit List of Patient Form; ");
}

}  // namespace
