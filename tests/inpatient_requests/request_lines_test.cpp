// A code committed on a line of the request grid becomes a priced line: doctors, equipment and
// oxygen, exams with their price layers and the holiday surcharge, medicines and supplies.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "inpatient_requests/holiday_marquee.h"
#include "inpatient_requests/request_lines.h"
#include "platform/components/drug.h"
#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

using C = RequestLines;

class RequestLinesTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    grid.setCols(15);
    grid.setRows(2);
    lines.txtIdNum = &txtIdNum;
    lines.txtHospNum = &txtHospNum;
    lines.txtRoom = &txtRoom;
    lines.txtGross = &txtGross;
    lines.lblHoliday = &lblHoliday;
    lines.pctMarkup = &pctMarkup;
    lines.Timer2 = &Timer2;
    Timer2.setInterval(60000);
    admit("240101");
  }
  void TearDown() override {
    gIsHolidayToday = false;
    AppTest::TearDown();
  }

  // The request screen opened for the admission: its header and the room's rate class.
  void admit(const QString& idNum) {
    db::Recordset rs = gConn->Execute("SELECT P.HospNum, P.RoomID, R.RoomClassID FROM PATIENT_DATA..tbPatient P "
                                      "JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID WHERE P.IdNum = " +
                                      db::Quote(idNum));
    ASSERT_FALSE(rs.Eof()) << idNum.toStdString();
    txtIdNum.setText(idNum);
    txtHospNum.setText(rs["HospNum"].Text());
    txtRoom.setText(rs["RoomID"].Text());
    lines.RoomClassID = rs["RoomClassID"].Text();
  }

  // Types the department and code on the row as the grid handler would hand them over.
  void load(int row, const QString& dept, const QString& code) {
    if (grid.Rows() <= row + 1) grid.setRows(row + 2);
    grid.setRow(row);
    grid.setTextMatrix(row, C::kDept, dept);
    grid.setTextMatrix(row, C::kCode, code);
    lines.Load_ItemCode(code);
  }
  QString cell(int row, int col) const { return grid.TextMatrix(row, col); }
  QStringList priced(int row) const {
    return {cell(row, C::kFixRate), cell(row, C::kDept), cell(row, C::kCode), cell(row, C::kPrice), cell(row, C::kQuantity),
            cell(row, C::kAmount), cell(row, C::kBasePrice)};
  }

  ui::ChargeGrid grid;
  RequestLines lines{grid};
  QLineEdit txtIdNum, txtHospNum, txtRoom, txtGross;
  QLabel lblHoliday;
  QWidget pctMarkup;
  HolidayMarquee Timer2{nullptr, &lblHoliday};
};

// The code-search window answered by choosing the row whose code is `code`.
void expectPick(const QString& code) {
  ui::script().expectModal("frmCodeSearchList", [code](ui::Form& f) {
    auto& w = static_cast<ComponentListWindow&>(f);
    w.txtSearch->setText(code);
    w.Refresh();
    ASSERT_GE(w.RecordCount(), 1);
    w.cmdSelect->click();
  });
}
void expectLeftWindow(const char* name = "frmCodeSearchList") {
  ui::script().expectModal(name, [](ui::Form& f) { static_cast<ComponentListWindow&>(f).cmdCancel->click(); });
}

TEST_F(RequestLinesTest, ExamLineOfAWardPatient) {
  // 240101 lies in room 305, class C: the exam's class-C rate.
  load(1, "", "1001");
  EXPECT_FALSE(lines.ItemNotFound);
  EXPECT_EQ(priced(1), QStringList({"Y", "PA", "1001", "1560.00", "1", "1560.00", "1560.00"}));
  EXPECT_EQ(cell(1, C::kDescription), "ARTERIAL BLOOD GAS (ABG)");
  EXPECT_TRUE(grid.ColLocked(C::kPrice)) << "a fixed-rate exam's price is not edited";
  EXPECT_EQ(lblHoliday.text(), "");

  load(2, "PA", "1015");  // oxygen set-up, FixRate N
  EXPECT_EQ(cell(2, C::kFixRate), "N");
  EXPECT_FALSE(grid.ColLocked(C::kPrice));
}

TEST_F(RequestLinesTest, ExamLinesBySettingAndPatient) {
  struct Case {
    const char* name;
    const char* idNum;
    std::function<void()> settings;
    const char* price;
  };
  // Exam 1001: ward rate 1,200 scaled per class (B 1,380, C 1,560, D 1,740, F 960, H 1,500,
  // I 2,280); ICU rate 2,280; HMO rates 1.2 times the class rates, HMO ICU rate 2,736.
  const Case cases[] = {
      {"Corvida patient, Corvida on", "240104", [] { gIsCorvida = true; }, "960.00"},
      {"Corvida patient, Corvida off", "240104", [] {}, "1380.00"},
      {"ICU patient, ICU rates on", "240103",
       [] {
         gIsAllowICURate = true;
         testsupport::OwnerConnection(*gConn)->Execute("UPDATE BUILD_FILE..tbCoKVDExam SET ICURate = 2500 WHERE KVDExamID = '1001'");
       },
       "2500.00"},
      {"international company, class E", "240106", [] { gIsInterNationalRate = true; }, "2304.00"},
      {"HMO socialized, HMO patient in class D", "240102", [] { gAllowHMOSocializedPricing = true; }, "2088.00"},
      {"HMO socialized, VA patient in ICU", "240103", [] { gAllowHMOSocializedPricing = true; }, "2736.00"},
      {"HMO price to all, VA account with its 10% mark-up", "240103", [] { gIsAllowHMOPriceToAllPatients = true; }, "1650.00"},
      {"HMO price to all, other HMO", "240102", [] { gIsAllowHMOPriceToAllPatients = true; }, "1500.00"},
      {"LOMP, HMO by the radiology system", "240102", [] { gClientName = "LOMP"; }, "1500.00"},
      {"DRAK, personal account", "240101", [] { gClientName = "DRAK"; }, "1560.00"},
      {"RAB, special admission classed F", "240103", [] { gClientName = "RAB"; }, "960.00"},
      {"hospital-A socialized, HMO", "240102", [] { gAllowHospitalASocializedPricing = true; }, "2088.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(restart());
    // Only the case's own settings: the demo hospital has ICU rates on.
    gIsCorvida = gIsInterNationalRate = gIsAllowICURate = gAllowHMOSocializedPricing = gIsAllowHMOPriceToAllPatients =
        gAllowHospitalASocializedPricing = false;
    c.settings();
    admit(c.idNum);
    grid.setRows(2);
    // 240103 had its ABG today already (the demo's charge slip C1044PA): the notice comes first.
    if (QString::fromLatin1(c.idNum) == QLatin1String("240103"))
      ui::script().expectMsgBoxPrefix("Patient was already charged with ARTERIAL BLOOD GAS (ABG) today at", "Message", ui::vbOK);
    load(1, "", "1001");
    EXPECT_EQ(cell(1, C::kPrice), c.price);
    EXPECT_EQ(cell(1, C::kBasePrice), c.price);
  }
}

TEST_F(RequestLinesTest, LookupsThatFindNoRowPriceAsPlainPatients) {
  // An admission without company, extension or room rows: not HMO, no account, no mark-up.
  gIsAllowHMOPriceToAllPatients = gAllowHMOSocializedPricing = gIsInterNationalRate = gIsAllowICURate = true;
  testsupport::OwnerConnection(*gConn)->Execute("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, RoomID, AccountNum, AccountNum1) "
                                                 "VALUES ('249999', '109999', 'NOROOM', 'NOCOMPANY', 'NOCOMPANY')");
  txtIdNum.setText("249999");
  txtHospNum.setText("109999");
  txtRoom.setText("NOROOM");
  lines.RoomClassID = "A";
  load(1, "", "1001");
  EXPECT_EQ(cell(1, C::kPrice), "1200.00");

  // The next patient's line never takes the previous patient's mark-up.
  admit("240103");
  gAllowHMOSocializedPricing = false;
  load(2, "", "1002");
  EXPECT_EQ(cell(2, C::kPrice), "1375.00");  // VA: RateH 1,250 plus 10 %
  admit("240102");
  load(3, "", "1003");
  EXPECT_EQ(cell(3, C::kPrice), "437.50") << "another HMO account: RateH without mark-up";
}

// A request's lines price its patient as its first line found them: the later lines take the
// patient's look-ups that line asked (no new question to the server for each line); a new request,
// or another patient, asks afresh.
TEST_F(RequestLinesTest, ARequestsLinesTakeThePatientsLookupsItsFirstLineAsked) {
  gIsCorvida = gIsInterNationalRate = gIsAllowICURate = gAllowHMOSocializedPricing = gAllowHospitalASocializedPricing = false;
  gIsAllowHMOPriceToAllPatients = true;
  admit("240102");
  load(1, "", "1001");
  EXPECT_EQ(cell(1, C::kPrice), "1500.00") << "an HMO patient: RateH";
  // the patient's account is changed meanwhile to one of no company
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbPatient SET AccountNum = 'NOCOMPANY' WHERE IdNum = '240102'");
  load(2, "", "1003");
  EXPECT_EQ(cell(2, C::kPrice), "437.50") << "the same request: RateH as its first line found the patient";
  grid.setRows(2);
  load(1, "", "1003");
  EXPECT_EQ(cell(1, C::kPrice), "507.50") << "a new request asks again: the rate of class";
  admit("240103");
  admit("240102");
  load(2, "", "1001");
  EXPECT_EQ(cell(2, C::kPrice), "1740.00") << "another patient between: asked again";
}

TEST_F(RequestLinesTest, RefusedExams) {
  load(1, "", "1001");

  // The same exam again on another line.
  ui::script().expectMsgBox("You have already entered that item code", "Message", ui::vbOK);
  load(2, "", "1001");
  EXPECT_TRUE(lines.ItemNotFound);
  EXPECT_EQ(grid.Col(), C::kCode);
  EXPECT_EQ(cell(2, C::kDescription), "") << "the line is not filled";

  // A restricted exam, refused only with the setting on.
  gAllowUnrestrictedValidation = true;
  ui::script().expectMsgBox(
      "Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to Cash Assessment entry.", "Message", ui::vbOK);
  load(3, "", "1004");
  EXPECT_TRUE(lines.ItemNotFound);
  EXPECT_EQ(cell(3, C::kDescription), "");
  gAllowUnrestrictedValidation = false;
  load(3, "", "1004");
  EXPECT_FALSE(lines.ItemNotFound);
  EXPECT_EQ(cell(3, C::kDescription), "SPIROMETRY (PULMONARY FUNCTION TEST)");

  // A code not in the catalogue opens the list; leaving it says the item is missing (the doctor's
  // message belongs to doctor lines).
  expectLeftWindow();
  ui::script().expectMsgBox("Item Code does not exist.", "Message", ui::vbOK);
  load(4, "", "ZZZ");
  EXPECT_TRUE(lines.ItemNotFound);
  EXPECT_EQ(grid.Col(), C::kCode);
  EXPECT_EQ(cell(4, C::kCode), "ZZZ");
}

TEST_F(RequestLinesTest, DoctorLines) {
  lines.ItemNotFound = true;
  expectPick("D0103");
  load(1, "EQ", "md");
  EXPECT_EQ(cell(1, C::kDept), "MD");
  EXPECT_EQ(cell(1, C::kCode), "D0103");
  EXPECT_EQ(cell(1, C::kDescription), "O'BRIEN,MICHAEL TORRES");
  EXPECT_EQ(cell(1, C::kQuantity), "1");
  EXPECT_EQ(cell(1, C::kPrice), "") << "doctor lines are not priced";
  EXPECT_EQ(grid.Col(), C::kAmount);
  EXPECT_TRUE(lines.ItemNotFound) << "a doctor found leaves the flag as it was";

  lines.ItemNotFound = false;
  expectLeftWindow();
  ui::script().expectMsgBox("Doctor code not exist!", "Message", ui::vbOK);
  load(2, "", "MD");
  EXPECT_TRUE(lines.ItemNotFound);
  EXPECT_EQ(cell(2, C::kDescription), "");
}

TEST_F(RequestLinesTest, EquipmentAndOxygenLines) {
  // Class C ward patient: EQ01's class-C rate; its own flag N lets the amount be edited.
  load(1, "EQ", "EQ01");
  EXPECT_EQ(priced(1), QStringList({"N", "EQ", "EQ01", "450.00", "1", "450.00", "450.00"}));
  EXPECT_FALSE(grid.ColLocked(C::kAmount));

  // After an exam with FixRate N, an EQ item flagged Y takes its own flag.
  load(2, "", "1015");
  load(3, "OX", "OX02");
  EXPECT_EQ(cell(3, C::kFixRate), "Y");
  EXPECT_TRUE(grid.ColLocked(C::kAmount));

  // The section decides the list: an oxygen code on an EQ line is not taken at once.
  expectLeftWindow();
  ui::script().expectMsgBox("Item Code does not exist.", "Message", ui::vbOK);
  load(4, "EQ", "OX01");
  EXPECT_TRUE(lines.ItemNotFound);

  // A Corvida patient gets RateF whatever the Corvida setting says.
  gIsCorvida = false;
  admit("240104");
  load(5, "EQ", "EQ03");
  EXPECT_EQ(cell(5, C::kPrice), "180.00");
}

// Duplicates are searched over the lines, never over the empty entry row nor the line itself.
TEST_F(RequestLinesTest, TheEmptyEntryRowIsNoDuplicate) {
  load(1, "", "1001");
  grid.setRows(4);  // an emptied line above the entry row
  grid.setRow(2);
  EXPECT_FALSE(lines.Check_IfItemExist("", "")) << "the entry row holds no item";
  EXPECT_TRUE(lines.Check_IfItemExist("1001", "PA"));
  EXPECT_FALSE(lines.Check_IfItemExist("1001", "EQ")) << "another department";
  EXPECT_FALSE(lines.Check_IfDuplicateRow(1, "PA", "1001")) << "the line itself";
  EXPECT_TRUE(lines.Check_IfDuplicateRow(3, "PA", "1001"));
}

TEST_F(RequestLinesTest, OnlyExamLinesAreCheckedForDuplicatesAndAnEmptyFlagIsAFixedRate) {
  load(1, "EQ", "EQ01");
  load(2, "EQ", "EQ01");
  EXPECT_FALSE(lines.ItemNotFound);
  EXPECT_EQ(cell(2, C::kCode), "EQ01");

  testsupport::OwnerConnection(*gConn)->Execute("UPDATE BUILD_FILE..tbCoKVDExam SET FixRate = NULL WHERE KVDExamID = '1015'");
  load(3, "", "1015");
  EXPECT_EQ(cell(3, C::kFixRate), "");
  EXPECT_TRUE(grid.ColLocked(C::kPrice));
}

TEST_F(RequestLinesTest, HolidaySurchargeFromTheBasePrice) {
  gIsHolidayToday = true;
  gHolidayRate = 30;
  gHolidayGreeting = "HAPPY HOLIDAYS!";
  admit("240105");  // service ward, class F
  load(1, "EQ", "EQ01");  // no surcharge on equipment
  load(2, "", "1009");    // nebulization, class F rate 200
  EXPECT_EQ(cell(2, C::kPrice), "260.00");
  EXPECT_EQ(cell(2, C::kAmount), "260.00");
  EXPECT_EQ(cell(2, C::kBasePrice), "200.00");
  EXPECT_EQ(cell(1, C::kPrice), "250.00");
  EXPECT_EQ(txtGross.text(), "510.00");
  EXPECT_TRUE(Timer2.isActive());
  Timer2.Tick();
  EXPECT_EQ(lblHoliday.text(), "H") << "the greeting is typed out from its first letter";
  EXPECT_TRUE(pctMarkup.isHidden());
  EXPECT_EQ(grid.Col(), C::kType);

  // Run again on a line of quantity 4: never a surcharge on a surcharge, the quantity counts.
  grid.setRow(2);
  grid.setTextMatrix(2, C::kQuantity, "4");
  lines.Apply_HolidayRate();
  EXPECT_EQ(cell(2, C::kPrice), "260.00");
  EXPECT_EQ(cell(2, C::kAmount), "1040.00");
  EXPECT_EQ(txtGross.text(), "1,290.00");

  // The quantity counts in whole units, halves to the even one; none counts as one.
  const struct {
    const char* quantity;
    const char* amount;
  } quantities[] = {{"2.5", "520.00"}, {"3.5", "1040.00"}, {"0", "260.00"}, {"", "260.00"}};
  for (const auto& q : quantities) {
    grid.setRow(2);
    grid.setTextMatrix(2, C::kQuantity, q.quantity);
    lines.Apply_HolidayRate();
    EXPECT_EQ(cell(2, C::kAmount), q.amount) << q.quantity;
  }
}

TEST_F(RequestLinesTest, EarlierChargeOfTheDayIsShownAndPricingGoesOn) {
  gConn->Execute("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                 "Description, Quantity, Amount, DrCr) VALUES ('I', '240101', '100231', getdate(), 'PA-TEST', 'PA', '1001', "
                 "'ARTERIAL BLOOD GAS (ABG)', 1, 1560, 'D')");
  ui::script().expectMsgBoxPrefix("", "Message", ui::vbOK);
  load(1, "", "1001");
  ASSERT_FALSE(ui::script().messages().isEmpty());
  EXPECT_EQ(ui::script().messages().last().style, ui::vbOKOnly | ui::vbInformation);
  EXPECT_TRUE(ui::script().messages().last().text.contains("PA-TEST")) << ui::script().messages().last().text.toStdString();
  EXPECT_EQ(cell(1, C::kPrice), "1560.00");

  // Equipment lines are checked too.
  gConn->Execute("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                 "Description, Quantity, Amount, DrCr) VALUES ('I', '240101', '100231', getdate(), 'EQ-TEST', 'EQ', 'EQ01', "
                 "'NEBULIZER MACHINE RENTAL (PER DAY)', 1, 450, 'D')");
  ui::script().expectMsgBoxPrefix("Patient was already charged with NEBULIZER MACHINE RENTAL", "Message", ui::vbOK);
  load(2, "EQ", "EQ01");
  EXPECT_EQ(cell(2, C::kPrice), "450.00");
}

// Medicines and supplies.

class DrugLinesTest : public RequestLinesTest {
 protected:
  bool search(int row, QString code, QString location) {
    if (grid.Rows() <= row + 1) grid.setRows(row + 2);
    grid.setRow(row);
    grid.setTextMatrix(row, C::kCode, code);
    grid.setTextMatrix(row, C::kLocation, location);
    return lines.Search_DrugSupply(code, location);
  }
  QStringList row(int r) const {
    return {cell(r, C::kCode), cell(r, C::kDescription), cell(r, C::kPrice), cell(r, C::kBasePrice), cell(r, C::kLocation),
            cell(r, C::kQuantity), cell(r, C::kAmount)};
  }
};

TEST_F(DrugLinesTest, NumericCodeIsTakenAtOnce) {
  EXPECT_TRUE(search(1, "20001", "21"));
  EXPECT_EQ(row(1), QStringList({"20001", "NEBULIZER KIT, ADULT", "185.00", "185.00", "21", "1", ""}))
      << "the amount waits for the quantity";
}

TEST_F(DrugLinesTest, TextOpensTheLocationsPickList) {
  ui::script().expectModal("frmDrugList", [](ui::Form& f) {
    auto& w = static_cast<ComponentListWindow&>(f);
    ASSERT_GE(w.RecordCount(), 1);
    w.cmdSelect->click();
  });
  EXPECT_TRUE(search(1, "NASAL", "21"));
  EXPECT_EQ(cell(1, C::kCode), "20003");
}

TEST_F(DrugLinesTest, Refusals) {
  ui::script().expectMsgBox("Item not found on file.", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  EXPECT_FALSE(search(1, "99999", "20"));
  EXPECT_EQ(cell(1, C::kCode), "99999") << "row unchanged";

  ui::script().expectMsgBox("Record is inactive...please reenter...", "Message", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  EXPECT_FALSE(search(2, "10009", "20"));
  EXPECT_EQ(cell(2, C::kDescription), "");

  // Zero stock: refused with the setting, accepted without it.
  gAllowZeroOnHand = false;
  EXPECT_TRUE(search(3, "10007", "20"));
  gAllowZeroOnHand = true;
  ui::script().expectMsgBox("SOLU-CORTEF 100MG VIAL has no stocks left. The system can't process the specified item.", ui::AppTitle(), ui::vbOK,
                            ui::vbOKOnly | ui::vbInformation);
  EXPECT_FALSE(search(4, "10007", "20"));
  EXPECT_EQ(row(4), QStringList({"", "", "", "", "", "", ""}));
}

TEST_F(DrugLinesTest, FormularyQuestion) {
  gActivatePNF = true;
  gAllowZeroOnHand = true;
  // 240101 is a PhilHealth member; Pulmicort (a corticosteroid) is not on the formulary.
  const QString question = "PULMICORT 500MCG/2ML RESPULE is not under PNF List. Do you want to Proceed?";
  ui::script().expectMsgBox(question, ui::AppTitle(), ui::vbNo, ui::vbYesNo | ui::vbQuestion);
  EXPECT_FALSE(search(1, "10003", "20"));
  EXPECT_EQ(row(1), QStringList({"10003", "", "", "", "20", "", ""}));

  ui::script().expectMsgBox(question, ui::AppTitle(), ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  EXPECT_TRUE(search(2, "10003", "20"));
  EXPECT_EQ(cell(2, C::kPrice), "145.00");

  // On the formulary, or a patient without PhilHealth: no question.
  EXPECT_TRUE(search(3, "10001", "20"));
  admit("240106");
  EXPECT_TRUE(search(4, "10003", "20"));
}

TEST_F(DrugLinesTest, FormularyAnsweredYesThenTheStockChecksStillRun) {
  gActivatePNF = true;
  gAllowZeroOnHand = true;
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE INVENTORY..tbinvent SET OnHand = 0 WHERE ItemID = '10003'");
  ui::script().expectMsgBox("PULMICORT 500MCG/2ML RESPULE is not under PNF List. Do you want to Proceed?", ui::AppTitle(), ui::vbYes);
  ui::script().expectMsgBoxPrefix("PULMICORT 500MCG/2ML RESPULE has no stocks left.", ui::AppTitle(), ui::vbOK);
  EXPECT_FALSE(search(1, "10003", "20"));
}

// The drug master as the line look-up calls it.
class RecordingDrug : public clsDrugItem {
 public:
  explicit RecordingDrug(db::ConnectionPtr conn) { conn_ = std::move(conn); }
  bool SearchDrug(const QString& code, const QVariant& location, const QVariant& unused, const QVariant& idNum) override {
    calls << QStringList{code, location.toString(), unused.isValid() ? "given" : "omitted", idNum.isValid() ? idNum.toString() : "none"};
    return clsDrugItem::SearchDrug(code, location, unused, idNum);
  }
  QList<QStringList> calls;
};

TEST_F(DrugLinesTest, SocializedPricingPassesTheAdmissionNumber) {
  auto recording = std::make_shared<RecordingDrug>(gDrug->connection());
  const auto original = gDrug->Drug;
  gDrug->Drug = recording;
  EXPECT_TRUE(search(1, "20001", "21"));
  lines.SocializedPricing = true;
  EXPECT_TRUE(search(2, "20001", "21"));
  gDrug->Drug = original;
  EXPECT_EQ(recording->calls, QList<QStringList>({{"20001", "21", "omitted", "none"}, {"20001", "21", "omitted", "240101"}}));
}

TEST_F(DrugLinesTest, CompanyPriceAtZelt) {
  db::Recordset rs = gConn->Execute("SELECT ItemID, CompanyPrice FROM INVENTORY..tbInvCompanyPrice WHERE LocationID = '21' ORDER BY ItemID");
  ASSERT_FALSE(rs.Eof());
  const QString withPrice = rs["ItemID"].Text();
  const QString companyPrice = db::Currency::fromVariant(rs["CompanyPrice"].Value()).toString(2);
  const QString withoutPrice = gConn->Execute("SELECT M.ItemID FROM INVENTORY..tbInvMaster M JOIN INVENTORY..tbinvent I ON I.ItemID = M.ItemID "
                                              "WHERE I.LocationID = '21' AND M.ItemID NOT IN (SELECT ItemID FROM "
                                              "INVENTORY..tbInvCompanyPrice WHERE LocationID = '21') ORDER BY M.ItemID")
                                   .Fields(0)
                                   .Text();
  auto sellingPrice = [](const QString& item) {
    return db::Currency::fromVariant(
               gConn->Execute("SELECT SellingPriceIn FROM INVENTORY..tbInvMaster WHERE ItemID = " + db::Quote(item)).Fields(0).Value())
        .toString(2);
  };

  gClientName = "ZELT";
  admit("240102");  // charged to a company
  EXPECT_TRUE(search(1, withPrice, "21"));
  EXPECT_EQ(cell(1, C::kPrice), companyPrice);
  EXPECT_TRUE(search(2, withoutPrice, "21"));
  EXPECT_EQ(cell(2, C::kPrice), sellingPrice(withoutPrice)) << "no company price: the selling price, not the last company price";

  admit("240101");  // personal account
  EXPECT_TRUE(search(3, withPrice, "21"));
  EXPECT_EQ(cell(3, C::kPrice), sellingPrice(withPrice));
  gClientName = "KOV";
  admit("240102");
  EXPECT_TRUE(search(4, withPrice, "21"));
  EXPECT_EQ(cell(4, C::kPrice), sellingPrice(withPrice));
}

TEST_F(DrugLinesTest, StockOnHand) {
  lines.Check_OnHand("20001", "21");
  EXPECT_DOUBLE_EQ(gOnHand, 150);
  lines.Check_OnHand("20001", "20");
  EXPECT_DOUBLE_EQ(gOnHand, 0) << "no stock row at the location";
}

}  // namespace
