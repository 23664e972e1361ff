// The walk-in file update: a record found, edited and saved back with its user-update log entry
// in one transaction; the age worked out from the birth date; and what a record without data
// loads as.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "patients/frmWalkInUpdate.h"
#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

const QString kUpdated = "Patient's information has been updated.";

class WalkInUpdateTest : public PatientsTest {
 protected:
  // The ages expected below are counted up to this fixed day, 10 March 2026.
  void SetUp() override {
    PatientsTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  }

  static frmWalkInUpdate& open() {
    auto& f = ui::form<frmWalkInUpdate>();
    f.Load();
    return f;
  }

  // Finds the walk-in by hospital number and opens it on the edit tab.
  static void edit(frmWalkInUpdate& f, const QString& hospNum) {
    f.cmbSearchBy->setCurrentIndex(1);
    f.txtSearch->setText(hospNum);
    QTest::keyClick(f.txtSearch, Qt::Key_Return);
    ASSERT_TRUE(f.cmdEdit->isEnabled());
    f.cmdEdit->click();
    ASSERT_EQ(f.ssWalkIn->currentIndex(), 1);
    ASSERT_EQ(f.txtHospNum->text(), hospNum);
  }

  // Reads W1001 unless told otherwise, since most tests here edit that record.
  QString column(const char* name, const QString& hospNum = "W1001") const {
    return scalar(QString("SELECT %1 FROM PATIENT_DATA..tbCashPatient WHERE HospNum = '%2'").arg(name, hospNum)).toString();
  }
};

TEST_F(WalkInUpdateTest, EveryTextWithAnApostropheSavesAndReadsBackUnchanged) {
  auto& f = open();
  edit(f, "W1001");
  EXPECT_EQ(f.txtLastName->text(), "O'NEIL");
  EXPECT_EQ(f.dtpBirthDate->date(), QDate(1988, 4, 12));
  EXPECT_EQ(f.cmbSex->currentText(), "FEMALE");
  EXPECT_EQ(f.cmbCivil->currentText(), "MARRIED");
  EXPECT_TRUE(f.cmdSave->isEnabled());

  f.txtLastName->setText("O'NEIL-D'ARCY");
  f.txtFirstName->setText("MAR'GARET");
  f.txtMiddleName->setText("D'SANTOS");
  f.txtAddress1->setText("9 O'HARA ST.");
  f.txtAddress2->setText("BRGY. D'LOURDES");
  f.txtZipCode->setText("4102");
  // The first entry of the sex list is stored as M, and the civil status entry at index 3 as code
  // 3.
  f.cmbSex->setCurrentIndex(0);
  f.cmbCivil->setCurrentIndex(3);
  f.txtAge->setText("37");
  // The list is searched again after the save, so the search is set to a name that still finds the
  // changed record. Its apostrophe puts the search to the same test as the saved texts.
  f.txtSearch->setText("O'NEIL");
  f.cmbSearchBy->setCurrentIndex(0);
  ui::script().expectMsgBox(kUpdated, ui::AppTitle(), ui::vbOK, ui::vbInformation);
  f.cmdSave->click();

  EXPECT_EQ(column("LastName"), "O'NEIL-D'ARCY");
  EXPECT_EQ(column("FirstName"), "MAR'GARET");
  EXPECT_EQ(column("MiddleName"), "D'SANTOS");
  EXPECT_EQ(column("Address1"), "9 O'HARA ST.");
  EXPECT_EQ(column("Address2"), "BRGY. D'LOURDES");
  EXPECT_EQ(column("ZipCode"), "4102");
  EXPECT_EQ(column("Sex"), "M");
  EXPECT_EQ(column("CivilStatusID"), "3");
  EXPECT_EQ(column("Age"), "37");
  // Exactly one entry, under the employee number of the signed-in user and naming the record that
  // was changed.
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'UPDATE WALK-IN FILE W1001' "
                   "AND UserID = '1001' AND DeptCode = 'PA'").toInt(), 1);
  EXPECT_TRUE(loginRemarks().contains("Click Save; "));
  // Back on the search tab, the changed record listed, the edit tab emptied.
  EXPECT_EQ(f.ssWalkIn->currentIndex(), 0);
  // Row 1 is the first record below the headings, and column 2 holds the last name.
  EXPECT_EQ(f.grdTable->TextMatrix(1, 2), "O'NEIL-D'ARCY");
  EXPECT_EQ(f.txtHospNum->text(), "");
  EXPECT_FALSE(f.cmdSave->isEnabled());

  edit(f, "W1001");
  EXPECT_EQ(f.txtAddress3->text().isEmpty(), false) << "the town follows the zip code";
}

TEST_F(WalkInUpdateTest, SaveNeedsARecordLoaded) {
  auto& f = open();
  EXPECT_FALSE(f.cmdSave->isEnabled());
  // Goes straight to the edit tab without choosing a record, so the boxes can be filled although
  // nothing is loaded.
  f.ssWalkIn->setCurrentIndex(1);
  f.txtLastName->setText("NOBODY");
  // Called directly because click() does nothing on a disabled button, and the handler itself has
  // to refuse the save.
  f.cmdSave_Click();  // no message, nothing written
  EXPECT_EQ(scalar("SELECT count(*) FROM PATIENT_DATA..tbCashPatient WHERE LastName = 'NOBODY'").toInt(), 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'UPDATE WALK-IN FILE%'").toInt(), 0);
}

TEST_F(WalkInUpdateTest, AFailedLogEntryUndoesTheUpdate) {
  auto& f = open();
  edit(f, "W1001");
  f.txtLastName->setText("CHANGED");
  // Puts a procedure that throws in place of the one writing the log entry. The record's own
  // update is in order, so if the old name is still stored, both were undone as one.
  db::ProcedureOverride failing("BUILD_FILE", "spBuild_LogUserUpdate",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("log is full"); });
  ui::script().expectMsgBox("Data Not Successfully Saved!", "Warning", ui::vbOK, ui::vbOKOnly | ui::vbCritical);
  f.cmdSave->click();
  EXPECT_EQ(column("LastName"), "O'NEIL");
  EXPECT_EQ(f.ssWalkIn->currentIndex(), 1) << "the edit stays for another try";
  EXPECT_EQ(f.txtLastName->text(), "CHANGED");
}

// The years are counted up to 10 March 2026. For 12 April 1988 that is 38 less 1, as the birthday
// is still ahead, so a box saying 38 is announced and set to 37. A box that already agrees is left
// as typed: 1 July 1950 gives 75, which matches the number in "75 YR".
TEST_F(WalkInUpdateTest, TheAgeIsTheCompletedYearsFromTheBirthDate) {
  struct Case {
    QDate birth;
    const char* box;
    const char* message;  // nullptr: none
    const char* after;
  };
  const Case cases[] = {
      {QDate(1988, 4, 12), "38", "37", "37"},   // birthday not yet reached this year
      {QDate(1988, 3, 10), "38", nullptr, "38"},  // birthday today
      {QDate(2025, 12, 31), "", nullptr, ""},     // not a year old: 0, as the empty box says
      {QDate(2026, 1, 5), "5", "0", "0"},
      {QDate(1950, 7, 1), "75 YR", nullptr, "75 YR"},  // the box's leading number counts (five characters, as the column holds)
  };
  auto& f = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.birth.toString().toStdString());
    f.SetBirthDate(c.birth);
    f.txtAge->setText(c.box);
    // Queued only for cases that change the age; in the others a message would be unexpected.
    if (c.message)
      ui::script().expectMsgBox(QString("The patient's age will be updated to %1.").arg(c.message), ui::AppTitle(), ui::vbOK);
    // The handler is called directly, so the test does not depend on the window really having the
    // keyboard focus.
    f.dtpBirthDate_LostFocus();
    EXPECT_EQ(f.txtAge->text(), c.after);
  }
}

TEST_F(WalkInUpdateTest, ARecordWithoutDataLoadsWithDefaultsAndSavesAnEmptyBirthDate) {
  exec("UPDATE PATIENT_DATA..tbCashPatient SET BirthDate = NULL, Age = NULL, Sex = NULL, CivilStatusID = '' WHERE HospNum = 'W1002'");
  auto& f = open();
  // Both lists are first set to something other than the defaults, so that FEMALE and SINGLE must
  // come from loading the record and not from what the window showed before.
  f.cmbSex->setCurrentIndex(0);
  f.cmbCivil->setCurrentIndex(5);
  edit(f, "W1002");
  EXPECT_TRUE(f.BirthDateEmpty());
  EXPECT_EQ(f.txtAge->text(), "");
  EXPECT_EQ(f.cmbSex->currentText(), "FEMALE");
  EXPECT_EQ(f.cmbCivil->currentText(), "SINGLE");
  f.dtpBirthDate_LostFocus();  // an empty birth date works out nothing
  ui::script().expectMsgBox(kUpdated, ui::AppTitle(), ui::vbOK, ui::vbInformation);
  f.cmdSave->click();
  EXPECT_TRUE(scalar("SELECT BirthDate FROM PATIENT_DATA..tbCashPatient WHERE HospNum = 'W1002'").isNull());
  // The defaults shown on loading are written back by the save, so the record now has a sex and a
  // civil status it did not have before.
  EXPECT_EQ(column("Sex", "W1002"), "F");
  EXPECT_EQ(column("CivilStatusID", "W1002"), "1");
}

TEST_F(WalkInUpdateTest, ASearchWithoutRowsLeavesNothingToEdit) {
  auto& f = open();
  f.txtSearch->setText("NOBODY");
  QTest::keyClick(f.txtSearch, Qt::Key_Return);
  EXPECT_FALSE(f.cmdEdit->isEnabled());
  // Sends the signal for a chosen row by hand. With no record found, row 1 holds nothing to edit
  // and the window must stay on the search tab.
  emit f.grdTable->rowChosen(1);
  EXPECT_EQ(f.ssWalkIn->currentIndex(), 0);
}

}  // namespace
