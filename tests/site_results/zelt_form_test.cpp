// ZELT's fifteen-entry result form: what it sends and stores, how it reopens, its print, its
// pulmonologist check, and saves that fail or are refused.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/result_dispatch.h"
#include "site_results/site_results_fixture.h"
#include "site_results/frmResult_KOV.h"
#include "site_results/frmResult_RAB.h"
#include "site_results/frmResult_ZELT.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;

// The scripts match this wording in full, for the forms of all three sites opened here. A failed
// save is matched by prefix instead, with "Data Not Successfully Saved!".
const QString kSaved = QStringLiteral("Data Successfully Saved!");
// Expected when the box is empty or holds only spaces. KOV's form words its own refusal
// differently.
const QString kNoPulmonologist = QStringLiteral("Please enter pulmonologist");
// Expected when the box holds text but no code from the look-up stands behind it.
const QString kPickPulmonologist = QStringLiteral("Please pick the pulmonologist from the list (the ... button beside the box).");

// Every test starts as site ZELT. Tests for another site switch it themselves at their start.
class ZeltFormTest : public siteresultstest::SiteResultsTest {
 protected:
  // The base set-up comes first because the lines after it use its connection. The site is kept in
  // two places, the global and the tbHospitalInfo row, and both must name the same one when a form
  // is opened.
  void SetUp() override {
    siteresultstest::SiteResultsTest::SetUp();
    gClientName = "ZELT";
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'ZELT'");
  }
  // Opens the form on one fixed patient, admission and request. With showRecord false it is a new
  // entry from the work list, with true the stored result is loaded. Callers check the spy and the
  // tables as soon as this returns, so drive must have run by then.
  void openZelt(bool showRecord, std::function<void(frmResult_ZELT&)> drive) {
    open<frmResult_ZELT>(QStringLiteral("frmResult_ZELT"), "100233", "240103", kAbgRequest, showRecord, drive);
  }
};

TEST_F(ZeltFormTest, EveryFormTypeOfTheSiteOpensIt) {
  // The empty type counts too: a request without a form type must still reach this form.
  for (const char* type : {"A", "B", ""}) {
    SCOPED_TRACE(type);
    const auto waiting = results::FormForWaitingRequest("ZELT", type);
    const auto stored = results::FormForStoredResult("ZELT", type);
    // An assert, not an expect, because both results are dereferenced below.
    ASSERT_TRUE(waiting && stored);
    EXPECT_EQ(waiting->form, "frmResult_ZELT");
    EXPECT_FALSE(waiting->showRecord);
    EXPECT_TRUE(stored->showRecord);
  }
  EXPECT_NE(ui::formByName("frmResult_ZELT"), nullptr);
}

// A first save from the work list, then the stored result reopened and saved again.
TEST_F(ZeltFormTest, StoresFifteenValuesPrintsAndReopensEveryValueInItsBox) {
  // The spy must exist before the form opens. Its args hold the latest save call only, so the
  // second save below replaces those of the first.
  Spy spy;
  Viewed viewed;
  // Taken before the opening, so that the log compared later holds this opening's entries and no
  // earlier ones.
  const int mark = logMark();
  openZelt(false, [&](frmResult_ZELT& f) {
    EXPECT_EQ(f.windowTitle(), "Result Entry");
    EXPECT_EQ(f.txtRequestNum->text(), kAbgRequest);
    for (int i = 0; i < frmResult_ZELT::kEntries; ++i) EXPECT_TRUE(f.txtEntry[i]->text().isEmpty()) << i;
    for (int i = 0; i < frmResult_ZELT::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("Z%1").arg(i));
    // The apostrophe also tests the quoting: undoubled, it would end the SQL text literal early.
    f.txtEntry[14]->setText("RADIAL O'NEIL");  // pasted, not typed: kept as it is
    f.txtResult->setPlainText("NORMAL");
    choosePulmonologist(f);
    // The message box and the viewer come up during the click, so both are scripted before it.
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  // 19 is the add-or-update flag, the request number, fifteen values, the pulmonologist and the
  // user. It is asserted because the lines below index into the list.
  ASSERT_EQ(spy.args.size(), 19);
  EXPECT_EQ(spy.args[0], "0");
  EXPECT_EQ(spy.args[1], kAbgRequest);
  // Box i travels as argument 2 + i: box 0 is argument 2, box 13 is argument 15, and box 14,
  // checked next, is argument 16.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(spy.args[2 + i], QStringLiteral("Z%1").arg(i));
  EXPECT_EQ(spy.args[16], "RADIAL O'NEIL");
  // The code is sent, although the box shows the name.
  EXPECT_EQ(spy.args[17], "D0101");
  EXPECT_EQ(spy.args[18], gCurrentUser->employeecode());
  EXPECT_EQ(stored("Result0", kAbgRequest), "Z0");
  EXPECT_EQ(stored("Result14", kAbgRequest), "RADIAL O'NEIL");
  // The interpretation is not among the 19 arguments, so it has to reach the row by another step
  // of the save.
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "NORMAL");
  // The request moves from X, its status while waiting, to W, and the nurse log book moves with
  // it.
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(nurseLogStatus(), "W");
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  EXPECT_TRUE(viewed.all.contains(kAbgRequest));
  // Each value under the site's own label and unit.
  for (const char* line : {"pH|Z0|", "PCO2|Z1|per min.", "HC03|Z3|mmHg", "ct C02|Z7|mmol/L", "Fi02|Z12|%PCV", "RR|Z13|g/dL",
                           "Site|RADIAL O'NEIL|"})
    EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line << "\n" << viewed.details.join('\n').toStdString();
  // The whole text is compared, so an extra or repeated log entry fails as well.
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Save and Print; ");

  // Reopened from the inquiry: a save updates and leaves the request's rows alone.
  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'Q' WHERE RequestNum = '30038'");
  // The Q just written is a marker: if this save set the log book to W again, the last check of
  // the test would show it.
  openZelt(true, [&](frmResult_ZELT& f) {
    for (int i = 0; i < 14; ++i) EXPECT_EQ(f.txtEntry[i]->text(), QStringLiteral("Z%1").arg(i)) << i;
    EXPECT_EQ(f.txtEntry[14]->text(), "RADIAL O'NEIL");
    EXPECT_EQ(f.txtResult->toPlainText(), "NORMAL");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    // Reopening restores the code along with the name, which is why the save below passes without
    // a new look-up.
    EXPECT_EQ(f.PulmonologistCode(), "D0101");
    // A reopened result counts as dirty before anything is edited.
    EXPECT_TRUE(f.IsDirty());
    f.txtEntry[0]->setText("7.40");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.args.size(), 19);
  // The flag is 1 for an update, where the first save sent 0.
  EXPECT_EQ(spy.args[0], "1");
  EXPECT_EQ(spy.args[17], "D0101");
  EXPECT_EQ(stored("Result0", kAbgRequest), "7.40");
  EXPECT_EQ(nurseLogStatus(), "Q");
}

// Only a pulmonologist chosen through the look-up in this opening passes; nothing else is saved.
TEST_F(ZeltFormTest, ThePulmonologistSavedIsTheOneShown) {
  // One way of filling the pulmonologist box and its outcome. The refusal is read only when saves
  // is false.
  struct Case {
    const char* name;
    std::function<void(frmResult_ZELT&)> choose;
    bool saves;
    QString refusal;
  };
  const Case cases[] = {
      {"blank", [](frmResult_ZELT& f) { f.txtPulmonologist->setText("  "); }, false, kNoPulmonologist},
      {"typed by hand", [](frmResult_ZELT& f) { f.txtPulmonologist->setText("RAMIREZ, JOSE"); }, false, kPickPulmonologist},
      {"chosen, then typed over",
       [](frmResult_ZELT& f) {
         choosePulmonologist(f);
         f.txtPulmonologist->setFocus();
         // The cursor goes to the end with nothing selected, so the backspace takes one letter:
         // "RAMIREZ, JOSE MERCADO" becomes "RAMIREZ, JOSE MERCAD". Even so small an edit must
         // cancel the code chosen before it.
         f.txtPulmonologist->end(false);
         f.txtPulmonologist->backspace();  // a user's edit
       },
       false, kPickPulmonologist},
      {"chosen", [](frmResult_ZELT& f) { choosePulmonologist(f); }, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a leftover row, "<no row>" at the end proves that this case wrote nothing.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    Spy spy;
    openZelt(false, [&](frmResult_ZELT& f) {
      c.choose(f);
      // The title differs as well as the text: success is titled "Message", while these refusals
      // carry the application's title.
      ui::script().expectMsgBox(c.saves ? kSaved : c.refusal, c.saves ? QStringLiteral("Message") : ui::AppTitle(), ui::vbOK);
      f.cmdSave->click();
      EXPECT_EQ(f.IsLoaded(), !c.saves);
    });
    // A refusal has to come before the procedure is called, not from a call that failed.
    EXPECT_EQ(spy.calls, c.saves ? 1 : 0);
    EXPECT_EQ(stored("Pulmonologist", kAbgRequest), c.saves ? "D0101" : "<no row>");
  }
}

TEST_F(ZeltFormTest, APulmonologistOfOneOpeningNeverReachesTheNext) {
  // The first opening chooses a pulmonologist and is then cancelled, so any code found in the
  // second could only be left over from it.
  openZelt(false, [&](frmResult_ZELT& f) {
    choosePulmonologist(f);
    EXPECT_EQ(f.PulmonologistCode(), "D0101");
    f.cmdCancel->click();
  });
  Spy spy;
  openZelt(false, [&](frmResult_ZELT& f) {
    EXPECT_TRUE(f.PulmonologistCode().isEmpty());
    EXPECT_TRUE(f.txtPulmonologist->text().isEmpty());
    // This is letter for letter the name the look-up would show. It is still refused, since the
    // check goes by the code and not by the text.
    f.txtPulmonologist->setText("RAMIREZ, JOSE MERCADO");
    ui::script().expectMsgBox(kPickPulmonologist, ui::AppTitle(), ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
  });
  EXPECT_EQ(spy.calls, 0);
}

// A failure anywhere in the save leaves no row written, the request waiting, nothing printed and
// the form open with what was typed.
TEST_F(ZeltFormTest, AFailingSaveLeavesNothingAndTheFormOpen) {
  // One procedure fails in each pass, so whatever the others wrote in the same save has to be
  // undone too.
  for (const char* procedure : {"sp_PulmoSaveEntry", "sp_pulmochecknursecommunicationfile", "sp_pulmochecknurselogbook"}) {
    SCOPED_TRACE(procedure);
    const QString database = QString::fromLatin1(procedure) == "sp_PulmoSaveEntry" ? "Clinical_Area" : "CLINICAL_AREA";
    // The override is local to the loop body, so every pass sets up its own failing procedure.
    db::ProcedureOverride failing(database, procedure, [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
    openZelt(false, [&](frmResult_ZELT& f) {
      f.txtEntry[3]->setText("24");
      f.txtResult->setPlainText("TYPED");
      choosePulmonologist(f);
      // Only the start of the message is matched, which leaves room for details of the error after
      // it.
      ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
      f.cmdPrint->click();  // no viewer is expected
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_EQ(f.txtEntry[3]->text(), "24");
      EXPECT_EQ(f.txtResult->toPlainText(), "TYPED");
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    // X is the waiting status, so the request can still be picked up and saved again.
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(nurseLogStatus(), "X");
  }
}

// RAB's form, reached by name only: its look-up chooses the pulmonologist, its print is its own.
TEST_F(ZeltFormTest, RabLooksUpItsPulmonologistAndPrintsOnItsOwnReport) {
  // The set-up has already made the site ZELT, so both the global and the table row are changed.
  gClientName = "RAB";
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'RAB'");
  // The dispatch gives this site another form for type A, hence the opening by name below.
  EXPECT_NE(results::FormForWaitingRequest("RAB", "A")->form, "frmResult_RAB");
  Spy spy;
  Viewed viewed;
  open<frmResult_RAB>(QStringLiteral("frmResult_RAB"), "100233", "240103", kAbgRequest, false, [&](frmResult_RAB& f) {
    for (int i = 0; i < frmResult_RAB::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("R%1").arg(i));
    f.txtPulmonologist->setText("D0101");
    // The look-up takes the code typed in the box and replaces it with the name, while the code is
    // what gets saved.
    f.cmdPulmonologist->click();
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.args.size(), 19);
  EXPECT_EQ(spy.args[17], "D0101");
  EXPECT_EQ(viewed.caption, "ABG Analysis");
  // The list is searched for whole lines, each made of label, value and range. Box numbers follow
  // this form's own order: box 0 is FiO2 and pH is box 3, whereas ZELT has pH in box 0. Box 14
  // prints with no label.
  for (const char* line : {"FiO2|R0|", "pH|R3|7.35-7.45", "HCO3|R6|22--26", "O2 Sat.|R8|95%-100", "|R14|"})
    EXPECT_TRUE(viewed.details.contains(QLatin1String(line))) << line << "\n" << viewed.details.join('\n').toStdString();
}

// KOV's time of collection goes and comes back whole, midnight included; Print leaves the form
// open and the next save updates.
TEST_F(ZeltFormTest, KovKeepsItsTimeOfCollectionAndStaysOpenAfterPrint) {
  gClientName = "KOV";
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'KOV'");
  // Midnight shows that a zero time is not taken for a missing one, and 23:59 that hours and
  // minutes are kept.
  const QDateTime times[] = {QDateTime(QDate(2026, 3, 4), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59))};
  for (const QDateTime& at : times) {
    SCOPED_TRACE(at.toString(Qt::ISODate).toStdString());
    // The second pass needs a request that is waiting again, so the row is removed and the status
    // put back to X.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'X' WHERE RequestNum = '30038'");
    Spy spy;
    Viewed viewed;
    open<frmResult_KOV>(QStringLiteral("frmResult_KOV"), "100233", "240103", kAbgRequest, false, [&](frmResult_KOV& f) {
      const auto shown = db::ParseDateText(f.txtResultDate->text());
      ASSERT_TRUE(shown);
      // On a new entry the time of collection starts out equal to the result date. Both are
      // formatted down to the minute, so seconds do not count.
      EXPECT_EQ(f.txtTimeCollect->dateTime().toString("yyyyMMddhhmm"), shown->toString("yyyyMMddhhmm"));
      for (int i = 10; i <= 13; ++i) EXPECT_TRUE(f.txtEntry[i]->isHidden()) << i;
      f.txtEntry[3]->setText("7.41");
      f.txtTimeCollect->setDateTime(at);
      // The first Print is refused because no pulmonologist is chosen yet. The form stays open and
      // the same button works after the look-up.
      ui::script().expectMsgBox("Please enter Pulmonologist", ui::AppTitle(), ui::vbOK);
      f.cmdPrint->click();
      choosePulmonologist(f);
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
      expectViewer(viewed);
      f.cmdPrint->click();
      ASSERT_TRUE(f.IsLoaded());
      // value(0) gives an empty string when nothing was sent, so a missing call fails the check
      // instead of reading past the list.
      EXPECT_EQ(spy.args.value(0), "0");
      ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
      f.cmdSave->click();
      EXPECT_FALSE(f.IsLoaded());
    });
    // One argument more than ZELT's 19, for the time of collection. The spy now holds the second
    // save, whose flag is 1 although the form was opened as a new entry.
    ASSERT_EQ(spy.args.size(), 20);
    EXPECT_EQ(spy.args[0], "1");
    EXPECT_EQ(spy.args[5], "7.41");
    EXPECT_EQ(viewed.caption, "ABG ANALYSIS RESULT");
    EXPECT_EQ(stored("Result3", kAbgRequest), "7.41");
    open<frmResult_KOV>(QStringLiteral("frmResult_KOV"), "100233", "240103", kAbgRequest, true, [&](frmResult_KOV& f) {
      EXPECT_EQ(f.txtTimeCollect->dateTime(), at);
      EXPECT_EQ(f.txtEntry[3]->text(), "7.41");
    });
  }
}

// KOV's printout: every value under the label and range its box shows on the form, and the four
// boxes the form keeps out of sight not printed at all.
TEST_F(ZeltFormTest, KovPrintsEachValueUnderItsOwnLabel) {
  setSite("KOV");
  Viewed viewed;
  open<frmResult_KOV>(QStringLiteral("frmResult_KOV"), "100233", "240103", kAbgRequest, false, [&](frmResult_KOV& f) {
    // Setting text reaches the hidden boxes 10 to 13 too, so K10 to K13 would turn up if the
    // printout did not leave them out.
    for (int i = 0; i < frmResult_KOV::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("K%1").arg(i));
    choosePulmonologist(f);
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
  });
  // The whole list is compared, order included: eleven lines, with K14 following K9 directly.
  const QStringList expected = {"T.V.|K0|",         "R.R|K1|",         "FI O2|K2|",       "PH|K3|7.35-7.45",
                                "PCO2|K4|35-45",    "PO2|K5|80-100",   "HCO3|K6|21-28",   "TCO2|K7|23-30",
                                "B.E.|K8|(-2)-(+2)", "O2 Sat.|K9|80-100%", "O2 Supplementation|K14|"};
  EXPECT_EQ(viewed.details, expected);
}

// The same count of values means another layout at another site: each lands in its own columns.
TEST_F(ZeltFormTest, EachSiteLayoutLandsInItsOwnColumns) {
  QStringList fifteen;
  for (int i = 0; i < 15; ++i) fifteen << QStringLiteral("V%1").arg(i);
  // KOV and YAL both send 20 arguments. KOV adds the time at the end, while YAL puts the
  // interpretation third, which moves V0 from argument 2 to argument 3. Only the site can tell the
  // two apart.
  const QStringList kov = QStringList{"0", "30038"} + fifteen + QStringList{"D0101", "E0001", "03/04/2026 12:00:00 AM"};
  const QStringList yal = QStringList{"0", "30038", "YAL'S"} + fifteen + QStringList{"D0101", "E0001"};
  const QStringList zelt = QStringList{"0", "30038"} + fifteen + QStringList{"D0101", "E0001"};
  struct Case {
    const char* site;
    QStringList args;
    const char* interpretation;  // the header's unless the layout carries one
    const char* timeCollect;     // "": left Null
  };
  const Case cases[] = {
      {"KOV", kov, "HEADER", "2026-03-04"},
      {"YAL", yal, "YAL'S", ""},
      {"ZELT", zelt, "HEADER", ""},
      {"RAB", zelt, "HEADER", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + std::to_string(c.args.size()));
    // Only the table row changes here, not the global, because the procedure is called directly
    // without a form.
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = %1").arg(db::Quote(c.site)));
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    // The row exists beforehand with a known interpretation, so it shows whether the layout
    // replaced that text or left it alone.
    gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoResult (RequestNum, Interpretation) VALUES ('30038', 'HEADER')");
    QStringList quoted;
    for (const QString& v : c.args) quoted << db::Quote(v);
    gConn->Execute(QStringLiteral("Clinical_Area..sp_PulmoSaveEntry ") + quoted.join(QStringLiteral(", ")));
    EXPECT_EQ(stored("Interpretation", kAbgRequest), c.interpretation);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(stored(QStringLiteral("Result%1").arg(i), kAbgRequest), QStringLiteral("V%1").arg(i)) << i;
    EXPECT_EQ(stored("Pulmonologist", kAbgRequest), "D0101");
    // Style 120 writes the year first, so KOV's 03/04/2026 reads 2026-03-04 00:00:00. A Null comes
    // back as the word Null.
    const QString time = stored("isnull(CONVERT(varchar(19), TimeCollect, 120), 'Null')", kAbgRequest);
    // Every text starts with an empty one, so a blank expectation is turned into "Null" to keep
    // the check meaningful.
    EXPECT_TRUE(time.startsWith(QLatin1String(*c.timeCollect ? c.timeCollect : "Null"))) << time.toStdString();
  }
}

TEST_F(ZeltFormTest, AResultDateThatIsNoDateIsRefusedBeforeTheSave) {
  Spy spy;
  openZelt(false, [&](frmResult_ZELT& f) {
    // With the pulmonologist in place, the date is the only thing left to refuse.
    choosePulmonologist(f);
    f.txtResultDate->setText("13/45/2026");
    ui::script().expectMsgBoxPrefix("The result date is not a date", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
  });
  // The date is checked on the form's side: the save procedure is not called at all.
  EXPECT_EQ(spy.calls, 0);
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
}

}  // namespace
