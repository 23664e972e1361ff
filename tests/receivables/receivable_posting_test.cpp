// Saving and printing late charges from the receivable request screen: the rows each line kind
// writes for an admission and for a visit, an MD line's exam at its rate, the slip from the
// department's counter, the refusals before anything is written, a failure at any statement
// leaving nothing, and the printed slip.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "platform/db/registry.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "receivables/frmReceivableRequest.h"
#include "support/app_fixture.h"
#include "support/charge_edit_script.h"
#include "support/report_capture.h"
#include "support/test_database.h"

namespace {

// A grid line as the screen hands it to the posting unit.
posting::Line gridLine(int row, const QString& dept, const QString& code, const QString& description, const QString& type,
                       const QString& quantity, const QString& amount) {
  posting::Line line;
  line.row = row;
  line.dept = dept;
  line.code = code;
  line.description = description;
  line.type = type;
  line.quantity = quantity;
  line.amount = amount;
  return line;
}

enum Col { Dept = 1, Code = 2, Desc = 3, Type = 4, Price = 5, Qty = 6, Amount = 7 };

class ReceivablePostingTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A visit's exam is priced (RateA) only under this switch; the lines are typed and priced.
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE Clinical_area..tbHospitalInfo SET AllowHMOSocializedPricing = 1");
    savedSocialized = gAllowHMOSocializedPricing;
  }
  void TearDown() override {
    if (screen && screen->IsLoaded()) screen->Unload();
    gAllowHMOSocializedPricing = savedSocialized;
    gIsHolidayToday = false;
    AppTest::TearDown();
  }

  frmReceivableRequest& open(const QString& idNum, const QString& type) {
    ui::Form& f = *ui::formByName(QStringLiteral("frmReceivableRequest"));
    f.setProperty("IdNumber", idNum);
    f.setProperty("PType", type);
    f.Show();
    screen = &ui::form<frmReceivableRequest>();
    grid = screen->grdInput;
    screen->txtDoctorID->setText(QStringLiteral("D0101"));
    return *screen;
  }
  // A line typed through the grid as its user types it, each cell left by Enter; a doctor's fee is
  // typed as the line's price.
  void put(int row, const QString& dept, const QString& code, const QString& qty) {
    if (grid->Rows() <= row) grid->setRows(row + 1);
    using testsupport::edit;
    keys().play({edit(row, Dept, dept), edit(row, Code, code)});
    if (dept == QLatin1String("MD")) keys().play(edit(row, Price, QStringLiteral("900")));
    keys().play(edit(row, Qty, qty));
  }
  // A line's cells set behind the grid's back, for the refusals of the posting gate.
  void putCells(int row, const QString& dept, const QString& code, const QString& qty, const QString& amount) {
    if (grid->Rows() <= row) grid->setRows(row + 1);
    grid->setTextMatrix(row, Dept, dept);
    grid->setTextMatrix(row, Code, code);
    grid->setTextMatrix(row, Desc, code + QStringLiteral(" typed"));
    grid->setTextMatrix(row, Type, QStringLiteral("ROUTINE"));
    grid->setTextMatrix(row, Qty, qty);
    grid->setTextMatrix(row, Amount, amount);
    screen->cmdSave->setEnabled(true);
    screen->cmdSavePrint->setEnabled(true);
  }
  // The screen has no surcharge boxes: only cell edits and Save are played on it.
  testsupport::ChargeScreen keys() const { return {grid, nullptr, nullptr, nullptr, nullptr, screen->cmdSave, Desc}; }
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  int counter(const char* name) const {
    return scalar(QStringLiteral("SELECT %1 FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'").arg(QLatin1String(name))).toInt();
  }
  QString nextSlip() const { return QStringLiteral("C%1PA").arg(slipCounter()); }
  int slipCounter() const { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(); }
  int rowsOf(const QString& idNum) const {
    int n = 0;
    for (const char* table : {"CLINICAL_AREA..tbPulmoMaster", "BILLING..tbBillDailyBill", "STATION..tbNurseLogBook", "INVENTORY..tbInvStockCard"})
      n += scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdNum = '%2'").arg(QLatin1String(table), idNum)).toInt();
    return n;
  }
  void expectSaved(const QString& slip) {
    ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  " + slip, "Message", ui::vbOK);
  }

  frmReceivableRequest* screen = nullptr;
  ui::ChargeGrid* grid = nullptr;
  bool savedSocialized = false;
};

// Each line kind, for an admission and for a visit: the request row's department, status flag and
// patient kind, and which of bill, nurse log book and stock card it writes.
TEST_F(ReceivablePostingTest, EachLineKindWritesItsRows) {
  const struct {
    const char* type;
    const char* id;
    const char* dept;
    const char* code;
    const char* classFlag;
    const char* bill;  // "" none, else the bill's kind letter
    int nurse, stock;
  } cases[] = {
      {"I", "240110", "PA", "1001", "0", "D", 1, 0},  {"O", "56008B", "PA", "1002", "0", "D", 1, 0},
      {"I", "240110", "MD", "D0102", "1", "P", 0, 0}, {"O", "56008B", "MD", "D0102", "1", "P", 0, 0},
      {"I", "240110", "OX", "OX02", "", "", 0, 1},    {"O", "56008B", "OX", "OX02", "1", "", 0, 1},
      {"I", "240110", "EQ", "EQ01", "1", "", 0, 1},   {"O", "56008B", "EQ", "EQ01", "1", "", 0, 1},
      {"I", "240110", "PH", "10001", "1", "", 0, 1},  {"O", "56008B", "PH", "10001", "1", "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.dept);
    frmReceivableRequest& f = open(QLatin1String(c.id), QLatin1String(c.type));
    ASSERT_TRUE(f.IsLoaded());
    put(1, QLatin1String(c.dept), QLatin1String(c.code), "1");
    const QString slip = nextSlip();
    expectSaved(slip);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
    const QString where = QStringLiteral(" WHERE RefNum = '%1'").arg(slip);
    EXPECT_EQ(column("SELECT PatientType + '|' + RevenueID + '|' + ItemID + '|' + ClassFlag FROM CLINICAL_AREA..tbPulmoMaster" + where),
              QStringList({QStringLiteral("%1|%2|%3|%4").arg(c.type, c.dept, c.code, c.classFlag)}));
    EXPECT_EQ(column("SELECT PatientType + '|' + DrCr FROM BILLING..tbBillDailyBill" + where),
              *c.bill ? QStringList({QStringLiteral("%1|%2").arg(c.type, c.bill)}) : QStringList());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE PatientType = '" + QLatin1String(c.type) + "' AND ReferenceNum = '" +
                     slip + "'")
                  .toInt(),
              c.nurse);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM INVENTORY..tbInvStockCard" + where).toInt(), c.stock);
    EXPECT_EQ(column("SELECT Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'IPD SAVE REQUEST " + QLatin1String(c.id) + "'")
                  .isEmpty(),
              false);
  }
}

// A visit's line without a department is the department's exam for the nurse log book and the
// bill (status "P"); its request row keeps the empty department. An admission has no such rule.
TEST_F(ReceivablePostingTest, AVisitsLineWithoutADepartment) {
  for (const char* type : {"O", "I"}) {
    SCOPED_TRACE(type);
    const bool visit = QLatin1String(type) == QLatin1String("O");
    frmReceivableRequest& f = open(visit ? "56008B" : "240110", QLatin1String(type));
    std::vector<posting::Line> lines(1);
    lines[0] = gridLine(1, QString(), "1001", "CHEST X-RAY", "ROUTINE", "1", "700");
    const posting::Request request = f.PostingRequest();
    const QString slip = nextSlip();
    expectSaved(slip);
    ASSERT_TRUE(posting::Post(request, lines, "1001").saved);
    const QString where = QStringLiteral(" WHERE RefNum = '%1'").arg(slip);
    EXPECT_EQ(column("SELECT '[' + RevenueID + ']' + ClassFlag FROM CLINICAL_AREA..tbPulmoMaster" + where), QStringList({"[]1"}));
    EXPECT_EQ(column("SELECT RevenueID + '|' + DrCr FROM BILLING..tbBillDailyBill" + where), visit ? QStringList({"PA|P"}) : QStringList());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE ReferenceNum = '" + slip + "'").toInt(), visit ? 1 : 0);
    f.Unload();
  }
}

// The slip number is the department's counter even where the server-made format is set up.
TEST_F(ReceivablePostingTest, TheSlipIsAlwaysTheDepartmentsCounter) {
  gIsForBIR = true;
  const int ipd = counter("IPDSlip"), opd = counter("OPDSlip");
  frmReceivableRequest& f = open("240110", "I");
  put(1, "PA", "1001", "1");
  const int before = slipCounter();
  expectSaved(nextSlip());
  f.cmdSave->click();
  EXPECT_EQ(slipCounter(), before + 1);
  EXPECT_EQ(counter("IPDSlip"), ipd);
  EXPECT_EQ(counter("OPDSlip"), opd);
  gIsForBIR = false;
}

// Refusals before anything is written: the screen stays open with its lines.
TEST_F(ReceivablePostingTest, RefusedLinesWriteNothing) {
  const struct {
    const char* dept;
    const char* code;
    const char* amount;
    const char* message;
    const char* title;
  } cases[] = {
      {"PA", "1001", "0.00", "You cannot post zero amount. Please check your entry.", "Message"},
      {"PA", "1001", "", "Line 1 (1001): the code was not looked up. Please enter the code again.", "Message"},
      {"", "1001", "500", "RevenueID is Missing. Please check your entry.", "Kavdell"},
      {"PA", "", "500", "Code is Missing. Please check your entry.", "Kavdell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    frmReceivableRequest& f = open("240110", "I");
    putCells(1, QLatin1String(c.dept), QLatin1String(c.code), "1", QLatin1String(c.amount));
    const int before = rowsOf("240110"), slip = slipCounter();
    ui::script().expectMsgBox(QLatin1String(c.message), QLatin1String(c.title), ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(rowsOf("240110"), before);
    EXPECT_EQ(slipCounter(), slip);
    f.Unload();
  }
}

// Save holds every line to the charge rule: each row an edit sequence, then what is saved, or the
// refusal naming the line with nothing written. A cell "behind" is set without the grid, as a
// line the look-up never saw.
TEST_F(ReceivablePostingTest, SaveHoldsEveryLineToTheChargeRule) {
  using testsupport::Leave;
  using testsupport::edit;
  using testsupport::save;
  const auto exam = [](const QString& dept, const QString& code, const QString& qty, Leave leave) {
    return std::vector<testsupport::Step>{edit(1, Dept, dept), edit(1, Code, code), edit(1, Qty, qty, leave)};
  };
  // The refusals come first and each saved line is another item: a second charge of an exam the
  // same day would warn first.
  const struct {
    std::vector<testsupport::Step> steps;
    int behindCol;
    const char* behind;
    const char* refusal;  // "" saved; %1 the rule's amount
    const char* quantity;
  } cases[] = {
      {exam("PA", "1001", "1", Leave::Enter), Code, "1002", "Line 1 (1002): the code was not looked up. Please enter the code again.", ""},
      {exam("PA", "1001", "1", Leave::Enter), Qty, "0", "Line 1 (1001): the quantity is missing. Please enter the quantity.", ""},
      {exam("PA", "1001", "1", Leave::Enter), Qty, "", "Line 1 (1001): the quantity is missing. Please enter the quantity.", ""},
      {exam("PA", "1001", "2", Leave::Enter), Amount, "1.00", "Line 1 (1001): the amount should be %1. Please check your entry.", ""},
      // A part of a unit below a half counts none: the line comes to 0.00.
      {exam("PA", "1001", "0.3", Leave::Enter), 0, "", "You cannot post zero amount. Please check your entry.", ""},
      {exam("PA", "1002", "1.4", Leave::Tab), 0, "", "", "1"},
      {exam("PA", "1003", "2.5", Leave::Enter), 0, "", "", "2"},
      {exam("PA", "1001", "3", Leave::Enter), 0, "", "", "3"},
      {exam("PH", "10001", "3", Leave::Click), 0, "", "", "3"},
      {exam("EQ", "EQ01", "2", Leave::Tab), 0, "", "", "2"},
      {exam("OX", "OX02", "2", Leave::Open), 0, "", "", "2"},
      {{edit(1, Dept, "MD"), edit(1, Code, "D0102"), edit(1, Price, "900", Leave::Click), edit(1, Qty, "2", Leave::Arrow)}, 0, "", "", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.refusal) + c.behind);
    frmReceivableRequest& f = open("240110", "I");
    const testsupport::ChargeScreen screenKeys = keys();
    screenKeys.play(c.steps);
    const QString rule = QString::number(grid->TextMatrix(1, Qty).toDouble() * grid->TextMatrix(1, Price).toDouble(), 'f', 2);
    if (c.behindCol) grid->setTextMatrix(1, c.behindCol, QLatin1String(c.behind));
    const int before = rowsOf("240110"), counterBefore = slipCounter();
    if (*c.refusal) {
      ui::script().expectMsgBox(QString::fromLatin1(c.refusal).replace("%1", rule), "Message", ui::vbOK);
      screenKeys.play(save());
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_EQ(rowsOf("240110"), before);
      EXPECT_EQ(slipCounter(), counterBefore);
      f.Unload();
      continue;
    }
    const QString slip = nextSlip();
    expectSaved(slip);
    screenKeys.play(save());
    EXPECT_FALSE(f.IsLoaded());
    const QString where = " FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "'";
    EXPECT_EQ(scalar("SELECT COUNT(*)" + where).toInt(), 1);
    EXPECT_EQ(scalar("SELECT Quantity" + where).toDouble(), QString::fromLatin1(c.quantity).toDouble());
    EXPECT_EQ(QString::number(scalar("SELECT Amount" + where).toDouble(), 'f', 2), rule);
  }
}

// A doctor's-fee line takes the department's exam by its code: rate A, or rate F for a special
// admission, the rate as price and amount, saved as the MD request and bill rows. The same exam a
// second time (typed in small letters) and a code that is neither an exam nor a doctor (the doctor
// listing left) are refused. Each case is another patient: the same exam twice a day would warn.
TEST_F(ReceivablePostingTest, AnMdLineTakesTheExamOfItsCodeAtItsRate) {
  using testsupport::edit;
  using testsupport::pick;
  using testsupport::says;
  using testsupport::Step;
  const std::vector<Step> md01 = {edit(1, Dept, "MD"), edit(1, Code, "MD01")};
  const struct {
    const char* name;
    const char* idNum;
    bool special;
    std::vector<Step> steps;
    int row;             // the line looked at, then taken away when it is not line 1
    QStringList line;    // its department, code, price, quantity, amount
    const char* saved;   // the amount saved for MD01; "" nothing to save
    const char* gross;
  } cases[] = {
      {"rate A", "240110", false, md01, 1, {"MD", "MD01", "1000.00", "1", "1000.00"}, "1000.00", "1,000.00"},
      {"rate F for a special admission", "240120", true, md01, 1, {"MD", "MD01", "800.00", "1", "800.00"}, "800.00", "800.00"},
      {"Exam already selected.", "240122", false,
       md01 + std::vector<Step>{edit(2, Dept, "MD"), says("Exam already selected.", "Assessment"), says("Invalid Code.", ui::AppTitle()),
                                edit(2, Code, "md01")},
       2, {"MD", "", "", "", ""}, "1000.00", "1,000.00"},
      {"Invalid Code.", "240110", false,
       {edit(1, Dept, "MD"), pick(""), says("Invalid Doctor!", "Invalid Code"), says("Invalid Code.", ui::AppTitle()), edit(1, Code, "ZZZ")},
       1, {"MD", "ZZZ", "", "", ""}, "", "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::OwnerConnection(*gConn)->Execute(
        QStringLiteral("UPDATE PATIENT_DATA..tbPatient2 SET AdmissionTypeID = %1 WHERE IdNum = '%2'")
            .arg(c.special ? QStringLiteral("'9'") : QStringLiteral("NULL"), QLatin1String(c.idNum)));
    frmReceivableRequest& f = open(QLatin1String(c.idNum), "I");
    ASSERT_TRUE(f.IsLoaded());
    keys().play(c.steps);
    EXPECT_EQ(QStringList({grid->TextMatrix(c.row, Dept), grid->TextMatrix(c.row, Code), grid->TextMatrix(c.row, Price),
                           grid->TextMatrix(c.row, Qty), grid->TextMatrix(c.row, Amount)}),
              c.line);
    EXPECT_EQ(f.txtGross->text(), QLatin1String(c.gross));
    if (!*c.saved) {
      EXPECT_TRUE(grid->TextMatrix(c.row, Desc) != "PULMONARY FUNCTION READING (PHYSICIAN)");
      f.Unload();
      continue;
    }
    EXPECT_EQ(grid->TextMatrix(1, Desc), "PULMONARY FUNCTION READING (PHYSICIAN)");
    if (c.row > 1) {
      grid->setRow(c.row);
      QTest::keyClick(grid, Qt::Key_F3);
    }
    const QString slip = nextSlip();
    expectSaved(slip);
    f.cmdSave->click();
    ASSERT_FALSE(f.IsLoaded());
    const QString where = QStringLiteral(" WHERE RefNum = '%1'").arg(slip);
    EXPECT_EQ(column("SELECT RevenueID + '|' + ItemID FROM CLINICAL_AREA..tbPulmoMaster" + where), QStringList({"MD|MD01"}));
    EXPECT_EQ(scalar("SELECT Quantity FROM CLINICAL_AREA..tbPulmoMaster" + where).toDouble(), 1);
    EXPECT_EQ(column("SELECT RevenueID + '|' + ItemID + '|' + DrCr FROM BILLING..tbBillDailyBill" + where), QStringList({"MD|MD01|P"}));
    for (const char* table : {"CLINICAL_AREA..tbPulmoMaster", "BILLING..tbBillDailyBill"})
      EXPECT_EQ(QString::number(scalar(QStringLiteral("SELECT Amount FROM %1").arg(QLatin1String(table)) + where).toDouble(), 'f', 2),
                QLatin1String(c.saved))
          << table;
  }
}

TEST_F(ReceivablePostingTest, AnEmptyGridAndAMissingDoctorAreRefused) {
  frmReceivableRequest& f = open("240110", "I");
  const int slip = slipCounter();
  f.cmdSavePrint->setEnabled(true);  // a line typed and taken away again
  ui::script().expectMsgBox("Item is Missing. Please check your entry.", "Kavdell", ui::vbOK);
  f.cmdSavePrint->click();
  EXPECT_TRUE(f.IsLoaded());
  put(1, "PA", "1001", "1");
  f.txtDoctorID->clear();
  f.txtDoctor->clear();
  ui::script().expectMsgBox("Incomplete Data. Enter requesting doctor.", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(slipCounter(), slip);
}

TEST_F(ReceivablePostingTest, ARefusedGateKeepsTheScreenOpen) {
  gIsAllowValidate = true;
  frmReceivableRequest& f = open("240110", "I");
  put(1, "PA", "1001", "1");
  const int before = rowsOf("240110"), slip = slipCounter();
  ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& v) { v.Unload(); });
  f.cmdSave->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(rowsOf("240110"), before);
  EXPECT_EQ(slipCounter(), slip);
  gIsAllowValidate = false;
}

// Blank rows between lines are skipped, not the end of the posting.
TEST_F(ReceivablePostingTest, BlankRowsBetweenLinesAreSkipped) {
  frmReceivableRequest& f = open("240110", "I");
  put(1, "PA", "1001", "1");
  put(3, "PH", "10001", "2");
  const QString slip = nextSlip();
  expectSaved(slip);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
            QStringList({"1001", "10001"}));
}

// A failure at any statement leaves nothing, the counters included, and the screen open.
TEST_F(ReceivablePostingTest, AFailureAtAnyStatementLeavesNothing) {
  const struct {
    const char* db;
    const char* procedure;
    const char* type;
  } cases[] = {
      {"CLINICAL_AREA", "sp_pulmoaddrequest", "I"},   {"CLINICAL_AREA", "sp_pulmoaddnurselogbook", "I"},
      {"CLINICAL_AREA", "sp_pulmoaddbill", "O"},      {"CLINICAL_AREA", "sp_getPulmoFormtype", "O"},
      {"BUILD_FILE", "spBuild_LogUserUpdate", "I"},   {"CLINICAL_AREA", "sp_pulmoincrequestnum", "O"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    const bool visit = QLatin1String(c.type) == QLatin1String("O");
    const QString id = visit ? "56008B" : "240110";
    frmReceivableRequest& f = open(id, QLatin1String(c.type));
    put(1, "PH", "10001", "1");
    put(2, "PA", "1001", "1");
    put(3, "MD", "D0102", "1");
    const QString desc1 = grid->TextMatrix(1, Desc), desc2 = grid->TextMatrix(2, Desc);
    const int before = rowsOf(id), slip = slipCounter();
    const int requests = scalar("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").toInt();
    db::ProcedureOverride failing(QLatin1String(c.db), QLatin1String(c.procedure),
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("server gone"); });
    ui::script().expectMsgBox("Data Not Successfully Saved! server gone", "Message", ui::vbOK, ui::vbCritical);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(grid->TextMatrix(2, Code), "1001");
    // The lines still read as the user entered them: no department's name stands in for them.
    EXPECT_EQ(grid->TextMatrix(1, Desc), desc1);
    EXPECT_EQ(grid->TextMatrix(2, Desc), desc2);
    EXPECT_EQ(rowsOf(id), before);
    EXPECT_EQ(slipCounter(), slip);
    EXPECT_EQ(scalar("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").toInt(), requests);
    f.Unload();
  }
}

// A save's exam form type is its own opening's: the next patient's medicine line does not carry it.
TEST_F(ReceivablePostingTest, EachOpeningStartsWithoutTheLastSavesFormType) {
  frmReceivableRequest& f = open("240110", "I");
  put(1, "PA", "1001", "1");
  expectSaved(nextSlip());
  f.cmdSave->click();
  ASSERT_EQ(column("SELECT FormType FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '240110' AND ItemID = '1001'"), QStringList({"A"}));
  if (f.IsLoaded()) f.Unload();

  open("56008B", "O");
  put(1, "PH", "10001", "1");
  expectSaved(nextSlip());
  screen->cmdSave->click();
  EXPECT_EQ(column("SELECT isnull(FormType, '') FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '56008B' AND ItemID = '10001'"),
            QStringList({""}));
}

// Each visit's exam bill carries its own line's holiday price, 0 for a line not surcharged.
TEST_F(ReceivablePostingTest, EachVisitBillCarriesItsOwnHolidayPrice) {
  frmReceivableRequest& f = open("56008B", "O");
  std::vector<posting::Line> lines(3);
  lines[0] = gridLine(1, "PA", "1001", "X", "ROUTINE", "1", "1300");
  lines[0].holidayPrice = 1300;
  lines[1] = gridLine(2, "PA", "1008", "Y", "ROUTINE", "1", "150");
  lines[2] = gridLine(3, "PA", "1002", "Z", "ROUTINE", "1", "1950");
  lines[2].holidayPrice = 1950;
  const QString slip = nextSlip();
  expectSaved(slip);
  ASSERT_TRUE(posting::Post(f.PostingRequest(), lines, "1001").saved);
  EXPECT_EQ(column("SELECT ItemID + '|' + CAST(Markup AS varchar) FROM BILLING..tbBillDailyBill WHERE RefNum = '" + slip + "' ORDER BY ItemID"),
            QStringList({"1001|1300", "1002|1950", "1008|0"}));
}

// The printed slip: the department's name as the description, no copy label, the screen closes.
TEST_F(ReceivablePostingTest, SaveAndPrintShowsTheSlipWithItsLines) {
  frmReceivableRequest& f = open("240110", "I");
  put(1, "PA", "1001", "1");
  put(2, "MD", "D0102", "1");
  const QString typed = grid->TextMatrix(1, Desc);
  const QString slip = nextSlip();
  testsupport::ShownReport shown;
  expectSaved(slip);
  testsupport::expectReportViewer(shown);
  f.cmdSavePrint->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(shown.params.value(6), "") << "no copy label";
  EXPECT_EQ(shown.params.value(3), slip);
  EXPECT_EQ(shown.params.value(4), "240110");
  EXPECT_EQ(column("SELECT Code FROM CLINICAL_AREA..tbPulmoChargeSlip ORDER BY Code"), QStringList({"1001", "D0102"}));
  EXPECT_FALSE(column("SELECT Description FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Code = '1001'").contains(typed))
      << "the department's name replaces the typed description";
}

// The screen's surcharge boxes have no action: each line saves the Type its user chose and its
// amount without a surcharge, a typed amount and a doctor's fee as typed, an exam a holiday
// priced at that price.
TEST_F(ReceivablePostingTest, EachLineSavesTheTypeItsUserChose) {
  using testsupport::edit;
  for (const bool holiday : {false, true}) {
    SCOPED_TRACE(holiday ? "a holiday" : "a working day");
    gIsHolidayToday = holiday;
    gHolidayRate = 30;
    // Each round starts on a patient charged nothing today.
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbBillDailyBill");
    frmReceivableRequest& f = open("240110", "I");
    keys().play({edit(1, Dept, "PA"), edit(1, Code, "1001"), edit(1, Type, "S"), edit(1, Qty, "2"),
                 edit(2, Dept, "PA"), edit(2, Code, "1015"), edit(2, Type, "R"), edit(2, Qty, "2"), edit(2, Amount, "450"),
                 edit(3, Dept, "MD"), edit(3, Code, "D0102"), edit(3, Type, "S"), edit(3, Price, "900"), edit(3, Qty, "1")});
    const double abg = grid->TextMatrix(1, Price).toDouble();
    const double base = grid->TextMatrix(1, 13).toDouble();
    ASSERT_GT(base, 0);
    EXPECT_EQ(QString::number(abg, 'f', 2), QString::number(holiday ? base * 1.3 : base, 'f', 2));
    const QString slip = nextSlip();
    expectSaved(slip);
    keys().play(testsupport::save());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(column("SELECT ItemID + ' ' + CAST(Quantity AS varchar) + ' ' + CAST(Amount AS varchar) + ' ' + Stat "
                     "FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
              QStringList({"1001 2 " + QString::number(2 * abg, 'f', 2) + " Y", "1015 2 450.00 N", "D0102 1 900.00 Y"}));
    gIsHolidayToday = false;
  }
}

}  // namespace
