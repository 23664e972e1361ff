// The two site blood-gas forms: YAL's electrolyte form and GORVE's oxygen-device form. What each
// sends and stores, how it reopens, how its print finds the result whatever order its parameters
// come in, its pulmonologist check, and a failing values statement.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmResultVer1.h"
#include "results/frmResultVer2.h"
#include "results_fixture.h"
#include "support/test_database.h"

namespace {

using resultstest::kAbgRequest;

// The forms' success message in full, since expectMsgBox is given the whole text where
// expectMsgBoxPrefix is given just its start.
const QString kSaved = QStringLiteral("Data Successfully Saved!");

class SiteFormsTest : public resultstest::ResultsTest {
 protected:
  // The form's name and its class are passed separately, so F must be the class behind `form`; the
  // compiler cannot catch a mismatch. A false showRecord starts a new entry, a true one reopens
  // what was saved for the same request.
  template <class F>
  void openAt(const char* form, bool showRecord, std::function<void(F&)> drive) {
    open<F>(QString::fromLatin1(form), "100233", "240103", kAbgRequest, showRecord, drive);
  }
  // The arguments of every values statement run while it lives.
  struct Spy {
    QStringList args;
    // The lambda holds `this` and reaches the real procedure through `over` itself, so a Spy must
    // stay where it was built. Passing the call on keeps the save real: the tests read the stored
    // row afterwards.
    db::ProcedureOverride over{"Clinical_Area", "sp_PulmoSaveEntry", [this](db::Connection& c, const db::Args& a) {
                                 // Emptied at each call, so args holds the latest statement alone
                                 // and a second save would not append to the first.
                                 args.clear();
                                 for (int i = 0; i < a.size(); ++i) args << a.text(i);
                                 return over.original()(c, a);
                               }};
  };
};

// Follows box 14 all the way: typed as E14, it is argument 17 of the statement, is stored in
// Result14 and comes back into txtEntry[14] on reopening.
TEST_F(SiteFormsTest, TheElectrolyteFormStoresFifteenValuesPrintsAndStaysOpen) {
  gClientName = "YAL";
  // The values statement reads its layout by the site of the settings row, as the form's site.
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'YAL'");
  // Declared outside the drive function because its arguments are read after the form's run has
  // ended.
  Spy spy;
  Viewed viewed;
  openAt<frmResultVer1>("frmResultVer1", false, [&](frmResultVer1& f) {
    EXPECT_EQ(f.windowTitle(), "Result Entry");
    EXPECT_TRUE(f.sstbResultEntry->isTabEnabled(1));
    EXPECT_FALSE(f.Option1[0]->isChecked() || f.Option1[1]->isChecked());
    // A different text in each box makes two swapped boxes show up as a mismatch.
    for (int i = 0; i < frmResultVer1::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("E%1").arg(i));
    // The apostrophe is there to be replaced: the statement, the row, the printout and the
    // reopened form all carry IT`S with a backquote.
    f.txtResult->setPlainText("IT'S NORMAL");
    f.txtPulmonologist->setText("D0101");
    // The click takes the typed code D0101. The statement still receives the code, while the
    // printout and the reopened form show the doctor's name.
    f.cmdPulmonologist->click();
    // The message and the viewer are scripted before the click, because both appear while the
    // click is still running.
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_TRUE(f.IsLoaded());
  });
  // An ASSERT, since the indexes below would run past the end of a shorter list.
  ASSERT_EQ(spy.args.size(), 20);
  EXPECT_EQ(spy.args[2], "IT`S NORMAL");
  EXPECT_EQ(spy.args[17], "E14");
  EXPECT_EQ(spy.args[18], "D0101");
  EXPECT_EQ(stored("Result14", kAbgRequest), "E14");
  EXPECT_EQ(stored("Interpretation", kAbgRequest), "IT`S NORMAL");
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Official Result");
  // A printed detail reads label|value|unit; the lactate comes from box 13.
  EXPECT_TRUE(viewed.details.contains("Lactate|E13|mmol/L")) << viewed.details.join('\n').toStdString();
  for (const char* expected : {"30038", "SANTOS, ROBERTO GARCIA", "RAMIREZ, JOSE MERCADO", "IT`S NORMAL"})
    EXPECT_TRUE(viewed.all.contains(QLatin1String(expected))) << expected;

  // Marked here so that the log compared below covers the reopening alone and none of the save
  // before it.
  const int mark = logMark();
  openAt<frmResultVer1>("frmResultVer1", true, [&](frmResultVer1& f) {
    for (int i = 0; i < frmResultVer1::kEntries; ++i) EXPECT_EQ(f.txtEntry[i]->text(), QStringLiteral("E%1").arg(i));
    EXPECT_EQ(f.txtResult->toPlainText(), "IT`S NORMAL");
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    f.cmdCancel->click();  // no question: an unsaved interpretation is only logged
    EXPECT_FALSE(f.IsLoaded());
  });
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Cancel; Exit Result Entry Form; ");
}

// Here the statement has 18 arguments, with the devices joined into one string at place 14 and the
// diagnosis at place 15. Unlike the electrolyte form, this one closes after a successful print.
TEST_F(SiteFormsTest, TheDeviceFormStoresItsBoxesAndDiagnosisAndPrintsWithItsOwnOrder) {
  gClientName = "GORVE";
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = 'GORVE'");  // the printout's labels follow the site
  Spy spy;
  Viewed viewed;
  openAt<frmResultVer2>("frmResultVer2", false, [&](frmResultVer2& f) {
    EXPECT_EQ(f.txtNormal(0)->text(), "7.35-7.45");
    EXPECT_FALSE(f.txtNormal(17)->isEnabled());
    for (int i = 0; i < frmResultVer2::kEntries; ++i) f.txtEntry[i]->setText(QStringLiteral("G%1").arg(i));
    f.chkABG[0]->setChecked(true);
    f.chkABG[3]->setChecked(true);
    f.txtDiagnosis->setText("PNEUMONIA'S");
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
    ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  ASSERT_EQ(spy.args.size(), 18);
  // One digit and a bar for each of five devices, the last included: ticking boxes 0 and 3 gives
  // 1|0|0|1|0|.
  EXPECT_EQ(spy.args[14], "1|0|0|1|0|");
  EXPECT_EQ(spy.args[15], "PNEUMONIA`S");
  EXPECT_EQ(viewed.caption, "Arterial Blood Gas Result");
  // The pH pairs entry box 5 with the range that normal box 0 shows.
  EXPECT_TRUE(viewed.details.contains("pH|G5|7.35-7.45")) << viewed.details.join('\n').toStdString();
  for (const char* expected : {"30038", "SANTOS, ROBERTO GARCIA", "PNEUMONIA`S", "1|0|0|1|0|"})
    EXPECT_TRUE(viewed.all.contains(QLatin1String(expected))) << expected;

  openAt<frmResultVer2>("frmResultVer2", true, [&](frmResultVer2& f) {
    for (int i = 0; i < frmResultVer2::kDevices; ++i) EXPECT_EQ(f.chkABG[i]->isChecked(), i == 0 || i == 3) << i;
    EXPECT_EQ(f.txtDiagnosis->text(), "PNEUMONIA`S");
    EXPECT_EQ(f.txtEntry[10]->text(), "G10");
    EXPECT_FALSE(f.txtNormal(11)->isEnabled());
  });
}

TEST_F(SiteFormsTest, TheDeviceStringIsReadByPlace) {
  struct Case {
    const char* stored;  // nullptr: Null
    QList<int> ticked;
  };
  // A short string leaves the remaining boxes unticked, as 0|1 ticks box 1 alone. Places past the
  // fifth are ignored, so the two ones at the end of the last case tick nothing.
  const Case cases[] = {{"1|1|1|1|1|", {0, 1, 2, 3, 4}}, {"", {}}, {nullptr, {}}, {"0|1", {1}}, {"0|0|0|0|0|1|1|", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "Null");
    // Null has to go in as a bare keyword; quoted, it would be stored as text. The update relies
    // on request 30032 already having a result row.
    gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET ABG = %1 WHERE RequestNum = '30032'")
                       .arg(c.stored ? db::Quote(c.stored) : QStringLiteral("NULL")));
    open<frmResultVer2>("frmResultVer2", "100231", "240101", "30032", true, [&](frmResultVer2& f) {
      for (int i = 0; i < frmResultVer2::kDevices; ++i) EXPECT_EQ(f.chkABG[i]->isChecked(), c.ticked.contains(i)) << i;
    });
  }
}

// Each form's own pulmonologist check: what it says, and what passes it.
TEST_F(SiteFormsTest, ThePulmonologistChecks) {
  struct Case {
    const char* form;
    const char* pulmonologist;
    const char* message;  // nullptr: the save goes on
    const char* title;
  };
  // The first form treats blanks as empty. The second refuses just the empty text, so a single
  // space goes on to the save.
  const Case cases[] = {
      {"frmResultVer1", "", "Please enter requesting doctor", nullptr},
      {"frmResultVer1", "   ", "Please enter requesting doctor", nullptr},
      {"frmResultVer2", "", "Pulmonologist is empty!", "Message"},
      {"frmResultVer2", " ", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " '" + c.pulmonologist + "'");
    // Each case starts without a result row, so a row found afterwards can only come from its own
    // save.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30038'");
    const int mark = logMark();
    // Opened as the shared base class, which has the pulmonologist box and the Save button of both
    // forms, so one function drives either.
    open<results::ResultForm>(QString::fromLatin1(c.form), "100233", "240103", kAbgRequest, false, [&](results::ResultForm& f) {
      f.txtPulmonologist->setText(c.pulmonologist);
      if (c.message)
        ui::script().expectMsgBox(c.message, c.title ? QString::fromLatin1(c.title) : ui::AppTitle(), ui::vbOK);
      else
        ui::script().expectMsgBox(kSaved, "Message", ui::vbOK);
      f.cmdSave->click();
      // A refused save keeps the form open; a successful one closes it.
      EXPECT_EQ(f.IsLoaded(), c.message != nullptr);
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), c.message ? "<no row>" : kAbgRequest);
    if (c.message) {
      EXPECT_EQ(logSince(mark), "Open Result Entry Form; ");
    }
  }
}

// The procedure throws in place of storing. The result row, the request's status and the nurse log
// are then each checked, so a part of the save left behind in one of them would show.
TEST_F(SiteFormsTest, AFailingValuesStatementLeavesNothing) {
  for (const char* form : {"frmResultVer1", "frmResultVer2"}) {
    SCOPED_TRACE(form);
    db::ProcedureOverride failing("Clinical_Area", "sp_PulmoSaveEntry",
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
    open<results::ResultForm>(QString::fromLatin1(form), "100233", "240103", kAbgRequest, false, [&](results::ResultForm& f) {
      // Without a pulmonologist the form's own check would stop the save before it reached the
      // failing statement.
      choosePulmonologist(f);
      ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
      f.cmdPrint->click();  // nothing printed
      EXPECT_TRUE(f.IsLoaded());
    });
    EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
    EXPECT_EQ(status(kAbgRequest), "X");
    EXPECT_EQ(text("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = '30038'"), "X");
  }
}

}  // namespace
