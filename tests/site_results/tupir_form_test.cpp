// TUPIR's eight-value blood-gas form: both openings with ShowRecord set, the eight values kept
// and read back by name, the hidden interpretation, the status step of a first result, its print
// under the site's own labels, and saves that fail or are refused.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/result_dispatch.h"
#include "site_results/site_results_fixture.h"
#include "site_results/frmResult_TUPIR.h"

namespace {

using resultstest::kAbgRequest;

const QString kSaved = QStringLiteral("Data Successfully Saved!");
const char* const kLabels[8] = {"PH", "PCO2", "PO2", "HCO3", "BE", "Total CO2", "O2Sat", "FIO2"};
const char* const kRanges[8] = {"7.35 - 7.45", "35-45", "80 - 100 mmHg", "22 - 26 meq/L", "+/- 2", "", "95 - 100", ""};

class TupirFormTest : public siteresultstest::SiteResultsTest {
 protected:
  void SetUp() override {
    siteresultstest::SiteResultsTest::SetUp();
    setSite("TUPIR");
  }
  void openTupir(std::function<void(frmResult_TUPIR&)> drive) {
    const auto choice = results::FormForWaitingRequest("TUPIR", "A");
    ASSERT_TRUE(choice);
    open<frmResult_TUPIR>(choice->form, "100233", "240103", kAbgRequest, choice->showRecord, drive);
  }
};

// From the work list there is no stored result yet: the request row is shown, the first save
// stores the eight values, marks the request and prints them under the site's labels. Reopened
// from the inquiry every value is back in its own box, and a second save updates.
TEST_F(TupirFormTest, FirstResultFromTheRequestRowThenTheStoredResultReopened) {
  Spy spy;
  Viewed viewed;
  const int mark = logMark();
  openTupir([&](frmResult_TUPIR& f) {
    EXPECT_EQ(f.windowTitle(), "ABG Result");
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);  // the request row, not an empty number
    EXPECT_FALSE(f.txtExamName->text().isEmpty());
    EXPECT_FALSE(f.NurseRequestNum().isEmpty());
    EXPECT_GT(f.dtpResultDate->dateTime().date().year(), 2000);  // the server's time
    EXPECT_TRUE(f.txtInterpretation->isHidden());
    EXPECT_EQ(f.TechnicianCode(), gCurrentUser->employeecode());
    EXPECT_FALSE(f.txtUserName->text().isEmpty());
    for (int i = 0; i < frmResult_TUPIR::kValues; ++i) {
      EXPECT_TRUE(f.txtResult[i]->text().isEmpty()) << i;
      f.txtResult[i]->setText(QStringLiteral("T%1").arg(i));
    }
    f.txtResult[7]->setText("21 O'CLOCK");  // pasted: kept as it is
    choosePulmonologist(f);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.args.size(), 25);
  EXPECT_EQ(spy.args[0], "0");
  EXPECT_EQ(spy.args[1], kAbgRequest);
  EXPECT_EQ(spy.args[2], "");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(spy.args[3 + i], QStringLiteral("T%1").arg(i));
  EXPECT_EQ(spy.args[10], "21 O'CLOCK");
  for (int i = 11; i <= 22; ++i) EXPECT_EQ(spy.args[i], "") << i;
  EXPECT_EQ(spy.args[23], "D0101");
  EXPECT_EQ(spy.args[24], gCurrentUser->employeecode());
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(stored(QStringLiteral("Result%1").arg(i), kAbgRequest), QStringLiteral("T%1").arg(i - 1)) << i;
  EXPECT_EQ(stored("Result8", kAbgRequest), "21 O'CLOCK");
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(nurseLogStatus(), "W");
  EXPECT_EQ(auditCount("Save Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
  EXPECT_EQ(auditCount("Save / Print Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  EXPECT_TRUE(viewed.all.contains(kAbgRequest));
  EXPECT_TRUE(viewed.all.contains("RESPIRATORY CARE SECTION"));
  ASSERT_EQ(viewed.details.size(), 8) << viewed.details.join('\n').toStdString();
  for (int i = 0; i < 8; ++i) {
    const QString value = i == 7 ? QStringLiteral("21 O'CLOCK") : QStringLiteral("T%1").arg(i);
    EXPECT_EQ(viewed.details[i], QStringLiteral("%1|%2|%3").arg(QLatin1String(kLabels[i]), value, QLatin1String(kRanges[i])));
  }

  // Read back by name: a value in Result0 belongs to no box.
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoResult SET Result0 = 'NOT MINE', Interpretation = 'KEPT AS IT IS', RT = '1002' "
                 "WHERE RequestNum = '30038'");
  openTupir([&](frmResult_TUPIR& f) {
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f.txtResult[i]->text(), QStringLiteral("T%1").arg(i)) << i;
    EXPECT_EQ(f.txtResult[7]->text(), "21 O'CLOCK");
    EXPECT_EQ(f.txtInterpretation->toPlainText(), "KEPT AS IT IS");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    EXPECT_EQ(f.TechnicianCode(), "1002");
    EXPECT_TRUE(f.NurseRequestNum().isEmpty());
    f.txtResult[0]->setText("7.44");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.args.size(), 25);
  EXPECT_EQ(spy.args[0], "1");
  EXPECT_EQ(spy.args[2], "KEPT AS IT IS");
  EXPECT_EQ(spy.args[23], "D0101");
  EXPECT_EQ(stored("Result1", kAbgRequest), "7.44");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "KEPT AS IT IS");
  EXPECT_EQ(stored("RT", kAbgRequest), gCurrentUser->employeecode());
}

// The stored result's later saves leave the station alone: without the station's request number
// the look-up would take another waiting order of the same exam for the same admission.
TEST_F(TupirFormTest, OnlyTheFirstResultMarksTheStationsRows) {
  openTupir([&](frmResult_TUPIR& f) {
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  ASSERT_EQ(nurseLogStatus(), "W");
  gConn->Execute("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, DepartmentID, "
                 "RecordStatus, RequestDate) SELECT '39001', HospNum, IdNum, PatientType, RevenueID, ItemID, DepartmentID, 'X', "
                 "'2001-01-01' FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'");
  openTupir([&](frmResult_TUPIR& f) {
    f.txtResult[1]->setText("41");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  EXPECT_EQ(stored("Result2", kAbgRequest), "41");
  EXPECT_EQ(nurseLogStatus("39001"), "X");
  EXPECT_EQ(status(kAbgRequest), "W");
}

// A pulmonologist typed by hand has no code to save, so the save is refused rather than storing
// nobody under a name; one chosen in an opening never reaches the next.
TEST_F(TupirFormTest, ThePulmonologistSavedIsOnlyOneChosenInThisOpening) {
  openTupir([&](frmResult_TUPIR& f) {
    choosePulmonologist(f);
    EXPECT_EQ(f.PulmonologistCode(), "D0101");
    f.cmdClose->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  Spy spy;
  openTupir([&](frmResult_TUPIR& f) {
    EXPECT_TRUE(f.PulmonologistCode().isEmpty());
    EXPECT_TRUE(f.txtPulmonologist->text().isEmpty());
    f.txtPulmonologist->setFocus();
    f.txtPulmonologist->insert("RAMIREZ, JOSE");  // a user's typing
    ui::script().expectMsgBox("Please pick the pulmonologist from the list (the ... button beside the box).", ui::AppTitle(), ui::vbOK,
                              ui::vbCritical);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    // Emptied, the box names nobody, and nobody is saved.
    f.txtPulmonologist->clear();
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  ASSERT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.args[23], "");
  EXPECT_EQ(stored("isnull(Pulmonologist, 'Null')", kAbgRequest), "Null");
}

// A failure anywhere in the save leaves nothing, the request waiting, no audit, nothing printed
// and the form open with what was typed.
TEST_F(TupirFormTest, AFailingSaveLeavesNothingAndTheFormOpen) {
  for (const char* procedure : {"sp_PulmoSaveEntry", "sp_pulmochecknursecommunicationfile", "sp_pulmochecknurselogbook"}) {
    SCOPED_TRACE(procedure);
    const QString database = QString::fromLatin1(procedure) == "sp_PulmoSaveEntry" ? "Clinical_Area" : "CLINICAL_AREA";
    db::ProcedureOverride failing(database, procedure, [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
    openTupir([&](frmResult_TUPIR& f) {
      f.txtResult[3]->setText("24");
      ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
      f.cmdPrint->click();  // no viewer is expected
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
      EXPECT_EQ(f.txtResult[3]->text(), "24");
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(nurseLogStatus(), "X");
    EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
  }
}

TEST_F(TupirFormTest, ARefusedGateSavesNothingAndKeepsTheFormOpen) {
  for (bool print : {false, true}) {
    SCOPED_TRACE(print ? "Print" : "Save");
    gIsAllowValidate = true;
    const int mark = logMark();
    openTupir([&](frmResult_TUPIR& f) {
      f.txtResult[0]->setText("7.2");
      ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); });
      (print ? f.cmdPrint : f.cmdSave)->click();
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_EQ(f.txtResult[0]->text(), "7.2");
    });
    gIsAllowValidate = false;
    EXPECT_EQ(logSince(mark), QStringLiteral("Open Result Entry Form; ") + (print ? "Click Save and Print; " : "Click Save; "));
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
  }
}

// Enter walks down the values and on to the technician's box; closing never asks.
TEST_F(TupirFormTest, EnterMovesDownTheValuesAndCancelNeverAsks) {
  const int mark = logMark();
  openTupir([&](frmResult_TUPIR& f) {
    f.txtResult[0]->setFocus();
    for (int i = 1; i <= 8; ++i) {
      QTest::keyClick(f.focusWidget(), Qt::Key_Return);
      EXPECT_EQ(f.focusWidget(), i < 8 ? static_cast<QWidget*>(f.txtResult[i]) : f.txtUserName) << i;
    }
    f.txtResult[2]->setFocus();
    QTest::keyClicks(f.txtResult[2], "9'0");
    EXPECT_EQ(f.txtResult[2]->text(), "9`0");
    f.cmdClose->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Cancel; ");
}

}  // namespace
