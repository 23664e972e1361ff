// NOZAV's grid form: values typed into the grid by key presses alone, saved through the site's
// own procedures and read back; the opening of form type "B" requests; Print Only; the site's own
// report folder; failures that leave nothing stored.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <optional>

#include "core/globals.h"
#include "core/report_runner.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/result_dispatch.h"
#include "results/results_fixture.h"
#include "site_results/frmResult_NOZAV.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;
using resultstest::kStoredResult;

const QString kSaved = QStringLiteral("Data Successfully Saved!");

class NozavFormTest : public resultstest::ResultsTest {
 protected:
  void SetUp() override {
    resultstest::ResultsTest::SetUp();
    gClientName = "NOZAV";
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'NOZAV'");
  }
  // Opens the form the way the work list or the inquiry does for `type`.
  void openAs(bool waiting, const char* type, const QString& requestNum, std::function<void(frmResult_NOZAV&)> drive) {
    const auto choice = waiting ? results::FormForWaitingRequest("NOZAV", type) : results::FormForStoredResult("NOZAV", type);
    ASSERT_TRUE(choice);
    ui::script().expectModal("frmResult_NOZAV", [&](ui::Form& f) {
      drive(static_cast<frmResult_NOZAV&>(f));
      if (f.IsLoaded()) {
        static_cast<frmResult_NOZAV&>(f).txtResult->clear();
        f.Unload();
      }
    });
    const bool stored = requestNum == kStoredResult;
    results::OpenResultForm(*choice, stored ? "100231" : "100233", stored ? "240101" : "240103", requestNum);
  }
  struct Spy {
    QList<QVariantList> calls;
    db::ProcedureOverride over{"Clinical_Area", "sp_PulmoSaveEntry_NOZAV", [this](db::Connection& c, const db::Args& a) {
                                 QVariantList args;
                                 for (int i = 0; i < a.size(); ++i) args << a.at(i);
                                 calls << args;
                                 return over.original()(c, a);
                               }};
  };
  static void choosePulmonologist(frmResult_NOZAV& f) {
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
  }
  // Types into the editor as a user does: the keys, then Enter unless told.
  static void type(frmResult_NOZAV& f, const QString& keys, bool enter = true) {
    QTest::keyClicks(f.txtEntryABG, keys);
    if (enter) QTest::keyClick(f.txtEntryABG, Qt::Key_Return);
  }
  static void click(frmResult_NOZAV& f, int row, int col) {
    const QRect cell = f.grdResult->visualRect(f.grdResult->model()->index(row - 1, col));
    QTest::mouseClick(f.grdResult->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // The editor lies over the current value cell, showing its text, all of it selected.
  static void expectEditorOn(frmResult_NOZAV& f, int row) {
    EXPECT_EQ(f.grdResult->Row(), row);
    EXPECT_EQ(f.grdResult->Col(), 1);
    EXPECT_TRUE(f.txtEntryABG->isVisible());
    EXPECT_EQ(f.txtEntryABG->text(), f.Value(row));
    EXPECT_EQ(f.txtEntryABG->selectedText(), f.Value(row));
    const QRect cell = f.grdResult->visualRect(f.grdResult->currentIndex());
    EXPECT_EQ(f.txtEntryABG->geometry().topLeft(), f.grdResult->viewport()->mapTo(f.txtEntryABG->parentWidget(), cell.topLeft()));
    EXPECT_EQ(f.txtEntryABG->width(), cell.width());
  }
};

TEST_F(NozavFormTest, TheWorkListAndTheInquiryOpenItByFormType) {
  using results::ResultFormChoice;
  EXPECT_EQ(results::FormForWaitingRequest("NOZAV", "A"), (ResultFormChoice{"frmResult_NOZAV", false, false}));
  EXPECT_EQ(results::FormForWaitingRequest("NOZAV", "B"), (ResultFormChoice{"frmResult_NOZAV", true, true}));
  EXPECT_EQ(results::FormForStoredResult("NOZAV", "A"), (ResultFormChoice{"frmResult_NOZAV", true, false}));
  EXPECT_FALSE(results::FormForStoredResult("NOZAV", "B"));
  EXPECT_FALSE(results::FormForWaitingRequest("NOZAV", "C"));
}

// Fifteen values by keyboard alone: Enter walks down and wraps, a click on the range column hides
// the editor, and Save right after typing keeps the last keys.
TEST_F(NozavFormTest, TheGridTakesEveryValueByKeyboardAndSavesIt) {
  Spy spy;
  openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
    EXPECT_EQ(f.windowTitle(), "ABG");
    EXPECT_EQ(f.grdResult->Rows(), 16);
    EXPECT_EQ(f.grdResult->Cols(), 3);
    EXPECT_EQ(f.grdResult->TextMatrix(1, 0), "FIO2%");
    EXPECT_EQ(f.grdResult->TextMatrix(15, 0), "SO2%");
    EXPECT_EQ(f.grdResult->TextMatrix(9, 2), "-2/+2 mEq/L");
    EXPECT_TRUE(f.grdResult->TextMatrix(7, 2).isEmpty());
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    EXPECT_TRUE(f.cmdPrintOnly->isVisibleTo(&f));
    // The editor waits on row 1; the interpretation on the hidden tab takes no keys.
    EXPECT_EQ(f.focusWidget(), f.txtEntryABG);
    expectEditorOn(f, 1);
    EXPECT_FALSE(f.txtResult->isVisible());
    for (int r = 1; r <= 15; ++r) type(f, QStringLiteral(" v%1 ").arg(r));
    expectEditorOn(f, 1);  // wrapped from row 15
    EXPECT_EQ(f.txtEntryABG->text(), " v1 ");
    type(f, "7.40'");  // over the selected text; an apostrophe becomes a backquote
    expectEditorOn(f, 2);
    click(f, 5, 2);
    EXPECT_FALSE(f.txtEntryABG->isVisible());
    EXPECT_EQ(f.Value(5), " v5 ");
    click(f, 4, 1);
    expectEditorOn(f, 4);
    type(f, "41", false);
    EXPECT_EQ(f.Value(4), "41");
    EXPECT_FALSE(f.IsDirty());  // grid edits alone
    f.txtCaseNum->setText(" C-7 ");
    f.txtResult->setPlainText("IT'S NORMAL");
    choosePulmonologist(f);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.calls.size(), 1);
  const QVariantList& a = spy.calls[0];
  ASSERT_EQ(a.size(), 37);
  EXPECT_EQ(a[0].toString(), "0");
  EXPECT_EQ(a[1].toString(), kAbgRequest);
  EXPECT_EQ(a[2].toString(), "C-7");
  EXPECT_EQ(a[3].toString(), "IT`S NORMAL");
  EXPECT_EQ(a[4].toString(), "7.40`");
  EXPECT_EQ(a[7].toString(), "41");
  EXPECT_EQ(a[18].toString(), " v15 ");
  for (int i = 19; i <= 34; ++i) EXPECT_TRUE(a[i].isNull()) << i;
  EXPECT_EQ(a[35].toString(), "D0101");
  EXPECT_EQ(a[36].toString(), gCurrentUser->employeecode());
  EXPECT_EQ(stored("Result0", kAbgRequest), "7.40`");
  // the values go as typed; the server keeps no trailing blank in a varchar column
  const QString kept = testsupport::OnServer() ? "" : " ";
  EXPECT_EQ(stored("Result4", kAbgRequest), " v5" + kept);
  EXPECT_EQ(stored("Result14", kAbgRequest), " v15" + kept);
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "IT`S NORMAL");
  EXPECT_EQ(stored("CaseNum", kAbgRequest), "C-7");
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "W");
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = 'Save Result for Patient: SANTOS,ROBERTO ( 30038); '"), "1");
}

// Reopened from the inquiry with every value in place, saved again (an update in the header, '0'
// in the values), printed from the site's own folder.
TEST_F(NozavFormTest, AStoredResultReopensWholeAndPrintsFromTheSitesFolder) {
  openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
    for (int r = 1; r <= 15; ++r) type(f, QStringLiteral("N%1").arg(r));
    f.txtCaseNum->setText("C1");
    f.txtResult->setPlainText("FIRST");
    choosePulmonologist(f);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  });
  Spy spy;
  QStringList headerArgs;
  db::ProcedureOverride headerSpy("Clinical_Area", "sp_pulmosaveresult", [&](db::Connection& c, const db::Args& a) {
    headerArgs.clear();
    for (int i = 0; i < a.size(); ++i) headerArgs << a.text(i);
    return headerSpy.original()(c, a);
  });
  Viewed viewed;
  const int mark = logMark();
  openAs(false, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(f.Value(r), QStringLiteral("N%1").arg(r)) << r;
    EXPECT_EQ(f.TechnicianCode(), gCurrentUser->employeecode());
    EXPECT_FALSE(f.txtUserName->text().isEmpty());
    EXPECT_EQ(f.txtCaseNum->text(), "C1");
    EXPECT_EQ(f.txtResult->toPlainText(), "FIRST");
    EXPECT_TRUE(f.IsDirty());
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    expectEditorOn(f, 1);
    type(f, "7.35");
    f.txtResult->setPlainText("SECOND");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.calls.size(), 1);
  EXPECT_EQ(spy.calls[0][0].toString(), "0");
  EXPECT_EQ(headerArgs.value(0), "1");
  EXPECT_EQ(headerArgs.size(), 11);
  EXPECT_EQ(stored("Result0", kAbgRequest), "7.35");
  EXPECT_EQ(stored("Result1", kAbgRequest), "N2");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "SECOND");
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'"), "1");
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  // The site's own layout: its labels, not the detailed form's.
  for (const char* line : {"FIO2%|7.35|", "pH|N3|7.35-7.45", "BE-b|N9|-2/+2 mEq/L", "SO2%|N15|"})
    EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line << "\n" << viewed.details.join('\n').toStdString();
  EXPECT_FALSE(viewed.all.contains("FIO2/Lpm"));
  EXPECT_TRUE(viewed.all.contains("Case No.: C1"));
  EXPECT_FALSE(ui::formByName("frmResultInq")->IsLoaded());
}

TEST_F(NozavFormTest, TheSitesReportFolderStandsBesideReports) {
  const QString path = modMain::ProgramPath("\\Reports_NOZAV\\ABGResult.RPT");
  EXPECT_TRUE(modMain::File_Exists(path)) << path.toStdString();
  EXPECT_NE(path, modMain::ProgramPath("\\Reports\\ABGResult.RPT"));
}

// Form type "B" opens with this opening's ShowRecord: the stored result when there is one, the
// request row otherwise; in either order after an opening of the other kind. Print Only is back
// for the next "A" request.
TEST_F(NozavFormTest, FormTypeBShowsTheStoredResultOrElseTheRequest) {
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoResult SET Result0 = 'STORED', Pulmonologist = 'D0101' WHERE RequestNum = '30032'");
  struct Step {
    const char* name;
    const char* request;
    bool stored;
  };
  const Step orders[][2] = {{{"stored first", "30032", true}, {"then waiting", "30038", false}},
                            {{"waiting first", "30038", false}, {"then stored", "30032", true}}};
  for (const auto& order : orders) {
    for (const Step& s : order) {
      SCOPED_TRACE(s.name);
      openAs(true, "B", QLatin1String(s.request), [&](frmResult_NOZAV& f) {
        EXPECT_EQ(f.txtRequestNum->text(), QLatin1String(s.request));
        EXPECT_FALSE(f.cmdPrintOnly->isVisibleTo(&f));
        EXPECT_FALSE(f.txtResultDate->text().isEmpty());
        EXPECT_EQ(f.Value(1), s.stored ? "STORED" : "");
        EXPECT_EQ(f.txtPulmonologist->text().isEmpty(), !s.stored);
        expectEditorOn(f, 1);
        type(f, "B1");
        if (!s.stored) choosePulmonologist(f);
        ui::script().expectMsgBox(kSaved, "Message", ui::vbOK, ui::vbInformation);
        f.cmdSave->click();
      });
      EXPECT_EQ(stored("Result0", QLatin1String(s.request)), "B1");
      EXPECT_EQ(status(QLatin1String(s.request)), s.stored ? "W" : "X");
      gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
      gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoResult SET Result0 = 'STORED' WHERE RequestNum = '30032'");
    }
  }
  openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) { EXPECT_TRUE(f.cmdPrintOnly->isVisibleTo(&f)); });
}

// Print Only marks the request resulted and prints the stored values; a status update that fails
// says so and prints nothing.
TEST_F(NozavFormTest, PrintOnlyPrintsOnlyWhenTheStatusIsUpdated) {
  gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoResult (RequestNum, Result2) VALUES ('30038', '7.44')");
  {
    openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
      db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmochecknurselogbook",
                                    [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
      ui::script().expectMsgBoxPrefix("The request's status was not updated", "Message", ui::vbOK);
      f.cmdPrintOnly->click();  // no viewer
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
    });
  }
  EXPECT_EQ(status(kAbgRequest), "X");
  Viewed viewed;
  openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
    expectViewer(viewed);
    f.cmdPrintOnly->click();  // no pulmonologist needed
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_TRUE(viewed.details.contains("pH|7.44|7.35-7.45")) << viewed.details.join('\n').toStdString();
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Print Result for Patient: SANTOS,ROBERTO ( 30038); '"),
            "1");
}

TEST_F(NozavFormTest, SaveAndPrintNeedAChosenPulmonologist) {
  const std::pair<const char*, const char*> entries[] = {
      {"", "Pulmonologist is empty!"},
      {"RAMIREZ BY HAND", "Please pick the pulmonologist from the list (the ... button beside the box)."}};
  for (const auto& [typed, message] : entries) {
    SCOPED_TRACE(typed);
    for (bool print : {false, true}) {
      openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
        f.txtPulmonologist->setText(typed);
        ui::script().expectMsgBox(message, "Message", ui::vbOK, ui::vbInformation);
        (print ? f.cmdPrint : f.cmdSave)->click();
        EXPECT_TRUE(f.IsLoaded());
        EXPECT_EQ(f.focusWidget(), f.txtPulmonologist);
      });
    }
  }
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
}

// A failure in either statement of the save, or in its audit line, leaves nothing stored.
TEST_F(NozavFormTest, AFailingStatementLeavesNothingStored) {
  for (const char* procedure : {"sp_PulmoSaveEntry_NOZAV", "sp_pulmosaveresult", "spSaveUserLogs"}) {
    SCOPED_TRACE(procedure);
    openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
      type(f, "7.1");
      choosePulmonologist(f);
      db::ProcedureOverride failing("Clinical_Area", procedure,
                                    [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
      ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
      f.cmdSave->click();
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_EQ(f.Value(1), "7.1");
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
  }
}

// A save that did not go through, turned away by the validation gate or failing, keeps the
// window and its values, and no audit line says it was saved or printed.
TEST_F(NozavFormTest, ASaveThatDidNotGoThroughKeepsTheWindowAndWritesNoAuditLine) {
  struct Case {
    const char* name;
    bool gateRefuses;
  };
  const Case cases[] = {{"the gate turned it away", true}, {"the values statement failed", false}};
  for (const Case& c : cases) {
    for (bool print : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(print ? "Save/Print" : "Save");
      testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
      gIsAllowValidate = c.gateRefuses;
      openAs(true, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
        type(f, "7.1");
        choosePulmonologist(f);
        std::optional<db::ProcedureOverride> failing;
        if (c.gateRefuses) {
          ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& gate) { gate.Unload(); });
        } else {
          failing.emplace("Clinical_Area", "sp_PulmoSaveEntry_NOZAV",
                          [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
          ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
        }
        (print ? f.cmdPrint : f.cmdSave)->click();  // no viewer
        EXPECT_TRUE(f.IsLoaded());
        EXPECT_FALSE(f.IsSaved());
        EXPECT_EQ(f.Value(1), "7.1");
      });
      gIsAllowValidate = false;
      EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
      EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs"), "0");
    }
  }
}

// The site's procedures by themselves: a second save replaces the values, NULL values read as
// empty cells, and the values come back at their columns.
TEST_F(NozavFormTest, TheSitesProceduresAddReplaceAndReadBack) {
  auto save = [](const QString& first, const QString& pulmonologist) {
    QStringList args{"'0'", "'30038'", "'C9'", "'OK'", db::Quote(first)};
    for (int i = 2; i <= 15; ++i) args << db::Quote(QStringLiteral("V%1").arg(i));
    for (int i = 0; i < 16; ++i) args << "NULL";
    args << db::Quote(pulmonologist) << "'1001'";
    gConn->Execute("Clinical_Area..sp_PulmoSaveEntry_NOZAV " + args.join(','));
  };
  save("FIRST", "D0101");
  save("SECOND", "");
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'"), "1");
  db::Recordset rs = gConn->Execute("CLINICAL_AREA..sp_PulmoRetrieveResults_NOZAV '30038 '");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs[3].Text(), "SECOND");
  for (int i = 2; i <= 15; ++i) EXPECT_EQ(rs[i + 2].Text(), QStringLiteral("V%1").arg(i));
  EXPECT_EQ(rs["Interpretation"].Text(), "OK");
  EXPECT_TRUE(rs["pulmonologist"].Value().isNull());
  EXPECT_EQ(rs["RT"].Text(), "1001");
  EXPECT_EQ(rs["CaseNum"].Text(), "C9");
  EXPECT_THROW(gConn->Execute("Clinical_Area..sp_PulmoSaveEntry_NOZAV '0','30038','C9'"), db::DbError);

  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoResult SET Result0 = NULL, Result14 = NULL WHERE RequestNum = '30038'");
  openAs(false, "A", kAbgRequest, [&](frmResult_NOZAV& f) {
    EXPECT_TRUE(f.Value(1).isEmpty());
    EXPECT_TRUE(f.Value(15).isEmpty());
    EXPECT_EQ(f.Value(2), "V2");
    EXPECT_EQ(f.grdResult->TextMatrix(15, 0), "SO2%");
  });
}

}  // namespace
