// The result-form family through its reference member frmResult and the blood-gas form: loading
// a request and a stored result, the save with its status steps in one transaction, a failing
// save, the print, the close question, the keystroke rules and the interpretation pick list.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/registry.h"
#include "platform/db/unstorable_text.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmABGResult.h"
#include "results/frmListInterpretations.h"
#include "results/frmResult.h"
#include "results_fixture.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;
using resultstest::kCashRequest;

// The forms' wording in full. A failed save is matched by its opening words instead, through
// expectMsgBoxPrefix.
const QString kSaved = QStringLiteral("Data Successfully Saved!");
const QString kNoRequest = QStringLiteral("There is no request number: the result cannot be saved.");
const QString kExitQuestion = QStringLiteral("Are you sure you want to exit without saving?");

class ResultFormTest : public resultstest::ResultsTest {};

// Runs a request through its whole life: the first save, with showRecord false, creates the result
// and moves both status rows to W, and the second, with showRecord true, changes one value in the
// same row.
TEST_F(ResultFormTest, AFirstResultIsStoredAndItsRequestAndStationRowsGoToW) {
  const int mark = logMark();
  open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
    EXPECT_EQ(f.txtLname->text(), "SANTOS");
    EXPECT_EQ(f.txtIdNum->text(), "240103");
    EXPECT_EQ(f.txtRoom->text(), "ICU-1");
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    EXPECT_EQ(f.txtExamName->text(), "ARTERIAL BLOOD GAS (ABG)");
    EXPECT_EQ(f.txtDoctor->text(), "O'BRIEN, MICHAEL TORRES");
    EXPECT_EQ(f.DoctorCode(), "D0103");
    EXPECT_FALSE(f.txtResultDate->text().isEmpty());
    EXPECT_FALSE(f.sstbResultEntry->isTabEnabled(1));
    EXPECT_EQ(f.findChild<QLineEdit*>("txtNormal_4")->text(), "7.36-7.45");
    // The position in this list is also the column number: entry 3 is read back below from
    // Result3, entry 4 (7.40) from Result4 and entry 10 (NONE) from Result10.
    const char* values[frmResult::kEntries] = {"450", "18", "40", "O'2 VIA MASK", "7.40", "39", "92", "24.1", "0.3", "97", "NONE"};
    // Typed key by key because the apostrophe rule works on keystrokes; setText would bypass it
    // and O'2 would keep its apostrophe.
    for (int i = 0; i < frmResult::kEntries; ++i) QTest::keyClicks(f.txtEntry[i], QString::fromLatin1(values[i]));
    f.txtResult->setPlainText("NORMAL ACID-BASE BALANCE");
    f.txtPulmonologist->setText("D0101");
    // The click turns the code in the box into a name, while the row still receives D0101, as the
    // check on Pulmonologist below shows.
    f.cmdPulmonologist->click();
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());  // Save closes: nothing left unsaved to ask about
  });
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(text("SELECT RecordStatus || '/' || ResultBy FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "W/1001");
  EXPECT_EQ(stored("Result3", kAbgRequest), "O`2 VIA MASK");  // the apostrophe typed became a backquote
  EXPECT_EQ(stored("Result4", kAbgRequest), "7.40");
  EXPECT_EQ(stored("Result10", kAbgRequest), "NONE");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "NORMAL ACID-BASE BALANCE");
  // The two 1001s are different things, first the signed-in user and then the examination item;
  // the doctor's code comes from the request, since the test enters none.
  EXPECT_EQ(stored("DoctorID || '/' || Pulmonologist || '/' || UserID || '/' || ItemID || '/' || PatientType", kAbgRequest),
            "D0103/D0101/1001/1001/I");
  EXPECT_EQ(text("SELECT HospNum || '/' || IDNum FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = '30038'"), "100233/240103");
  // The log is one growing text and mark is its length before the form opened, so this compares
  // just what was added since.
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save; ");

  // Reopened as a stored result: the values come back by position, and closing asks.
  open<frmResult>("frmResult", "100233", "240103", kAbgRequest, true, [&](frmResult& f) {
    EXPECT_EQ(f.txtEntry[0]->text(), "450");
    EXPECT_EQ(f.txtEntry[4]->text(), "7.40");
    EXPECT_EQ(f.txtEntry[10]->text(), "NONE");
    EXPECT_EQ(f.txtResult->toPlainText(), "NORMAL ACID-BASE BALANCE");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    EXPECT_EQ(f.txtDoctor->text(), "O'BRIEN, MICHAEL TORRES");
    // Nothing has been edited yet: a loaded interpretation by itself makes the form dirty, which
    // is why closing a reopened result asks.
    EXPECT_TRUE(f.IsDirty());
    // Saved again: an update, no status step (the station row is put back to see it left alone).
    gConn->Execute("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'X' WHERE RequestNum = '30038'");
    f.txtEntry[4]->setText("7.41");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    f.cmdSave->click();
  });
  EXPECT_EQ(stored("Result4", kAbgRequest), "7.41");
  EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "X");
  // One row after two saves shows that the second updated the first instead of adding another.
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'"), "1");
}

TEST_F(ResultFormTest, AFailingValuesStatementLeavesNothingStoredAndTheFormOpenWithItsText) {
  // Just the procedure for the values fails. The other steps of the save stay real, so the
  // untouched tables at the end prove a rollback across all of them and not merely a missing
  // value.
  db::ProcedureOverride failing("Clinical_Area", "sp_PulmoSaveEntry",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
  const int mark = logMark();
  open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
    QTest::keyClicks(f.txtEntry[4], "7.30");
    f.txtResult->setPlainText("ACIDOSIS");
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_FALSE(f.Saved());
    EXPECT_EQ(f.txtEntry[4]->text(), "7.30");
    // A level above 0 would mean the failed save left its transaction open, and the next attempt
    // would start inside it.
    EXPECT_EQ(gConn->TransactionLevel(), 0);
    // Save and Print after the failure prints nothing (no viewer is expected).
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
    f.cmdPrint->click();
    EXPECT_EQ(gConn->TransactionLevel(), 0);
    EXPECT_TRUE(f.IsDirty());
  });
  EXPECT_EQ(status(kAbgRequest), "X");
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'"), "0");
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = '30038'"), "0");
  EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "X");
  // Compared by its start, which leaves room for remarks logged after the two clicks.
  EXPECT_TRUE(logSince(mark).startsWith("Open Result Entry Form; Click Save; Click Save and Print; "));
}

// Both forms refuse to store a result that belongs to no request.
TEST_F(ResultFormTest, ASaveWithoutARequestNumberIsRefused) {
  for (const char* name : {"frmResult", "frmABGResult"}) {
    SCOPED_TRACE(name);
    // No request answers to 99999, so the request box stays empty although a number was handed
    // over, while the patient's name still loads from the admission. The shared base type is
    // enough here, as both forms inherit the boxes and buttons used.
    open<results::ResultForm>(name, "100233", "240103", "99999", true, [&](results::ResultForm& f) {
      EXPECT_TRUE(f.txtRequestNum->text().isEmpty());
      EXPECT_EQ(f.txtLname->text(), "SANTOS");
      ui::script().expectMsgBox(kNoRequest, "Message", ui::vbOK);
      f.cmdSave->click();
      EXPECT_TRUE(f.IsLoaded());
      ui::script().expectMsgBox(kNoRequest, "Message", ui::vbOK);
      f.cmdPrint->click();
      EXPECT_TRUE(f.IsLoaded());
    });
    // Looks under the empty number as well as 99999, since a row stored by mistake could carry
    // either, and isnull brings in a NULL number too.
    EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult WHERE isnull(RequestNum, '') IN ('', '99999')"), "0");
  }
}

// The station steps look the patient's rows up by the admission handed over, not by what the
// header box shows; a request without station rows saves without a word about them.
TEST_F(ResultFormTest, StationRowsAreFoundByTheHandedOverAdmission) {
  struct Case {
    const char *hospNum, *idNum, *request;
    bool withoutStationRows;
    const char* logBookAfter;  // nullptr: the request has no log-book row
  };
  const Case cases[] = {
      {"999999", "240103", "30038", false, "W"},   // a hospital number nobody has: the header stays empty
      {"100234", "56001B", "30041", false, "W"},   // a cash out-patient's request, found by item
      {"100235", "56002B", "30037", true, nullptr},  // a request without any station row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Removing the row here makes the third case hold whatever the demo data contains for that
    // request.
    if (c.withoutStationRows)
      testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("DELETE FROM STATION..tbNurseLogBook WHERE RequestNum = '%1'").arg(c.request));
    open<frmResult>("frmResult", c.hospNum, c.idNum, c.request, false, [&](frmResult& f) {
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
      f.cmdSave->click();
    });
    // The request itself goes to W in all three cases; the log-book row is what differs.
    EXPECT_EQ(status(c.request), "W");
    const QString row = text(QStringLiteral("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '%1'").arg(c.request));
    // A nullptr stands for the text the fixture returns when a query finds nothing, so a missing
    // row and a row with another status fail differently.
    EXPECT_EQ(row, c.logBookAfter ? QString::fromLatin1(c.logBookAfter) : QStringLiteral("<no row>"));
  }
}

// Printing saves first, so the viewer shows what was typed a moment ago. Unlike the blood-gas
// form, this one stays open afterwards, and it counts as clean although the interpretation is
// still in its box.
TEST_F(ResultFormTest, SaveAndPrintShowsTheStoredValuesAndKeepsTheFormOpen) {
  Viewed viewed;
  open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
    QTest::keyClicks(f.txtEntry[4], "7.28");
    QTest::keyClicks(f.txtEntry[5], "58");
    f.txtResult->setPlainText("ACUTE RESPIRATORY ACIDOSIS");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_FALSE(f.IsDirty());
  });
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  // The cells are the label, the value and the normal range. The list is searched for a whole
  // line, so 7.28 has to stand beside its own range, 7.36-7.45, and not just appear somewhere on
  // the sheet.
  EXPECT_TRUE(viewed.details.contains("pH|7.28|7.36-7.45")) << viewed.details.join('\n').toStdString();
  EXPECT_TRUE(viewed.details.contains("Pco2|58|35-45 mmHg")) << viewed.details.join('\n').toStdString();
  for (const char* expected : {"RESPIRATORY CARE SECTION", "Arterial Blood Gas Result", "SANTOS, ROBERTO GARCIA", "30038",
                               "ACUTE RESPIRATORY ACIDOSIS"})
    EXPECT_TRUE(viewed.all.contains(QLatin1String(expected))) << expected;
}

TEST_F(ResultFormTest, ClosingAsksOnlyWhileAnInterpretationIsUnsaved) {
  struct Case {
    const char* name;
    const char* interpretation;  // typed, then "" to clear it again
    bool clearAgain;
    // Doubles as the button the script presses and as the switch for queueing a question at all.
    int answer;  // 0: no question expected
    bool staysOpen;
  };
  const Case cases[] = {
      {"values only", nullptr, false, 0, false},
      {"typed then cleared", "X", true, 0, false},
      {"typed, No", "NORMAL", false, ui::vbNo, true},
      {"typed, Yes", "NORMAL", false, ui::vbYes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int mark = logMark();
    bool stayed = false;
    open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
      // A value is typed in every case, including the two that expect no question, so entries
      // alone are shown not to hold the form open.
      QTest::keyClicks(f.txtEntry[0], "500");
      if (c.interpretation) f.txtResult->setPlainText(QString::fromLatin1(c.interpretation));
      if (c.clearAgain) f.txtResult->clear();
      if (c.answer) ui::script().expectMsgBox(kExitQuestion, "Warning", c.answer, ui::vbYesNo | ui::vbQuestion);
      f.cmdCancel->click();
      stayed = f.IsLoaded();
      // After a No the interpretation is still there, and Unload would ask again with no answer
      // queued; clearing the box first prevents that.
      if (stayed) f.txtResult->clear();
      f.Unload();
    });
    EXPECT_EQ(stayed, c.staysOpen);
    // The exit remark goes with the question and not with leaving: the case answered No logs it
    // too, although the form stays open.
    const QString expectedLog = QStringLiteral("Open Result Entry Form; Click Cancel; ") +
                                (c.answer ? QStringLiteral("Exit Result Entry Form; ") : QString());
    EXPECT_EQ(logSince(mark), expectedLog);
  }
}

// The form is saved twice in one showing, by Save and then by Save and Print, and both procedures
// are watched to see which mode each save sends before the result is reopened.
TEST_F(ResultFormTest, TheBloodGasFormStoresItsPulmonologistAndSendsModeOneToItsValues) {
  QStringList headerModes, valueModes, valueArgCounts;
  // The first argument is the mode. The lists gain one item per call, so their length also tells
  // how often each procedure ran.
  db::ProcedureOverride header("Clinical_Area", "sp_pulmosaveresult", [&](db::Connection& c, const db::Args& a) {
    headerModes << a.text(0);
    return header.original()(c, a);
  });
  db::ProcedureOverride values("Clinical_Area", "sp_PulmoSaveEntry", [&](db::Connection& c, const db::Args& a) {
    valueModes << a.text(0);
    valueArgCounts << QString::number(a.size());
    return values.original()(c, a);
  });
  Viewed viewed;
  const int mark = logMark();
  open<frmABGResult>("frmABGResult", "100233", "240103", kAbgRequest, false, [&](frmABGResult& f) {
    EXPECT_EQ(f.txtUserName->text(), gCurrentUser->employeename());
    EXPECT_EQ(f.txtTimeDrawn->dateTime().date(), QDate::currentDate());
    const char* v[frmABGResult::kValues] = {"7.41", "38", "95", "98", "0.5", "0.4", "24", "24.2", "25"};
    for (int i = 0; i < frmABGResult::kValues; ++i) QTest::keyClicks(f.txtResult[i], QString::fromLatin1(v[i]));
    QTest::keyClicks(f.txtSample, "S-17");
    QTest::keyClicks(f.txtSampleType, "ARTERIAL");
    QTest::keyClicks(f.txtResult19, "40%");
    QTest::keyClicks(f.txtInterpretation, "NORMAL'S");
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());  // Save keeps this form open
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());  // the print closes it
  });
  // The header goes from mode 0 on the first save to mode 1 on the second, whereas the values are
  // sent with mode 1 both times.
  EXPECT_EQ(headerModes, QStringList({"0", "1"}));
  EXPECT_EQ(valueModes, QStringList({"1", "1"}));
  EXPECT_EQ(valueArgCounts, QStringList({"28", "28"}));
  EXPECT_EQ(status(kAbgRequest), "W");
  // Unlike on frmResult, box and column numbers do not run in step here: box 0 (7.41) is in
  // Result1, box 4 (0.5) in Result7 and box 8 (25) in Result11.
  EXPECT_EQ(stored("Result1 || '/' || Result2 || '/' || Result7 || '/' || Result11 || '/' || Result19", kAbgRequest), "7.41/38/0.5/25/40%");
  // Result5 and Result12 have no box filled in this test. The isnull calls keep a NULL in one of
  // them from turning the whole joined text into NULL, and the two leading slashes show both
  // empty.
  EXPECT_EQ(stored("isnull(Result5, '') || '/' || isnull(Result12, '') || '/' || SampleNum || '/' || SampleType", kAbgRequest), "//S-17/ARTERIAL");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "NORMAL`S");
  EXPECT_EQ(stored("Pulmonologist", kAbgRequest), "D0101");
  EXPECT_EQ(viewed.caption, "ABG Analysis");
  // The bar at the end belongs to the match: the line is compared whole, so the third cell must be
  // empty.
  EXPECT_TRUE(viewed.details.contains("pH|7.41|")) << viewed.details.join('\n').toStdString();
  EXPECT_TRUE(viewed.details.contains("TCO3|25|mmoI/L")) << viewed.details.join('\n').toStdString();
  EXPECT_TRUE(viewed.all.contains("RAMIREZ, JOSE MERCADO"));
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save; Click Save and Print; ");

  // Reopened: what was saved, the pulmonologist included.
  open<frmABGResult>("frmABGResult", "100233", "240103", kAbgRequest, true, [&](frmABGResult& f) {
    EXPECT_EQ(f.txtResult[0]->text(), "7.41");
    EXPECT_EQ(f.txtResult[8]->text(), "25");
    EXPECT_EQ(f.txtResult19->text(), "40%");
    EXPECT_EQ(f.txtSample->text(), "S-17");
    EXPECT_EQ(f.txtInterpretation->toPlainText(), "NORMAL`S");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    // After reopening, the box shows the name while the form keeps the code beside it, so a
    // further save can still send D0101.
    EXPECT_EQ(f.PulmonologistCode(), "D0101");
    EXPECT_EQ(f.txtTimeDrawn->dateTime().date(), QDate::currentDate());
    f.cmdClose->click();  // no question on this form
    EXPECT_FALSE(f.IsLoaded());
  });
}

TEST_F(ResultFormTest, ARefusedValidationStoresNothingAndPrintsNothing) {
  // Switches on the validation step, which puts frmTransaction_UserValidation between the click
  // and the save.
  gIsAllowValidate = true;
  const int mark = logMark();
  open<frmABGResult>("frmABGResult", "100233", "240103", kAbgRequest, false, [&](frmABGResult& f) {
    // Unloading the gate without confirming counts as a refusal. Neither a message nor a viewer is
    // queued, as the print has to stop right there.
    ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); });
    f.cmdPrint->click();
    EXPECT_TRUE(f.IsLoaded());
    f.cmdClose->click();
  });
  EXPECT_EQ(status(kAbgRequest), "X");
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
}

TEST_F(ResultFormTest, TheInterpretationListReplacesTheBoxOnlyWhenAnEntryIsChosen) {
  struct Case {
    const char* name;
    // Entries count from 1, as the check that row 1 holds ABG01 confirms.
    int row;       // the list's row made current
    bool ok;       // OK, else Cancel
    const char* expected;
  };
  const Case cases[] = {
      {"OK on the first entry", 1, true, "NORMAL ACID-BASE BALANCE, ADEQUATE OXYGENATION"},
      {"OK on the second entry", 2, true, "ACUTE RESPIRATORY ACIDOSIS WITH MODERATE HYPOXEMIA"},
      {"Cancel", 2, false, "TYPED BEFORE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
      f.txtResult->setPlainText("TYPED BEFORE");
      // Taken after the form has opened, so the opening remark stays out of the comparison below.
      const int mark = logMark();
      ui::script().expectModal("frmListInterpretations", [&](ui::Form& form) {
        // The script passes the base type; the cast relies on the form name given to expectModal.
        auto& list = static_cast<frmListInterpretations&>(form);
        EXPECT_EQ(list.mshflxgrdInterpretation->TextMatrix(1, 0), "ABG01");
        list.mshflxgrdInterpretation->setRow(c.row);
        (c.ok ? list.cmdOK : list.cmdCancel)->click();
      });
      f.cmdListInterpretations->click();
      // The chosen entry takes the place of the typed text and is not added to it; after Cancel
      // the typed text is still there.
      EXPECT_EQ(f.txtResult->toPlainText(), QString::fromLatin1(c.expected));
      EXPECT_EQ(logSince(mark), "Click Interpretation; ");
      f.txtResult->clear();
      f.Unload();
    });
  }
}

// An interpretation holding a NUL would be cut at it on the server: the save is refused on both
// engines with a message naming the box, and the request stays as it was.
TEST_F(ResultFormTest, AnInterpretationHoldingANulIsRefusedAndNothingIsWritten) {
  open<frmResult>("frmResult", "100233", "240103", kAbgRequest, false, [&](frmResult& f) {
    QTest::keyClicks(f.txtEntry[4], "7.40");
    // The NUL sits in the middle, so a text cut there would still look like a plausible
    // interpretation, NORMAL, and the loss would be easy to miss.
    f.txtResult->setPlainText(QStringLiteral("NORMAL") + QChar(0) + QStringLiteral(" ACID-BASE"));
    ui::script().expectMsgBoxPrefix(QString(), "Message", ui::vbOK);
    f.cmdSave->click();
    // Guards front() below. A failure here leaves just this lambda, and the fixture then clears
    // the box and unloads the form.
    ASSERT_EQ(ui::script().messages().size(), 1);
    EXPECT_TRUE(ui::script().messages().front().text.contains(db::UnstorableTextError::Text(QStringLiteral("Interpretation"))))
        << ui::script().messages().front().text.toStdString();
    EXPECT_TRUE(f.IsLoaded());
    f.txtResult->clear();  // nothing left unsaved to ask about
    f.Unload();
  });
  // Together these show that the refusal came before any lasting write: the request has not moved
  // to W and there is no result row.
  EXPECT_NE(status(kAbgRequest), "W");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "<no row>");
}

}  // namespace
