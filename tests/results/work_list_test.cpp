// The result work list: its searches in both modes, Process with its re-check and dispatch, the
// cancellation hand-over, and the main road from a posted request to its reopened result.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/request_posting.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmABGResult.h"
#include "results/frmResultEntry.h"
#include "results/frmResultInq.h"
#include "results/frmResultInquiry.h"
#include "results_fixture.h"
#include "support/form_stand_in.h"

// Chooses between the list's two modes. The list reads it when it builds a search, so a test may
// switch it while the list is open.
extern bool gIsCancelMode;

namespace {

using resultstest::HandedOver;
using resultstest::Received;

// This and the next two give HandedOver a default constructor under one form's name, so that
// FormStandIn can be given a plain type.
struct Ver3 : HandedOver { Ver3() : HandedOver("frmResultVer3") {} };
struct AbgStandIn : HandedOver { AbgStandIn() : HandedOver("frmABGResult") {} };
struct CancelStandIn : HandedOver { CancelStandIn() : HandedOver("frmCancel") {} };

class WorkListTest : public resultstest::ResultsTest {
 protected:
  // The mode is a global, so a test that turned cancellation on would otherwise pass it to the
  // next one.
  void TearDown() override {
    gIsCancelMode = false;
    ResultsTest::TearDown();
  }
  // Runs `drive` on the work list shown modally.
  void withList(const std::function<void(frmResultEntry&)>& drive) {
    // Registered before ShowModal, which returns only once the list has closed; `drive` runs in
    // between.
    ui::script().expectModal("frmResultEntry", [&](ui::Form& f) {
      drive(static_cast<frmResultEntry&>(f));
      // Some tests close the list themselves. For the others, and after an ASSERT that left
      // `drive` early, this unload ends the modal run.
      if (f.IsLoaded()) f.Unload();
    });
    ui::form<frmResultEntry>().ShowModal();
  }
  static void search(frmResultEntry& list, const QString& by, const QString& text) {
    list.cboSearchBy->setCurrentText(by);
    list.txtTextSearch->setText(text);
    list.tlbbtnSearch->click();
  }
  // Starts at 1 because row 0 is the heading. A request not listed gives -1, which is why callers
  // test for a row above 0.
  static int rowOf(frmResultEntry& list, const QString& requestNum) {
    for (int r = 1; r < list.mfgrdPatient->Rows(); ++r)
      if (list.mfgrdPatient->TextMatrix(r, frmResultEntry::kRequestNum) == requestNum) return r;
    return -1;
  }
};

// Checks the statement's text without running it, so the cases need no matching patients.
TEST_F(WorkListTest, EachChoiceAndModeRunsItsProcedureWithTheTextAsTyped) {
  struct Case {
    bool cancel;
    const char* by;
    const char* text;
    const char* statement;  // "" when the choice has no search
  };
  // With a comma the name is split just after it: DELA CRUZ, JUAN becomes 'DELA CRUZ,' and '
  // JUAN', the comma staying with the first part and the blank with the second. Without one the
  // whole text is a single argument. An apostrophe is doubled, as in O''BRIEN. A charge slip has a
  // statement in cancellation mode alone.
  const Case cases[] = {
      {false, "Last Name", "DELA CRUZ, JUAN", "Clinical_Area..sp_Pulmogetpatientbyfirstname 'DELA CRUZ,',' JUAN'"},
      {false, "Last Name", "SANTOS", "Clinical_Area..sp_pulmoGetResultsEntry 'SANTOS'"},
      {false, "Last Name", "O'BRIEN", "Clinical_Area..sp_pulmoGetResultsEntry 'O''BRIEN'"},
      {false, "Charge Slip", "C1044PA", ""},
      {false, "Admission No.", "240103", "Clinical_Area..sp_Pulmogetpatientbyidnum '240103'"},
      {false, "Hospital No.", "100233", "Clinical_Area..sp_Pulmogetpatientbyhospnum '100233'"},
      {true, "Last Name", "REYES,ANA", "Clinical_Area..sp_Pulmogetcancelbyfirstname 'REYES,','ANA'"},
      {true, "Last Name", "REYES", "Clinical_Area..sp_Pulmogetcancelbylastname 'REYES'"},
      {true, "Charge Slip", "C1044PA", "Clinical_Area..sp_PulmogetcancelbyChargeSlip 'C1044PA'"},
      {true, "Admission No.", "240103", "Clinical_Area..sp_Pulmogetcancelbyidnum '240103'"},
      {true, "Hospital No.", "100233", "Clinical_Area..sp_Pulmogetcancelbyhospnum '100233'"},
  };
  withList([&](frmResultEntry& list) {
    EXPECT_EQ(list.cboSearchBy->count(), 4);
    EXPECT_EQ(list.cboSearchBy->currentText(), "Last Name");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.by) + " " + c.text);
      // Switched with the list already open, which shows that the mode is read at each call and
      // not kept from the opening.
      gIsCancelMode = c.cancel;
      list.cboSearchBy->setCurrentText(QString::fromLatin1(c.by));
      list.txtTextSearch->setText(QString::fromLatin1(c.text));
      EXPECT_EQ(list.SearchStatement(), QString::fromLatin1(c.statement));
    }
  });
}

TEST_F(WorkListTest, SearchesListTheDepartmentsWaitingRequestsAndSayWhenThereIsNone) {
  const int mark = logMark();
  withList([&](frmResultEntry& list) {
    // Process before any search does nothing.
    list.cmdProcess->click();
    search(list, "Last Name", "SANTOS, ROB");
    EXPECT_GT(rowOf(list, "30038"), 0);
    EXPECT_EQ(list.mfgrdPatient->TextMatrix(rowOf(list, "30038"), frmResultEntry::kHospNum), "100233");
    EXPECT_EQ(list.mfgrdPatient->TextMatrix(rowOf(list, "30038"), frmResultEntry::kIdNum), "240103");
    // Kept to show below that a search without a result leaves the earlier rows in place.
    const int rows = list.mfgrdPatient->Rows();
    // Three different roads to the same message: a name nobody has, a choice that has no statement
    // in this mode, and a text whose apostrophe must arrive as data instead of breaking the
    // statement.
    for (const auto& [by, text] : {std::pair{"Last Name", "NOBODY"}, std::pair{"Charge Slip", "C1044PA"}, std::pair{"Hospital No.", "X'1"}}) {
      SCOPED_TRACE(by);
      ui::script().expectMsgBox("No Patient Found.", "Message", ui::vbOK);
      search(list, QString::fromLatin1(by), QString::fromLatin1(text));
      EXPECT_TRUE(list.txtTextSearch->text().isEmpty());
      EXPECT_EQ(list.mfgrdPatient->Rows(), rows);  // the grid keeps what it showed
    }
    list.cmdClose->click();
  });
  // The exact text also shows that neither the searches nor the Process click made before any
  // search is logged.
  EXPECT_EQ(logSince(mark), "Open Process Entry (List of Patient) Form; Click Close; Exit Process Entry (List of Patient) Form; ");
}

TEST_F(WorkListTest, ProcessOpensTheSitesFormOrNothingAndTellsOnlyWhereTheTableSays) {
  testsupport::FormStandIn<Ver3> ver3("frmResultVer3");
  testsupport::FormStandIn<AbgStandIn> abg("frmABGResult");
  struct Case {
    const char* site;
    const char* request;   // 30038 ABG type A, 30034 spirometry type B
    bool resultedMeanwhile;
    const char* opens;     // nullptr: nothing
    bool message;          // "No data found."
    bool printOnlyHidden;
  };
  // The last two cases differ by site alone: a request resulted in the meantime is told at QASTOR
  // and passed over silently at KOV. Likewise KOV and RAB open the same form, but only KOV hides
  // its print-only button.
  const Case cases[] = {
      {"QASLEN", "30034", false, "frmABGResult", false, false},
      {"KOV", "30038", false, "frmResultVer3", false, true},
      {"RAB", "30038", false, "frmResultVer3", false, false},
      {"YAL", "30034", false, nullptr, false, false},
      {"QASTOR", "30038", true, nullptr, true, false},
      {"KOV", "30038", true, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + c.request);
    gClientName = QString::fromLatin1(c.site);
    // New for each case, so an empty form name afterwards means that nothing was opened.
    Received got;
    const int mark = logMark();
    withList([&](frmResultEntry& list) {
      // Request 30038 belongs to patient 100233 and 30034 to 100232.
      search(list, "Hospital No.", c.request == QLatin1String("30038") ? "100233" : "100232");
      const int row = rowOf(list, QString::fromLatin1(c.request));
      // A failed ASSERT leaves just this lambda; withList still unloads the list and the status is
      // still put back below.
      ASSERT_GT(row, 0);
      list.mfgrdPatient->setRow(row);
      // Changed after the search, so the grid still shows the request as waiting and only a new
      // look at the database can find it resulted.
      if (c.resultedMeanwhile)
        gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'W' WHERE RequestNum = '%1'").arg(c.request));
      if (c.opens) resultstest::expectHandOver(QString::fromLatin1(c.opens), got);
      if (c.message) ui::script().expectMsgBox("No data found.", "Message", ui::vbOK);
      list.cmdProcess->click();
    });
    // Put back in every case, because later cases search for the same request and the list shows
    // waiting ones.
    gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'X' WHERE RequestNum = '%1'").arg(c.request));
    EXPECT_EQ(got.form, c.opens ? QString::fromLatin1(c.opens) : QString());
    if (c.opens) {
      EXPECT_EQ(got.requestNum, QString::fromLatin1(c.request));
      EXPECT_FALSE(got.showRecord);
      EXPECT_EQ(got.printOnlyHidden, c.printOnlyHidden);
    }
    // The click is logged even where no form opens.
    EXPECT_TRUE(logSince(mark).contains("Click Process; "));
  }
}

// The cancellation form receives the request, hospital and admission numbers from the chosen row.
TEST_F(WorkListTest, InCancellationModeProcessHandsTheRequestToTheCancellationForm) {
  testsupport::FormStandIn<CancelStandIn> cancel("frmCancel");
  gIsCancelMode = true;
  const int mark = logMark();
  Received got;
  withList([&](frmResultEntry& list) {
    search(list, "Charge Slip", "C1044PA");
    const int row = rowOf(list, "30039");
    ASSERT_GT(row, 0);  // a ventilator day: cancellable though it takes no result
    list.mfgrdPatient->setRow(row);
    resultstest::expectHandOver("frmCancel", got);
    list.cmdProcess->click();
  });
  EXPECT_EQ(got.requestNum, "30039");
  EXPECT_EQ(got.hospNum, "100233");
  EXPECT_EQ(got.idNum, "240103");
  // Unlike in result mode, the Process click leaves no line in the log here.
  EXPECT_FALSE(logSince(mark).contains("Click Process; "));
}

// A statement that fails in a handler is told, and the list goes on.
TEST_F(WorkListTest, AFailingSearchIsToldAndTheListStaysUsable) {
  // Only the search by last name without a comma runs this procedure, so the search by hospital
  // number further down still reaches its own and works.
  db::ProcedureOverride failing("Clinical_Area", "sp_pulmoGetResultsEntry",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("the server went away"); });
  withList([&](frmResultEntry& list) {
    ui::script().expectMsgBoxPrefix("the server went away", ui::AppTitle(), ui::vbOK);
    search(list, "Last Name", "SANTOS");
    EXPECT_TRUE(list.isVisible());
    search(list, "Hospital No.", "100233");
    EXPECT_GT(rowOf(list, "30038"), 0);
  });
}

// The main road: a request posted, found in the work list, its result typed and saved on the
// blood-gas form (the site QASLEN), found again through the inquiry and reopened as it was saved.
TEST_F(WorkListTest, APostedRequestIsResultedThenFoundAndReopenedThroughTheInquiry) {
  // At this site Process opens frmABGResult, the form driven below.
  gClientName = QStringLiteral("QASLEN");
  posting::Request req;
  req.patIdNum = req.idNum = QStringLiteral("240101");
  req.hospNum = QStringLiteral("100231");
  req.lastName = QStringLiteral("DELA CRUZ");
  req.firstName = QStringLiteral("JUAN");
  req.room = QStringLiteral("305");
  req.doctorId = req.attendingDoctorCode = QStringLiteral("D0101");
  req.doctorName = QStringLiteral("DR. RAMIREZ, JOSE M.");
  posting::Line abg;
  abg.row = 1, abg.dept = "PA", abg.code = "1001", abg.description = "ARTERIAL BLOOD GAS (ABG)", abg.type = "ROUTINE";
  abg.quantity = "1", abg.amount = "1560.00", abg.withItems = "N";
  // Scripted ahead of the posting, which shows the message itself before it returns.
  ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
  ASSERT_TRUE(posting::Post(req, {abg}, "1001").saved);
  // The new request is taken to be the highest number for this admission and exam, so it must be
  // read before anything else is posted for them.
  const QString requestNum = text("SELECT max(RequestNum) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '240101' AND ItemID = '1001'");
  EXPECT_EQ(status(requestNum), "X");

  withList([&](frmResultEntry& list) {
    search(list, "Last Name", "DELA CRUZ, JUAN");
    const int row = rowOf(list, requestNum);
    ASSERT_GT(row, 0);
    list.mfgrdPatient->setRow(row);
    // The form opens inside the list's Process click, so its script has to be in place before that
    // click, which returns once the form is closed.
    ui::script().expectModal("frmABGResult", [&](ui::Form& f) {
      auto& form = static_cast<frmABGResult&>(f);
      EXPECT_EQ(form.txtRequestNum->text(), requestNum);
      EXPECT_EQ(form.txtLname->text(), "DELA CRUZ");
      // Typed as keystrokes and not set as text, so the boxes' own key handling takes part.
      QTest::keyClicks(form.txtResult[0], "7.35");
      QTest::keyClicks(form.txtResult[1], "44");
      QTest::keyClicks(form.txtInterpretation, "MILD ACIDEMIA");
      ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
      form.cmdSave->click();
      form.cmdClose->click();
    });
    list.cmdProcess->click();
  });
  EXPECT_EQ(status(requestNum), "W");
  // The nurse log carries a status of its own, which has to move to W together with the request's.
  EXPECT_EQ(text(QStringLiteral("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = %1").arg(db::Quote(requestNum))), "W");

  // Three windows nest here: the inquiry, the patient's results and the blood-gas form. Each one's
  // script is registered inside the window that opens it, just before the click that does so.
  ui::script().expectModal("frmResultInquiry", [&](ui::Form& f) {
    auto& inquiry = static_cast<frmResultInquiry&>(f);
    inquiry.txtTextSearch->setText("DELA CRUZ, JUAN");
    inquiry.tlbbtnSearch->click();
    // No row is chosen before Process is clicked, so the first one listed must be this patient.
    ASSERT_EQ(inquiry.mfgrdPatient->TextMatrix(1, 0), "100231");
    ui::script().expectModal("frmResultInq", [&](ui::Form& g) {
      auto& results = static_cast<frmResultInq&>(g);
      // The patient may have other results; the row is found by its request number and stays -1
      // when it is missing.
      int row = -1;
      for (int r = 1; r < results.ssdbgrdExams->Rows(); ++r)
        if (results.ssdbgrdExams->TextMatrix(r, 1) == requestNum) row = r;
      ASSERT_GT(row, 0);
      results.ssdbgrdExams->setRow(row);
      ui::script().expectModal("frmABGResult", [&](ui::Form& h) {
        auto& form = static_cast<frmABGResult&>(h);
        // The inquiry opens the form on the stored result, where the work list hands requests over
        // with ShowRecord false.
        EXPECT_TRUE(form.ShowRecord);
        EXPECT_EQ(form.txtResult[0]->text(), "7.35");
        EXPECT_EQ(form.txtResult[1]->text(), "44");
        EXPECT_EQ(form.txtInterpretation->toPlainText(), "MILD ACIDEMIA");
        form.cmdClose->click();
      });
      results.cmdProcess->click();
      results.cmdExit->click();
    });
    inquiry.cmdProcess->click();
    inquiry.cmdClose->click();
  });
  // Everything scripted above runs within this call.
  ui::form<frmResultInquiry>().ShowModal();
}

// With a comma the text before it is the whole last name (in any case, blanks around it left out)
// and the text after it the start of the first name; each mode lists its own requests.
TEST_F(WorkListTest, ByLastAndFirstNameTheLastNameIsWholeAndTheFirstNameItsStart) {
  // Collects the request numbers in the order the procedure returns them, reading the same column
  // number as the grid; no rows give an empty list.
  auto requests = [](const QString& call) {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(call); !rs.Eof(); rs.MoveNext()) out << rs[frmResultEntry::kRequestNum].Text();
    return out;
  };
  // The lists by hospital number serve as the yardstick: a name that matches must give exactly the
  // same requests in the same order.
  const QStringList waiting = requests("Clinical_Area..sp_Pulmogetpatientbyhospnum '100233'");
  const QStringList cancellable = requests("Clinical_Area..sp_Pulmogetcancelbyhospnum '100233'");
  // Were this list empty, the cases that should find the patient would pass by comparing nothing
  // with nothing.
  ASSERT_TRUE(waiting.contains("30038"));
  ASSERT_GE(cancellable.size(), waiting.size());
  // SANTO fails as an incomplete last name and OB because it stands inside ROBERTO, not at its
  // start, while ROB and rob both match.
  const struct {
    const char* args;
    bool found;
  } cases[] = {
      {"'SANTOS,', ' ROB'", true},
      {"' santos ,', 'rob'", true},
      {"'SANTOS,', ' ROBERTO'", true},
      {"'SANTO,', ' ROB'", false},
      {"'SANTOS,', ' OB'", false},
      {"'DELA,', ' JUAN'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(requests(QStringLiteral("Clinical_Area..sp_Pulmogetpatientbyfirstname ") + QLatin1String(c.args)), c.found ? waiting : QStringList());
    // The same arguments go to both procedures, each held against its own mode's list.
    EXPECT_EQ(requests(QStringLiteral("Clinical_Area..sp_Pulmogetcancelbyfirstname ") + QLatin1String(c.args)), c.found ? cancellable : QStringList());
  }
}

}  // namespace
