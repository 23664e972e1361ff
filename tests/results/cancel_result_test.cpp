// Taking a stored result back: the retrieval, the checks before anything is written, the
// cancellation in one transaction, and the request offered for a new result afterwards.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/validation_globals.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmCancelResult.h"
#include "results/frmResultVer3.h"
#include "results_fixture.h"
#include "support/test_database.h"

namespace {

const QString kStored = QStringLiteral("30032");  // 100231 / 240101, slip C1041PA, status W
// The refusal table compares its last message with this text to choose between No and OK, so the
// literal used there has to match it letter for letter.
const QString kProceed = QStringLiteral("Proceed on Result Cancellation?");

class CancelResultTest : public resultstest::ResultsTest {
 protected:
  // The drive runs inside the modal handler, before ShowModal returns. Checks of the form's boxes
  // therefore belong in the drive, and checks of the database follow the call.
  void openCancel(std::function<void(frmCancelResult&)> drive) {
    ui::script().expectModal("frmCancelResult", [&](ui::Form& f) {
      drive(static_cast<frmCancelResult&>(f));
      // A completed cancellation or a No has already closed the form, while a refusal leaves it
      // open and it has to be unloaded here.
      if (f.IsLoaded()) f.Unload();
    });
    ui::formByName("frmCancelResult")->ShowModal();
  }
  // Counts the whole table, not the rows of one request, so an expected 0 or 1 holds only while no
  // earlier step of the same test has cancelled something.
  int cancelledRows() const { return text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoCancelledResults").toInt(); }
};

// Takes one result through the whole circle: stored with status W, cancelled to X, then entered
// anew and back at W.
TEST_F(CancelResultTest, ACancelledResultIsGoneAndItsRequestWaitsAgain) {
  // Puts an apostrophe into the surname so that it has to survive the retrieval, the display and
  // the audit remark. Doubled inside the SQL literal, it is stored as the single one in DELA
  // CRUZ'S.
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbMaster SET LastName = 'DELA CRUZ''S' WHERE HospNum = '100231'");
  openCancel([&](frmCancelResult& f) {
    // The reason cannot be typed before a retrieval has succeeded; the same box is enabled after
    // Enter.
    EXPECT_FALSE(f.txtReason->isEnabled());
    QTest::keyClicks(f.txtTransNum, kStored);
    QTest::keyClick(f.txtTransNum, Qt::Key_Return);  // Enter retrieves
    EXPECT_EQ(f.txtHospnum->text(), "100231");
    EXPECT_EQ(f.txtRefNum->text(), "C1041PA");
    EXPECT_TRUE(f.txtPatientName->text().startsWith("DELA CRUZ'S, "));
    EXPECT_FALSE(f.txtExamName->text().isEmpty());
    EXPECT_TRUE(f.txtReason->isEnabled());
    QTest::keyClicks(f.txtReason, "WRONG PATIENT'S SAMPLE");
    // Both answers are queued before the click, because the boxes appear while click() is still
    // running and nothing could answer them afterwards.
    ui::script().expectMsgBox(kProceed, ui::AppTitle(), ui::vbYes);
    ui::script().expectMsgBox("Result Successfully Deleted!", "Message", ui::vbOK);
    f.btnSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  // The result row is removed rather than marked, and the request goes back to X, the status that
  // request 30038 has while it waits for its result.
  EXPECT_EQ(stored("RequestNum", kStored), "<no row>");
  EXPECT_EQ(status(kStored), "X");
  // In the expected text the first 1001 is the ItemCode and the second is CancelledBy, the
  // signed-on user. The reason keeps its apostrophe.
  EXPECT_EQ(text("SELECT Hospnum || '|' || Idnum || '|' || RequestNum || '|' || ItemCode || '|' || CancelledBy || '|' || "
                 "ReasonOfCancellation FROM CLINICAL_AREA..tbPulmoCancelledResults"),
            "100231|240101|30032|1001|1001|WRONG PATIENT'S SAMPLE");
  // The first % covers the rest of the name and the second whatever stands before the request
  // number. The blank after the closing bracket is part of the remark.
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Cancel Result : DELA CRUZ''S, %( % - 30032 ) '"), "1");

  // The request is offered again: a new result is a first entry (mode '0') and resulted anew.
  gClientName = "KOV";
  // The false asks for entry mode: there is no stored result left to show for this request.
  open<frmResultVer3>("frmResultVer3", "100231", "240101", kStored, false, [&](frmResultVer3& f) {
    EXPECT_EQ(f.txtRequestNum->text(), kStored);
    // Without a pulmonologist the save would be refused before anything is written.
    choosePulmonologist(f);
    f.txtEntry[10]->setText("7.40");
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  // The box with index 10 is stored in column Result10, and the save moves the request from X to W
  // again.
  EXPECT_EQ(stored("Result10", kStored), "7.40");
  EXPECT_EQ(status(kStored), "W");
}

// Every refusal leaves the stored result and the request as they were.
TEST_F(CancelResultTest, RefusalsWriteNothing) {
  // One row per refusal. The before step changes the database ahead of the form's opening, and
  // staysOpen tells whether the form is still loaded after the last message; answering No is the
  // one case that closes it.
  struct Case {
    const char* name;
    const char* number;
    const char* reason;
    std::function<void()> before;
    QStringList messages;  // in order, each answered OK (or No for the question)
    bool staysOpen;
  };
  const Case cases[] = {
      {"empty number", "", "X", [] {}, {"Enter Transaction Number.", "No Data Found.", "Incomplete Data. Enter correct transaction number."}, true},
      {"request without a stored result", "30038", "X", [] {}, {"No Data Found.", "Incomplete Data. Enter correct transaction number."}, true},
      {"no reference number", "30032", "X", [] { testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RefNum = NULL WHERE RequestNum = '30032'"); },
       {"Incomplete Data. Enter correct transaction number."}, true},
      {"revoked request", "30032", "X", [] { gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'R' WHERE RequestNum = '30032'"); },
       {"This request was revoked: its result cannot be cancelled."}, true},
      {"empty reason", "30032", "", [] {}, {"Reason to Cancel is Empty!"}, true},
      {"No to the question", "30032", "X", [] {}, {"Proceed on Result Cancellation?"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two statuses are kept because the before step may change it. For the revoked request this
    // one is W, needed to restore the row at the end, while statusBefore is R, the value that the
    // refusal must leave alone.
    const QString before = status(kStored);
    c.before();
    const QString statusBefore = status(kStored);
    openCancel([&](frmCancelResult& f) {
      f.txtTransNum->setText(c.number);
      // The last message of a case belongs to the Save button and those before it to the
      // retrieval. The empty number has three, so two are queued for Retrieve and one for Save;
      // the revoked request has one, so its retrieval must be silent.
      const int retrievalMessages = c.messages.size() - 1;
      for (int i = 0; i < retrievalMessages; ++i) ui::script().expectMsgBox(c.messages[i], ui::AppTitle(), ui::vbOK);
      f.cmdRetrieve->click();
      // Where the retrieval leaves the reason box disabled, a user could not type in it, so the
      // case's reason is not used.
      if (f.txtReason->isEnabled()) f.txtReason->setText(c.reason);
      ui::script().expectMsgBox(c.messages.last(), ui::AppTitle(), c.messages.last() == kProceed ? ui::vbNo : ui::vbOK);
      f.btnSave->click();
      EXPECT_EQ(f.IsLoaded(), c.staysOpen);
    });
    // A message that was expected but not shown would still be queued here, and would otherwise
    // upset the next case.
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(stored("RequestNum", kStored), kStored);
    EXPECT_EQ(status(kStored), statusBefore);
    EXPECT_EQ(cancelledRows(), 0);
    // The cases share one request, so its status and reference number are put back. Without this
    // the R of the revoked case would make the cases after it stop at the wrong check.
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = %1, RefNum = 'C1041PA' WHERE RequestNum = '30032'")
                       .arg(db::Quote(before)));
  }
}

// What counts is the request that was retrieved, not the number in the box at the time of saving:
// 30032 is retrieved, 30038 is typed over it, and 30032 is cancelled.
TEST_F(CancelResultTest, ANumberEditedAfterTheRetrievalDoesNotChangeWhatIsCancelled) {
  openCancel([&](frmCancelResult& f) {
    f.txtTransNum->setText(kStored);
    f.cmdRetrieve->click();
    f.txtTransNum->setText("30038");
    f.txtReason->setText("DUPLICATE");
    ui::script().expectMsgBox(kProceed, ui::AppTitle(), ui::vbYes);
    ui::script().expectMsgBox("Result Successfully Deleted!", "Message", ui::vbOK);
    f.btnSave->click();
  });
  EXPECT_EQ(stored("RequestNum", kStored), "<no row>");
  EXPECT_EQ(status(kStored), "X");
  // Request 30038 waits in status X anyway, so this line alone proves little; the number in the
  // cancelled-results row is what tells the two requests apart.
  EXPECT_EQ(status("30038"), "X");
  EXPECT_EQ(text("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoCancelledResults"), kStored);
}

TEST_F(CancelResultTest, AFailureUndoesTheWholeCancellation) {
  // Makes the audit write throw. It belongs to the same transaction, so the deletion, the status
  // change and the cancelled-results row all have to be undone with it.
  db::ProcedureOverride failing("Clinical_Area", "spSaveUserLogs",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
  openCancel([&](frmCancelResult& f) {
    f.txtTransNum->setText(kStored);
    f.cmdRetrieve->click();
    f.txtReason->setText("DUPLICATE");
    ui::script().expectMsgBox(kProceed, ui::AppTitle(), ui::vbYes);
    // Compares the start of the message only, which leaves the text after it free.
    ui::script().expectMsgBoxPrefix("The result was not cancelled.", "Message", ui::vbOK);
    f.btnSave->click();
    EXPECT_TRUE(f.IsLoaded());
    // Checked while the form is still open: a transaction left pending on the shared connection
    // would take in whatever statements come next.
    EXPECT_EQ(gConn->TransactionLevel(), 0);
  });
  EXPECT_EQ(stored("RequestNum", kStored), kStored);
  EXPECT_EQ(status(kStored), "W");
  EXPECT_EQ(cancelledRows(), 0);
}

TEST_F(CancelResultTest, TheValidationGateDecidesWhoCancels) {
  struct Case {
    const char* name;
    const char* validated;  // nullptr: the gate is abandoned
  };
  // The order matters. The abandoned pass leaves result 30032 stored, so the accepted pass still
  // has something to cancel; the other way round the second retrieval would find nothing.
  const Case cases[] = {{"abandoned", nullptr}, {"accepted", "1002"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gIsAllowValidate = true;
    openCancel([&](frmCancelResult& f) {
      f.txtTransNum->setText(kStored);
      f.cmdRetrieve->click();
      f.txtReason->setText("DUPLICATE");
      ui::script().expectMsgBox(kProceed, ui::AppTitle(), ui::vbYes);
      ui::script().expectModal("frmTransaction_UserValidation", [&](ui::Form& gate) {
        // An empty user ID after the gate has closed is how an abandoned validation looks to the
        // form.
        gValidatedUserID = c.validated ? QString::fromLatin1(c.validated) : QString();
        gate.Unload();
      });
      // No success message is queued for the abandoned gate, since the cancellation must stop
      // there with the form still open.
      if (c.validated) ui::script().expectMsgBox("Result Successfully Deleted!", "Message", ui::vbOK);
      f.btnSave->click();
      EXPECT_EQ(f.IsLoaded(), c.validated == nullptr);
    });
    EXPECT_EQ(cancelledRows(), c.validated ? 1 : 0);
    if (c.validated) {
      // The validated user 1002 is recorded, not the signed-on user 1001 that a cancellation
      // without the gate records.
      EXPECT_EQ(text("SELECT CancelledBy FROM CLINICAL_AREA..tbPulmoCancelledResults"), "1002");
    }
  }
}

}  // namespace
