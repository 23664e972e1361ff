// A request save writes exactly the rows each line calls for, in one transaction: request rows,
// bills, nurse rows, stock-card movements, audit and user-update log, counters. Any failure
// leaves nothing behind.
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/frmTransaction_UserValidation.h"
#include "core/modGlobals_lookups.h"
#include "core/validation_globals.h"
#include "platform/db/registry.h"
#include "request_posting/posting_fixture.h"
#include "support/refused_inserts.h"
#include "support/test_database.h"

namespace {

using postingtest::line;

// Drives posting::Post against the demo database and reads back with SQL what it wrote. A test
// builds grid lines, usually has CheckRevenues complete them in place, queues the message box it
// expects, posts, and compares the returned Outcome with the rows and counters. The queueing must
// come before the post, because the box is raised inside it. The tests share gConn and the
// switches gIsForBIR and gIsAllowValidate, which the base fixture turns off again after each test.
// The expected numbers follow from the demo counters: slip 1050, request 30044, in-patient slip
// 120.
class RequestPostingTest : public postingtest::PostingTest {};

// CheckRevenues works on the vector in place and overwrites the description typed in the grid with
// the revenue's own: the line typed as VENTOLIN 2.5MG/2.5ML NEBULE comes out as PHARMACY. Tests
// that post afterwards therefore see the revenue's text in the log book.
TEST_F(RequestPostingTest, RevenueCheckDescribesEachLineFromItsRevenueCode) {
  std::vector<posting::Line> lines = everyKind();
  posting::CheckRevenues(lines);
  struct Expected {
    const char *dept, *description, *withItems, *location, *inventory;
  };
  // Matched to everyKind() by index, and the loop below is bounded by the lines, so a line added
  // there needs an entry here at the same position. MD shows that withItems "Y" alone does not
  // make a stock line: its location and inventory code stay empty, while PH, OX and CS get both.
  const Expected expected[] = {
      {"PH", "PHARMACY", "Y", "20", "PH"},
      {"PA", "PULMONARY / RESPIRATORY THERAPY", "N", "", ""},
      {"MD", "PROFESSIONAL FEE", "Y", "", ""},
      {"", "", "", "", ""},  // the empty row is not looked at
      {"OX", "OXYGEN", "Y", "21", "OX"},
      {"CS", "CENTRAL SUPPLY", "Y", "21", "CS"},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const posting::Line& l = lines[i];
    // The five fields are compared as one list, so a failure prints the whole line rather than the
    // first field that differs.
    EXPECT_EQ(QStringList({l.dept, l.description, l.withItems, l.locationId, l.inventoryCode}),
              QStringList({expected[i].dept, expected[i].description, expected[i].withItems, expected[i].location, expected[i].inventory}));
  }
  // A code nobody has is told and left as typed; the line still posts with it.
  std::vector<posting::Line> unknown = {line(1, "QQ", "1001", "ABG", "1", "1")};
  // Queued before the call, since CheckRevenues itself raises the box for the unknown code QQ.
  ui::script().expectMsgBox("Item does not exists.", ui::AppTitle(), ui::vbOK);
  posting::CheckRevenues(unknown);
  EXPECT_EQ(unknown[0].dept, "QQ");
  EXPECT_EQ(unknown[0].description, "ABG");
}

// Follows one save of five filled lines through the tables it touches. Each query is narrowed to
// this save's slip or remark text, or compared with a count taken beforehand, because the demo
// database already holds rows of its own.
TEST_F(RequestPostingTest, SaveWritesTheRowsEachLineCallsFor) {
  std::vector<posting::Line> lines = everyKind();
  lines[1].code = QStringLiteral("1004 ");  // the exam's code is sent trimmed
  // Baselines for the differences checked below; the absolute counts depend on the demo data and
  // would tell nothing about this save.
  const int bills = count("SELECT count(*) FROM BILLING..tbBillDailyBill");
  const int logBook = count("SELECT count(*) FROM STATION..tbNurseLogBook");

  const posting::Outcome out = save(request(), lines, "C1050PA");
  ASSERT_TRUE(out.saved) << out.error.toStdString();
  EXPECT_EQ(out.chargeSlipNum, "C1050PA");
  // The grid has six rows, but row 4 is empty and is not counted.
  EXPECT_EQ(out.postedLines, 5);
  EXPECT_EQ(out.examFormType, "B");
  // Level 0 means the save closed the transaction it opened; a level left above zero would put
  // later statements inside it.
  EXPECT_EQ(gConn->TransactionLevel(), 0);

  // One request row per line, numbered in grid order; the form type of the exam carries over to
  // the lines after it, not to the one before.
  EXPECT_EQ(rows("SELECT RequestNum, HospNum, IdNum, ItemID, Amount, DoctorID, PatientType, RefNum, UserID, isnull(NurseRequestNum, '-'), "
                 "isnull(FormType, '-'), Quantity, isnull(ClassFlag, '-'), RevenueID, Stat, isnull(Remarks, '-'), DoctorName, RequestStatus "
                 "FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' ORDER BY RequestNum"),
            QStringList({
                "30044|100231|240101|10001|77|D0101|I|C1050PA|1001|30044|-|2|1|PH|N|-|DR. RAMIREZ, JOSE M.|X",
                "30045|100231|240101|1004|1560|D0101|I|C1050PA|1001|30045|B|1|0|PA|Y|-|DR. RAMIREZ, JOSE M.|X",
                "30046|100231|240101|D0101|3000|D0101|I|C1050PA|1001|30046|B|1|1|MD|N|-|DR. RAMIREZ, JOSE M.|X",
                "30047|100231|240101|OX02|1380|D0101|I|C1050PA|1001|30047|B|1||OX|N|-|DR. RAMIREZ, JOSE M.|X",
                "30048|100231|240101|20001|185|D0101|I|C1050PA|1001|30048|B|1|1|CS|N|-|DR. RAMIREZ, JOSE M.|X",
            }));
  // The request row and the bill further down are both compared with out.postDate, so one date is
  // used for the whole save instead of the clock being read again for each table.
  EXPECT_EQ(gConn->Execute("SELECT TransDate FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = '30044'")["TransDate"].Value().toDateTime(),
            out.postDate);

  // The exam and the doctor's fee are billed; the rest come out of stock.
  EXPECT_EQ(count("SELECT count(*) FROM BILLING..tbBillDailyBill") - bills, 2);
  // The doctor's fee differs from the exam in more than its amount: it carries P for both DrCr and
  // LGRP where the exam has D and H, and its DoctorID and DoctorName are null, shown here as '-'.
  // ItemID holds the doctor's code instead.
  EXPECT_EQ(rows("SELECT PatientType, IdNum, HospNum, RefNum, RevenueID, ItemID, Quantity, Amount, isnull(RoomID, '-'), DrCr, LGRP, "
                 "isnull(Markup, -1), isnull(DoctorID, '-'), isnull(DoctorName, '-'), UserID "
                 "FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA' ORDER BY TransID"),
            QStringList({"I|240101|100231|C1050PA|PA|1004|1|1560|305|D|H|0|D0101|DR. RAMIREZ, JOSE M.|1001",
                         "I|240101|100231|C1050PA|MD|D0101|1|3000|305|P|P|0|-|-|1001"}));
  EXPECT_EQ(gConn->Execute("SELECT TransDate FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA'")["TransDate"].Value().toDateTime(),
            out.postDate);
  // The PH line draws from location 20 and the OX and CS lines from 21, the locations
  // CheckRevenues put on them. Without that check the lines would arrive here with no location.
  EXPECT_EQ(rows("SELECT ItemID, LocationID, RevenueID, StockCardRevenueID, Quantity, Amount, HospNum, IdNum, RoomID "
                 "FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA' ORDER BY StockCardID"),
            QStringList({"10001|20|PH|PH|2|77|100231|240101|305", "OX02|21|OX|OX|1|1380|100231|240101|305",
                         "20001|21|CS|CS|1|185|100231|240101|305"}));
  EXPECT_DOUBLE_EQ(scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = '10001' AND LocationID = '20'").toDouble(), 478);
  // Stock on hand may fall below zero: the oxygen line takes 1 and leaves -1, and the save still
  // succeeds. A shortage is no reason for Post to refuse a charge.
  EXPECT_DOUBLE_EQ(scalar("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = 'OX02' AND LocationID = '21'").toDouble(), -1);

  // The department's own exam opens a log-book entry, with the revenue's description.
  EXPECT_EQ(count("SELECT count(*) FROM STATION..tbNurseLogBook") - logBook, 1);
  // Request number 30045 ties the entry to the exam's request row, the second of the five. The
  // entry is written with status X and a processing user from the start, so it does not count
  // among the open orders that fingerprint() tallies.
  EXPECT_EQ(rows("SELECT RequestNum, HospNum, IdNum, PatientType, RevenueID, DepartmentID, ItemID, Description, Quantity, Amount, RequestBy, "
                 "ProcessBy, RecordStatus, ReferenceNum FROM STATION..tbNurseLogBook WHERE ReferenceNum = 'C1050PA'"),
            QStringList({"30045|100231|240101|I|PA|PA|1004|PULMONARY / RESPIRATORY THERAPY|1|1560|1001|1001|X|C1050PA"}));

  // One audit entry per line, one user-update entry per save.
  EXPECT_EQ(rows("SELECT DeptID, EmployeeCode, Remarks FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Charges%' ORDER BY LogID"),
            QStringList({"PA|1001|Save Charges for Patient: DELA CRUZ,JUAN ( C1050PA - 10001 ) ",
                         "PA|1001|Save Charges for Patient: DELA CRUZ,JUAN ( C1050PA - 1004 ) ",
                         "PA|1001|Save Charges for Patient: DELA CRUZ,JUAN ( C1050PA - D0101 ) ",
                         "PA|1001|Save Charges for Patient: DELA CRUZ,JUAN ( C1050PA - OX02 ) ",
                         "PA|1001|Save Charges for Patient: DELA CRUZ,JUAN ( C1050PA - 20001 ) "}));
  EXPECT_EQ(rows("SELECT UserID, DeptCode, Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'IPD SAVE REQUEST%'"),
            QStringList({"1001|PA|IPD SAVE REQUEST 240101"}));

  // One slip number serves the whole save, so 1050 becomes 1051, while the five lines take 30044
  // to 30048 and leave the request counter at 30049. The in-patient slip counter stays at 120,
  // because it is drawn from only when gIsForBIR is on.
  EXPECT_EQ(count("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"), 1051);
  EXPECT_EQ(count("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"), 30049);
  EXPECT_EQ(count("SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"), 120);
}

// A line counts as empty when its fields hold nothing but blanks, as in row 2 with its spaces. The
// type does not make a line either: line() fills in ROUTINE by default, and both rows are still
// passed over.
TEST_F(RequestPostingTest, AGridWithoutALinePostsNothingAndDrawsNoNumber) {
  const QStringList before = fingerprint();
  const std::vector<posting::Line> empty = {line(1, "", "", "", "", ""), line(2, " ", "", "  ", "", "")};
  // Post is called directly because save() would queue a success message that never comes.
  const posting::Outcome out = posting::Post(request(), empty, "1001");  // no message is expected
  EXPECT_FALSE(out.saved);
  EXPECT_EQ(out.chargeSlipNum, "");
  EXPECT_EQ(fingerprint(), before);
  EXPECT_TRUE(ui::script().messages().isEmpty());
}

TEST_F(RequestPostingTest, AQuantityOrAmountThatCannotBeChargedRefusesTheSaveBeforeAnythingIsWritten) {
  const QStringList before = fingerprint();
  struct Case {
    const char *quantity, *amount, *message;
  };
  // The two limits differ at the bottom: a quantity must be above zero, an amount only not
  // negative. At the top, 2147483648 is one more than the largest signed 32-bit number. Thousands
  // commas are accepted when reading, so "2,147,483,648" fails on range and not on form, whereas
  // exponents such as "1.5e3" are refused as not a number even where the value would fit.
  const Case cases[] = {
      {"", "1560.00", "Data Not Successfully Saved! Line 2 (1001): the quantity \"\" is not a number."},
      {"1", "1,5x0", "Data Not Successfully Saved! Line 2 (1001): the amount \"1,5x0\" is not a number."},
      // A charge is never a credit, and money never wraps round.
      {"-1", "1560.00", "Data Not Successfully Saved! Line 2 (1001): the quantity \"-1\" must be more than zero."},
      {"0", "1560.00", "Data Not Successfully Saved! Line 2 (1001): the quantity \"0\" must be more than zero."},
      {"1", "-1560", "Data Not Successfully Saved! Line 2 (1001): the amount \"-1560\" cannot be negative."},
      {"1", "99999999999999999999", "Data Not Successfully Saved! Line 2 (1001): the amount \"99999999999999999999\" is out of range."},
      // A quantity is bounded as the amount is: past the largest whole count it is refused.
      {"99999999999999999999", "1", "Data Not Successfully Saved! Line 2 (1001): the quantity \"99999999999999999999\" is out of range."},
      {"2147483648", "185.00", "Data Not Successfully Saved! Line 2 (1001): the quantity \"2147483648\" is out of range."},
      {"2,147,483,648", "185.00", "Data Not Successfully Saved! Line 2 (1001): the quantity \"2,147,483,648\" is out of range."},
      {"1", "inf", "Data Not Successfully Saved! Line 2 (1001): the amount \"inf\" is not a number."},
      {"1", "nan", "Data Not Successfully Saved! Line 2 (1001): the amount \"nan\" is not a number."},
      {"1e308", "1560", "Data Not Successfully Saved! Line 2 (1001): the quantity \"1e308\" is not a number."},
      {"1", "1.5e3", "Data Not Successfully Saved! Line 2 (1001): the amount \"1.5e3\" is not a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<posting::Line> lines = {line(1, "PA", "1009", "NEBULIZATION", "1", "250"),
                                        line(2, "PA", "1001", "ABG", c.quantity, c.amount)};
    ui::script().expectMsgBox(c.message, "Message", ui::vbOK, ui::vbCritical);
    const posting::Outcome out = posting::Post(request(), lines, "1001");
    EXPECT_FALSE(out.saved);
    // The fingerprint includes the slip and request counters, so a refused save must not use up a
    // number either.
    EXPECT_EQ(fingerprint(), before);
  }
}

// The slip counter pushed to the largest number its column holds (by hand, with the workstation
// password) stops no save: on both engines (never the server's "integer out of range") it goes back
// by itself to the number after the highest slip issued, which no other slip carries.
TEST_F(RequestPostingTest, ASlipCounterAtItsLargestNumberGoesBackAndTheSaveIsMade) {
  // 64 bits wide, so that the comparison and the additions below cannot overflow whatever number a
  // slip carries.
  qlonglong highest = 0;
  // Picks out the number of slips in the C form only: C1050PA gives 1050, while PAI-0000120 or a
  // cash receipt number such as OR-0099001 does not match and is skipped.
  const QRegularExpression slip(QStringLiteral("^C(\\d+)(PA|R|W)$"));
  // Slip numbers are gathered from the requests, the bills and the CARDIO table as well. A maximum
  // taken from this department's requests alone could be lower than a number already carried
  // elsewhere, and the expected slip would then be wrong.
  for (const char* issued : {"SELECT RefNum FROM CLINICAL_AREA..tbPulmoMaster", "SELECT RefNum FROM BILLING..tbBillDailyBill",
                             "SELECT RefNum FROM CARDIO..tbHrtMaster"})
    for (db::Recordset rs = gConn->Execute(QString::fromLatin1(issued)); !rs.Eof(); rs.MoveNext())
      if (const QRegularExpressionMatch m = slip.match(rs.Fields(0).Text()); m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
  // With no slip found, highest would stay 0 and the test would expect C1PA, a number that says
  // nothing about following the issued ones.
  ASSERT_GT(highest, 0);
  // 2147483647 is the largest signed 32-bit number, so the advance by one that follows each draw
  // has no room left.
  gConn->Execute("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = 2147483647");
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG", "1", "1560.00")};
  const QString expected = QStringLiteral("C%1PA").arg(highest + 1);
  const posting::Outcome out = save(request(), lines, expected);
  ASSERT_TRUE(out.saved) << out.error.toStdString();
  EXPECT_EQ(out.chargeSlipNum, expected);
  // The save has a single line, so a count of exactly 1 also shows that no earlier request had
  // this slip number.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '%1'").arg(expected)), 1);
  // The save takes highest + 1 and leaves the counter on the next free number. If the highest slip
  // issued were C1049PA, this save would get C1050PA and the counter would stand at 1051.
  EXPECT_EQ(count("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"), highest + 2);
}

// Each step of the save fails in turn, after it has written what it writes: nothing of the save
// remains, the failure is told, and the connection is out of its transaction.
TEST_F(RequestPostingTest, AFailureAtAnyStepLeavesNothingBehind) {
  struct Step {
    const char *database, *procedure;
    int failingCall;  // the call of the save that fails (1: the first)
    bool bir;
  };
  // The call counts follow everyKind(): request 4 is the oxygen line, bill 2 is the doctor's fee
  // after the exam, and audit 5 belongs to the last line, so rows of the same save already exist
  // when these fail. spGenerateChargeSlipFormat needs the bir switch, since without it the slip
  // number comes from sp_pulmogetrefnum and the step would not be reached.
  const Step steps[] = {
      {"CLINICAL_AREA", "sp_pulmogetrefnum", 1, false},
      {"CLINICAL_AREA", "sp_pulmoincrefnum", 1, false},
      {"Clinical_Area", "spGenerateChargeSlipFormat", 1, true},
      {"CLINICAL_AREA", "sp_pulmogetrequestnum", 1, false},
      {"CLINICAL_AREA", "sp_pulmoincrequestnum", 1, false},
      {"Clinical_Area", "sp_getPulmoFormtype", 1, false},
      {"CLINICAL_AREA", "sp_pulmoaddrequest", 4, false},
      {"CLINICAL_AREA", "sp_pulmoaddnurselogbook", 1, false},
      {"CLINICAL_AREA", "sp_pulmoaddbill", 2, false},
      {"Clinical_Area", "spSaveUserLogs", 5, false},
      {"BUILD_FILE", "spBuild_LogUserUpdate", 1, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.procedure);
    gIsForBIR = s.bir;
    // Taken again for each step, right before its save, so that every step is measured against its
    // own starting state.
    const QStringList before = fingerprint();
    int calls = 0;
    // The replacement has to call the original procedure, which it reaches through the override
    // object, but the lambda is written before that object exists. It captures this pointer by
    // reference instead, and the pointer must be set after construction and before the procedure
    // is first called.
    db::ProcedureOverride* self = nullptr;
    db::ProcedureOverride failing(s.database, s.procedure, [&](db::Connection& conn, const db::Args& a) {
      // The original runs first, so its writes are really in the database when the error is
      // thrown. Throwing at once would only show that a step which did nothing left nothing.
      db::Recordset rs = self->original()(conn, a);
      if (++calls == s.failingCall) throw db::DbError(QStringLiteral("the server went away"));
      return rs;
    });
    self = &failing;
    std::vector<posting::Line> lines = everyKind();
    posting::CheckRevenues(lines);
    ui::script().expectMsgBox("Data Not Successfully Saved! the server went away", "Message", ui::vbOK, ui::vbCritical);
    const posting::Outcome out = posting::Post(request(), lines, "1001");
    // Proves two things at once: the step was reached as many times as intended, and Post made no
    // further call to it after the failure.
    EXPECT_EQ(calls, s.failingCall);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.error, "the server went away");
    // The fingerprint is read over the same connection, which would see its own uncommitted
    // writes. Together the two checks show that the work was rolled back and not merely left
    // pending.
    EXPECT_EQ(gConn->TransactionLevel(), 0);
    EXPECT_EQ(fingerprint(), before);
  }
}

// Here the table itself refuses the row, without any procedure being replaced. The refused item is
// the fourth filled line, so the medicine's movement and the requests and bills before it have to
// be undone too, including the stock on hand.
TEST_F(RequestPostingTest, AFailingStockMovementLeavesNothingBehind) {
  const QStringList before = fingerprint();
  testsupport::RefuseInserts(*gConn, "INVENTORY", "tbInvStockCard", "kv_test_refuse_oxygen", "ItemID", "OX02");
  std::vector<posting::Line> lines = everyKind();
  posting::CheckRevenues(lines);
  // Only the start of the message is fixed, as the rest is the database's own error text.
  ui::script().expectMsgBoxPrefix("Data Not Successfully Saved! ", "Message", ui::vbOK);
  EXPECT_FALSE(posting::Post(request(), lines, "1001").saved);
  EXPECT_EQ(fingerprint(), before);
  // Lifts the refusal by the name it was set under, so that the stock-card table takes oxygen rows
  // again.
  testsupport::AllowInserts(*gConn, "INVENTORY", "tbInvStockCard", "kv_test_refuse_oxygen");
}

// On a cash basis the request rows carry the receipt number as their RefNum, and NurseRequestNum
// stays empty where a charged save puts the row's own request number.
TEST_F(RequestPostingTest, ACashBasisSaveDrawsNoNumberAndChargesNothing) {
  // Both passes run on the same database without a reset in between. That is why the log-book
  // count near the end is 1 after the first pass and 2 after the second.
  for (bool bir : {false, true}) {
    SCOPED_TRACE(bir);
    gIsForBIR = bir;
    posting::Request r = request();
    r.cashBasis = true;
    // Each pass has its own receipt number, because the rows are read back by it; a shared number
    // would bring the first pass's five rows into the second pass's result.
    r.cashOrNum = bir ? QStringLiteral("OR-0099002") : QStringLiteral("OR-0099001");
    const QString slipCounter = text("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip");
    const int ipdSlip = count("SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'");
    const int bills = count("SELECT count(*) FROM BILLING..tbBillDailyBill");
    const int movements = count("SELECT count(*) FROM INVENTORY..tbInvStockCard");

    std::vector<posting::Line> lines = everyKind();
    // The success message is still shown, with nothing after the slip label, so the expected slip
    // is the empty text.
    const posting::Outcome out = save(r, lines, "");
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(out.chargeSlipNum, "");
    EXPECT_EQ(rows("SELECT ItemID, RefNum, isnull(NurseRequestNum, '') FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = " +
                   db::Quote(r.cashOrNum) + " ORDER BY RequestNum"),
              QStringList({"10001|" + r.cashOrNum + "|", "1001|" + r.cashOrNum + "|", "D0101|" + r.cashOrNum + "|",
                           "OX02|" + r.cashOrNum + "|", "20001|" + r.cashOrNum + "|"}));
    EXPECT_EQ(count("SELECT count(*) FROM BILLING..tbBillDailyBill"), bills);
    EXPECT_EQ(count("SELECT count(*) FROM INVENTORY..tbInvStockCard"), movements);
    // The exam still opens its log-book entry, with no slip.
    EXPECT_EQ(count("SELECT count(*) FROM STATION..tbNurseLogBook WHERE IdNum = '240101' AND ItemID = '1001' "
                    "AND isnull(ReferenceNum, '') = '' AND RecordStatus = 'X'"),
              bir ? 2 : 1);
    // Both counters are checked in both passes, since gIsForBIR decides which of them a charged
    // save would have drawn from.
    EXPECT_EQ(text("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"), slipCounter);
    EXPECT_EQ(count("SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"), ipdSlip);
  }
}

TEST_F(RequestPostingTest, TheServerMadeSlipNumberIsTakenOncePerSave) {
  gIsForBIR = true;
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG", "1", "1560")};
  EXPECT_EQ(save(request(), lines, "PAI-0000120").chargeSlipNum, "PAI-0000120");
  EXPECT_EQ(save(request(), lines, "PAI-0000121").chargeSlipNum, "PAI-0000121");
  // Two saves move the counter from 120 to 122. The counter holds the next number to give, and the
  // slip shows it padded to seven digits behind PAI-.
  EXPECT_EQ(count("SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"), 122);
  EXPECT_EQ(count("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum IN ('PAI-0000120', 'PAI-0000121')"), 2);

  // A walk-in's number (not numeric) comes from the other counter.
  posting::Request walkIn = request();
  // Only idNum changes; patIdNum is still 240101. The choice between the PAI and PAO series
  // therefore rests on idNum.
  walkIn.idNum = QStringLiteral("W10021");
  EXPECT_EQ(save(walkIn, lines, "PAO-0000085").chargeSlipNum, "PAO-0000085");
  EXPECT_EQ(count("SELECT OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'"), 86);
  // The department's own counter is not touched.
  EXPECT_EQ(count("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"), 1050);

  // Without the department's row there is no number: the save is refused, not given an old one.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'");
  // The global keeps the last number drawn. It is filled with a used one on purpose, so that a
  // draw which found no row but went on with the global would post under PAI-0000121 again and be
  // caught here.
  gChargeSlipFormat = QStringLiteral("PAI-0000121");
  const QStringList before = fingerprint();
  ui::script().expectMsgBox("Data Not Successfully Saved! There is no charge-slip number set up for the department.", "Message", ui::vbOK,
                            ui::vbCritical);
  EXPECT_FALSE(posting::Post(request(), lines, "1001").saved);
  EXPECT_EQ(fingerprint(), before);
}

TEST_F(RequestPostingTest, ANurseRequestSaveClosesTheOrdersItAnswers) {
  // ABG ordered by the ICU for 240103 (demo), its log-book row, and a nebulization ordered too.
  gConn->Execute("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, Quantity, "
                 "Amount, RequestDate, RequestBy, DepartmentID, RecordStatus) VALUES "
                 "('NC-000201', '100233', '240103', 'I', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, 2280, getdate(), 'RN SALAZAR', 'PA', NULL)");
  // This order number is not handed to the save anywhere below. The order can only be found
  // through the patient and the item, and unlike NC-000201 it is given no log-book row here.
  gConn->Execute("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                 "Quantity, Amount, RequestDate, RequestBy, StationID, RecordStatus) VALUES "
                 "('NC-000202', '100233', '240103', 'I', 'PA', '1009', 'NEBULIZATION', 1, 250, getdate(), 'RN SALAZAR', 'ICU', NULL)");
  posting::Request r = request();
  // Both id fields are set together, as the orders belong to 240103 while request() starts from
  // 240101.
  r.patIdNum = r.idNum = QStringLiteral("240103");
  r.hospNum = QStringLiteral("100233");
  r.lastName = QStringLiteral("SANTOS");
  r.firstName = QStringLiteral("ROBERTO");
  r.room = QStringLiteral("ICU-1");
  r.nurseCommunication = true;
  r.nurseRequestNums = {QString(), QStringLiteral("NC-000201")};
  // Row 1 came from the order; row 2 the user added (an order of it is found and closed too);
  // row 3 is a supply added, which has no station order.
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "2280"),
                                      line(2, "PA", "1009", "NEBULIZATION", "1", "250"),
                                      line(3, "CS", "20005", "ABG SYRINGE, HEPARINIZED 3ML", "1", "120")};
  const int logBook = count("SELECT count(*) FROM STATION..tbNurseLogBook");
  // The order numbers are indexed by grid row: row 1's is element 1.
  r.nurseRequestNums = {QString(), QStringLiteral("NC-000201")};
  const posting::Outcome out = save(r, lines, "C1050PA");
  ASSERT_TRUE(out.saved);

  // A line without an order leaves NurseRequestNum null here, whereas an ordinary charged save
  // stores the line's own request number in that column.
  EXPECT_EQ(rows("SELECT ItemID, isnull(NurseRequestNum, '-') FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' ORDER BY RequestNum"),
            QStringList({"1001|NC-000201", "1009|-", "20005|-"}));
  EXPECT_EQ(rows("SELECT RequestNum, RecordStatus, ReferenceNum FROM STATION..tbNurseCommunicationFile WHERE IdNum = '240103' "
                 "ORDER BY RequestNum"),
            QStringList({"NC-000201|X|C1050PA", "NC-000202|X|C1050PA"}));
  db::Recordset book = gConn->Execute("SELECT RecordStatus, ReferenceNum, ProcessBy, ProcessDate FROM STATION..tbNurseLogBook "
                                      "WHERE RequestNum = 'NC-000201'");
  ASSERT_FALSE(book.Eof());
  EXPECT_EQ(book["RecordStatus"].Text(), "X");
  EXPECT_EQ(book["ReferenceNum"].Text(), "C1050PA");
  EXPECT_EQ(book["ProcessBy"].Text(), "1001");
  // The order is closed with the same date the save reports, not with a time of its own.
  EXPECT_EQ(book["ProcessDate"].Value().toDateTime(), out.postDate);
  // Orders are closed, not opened again.
  EXPECT_EQ(count("SELECT count(*) FROM STATION..tbNurseLogBook"), logBook);
  // The two PA lines are billed; the syringe kit comes out of stock and has no bill.
  EXPECT_EQ(count("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA'"), 2);
}

// One station request may cover several items, so its number alone must not close it. An order row
// is closed only when its item was charged as well; otherwise the oximetry would vanish from the
// station's open orders without having been done.
TEST_F(RequestPostingTest, ANurseRequestSaveClosesOnlyTheItemsItCharged) {
  // The station's request NC-000201 for 240103 asks for an ABG (demo) and an oxygen saturation;
  // the user deleted the second line and charged the ABG alone.
  gConn->Execute("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                 "Quantity, Amount, RequestDate, RequestBy, StationID, RecordStatus) VALUES "
                 "('NC-000201', '100233', '240103', 'I', 'PA', '1008', 'PULSE OXIMETRY', 1, 350, getdate(), 'RN SALAZAR', 'ICU', NULL)");
  posting::Request r = request();
  r.patIdNum = r.idNum = QStringLiteral("240103");
  r.hospNum = QStringLiteral("100233");
  r.nurseCommunication = true;
  r.nurseRequestNums = {QString(), QStringLiteral("NC-000201")};
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "2280")};
  ASSERT_TRUE(save(r, lines, "C1050PA").saved);
  EXPECT_EQ(rows("SELECT ItemID, isnull(RecordStatus, '-'), isnull(ReferenceNum, '-') FROM STATION..tbNurseCommunicationFile "
                 "WHERE RequestNum = 'NC-000201' ORDER BY ItemID"),
            QStringList({"1001|X|C1050PA", "1008|-|-"}));

  // Another save adds an ABG to the patient without naming a request: the order of that item is
  // answered, the waiting oximetry is not.
  r.nurseRequestNums.clear();
  // Built afresh because the first save ran the revenue check on the vector and replaced the
  // description. With nurseRequestNums now empty, row 1 has no element of its own, which Post
  // accepts as a line without an order.
  lines = {line(1, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "2280")};
  gConn->Execute("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                 "Quantity, Amount, RequestDate, RequestBy, StationID, RecordStatus) VALUES "
                 "('NC-000209', '100233', '240103', 'I', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, 2280, getdate(), 'RN SALAZAR', 'ICU', NULL)");
  ASSERT_TRUE(save(r, lines, "C1051PA").saved);
  EXPECT_EQ(rows("SELECT RequestNum, ItemID, isnull(RecordStatus, '-') FROM STATION..tbNurseCommunicationFile "
                 "WHERE IdNum = '240103' AND RequestNum IN ('NC-000201', 'NC-000209') ORDER BY RequestNum, ItemID"),
            QStringList({"NC-000201|1001|X", "NC-000201|1008|-", "NC-000209|1001|X"}));
}

TEST_F(RequestPostingTest, AFailedNurseRequestSaveLeavesTheOrdersOpen) {
  gConn->Execute("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Quantity, Amount, "
                 "RequestDate, DepartmentID) VALUES ('NC-000201', '100233', '240103', 'I', 'PA', '1001', 1, 2280, getdate(), 'PA')");
  posting::Request r = request();
  r.patIdNum = r.idNum = QStringLiteral("240103");
  r.nurseCommunication = true;
  r.nurseRequestNums = {QString(), QStringLiteral("NC-000201")};
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG", "1", "2280")};
  const QStringList before = fingerprint();
  // Throws without running the original, since this step's own work is of no interest; what
  // matters is that everything written before it is undone.
  db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmochecknurselogbook",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("log book unreadable"); });
  ui::script().expectMsgBox("Data Not Successfully Saved! log book unreadable", "Message", ui::vbOK, ui::vbCritical);
  EXPECT_FALSE(posting::Post(r, lines, "1001").saved);
  EXPECT_EQ(fingerprint(), before);
  // The fingerprint only counts the open orders, so the patient's order is also looked at by its
  // own number.
  EXPECT_EQ(text("SELECT isnull(RecordStatus, '') FROM STATION..tbNurseCommunicationFile WHERE RequestNum = 'NC-000201'"), "");
}

// The request-number advance moves the counter by as many numbers as its caller takes at once (one
// when it says nothing), and refuses a count that takes none.
TEST_F(RequestPostingTest, TheRequestNumberAdvanceTakesTheNumbersItIsToldOf) {
  // The cases build on each other and must keep their order: 30044 + 1 = 30045, + 3 = 30048, then
  // two refusals that change nothing, and + 20 = 30068. The count is accepted both quoted and as a
  // bare number.
  const struct {
    const char* call;
    int after;  // the counter's number afterwards; 0: refused, the counter stays
  } cases[] = {
      {"CLINICAL_AREA..sp_pulmoincrequestnum", 30045}, {"CLINICAL_AREA..sp_pulmoincrequestnum '3'", 30048},
      {"CLINICAL_AREA..sp_pulmoincrequestnum '0'", 0}, {"CLINICAL_AREA..sp_pulmoincrequestnum '-2'", 0},
      {"CLINICAL_AREA..sp_pulmoincrequestnum 20", 30068},
  };
  // Holds what the counter should read after the latest successful advance, so after a refusal it
  // is compared with the number from before.
  int counter = 30044;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    if (c.after == 0) {
      EXPECT_THROW(gConn->Execute(c.call), db::DbError);
    } else {
      gConn->Execute(c.call);
      counter = c.after;
    }
    EXPECT_EQ(count("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"), counter);
  }
}

TEST_F(RequestPostingTest, TwoWorkstationsNeverShareASlipOrRequestNumber) {
  db::ConnectionPtr other = openSecondConnection();
  // The other workstation's save is under way: it has drawn its numbers and holds the lock.
  other->BeginTrans();
  // Reading a number does not move its counter; a separate call does. Only the open transaction
  // around the pair keeps another workstation from reading 1050 in between.
  const QString otherSlip = other->Execute("CLINICAL_AREA..sp_pulmogetrefnum")["ChargeSlip"].Text();
  other->Execute("CLINICAL_AREA..sp_pulmoincrefnum");
  const QString otherRequest = other->Execute("CLINICAL_AREA..sp_pulmogetrequestnum")["Requestnum"].Text();
  other->Execute("CLINICAL_AREA..sp_pulmoincrequestnum");
  // Draws from the third counter in the same transaction. Unlike the two pairs above, this one
  // call both gives the number and moves on, which is why the last save of this test gets
  // PAI-0000121.
  ASSERT_TRUE(modGlobals::Draw_ChargeSlipFormat(*other, "PA", "I"));
  EXPECT_EQ(gChargeSlipFormat, "PAI-0000120");

  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG", "1", "1560"), line(2, "PA", "1009", "NEBULIZATION", "1", "250")};
  const QStringList before = fingerprint();
  {
    // This workstation does not wait: its save fails whole and can be made again.
    db::NoWaiting noWait(*gConn);
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved! ", "Message", ui::vbOK);
    EXPECT_FALSE(posting::Post(request(), lines, "1001").saved);
  }
  // Must be compared before the other side commits, because that commit moves the counters the
  // fingerprint includes.
  EXPECT_EQ(fingerprint(), before);
  other->CommitTrans();

  const posting::Outcome out = save(request(), lines, "C1051PA");
  EXPECT_EQ(otherSlip, "1050");
  EXPECT_EQ(out.chargeSlipNum, "C1051PA");
  EXPECT_EQ(otherRequest, "30044");
  // 30044 went to the other workstation, so the two lines take the next two. The attempt that
  // failed in between has used up no number.
  EXPECT_EQ(rows("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1051PA' ORDER BY RequestNum"),
            QStringList({"30045", "30046"}));

  gIsForBIR = true;
  EXPECT_EQ(save(request(), lines, "PAI-0000121").chargeSlipNum, "PAI-0000121");
}

// Puts an apostrophe into each text that travels through a different statement: the patient's name
// into the audit, the room into bill and stock card, the doctor into request and bill, the
// description into the log book. A value not quoted on one of these paths would break its
// statement or come back changed.
TEST_F(RequestPostingTest, ApostrophesPostAndReadBackUnchanged) {
  posting::Request r = request();
  r.patIdNum = r.idNum = QStringLiteral("240102");
  r.hospNum = QStringLiteral("100232");
  r.lastName = QStringLiteral("D'ANGELO");
  r.firstName = QStringLiteral("MARIA LOURDES");
  r.room = QStringLiteral("O'R-1");
  r.doctorId = QStringLiteral("D0103");
  r.doctorName = QStringLiteral("DR. O'BRIEN, MICHAEL T.");
  r.attendingDoctorCode = QStringLiteral("D0103");
  // Posted without the revenue check, so the description typed reaches the log book.
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG - PATIENT'S OWN KIT", "1", "1560"),
                                      line(2, "CS", "20001", "NEBULIZER KIT", "1", "185")};
  // Location and inventory code are normally filled in by CheckRevenues, which is left out here,
  // so the supply line is given by hand the values that check finds for CS.
  lines[1].locationId = QStringLiteral("21");
  lines[1].inventoryCode = QStringLiteral("CS");
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  ASSERT_TRUE(posting::Post(r, lines, "1001").saved);
  EXPECT_EQ(text("SELECT DoctorName FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' AND ItemID = '1001'"),
            "DR. O'BRIEN, MICHAEL T.");
  EXPECT_EQ(text("SELECT Description FROM STATION..tbNurseLogBook WHERE ReferenceNum = 'C1050PA'"), "ABG - PATIENT'S OWN KIT");
  EXPECT_EQ(rows("SELECT RoomID, DoctorName FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA'"),
            QStringList({"O'R-1|DR. O'BRIEN, MICHAEL T."}));
  EXPECT_EQ(text("SELECT RoomID FROM INVENTORY..tbInvStockCard WHERE RefNum = 'C1050PA'"), "O'R-1");
  // The doubled apostrophe is SQL's way of writing one inside a literal, so the pattern looks for
  // D'ANGELO. Two lines give two audit entries.
  EXPECT_EQ(count("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Charges for Patient: D''ANGELO,MARIA LOURDES%'"), 2);
}

// ProcessedBy answers at once with the current user while validation is off, and opens the
// validation form when it is on. Its result is optional so that a cancelled validation can be told
// apart from any user name.
TEST_F(RequestPostingTest, TheProcessingUserIsTheValidatedOneWhenValidationIsOn) {
  EXPECT_EQ(posting::ProcessedBy(), std::optional<QString>("1001"));

  gIsAllowValidate = true;
  // Escape in the user field gives up the validation, and the caller gets no user to post under.
  ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& f) {
    auto& gate = static_cast<frmTransaction_UserValidation&>(f);
    QTest::keyClick(gate.txtUserID, Qt::Key_Escape);
  });
  EXPECT_EQ(posting::ProcessedBy(), std::nullopt);

  // The fields are confirmed with Return one after the other, user first and then access code, as
  // someone at the keyboard would do it.
  ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& f) {
    auto& gate = static_cast<frmTransaction_UserValidation&>(f);
    gate.txtUserID->setText("THERAPIST");
    QTest::keyClick(gate.txtUserID, Qt::Key_Return);
    gate.txtAccessCode->setText("therapist");
    QTest::keyClick(gate.txtAccessCode, Qt::Key_Return);
  });
  const std::optional<QString> user = posting::ProcessedBy();
  ASSERT_TRUE(user);
  EXPECT_EQ(*user, "THERAPIST");

  std::vector<posting::Line> lines = {line(1, "PA", "1001", "ABG", "1", "1560")};
  ui::script().expectMsgBox("Data Successfully Saved! ChargesLip No.:  C1050PA", "Message", ui::vbOK);
  // No further form is scripted: Post takes the user it is handed and does not ask for validation
  // itself, so the caller has to obtain it beforehand.
  ASSERT_TRUE(posting::Post(request(), lines, *user).saved);
  // UNION ALL keeps equal rows, giving one each from the request, the bill, the log book and the
  // audit. A plain UNION would merge them into a single row and hide a table where the user is
  // absent.
  EXPECT_EQ(rows("SELECT UserID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = 'C1050PA' UNION ALL "
                 "SELECT UserID FROM BILLING..tbBillDailyBill WHERE RefNum = 'C1050PA' UNION ALL "
                 "SELECT ProcessBy FROM STATION..tbNurseLogBook WHERE ReferenceNum = 'C1050PA' UNION ALL "
                 "SELECT EmployeeCode FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE '%C1050PA%'"),
            QStringList({*user, *user, *user, *user}));
}

}  // namespace
