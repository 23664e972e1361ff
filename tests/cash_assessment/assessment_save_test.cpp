// Saving and printing a cash assessment: the rows one save writes, its number under both
// numbering settings, the refusals before any number is used, and a failure at each write.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/validation_globals.h"
#include "platform/clock.h"
#include "platform/db/registry.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/report_capture.h"
#include "support/table_snapshot.h"
#include "support/test_database.h"

namespace {

using A = frmAssessment;

// What a save can write, read before and after an attempt that must leave no trace. The two
// counter tables are included so that a number drawn and then lost would show as a difference.
const QStringList kWritten = {
    "SELECT * FROM BILLING..tbCashAssessment ORDER BY RefNum, ItemID",
    "SELECT * FROM BILLING..tbAssessmentNum",
    "SELECT * FROM CLINICAL_AREA..tbChargeSlipSetUp",
    "SELECT DeptID, EmployeeCode, CAST(Remarks AS varchar(400)) FROM Clinical_Area..tbUserLogs",
    "SELECT * FROM BUILD_FILE..tbBuild_UserUpdateLog",
};

// Enters an assessment on the real form and checks what Save or Print stores. A test fills the
// header and two lines, scripts the expected boxes, clicks, then reads the tables. Settings that
// choose the numbering must be in place before the click.
class AssessmentSave : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // No surcharge boxes: each line's Type is the user's, so one line saves STAT and the other ROUTINE.
    gIsMarkup = false;
    // Chooses the numbering: false draws from the single assessment counter, true uses the
    // server-made format. The tests of the latter turn it on after SetUp.
    gIsForBIR = false;
    gIsAllowValidate = false;
    // Fixes the workstation's date before the form is shown, so that the stored TransDate can be
    // compared with 2026-03-04.
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    screen = &ui::form<frmAssessment>();
    screen->Show();
  }
  void TearDown() override {
    if (screen->IsLoaded()) {
      // Unloading a form that still has a last name asks whether to abandon it. The answer is
      // scripted just for that case, since an empty form isn't expected to ask.
      if (!screen->txtSname->text().isEmpty()) ui::script().expectMsgBox("Abandon current entry?", ui::AppTitle(), ui::vbYes);
      screen->Unload();
    }
    // This setting and the clock are global and outlive the test, so both are put back for the
    // tests that follow.
    gIsForBIR = false;
    clk::resetClocks();
    AppTest::TearDown();
  }

  // A walk-in typed by hand (the header boxes as the search fills them) with two coded lines.
  void fill(const QString& lastName, const QString& idNum = QStringLiteral("W1001")) {
    screen->txtSname->setText(lastName);
    screen->txtFname->setText(QStringLiteral("MARGARET"));
    screen->txtMname->setText(QStringLiteral("SANTOS"));
    screen->txtHospNum->setText(QStringLiteral("W1001"));
    // Set apart from the hospital number, which stays W1001, so that a test can save under "CASH"
    // or an admission number.
    screen->txtIdNum->setText(idNum);
    screen->txtDoctorID->setText(QStringLiteral("D001"));
    screen->txtDoctor->setText(QStringLiteral("DR. D'ANGELO"));
    // As after a patient search, which enables the buttons.
    screen->cmdSave->setEnabled(true);
    screen->cmdPrint->setEnabled(true);
    ui::ChargeGrid* g = screen->grdTable;
    // The headings, two coded lines and one row left blank. The tests expect two stored lines, so
    // the blank row must not be saved.
    g->setRows(4);
    line(1, "PA", "1004", "SPIROMETRY", "STAT", "1", "1800.00", "1800.00");
    // Three at 150.00 make 450.00. The amount and the unit price differ here, so a mix-up of the
    // two columns would show; the line above, with a quantity of 1, couldn't reveal it.
    line(2, "PA", "1008", "NEB'S TREATMENT", "ROUTINE", "3", "450.00", "150.00");
  }
  // A line typed and looked up as the user does; its particular and type then as given.
  void line(int r, const char* dept, const char* code, const char* particular, const char* type, const char* qty, const char* amount,
            const char* base) {
    ui::ChargeGrid* g = screen->grdTable;
    screen->txtRoomClassID->setText(QStringLiteral("A"));  // as the patient search sets it
    g->setFocus();
    g->setRow(r);
    g->setCol(A::kDept);
    // The column is set once, at the department. After that each Return has to move on to the next
    // cell to be filled, so the order of these four entries matters.
    for (const char* typed : {dept, code, "r", qty}) {
      QTest::keyClicks(g, QString::fromLatin1(typed));
      QTest::keyClick(g, Qt::Key_Return);
    }
    // Checked before anything is written into the row directly, so the amount and price come from
    // the form's own lookup and arithmetic. A failure here leaves this helper but not the test
    // that called it.
    ASSERT_EQ(g->TextMatrix(r, A::kAmount), QString::fromLatin1(amount)) << code;
    ASSERT_EQ(g->TextMatrix(r, A::kRoutinePrice), QString::fromLatin1(base)) << code;
    g->setTextMatrix(r, A::kParticular, particular);
    // Written straight into the cell after the amounts were checked. The first line is therefore
    // STAT but keeps its plain 1800.00.
    g->setTextMatrix(r, A::kType, type);
  }
  QString text(const QString& sql) const { return scalar(sql).toString(); }

  frmAssessment* screen = nullptr;
};

TEST_F(AssessmentSave, TheSaveWritesEveryLineUnderTheCounterNumberAndClosesTheScreen) {
  // The apostrophes in the patient, the doctor and the second item's description must all reach
  // the tables unharmed.
  fill(QStringLiteral("O'NEIL"));
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  screen->cmdSave->click();
  EXPECT_FALSE(screen->IsLoaded());
  EXPECT_EQ(scalar("SELECT AssessmentNum FROM BILLING..tbAssessmentNum").toInt(), 1053) << "PA1052 handed out, counter advanced";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052'").toInt(), 2);
  // Reused for each column of the second line, the one whose quantity is not 1.
  const QString where = QStringLiteral(" FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052' AND ItemID = '1008'");
  // Each first entry is put after SELECT as it stands, so it may be an expression: the date is
  // converted to year-month-day text to leave out the time.
  const std::pair<const char*, QString> columns[] = {
      {"PatientName", "O'NEIL, MARGARET SANTOS"}, {"CONVERT(varchar(10), TransDate, 120)", "2026-03-04"}, {"RevenueID", "PA"},
      {"Quantity", "3"}, {"Amount", "450"}, {"UserID", gEmployeeCode}, {"IdNum", "W1001"}, {"Stat", "N"},
      {"DoctorID", "D001"}, {"HospNum", "W1001"}};
  for (const auto& [column, expected] : columns)
    EXPECT_EQ(text(QStringLiteral("SELECT %1").arg(QString::fromLatin1(column)) + where), expected) << column;
  EXPECT_EQ(text("SELECT Stat FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052' AND ItemID = '1004'"), "Y");
  EXPECT_EQ(text("SELECT DoctorName FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052' AND ItemID = '1008'"), "DR. D'ANGELO");
  EXPECT_EQ(text("SELECT Description FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052' AND ItemID = '1008'"), "NEB'S TREATMENT");
  EXPECT_EQ(scalar("SELECT RoutinePrice FROM BILLING..tbCashAssessment WHERE RefNum = 'PA1052' AND ItemID = '1008'").toDouble(), 150);
  // One log row for each saved line, hence 2, while the update log below gets a single row for the
  // whole save. The doubled apostrophe is how SQL writes one inside a string.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Assessment for Patient: O''NEIL( PA1052 - %'")
                .toInt(),
            2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'SAVE ASSESSMENT PA1052'").toInt(), 1);
}

// The server-made format: an admission draws from the in-patient counter, a walk-in from the
// other, each advanced once by the save itself.
struct Format {
  // The number the save should get, and both counters afterwards as in-patient/out-patient.
  const char *idNum, *number, *advanced;
};
class ServerMadeNumber : public AssessmentSave, public ::testing::WithParamInterface<Format> {};

TEST_P(ServerMadeNumber, IsDrawnAndAdvancedWithTheSave) {
  // Overrides the false set in SetUp. It has to come before the click, because the number is drawn
  // during the save.
  gIsForBIR = true;
  fill(QStringLiteral("RAMOS"), QString::fromLatin1(GetParam().idNum));
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  screen->cmdSave->click();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE RefNum = '" + QString::fromLatin1(GetParam().number) + "'").toInt(), 2);
  // Reads both counters at once, so advancing the wrong one fails too. They start at 120/85: an
  // admission takes 120 and leaves 121/85, a walk-in takes 85 and leaves 120/86.
  EXPECT_EQ(text("SELECT IPDSlip || '/' || OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"), GetParam().advanced);
  EXPECT_EQ(scalar("SELECT AssessmentNum FROM BILLING..tbAssessmentNum").toInt(), 1052) << "the counter form is not used";
}
INSTANTIATE_TEST_SUITE_P(Kinds, ServerMadeNumber,
                         ::testing::Values(Format{"240111", "PAI-0000120", "121/85"}, Format{"W1001", "PAO-0000085", "120/86"}));

// Any write failing, or a counter row missing, leaves nothing and keeps the lines on the screen.
struct Failure {
  // A case either makes the named procedure throw or deletes a counter row with the given
  // statement. The fields of the other way are null.
  const char *database, *procedure, *removeRow;
  // Picks the numbering under which the failing step is reached: the format procedure and the slip
  // counters matter just when the server makes the number.
  bool serverMade;
};
class FailingSave : public AssessmentSave, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingSave, RollsEverythingBackAndKeepsTheScreen) {
  const Failure& c = GetParam();
  gIsForBIR = c.serverMade;
  // Done before the snapshot, so that the deleted row isn't counted as a change made by the save.
  if (c.removeRow) testsupport::OwnerConnection(*gConn)->Execute(QString::fromLatin1(c.removeRow));
  const testsupport::Snapshot before(*gConn, kWritten);
  // Declared outside the condition so that the override stays in force until the test ends. Inside
  // it, the override would be gone before the click.
  std::unique_ptr<db::ProcedureOverride> failing;
  if (c.procedure)
    failing = std::make_unique<db::ProcedureOverride>(
        QString::fromLatin1(c.database), QString::fromLatin1(c.procedure),
        [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError(QStringLiteral("disk full")); });
  fill(QStringLiteral("CRUZ"));
  ui::script().expectMsgBoxPrefix("Data Not Successfully Saved! ", "Message", ui::vbOK);
  // Print saves first, so a failed save has to stop it as well: no report viewer is announced
  // here.
  screen->cmdPrint->click();
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(screen->grdTable->TextMatrix(2, A::kCode), "1008");
  EXPECT_EQ(testsupport::Snapshot(*gConn, kWritten).DifferencesFrom(before), QStringList());
}
// The first three cases fail at a write, the fourth while the number is made, and the last two
// find no counter row, one for each numbering. Tests are named by index, as the text fields can be
// null.
INSTANTIATE_TEST_SUITE_P(
    Writes, FailingSave,
    ::testing::Values(Failure{"Clinical_Area", "spPulmo_AssessmentEntry", nullptr, false},
                      Failure{"Clinical_Area", "spSaveUserLogs", nullptr, false},
                      Failure{"BUILD_FILE", "spBuild_LogUserUpdate", nullptr, false},
                      Failure{"Clinical_Area", "spGenerateChargeSlipFormat", nullptr, true},
                      Failure{nullptr, nullptr, "DELETE FROM BILLING..tbAssessmentNum", false},
                      Failure{nullptr, nullptr, "DELETE FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'", true}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::to_string(info.index); });

// Refusals come before a number is taken.
TEST_F(AssessmentSave, AnAssessmentWithoutACodedLineOrWithAZeroAmountIsRefused) {
  // One snapshot serves both refusals. Comparing it at the end shows that neither wrote a row nor
  // used up a number.
  const testsupport::Snapshot before(*gConn, kWritten);
  fill(QStringLiteral("CRUZ"));
  // Just the amount is cleared; the quantity of 3 stays. A zero amount is enough for the refusal,
  // which names the line by its particular.
  screen->grdTable->setTextMatrix(2, A::kAmount, "0.00");
  ui::script().expectMsgBox("Please enter the quantity for the exam NEB'S TREATMENT.", "Assessment", ui::vbOK);
  screen->cmdPrint->click();
  EXPECT_TRUE(screen->IsLoaded()) << "a refused print keeps the entry";

  // Empties every row below the headings, so no coded line is left and the check for a missing
  // item code answers instead of the one for the amount.
  for (int r = 1; r < screen->grdTable->Rows(); ++r)
    for (int c : {A::kDept, A::kCode, A::kParticular, A::kAmount}) screen->grdTable->setTextMatrix(r, c, QString());
  ui::script().expectMsgBox("Item Code is Missing. Please check your entry.", ui::AppTitle(), ui::vbOK);
  screen->cmdSave->click();
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, kWritten).DifferencesFrom(before), QStringList());
}

TEST_F(AssessmentSave, PrintFillsThisWorkstationsSlipAndShowsTheOriginalCopy) {
  fill(QStringLiteral("O'NEIL"));
  testsupport::ShownReport shown;
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  // Announced before the click, because the report opens while the click is being handled. What it
  // showed is then read from this variable.
  testsupport::expectReportViewer(shown);
  screen->cmdPrint->click();
  EXPECT_FALSE(screen->IsLoaded());
  EXPECT_EQ(shown.title, "Respiratory Therapy Assessment");
  ASSERT_GE(shown.params.size(), 7);
  EXPECT_EQ(shown.params.at(3), "PA1052");
  EXPECT_EQ(shown.params.at(6), "ORIGINAL COPY");
  // The slip's codes carry the department in front, PA1004, while the assessment stores department
  // and item in separate columns. The join also checks the order of the lines.
  EXPECT_EQ(text("SELECT STRING_AGG(Code + ':' + Description, ';') WITHIN GROUP (ORDER BY LineID) FROM CLINICAL_AREA..tbPulmoChargeSlip"),
            "PA1004:SPIROMETRY;PA1008:NEB'S TREATMENT");
  EXPECT_EQ(scalar("SELECT RoutinePrice FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Code = 'PA1008'").toDouble(), 150);
  // Printing adds one log row for the whole assessment, apart from the rows the save writes for
  // each line.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = 'Save/Print Assessment for Patient: O''NEIL( PA1052 ) '")
                .toInt(),
            1);
}

// The slip names its patient by the number the assessment was saved under: a walk-in's is "CASH",
// so the walk-in's own number and name come from the assessment's lines.
struct SlipPatientCase {
  // The number to save under and the complete patient line expected on the slip.
  const char *what, *idNum, *patientLine;
};
class SlipPatient : public AssessmentSave, public ::testing::WithParamInterface<SlipPatientCase> {};

TEST_P(SlipPatient, ThePrintedSlipNamesThePatientAndNumber) {
  // The typed name is O'NEIL in both cases. For admission 240111 the slip must still say RAMOS,
  // ELENA TORRES in room 201, so it takes the name from the admission and not from the header
  // boxes.
  fill(QStringLiteral("O'NEIL"), QString::fromLatin1(GetParam().idNum));
  testsupport::ShownReport shown;
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  testsupport::expectReportViewer(shown);
  screen->cmdPrint->click();
  EXPECT_TRUE(shown.text.split(QLatin1Char('\n')).contains(QString::fromLatin1(GetParam().patientLine))) << shown.text.toStdString();
}
// Test names may hold letters, digits and underscores but no hyphen, so "walk-in" can't be used as
// it is and is turned into WalkIn.
INSTANTIATE_TEST_SUITE_P(
    Patients, SlipPatient,
    ::testing::Values(SlipPatientCase{"walk-in", "CASH", "Patient: O'NEIL, MARGARET SANTOS     Adm./Visit No.: W1001     Room: WALK-IN"},
                      SlipPatientCase{"admission", "240111", "Patient: RAMOS, ELENA TORRES     Adm./Visit No.: 240111     Room: 201"}),
    [](const auto& info) { return std::string(info.param.what) == "walk-in" ? std::string("WalkIn") : std::string("Admission"); });

}  // namespace
