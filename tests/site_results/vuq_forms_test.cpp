// VUQ's arterial and venous blood-gas forms: the first tab's values and the second tab's ticks,
// each saved on its own, read back in their places; the reports of each form; refusals and
// failures that leave nothing stored.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/globals.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/result_dispatch.h"
#include "results/results_fixture.h"
#include "site_results/frmABGResult_VUQ.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;

// This text must match the success box word for word, and a box that opens without being expected
// has no answer in the script.
const QString kSaved = QStringLiteral("Data Successfully Saved!");
const QString kName = QStringLiteral("SANTOS,ROBERTO GARCIA");
// Ticks are stored as nineteen fields, a bar after each one including the last. Here fields 1 and
// 15 hold 1, which are chkABG[0] and chkABG[14] when counted from zero.
const QString kFirstAndFifteenth = QStringLiteral("1|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|");

// Each of the two forms, with what tells it apart.
struct Variant {
  // Both names open the same class, frmABGResult_VUQ, so the tests run one body over the two
  // variants and take from here just the texts that differ. Report lines read label|value|range.
  const char* form;
  const char* valuesReport;
  const char* firstValueLine;  // the report's line of txtEntry(0), typed "A0"
  const char* baseExcessLine;  // of txtEntry(4), typed "A4"
  const char* tabCaption;
};
const Variant kVariants[] = {
    {"frmABGResult_VUQ", "ABGResult.RPT", "pH|A0|7.35 - 7.45", "Based Excess|A4|+-2 mmol/L", " ABG Result Entry"},
    {"frmVBG_VUQ", "VBGResult.RPT", "VPH|A0|7.31 - 7.41 (critical <7.2 or >7.6)",
     "Based Excess|A4|Newborn -10 to -2; Infant -7 to -1; Child -4 to +2; Adult -3 to +3 mmol/L", " VBG Result Entry"},
};

// Drives VUQ's two blood-gas forms through their buttons and then checks the rows, the audit table
// and the printed report. The tests share one demo request, kAbgRequest, so a test that loops over
// forms or cases has to put that request's rows back itself.
class VuqFormsTest : public resultstest::ResultsTest {
 protected:
  void SetUp() override {
    resultstest::ResultsTest::SetUp();
    // The site is set in the global and in the hospital table, so that the program and the
    // database agree on it.
    gClientName = "VUQ";
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'VUQ'");
    // Several tests compare the whole audit text or a plain row count, so they need to start from
    // an empty table.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
  }
  void TearDown() override {
    // The gate tests leave this global set to true. Without the reset the next test in the same
    // process would meet a validation window it does not expect.
    gIsAllowValidate = false;
    resultstest::ResultsTest::TearDown();
  }
  // showRecord false opens the request as one still waiting for its first result, true opens the
  // stored result. The drive callback gets the open form and does the clicking and checking.
  void openVuq(const char* form, bool showRecord, std::function<void(frmABGResult_VUQ&)> drive) {
    open<frmABGResult_VUQ>(QLatin1String(form), "100233", "240103", kAbgRequest, showRecord, drive);
  }
  // The arguments of each call of a procedure, in order.
  struct Spy {
    Spy(const char* database, const char* name)
        : over{database, name, [this](db::Connection& c, const db::Args& a) {
                 QStringList args;
                 for (int i = 0; i < a.size(); ++i) args << a.text(i);
                 calls << args;
                 // Passing the call on keeps the save real; the later checks on stored rows depend
                 // on it.
                 return over.original()(c, a);
               }} {}
    QList<QStringList> calls;
    db::ProcedureOverride over;
  };
  // Gives each entry a value that carries its own index, such as A7 for txtEntry[7], so a value
  // that lands in the wrong column or box shows up at once. The doctor is entered as a code and
  // resolved by the look-up button, which is what gives the form a pulmonologist code to save.
  static void fill(frmABGResult_VUQ& f) {
    for (int i = 0; i < frmABGResult_VUQ::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("A%1").arg(i));
    f.txtResult->setPlainText("NORMAL ABG");
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
  }
  // One digit per box in chkABG order, without the bars of the stored form: boxes 0 and 14 ticked
  // read 1000000000000010000.
  static QString ticks(const frmABGResult_VUQ& f) {
    QString out;
    for (const QCheckBox* c : f.chkABG) out += c->isChecked() ? '1' : '0';
    return out;
  }
  // Builds the name in the form the technician's box shows it, last name, comma, first and middle
  // name, so the expected text comes from the same table and not from a literal.
  QString technicianName(const QString& code) const {
    return text(QStringLiteral("SELECT LastName || ', ' || FirstName || ' ' || MiddleName FROM Password..tbPasswordMaster WHERE EmployeeID = ") +
                db::Quote(code));
  }
  // Joins the audit lines as code:remarks in LogID order, so one comparison checks text, author
  // and sequence together. The tests expect <no row> from it when nothing was logged.
  QString audit() const {
    return text("SELECT STRING_AGG(EmployeeCode + ':' + Remarks, '\n') WITHIN GROUP (ORDER BY LogID) FROM Clinical_Area..tbUserLogs "
                "WHERE DeptID = 'PA'");
  }
  // Puts the request into the state the second tab needs, a stored result with values A0 onwards
  // and no ticks. It clicks a real Save, so it also writes an audit line, and callers that check
  // the audit must clear the table afterwards.
  void storeFirstTab(const char* form) {
    openVuq(form, false, [&](frmABGResult_VUQ& f) {
      fill(f);
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      f.cmdSave->click();
    });
  }
};

TEST_F(VuqFormsTest, EachFormTypeOpensItsOwnForm) {
  struct Case {
    const char* type;
    const char* form;  // "": nothing opens
  };
  // Types C and the empty type belong to no form, and both look-ups must then return nothing.
  const Case cases[] = {{"A", "frmABGResult_VUQ"}, {"B", "frmVBG_VUQ"}, {"C", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto waiting = results::FormForWaitingRequest("VUQ", c.type);
    const auto stored = results::FormForStoredResult("VUQ", c.type);
    EXPECT_EQ(waiting ? waiting->form : QString(), QLatin1String(c.form));
    EXPECT_EQ(stored ? stored->form : QString(), QLatin1String(c.form));
    // These two checks also pass when no form was found; the form names compared above are what
    // catch a missing choice.
    EXPECT_FALSE(waiting && waiting->showRecord);
    EXPECT_TRUE(!stored || stored->showRecord);
  }
  ASSERT_NE(ui::formByName("frmABGResult_VUQ"), nullptr);
  // The two names must give separate form objects although they share one class.
  EXPECT_NE(ui::formByName("frmABGResult_VUQ"), ui::formByName("frmVBG_VUQ"));
}

TEST_F(VuqFormsTest, TheVenousFormDiffersInFramePanelAndTheNinthBox) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.form);
    const bool venous = QLatin1String(v.form) == "frmVBG_VUQ";
    openVuq(v.form, false, [&](frmABGResult_VUQ& f) {
      EXPECT_EQ(f.windowTitle(), "RESULT ENTRY");
      EXPECT_EQ(f.sstbResultEntry->tabText(0), QLatin1String(v.tabCaption));
      EXPECT_EQ(f.sstbResultEntry->tabText(1), "*Interpretation Screen");
      EXPECT_EQ(f.sstbResultEntry->currentIndex(), 0);
      // Equal minimum and maximum sizes mean a window that cannot be resized: true of the arterial
      // form, not of the venous one.
      EXPECT_EQ(f.minimumSize() == f.maximumSize(), !venous);
      // isVisibleTo goes by the show flags and not by position. The arterial form's box 9
      // therefore counts as visible even though the next check finds it below the window's lower
      // edge.
      EXPECT_EQ(f.txtEntry[9]->isVisibleTo(&f), !venous);
      // Out of sight, below the window, yet part of every save.
      for (int i : {9, 16, 17}) EXPECT_GE(f.txtEntry[i]->y(), f.height()) << i;
      EXPECT_FALSE(f.txtCaseNum->isVisibleTo(&f));
      EXPECT_EQ(f.findChild<QWidget*>("lblAge_3") != nullptr, venous);
    });
  }
}

// A new result from the work list, printed; reopened from the inquiry with every value in its
// box; its ticks saved from the second tab; reopened again with exactly those ticks.
TEST_F(VuqFormsTest, ValuesFromTheFirstTabThenTicksFromTheSecondReadBackInPlace) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.form);
    // Both variants use the same request. Without putting its rows back, the second pass would
    // find a stored result and send an update, where the checks below expect a first save and a
    // waiting status X.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'X' WHERE RequestNum = '30038'");
    gConn->Execute("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'X' WHERE RequestNum = '30038'");
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
    // Two procedures take part in a first-tab save, and each must be called exactly once.
    Spy header("Clinical_Area", "sp_pulmosaveresult"), values("Clinical_Area", "sp_PulmoSaveEntry");
    Viewed viewed;
    const int mark = logMark();
    openVuq(v.form, false, [&](frmABGResult_VUQ& f) {
      EXPECT_EQ(f.txtPatName->text(), kName);
      EXPECT_EQ(f.txtUserName->text(), technicianName(gCurrentUser->employeecode()));
      EXPECT_FALSE(f.txtUserName->text().isEmpty());
      fill(f);
      f.txtCaseNum->setText("CASE'9");  // stored ones come back this way, never typed
      // Ticked here to prove that the first tab ignores it: Interpret stays NULL below, and the
      // reopened form shows nineteen unticked boxes.
      f.chkABG[3]->setChecked(true);    // not this tab's to save
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      expectViewer(viewed);
      f.cmdPrint->click();
      EXPECT_FALSE(f.IsLoaded());
    });
    ASSERT_EQ(header.calls.size(), 1);
    EXPECT_EQ(header.calls[0].size(), 10);  // the doctor last: the remarks travel with the values
    ASSERT_EQ(values.calls.size(), 1);
    const QStringList& sent = values.calls[0];
    // The 24 arguments are the insert-or-update flag, the request number, the interpretation, 18
    // entries, the case number, the doctor and the technician. Entry i therefore sits at position
    // 3 + i, and entry 17 at position 20.
    ASSERT_EQ(sent.size(), 24);
    EXPECT_EQ(sent[0], "0");
    EXPECT_EQ(sent[1], kAbgRequest);
    EXPECT_EQ(sent[2], "NORMAL ABG");
    for (int i = 0; i < 18; ++i) EXPECT_EQ(sent[3 + i], QStringLiteral("A%1").arg(i)) << i;
    // An apostrophe is turned into a backtick on its way to the database, so CASE'9 is sent,
    // stored and later shown as CASE`9.
    EXPECT_EQ(sent[21], "CASE`9");
    EXPECT_EQ(sent[22], "D0101");
    EXPECT_EQ(sent[23], gCurrentUser->employeecode());
    // isnull makes a NULL column readable as none, which tells ticks never saved from an empty
    // tick list.
    EXPECT_EQ(stored("isnull(Interpret, 'none')", kAbgRequest), "none");
    EXPECT_EQ(status(kAbgRequest), "W");
    EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "W");
    EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
    const QString user = gCurrentUser->employeecode();
    // The save line must come before the print line. The first carries the current user's code,
    // the second gEmployeeCode.
    EXPECT_EQ(audit(), QStringLiteral("%1:Save Result for Patient: %2 ( 30038); \n%3:Save / Print Result for Patient: %2 ( 30038); ")
                           .arg(user, kName, gEmployeeCode));
    EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
    EXPECT_TRUE(viewed.details.contains(QLatin1String(v.firstValueLine))) << viewed.details.join('\n').toStdString();
    EXPECT_TRUE(viewed.details.contains(QLatin1String(v.baseExcessLine))) << viewed.details.join('\n').toStdString();
    // The list's contains compares whole lines, so a line ending in a bar also proves that its
    // range field is empty.
    for (const char* line : {"Site of extraction|A6|", "Oxygen support via|A7|", "MODE|A10|", "PEEP|A15|"})
      EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(viewed.details.contains("Remarks|A8|")) << viewed.details.join('\n').toStdString();

    // Taken before the second tab saves; the count must be unchanged afterwards, because that save
    // must not go through the values procedure.
    const int before = int(values.calls.size());
    openVuq(v.form, true, [&](frmABGResult_VUQ& f) {
      for (int i = 0; i < 18; ++i) EXPECT_EQ(f.txtEntry[i]->text(), QStringLiteral("A%1").arg(i)) << i;
      EXPECT_EQ(f.txtResult->toPlainText(), "NORMAL ABG");
      EXPECT_EQ(f.txtCaseNum->text(), "CASE`9");
      EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
      EXPECT_EQ(f.PulmonologistCode(), "D0101");
      EXPECT_EQ(f.TechnicianCode(), gCurrentUser->employeecode());
      EXPECT_EQ(ticks(f), QString(19, '0'));
      f.sstbResultEntry->setCurrentIndex(1);
      f.chkABG[0]->setChecked(true);
      f.chkABG[14]->setChecked(true);
      // Left in a first-tab box while the second tab saves. Result0 must still be A0 afterwards.
      f.txtEntry[0]->setText("NOT SAVED HERE");
      // Unlike the entries, the interpretation text belongs to both saves: the first tab sent it
      // as the third argument, and the second tab overwrites it here, again with the apostrophe
      // turned into a backtick.
      f.txtResult->setPlainText("IT'S ACIDOSIS");
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      f.cmdSave2->click();
      EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(values.calls.size(), before);
    EXPECT_EQ(stored("Interpret", kAbgRequest), kFirstAndFifteenth);
    EXPECT_EQ(stored("Interpretation", kAbgRequest), "IT`S ACIDOSIS");
    EXPECT_EQ(stored("Result0", kAbgRequest), "A0");
    EXPECT_EQ(stored("Rt2", kAbgRequest), gCurrentUser->employeecode());

    // Saved again from the first tab: an update that leaves the ticks and the request's rows.
    gConn->Execute("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'Q' WHERE RequestNum = '30038'");
    openVuq(v.form, true, [&](frmABGResult_VUQ& f) {
      EXPECT_EQ(ticks(f), "1000000000000010000");
      // Box 16 lies below the window, but the save must still carry it. Box 17 is left alone and
      // must come back as A17, not blank.
      f.txtEntry[16]->setText("HIDDEN 16");
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      f.cmdSave->click();
    });
    // The leading flag is 1 because the request already has a stored result; the first save sent
    // 0.
    EXPECT_EQ(values.calls.last()[0], "1");
    EXPECT_EQ(stored("Result16", kAbgRequest), "HIDDEN 16");
    EXPECT_EQ(stored("Result17", kAbgRequest), "A17");
    EXPECT_EQ(stored("CaseNum", kAbgRequest), "CASE`9");
    EXPECT_EQ(stored("Interpret", kAbgRequest), kFirstAndFifteenth);
    EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "Q");
  }
}

// The second tab's Save/Print prints the ticks under their headings.
TEST_F(VuqFormsTest, TheInterpretationReportShowsTheTicks) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.form);
    // Removes the previous variant's result, so that no ticks or values from it reach this
    // variant's report.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    storeFirstTab(v.form);
    Viewed viewed;
    openVuq(v.form, true, [&](frmABGResult_VUQ& f) {
      // Two ticks must give two lines ending in X, while the lines of unticked boxes end at their
      // last bar.
      f.chkABG[9]->setChecked(true);
      f.chkABG[17]->setChecked(true);
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
      expectViewer(viewed);
      f.cmdPrint2->click();
      EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
    // The window caption is the same for both forms, so this word in the report is what shows that
    // the right one was printed.
    EXPECT_TRUE(viewed.all.contains(QLatin1String(QLatin1String(v.form) == "frmVBG_VUQ" ? "Venous" : "Arterial")));
    for (const char* line : {"Acid Base Status|Suspected Underlying|X", "Oxygenation Status, II. With Supplemental O2|Alkalosis|X",
                             "Acid Base Status|Normal Acid - Base Balance|", "Oxygenation Status, I. Room Air|Severe|"})
      EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line << "\n" << viewed.details.join('\n').toStdString();
    // The report has one line for each of the nineteen boxes, ticked or not.
    EXPECT_EQ(viewed.details.size(), 19);
  }
}

TEST_F(VuqFormsTest, StoredTickListsReadAsTheirBoxes) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: NULL
    const char* shown;
  };
  // Reading has to cope with lists that the form would not write itself. Missing fields leave
  // their boxes unticked, a last field without a bar still counts, and text that is not a number
  // reads as unticked: 0|1|0|1 ticks boxes 1 and 3, and x|1|?| ticks box 1.
  const Case cases[] = {
      {"null", nullptr, "0000000000000000000"},
      {"empty", "", "0000000000000000000"},
      {"first and fifteenth", "1|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|", "1000000000000010000"},
      {"short, last field without its bar", "0|1|0|1", "0101000000000000000"},
      {"not numbers", "x|1|?|", "0100000000000000000"},
  };
  // One stored result serves all the cases, since each of them overwrites just the Interpret
  // column before opening the form.
  storeFirstTab("frmABGResult_VUQ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // NULL has to go into the statement unquoted; quoted, it would be stored as a four-letter
    // text.
    gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET Interpret = %1 WHERE RequestNum = '30038'")
                       .arg(c.stored ? db::Quote(c.stored) : QStringLiteral("NULL")));
    openVuq("frmABGResult_VUQ", true, [&](frmABGResult_VUQ& f) { EXPECT_EQ(ticks(f), QLatin1String(c.shown)); });
  }
}

// Ticks on a request whose values are not stored yet have nowhere to go: the user is told and
// keeps them.
TEST_F(VuqFormsTest, TheSecondTabRefusesARequestWithoutStoredValues) {
  for (bool print : {false, true}) {
    SCOPED_TRACE(print);
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
    // Nothing is saved before this opening, so the request has no result row for the ticks to go
    // to.
    openVuq("frmVBG_VUQ", false, [&](frmABGResult_VUQ& f) {
      f.sstbResultEntry->setCurrentIndex(1);
      f.chkABG[2]->setChecked(true);
      ui::script().expectMsgBoxPrefix("The result values must be saved first", "Message", ui::vbOK);
      (print ? f.cmdPrint2 : f.cmdSave2)->click();  // no viewer
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
      EXPECT_TRUE(f.chkABG[2]->isChecked());
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(audit(), "<no row>");
  }
}

// A request number with blanks around it still finds its stored result.
TEST_F(VuqFormsTest, TheSecondTabUpdatesTheTrimmedRequestNumber) {
  storeFirstTab("frmABGResult_VUQ");
  openVuq("frmABGResult_VUQ", true, [&](frmABGResult_VUQ& f) {
    // The blanks are added after the form has loaded, so it is the save's own look-up and update
    // that must trim them.
    f.txtRequestNum->setText(QStringLiteral(" 30038  "));
    // The last box, so the stored list must reach its nineteenth field: eighteen zeros and then 1.
    f.chkABG[18]->setChecked(true);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave2->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(stored("Interpret", kAbgRequest), "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|");
}

// The ticks' save is a success only when it changed the stored result.
TEST_F(VuqFormsTest, TheSecondTabSucceedsOnlyWhenARowChanged) {
  openVuq("frmABGResult_VUQ", false, [&](frmABGResult_VUQ& f) {
    // The stored-result test says yes, yet no row carries the request.
    db::ProcedureOverride seeming("CLINICAL_AREA", "sp_pulmosearchresult",
                                  [](db::Connection& c, const db::Args&) { return c.Execute("SELECT '30038' AS RequestNum"); });
    f.chkABG[4]->setChecked(true);
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
    f.cmdPrint2->click();  // no viewer
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_FALSE(f.IsSaved());
    EXPECT_TRUE(f.chkABG[4]->isChecked());
  });
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
  EXPECT_EQ(audit(), "<no row>");
}

// A failure anywhere in either tab's save undoes all of it, no audit line claims it, and the form
// stays open.
TEST_F(VuqFormsTest, AFailingStatementLeavesNothingStored) {
  struct Case {
    const char* name;
    const char* database;
    const char* procedure;
    bool secondTab;
  };
  // Each case breaks one step of a save. The later steps matter most: when the audit or the
  // station log book fails, the statements that ran before it have to be undone too. secondTab
  // also says whether the case needs a stored result to start from.
  const Case cases[] = {
      {"values", "Clinical_Area", "sp_PulmoSaveEntry", false},
      {"header", "Clinical_Area", "sp_pulmosaveresult", false},
      {"audit of the values", "Clinical_Area", "spSaveUserLogs", false},
      {"station log book", "CLINICAL_AREA", "sp_pulmochecknurselogbook", false},
      {"audit of the ticks", "Clinical_Area", "spSaveUserLogs", true},
      {"stored-result test of the ticks", "CLINICAL_AREA", "sp_pulmosearchresult", true},
  };
  for (const Case& c : cases) for (bool print : {false, true}) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(print ? "Save/Print" : "Save");
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'X' WHERE RequestNum = '30038'");
    // Ticks can be saved only on a stored result, so these cases make one first. The first-tab
    // cases start with no row.
    if (c.secondTab) storeFirstTab("frmABGResult_VUQ");
    // This must follow storeFirstTab, whose own audit line would otherwise break the zero count at
    // the end.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
    // A snapshot that fits both starting points: <no row> for a first-tab case, none/A0 for a
    // second-tab case. Comparing it again afterwards shows that neither ticks nor values changed.
    const QString before = stored("isnull(Interpret, 'none') || '/' || isnull(Result0, 'none')", kAbgRequest);
    const QString statusBefore = status(kAbgRequest);
    {
      openVuq("frmABGResult_VUQ", c.secondTab, [&](frmABGResult_VUQ& f) {
        // The failure exists just inside this callback. The form opens with the working
        // procedures, and the override is gone before the checks on the database run.
        db::ProcedureOverride failing(c.database, c.procedure,
                                      [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
        if (c.secondTab) {
          f.chkABG[5]->setChecked(true);
        } else {
          // Differs from any value storeFirstTab writes, so a value that slipped through could not
          // be mistaken for an old one.
          for (QLineEdit* e : f.txtEntry) e->setText("NEW");
        }
        ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
        if (c.secondTab)
          (print ? f.cmdPrint2 : f.cmdSave2)->click();
        else
          (print ? f.cmdPrint : f.cmdSave)->click();  // no viewer
        EXPECT_TRUE(f.IsLoaded());
      });
    }
    EXPECT_EQ(stored("isnull(Interpret, 'none') || '/' || isnull(Result0, 'none')", kAbgRequest), before);
    EXPECT_EQ(status(kAbgRequest), statusBefore);
    EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
  }
}

// The gate turned away: nothing is written, no audit line says it was, and the window stays
// open with what was typed; each button logs its click and prints nothing.
TEST_F(VuqFormsTest, ARefusedGateWritesNothing) {
  struct Case {
    const char* name;
    bool secondTab, print;
  };
  const Case cases[] = {{"first tab, Save", false, false},
                        {"first tab, Save/Print", false, true},
                        {"second tab, Save", true, false},
                        {"second tab, Save/Print", true, true}};
  storeFirstTab("frmABGResult_VUQ");
  // Switched on after storeFirstTab, because that helper's save would otherwise open the
  // validation window without the script expecting it.
  gIsAllowValidate = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
    const int mark = logMark();
    openVuq("frmABGResult_VUQ", true, [&](frmABGResult_VUQ& f) {
      f.txtEntry[0]->setText("CHANGED");
      f.chkABG[1]->setChecked(true);
      // Closing the window without setting a validated user is what counts as a refusal.
      ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); });
      if (c.secondTab)
        (c.print ? f.cmdPrint2 : f.cmdSave2)->click();
      else
        (c.print ? f.cmdPrint : f.cmdSave)->click();
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
      EXPECT_EQ(f.txtEntry[0]->text(), "CHANGED");
      EXPECT_TRUE(f.chkABG[1]->isChecked());
    });
    // Checks both tabs' data in every case: the entry is still A0, and the ticks are still NULL,
    // because no save of the second tab has gone through.
    EXPECT_EQ(stored("Result0", kAbgRequest), "A0");
    EXPECT_EQ(stored("isnull(Interpret, 'none')", kAbgRequest), "none");
    // The click is logged before the gate decides, so it appears even though nothing was saved.
    // Both tabs' buttons write the same texts.
    EXPECT_EQ(logSince(mark), QStringLiteral("Open Result Entry Form; ") + (c.print ? "Click Save and Print; " : "Click Save; "));
    EXPECT_EQ(audit(), "<no row>");
  }
}

// The validated user is the one recorded by the ticks' save.
TEST_F(VuqFormsTest, TheValidatedUserSavesTheTicks) {
  storeFirstTab("frmVBG_VUQ");
  // Clears the line left by storeFirstTab, which also begins with Save Result and would be matched
  // by the query at the end.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
  gIsAllowValidate = true;
  openVuq("frmVBG_VUQ", true, [&](frmABGResult_VUQ& f) {
    f.chkABG[7]->setChecked(true);
    ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) {
      // The trailing blank is deliberate input: the code must reach both Rt2 and the audit line as
      // 1002, without it.
      gValidatedUserID = "1002 ";
      gate.Unload();
    });
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave2->click();
  });
  EXPECT_EQ(stored("Rt2", kAbgRequest), "1002");
  EXPECT_EQ(text("SELECT EmployeeCode FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Result%'"), "1002");
}

}  // namespace
