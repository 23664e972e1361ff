// The result inquiry: its patient searches, the result check, and the result list reopening a
// stored result in the form of the site, with or without the result's log-book row.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmResultInq.h"
#include "results/frmResultInquiry.h"
#include "results_fixture.h"
#include "support/form_stand_in.h"
#include "support/test_database.h"

namespace {

using resultstest::HandedOver;
using resultstest::kStoredResult;
using resultstest::Received;

struct Ver2 : HandedOver { Ver2() : HandedOver("frmResultVer2") {} };
struct Ver3 : HandedOver { Ver3() : HandedOver("frmResultVer3") {} };
struct AbgStandIn : HandedOver { AbgStandIn() : HandedOver("frmABGResult") {} };

class InquiryTest : public resultstest::ResultsTest {
 protected:
  // Opens the inquiry, hands it to the drive from within the modal handler, and closes it if the
  // drive has left it open.
  void withInquiry(const std::function<void(frmResultInquiry&)>& drive) {
    ui::script().expectModal("frmResultInquiry", [&](ui::Form& f) {
      drive(static_cast<frmResultInquiry&>(f));
      if (f.IsLoaded()) f.Unload();
    });
    ui::form<frmResultInquiry>().ShowModal();
  }
};

TEST_F(InquiryTest, NamesAndNumbersGoToTheirArgumentsUntrimmed) {
  struct Case {
    bool cash;
    const char* by;
    const char* text;
    const char* statement;
  };
  // The cash flag picks the procedure, and the search field decides which argument is filled.
  // "DELA CRUZ, JUAN" becomes 'DELA CRUZ' and ' JUAN', without the comma but with the blank. A
  // hospital number is not split, so 100,231 stays whole. An unknown search field gives an empty
  // statement.
  const Case cases[] = {
      {false, "Last Name", "DELA CRUZ", "Clinical_Area..sp_pulmogetpatient 'L','DELA CRUZ','',''"},
      {false, "Last Name", "DELA CRUZ, JUAN", "Clinical_Area..sp_pulmogetpatient 'L','DELA CRUZ',' JUAN',''"},
      {true, "Last Name", "REYES,", "Clinical_Area..sp_pulmocashgetpatient 'L','REYES','',''"},
      {true, "Last Name", ",ANA", "Clinical_Area..sp_pulmocashgetpatient 'L','','ANA',''"},
      {false, "Last Name", "O'BRIEN, A, B", "Clinical_Area..sp_pulmogetpatient 'L','O''BRIEN',' A, B',''"},
      {false, "Hosp. No.", "100,231", "Clinical_Area..sp_pulmogetpatient 'H','','','100,231'"},
      {true, "Hosp. No.", "W0001", "Clinical_Area..sp_pulmocashgetpatient 'H','','','W0001'"},
      {false, "Something typed", "DELA", ""},
  };
  withInquiry([&](frmResultInquiry& f) {
    EXPECT_EQ(f.cboSearchBy->currentText(), "Last Name");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      // A text that is not in the list is taken over only by an editable combo box, which the
      // "Something typed" case relies on.
      f.cboSearchBy->setCurrentText(QString::fromLatin1(c.by));
      f.txtTextSearch->setText(QString::fromLatin1(c.text));
      EXPECT_EQ(f.SearchStatement(c.cash), QString::fromLatin1(c.statement));
    }
  });
}

TEST_F(InquiryTest, AnEmptySearchKeepsTheEarlierListAndItsKind) {
  withInquiry([&](frmResultInquiry& f) {
    f.txtTextSearch->setText("DELA CRUZ");
    f.tlbbtnSearch->click();
    ASSERT_EQ(f.mfgrdPatient->TextMatrix(1, 0), "100231");
    EXPECT_FALSE(f.CashFlag());
    ui::script().expectMsgBox("No patient data.", "Message", ui::vbOK);
    f.txtTextSearch->setText("NOBODY");
    // The cash search finds nobody. The rows shown still come from the earlier search, so the flag
    // must stay false as well: it describes the rows in the list, not the button pressed last.
    f.cmdCashPatient->click();
    EXPECT_EQ(f.mfgrdPatient->TextMatrix(1, 0), "100231");
    EXPECT_FALSE(f.CashFlag());
    EXPECT_TRUE(f.txtTextSearch->text().isEmpty());
    // A patient without results is told so; the list stays open.
    gConn->Execute("DELETE FROM CLINICAL_AREA..tbPulmoResult WHERE HospNum = '100231'");
    // The row is selected again and is still that of patient 100231, whose results have just been
    // deleted behind the list's back.
    f.mfgrdPatient->setRow(1);
    ui::script().expectMsgBox("No results found.", "Message", ui::vbOK);
    f.Process();
    EXPECT_TRUE(f.IsLoaded());
  });
}

// A stored result reopens with ShowRecord True; a missing log-book row keeps it shut only at the
// sites that find their results through the log book alone.
TEST_F(InquiryTest, TheResultListReopensAStoredResultInItsSitesForm) {
  testsupport::FormStandIn<Ver2> ver2("frmResultVer2");
  testsupport::FormStandIn<Ver3> ver3("frmResultVer3");
  testsupport::FormStandIn<AbgStandIn> abg("frmABGResult");
  // Describes how a stored result is found: logBookRow and resultedStill set up the database,
  // opens names the expected form or none, and messages counts the boxes shown on the way.
  struct Case {
    const char* site;
    bool logBookRow;
    bool resultedStill;  // the request is still in status 'W'
    const char* opens;
    int messages;        // "No data found." shown
  };
  // QASLEN finds the result through the log book alone, so status R does not matter but a missing
  // row keeps it shut. GORVE reports the missing row once and still opens. YAL with neither row
  // nor status W reports twice, while KOV without status W opens nothing and says nothing.
  const Case cases[] = {
      {"GORVE", true, true, "frmResultVer2", 0},
      {"GORVE", false, true, "frmResultVer2", 1},
      {"KOV", true, true, "frmResultVer3", 0},
      {"QASLEN", true, false, "frmABGResult", 0},
      {"QASLEN", false, true, nullptr, 1},
      {"ZELT", false, true, nullptr, 1},
      {"QASTOR", false, false, nullptr, 1},
      {"YAL", true, false, nullptr, 1},
      {"YAL", false, false, nullptr, 2},
      {"KOV", true, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.logBookRow ? " logged" : " not logged") + (c.resultedStill ? " W" : " not W"));
    gClientName = QString::fromLatin1(c.site);
    if (!c.logBookRow) testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = '30032'");
    if (!c.resultedStill) gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'R' WHERE RequestNum = '30032'");
    // New for each pass, so an empty form name afterwards means that nothing was opened in this
    // one.
    Received got;
    auto& list = ui::form<frmResultInq>();
    // Set before ShowModal, because the list reads its patient while it loads.
    list.PatHospNum = QStringLiteral("100231");
    list.CashPatient = QStringLiteral("N");
    ui::script().expectModal("frmResultInq", [&](ui::Form& f) {
      auto& inq = static_cast<frmResultInq&>(f);
      EXPECT_EQ(inq.txtLname->text(), "DELA CRUZ");
      EXPECT_FALSE(inq.txtAge->text().isEmpty());
      int row = -1;
      // Row 0 holds the headings, so the search starts at 1. Finding the request by its number in
      // column 1 keeps the test independent of the order of the list.
      for (int r = 1; r < inq.ssdbgrdExams->Rows(); ++r)
        if (inq.ssdbgrdExams->TextMatrix(r, 1) == kStoredResult) row = r;
      ASSERT_GT(row, 0);
      inq.ssdbgrdExams->setRow(row);
      for (int i = 0; i < c.messages; ++i) ui::script().expectMsgBox("No data found.", "Message", ui::vbOK);
      // Queued only where a form should open; the database was prepared before the list was
      // loaded, so the outcome depends on the button alone.
      if (c.opens) resultstest::expectHandOver(QString::fromLatin1(c.opens), got);
      inq.cmdProcess->click();
      // Processing a row does not close the list, whether or not a form was opened, so it is left
      // through its own button.
      inq.cmdExit->click();
    });
    list.ShowModal();
    EXPECT_EQ(got.form, c.opens ? QString::fromLatin1(c.opens) : QString());
    if (c.opens) {
      EXPECT_EQ(got.requestNum, kStoredResult);
      EXPECT_EQ(got.hospNum, "100231");
      EXPECT_EQ(got.idNum, "240101");
      EXPECT_TRUE(got.showRecord);
      EXPECT_FALSE(got.printOnlyHidden);
    }
    gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'W' WHERE RequestNum = '30032'");
    // The row is deleted before it is inserted, since a case that kept its log-book row would
    // otherwise end up with two. Together with the status W set above, this gives the next case
    // the same start.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = '30032'");
    gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoLogBook (RequestNum, HospNum, IDNum) VALUES ('30032', '100231', '240101')");
  }
}

// The list has nothing to show for this patient, so no handler is queued and the form must already
// be unloaded when ShowModal returns.
TEST_F(InquiryTest, APatientWithoutResultsClosesTheListAtOnce) {
  auto& list = ui::form<frmResultInq>();
  list.PatHospNum = QStringLiteral("100239");
  list.CashPatient = QStringLiteral("Y");
  list.ShowModal();  // no modal showing is expected: it unloads while loading
  EXPECT_FALSE(list.IsLoaded());
}

}  // namespace
