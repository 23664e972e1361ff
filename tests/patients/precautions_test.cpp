// Patient precautions: which history a number reads and writes, the save behind the confirmation
// and the validation gate, and what a save that finds no history row does.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/frmTransaction_UserValidation.h"
#include "core/globals.h"
#include "patients/frmPrecautions.h"
#include "patients_fixture.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

const QString kConfirm = "You are about to save the changes made. Do you want to continue?";
const QString kSaved = "Successfully updated precautions for the patient.";
const QString kNoHistory = "The patient has no history record. The precautions were not saved.";

// The tests open the window with a number, switch it to editing, queue the answers to the windows
// a save brings up, and then click cmdBtn[1] a second time. That one button is Edit at first and
// Save while editing, so its caption tells which state the window is in.
class PrecautionsTest : public PatientsTest {
 protected:
  // IDNum has to be set before Load, since the loaded text is the one for that number. The
  // returned reference is still used after the window unloads, to ask IsLoaded.
  static frmPrecautions& open(const QString& idNum) {
    auto& f = ui::form<frmPrecautions>();
    f.setProperty("IDNum", idNum);
    f.Load();
    return f;
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  static void edit(frmPrecautions& f, const QString& text) {
    f.cmdBtn[1]->click();
    ASSERT_EQ(f.cmdBtn[1]->text(), "Save");
    ASSERT_FALSE(f.txtPrecautions->isReadOnly());
    f.txtPrecautions->setPlainText(text);
  }
  // The gate answered with a user and code; an empty user leaves it with Esc.
  static void expectGate(const QString& user, const QString& code) {
    // The answer is queued before the click that opens the gate. It runs after this function has
    // returned, so user and code are captured by value.
    ui::script().expectModal("frmTransaction_UserValidation", [user, code](ui::Form& form) {
      auto& gate = static_cast<frmTransaction_UserValidation&>(form);
      if (user.isEmpty()) {
        QTest::keyClick(gate.txtUserID, Qt::Key_Escape);
        return;
      }
      gate.txtUserID->setText(user);
      QTest::keyClick(gate.txtUserID, Qt::Key_Return);
      gate.txtAccessCode->setText(code);
      QTest::keyClick(gate.txtAccessCode, Qt::Key_Return);
    });
  }
  // The result stays a QVariant so that a missing row, which must come back invalid, can be told
  // from a stored empty text.
  QVariant stored(const QString& table, const QString& idNum) const {
    return scalar(QString("SELECT Precautions FROM PATIENT_DATA..%1 WHERE IDNum = '%2'").arg(table, idNum));
  }
  static bool editing(frmPrecautions& f) { return f.IsLoaded() && f.cmdBtn[1]->text() == "Save" && !f.txtPrecautions->isReadOnly(); }
};

// The number alone picks the table: 56001B reads the out-patient history, while 56001b is treated
// like a number without a letter. A Null column and a missing row both show as an empty box.
TEST_F(PrecautionsTest, OnlyAnUpperCaseBMarksAVisit) {
  struct Case {
    const char* idNum;
    const char* table;
    const char* shown;
  };
  const Case cases[] = {
      {"240103", "PATIENT_DATA..tbpatientHistory", "AIRBORNE PRECAUTIONS: N95 MASK ON ENTRY. PATIENT ON MECHANICAL VENTILATOR."},
      {"56001B", "PATIENT_DATA..tbOutpatientHistory", "DROPLET PRECAUTIONS: SURGICAL MASK, KEEP 1 METER DISTANCE."},
      {"56001b", "PATIENT_DATA..tbpatientHistory", ""},
      {"240102", "PATIENT_DATA..tbpatientHistory", ""},  // a Null column
      {"240104", "PATIENT_DATA..tbpatientHistory", ""},  // no history row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idNum);
    EXPECT_EQ(frmPrecautions::HistoryTable(c.idNum), c.table);
    auto& f = open(c.idNum);
    EXPECT_EQ(f.txtPrecautions->toPlainText(), c.shown);
    EXPECT_TRUE(f.txtPrecautions->isReadOnly());
    EXPECT_EQ(f.cmdBtn[1]->text(), "Edit");
    // Unloading makes the next round load afresh for its own number.
    f.Unload();
  }
}

TEST_F(PrecautionsTest, AConfirmedAndValidatedSaveStoresTheTextAsTypedAndLogsIt) {
  gIsAllowValidate = false;  // the gate is shown whatever the setting says
  struct Case {
    const char* idNum;
    const char* table;
  };
  const Case cases[] = {{"240101", "tbpatientHistory"}, {"56002B", "tbOutpatientHistory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idNum);
    auto& f = open(c.idNum);
    // The apostrophes would break an SQL statement or shorten the text if it were not quoted on
    // its way to the table.
    const QString text = QString("PATIENT'S FAMILY MUST WEAR A MASK ('N95') - %1").arg(c.idNum);
    edit(f, text);
    // One click on Save brings up the question, the gate and the notice, so all three are queued
    // first, in the order they appear.
    ui::script().expectMsgBox(kConfirm, "Confirmation", ui::vbYes, ui::vbYesNo | ui::vbInformation);
    expectGate("THERAPIST", "therapist");
    ui::script().expectMsgBox(kSaved, "Notification", ui::vbOK, ui::vbInformation);
    f.cmdBtn[1]->click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(stored(c.table, c.idNum).toString(), text);
    // The log names the user who answered the gate, THERAPIST, and not ADMIN, who is signed in.
    EXPECT_TRUE(loginRemarks().contains("UPDATE PRECAUTIONS: " + text + " for ID Number " + c.idNum + " by THERAPIST;"));
  }
  // An emptied text is stored empty.
  auto& f = open("240101");
  // 240101 still holds the text saved in the first round, so reading back an empty one shows that
  // it was overwritten.
  edit(f, "");
  ui::script().expectMsgBox(kConfirm, "Confirmation", ui::vbYes);
  expectGate("ADMIN", "admin");
  ui::script().expectMsgBox(kSaved, "Notification", ui::vbOK);
  f.cmdBtn[1]->click();
  EXPECT_EQ(stored("tbpatientHistory", "240101").toString(), "");
}

TEST_F(PrecautionsTest, ASaveThatFindsNoHistoryRowSaysSoLogsNothingAndKeepsEditing) {
  auto& f = open("240104");
  edit(f, "CONTACT PRECAUTIONS");
  ui::script().expectMsgBox(kConfirm, "Confirmation", ui::vbYes);
  // The question and the gate both come before the save finds that there is no row to update.
  expectGate("ADMIN", "admin");
  ui::script().expectMsgBox(kNoHistory, "Warning", ui::vbOK, ui::vbExclamation);
  f.cmdBtn[1]->click();
  EXPECT_TRUE(editing(f));
  EXPECT_FALSE(stored("tbpatientHistory", "240104").isValid()) << "the hospital's history gets no row from here";
  EXPECT_FALSE(loginRemarks().contains("UPDATE PRECAUTIONS"));
}

TEST_F(PrecautionsTest, NoToTheQuestionOrNoUserAtTheGateKeepsEditingAndSavesNothing) {
  const QString before = stored("tbpatientHistory", "240103").toString();
  auto& f = open("240103");
  edit(f, "CHANGED");
  // No gate is queued here, because No has to end the save before it is reached.
  ui::script().expectMsgBox(kConfirm, "Confirmation", ui::vbNo);
  f.cmdBtn[1]->click();
  EXPECT_TRUE(editing(f));
  ui::script().expectMsgBox(kConfirm, "Confirmation", ui::vbYes);
  expectGate("", "");
  f.cmdBtn[1]->click();
  EXPECT_TRUE(editing(f));
  EXPECT_EQ(stored("tbpatientHistory", "240103").toString(), before);

  // Close while editing discards; the next opening shows what is stored.
  f.cmdBtn[0]->click();
  EXPECT_FALSE(f.IsLoaded());
  auto& again = open("240103");
  EXPECT_EQ(again.txtPrecautions->toPlainText(), before);
  EXPECT_FALSE(editing(again));
}

}  // namespace
