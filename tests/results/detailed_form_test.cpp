// The detailed blood-gas form: entry and stored mode at the three kinds of site, its save with the
// check-box text or columns, the pulmonologist check, the validation gate, Print Only, and a
// failing statement that must leave nothing behind.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/validation_globals.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmResultVer3.h"
#include "results_fixture.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;

const QString kSaved = QStringLiteral("Data Successfully Saved!");

class DetailedFormTest : public resultstest::ResultsTest {
 protected:
  // The site as the program and the database's settings both know it.
  void setSite(const QString& site) {
    gClientName = site;
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = ") + db::Quote(site));
  }
  // Patient 100233 and case 240103 are fixed here, so this helper suits the requests of that
  // patient; tests on request 30032, which belongs to 100231, call open directly.
  void openVer3(const QString& requestNum, bool showRecord, std::function<void(frmResultVer3&)> drive) {
    open<frmResultVer3>("frmResultVer3", "100233", "240103", requestNum, showRecord, drive);
  }
  // Fills every value box with "V<i>", ticks `ticked`, names the pulmonologist and case number.
  static void fill(frmResultVer3& f, std::initializer_list<int> ticked) {
    // Each box gets a different text, so a value that lands in the wrong column shows: V15 has to
    // come back from Result15 and nowhere else.
    for (int i = 0; i < frmResultVer3::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("V%1").arg(i));
    for (int i : ticked) f.chkABG[i]->setChecked(true);
    f.txtCaseNum->setText("C-77");
    f.txtPulmonologist->setText("D0101");
    // The click turns the typed code into the chosen pulmonologist; a reopened form shows D0101 as
    // RAMIREZ, JOSE MERCADO.
    f.cmdPulmonologist->click();
  }
  QString audit() const {
    return text("SELECT STRING_AGG(EmployeeCode + ':' + Remarks, '\n') WITHIN GROUP (ORDER BY LogID) FROM Clinical_Area..tbUserLogs "
                "WHERE DeptID = 'PA'");
  }
  // The text is a LIKE pattern. Without a % it has to match the whole remark, including its
  // trailing blank.
  int auditCount(const QString& like) const {
    return text(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE ") + db::Quote(like)).toInt();
  }
};

// One table over the three layouts: what a save sends and stores, and what a reopening shows.
TEST_F(DetailedFormTest, EachSiteStoresItsLayoutAndReopensIt) {
  // The argument counts follow from the layout: three leading arguments, the values, the check
  // boxes and three closing ones. KOV sends the boxes as one text, 3 + 18 + 1 + 3 = 25. VEB and
  // TROX send 18 separate columns, 3 + 16 + 18 + 3 = 40 and 3 + 18 + 18 + 3 = 42.
  struct Case {
    const char* site;
    int arguments;
    int valuesSent;  // value boxes that travel
    const char* label9;
    const char* check7;
    const char* check16;
  };
  const Case cases[] = {
      {"KOV", 25, 18, "Others", "Allen's Test", "Severe"},
      {"VEB", 40, 16, "Comment", "Compensated", "Severe"},
      {"TROX", 42, 18, "Others", "Allen's Test", "Inadequate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    setSite(c.site);
    // All three sites use the same request, so the previous site's result is deleted and the
    // status set back to X; otherwise the next save would not be a first entry.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'X' WHERE RequestNum = '30038'");
    QStringList sent;
    QString sentHeader;
    // Notes the interpretation, argument 10, and then calls the original procedure, so the save
    // really takes place and the stored row can be checked below.
    db::ProcedureOverride header("Clinical_Area", "sp_pulmosaveresult", [&](db::Connection& conn, const db::Args& a) {
      sentHeader = a.text(10);
      return header.original()(conn, a);
    });
    db::ProcedureOverride spy("Clinical_Area", "sp_PulmoSaveEntry", [&](db::Connection& conn, const db::Args& a) {
      // The list is new for each site and grows with each call, so a second call of the procedure
      // in one save would double its size and fail the count.
      for (int i = 0; i < a.size(); ++i) sent << a.text(i);
      return spy.original()(conn, a);
    });
    openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
      EXPECT_EQ(f.sstbResultEntry->currentIndex(), 1);  // opens on "Screen 2"
      EXPECT_EQ(f.Label5(9)->text(), c.label9);
      EXPECT_EQ(f.chkABG[7]->text(), c.check7);
      EXPECT_EQ(f.chkABG[16]->text(), c.check16);
      // Boxes 16 and 17 do not travel at VEB and are hidden there. The helper fills them all the
      // same, which shows that their text is not stored.
      EXPECT_EQ(f.txtEntry[16]->isHidden(), c.valuesSent == 16);
      EXPECT_EQ(f.txtNormal(0)->text(), "7.35-7.45");
      // Box 17 is the last one and box 1 lies near the start, so an order shifted by one place
      // shows at either end.
      fill(f, {1, 17});
      f.txtResult->setPlainText("IT'S FINE");
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      f.cmdSave->click();
      EXPECT_FALSE(f.IsLoaded());
    });
    // An assertion that stops the test, because the fixed indexes below would run past the end of
    // a shorter list.
    ASSERT_EQ(sent.size(), c.arguments);
    // Mode 0 marks a first entry.
    EXPECT_EQ(sent[0], "0");
    EXPECT_EQ(sent[2], "IT`S FINE");  // the values statement's interpretation carries a backquote
    // The values start at index 3. At KOV the last one is at 3 + 18 - 1 = 20 and reads V17; at VEB
    // it is at 18 and reads V15.
    EXPECT_EQ(sent[3 + c.valuesSent - 1], QStringLiteral("V%1").arg(c.valuesSent - 1));
    EXPECT_EQ(sent.last(), "1001");
    if (c.arguments == 25) {
      // Comes right after the last value at index 20. It has one place per box with a bar after
      // each, the last included, and places 1 and 17 are ticked.
      EXPECT_EQ(sent[21], "0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|");
    }
    EXPECT_EQ(sentHeader, "IT'S FINE");  // the header sends it unchanged; the values' text is what stays
    EXPECT_EQ(stored("Interpretation", kAbgRequest), "IT`S FINE");
    // Result15 is the last value column that all three layouts fill.
    EXPECT_EQ(stored("Result15", kAbgRequest), "V15");
    // A column that was never sent may hold NULL; isnull turns that into an empty text, so VEB
    // compares equal either way.
    EXPECT_EQ(stored("isnull(Result17, '')", kAbgRequest), c.valuesSent == 18 ? "V17" : "");
    EXPECT_EQ(stored("CaseNum", kAbgRequest), "C-77");
    EXPECT_EQ(status(kAbgRequest), "W");
    EXPECT_EQ(auditCount("Save Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
    // The remark is the same at every site, so the log is emptied to let the next pass count one
    // again.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");

    openVer3(kAbgRequest, true, [&](frmResultVer3& f) {
      // At VEB boxes 16 and 17 must come back empty although they were filled before the save.
      for (int i = 0; i < frmResultVer3::kEntries; ++i)
        EXPECT_EQ(f.txtEntry[i]->text(), i < c.valuesSent ? QStringLiteral("V%1").arg(i) : QString()) << i;
      // The ticks have to return to the same boxes whether the site stored them as one text or as
      // columns.
      for (int i = 0; i < frmResultVer3::kChecks; ++i) EXPECT_EQ(f.chkABG[i]->isChecked(), i == 1 || i == 17) << i;
      EXPECT_EQ(f.txtCaseNum->text(), "C-77");
      EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
      EXPECT_EQ(f.TechnicianCode(), "1001");
      EXPECT_EQ(f.txtResult->toPlainText(), "IT`S FINE");
    });
  }
}

TEST_F(DetailedFormTest, SaveAndPrintStoresPrintsClosesAndAuditsOnce) {
  setSite("KOV");
  Viewed viewed;
  // Taken before the form opens, so that the entry written on opening is part of the compared
  // text.
  const int mark = logMark();
  openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
    EXPECT_FALSE(f.txtUserName->text().isEmpty());
    EXPECT_EQ(f.TechnicianCode(), "1001");
    fill(f, {0});
    // Replaces the V10 of the helper with a value that can be recognised in the pH row of the
    // printed report.
    f.txtEntry[10]->setText("7.44");
    // The date is read month first: 12/01/2026 is stored as 1 December, which the check on
    // ResultDate below confirms.
    f.txtResultDate->setText("12/01/2026 09:15:00 AM");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    // The viewer's handler fills this variable, which is declared outside the form's drive so that
    // the report can still be examined after the form has closed.
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  // A detail row reads name, value, normal range, so this checks the entered value and its range
  // in the same line.
  EXPECT_TRUE(viewed.details.contains("pH|7.44|7.35-7.45")) << viewed.details.join('\n').toStdString();
  for (const char* expected : {"RESPIRATORY CARE SECTION", "Arterial Blood Gas Result", "SANTOS, ROBERTO GARCIA", "30038", "C-77",
                               "RAMIREZ, JOSE MERCADO"})
    EXPECT_TRUE(viewed.all.contains(QLatin1String(expected))) << expected;
  EXPECT_EQ(text("SELECT CONVERT(varchar(16), ResultDate, 120) FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'"),
            "2026-12-01 09:15");
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
  // The remark differs from that of a plain Save and names both acts, so one log row covers the
  // whole click.
  EXPECT_EQ(auditCount("Save / Print Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
}

// Each refusal stops before anything is written; the log shows which button was pressed, if any.
TEST_F(DetailedFormTest, RefusedSavesWriteNothing) {
  // In each case prepare brings the form into the refused state, answer queues the dialog that the
  // click will raise, and logged is the text expected after the opening entry.
  struct Case {
    const char* name;
    bool print;
    std::function<void(frmResultVer3&)> prepare;
    std::function<void()> answer;
    const char* logged;
  };
  // The logged texts show the order of the checks. An empty pulmonologist is refused before the
  // button is logged, so nothing is added; the gate and the date check come later, so the click is
  // already in the log when they refuse.
  const Case cases[] = {
      {"empty pulmonologist, Save", false, [](frmResultVer3&) {},
       [] { ui::script().expectMsgBox("Pulmonologist is empty!", "Message", ui::vbOK, ui::vbInformation); }, ""},
      {"empty pulmonologist, Save/Print", true, [](frmResultVer3&) {},
       [] { ui::script().expectMsgBox("Pulmonologist is empty!", "Message", ui::vbOK, ui::vbInformation); }, ""},
      {"gate abandoned, Save/Print", true,
       [](frmResultVer3& f) {
         gIsAllowValidate = true;
         choosePulmonologist(f);
       },
       [] { ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); }); },
       "Click Save and Print; "},
      {"gate abandoned, Save keeps the form open", false,
       [](frmResultVer3& f) {
         gIsAllowValidate = true;
         choosePulmonologist(f);
       },
       [] { ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); }); }, "Click Save; "},
      {"result date not a date", false, [](frmResultVer3& f) { choosePulmonologist(f), f.txtResultDate->setText("31/31/2026"); },
       [] { ui::script().expectMsgBoxPrefix("The result date is not a date", "Message", ui::vbOK); }, "Click Save; "},
  };
  setSite("KOV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases switch the gate on. It is switched off again here so that the date case, which
    // runs after them, does not meet a dialog that nobody answers.
    gIsAllowValidate = false;
    const int mark = logMark();
    openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
      // A typed value that has to be still in its box after the refusal, so that the user can
      // correct the cause and save again.
      f.txtEntry[10]->setText("7.1");
      c.prepare(f);
      c.answer();
      (c.print ? f.cmdPrint : f.cmdSave)->click();
      EXPECT_TRUE(f.IsLoaded());
      // A refused save must not count as saved, even though the button was pressed.
      EXPECT_FALSE(f.IsSaved());
      EXPECT_EQ(f.txtEntry[10]->text(), "7.1");
    });
    EXPECT_EQ(logSince(mark), QStringLiteral("Open Result Entry Form; ") + c.logged);
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
    // Counts the whole audit table, so a remark under any wording would fail the check.
    EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
  }
}

TEST_F(DetailedFormTest, TheValidatedUserIsRecordedEverywhere) {
  setSite("KOV");
  gIsAllowValidate = true;
  openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
    fill(f, {});
    ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) {
      // The blank after the number is deliberate: all four places checked below have to hold 1002
      // without it.
      gValidatedUserID = "1002 ";
      gate.Unload();
    });
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  // The validated user replaces the signed-on user 1001 in both columns of the result, in the
  // nurse's log book and in the audit log.
  EXPECT_EQ(stored("UserID", kAbgRequest), "1002");
  EXPECT_EQ(stored("RT", kAbgRequest), "1002");
  EXPECT_EQ(text("SELECT ResultBy FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "1002");
  EXPECT_EQ(text("SELECT EmployeeCode FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Result%'"), "1002");
}

// A failure in any statement of the save undoes all of it, at every site's layout.
TEST_F(DetailedFormTest, AFailingStatementLeavesNothing) {
  struct Case {
    const char* site;
    const char* database;
    const char* procedure;
    bool print;  // Save/Print, else Save: neither closes the form after a failure
  };
  // The values statement fails once in each layout. The nurse log book and audit procedures are
  // then made to fail at KOV, to show that they too lie inside the transaction and take the result
  // down with them.
  const Case cases[] = {
      {"KOV", "Clinical_Area", "sp_PulmoSaveEntry", true},
      {"VEB", "Clinical_Area", "sp_PulmoSaveEntry", false},
      {"TROX", "Clinical_Area", "sp_PulmoSaveEntry", true},
      {"KOV", "CLINICAL_AREA", "sp_pulmochecknurselogbook", false},
      {"KOV", "Clinical_Area", "spSaveUserLogs", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + c.procedure);
    setSite(c.site);
    // Local to the pass, so each case has a single failing procedure and the next one starts with
    // the others working.
    db::ProcedureOverride failing(c.database, c.procedure,
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
    openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
      fill(f, {3});
      ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
      (c.print ? f.cmdPrint : f.cmdSave)->click();  // no viewer: nothing is printed
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
      // The rollback has to be complete by the time the user is back on the form, because the same
      // connection serves the next attempt.
      EXPECT_EQ(gConn->TransactionLevel(), 0);
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    // The save touches several tables, so each is looked at by itself: result, department log
    // book, request status, nurse log book and audit log.
    EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = '30038'"), "0");
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "X");
    EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
  }
}

TEST_F(DetailedFormTest, PrintOnlyResultsTheRequestWithoutValuesAndPrints) {
  setSite("RAB");
  Viewed viewed;
  openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
    expectViewer(viewed);
    // No pulmonologist is chosen and no message is queued, so Print Only has to get by without the
    // check that stops a save.
    f.cmdPrintOnly->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  // Status W does not prove that a result row exists: after Print Only the request counts as
  // resulted, yet the check on the stored row finds none.
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(text("SELECT RecordStatus || '/' || ResultBy FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "W/1001");
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
  EXPECT_EQ(auditCount("Print Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
}

TEST_F(DetailedFormTest, AFailingPrintOnlySaysSoChangesNothingAndPrintsNothing) {
  setSite("RAB");
  // Fails the step that updates the nurse's log book. No viewer is expected in this test, so
  // printing in spite of the error would not pass unnoticed.
  db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmochecknurselogbook",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("locked"); });
  const int mark = logMark();
  openVer3(kAbgRequest, false, [&](frmResultVer3& f) {
    ui::script().expectMsgBoxPrefix("The request's status was not updated", "Message", ui::vbOK);
    f.cmdPrintOnly->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_FALSE(f.IsSaved());
  });
  EXPECT_EQ(status(kAbgRequest), "X");
  // Print Only logs the same text as the Save and Print button, and does so before the update is
  // tried, so the click is on record even when it fails.
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
}

// The stored check-box text read back: whole numbers by place, anything else clear.
TEST_F(DetailedFormTest, StoredCheckBoxTextIsReadByPlace) {
  // The stored text and the indexes of the boxes that must be ticked; every other box has to be
  // clear.
  struct Case {
    const char* stored;
    QList<int> ticked;
  };
  // In 1|x|1 places 0 and 2 are ticked, x counts as clear, and the missing places 3 to 17 are
  // clear too. In the last text the ones stand after the 18 places that have a box, so they tick
  // nothing.
  const Case cases[] = {
      {"0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|", {1, 17}},
      {"", {}},
      {"1|x|1", {0, 2}},
      {"0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|1|", {}},
  };
  setSite("KOV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written straight into the column, so that texts which ticking boxes could not produce are
    // read as well.
    gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET Interpret = %1 WHERE RequestNum = '30032'").arg(db::Quote(c.stored)));
    open<frmResultVer3>("frmResultVer3", "100231", "240101", "30032", true, [&](frmResultVer3& f) {
      for (int i = 0; i < frmResultVer3::kChecks; ++i) EXPECT_EQ(f.chkABG[i]->isChecked(), c.ticked.contains(i)) << i;
    });
  }
}

TEST_F(DetailedFormTest, AStoredResultSavedAgainChangesNoStatusRow) {
  setSite("KOV");
  // The request starts in W, the status a save would give it, so saving the reopened result must
  // leave it exactly there.
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'W' WHERE RequestNum = '30032'");
  open<frmResultVer3>("frmResultVer3", "100231", "240101", "30032", true, [&](frmResultVer3& f) {
    choosePulmonologist(f);
    f.txtEntry[10]->setText("7.39");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  // The second save replaces the value in the existing row instead of being refused because a
  // result is already stored.
  EXPECT_EQ(stored("Result10", "30032"), "7.39");
  EXPECT_EQ(status("30032"), "W");
}

}  // namespace
