// The nurse-station request list: its colours, taking a request up in the request screens,
// printing and recognizing request forms, revoking, and what a failing statement does.
#include <QDynamicPropertyChangeEvent>
#include <QTableWidgetItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

#include "core/globals.h"
#include "core/report_runner.h"
#include "inpatient_requests/frmCommunication.h"
#include "inpatient_requests/frmRequest.h"
#include "platform/ui/charge_grid.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/form_stand_in.h"
#include "support/report_capture.h"
#include "support/test_database.h"

namespace {

// Stands in for a request screen: records the properties handed to it, in order.
class RecordingForm : public ui::Form {
 public:
  using ui::Form::Form;
  // One entry per change event, in arrival order, so a test can compare the whole handover
  // sequence and not just the set of names.
  QStringList order;
  // The value each property had when its latest change event arrived, keyed by the same names as
  // in the order list.
  QVariantMap values;

 protected:
  // Qt sends this event from setProperty() after storing the value, so property() already reads
  // the new one. It is sent only for names that are not declared as Q_PROPERTY, which is why this
  // class declares none of the names it records.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DynamicPropertyChange) {
      const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
      order << QString::fromLatin1(name);
      values[QString::fromLatin1(name)] = property(name.constData());
    }
    // Recording does not consume the event; the base form still gets it, along with every other
    // event.
    return ui::Form::event(e);
  }
};
struct InRequest : RecordingForm {
  InRequest() : RecordingForm(QStringLiteral("frmRequest")) {}
};
struct OutRequest : RecordingForm {
  OutRequest() : RecordingForm(QStringLiteral("frmOutRequest")) {}
};

// Expected when Process is pressed at site KOV on a request numbered "00", the number that marks
// another doctor's order.
const QString kOtherDoctorText = QStringLiteral("ATTENTION: OTHER DOCTOR'S REQUEST/ORDER. Please Use Recognize Button.");
// Expected from Recognize when the current request is not numbered "00".
const QString kNotAllowed = QStringLiteral("You Are Not Allowed To Use This Option");

// Each test opens the real list on the test database, makes a request current with pick(), presses
// a button, and then compares what the database holds with what it held before. Unless a test
// changes them, the demo data has two waiting requests, NC-000201 and NC-000202.
class CommListTest : public testsupport::AppTest {
 protected:
  // The base fixture is set up first and the site chosen after it. A test that needs another site
  // overwrites gClientName before it opens the list.
  void SetUp() override {
    AppTest::SetUp();
    gClientName = QStringLiteral("LOMP");
  }

  static frmCommunication& list() { return ui::form<frmCommunication>(); }
  // Modeless, so control comes back to the test while the list is up. The reference is usable even
  // if the list has closed itself while opening; IsLoaded() tells the two cases apart.
  frmCommunication& open() {
    ui::OpenForm(QStringLiteral("frmCommunication"), ui::Showing::Modeless);
    return list();
  }
  // A waiting request of the department.
  void addRequest(const QString& requestNum, const QString& idNum, const QString& kind, const QString& remarks = QString(),
                  const QString& printed = QString()) {
    // RecordStatus NULL is what makes the request a waiting one. The five-argument arg() replaces
    // all markers in one pass, so a percent sign inside a value is not taken for another marker.
    // The doubled quote in the nurse's name is stored as a single one.
    gConn->Execute(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                                  "ItemID, Description, Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, "
                                  "RecordStatus, Printed) VALUES (%1, '100231', %2, %3, 'PA', '1008', 'PULSE OXIMETRY', 1, 150, "
                                  "'D0104', getdate(), 'RN O''HARA', '2ND', %4, NULL, %5)")
                       .arg(db::Quote(requestNum), db::Quote(idNum), db::Quote(kind), db::Quote(remarks), db::Quote(printed)));
  }
  // Makes the list's row of the request current; its row number.
  int pick(const QString& requestNum) {
    // Two row numberings meet here: FlexGrid counts the heading as row 0, while the Qt table
    // underneath starts at the first data row. A request in FlexGrid row 2 is therefore made
    // current with setCurrentCell(1, 0), and callers use row - 1 with item().
    ui::FlexGrid& grid = *list().mfgrdPatient;
    for (int r = 1; r < grid.Rows(); ++r)
      if (grid.TextMatrix(r, frmCommunication::kRequestCode) == requestNum) {
        grid.setCurrentCell(r - 1, 0);
        return r;
      }
    // ADD_FAILURE marks the test failed but does not stop it: the caller goes on with -1 and the
    // current row unchanged. A caller that indexes with the result has to check it first.
    ADD_FAILURE() << requestNum.toStdString() << " is not listed";
    return -1;
  }
  // The request numbers in display order, without the heading row.
  QStringList listed() const {
    QStringList out;
    const ui::FlexGrid& grid = *list().mfgrdPatient;
    for (int r = 1; r < grid.Rows(); ++r) out << grid.TextMatrix(r, frmCommunication::kRequestCode);
    return out;
  }
  // The activity trail of employee 1001's open login, the row that has no logout date yet. Actions
  // append to this one text, so tests read it first and compare with the old text plus the new
  // entries.
  QString loginRemarks() const {
    return scalar("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' AND LogOutDate IS NULL").toString();
  }
  // Status and printed flag as one text: "/" is waiting and unprinted, "/P" waiting and printed,
  // "X/" taken up, "R/" revoked. isnull() makes NULL and an empty string read alike; without it a
  // NULL in either column would turn the whole result into NULL.
  QString requestMark(const QString& requestNum) const {
    return scalar("SELECT isnull(RecordStatus, '') + '/' + isnull(Printed, '') FROM STATION..tbNurseCommunicationFile WHERE RequestNum = " +
                  db::Quote(requestNum))
        .toString();
  }
  // Oldest first, because tests take the last element as the entry just written.
  QStringList audit() const { return column("SELECT DeptID + '|' + EmployeeCode + '|' + Remarks FROM Clinical_Area..tbUserLogs ORDER BY TransDate"); }
  // The update log has its own format and order, and is checked apart from the audit log because
  // some actions write to only one of them.
  QStringList userUpdates() const {
    return column("SELECT UserID + '|' + DeptCode + '|' + Action FROM BUILD_FILE..tbBuild_UserUpdateLog ORDER BY LogID");
  }
  // First column of each row as text; an empty result gives an empty list.
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
};

// The four added requests cover each mix of printed and STAT. NC-000803 is both, and has to come
// out green, not pink.
TEST_F(CommListTest, RowsArePinkWhenPrintedAndGreenRedBoldWhenStatGreenWinning) {
  addRequest("NC-000801", "240101", "I", "", "P");
  addRequest("NC-000802", "240101", "I", "STAT, DESATURATION", "");
  addRequest("NC-000803", "240101", "I", "STAT FOR INTUBATION", "P");
  addRequest("NC-000804", "240101", "I", "ROUTINE", "");
  frmCommunication& f = open();
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.windowTitle(), "Communication File");
  const QColor pink(255, 192, 255), green(192, 255, 192), red(255, 0, 0);
  struct Case {
    const char* request;
    QColor back;
    QColor fore;  // invalid: the grid's own
    bool bold;
  };
  const Case cases[] = {
      {"NC-000801", pink, QColor(), false},
      {"NC-000802", green, red, true},
      {"NC-000803", green, red, true},
      {"NC-000804", QColor(), QColor(), false},
      {"NC-000201", green, red, true},  // the demo's STAT ABG
  };
  ui::FlexGrid& grid = *f.mfgrdPatient;
  ASSERT_EQ(grid.Cols(), 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Picking also selects the row, but the colours below are read from the items themselves, so
    // the selection highlight does not affect them.
    const int row = pick(c.request);
    ASSERT_GT(row, 0);
    for (int col = 0; col < grid.Cols(); ++col) {
      SCOPED_TRACE(col);
      const QTableWidgetItem* item = grid.item(row - 1, col);
      // A cell may have no item at all. That passes for an uncoloured row, while a coloured row
      // must have an item in each of its 14 columns, hidden ones included.
      const QBrush back = item ? item->background() : QBrush();
      if (c.back.isValid()) {
        ASSERT_TRUE(item);
        EXPECT_EQ(back.color(), c.back);
      } else {
        EXPECT_EQ(back.style(), Qt::NoBrush);
      }
      if (c.fore.isValid()) {
        // The item can be dereferenced here because each case with a text colour also has a
        // background, and that branch has already asserted the item.
        EXPECT_EQ(item->foreground().color(), c.fore);
      } else if (item) {
        EXPECT_EQ(item->foreground().style(), Qt::NoBrush);
      }
      // A missing item counts as not bold.
      EXPECT_EQ(item && item->font().bold(), c.bold);
    }
  }
  // The columns nobody reads on screen are hidden; the patient and the request are shown.
  for (int col : {2, 8, 9, 10, 11, 12}) EXPECT_TRUE(grid.isColumnHidden(col)) << col;
  // Columns 4 and 13 are in neither list, so this test does not fix their visibility.
  for (int col : {0, 1, 3, 5, 6, 7}) EXPECT_FALSE(grid.isColumnHidden(col)) << col;
}

// F1 opens the list without looking first: with nothing waiting it closes itself as it comes up
// and leaves no window on screen.
TEST_F(CommListTest, OpensWithNothingWaitingCloseItself) {
  // Any status other than NULL takes a request off the waiting list, so this empties it, demo
  // requests included.
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X'");
  frmMainMenu& w = ui::form<frmMainMenu>();
  // The same outcome is expected whether the form is opened by name or through the main menu's
  // action.
  const std::pair<const char*, std::function<void()>> roads[] = {{"opened", [this] { open(); }},
                                                                 {"F1", [&w] { w.mnuPending->trigger(); }}};
  for (const auto& [road, go] : roads) {
    SCOPED_TRACE(road);
    // Read anew in each round, since the first round has already added its entries to the trail.
    const QString before = loginRemarks();
    go();
    // Lets queued show and close events run, so the checks see the final state and not one halfway
    // through opening.
    QCoreApplication::processEvents();
    frmCommunication& f = list();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.isVisible());
    // The native window is checked apart from the widget's own flag. windowHandle() is null when
    // no native window was made, which passes too.
    EXPECT_FALSE(f.windowHandle() && f.windowHandle()->isVisible()) << "an empty frame is left on screen";
    EXPECT_EQ(loginRemarks(), before + "Open Communication File Form; Exit Communication File Form; ");
  }
}

// Site KOV hands over a different reference column from LOMP; the other properties are the same at
// both.
TEST_F(CommListTest, ProcessHandsTheInPatientRequestToTheRequestScreenAndCloses) {
  for (const char* site : {"LOMP", "KOV"}) {
    SCOPED_TRACE(site);
    testsupport::FormStandIn<InRequest> standIn("frmRequest");
    gClientName = QString::fromLatin1(site);
    frmCommunication& f = open();
    const int row = pick("NC-000202");
    // The two references differ at no site of the demo; told apart here, each site takes its own.
    f.mfgrdPatient->setTextMatrix(row, frmCommunication::kRefNurseReq, "REF-10");
    f.mfgrdPatient->setTextMatrix(row, frmCommunication::kRefNurseReqKov, "REF-11");
    const QString before = loginRemarks();
    QTest::mouseClick(f.cmdChoose, Qt::LeftButton);
    auto& screen = static_cast<InRequest&>(*ui::formByName("frmRequest"));
    // The sequence is compared as well as the names, so setting the same properties in another
    // order fails here.
    EXPECT_EQ(screen.order, QStringList({"PatIdNum", "CashBasis", "PatientType", "NurseCommnunication", "RequestingNurse",
                                         "NursingRemarks", "RefNurseReq"}));
    EXPECT_EQ(screen.values["PatIdNum"], QVariant(QStringLiteral("240101")));
    EXPECT_EQ(screen.values["CashBasis"], QVariant(false));
    EXPECT_EQ(screen.values["PatientType"], QVariant(QStringLiteral("I")));
    EXPECT_EQ(screen.values["NurseCommnunication"], QVariant(true));
    EXPECT_EQ(screen.values["RequestingNurse"], QVariant(QStringLiteral("RN DIMAGIBA")));
    EXPECT_EQ(screen.values["NursingRemarks"], QVariant(QStringLiteral("FOR PRE-OP CLEARANCE")));
    // With the texts put into the row above, LOMP has to hand over REF-10 and KOV REF-11.
    EXPECT_EQ(screen.values["RefNurseReq"], QVariant(gClientName == "KOV" ? QStringLiteral("REF-11") : QStringLiteral("REF-10")));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(f.IsLoaded());
    // The form object outlives its unloading, so the chosen admission can still be read from it.
    EXPECT_EQ(f.SelIdNum, "240101");
    // The exit entry comes before the click entry: the list is unloaded first and the click is
    // logged afterwards.
    EXPECT_EQ(loginRemarks(), before + "Exit Communication File Form; Click Choose; ");
    // f and screen are not used after this; the next round fetches both again for its own site.
    ui::resetForms();
  }
}

TEST_F(CommListTest, DoubleClickAndEnterProcessToo) {
  testsupport::FormStandIn<InRequest> standIn("frmRequest");
  for (bool enter : {false, true}) {
    SCOPED_TRACE(enter);
    frmCommunication& f = open();
    const int row = pick("NC-000202");
    if (enter) {
      QTest::keyClick(f.mfgrdPatient, Qt::Key_Return);
    } else {
      // visualItemRect() answers in viewport coordinates, so the mouse events go to the viewport
      // and not to the grid widget.
      const QRect cell = f.mfgrdPatient->visualItemRect(f.mfgrdPatient->item(row - 1, 0));
      QTest::mouseClick(f.mfgrdPatient->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(f.mfgrdPatient->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(static_cast<InRequest&>(*ui::formByName("frmRequest")).values["PatIdNum"], QVariant(QStringLiteral("240101")));
    // The user closes the screen before taking up the next request.
    ui::formByName("frmRequest")->Unload();
  }
}

// Uses the real request screen, because the point is what it keeps and what it saves after a
// second request has been offered to it.
TEST_F(CommListTest, AnotherPatientIsNotHandedToTheOpenRequestScreenAndItsSaveStaysWithItsOwn) {
  addRequest("NC-000203", "240102", "I");
  frmCommunication& f = open();
  pick("NC-000202");
  f.cmdChoose->click();
  auto& screen = ui::form<frmRequest>();
  ASSERT_TRUE(screen.isVisible());
  ASSERT_EQ(screen.grdInput->TextMatrix(1, 2), "1004");

  // The list again, and a request of admission 240102 taken up while the screen shows 240101.
  open();
  pick("NC-000203");
  // Expected boxes are queued before the click that raises them. This one carries the open
  // screen's title, not the list's.
  ui::script().expectMsgBox(ui::StillOpenText(), screen.windowTitle(), ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  f.cmdChoose->click();
  EXPECT_TRUE(f.IsLoaded()) << "the list stays, its request still waiting";
  EXPECT_EQ(screen.PatIdNum, "240101");
  EXPECT_EQ(screen.txtIdNum->text(), "240101");
  EXPECT_EQ(screen.grdInput->TextMatrix(1, 2), "1004");
  // The screen remembers which nurse request grid row 1 came from; saving uses this to mark that
  // request as taken up.
  EXPECT_EQ(screen.NurseRequestNums.value(1), "NC-000202");
  // The refusal left the list loaded, so it is closed by hand; the save below then runs with no
  // list open, unlike in the next test.
  f.Unload();

  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  screen.cmdSave->click();
  // The saved charge has to carry the first admission, item and request number, with nothing from
  // the refused one.
  EXPECT_EQ(column("SELECT IdNum + ' ' + ItemID + ' ' + NurseRequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA'"),
            QStringList({"240101 1004 NC-000202"}));
  EXPECT_EQ(requestMark("NC-000202"), "X/");
  // The refused request is still waiting and can be taken up later.
  EXPECT_EQ(requestMark("NC-000203"), "/");
  EXPECT_TRUE(userUpdates().contains("1001|PA|IPD SAVE REQUEST 240101"));
  EXPECT_FALSE(userUpdates().contains("1001|PA|IPD SAVE REQUEST 240102"));
}

// The list opened again while a request screen it handed a request to is still open: once that
// screen has saved, the list no longer offers the request it took up, and closes when nothing
// else waits.
TEST_F(CommListTest, TheListOpenAgainDropsTheRequestTheScreenSaved) {
  struct Case {
    const char *screenName, *idNum, *kind, *request;
    bool othersWait;
    QString saved;
  };
  // The order of the cases matters. The charge numbers follow on from each other, C1050PA and then
  // C1051PA, and the first case needs NC-000810 still waiting when it ends.
  const Case cases[] = {
      {"frmRequest", "240101", "I", "NC-000202", true, "Data Successfully Saved! ChargesLip No.:  C1050PA"},
      {"frmOutRequest", "56002B", "O", "NC-000810", false, "Data Successfully Saved! ChargeSlip No. : C1051PA"},
  };
  // Added before the loop because it serves both cases: as the request that keeps the list open in
  // the first, and as the one taken up in the second.
  addRequest("NC-000810", "56002B", "O", "FOR PULSE OXIMETRY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenName);
    // Runs before the list is opened, so the list starts with this single request and has nothing
    // left once it is saved.
    if (!c.othersWait)
      gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' WHERE RequestNum <> " + db::Quote(c.request));
    frmCommunication& f = open();
    pick(c.request);
    f.cmdChoose->click();
    ui::Form& screen = *ui::formByName(c.screenName);
    ASSERT_TRUE(screen.isVisible());
    // Taking the request up closed the list. This brings the same form back, so f refers to the
    // reopened list.
    open();
    ASSERT_TRUE(listed().contains(c.request)) << "still waiting while the screen is open";

    ui::script().expectMsgBox(c.saved, "Message", ui::vbOK);
    // The two screens are different classes reached through their common base, so the button is
    // found by its object name.
    screen.findChild<QPushButton*>("cmdSave")->click();
    EXPECT_FALSE(screen.IsLoaded());
    EXPECT_EQ(requestMark(c.request), "X/");
    // Nothing here touches the list after the save: it has to reread its rows by itself, staying
    // open in the first case and closing in the second.
    EXPECT_EQ(f.IsLoaded(), c.othersWait);
    if (c.othersWait) {
      EXPECT_FALSE(listed().contains(c.request));
      EXPECT_TRUE(listed().contains("NC-000810"));
      f.Unload();
    }
  }
}

// The real screen is used here instead of a recorder, to show that the properties handed over
// actually fill in the patient and the first grid row.
TEST_F(CommListTest, ProcessOpensTheRequestScreenPreloadedWithTheNurseRequest) {
  frmCommunication& f = open();
  pick("NC-000202");
  f.cmdChoose->click();
  auto& screen = ui::form<frmRequest>();
  ASSERT_TRUE(screen.IsLoaded());
  EXPECT_TRUE(screen.isVisible());
  EXPECT_FALSE(screen.isModal()) << "the list and the main window stay usable beside it";
  EXPECT_EQ(screen.txtIdNum->text(), "240101");
  EXPECT_EQ(screen.grdInput->TextMatrix(1, 2), "1004");
  EXPECT_EQ(screen.NurseRequestNums.value(1), "NC-000202");
  screen.cmdClose->click();
  EXPECT_FALSE(screen.IsLoaded());
}

TEST_F(CommListTest, ProcessOfAnOutPatientGoesToTheOutPatientScreenWhenTheVisitExists) {
  testsupport::FormStandIn<OutRequest> standIn("frmOutRequest");
  // Kind "O" is what sends the request to the out-patient screen; 56007B is a visit the demo data
  // has.
  addRequest("NC-000810", "56007B", "O", "FOR NEBULIZATION");
  frmCommunication& f = open();
  pick("NC-000810");
  f.cmdChoose->click();
  auto& screen = static_cast<OutRequest&>(*ui::formByName("frmOutRequest"));
  // Differs from the in-patient handover: no PatientType, the identifier is called IdNumber, and
  // NurseCommnunication comes last instead of fourth.
  EXPECT_EQ(screen.order,
            QStringList({"IdNumber", "CashBasis", "RequestingNurse", "NursingRemarks", "RefNurseReq", "NurseCommnunication"}));
  EXPECT_EQ(screen.values["IdNumber"], QVariant(QStringLiteral("56007B")));
  EXPECT_EQ(screen.values["RequestingNurse"], QVariant(QStringLiteral("RN O'HARA")));
  EXPECT_EQ(screen.values["NursingRemarks"], QVariant(QStringLiteral("FOR NEBULIZATION")));
  EXPECT_EQ(screen.values["RefNurseReq"], QVariant(QStringLiteral("NC-000810")));
  EXPECT_EQ(screen.values["NurseCommnunication"], QVariant(true));
  EXPECT_FALSE(f.IsLoaded());
}

TEST_F(CommListTest, ProcessOfAPatientNobodyFindsSaysSoAndOfAnotherKindOnlyLogs) {
  testsupport::FormStandIn<InRequest> in("frmRequest");
  testsupport::FormStandIn<OutRequest> out("frmOutRequest");
  addRequest("NC-000820", "999999", "I");
  addRequest("NC-000821", "99999B", "O");
  // The admission exists, so only the unknown kind "W" keeps this request from being handed over.
  addRequest("NC-000822", "240101", "W");
  struct Case {
    const char* request;
    bool message;
  };
  frmCommunication& f = open();
  // One opened list serves all three cases, because none of them closes it.
  for (const Case c : {Case{"NC-000820", true}, Case{"NC-000821", true}, Case{"NC-000822", false}}) {
    SCOPED_TRACE(c.request);
    pick(c.request);
    const QString before = loginRemarks();
    if (c.message) ui::script().expectMsgBox("Patient not found.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    f.cmdChoose->click();
    // Zero pending means the expected box did appear; for kind "W" none was queued.
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_TRUE(f.IsLoaded());
    // The click is logged even though nothing was handed over.
    EXPECT_EQ(loginRemarks(), before + "Click Choose; ");
  }
  // Neither screen received a single property in any of the three cases.
  EXPECT_TRUE(static_cast<InRequest&>(*ui::formByName("frmRequest")).order.isEmpty());
  EXPECT_TRUE(static_cast<OutRequest&>(*ui::formByName("frmOutRequest")).order.isEmpty());
}

TEST_F(CommListTest, AnotherDoctorsOrderIsRefusedByProcessAtKovOnlyAndRecognizedThere) {
  testsupport::FormStandIn<InRequest> standIn("frmRequest");
  // "00" in place of a running number is what makes this another doctor's order.
  addRequest("00", "240101", "I");
  struct Case {
    const char* site;
    bool recognizeVisible;
  };
  for (const Case c : {Case{"KOV", true}, Case{"LOMP", false}, Case{"RAB", false}}) {
    SCOPED_TRACE(c.site);
    // Set before opening, since the visibility of Recognize is checked as soon as the list is up.
    gClientName = QString::fromLatin1(c.site);
    frmCommunication& f = open();
    EXPECT_EQ(f.cmdRecognize->isVisible(), c.recognizeVisible);
    pick("00");
    const QString before = loginRemarks();
    if (c.recognizeVisible) {
      ui::script().expectMsgBox(kOtherDoctorText, ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
      f.cmdChoose->click();
      EXPECT_TRUE(f.IsLoaded());
      // This refusal comes before any logging, unlike "Patient not found.", where the click is
      // still recorded.
      EXPECT_EQ(loginRemarks(), before);
    } else {
      f.cmdChoose->click();
      EXPECT_FALSE(f.IsLoaded());
      // Outside KOV "00" is handled like any other request number and passed on unchanged.
      EXPECT_EQ(static_cast<InRequest&>(*ui::formByName("frmRequest")).values["RefNurseReq"], QVariant(QStringLiteral("00")));
    }
    EXPECT_EQ(ui::script().pending(), 0);
    ui::resetForms();
  }
}

TEST_F(CommListTest, RecognizePrintsAnotherDoctorsOrderAndRefusesAnyOther) {
  gClientName = QStringLiteral("KOV");
  addRequest("00", "240101", "I");
  frmCommunication& f = open();
  ASSERT_TRUE(f.cmdRecognize->isVisible());

  pick("NC-000201");
  ui::script().expectMsgBox(kNotAllowed, ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  QString before = loginRemarks();
  f.cmdRecognize->click();
  // A refused Recognize leaves no trace: no printed mark, no trail entry and no update log row.
  EXPECT_EQ(requestMark("NC-000201"), "/");
  EXPECT_EQ(loginRemarks(), before);
  EXPECT_TRUE(userUpdates().isEmpty());

  const QStringList auditBefore = audit();
  pick("00");
  testsupport::ShownReport report;
  // Registered before the click, because the viewer opens during it; report is filled in by then
  // and can be read once click() returns.
  testsupport::expectReportViewer(report);
  f.cmdRecognize->click();
  EXPECT_EQ(report.title, "Nurse Request Form");
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(requestMark("00"), "/P");
  EXPECT_EQ(requestMark("NC-000202"), "/P");  // the patient's other waiting request
  EXPECT_EQ(requestMark("NC-000201"), "/");
  EXPECT_EQ(loginRemarks(), before + "Click Print Request; ");
  EXPECT_EQ(userUpdates(), QStringList({"1001|" + gDeptCode + "|PRINT COMM.REQUEST FORM 240101"}));
  // Recognize writes the trail and the update log but not the audit log, whereas Print Request
  // writes all three.
  EXPECT_EQ(audit(), auditBefore);
  EXPECT_EQ(report.file, "PulmoNurseRequestForm_Recognize.rpt");
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(report.params.size(), 9);
  EXPECT_EQ(report.params[0], "240101");
  EXPECT_EQ(report.params[4], "00");
  EXPECT_TRUE(report.text.contains("OTHER DOCTOR'S REQUEST/ORDER")) << report.text.toStdString();
  EXPECT_TRUE(report.text.contains("PULSE OXIMETRY")) << report.text.toStdString();
}

TEST_F(CommListTest, PrintRequestMarksPrintedLogsAndShowsTheFormWithItsNineValues) {
  frmCommunication& f = open();
  const int row = pick("NC-000202");
  // The row's texts are copied before printing, because the list is refreshed afterwards and its
  // cells may change.
  QStringList shown;
  for (int c = 0; c < f.mfgrdPatient->Cols(); ++c) shown << f.mfgrdPatient->TextMatrix(row, c);
  const QString before = loginRemarks();
  testsupport::ShownReport report;
  testsupport::expectReportViewer(report);
  QTest::mouseClick(f.cmdPrint, Qt::LeftButton);
  EXPECT_EQ(report.title, "Nurse Request Form");
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(requestMark("NC-000202"), "/P");
  EXPECT_EQ(requestMark("NC-000201"), "/");
  EXPECT_EQ(loginRemarks(), before + "Click Print Request; ");
  // The audit entry has the patient's name trimmed, while the report below receives the cell text
  // as it stands.
  EXPECT_EQ(audit().value(audit().size() - 1), "PA|1001|Print Communication Request for Patient : " + shown[1].trimmed() + "; ");
  EXPECT_EQ(userUpdates(), QStringList({"1001|" + gDeptCode + "|PRINT COMM.REQUEST FORM 240101"}));
  EXPECT_EQ(report.file, "PulmoNurseRequestForm.rpt");
  // Five of the values after the company details come straight from the row, so the report is tied
  // to what the user saw. The fifth value, from column 11, is the request number in the recognize
  // test.
  EXPECT_EQ(report.params, QStringList({shown[0], gCompany, gAddress, shown[1], shown[11], shown[3], shown[5], shown[7],
                                 gCurrentUser->employeename()}))
      << report.params.join('|').toStdString();
  for (const QString& expected : {QStringLiteral("NC-000202"), QStringLiteral("SPIROMETRY (PULMONARY FUNCTION TEST)"),
                                  QStringLiteral("RAMIREZ, JOSE"), QStringLiteral("RN DIMAGIBA"), shown[1].trimmed()})
    EXPECT_TRUE(report.text.contains(expected)) << expected.toStdString() << "\n" << report.text.toStdString();
  EXPECT_FALSE(report.text.contains("ARTERIAL BLOOD GAS")) << "another request's line";
  // Back from the viewer the list shows the request printed.
  const int again = pick("NC-000202");
  // The row is looked up again because the refreshed list may order it differently.
  ASSERT_GT(again, 0);
  EXPECT_EQ(f.mfgrdPatient->item(again - 1, 0)->background().color(), QColor(255, 192, 255));
}

TEST_F(CommListTest, RevokeAsksThenRevokesAndTheListClosesWhenNothingIsLeft) {
  frmCommunication& f = open();
  ASSERT_EQ(listed(), QStringList({"NC-000201", "NC-000202"}));
  pick("NC-000202");
  // The answer is No, so nothing may be written anywhere.
  ui::script().expectMsgBox("Are you sure to revoke?", "Message", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
  QString before = loginRemarks();
  f.cmdRevoke->click();
  EXPECT_EQ(requestMark("NC-000202"), "/");
  EXPECT_EQ(loginRemarks(), before);
  EXPECT_TRUE(userUpdates().isEmpty());

  // The boxes are queued in the order they appear: the question first, then the confirmation.
  ui::script().expectMsgBox("Are you sure to revoke?", "Message", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  ui::script().expectMsgBox("Nurse Request Successfully Revoked", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  f.cmdRevoke->click();
  EXPECT_EQ(requestMark("NC-000202"), "R/");
  EXPECT_EQ(requestMark("NC-000201"), "/");
  EXPECT_EQ(audit().value(audit().size() - 1), "PA|1001|Revoke Communication Request : 240101( NC-000202 ) ");
  EXPECT_EQ(userUpdates(), QStringList({"1001|" + gDeptCode + "|REVOKE COMM.REQUEST FORM 240101"}));
  EXPECT_EQ(loginRemarks(), before + "Click Revoke; ");
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(listed(), QStringList({"NC-000201"}));

  pick("NC-000201");
  ui::script().expectMsgBox("Are you sure to revoke?", "Message", ui::vbYes);
  ui::script().expectMsgBox("Nurse Request Successfully Revoked", ui::AppTitle(), ui::vbOK);
  // Read again because the first revocation has already added its own entry.
  before = loginRemarks();
  f.cmdRevoke->click();
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(requestMark("NC-000201"), "R/");
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_FALSE(f.isVisible());
  // With the last request gone the list unloads itself, so its exit entry follows the click
  // without Close being pressed.
  EXPECT_EQ(loginRemarks(), before + "Click Revoke; Exit Communication File Form; ");
}

TEST_F(CommListTest, RevokingARequestTakenUpElsewhereIsNotReportedAsRevoked) {
  frmCommunication& f = open();
  pick("NC-000202");
  // Another workstation charges the request after this list was read.
  openSecondConnection()->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' WHERE RequestNum = 'NC-000202'");
  // The question still comes up, because the list on screen does not yet know about the change;
  // the status is found out only when revoking.
  ui::script().expectMsgBox("Are you sure to revoke?", "Message", ui::vbYes);
  ui::script().expectMsgBox("The nurse request is no longer pending; it was not revoked.", "Message", ui::vbOK,
                            ui::vbOKOnly | ui::vbExclamation);
  f.cmdRevoke->click();
  EXPECT_EQ(ui::script().pending(), 0);
  // The other workstation's mark stays; a request that is no longer waiting must not be
  // overwritten with "R".
  EXPECT_EQ(requestMark("NC-000202"), "X/");
  EXPECT_TRUE(userUpdates().isEmpty());
  // The list is reread after the failed revocation too, which removes the stale row.
  EXPECT_EQ(listed(), QStringList({"NC-000201"}));
}

TEST_F(CommListTest, AFailingStatementStopsTheActionWithAMessageAndTheProgramGoesOn) {
  frmCommunication& f = open();
  pick("NC-000202");
  // Print Request writes a row to this table, so without it one of its statements has to fail.
  testsupport::OwnerConnection(*gConn)->Execute("DROP TABLE BUILD_FILE..tbBuild_UserUpdateLog");  // only the owner may
  const QStringList auditBefore = audit();
  // An empty prefix matches any text, since the wording comes from the database server.
  ui::script().expectMsgBoxPrefix("", ui::AppTitle(), ui::vbOK);
  f.cmdPrint->click();
  EXPECT_EQ(ui::script().pending(), 0);
  ASSERT_FALSE(ui::script().messages().isEmpty());
  // The mask keeps the icon bits and drops the button bits, so the check holds whatever buttons
  // the box has.
  EXPECT_EQ(ui::script().messages().last().style & 0x70, ui::vbCritical);
  EXPECT_TRUE(f.IsLoaded());
  // The list still works.
  ui::script().expectMsgBox("Are you sure to revoke?", "Message", ui::vbNo);
  // Answering No shows the list still responds without reaching the dropped table, which a
  // confirmed revocation would write to.
  f.cmdRevoke->click();
  EXPECT_EQ(ui::script().pending(), 0);
}

TEST_F(CommListTest, CloseLogsAndUnloads) {
  frmCommunication& f = open();
  const QString before = loginRemarks();
  QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
  EXPECT_FALSE(f.IsLoaded());
  // Here the click is logged before the exit, the reverse of Process.
  EXPECT_EQ(loginRemarks(), before + "Click Close; Exit Communication File Form; ");
}

TEST_F(CommListTest, TheMainWindowsRequestButtonsOpenTheList) {
  frmMainMenu& w = ui::form<frmMainMenu>();
  for (QPushButton* button : {w.cmdCommunication, w.cmdPending}) {
    SCOPED_TRACE(button->objectName().toStdString());
    button->click();
    frmCommunication& f = list();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(listed(), QStringList({"NC-000201", "NC-000202"}));
    // Closed after each round, so the second button has to open the list itself.
    f.cmdCancel->click();
  }
  // The closed form still exists with its buttons, so the captions can be read without opening it
  // again.
  frmCommunication& f = list();
  for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
           {"cmdChoose", "Process"}, {"cmdCancel", "&Close"}, {"cmdRevoke", "&Revoke"}, {"cmdPrint", "&Print Request"},
           {"cmdRecognize", "Recognize"}}) {
    // Looking the buttons up by object name checks the names as well as the captions.
    auto* button = f.findChild<QPushButton*>(name);
    ASSERT_TRUE(button) << name;
    EXPECT_EQ(button->text(), text);
  }
}

}  // namespace
