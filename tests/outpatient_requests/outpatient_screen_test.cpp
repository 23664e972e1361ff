// The out-patient request screen driven by keyboard: the header of a visit and of a walk-in, the
// out-patient prices, the differences of its save from the in-patient screen's, and a failing
// save that leaves nothing behind.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/frmCdfViewing.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "inpatient_requests/request_lines.h"
#include "outpatient_requests/frmOutRequest.h"
#include "platform/agent/agent.h"
#include "platform/clock.h"
#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_screens.h"
#include "support/charge_grid_keys.h"
#include "support/report_capture.h"

namespace {

// Column numbers of the entry grid. Price is what the line charges per unit, surcharge included,
// while Base keeps the unit price before it: 195.00 against 150.00 on a holiday at 30 percent.
enum Col { Flag = 0, Dept = 1, Code = 2, Desc = 3, Type = 4, Price = 5, Qty = 6, Amount = 7, Base = 13 };

// Drives the real form against the test database. The opening helpers all end in bind(), which
// points screen and the inherited grid at the form; the key and cell helpers work on that grid, so
// nothing can be typed or read before one of them has run.
class OutRequestTest : public testsupport::AppTest, public testsupport::ChargeGridKeys {
 protected:
  // A failed ASSERT leaves a test with its screen still open, so the form is unloaded here before
  // the base class takes its set-up down. The flags are globals and would otherwise carry over
  // into the next test.
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gIsHolidayToday = false;
    gIsForBIR = false;
    gIsCorvida = false;
    AppTest::TearDown();
  }

  // The screen as the main window's Charge Entry opens it for a visit (reached by its name).
  frmOutRequest& openVisit(const QString& visit) {
    // The form is returned even when it refused to open, so a caller that expects a refusal can
    // still ask IsLoaded().
    testsupport::ShowOutRequestForVisit(visit);
    return bind();
  }
  // The screen as walk-in registration leaves it set for a cash patient.
  frmOutRequest& openWalkIn(const QString& hospNum, const QString& orNum) {
    // The properties go in before Show(), because loading the header reads them. Keep the names
    // exactly as spelled: for a name the class does not declare, QObject::setProperty only adds a
    // dynamic property and no error is raised.
    ui::Form& f = *ui::formByName(QStringLiteral("frmOutRequest"));
    f.setProperty("IdNumber", hospNum);
    f.setProperty("CashOrNum", orNum);
    f.setProperty("CashPrice", 0.0);
    f.setProperty("CashBasis", true);
    f.setProperty("NurseCommnunication", false);
    f.Show();
    return bind();
  }
  // The screen as the nurse-request list opens it for a request of a visit.
  frmOutRequest& openNurseRequest(const QString& visit, const QString& request) {
    // Any one request number of the visit will do in RefNurseReq, since the screen gathers the
    // visit's other pending requests by itself.
    ui::Form& f = *ui::formByName(QStringLiteral("frmOutRequest"));
    f.setProperty("IdNumber", visit);
    f.setProperty("CashBasis", false);
    f.setProperty("RequestingNurse", QStringLiteral("RN DIMAGIBA"));
    f.setProperty("NursingRemarks", QString());
    f.setProperty("RefNurseReq", request);
    f.setProperty("NurseCommnunication", true);
    f.Show();
    return bind();
  }
  // Two requests the stations still wait for on visit 56002B (an exam, another an hour later), one
  // already charged, and one of another visit.
  void twoPendingNurseRequests() {
    // The clock is read once so that the three times keep fixed distances. NC-000301 is two hours
    // old and NC-000302 one hour; their status is NULL and empty, and both count as pending.
    // NC-000303 is the oldest of all but already marked X, so a screen that took it in by mistake
    // would show its doctor, D0101, in place of D0102.
    const QDateTime now = clk::serverNow();
    gConn->Execute(db::Sql(
        u"INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
        u"Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, RecordStatus) VALUES "
        u"('NC-000301', '100235', '56002B', 'O', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, 1200, 'D0102', %1, 'RN DIMAGIBA', "
        u"'OPD', '', NULL), "
        u"('NC-000302', '100235', '56002B', 'O', 'PA', '1008', 'PULSE OXIMETRY', 2, 300, 'D0101', %2, 'RN DIMAGIBA', 'OPD', '', ''), "
        u"('NC-000303', '100235', '56002B', 'O', 'PA', '1003', 'PEAK EXPIRATORY FLOW RATE (PEFR)', 1, 350, 'D0101', %3, "
        u"'RN DIMAGIBA', 'OPD', '', 'X'), "
        u"('NC-000304', '100234', '56001B', 'O', 'PA', '1003', 'PEAK EXPIRATORY FLOW RATE (PEFR)', 1, 350, 'D0102', %1, "
        u"'RN DIMAGIBA', 'OPD', '', NULL)",
        now.addSecs(-2 * 3600), now.addSecs(-3600), now.addSecs(-3 * 3600)));
  }
  // Keeps the pointer TearDown needs to unload the form and hands the form's grid to the key
  // helpers.
  frmOutRequest& bind() {
    screen = &ui::form<frmOutRequest>();
    grid = screen->grdInput;
    return *screen;
  }

  // Types in the order a user does: the department first, because the code is looked up within it,
  // and the quantity last, which settles the amount. A message box or list that the line brings up
  // must be scripted before this call.
  void typeLine(int row, const QString& dept, const QString& code, const QString& quantity) {
    at(row, Dept);
    enter(dept);
    at(row, Code);
    enter(code);
    at(row, Qty);
    enter(quantity);
  }
  // Gives the first field of each row as text, in the order of the query, and an empty list when
  // no row matches. Tests that check several fields join them in the SQL, and need an ORDER BY
  // when more than one row can come back.
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  // Takes the newest login row of the test's user. Its remarks grow with each action, so tests
  // compare only the end of the text.
  QString loginRemarks() const {
    return scalar("SELECT TOP 1 Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' ORDER BY logsequence DESC").toString();
  }
  // The column name is put straight into the SQL text, so pass only a literal such as OPDSlip or
  // IPDSlip.
  int counter(const char* column) const {
    return scalar(QStringLiteral("SELECT %1 FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'").arg(QLatin1String(column)))
        .toInt();
  }

  // Null until bind() has run, which is why TearDown tests it first.
  frmOutRequest* screen = nullptr;
};

// Both the doctor's text box and VisitDoctorID must carry the visit's doctor after loading.
TEST_F(OutRequestTest, HeaderOfARegisteredVisit) {
  frmOutRequest& f = openVisit("56001B");
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.windowTitle(), "OutPatient Request Entry");
  EXPECT_EQ(f.txtIdNum->text(), "56001B");
  EXPECT_EQ(f.txtHospNum->text(), "100234");
  EXPECT_EQ(f.txtRoom->text(), "OPD");
  EXPECT_EQ(f.txtDoctorID->text(), "D0102");
  EXPECT_EQ(f.VisitDoctorID, "D0102");
  EXPECT_FALSE(f.txtLname->text().isEmpty()) << "the patient master's name";
  EXPECT_FALSE(f.txtAdmDate->text().isEmpty());
  EXPECT_TRUE(loginRemarks().endsWith("Open Out-Patient Request Entry Form; "));
}

// A walk-in's lines come from the paid receipt, not from the keyboard: 350.00 and 300.00 make the
// 650.00 shown as gross and as amount. Row 0 is the heading, so two exams without an entry row
// make three rows.
TEST_F(OutRequestTest, HeaderOfAWalkInWithItsPaidExams) {
  frmOutRequest& f = openWalkIn("W1002", "OR-50211");
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.txtIdNum->text(), "W1002");
  EXPECT_EQ(f.txtRoom->text(), "OPD");
  EXPECT_EQ(f.txtOrNo->text(), "OR-50211");
  EXPECT_EQ(f.txtLname->text(), "CRUZ");
  ASSERT_EQ(grid->Rows(), 3) << "the receipt's two exams and no entry row";
  EXPECT_EQ(QStringList({cell(1, Dept), cell(1, Code), cell(1, Amount)}), QStringList({"PA", "1003", "350.00"}));
  EXPECT_EQ(f.txtGross->text(), "650.00");
  EXPECT_EQ(f.txtAmount->text(), "650.00");
}

// The message appears while the screen is being opened, so it has to be scripted before openVisit
// is called.
TEST_F(OutRequestTest, AVisitNobodyCanFindKeepsTheScreenClosed) {
  ui::script().expectMsgBox("Patient not found.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  frmOutRequest& f = openVisit("99999B");
  EXPECT_FALSE(f.IsLoaded());
}

// What the out-patient screen prices differently from the in-patient one, by keyboard.
TEST_F(OutRequestTest, OutPatientPricesByVisit) {
  struct Case {
    const char* name;
    const char* visit;
    bool corvida, erRate;
    const char* price;
  };
  // Exam 1001 is priced on every row; only the visit and the two settings change. The last two
  // rows share visit 56006B: with the setting off it loses both the Corvida rate and the mark on
  // the screen.
  const Case cases[] = {
      {"no plan: RateA", "56002B", false, false, "1200.00"},
      {"hospital plan C: RateH", "56001B", false, false, "1500.00"},
      {"ER visit with the ER setting: the catalogue's RateI", "56003B", false, true, "2280.00"},
      {"Corvida visit with the setting on: RateF", "56006B", true, true, "960.00"},
      {"Corvida visit with the setting off: the plan rule", "56006B", false, false, "1200.00"},
  };
  for (const Case& c : cases) {
    // The settings are set anew on each pass and before the screen opens, so no row depends on the
    // one before it.
    gIsAllowHMORate = false;
    gIsCorvida = c.corvida;
    gIsAllowERRate = c.erRate;
    openVisit(QLatin1String(c.visit));
    // The Corvida mark is the visit's own flag.
    EXPECT_EQ(screen->lblCorvida->isVisible(), c.corvida) << c.name;
    typeLine(1, "PA", "1001", "1");
    EXPECT_EQ(cell(1, Price), c.price) << c.name;
    // Closed so that the next pass loads its own visit's header instead of finding this one still
    // open.
    screen->Unload();
  }
}

// A patient with a deposit fund is offered its figures; closing the screen quiets the main
// window's character.
TEST_F(OutRequestTest, TheDepositFundViewerAndTheCharacterStoppedOnClose) {
  frmOutRequest& f = openVisit("56002B");  // REYES, ANTONIO keeps a deposit of 3,000.00
  EXPECT_EQ(f.cmdViewCDF->objectName(), "cmdCDF");
  EXPECT_EQ(f.cmdViewCDF->text(), "&View Patient's CDF");
  ASSERT_TRUE(f.cmdViewCDF->isVisible());
  // The viewer is modal, so the click below returns only once it is closed. The handler is
  // therefore queued first and has to close the viewer itself.
  ui::script().expectModal("frmCdfViewing", [](ui::Form& form) {
    auto& viewer = static_cast<frmCdfViewing&>(form);
    EXPECT_EQ(viewer.txtTotalCDF->text(), "3,000.00");
    viewer.cmdClose->click();
  });
  f.cmdViewCDF->click();

  // The character is loaded here through a separate agent, as another window would do it; closing
  // the request screen must still silence it.
  agent::Agent agent2;
  agent::Character& bonzi = agent2.Load(QStringLiteral("Bonzi"));
  bonzi.Speak(QStringLiteral("Request for an out-patient"));
  // Without this check the last one would prove nothing, as a character that never began to speak
  // is idle too.
  ASSERT_FALSE(bonzi.IsIdle());
  f.cmdClose->click();
  EXPECT_TRUE(bonzi.IsIdle());

  openVisit("56001B");  // no fund
  EXPECT_FALSE(screen->cmdViewCDF->isVisible());
}

// The out-patient screen tells the stock on hand first, then what to do.
TEST_F(OutRequestTest, StockLimitTellsTheStockFirst) {
  openVisit("56002B");
  // Exactly the stock on hand, 150, is accepted without a message; one more, 151, is refused and
  // the quantity falls back to 1.
  typeLine(1, "CS", "20001", "150");
  EXPECT_EQ(cell(1, Qty), "150");
  ui::script().expectMsgBox("Available stock on hand for this item is: (150)\r\n"
                            "Please enter a quantity not greater than the stock on hand.",
                            "Stock Limit", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  at(1, Qty);
  enter("151");
  EXPECT_EQ(cell(1, Qty), "1");
}

// At ZELT a medicine of a visit charged to a company (its account number is not its hospital
// number) takes the company's price; a personal visit, or another site, the selling price.
TEST_F(OutRequestTest, CompanyPriceOfAVisitChargedToACompany) {
  // The first row meets both conditions, the site and the company account. Each of the others
  // drops one of them, and both fall back to the selling price of 35.00.
  const struct {
    const char* site;
    const char* visit;
    const char* price;
  } cases[] = {
      {"ZELT", "56001B", "42.35"},
      {"ZELT", "56002B", "35.00"},
      {"RAB", "56001B", "35.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + c.visit);
    gClientName = QLatin1String(c.site);
    openVisit(QLatin1String(c.visit));
    typeLine(1, "PH", "10001", "1");
    EXPECT_EQ(cell(1, Price), c.price);
    screen->Unload();
  }
}

// The message speaks of cash-basis patients, yet a registered visit gets it as well once
// gAllowUnrestrictedValidation is off. The line is typed cell by cell because it is refused at its
// code and never reaches the quantity.
TEST_F(OutRequestTest, RestrictedExamsAreRefusedForEveryPatient) {
  gAllowUnrestrictedValidation = false;
  openVisit("56002B");
  at(1, Dept);
  enter("PA");
  ui::script().expectMsgBox(
      "Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to Cash Assessment entry.", "Message", ui::vbOK);
  at(1, Code);
  enter("1004");
  EXPECT_TRUE(cell(1, Price).isEmpty()) << "spirometry is not charged here";
  EXPECT_TRUE(cell(1, Amount).isEmpty());
}

// The duplicate test compares a line with every other line, the last row included, never with itself.
TEST(DuplicateLines, EveryOtherLineTheLastOneIncluded) {
  ui::ChargeGrid grid;
  grid.setCols(15);
  // Row 0 is the heading, which leaves rows 1 to 3 for the three lines.
  grid.setRows(4);
  const char* lines[][2] = {{"PA", "1001"}, {"PA", "1003"}, {"PA", "1008"}};
  for (int r = 1; r <= 3; ++r) {
    grid.setTextMatrix(r, Dept, QLatin1String(lines[r - 1][0]));
    grid.setTextMatrix(r, Code, QLatin1String(lines[r - 1][1]));
  }
  RequestLines check(grid);
  struct Case {
    int current;
    const char* code;
    bool exists;
  };
  // The grid's current row is the line being typed. From row 1 the code 1008 is found on the last
  // row; from row 3 the same code is the line itself and does not count; 1009 is on no line at
  // all.
  const Case cases[] = {{1, "1008", true}, {3, "1001", true}, {3, "1008", false}, {2, "1003", false}, {1, "1009", false}};
  for (const Case& c : cases) {
    grid.setRow(c.current);
    EXPECT_EQ(check.Check_IfItemExist(QLatin1String(c.code), QStringLiteral("PA")), c.exists) << c.current << " " << c.code;
  }
  // A duplicate needs both code and department to match, so 1008 under EQ is a new item although
  // PA already has it.
  grid.setRow(1);
  EXPECT_FALSE(check.Check_IfItemExist(QStringLiteral("1008"), QStringLiteral("EQ"))) << "another department";
}

// Follows one surcharged exam into the request, the bill, the action log and the slip counter.
TEST_F(OutRequestTest, SavingAVisitPostsOutPatientRows) {
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PA", "1001", "2");
  ASSERT_EQ(cell(1, Amount), "2400.00");
  gIsMarkup = true;
  // The unit price goes from 1200 to 1560, and two of them make 3120.00.
  f.chkStat->setChecked(true);  // 30 percent on the unit price
  ASSERT_EQ(cell(1, Amount), "3120.00");
  const int opd = counter("OPDSlip");
  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(column("SELECT PatientType + ' ' + ItemID + ' ' + IdNum + ' ' + DoctorID + ' ' + ClassFlag FROM CLINICAL_AREA..tbPulmoMaster "
                   "WHERE RefNum = 'C1050PA'"),
            QStringList({"O 1001 56002B D0101 0"}));
  // The bill carries the line's own unit price.
  EXPECT_EQ(column("SELECT PatientType FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA'"), QStringList({"O"}));
  // The Markup column holds the price of one unit, 1560, not the line's 3120.
  EXPECT_EQ(scalar("SELECT Markup FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA'").toDouble(), 1560);
  EXPECT_EQ(column("SELECT Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'SAVE OPD CHARGES%'"),
            QStringList({"SAVE OPD CHARGES C1050PA"}));
  EXPECT_EQ(counter("OPDSlip"), opd) << "the department's own number, no server-made one";
  // Switched off by hand, because this fixture's own TearDown does not touch gIsMarkup.
  gIsMarkup = false;
}

// Medicines at the out-patient selling price; oxygen carries the request flag of the other
// departments' items here (the in-patient screen leaves it empty).
TEST_F(OutRequestTest, MedicineAndOxygenLinesOfAVisit) {
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PH", "10001", "2");
  EXPECT_EQ(cell(1, Price), "35.00") << "the out-patient selling price";
  EXPECT_EQ(cell(1, Amount), "70.00");
  typeLine(2, "OX", "OX02", "1");
  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  // ClassFlag is 1 for the medicine and for the oxygen, where an exam line is saved with 0.
  EXPECT_EQ(column("SELECT ItemID + ' ' + RevenueID + ' ' + ClassFlag FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' "
                   "ORDER BY RequestNum"),
            QStringList({"10001 PH 1", "OX02 OX 1"}));
  // Both lines also leave a stock card under the slip number, in the order they were typed.
  EXPECT_EQ(column("SELECT ItemID FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA' ORDER BY StockCardID"),
            QStringList({"10001", "OX02"}));
}

TEST_F(OutRequestTest, UnderTheServerFormatEverySlipIsAnOutPatientsOne) {
  // With this flag on, the slip number comes from the server's counter for the department instead
  // of the C1050PA form the other saves show.
  gIsForBIR = true;
  const int ipd = counter("IPDSlip"), opd = counter("OPDSlip");
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PA", "1008", "1");
  // The slip takes the counter's value from before the save, padded with zeros to seven digits: a
  // counter at 51 would give PAO-0000051 and then stand at 52. The in-patient counter must stay
  // where it was.
  ui::script().expectMsgBox(QStringLiteral("Data Successfully Saved! ChargeSlip No. : PAO-%1").arg(opd, 7, 10, QLatin1Char('0')), "Message",
                            ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(counter("OPDSlip"), opd + 1);
  EXPECT_EQ(counter("IPDSlip"), ipd);
}

// A paid walk-in is recorded for the department without being charged again. The requests are
// filed under the receipt number, which is why the message shows an empty slip number although the
// OPD counter moves on by one.
TEST_F(OutRequestTest, ACashBasisSaveChargesNothingAndStillMovesTheOutPatientCounter) {
  gIsForBIR = true;
  const int ipd = counter("IPDSlip"), opd = counter("OPDSlip");
  frmOutRequest& f = openWalkIn("W1002", "OR-50211");
  f.txtDoctorID->setText("D0101");
  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : ", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT PatientType + ' ' + ItemID + ' ' + CAST(Amount AS varchar) FROM CLINICAL_AREA..tbPulmoMaster "
                   "WHERE RefNum = 'OR-50211' ORDER BY RequestNum"),
            QStringList({"O 1003 350.00", "O 1008 300.00"}));
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE IdNum = 'W1002'"), QStringList()) << "paid: no bill";
  EXPECT_EQ(column("SELECT ItemID FROM STATION..tbNurseLogBook WHERE IdNum = 'W1002'"), QStringList()) << "no station's patient";
  EXPECT_EQ(counter("OPDSlip"), opd + 1);
  EXPECT_EQ(counter("IPDSlip"), ipd);
}

TEST_F(OutRequestTest, AFailingStatementLeavesNothingAndTheScreenOpen) {
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PA", "1001", "1");
  typeLine(2, "PA", "1008", "1");
  // The state before the save is noted so that the checks at the end compare with it and do not
  // depend on what the test data already holds for this visit.
  const QVariant slip = scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip");
  const QString requests = "SELECT COUNT(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '56002B'";
  const QString bills = "SELECT COUNT(*) FROM BILLING..tbBillDailyBill WHERE IdNum = '56002B'";
  const int requestsBefore = scalar(requests).toInt(), billsBefore = scalar(bills).toInt();
  // Replaces the billing procedure with one that passes every call on to the original except the
  // one for item 1008, found in the fifth argument. The failure thus comes after exam 1001 has
  // been billed, which is the case that needs a full rollback. The lambda may name failing inside
  // its own initialiser because it runs only later, during the save.
  db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmoaddbill", [&](db::Connection& conn, const db::Args& a) -> db::Recordset {
    if (a.text(4).trimmed() == QLatin1String("1008")) throw db::DbError("billing is closed");
    return failing.original()(conn, a);
  });
  // The database error's own text is added to the message, so the user reads the cause.
  ui::script().expectMsgBox("Data Not Successfully Saved! billing is closed", "Message", ui::vbOK, ui::vbCritical);
  f.cmdSave->click();
  // The screen stays open with its lines, so the entry can be saved again without retyping.
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(cell(2, Code), "1008");
  EXPECT_EQ(scalar(requests).toInt(), requestsBefore);
  EXPECT_EQ(scalar(bills).toInt(), billsBefore) << "the first exam's bill went with the rest";
  EXPECT_EQ(scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"), slip) << "the slip number is given back";
}

TEST_F(OutRequestTest, PrintShowsTheSlipAndClosing) {
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PA", "1001", "1");
  // Filled in when the viewer opens during the click, so it must live until the checks below. The
  // script expects the saved message first and the viewer after it.
  testsupport::ShownReport shown;
  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : C1050PA", "Message", ui::vbOK);
  testsupport::expectReportViewer(shown);
  f.cmdSavePrint->click();
  EXPECT_FALSE(f.IsLoaded());
  // Of the report's parameters, number 3 is the slip number and number 4 the visit.
  EXPECT_EQ(shown.params.value(3), "C1050PA");
  EXPECT_EQ(shown.params.value(4), "56002B");
  EXPECT_TRUE(shown.text.contains("Room: OPD")) << "a visit's slip names its room as the screen does";
  EXPECT_TRUE(loginRemarks().endsWith("Click Save and Print; "));
}

// The typed line is given up unsaved, and the login remarks must end with the click and the exit,
// in that order.
TEST_F(OutRequestTest, ClosingWithLinesLogsTheExit) {
  frmOutRequest& f = openVisit("56002B");
  typeLine(1, "PA", "1001", "1");
  f.cmdClose->click();
  EXPECT_TRUE(loginRemarks().endsWith("Click Exit; Exit Out-Patient Request Entry Form; "));
}

// Chosen by either of its requests, a visit's screen brings every item the stations still wait
// for, and the save closes each of them.
TEST_F(OutRequestTest, ANurseRequestBringsEveryPendingItemOfTheVisit) {
  twoPendingNurseRequests();
  // Opened by the later of the two requests on purpose: the lines still come oldest first, with
  // NC-000301 on row 1.
  frmOutRequest& f = openNurseRequest("56002B", "NC-000302");
  ASSERT_TRUE(f.IsLoaded());
  ASSERT_EQ(grid->Rows(), 4) << "both requests' items and the entry row";
  EXPECT_EQ(QStringList({cell(1, Dept), cell(1, Code), cell(1, Qty), cell(1, Amount)}), QStringList({"PA", "1001", "1", "1200.00"}));
  EXPECT_EQ(QStringList({cell(2, Dept), cell(2, Code), cell(2, Qty), cell(2, Amount)}), QStringList({"PA", "1008", "2", "300.00"}));
  // The list runs parallel to the grid's rows, so its first entry, for the heading row, is empty
  // and a line's row number finds its request. The entry row has none yet.
  EXPECT_EQ(f.NurseRequestNums, QStringList({"", "NC-000301", "NC-000302"}));
  EXPECT_EQ(f.txtDoctorID->text(), "D0102") << "the oldest request's doctor";
  // 1200.00 and 300.00; the second amount already covers its two units of 150.
  EXPECT_EQ(f.txtGross->text(), "1,500.00");

  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  ASSERT_FALSE(f.IsLoaded());
  // A NULL joined to a string makes the whole result NULL in SQL Server, hence the isnull calls.
  // NC-000304 is read too, to show that another visit's request keeps its empty status and
  // reference.
  EXPECT_EQ(column("SELECT RequestNum + ' ' + isnull(RecordStatus, '') + ' ' + isnull(ReferenceNum, '') "
                   "FROM STATION..tbNurseCommunicationFile WHERE RequestNum IN ('NC-000301', 'NC-000302', 'NC-000304') "
                   "ORDER BY RequestNum"),
            QStringList({"NC-000301 X C1050PA", "NC-000302 X C1050PA", "NC-000304  "}));
  // Each saved line carries the number of the request it came from, not the one the screen was
  // opened with.
  EXPECT_EQ(column("SELECT ItemID + ' ' + NurseRequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' ORDER BY RequestNum"),
            QStringList({"1001 NC-000301", "1008 NC-000302"}));
}

// Opened from a nurse request, a second line of an item already on the grid is refused all the
// same: the code is emptied and its look-up opens its list, left here.
TEST_F(OutRequestTest, ANurseRequestsScreenRefusesARepeatedItem) {
  twoPendingNurseRequests();
  // The title is null where the box bears the application's own title. The gross is what must
  // still stand after the refusal: 1,500.00 for the two requested items, or 1,675.00 with one
  // supply of 175.00 added.
  struct Case {
    const char* what;
    bool typedBefore;  // the item typed on line 3 first
    const char *dept, *code, *list, *message, *title, *gross;
  };
  const Case cases[] = {
      {"an item of the nurse request", false, "PA", "1001", "frmCodeSearchList", "Item Code does not exist.", "Message", "1,500.00"},
      {"a supply typed twice", true, "CS", "20001", "frmDrugList", "Item not found on file.", nullptr, "1,675.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The requests are inserted once for both passes; neither pass saves, so they are still
    // pending when the screen opens again.
    openNurseRequest("56002B", "NC-000301");
    // The two requested items fill rows 1 and 2. The repeated item is tried on row 3, or on row 4
    // when the supply has first been typed on row 3.
    const int row = c.typedBefore ? 4 : 3;
    if (c.typedBefore) typeLine(3, QLatin1String(c.dept), QLatin1String(c.code), "1");
    at(row, Dept);
    enter(QLatin1String(c.dept));
    // One Enter on the code sets off all three in this order: the refusal, the look-up list for
    // the emptied code, and the message after the list is cancelled. All of them must be queued
    // before the key is sent.
    ui::script().expectMsgBox("You have already entered that item.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    ui::script().expectModal(QLatin1String(c.list), [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
    ui::script().expectMsgBox(QLatin1String(c.message), c.title ? QString::fromLatin1(c.title) : ui::AppTitle(), ui::vbOK);
    at(row, Code);
    enter(QLatin1String(c.code));
    EXPECT_TRUE(cell(row, Code).isEmpty());
    EXPECT_TRUE(cell(row, Amount).isEmpty());
    EXPECT_EQ(screen->txtGross->text(), QLatin1String(c.gross)) << "charged once";
    screen->Unload();
  }
}

// An "MD" line is a doctor's fee: its code is looked for among the doctors only, and the bill
// line carries the doctor's code.
TEST_F(OutRequestTest, AnMdLineIsADoctorsFeeOnly) {
  // Tries a code that only the department's exams know, then a real doctor, on the same line.
  frmOutRequest& f = openVisit("56002B");
  at(1, Dept);
  enter("MD");
  // The department's MD exam code is no doctor: the doctor list opens on it, and is left.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
    auto& list = static_cast<ComponentListWindow&>(w);
    EXPECT_EQ(list.txtSearch->text(), "MD01");
    list.cmdCancel->click();
  });
  ui::script().expectMsgBox("Invalid Doctor!", "Invalid Code", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  at(1, Code);
  enter("MD01");
  // Checks that the exam with this code was not taken in place of a doctor.
  EXPECT_NE(cell(1, Desc), "PULMONARY FUNCTION READING (PHYSICIAN)");
  EXPECT_TRUE(cell(1, Amount).isEmpty());

  at(1, Code);
  enter("D0101");
  // A doctor's code typed directly starts at price 0 and quantity 1, so the amount stays 0.00
  // until a fee is entered.
  EXPECT_EQ(QStringList({cell(1, Dept), cell(1, Code), cell(1, Price), cell(1, Qty), cell(1, Amount)}),
            QStringList({"MD", "D0101", "0", "1", "0.00"}));
  at(1, Price);
  enter("1500");
  at(1, Qty);
  enter("1");
  EXPECT_EQ(cell(1, Amount), "1500.00");
  ui::script().expectMsgBox("Data Successfully Saved! ChargeSlip No. : C1050PA", "Message", ui::vbOK);
  f.cmdSave->click();
  ASSERT_FALSE(f.IsLoaded());
  // The inner cast to int drops the decimals, so 1500.00 reads as 1500.
  EXPECT_EQ(column("SELECT RevenueID + '/' + ItemID + ' ' + CAST(CAST(Amount AS int) AS varchar) FROM BILLING..tbBillDailyBill "
                   "WHERE RefNum = 'C1050PA'"),
            QStringList({"MD/D0101 1500"}));
  EXPECT_EQ(column("SELECT RevenueID + '/' + ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA'"),
            QStringList({"MD/D0101"}));
}

// "MD" typed as the code of an exam line names a doctor and goes on to the Type (under the
// surcharge boxes the Type is theirs, so on to the price); the line shows no price or amount until
// the doctor's fee is typed.
TEST_F(OutRequestTest, MdTypedAsAnExamCodeNamesTheDoctorAndWaitsForTheFee) {
  // The two passes share one database, so the second finds the first one's bill line as well; that
  // is why the last check expects two rows when boxes is true.
  for (const bool boxes : {false, true}) {
    SCOPED_TRACE(boxes ? "surcharge boxes" : "no boxes");
    gIsMarkup = boxes;
    frmOutRequest& f = openVisit("56002B");
    at(1, Dept);
    enter("PA");
    // The list does not filter by itself when the text is set from code here, so the handler calls
    // Refresh() before it selects the doctor.
    ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
      auto& list = static_cast<ComponentListWindow&>(w);
      EXPECT_TRUE(list.txtSearch->text().isEmpty()) << "the doctor list opens unfiltered";
      list.txtSearch->setText("D0103");
      list.Refresh();
      list.cmdSelect->click();
    });
    // Lower case works as well. The line's department changes from PA to MD along with the code,
    // and the price stays empty, unlike the 0 a directly typed doctor's code gets.
    enter("md");
    EXPECT_EQ(QStringList({cell(1, Dept), cell(1, Code), cell(1, Price), cell(1, Qty), cell(1, Amount)}),
              QStringList({"MD", "D0103", "", "1", ""}));
    // The point holds the row as x and the column as y.
    EXPECT_EQ(cursor(), QPoint(1, boxes ? Price : Type));
    // The form's timer handler is called directly instead of waiting for it; its pass over the
    // line must not turn the missing fee into an amount.
    f.Timer1_Timer();
    EXPECT_TRUE(cell(1, Amount).isEmpty()) << "nothing charged before the fee";
    // Saved now, the line is refused by name, for its fee; by either save button.
    for (QPushButton* button : {f.cmdSave, f.cmdSavePrint}) {
      ui::script().expectMsgBox("Line 1 (D0103): the doctor's fee is missing. Please enter the fee as the line's price.", "Message",
                                ui::vbOK, ui::vbOKOnly | ui::vbInformation);
      button->click();
      ASSERT_TRUE(f.IsLoaded());
    }

    at(1, Price);
    // The fee is the price of one unit: 800.00 for quantity 1, then 1600.00 when the quantity
    // becomes 2.
    enter("800");
    EXPECT_EQ(cell(1, Amount), "800.00");
    at(1, Qty);
    enter("2");
    EXPECT_EQ(cell(1, Amount), "1600.00");
    // Only the beginning is compared, as each pass saves under a different slip number.
    ui::script().expectMsgBoxPrefix("Data Successfully Saved! ChargeSlip No. : ", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_EQ(column("SELECT RevenueID + '/' + ItemID + ' ' + CAST(CAST(Amount AS int) AS varchar) FROM BILLING..tbBillDailyBill "
                     "WHERE IdNum = '56002B' AND RevenueID = 'MD' ORDER BY TransID"),
              boxes ? QStringList({"MD/D0103 1600", "MD/D0103 1600"}) : QStringList({"MD/D0103 1600"}));
  }
  gIsMarkup = false;
}

// A medicine refused for want of stock leaves its code on the line, nothing else.
TEST_F(OutRequestTest, AMedicineWithoutStockKeepsItsCode) {
  // The refusal is expected with this setting on, whatever its name suggests.
  gAllowZeroOnHand = true;
  openVisit("56002B");
  at(1, Dept);
  enter("PH");
  ui::script().expectMsgBox("SOLU-CORTEF 100MG VIAL has no stocks left. The system can't process the specified item.", ui::AppTitle(),
                            ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  enter("10007");
  // The description, price, quantity, amount, column 12 and the base price must all be empty, so
  // no part of the refused item can be charged. Only the code stays, unlike a repeated item, whose
  // code is emptied too.
  EXPECT_EQ(QStringList({cell(1, Code), cell(1, Desc), cell(1, Price), cell(1, Qty), cell(1, Amount), cell(1, 12), cell(1, Base)}),
            QStringList({"10007", "", "", "", "", "", ""}));
}

// The holiday flag is asked again once the workstation's date has moved on.
TEST_F(OutRequestTest, TheHolidayIsAskedAgainOnANewDay) {
  // Takes Christmas of the current year, so the test does not depend on when it is run.
  const QDate christmas(clk::serverNow().date().year(), 12, 25);
  clk::setServerNow(QDateTime(christmas.addDays(-1), QTime(23, 0)));
  clk::setWorkstationNow(QDateTime(christmas.addDays(-1), QTime(23, 0)));
  // Stores the answer for the eve, which is no holiday. The test never calls this check again, so
  // the flag can only change if the screen asks anew after both clocks have moved to the next day.
  modMain::Check_HolidayToday();
  ASSERT_FALSE(gIsHolidayToday);
  clk::setServerNow(QDateTime(christmas, QTime(9, 0)));
  clk::setWorkstationNow(QDateTime(christmas, QTime(9, 0)));
  gHolidayRate = 30;
  openVisit("56002B");
  typeLine(1, "PA", "1008", "1");
  // 150 times 1.30 is 195. The base price keeps the 150.00, so the surcharge can be worked out
  // again without being added twice.
  EXPECT_EQ(cell(1, Price), "195.00") << "150 with the holiday's 30 percent";
  EXPECT_EQ(cell(1, Base), "150.00");
}

}  // namespace
