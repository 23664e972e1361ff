// BRIK's blood gas and ventilator form: its three screens stored as one row and read back by
// name, the openings of each form type, Print Only, the pulmonologist check, its print with the
// request number third, and saves that fail.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <optional>

#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/recordset.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmResultInq.h"
#include "results/result_dispatch.h"
#include "site_results/site_results_fixture.h"
#include "site_results/frmResult_BRIK.h"

namespace {

using resultstest::kAbgRequest;
using resultstest::kStoredResult;

// The forms' message boxes are matched on these exact texts. An empty pulmonologist box and one
// whose text did not come from the look-up are refused with different messages.
const QString kSaved = QStringLiteral("Data Successfully Saved!");
const QString kNoPulmonologist = QStringLiteral("Pulmonologist is empty!");
const QString kPickPulmonologist = QStringLiteral("Please pick the pulmonologist from the list (the ... button beside the box).");

// Fixture for BRIK's form. Each test drives the form in a callback while it is shown modally, then
// checks the database, logs and viewer after it has closed.
class BrikFormTest : public siteresultstest::SiteResultsTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and the site is chosen after it. A test that needs another site
    // calls setSite again itself.
    siteresultstest::SiteResultsTest::SetUp();
    setSite("BRIK");
  }
  // Opens the form as the work list ('X' requests) or the inquiry opens it for the form type.
  void openBrik(bool fromInquiry, const char* formType, const QString& requestNum, std::function<void(frmResult_BRIK&)> drive) {
    // The inquiry and the work list choose a form by separate functions, but both must arrive at
    // frmResult_BRIK. A failed ASSERT here returns from openBrik only, so the calling test carries
    // on.
    const auto choice = fromInquiry ? results::FormForStoredResult("BRIK", formType) : results::FormForWaitingRequest("BRIK", formType);
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->form, "frmResult_BRIK");
    // The request number decides which patient and admission values go with it: kStoredResult gets
    // 100231 and 240101, any other number gets 100233 and 240103. A request of another patient
    // must therefore call OpenResultForm directly, as the apostrophe test does.
    const bool stored = requestNum == kStoredResult;
    // The callback has to be registered before OpenResultForm, which runs it while the form is up.
    // Capturing drive by reference works because that call ends before openBrik returns.
    ui::script().expectModal("frmResult_BRIK", [&](ui::Form& f) {
      drive(static_cast<frmResult_BRIK&>(f));
      // A successful save or print has already unloaded the form. This part runs for callbacks
      // that only looked at it or whose save was refused, so that no form stays open after the
      // opening.
      if (f.IsLoaded()) {
        static_cast<frmResult_BRIK&>(f).txtResult->clear();
        f.Unload();
      }
    });
    EXPECT_TRUE(results::OpenResultForm(*choice, stored ? "100231" : "100233", stored ? "240101" : "240103", requestNum));
  }
  // Values "B<i>", the given ticks, a case number, the interpretation and the pulmonologist.
  static void fill(frmResult_BRIK& f, std::initializer_list<int> ticked) {
    // Every entry gets a different value, so two boxes swapped or shifted by one on the way to the
    // database or the print would show up.
    for (int i = 0; i < frmResult_BRIK::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("B%1").arg(i));
    for (int i : ticked) f.chkABG[i]->setChecked(true);
    // The apostrophe is there on purpose: the tests expect it stored, printed and reopened as a
    // backtick, "C-`9".
    f.txtCaseNum->setText("C-'9");  // pasted
    f.txtResult->setPlainText("MILD HYPOXEMIA");
    choosePulmonologist(f);
  }
};

// A type "A" request from the work list: everything starts empty, Save/Print stores the three
// screens, marks the request and prints them with the site's labels; the inquiry reopens it all,
// and a save there updates and leaves every status alone.
TEST_F(BrikFormTest, StoresTheThreeScreensPrintsAndReopensEverything) {
  // The spy must exist before the save it records. The log mark is likewise taken before the form
  // opens, because the opening writes the first entry that logSince is expected to return.
  Spy spy;
  Viewed viewed;
  const int mark = logMark();
  openBrik(false, "A", kAbgRequest, [&](frmResult_BRIK& f) {
    EXPECT_EQ(f.windowTitle(), "Pulmonary Result");
    EXPECT_EQ(f.sstbResultEntry->currentIndex(), 1);
    EXPECT_EQ(f.sstbResultEntry->tabText(0), "Screen 1");
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    EXPECT_FALSE(f.txtResultDate->text().isEmpty());
    EXPECT_FALSE(f.cmdPrintOnly->isHidden());
    EXPECT_EQ(f.cmdListInterpretations, nullptr);
    for (int i = 0; i < frmResult_BRIK::kEntries; ++i) EXPECT_TRUE(f.txtEntry[i]->text().isEmpty()) << i;
    for (int i = 0; i < frmResult_BRIK::kChecks; ++i) EXPECT_FALSE(f.chkABG[i]->isChecked()) << i;
    EXPECT_TRUE(f.txtCaseNum->text().isEmpty());
    // With nothing loaded from a stored row, the technician is the current user. The reopening
    // below expects the stored one instead.
    EXPECT_EQ(f.TechnicianCode(), gCurrentUser->employeecode());
    fill(f, {0, 14});
    // Expected boxes and the viewer are queued before the click, since the click runs the whole
    // save and print before it returns.
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  // The 42 arguments are 3 leading ones (new or update flag, request, interpretation), 18 entries
  // from index 3, 18 ticks from index 21, then case number, pulmonologist and technician at 39 to
  // 41. The size is asserted first so that the indexing below stays in range.
  ASSERT_EQ(spy.args.size(), 42);
  EXPECT_EQ(spy.args[0], "0");
  EXPECT_EQ(spy.args[1], kAbgRequest);
  EXPECT_EQ(spy.args[2], "MILD HYPOXEMIA");
  for (int i = 0; i < 18; ++i) EXPECT_EQ(spy.args[3 + i], QStringLiteral("B%1").arg(i)) << i;
  // Ticks travel as "1" or "0" at 21 plus the box number, so boxes 0 and 14 are expected at
  // arguments 21 and 35.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(spy.args[21 + i], i == 0 || i == 14 ? "1" : "0") << i;
  EXPECT_EQ(spy.args[39], "C-`9");
  EXPECT_EQ(spy.args[40], "D0101");
  EXPECT_EQ(spy.args[41], gCurrentUser->employeecode());
  EXPECT_EQ(stored("Result17", kAbgRequest), "B17");
  EXPECT_EQ(stored("CaseNum", kAbgRequest), "C-`9");
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(nurseLogStatus(), "W");
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
  EXPECT_EQ(auditCount("Save / Print Result for Patient: SANTOS,ROBERTO ( 30038); "), 1);
  EXPECT_FALSE(ui::form<frmResultInq>().isVisible());  // repainted only when open, never shown
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  EXPECT_TRUE(viewed.all.contains(kAbgRequest));
  EXPECT_TRUE(viewed.all.contains("C-`9"));
  // The print turns the two ticked boxes, 0 and 14, into their wording, in box order and joined by
  // semicolons.
  EXPECT_TRUE(viewed.all.contains("Normal Acid - Base Balance; Mild hypoxemia; ")) << viewed.all.toStdString();
  // One detail row per entry, each written as label, value and normal range split by bars. An
  // entry without a range ends in a bar, as in "Temp|B0|".
  ASSERT_EQ(viewed.details.size(), 18) << viewed.details.join('\n').toStdString();
  for (const char* line : {"Temp|B0|", "SETTINGS|B5|", "PEEP|B8|", "PS|B9|", "pH|B11|7.35-7.45", "PaO2|B12|80-100 mmHg",
                           "PaCO2|B13|35-45 mmHg", "HCO3act|B14|22-26 mEq/L", "BE(ecf)|B15|+/-2m mEq/L", "ctCO2|B16|23-29 mEq/L",
                           "02SAT|B17|(97%)"})
    EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line << "\n" << viewed.details.join('\n').toStdString();

  // Both rows are given values the first save did not write. A technician of 1002 on the reopened
  // form then proves it came from the row and not from the current user, and a surviving 'Q'
  // proves the second save left the status alone.
  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'Q' WHERE RequestNum = '30038'");
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoResult SET RT = '1002' WHERE RequestNum = '30038'");
  openBrik(true, "A", kAbgRequest, [&](frmResult_BRIK& f) {
    for (int i = 0; i < frmResult_BRIK::kEntries; ++i) EXPECT_EQ(f.txtEntry[i]->text(), QStringLiteral("B%1").arg(i)) << i;
    for (int i = 0; i < frmResult_BRIK::kChecks; ++i) EXPECT_EQ(f.chkABG[i]->isChecked(), i == 0 || i == 14) << i;
    EXPECT_EQ(f.txtCaseNum->text(), "C-`9");
    EXPECT_EQ(f.txtResult->toPlainText(), "MILD HYPOXEMIA");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    EXPECT_EQ(f.TechnicianCode(), "1002");
    EXPECT_FALSE(f.cmdPrintOnly->isHidden());
    // The reopened form already counts as changed before this test edits anything.
    EXPECT_TRUE(f.IsDirty());
    f.chkABG[14]->setChecked(false);
    f.txtEntry[11]->setText("7.31");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  // The spy now holds the second save's arguments. Their first value is "1", where the first save
  // of the new row sent "0".
  ASSERT_EQ(spy.args.size(), 42);
  EXPECT_EQ(spy.args[0], "1");
  EXPECT_EQ(stored("Result11", kAbgRequest), "7.31");
  // Box 14, unticked above, is the one read back as isMild.
  EXPECT_EQ(stored("isMild", kAbgRequest), "false");
  EXPECT_EQ(nurseLogStatus(), "Q");
}

// Form type "B" loads the opening's own ShowRecord whatever came before: the request row while
// nothing is stored, the stored values once saved; Print Only is hidden for it alone, and its
// saves leave the request waiting.
TEST_F(BrikFormTest, FormTypeBOpensTheRequestOrItsStoredValuesWithoutPrintOnly) {
  // Another request is opened first and left on the third tab, so anything carried over from it
  // would show in the type "B" opening that follows.
  openBrik(true, "A", kStoredResult, [&](frmResult_BRIK& f) {
    EXPECT_EQ(f.txtRequestNum->text(), kStoredResult);
    f.sstbResultEntry->setCurrentIndex(2);
  });
  openBrik(false, "B", kAbgRequest, [&](frmResult_BRIK& f) {
    EXPECT_EQ(f.sstbResultEntry->currentIndex(), 1);  // every opening on "Screen 2"
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    EXPECT_FALSE(f.txtExamName->text().isEmpty());
    EXPECT_TRUE(f.txtEntry[0]->text().isEmpty());
    EXPECT_TRUE(f.PulmonologistCode().isEmpty());
    EXPECT_TRUE(f.cmdPrintOnly->isHidden());
    fill(f, {3});
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(stored("Result0", kAbgRequest), "B0");
  // The values are stored, yet both statuses are still 'X', so the request can be opened as a
  // waiting one again.
  EXPECT_EQ(status(kAbgRequest), "X");
  EXPECT_EQ(nurseLogStatus(), "X");
  openBrik(false, "B", kAbgRequest, [&](frmResult_BRIK& f) {
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    EXPECT_EQ(f.txtEntry[17]->text(), "B17");
    EXPECT_TRUE(f.chkABG[3]->isChecked());
    EXPECT_EQ(f.PulmonologistCode(), "D0101");
    EXPECT_TRUE(f.cmdPrintOnly->isHidden());
  });
  // Type "A" from the work list starts empty even though a row now exists, and Print Only is back
  // after type "B" had hidden it.
  openBrik(false, "A", kAbgRequest, [&](frmResult_BRIK& f) {
    EXPECT_FALSE(f.cmdPrintOnly->isHidden());
    EXPECT_TRUE(f.txtEntry[17]->text().isEmpty());
  });
}

// Print Only marks the request resulted without storing what is typed, then prints; when the
// status update fails it says so and prints nothing.
TEST_F(BrikFormTest, PrintOnlyPrintsOnlyWhenTheStatusUpdateWentThrough) {
  // The failing pass has to come first: it leaves the request at 'X' for the working pass. In the
  // other order the request would already be 'W' when the failing pass expects 'X'.
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failing" : "working");
    // The override lives inside the optional, so it ends with its pass and the second pass runs
    // the real procedure.
    std::optional<db::ProcedureOverride> failing;
    if (fails)
      failing.emplace("CLINICAL_AREA", "sp_pulmochecknurselogbook", [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("locked"); });
    Viewed viewed;
    openBrik(false, "A", kAbgRequest, [&](frmResult_BRIK& f) {
      f.txtEntry[0]->setText("NOT SAVED");
      if (fails)
        ui::script().expectMsgBoxPrefix("The request's status was not updated", "Message", ui::vbOK);
      else
        expectViewer(viewed);
      f.cmdPrintOnly->click();
      EXPECT_EQ(f.IsLoaded(), fails);
    });
    EXPECT_EQ(status(kAbgRequest), fails ? "X" : "W");
    EXPECT_EQ(nurseLogStatus(), fails ? "X" : "W");
    // "NOT SAVED" was typed in both passes, and neither may create a result row.
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(auditCount("Print Result for Patient: SANTOS,ROBERTO ( 30038); "), fails ? 0 : 1);
    EXPECT_EQ(viewed.caption, fails ? "" : "Arterial Blood Gas Official Result");
  }
}

// Only a pulmonologist chosen through the look-up in this opening passes Save and Save/Print.
TEST_F(BrikFormTest, ThePulmonologistSavedIsTheOneShown) {
  struct Case {
    const char* name;
    std::function<void(frmResult_BRIK&)> choose;
    bool saves;
    // Refused cases get the "pick from the list" text unless they name another. Only the blank box
    // does.
    QString refusal = kPickPulmonologist;
  };
  const Case cases[] = {
      {"blank", [](frmResult_BRIK&) {}, false, kNoPulmonologist},
      {"typed by hand", [](frmResult_BRIK& f) { f.txtPulmonologist->setText("RAMIREZ, JOSE"); }, false},
      {"chosen, then typed over",
       [](frmResult_BRIK& f) {
         // A valid choice is made and its last character then deleted by keyboard-like editing.
         // The code chosen earlier must no longer count once the shown name differs from it.
         choosePulmonologist(f);
         f.txtPulmonologist->setFocus();
         f.txtPulmonologist->end(false);
         f.txtPulmonologist->backspace();
       },
       false},
      {"chosen", [](frmResult_BRIK& f) { choosePulmonologist(f); }, true},
  };
  for (const Case& c : cases) {
    for (bool print : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (print ? ", Save/Print" : ", Save"));
      // Without this, the row from the "chosen" Save pass would still be there and could satisfy
      // the check of the Save/Print pass after it.
      gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
      Spy spy;
      Viewed viewed;
      openBrik(false, "A", kAbgRequest, [&](frmResult_BRIK& f) {
        c.choose(f);
        if (c.saves) {
          ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
          if (print) expectViewer(viewed);
        } else {
          ui::script().expectMsgBox(c.refusal, "Message", ui::vbOK, ui::vbInformation);
        }
        (print ? f.cmdPrint : f.cmdSave)->click();
        EXPECT_EQ(f.IsLoaded(), !c.saves);
        if (!c.saves) {
          // A refusal puts the cursor in the box that needs correcting.
          EXPECT_EQ(f.focusWidget(), f.txtPulmonologist);
        }
      });
      // Zero calls shows that the refusal comes before the save procedure is reached, not from the
      // database.
      EXPECT_EQ(spy.calls, c.saves ? 1 : 0);
      EXPECT_EQ(stored("Pulmonologist", kAbgRequest), c.saves ? "D0101" : "<no row>");
    }
  }
}

// When the save procedure throws, Save/Print must leave no result row, no status change and no
// user log entry, and must keep the form open with everything typed so the user can try again.
TEST_F(BrikFormTest, AFailingValuesStatementLeavesNothingAndTheFormOpen) {
  db::ProcedureOverride failing("Clinical_Area", "sp_PulmoSaveEntry", [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
  openBrik(false, "A", kAbgRequest, [&](frmResult_BRIK& f) {
    fill(f, {2});
    // Matched by its beginning only, so the rest of the message is not fixed by this test.
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
    f.cmdPrint->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.chkABG[2]->isChecked());
    EXPECT_EQ(f.txtEntry[4]->text(), "B4");
  });
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
  EXPECT_EQ(status(kAbgRequest), "X");
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
}

// A patient whose name holds an apostrophe saves, is audited and reads back whole.
TEST_F(BrikFormTest, APatientNameWithAnApostropheIsSavedAndAudited) {
  ui::script().expectModal("frmResult_BRIK", [&](ui::Form& form) {
    auto& f = static_cast<frmResult_BRIK&>(form);
    EXPECT_EQ(f.txtLname->text(), "D'ANGELO");
    // Only one entry is filled and no interpretation or case number, which the save accepts as
    // long as a pulmonologist was chosen.
    f.txtEntry[11]->setText("7.36");
    choosePulmonologist(f);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    Viewed viewed;
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_TRUE(viewed.all.contains("D'ANGELO, MARIA LOURDES")) << viewed.all.toStdString();
  });
  EXPECT_TRUE(results::OpenResultForm(*results::FormForWaitingRequest("BRIK", "A"), "100232", "240102", "30040"));
  EXPECT_EQ(stored("Result11", "30040"), "7.36");
  EXPECT_EQ(status("30040"), "W");
  // One Save/Print click writes two audit entries, one for the save and one for the print.
  EXPECT_EQ(auditCount("Save Result for Patient: D'ANGELO,MARIA LOURDES ( 30040); "), 1);
  EXPECT_EQ(auditCount("Save / Print Result for Patient: D'ANGELO,MARIA LOURDES ( 30040); "), 1);
}

// The same count of values is another form at another site: each is stored in its own columns
// and read back under the names its form reads.
TEST_F(BrikFormTest, EachSiteReadsItsOwnLayoutBack) {
  QStringList eighteen, ticks;
  // Every fifth tick is set: 0, 5, 10 and 15.
  for (int i = 0; i < 18; ++i) eighteen << QStringLiteral("V%1").arg(i), ticks << (i % 5 == 0 ? "1" : "0");
  const QStringList fortyTwo = QStringList{"0", "30038", "TEXT"} + eighteen + ticks + QStringList{"CASE", "D0101", "1001"};
  // The shorter layout has 25 arguments: 3 leading ones, 8 values, 12 empty strings, pulmonologist
  // and technician. It carries no case number.
  QStringList twentyFive = QStringList{"0", "30038", "TEXT"} + eighteen.mid(0, 8);
  for (int i = 0; i < 12; ++i) twentyFive << QString();
  twentyFive << "D0101" << "1001";
  struct Case {
    const char* site;
    QStringList args;
    QStringList columns;  // as sp_PulmoRetrieveResults names them
    QStringList values;
  };
  // BRIK's ticks follow the entries as Result18 onwards, so tick 5 is read as Result23 and is "1",
  // while tick 17 is Result35 and "0". TROX takes the same 42 values but reads its ticks under
  // names, as True or False. TUPIR counts from one, so V0 is Result1 and V7 is Result8.
  const Case cases[] = {
      {"BRIK", fortyTwo, {"Result0", "Result17", "Result18", "Result19", "Result23", "Result35", "CaseNum", "RT"}, {"V0", "V17", "1", "0", "1", "0", "CASE", "1001"}},
      {"TROX", fortyTwo, {"Result0", "Result17", "isNormalAcid", "isFullCompensate", "isRespiratory", "isVerySevere", "CaseNum"}, {"V0", "V17", "True", "False", "True", "False", "CASE"}},
      {"TUPIR", twentyFive, {"Result1", "Result8", "Interpretation", "pulmonologist", "RT"}, {"V0", "V7", "TEXT", "D0101", "1001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    setSite(c.site);
    // Each pass sends "0" for a new row of the same request, so the previous site's row is removed
    // first. That also keeps its columns from being mistaken for this site's.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    QStringList quoted;
    for (const QString& v : c.args) quoted << db::Quote(v);
    // The procedure is called directly with positional arguments, without a form, so their order
    // and the site set above decide where each value lands.
    gConn->Execute(QStringLiteral("Clinical_Area..sp_PulmoSaveEntry ") + quoted.join(QStringLiteral(", ")));
    db::Recordset rs = gConn->Execute("CLINICAL_AREA..sp_PulmoRetrieveResults '30038'");
    ASSERT_FALSE(rs.Eof());
    for (int i = 0; i < c.columns.size(); ++i) EXPECT_EQ(rs[c.columns[i]].Text(), c.values[i]) << c.columns[i].toStdString();
  }
  // TUPIR's values are not the detailed form's: nothing lands in Result0.
  EXPECT_EQ(stored("isnull(Result0, 'Null')", kAbgRequest), "Null");
}

}  // namespace
