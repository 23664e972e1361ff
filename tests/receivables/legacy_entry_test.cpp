// The older receivable entry form: opened on the billed-patient search list's current cell (and
// refused without one), its nurse and cash preloads, the look-ups and the portable and
// STAT/BEDSIDE prices, "Save changes?", and its save: each department's statements, a cash-basis
// save, refusals, blank rows, a failure at any statement leaving nothing, and the printed slip.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

#include "core/globals.h"
#include "platform/components/code_search.h"
#include "platform/components/listing_window.h"
#include "platform/db/pg_engine.h"
#include "platform/db/registry.h"
#include "platform/db/server_address.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "receivables/frmReceivableEntry.h"
#include "receivables/frmReceivableSearch.h"
#include "receivables/receivable_pricing.h"
#include "support/app_fixture.h"
#include "support/code_search_stand_in.h"
#include "support/report_capture.h"
#include "support/test_database.h"

namespace {

using F = frmReceivableEntry;

// The program's code search, noting whether a save's transaction was open during a search.
class WatchingCodeSearch : public clsCodeSearch {
 public:
  int searchesInTransaction = 0;
  bool SearchListing(const QString& text, int listing) override {
    if (gConn && gConn->TransactionLevel() > 0) ++searchesInTransaction;
    return clsCodeSearch::SearchListing(text, listing);
  }
};

class LegacyEntryTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    searchStandIn.emplace();
    search = searchStandIn->get();
  }
  void TearDown() override {
    if (form && form->IsLoaded()) {
      form->Saved = true;  // no question on the way out
      form->Unload();
    }
    ui::Form& list = ui::form<frmReceivableSearch>();
    if (list.IsLoaded()) list.Unload();
    searchStandIn.reset();
    AppTest::TearDown();
  }

  // The billed-patient search showing the patients for `text`, its cursor on `col` of the first.
  void chooseInSearch(const QString& text, int col = 2) {
    frmReceivableSearch& list = ui::form<frmReceivableSearch>();
    list.Show();
    list.txtSearch->setText(text);
    list.Search_BilledPatients();
    list.grdTable->setRow(1);
    list.grdTable->setCol(col);
  }
  F& open(const QString& idNum, bool cashBasis = false, bool nurse = false, const QString& orNum = QString()) {
    chooseInSearch(idNum);
    ui::Form& f = *ui::formByName(QStringLiteral("frmReceivableEntry"));
    f.setProperty("CashBasis", cashBasis);
    f.setProperty("NurseCommnunication", nurse);
    f.setProperty("CashOrNum", orNum);
    f.Show();
    form = &ui::form<F>();
    grid = form->grdInput;
    return *form;
  }
  // A line as a user enters it: the department picked from its list, the code looked up (a
  // doctor chosen from the doctor list, which always opens), the quantity, and a doctor's fee
  // typed as the line's price.
  void put(int row, const QString& dept, const QString& code, const QString& qty, const QString& fee = QString()) {
    if (grid->Rows() <= row) grid->setRows(row + 1);
    grid->setTextMatrix(row, F::kDept, dept);
    if (dept == QLatin1String("MD")) {
      ui::script().expectModal("frmCodeSearchList", [code](ui::Form& w) {
        auto& l = static_cast<ComponentListWindow&>(w);
        l.txtSearch->setText(code);
        l.Refresh();
        l.cmdSelect->click();
      });
    }
    at(row, F::kCode);
    enter(code);
    ASSERT_EQ(grid->TextMatrix(row, F::kCode), code) << "looked up";
    at(row, F::kQuantity);
    enter(qty);
    if (!fee.isEmpty()) {
      at(row, F::kPrice);
      enter(fee);
    }
  }
  // The heart station's departments and their items as the catalogue of a hospital that charges
  // them here holds them.
  void heartCatalogue() {
    const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);  // the catalogue is the hospital's
    owner->Execute("INSERT INTO BUILD_FILE..tbCoRevenueCode (RevenueID, Revenue, WithItems, SearchInventory, paactive, DrCr, LGRP) "
                   "VALUES ('HK', 'HEART STATION - ECG', 'Y', 0, 'Y', 'D', 'H')");
    owner->Execute("INSERT INTO BUILD_FILE..tbCoRevenueCode (RevenueID, Revenue, WithItems, SearchInventory, paactive, DrCr, LGRP) "
                   "VALUES ('HM', 'HEART STATION - HOLTER', 'Y', 0, 'Y', 'D', 'H')");
    owner->Execute("INSERT INTO BUILD_FILE..tbCoOtherRevenue (OtherRevenueID, OtherRevenue, RevenueID, Outpatient, RateA, FixRate, Status) "
                   "VALUES ('HK01', '12-LEAD ECG', 'HK', 450, 450, 'Y', 'A')");
    owner->Execute("INSERT INTO BUILD_FILE..tbCoOtherRevenue (OtherRevenueID, OtherRevenue, RevenueID, Outpatient, RateA, FixRate, Status) "
                   "VALUES ('HM01', '24-HOUR HOLTER MONITORING', 'HM', 2800, 2800, 'Y', 'A')");
  }
  void doctor(const QString& id = QStringLiteral("D0101"), const QString& name = QStringLiteral("RAMIREZ,JOSE MERCADO")) {
    form->txtDoctorID->setText(id);
    form->txtDoctor->setText(name);
  }
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  int slipCounter() const { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(); }
  int requestCounter() const { return scalar("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").toInt(); }
  QString nextSlip() const { return QStringLiteral("C%1PA").arg(slipCounter()); }
  int rowsOf(const QString& idNum) const {
    int n = 0;
    for (const char* table : {"CLINICAL_AREA..tbPulmoMaster", "BILLING..tbBillDailyBill", "CARDIO..tbHrtMaster", "BILLING..tbReceivableOtherInfo",
                              "STATION..tbNurseLogBook"})
      n += scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdNum = '%2'").arg(QLatin1String(table), idNum)).toInt();
    return n;
  }
  QString logRemarks() const {
    return scalar("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' ORDER BY LoginDate DESC").toString();
  }
  void at(int row, int col) {
    grid->setRow(row);
    grid->setCol(col);
  }
  void enter(const QString& text) {
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  double rateA(const char* exam) const {
    return scalar(QStringLiteral("SELECT RateA FROM BUILD_FILE..tbCoKVDExam WHERE KVDExamID = '%1'").arg(QLatin1String(exam))).toDouble();
  }

  std::optional<testsupport::CodeSearchStandIn<WatchingCodeSearch>> searchStandIn;
  WatchingCodeSearch* search = nullptr;
  F* form = nullptr;
  ui::ChargeGrid* grid = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(LegacyEntryTest, WithoutABilledPatientSelectedItSaysSoAndDoesNotOpen) {
  ui::Form& f = *ui::formByName(QStringLiteral("frmReceivableEntry"));
  // The search list is not open at all.
  ui::script().expectMsgBox("Select a billed patient in the search list first.", "Message", ui::vbOK);
  f.Show();
  EXPECT_FALSE(f.IsLoaded());
  // Open, but nothing found for the text typed.
  chooseInSearch(QStringLiteral("NOBODY"));
  ui::script().expectMsgBox("Select a billed patient in the search list first.", "Message", ui::vbOK);
  f.Show();
  EXPECT_FALSE(f.IsLoaded());
}

TEST_F(LegacyEntryTest, TheHeaderComesFromTheSearchListsCurrentCell) {
  const struct {
    const char* idNum;
    bool cashBasis;
    const char* room;
  } cases[] = {{"240110", false, "401"}, {"240110", true, "401"}, {"56008B", false, "OPD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.idNum) + (c.cashBasis ? " cash" : ""));
    F& f = open(QLatin1String(c.idNum), c.cashBasis, false, c.cashBasis ? "OR-NONE" : "");
    ASSERT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.IdNumber, c.idNum);
    EXPECT_EQ(f.txtIdNum->text(), c.idNum);
    EXPECT_EQ(f.txtHospNum->text(), "100244");
    EXPECT_EQ(f.txtLname->text(), "DELA PAZ");
    EXPECT_EQ(f.txtFname->text(), "GLORIA");
    EXPECT_EQ(f.txtBdate->text(), "08/05/1966");
    EXPECT_EQ(f.txtSex->text(), "F");
    EXPECT_FALSE(f.txtAge->text().isEmpty());
    EXPECT_EQ(f.txtRoom->text(), c.room);
    // The billed row's doctor is the requesting doctor only for a patient not on cash basis.
    EXPECT_EQ(f.DoctorCode, c.cashBasis ? "" : (QLatin1String(c.idNum) == QLatin1String("240110") ? "D0101" : "D0102"));
    EXPECT_EQ(grid->Cols(), 12);
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_TRUE(logRemarks().contains("Open Recievable Entry Form; "));
    f.Saved = true;
    f.Unload();
  }
}

TEST_F(LegacyEntryTest, NursePreloadTakesTheStationsPendingOrders) {
  F& f = open("240110", false, true);
  ASSERT_EQ(grid->Rows(), 4);
  EXPECT_EQ(QStringList({grid->TextMatrix(1, F::kDept), grid->TextMatrix(1, F::kCode), grid->TextMatrix(1, F::kDescription),
                         grid->TextMatrix(1, F::kType), grid->TextMatrix(1, F::kRevenue)}),
            QStringList({"HS", "HK01", "12-LEAD ECG", "STATION", "HS"}));
  EXPECT_EQ(f.RequestNumbers.value(1), "HS-000001");
  EXPECT_EQ(f.RequestNumbers.value(2), "HS-000002");
  EXPECT_EQ(f.txtGross->text(), "3250.00");
  EXPECT_TRUE(f.cmdSave->isEnabled());
  EXPECT_TRUE(f.AskOnClose);
  for (int col : {F::kCode, F::kDescription, F::kType, F::kQuantity, F::kAmount, F::kRevenue}) EXPECT_TRUE(grid->ColLocked(col)) << col;
  EXPECT_FALSE(grid->ColLocked(F::kDept));
  f.Saved = true;
  f.Unload();

  // A visit without orders: nothing preloaded, the buttons on all the same.
  F& visit = open("56008B", false, true);
  EXPECT_EQ(visit.txtGross->text(), "0.00");
  EXPECT_TRUE(visit.cmdSavePrint->isEnabled());
  EXPECT_TRUE(visit.AskOnClose);
}

// The station's orders add up to their exact total, rounded once half away from zero: 2.675 and
// 1,000 are 1002.68, not the 1002.67 of the binary number.
TEST_F(LegacyEntryTest, ThePreloadedTotalRoundsHalfACentUp) {
  testsupport::OwnerConnection(*gConn)->Execute(
      "UPDATE STATION..tbNurseCommunicationFile SET Amount = CASE RequestNum WHEN 'HS-000001' THEN 2.675 ELSE 1000 END "
      "WHERE RequestNum IN ('HS-000001', 'HS-000002')");
  F& f = open("240110", false, true);
  ASSERT_EQ(grid->Rows(), 4);
  EXPECT_EQ(grid->DisplayText(1, F::kAmount), "2.68");
  EXPECT_EQ(f.txtGross->text(), "1002.68");
  f.Saved = true;
  f.Unload();
}

TEST_F(LegacyEntryTest, CashPreloadShowsThePaidLinesLocked) {
  const struct {
    const char* orNum;
    int lines;
    const char* total;
  } cases[] = {{"OR-50211", 2, "650.00"}, {"OR-NONE", 0, ".00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orNum);
    F& f = open("240110", true, false, QLatin1String(c.orNum));
    EXPECT_EQ(grid->Rows(), c.lines + 2);
    EXPECT_EQ(f.txtOrNo->text(), c.orNum);
    EXPECT_TRUE(f.txtOrNo->isEnabled());
    EXPECT_EQ(f.txtGross->text(), c.total);
    EXPECT_EQ(f.txtAmount->text(), c.total);
    EXPECT_TRUE(f.cmdSave->isEnabled());
    if (c.lines) {
      EXPECT_EQ(QStringList({grid->TextMatrix(2, F::kDept), grid->TextMatrix(2, F::kCode), grid->TextMatrix(2, F::kPrice)}),
                QStringList({"PA", "1008", ""}));
      EXPECT_EQ(grid->TextMatrix(2, F::kQuantity).toDouble(), 2.0);
      for (int col : {F::kDept, F::kCode, F::kDescription, F::kType, F::kQuantity, F::kPrice, F::kAmount}) EXPECT_TRUE(grid->ColLocked(col));
    }
    f.Saved = true;
    f.Unload();
  }
}

TEST_F(LegacyEntryTest, SeniorCitizenFrame) {
  const struct {
    const char* value;
    bool senior;
  } cases[] = {{"1", true}, {"0", false}, {"NULL", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbMaster SET SeniorCitizen = %1 WHERE HospNum = '100244'").arg(QLatin1String(c.value)));
    EXPECT_EQ(F::Is_SeniorCitizen("100244"), c.senior);
    F& f = open("240110");
    EXPECT_EQ(f.fmSenior->isVisibleTo(&f), c.senior);
    f.Saved = true;
    f.Unload();
  }
  EXPECT_FALSE(F::Is_SeniorCitizen("NO-SUCH"));
}

// ---------------------------------------------------------------------------------------------
// Look-ups and prices

TEST_F(LegacyEntryTest, PricesRateAPortableAndStatBedside) {
  const struct {
    bool portable;
    const char* type;
    double unit;  // added to RateA
    double factor;
  } cases[] = {{false, "STATION", 0, 1}, {true, "STATION", 500, 1}, {false, "STAT/BEDSIDE", 0, 1.25}, {true, "STAT/BEDSIDE", 500, 1.25}};
  const double rate = rateA("1001");
  ASSERT_GT(rate, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.portable ? " portable" : ""));
    F& f = open("240110");
    f.chkPortable->setChecked(c.portable);
    grid->setTextMatrix(1, F::kDept, "PA");
    at(1, F::kCode);
    enter("1001");
    EXPECT_EQ(grid->TextMatrix(1, F::kDescription), "ARTERIAL BLOOD GAS (ABG)");
    EXPECT_EQ(grid->TextMatrix(1, F::kRevenue), "LR");
    EXPECT_EQ(grid->TextMatrix(1, F::kPrice), QString::number(rate + c.unit, 'f', 2));
    EXPECT_TRUE(f.cmdSave->isEnabled());
    // Ticking the box afterwards does not reprice the line.
    f.chkPortable->setChecked(!c.portable);
    grid->setTextMatrix(1, F::kType, QLatin1String(c.type));
    at(1, F::kQuantity);
    enter("2");
    EXPECT_EQ(grid->TextMatrix(1, F::kAmount), QString::number((rate + c.unit) * 2 * c.factor, 'f', 2));
    EXPECT_EQ(f.txtGross->text(), QString::number((rate + c.unit) * 2 * c.factor, 'f', 2));
    f.Saved = true;
    f.Unload();
  }
  EXPECT_EQ(receivables::LegacyEntryPercent("STAT/BEDSIDE"), 25);
  EXPECT_EQ(receivables::LegacyEntryPercent("STATION"), 0);
}

// This form charges the quantity as typed: a part of a unit is that part of the price.
TEST_F(LegacyEntryTest, TheQuantityCountsAsTyped) {
  const double rate = rateA("1001");
  for (const char* quantity : {"0.3", "1.4", "2.5"}) {
    SCOPED_TRACE(quantity);
    F& f = open("240110");
    grid->setTextMatrix(1, F::kDept, "PA");
    at(1, F::kCode);
    enter("1001");
    at(1, F::kQuantity);
    enter(quantity);
    EXPECT_EQ(grid->TextMatrix(1, F::kQuantity), quantity);
    EXPECT_EQ(grid->TextMatrix(1, F::kAmount), QString::number(rate * QString(quantity).toDouble(), 'f', 2));
    f.Saved = true;
    f.Unload();
  }
}

TEST_F(LegacyEntryTest, DoctorLineOpensItsFee) {
  open("240110");
  grid->setTextMatrix(1, F::kDept, "MD");
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
    auto& l = static_cast<ComponentListWindow&>(w);
    l.txtSearch->setText("D0102");
    l.Refresh();
    l.cmdSelect->click();
  });
  at(1, F::kCode);
  enter("X");
  EXPECT_EQ(grid->TextMatrix(1, F::kCode), "D0102");
  EXPECT_EQ(grid->TextMatrix(1, F::kDescription), "SANTIAGO,ELENA REYES");
  EXPECT_EQ(grid->TextMatrix(1, F::kRevenue), "MD");
  EXPECT_FALSE(grid->ColLocked(F::kAmount));
  EXPECT_EQ(grid->Col(), int(F::kQuantity));
  // Cancelling the list says so and sends the cursor to the department.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
  ui::script().expectMsgBox("Doctor code not exist!", "Message", ui::vbOK);
  at(1, F::kCode);
  enter("Y");
  EXPECT_EQ(grid->Col(), int(F::kDept));
  EXPECT_EQ(grid->TextMatrix(1, F::kCode), "Y") << "the line keeps what it held";
}

TEST_F(LegacyEntryTest, DoctorCodeZeroTakesATypedName) {
  F& f = open("240110");
  f.txtDoctor->setText("OLD");
  f.txtDoctorID->setText("0");
  f.txtDoctorID->setFocus();
  QTest::keyClick(f.txtDoctorID, Qt::Key_Return);
  EXPECT_FALSE(f.cmdDoctor->isEnabled());
  EXPECT_FALSE(f.txtDoctor->isReadOnly());
  EXPECT_TRUE(f.txtDoctor->text().isEmpty());
  QTest::keyClicks(f.txtDoctor, "dr. cruz");
  EXPECT_EQ(f.txtDoctor->text(), "DR. CRUZ");
  // Any other code: the doctor found fills both boxes.
  search->SearchMode = true;  // as the last search anywhere left it: the exact code is taken
  f.txtDoctorID->setText("D0102");
  QTest::keyClick(f.txtDoctorID, Qt::Key_Return);
  EXPECT_EQ(f.txtDoctor->text(), "SANTIAGO,ELENA REYES");
  EXPECT_EQ(f.DoctorCode, "D0102");
}

TEST_F(LegacyEntryTest, ExitAsksSaveChangesUntilSaved) {
  F& f = open("240110");
  ui::script().expectMsgBox("Save changes?", "Message", ui::vbYes);
  f.cmdClose->click();
  EXPECT_TRUE(f.IsLoaded()) << "Yes keeps the form open for the save";
  EXPECT_TRUE(logRemarks().contains("Click Exit; Exit Recievable Entry Form; "));
  ui::script().expectMsgBox("Save changes?", "Message", ui::vbNo);
  f.cmdClose->click();
  EXPECT_FALSE(f.IsLoaded());
  // The window's own close asks only after a nurse preload.
  F& g = open("240110");
  g.Unload();
  EXPECT_FALSE(g.IsLoaded());
}

// ---------------------------------------------------------------------------------------------
// Save

TEST_F(LegacyEntryTest, EachDepartmentWritesItsStatements) {
  const struct {
    const char* idNum;
    const char* dept;
    const char* code;
    const char* request;  // the department request row: "kind|dept|nurse number is the request number"
    const char* bill;     // "kind|revenue|DrCr|doctor"
    const char* cardio;   // "kind|dept"
    const char* cardioBill;
  } cases[] = {
      {"240110", "PA", "1001", "O|PA|1", "O|PA|D|D0101", "", ""},
      {"240110", "MD", "D0102", "", "O|MD|P|", "", ""},
      {"240110", "HK", "HK01", "", "I|HK|D|D0101", "I|HK", "HS"},
      {"56008B", "HK", "HK01", "", "O|HK|D|D0101", "O|HK", "HS"},
      {"240110", "HM", "HM01", "", "", "I|HM", ""},
      {"240110", "EQ", "EQ01", "", "", "", ""},
  };
  heartCatalogue();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.idNum) + " " + c.dept);
    F& f = open(QLatin1String(c.idNum));
    doctor();
    put(1, QLatin1String(c.dept), QLatin1String(c.code), "1", c.dept == std::string("MD") ? "450" : "");
    const QString slip = nextSlip();
    const int requests = requestCounter();
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.SlipNumber, slip);
    EXPECT_EQ(requestCounter(), requests + 1) << "every line takes a request number";
    const QString where = QStringLiteral(" WHERE RefNum = '%1'").arg(slip);
    EXPECT_EQ(column("SELECT PatientType + '|' + RevenueID + '|' + CASE WHEN NurseRequestNum = RequestNum THEN '1' ELSE '0' END "
                     "FROM CLINICAL_AREA..tbPulmoMaster" + where),
              *c.request ? QStringList({c.request}) : QStringList());
    EXPECT_EQ(column("SELECT PatientType + '|' + RevenueID + '|' + DrCr + '|' + isnull(DoctorID, '') FROM BILLING..tbBillDailyBill" + where),
              *c.bill ? QStringList({c.bill}) : QStringList());
    EXPECT_EQ(column("SELECT PatientType + '|' + RevenueID FROM CARDIO..tbHrtMaster" + where), *c.cardio ? QStringList({c.cardio}) : QStringList());
    EXPECT_EQ(column("SELECT LocationID FROM BILLING..tbBillDailyBill WHERE RevenueID = 'HK' AND RefNum = '" + slip + "'"),
              *c.cardioBill ? QStringList({c.cardioBill}) : QStringList());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE ReferenceNum = '" + slip + "'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbReceivableOtherInfo WHERE IdNum = '" + QLatin1String(c.idNum) + "'").toInt(), 1);
    EXPECT_TRUE(logRemarks().contains("Click Save; "));
  }
}

TEST_F(LegacyEntryTest, ACashBasisSaveCarriesTheReceipt) {
  const struct {
    const char* orNum;
    bool doctorsFee;  // typed on a receipt without lines (paid lines lock every cell)
    QStringList requests, bills;
  } cases[] = {
      {"OR-50211", false, {"1003|OR-50211|-", "1008|OR-50211|-"}, {}},
      {"OR-NONE", true, {}, {"MD|D0102|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orNum);
    F& f = open("240110", true, false, QLatin1String(c.orNum));
    doctor();
    if (c.doctorsFee) put(1, "MD", "D0102", "1", "800");
    const int slips = slipCounter();
    const int lastBill = scalar("SELECT max(TransID) FROM BILLING..tbBillDailyBill").toInt();
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_EQ(slipCounter(), slips) << "no slip number for a cash-basis patient";
    EXPECT_EQ(column("SELECT ItemID + '|' + RefNum + '|' + isnull(NurseRequestNum, '-') FROM CLINICAL_AREA..tbPulmoMaster "
                     "WHERE IdNum = '240110' AND RefNum = '" + QLatin1String(c.orNum) + "' ORDER BY ItemID"),
              c.requests);
    EXPECT_EQ(column(QStringLiteral("SELECT RevenueID + '|' + ItemID + '|' + RefNum FROM BILLING..tbBillDailyBill WHERE TransID > %1").arg(lastBill)),
              c.bills)
        << "no department bill, the doctor's fee with an empty slip";
  }
}

TEST_F(LegacyEntryTest, NurseLinesCarryTheStationsRequestNumbers) {
  F& f = open("240110", false, true);
  doctor();
  // The station's first order charged as the department's own line: its department picked anew
  // from the list; code, quantity and the ordered amount stay as the station sent them.
  grid->setTextMatrix(1, F::kDept, "PA");
  const QString slip = nextSlip();
  // The save's exam search does not know the station's code: its list is left.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT NurseRequestNum + ' ' + ItemID + ' ' + CAST(Amount AS varchar) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" +
                   slip + "'"),
            QStringList({"HS-000001 HK01 450.00"}));
}

// The doctor, at least one line, and every line held to the charge rule (named when refused):
// nothing is written after a refusal.
TEST_F(LegacyEntryTest, RefusalsWriteNothing) {
  const auto typed = [this] { put(1, "PA", "1001", "1"); };
  const struct {
    const char* doctorId;
    const char* doctorName;
    const char* before;  // the station's orders as the case needs them (then opened from the station)
    std::function<void()> lines;
    const char* message;
    const char* title;
  } cases[] = {
      {"", "RAMIREZ,JOSE", "", typed, "Pls. supply requesting doctor.", "Message"},
      {"D0101", "", "", typed, "Pls. supply requesting doctor.", "Message"},
      {"D0101", "RAMIREZ,JOSE", "", [] {}, "Item is Missing. Please check your entry.", "Kavdell"},
      // Amounts that come from behind the grid (the amount cell is the look-up's).
      {"D0101", "RAMIREZ,JOSE", "",
       [&] {
         typed();
         grid->setTextMatrix(1, F::kAmount, "abc");
       },
       "Line 1 (1001): the amount should be 1200.00. Please check your entry.", "Message"},
      {"D0101", "RAMIREZ,JOSE", "",
       [this] {
         put(1, "PA", "1001", "2");
         grid->setTextMatrix(1, F::kAmount, "1200.00");
       },
       "Line 1 (1001): the amount should be 2400.00. Please check your entry.", "Message"},
      {"D0101", "RAMIREZ,JOSE", "",
       [this] {
         grid->setTextMatrix(1, F::kDept, "PA");
         at(1, F::kCode);
         // The look-up's list is left: the typed code stands unpriced.
         ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
         enter("ZZZ");
       },
       "Line 1 (ZZZ): the code was not looked up. Please enter the code again.", "Message"},
      {"D0101", "RAMIREZ,JOSE", "UPDATE STATION..tbNurseCommunicationFile SET Quantity = 0 WHERE RequestNum = 'HS-000002'", [] {},
       "Line 2 (HM01): the quantity is missing. Please enter the quantity.", "Message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    if (*c.before) testsupport::OwnerConnection(*gConn)->Execute(QLatin1String(c.before));
    F& f = open("240110", false, *c.before != 0);
    doctor(QLatin1String(c.doctorId), QLatin1String(c.doctorName));
    c.lines();
    f.cmdSave->setEnabled(true);
    const int before = rowsOf("240110"), slips = slipCounter(), requests = requestCounter();
    ui::script().expectMsgBox(QLatin1String(c.message), QLatin1String(c.title), ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(rowsOf("240110"), before);
    EXPECT_EQ(slipCounter(), slips);
    EXPECT_EQ(requestCounter(), requests);
    f.Saved = true;
    f.Unload();
  }
}

TEST_F(LegacyEntryTest, BlankRowsBetweenLinesAreSkippedAndTheExamSearchRunsBeforeTheTransaction) {
  F& f = open("240110");
  doctor();
  put(1, "PA", "1001", "1");
  put(3, "PA", "1008", "2");
  const QString slip = nextSlip();
  ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
            QStringList({"1001", "1008"}));
  EXPECT_EQ(search->searchesInTransaction, 0);
}

TEST_F(LegacyEntryTest, AFailureAtAnyStatementLeavesNothing) {
  const struct {
    const char* db;
    const char* procedure;
  } cases[] = {
      {"CLINICAL_AREA", "sp_pulmoaddrequest"}, {"CLINICAL_AREA", "sp_pulmoaddbill"},       {"CARDIO", "sp_hrtaddrequest"},
      {"CARDIO", "sp_addbill"},                {"BILLING", "sp_Tibra_UpdateReceivableOtherInfo"}, {"CLINICAL_AREA", "sp_pulmoincrequestnum"},
      {"CLINICAL_AREA", "sp_pulmoincrefnum"},
  };
  heartCatalogue();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    F& f = open("240110");
    doctor();
    put(1, "PA", "1001", "1");
    put(2, "MD", "D0102", "1", "800");
    put(3, "HK", "HK01", "1");
    const int before = rowsOf("240110"), slips = slipCounter(), requests = requestCounter();
    db::ProcedureOverride failing(QLatin1String(c.db), QLatin1String(c.procedure),
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("server gone"); });
    ui::script().expectMsgBox("Data Not Successfully Saved! server gone", "Message", ui::vbOK, ui::vbCritical);
    f.cmdSavePrint->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(grid->TextMatrix(3, F::kCode), "HK01");
    EXPECT_EQ(rowsOf("240110"), before);
    EXPECT_EQ(slipCounter(), slips);
    EXPECT_EQ(requestCounter(), requests);
    EXPECT_EQ(gConn->TransactionLevel(), 0);
    f.Saved = true;
    f.Unload();
  }
}

// The save's outcome could not be asked of the server: the user is told to look it up by the
// patient, the items and the time, not that it was not saved; not by the slip it drew, which the
// next save draws again when this one was not made.
TEST_F(LegacyEntryTest, ASaveThatMayHaveBeenMadeNamesWhatToLookUp) {
  F& f = open("240110");
  doctor();
  put(1, "PA", "1001", "1");
  const QString slip = nextSlip();
  db::ProcedureOverride lost("BILLING", "sp_Tibra_UpdateReceivableOtherInfo", [](db::Connection&, const db::Args&) -> db::Recordset {
    throw db::UnknownOutcomeError("7261", QStringLiteral("COMMIT"));
  });
  ui::script().expectMsgBoxPrefix(QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: the charges "
                                                 "of %1, %2 (240110): 1001, entered at ")
                                      .arg(f.txtLname->text().trimmed(), f.txtFname->text().trimmed()),
                                  "Message", ui::vbOK);
  f.cmdSave->click();
  ASSERT_FALSE(ui::script().messages().isEmpty());
  const ui::ShownMessage told = ui::script().messages().last();
  EXPECT_EQ(told.style, ui::vbOKOnly | ui::vbExclamation);
  EXPECT_FALSE(told.text.contains(slip)) << told.text.toStdString();
  EXPECT_TRUE(told.text.endsWith(QStringLiteral(". It may have been saved: do not save it again before the program tells you whether it "
                                                "was, which it does as soon as the server answers, or before you have looked it up.")))
      << told.text.toStdString();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(gConn->TransactionLevel(), 0);
  f.Saved = true;
  f.Unload();
}

TEST_F(LegacyEntryTest, SaveAndPrintShowsTheSlip) {
  const struct {
    bool cashBasis;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cashBasis ? "cash basis" : "charge");
    F& f = open("240110", c.cashBasis, false, c.cashBasis ? "OR-NONE" : "");
    doctor();
    put(1, "PA", "1001", "1");
    put(3, "MD", "D0102", "1", "800");
    const QString slip = c.cashBasis ? QString() : nextSlip();
    testsupport::ShownReport shown;
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    testsupport::expectReportViewer(shown);
    f.cmdSavePrint->click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(shown.title, "Charge Slip Printing");
    EXPECT_EQ(shown.params, QStringList({slip, "240110", "PA", "1001", gCompany, gAddress}));
    EXPECT_EQ(column("SELECT Code FROM CLINICAL_AREA..tbPulmoChargeSlip ORDER BY LineID"), QStringList({"1001", "D0102"}))
        << "a blank row does not end the slip";
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Total\n\n\n2000\n"))) << shown.text.toStdString();
    EXPECT_TRUE(logRemarks().contains("Click Save and Print; "));
  }
}

}  // namespace
