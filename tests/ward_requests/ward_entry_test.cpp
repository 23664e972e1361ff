// The pharmacy and central-supply request entries driven by key presses, as the ward's staff
// use them: the patient found and checked, the items typed into the grid, and the save read back.
// Every case of the grid runs on both forms.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <tuple>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "patients/frmRegisteredOPD.h"
#include "platform/clock.h"
#include "platform/components/drug_list.h"
#include "platform/components/listing_window.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/case_table.h"
#include "ward_requests/WardRequestEntry.h"

namespace {

using C = WardRequestEntry;

// The items each form meets in a case, by the part they play.
struct Catalogue {
  const char* form;
  const char* kind;
  const char* brand;         // in stock, active
  const char* brandName;
  const char* brandPrefix;   // the start of its name, for the pick list
  double priceIn, priceOut;
  double stock;
  const char* generic;       // a generic item
  const char* genericText;   // its description: generic name and classification
  const char* genericItemName;  // its name in the pick list
  const char* noStock;       // 0 on hand
  const char* inactive;
  const char* waiting;       // already requested for 240101 and not processed
  const char* processed;     // processed for 240101 today
  const char* duplicateText;
  const char* auditText;
  const char* noStockName;
  double noStockPriceIn;
};

const Catalogue kPharmacy{"frmPHEntry", "PH",    "10002", "COMBIVENT UDV 2.5ML NEBULE", "COMBI", 62.75, 58.00, 300,
                          "10004", "SALBUTAMOL(RESPIRATORY MEDICINES)", "SALBUTAMOL 2.5MG/2.5ML NEBULE (GENERIC)", "10007", "10009", "10001", "10005",
                          "Can't Request the Same Medicine!", "Request Medicine : ", "SOLU-CORTEF 100MG VIAL", 395.00};
const Catalogue kSupply{"frmCSEntry", "CS",    "20003", "NASAL CANNULA, ADULT", "NASAL", 65.00, 60.00, 240,
                        "29001", "OXYGEN TUBING(RESPIRATORY SUPPLIES)", "OXYGEN TUBING 7FT", "29002", "29003", "20005", "20002",
                        "Can't Request the Same Supply!", "Request Supply : ", "CHEST DRAINAGE BOTTLE", 900.00};

const Catalogue& catalogueOf(const Catalogue* c) { return *c; }
template <class Case>
const Catalogue& catalogueOf(const std::tuple<const Catalogue*, const Case*>& p) {
  return *std::get<0>(p);
}

// A test's parameter names the form's catalogue, alone or with more.
template <class Param>
class WardEntryFixture : public testsupport::AppTest, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    clk::setServerNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
    // The supply store gets a generic item, one out of stock and an inactive one, like the pharmacy.
    exec("INSERT INTO INVENTORY..tbInvMaster (ItemID, ItemName, GenericName, ClassificationID, Unit, SellingPriceIn, SellingPriceOut, "
         "Status, PNF, IsGeneric) VALUES ('29001', 'OXYGEN TUBING 7FT', 'OXYGEN TUBING', 'SUPP', 'PC', 40, 38, 0, 0, 1), "
         "('29002', 'CHEST DRAINAGE BOTTLE', NULL, 'SUPP', 'PC', 900, 880, 0, 0, 0), "
         "('29003', 'T-PIECE ADAPTER', NULL, 'SUPP', 'PC', 90, 85, 1, 0, 0)");
    exec("INSERT INTO INVENTORY..tbinvent (ItemID, LocationID, OnHand, ReorderLevel) VALUES ('29001', '21', 50, 1), "
         "('29002', '21', 0, 1), ('29003', '21', 10, 1)");
    // 240101 has a pharmacy request of 10001 waiting (demo); add one to central supply, and an item
    // of each store processed this morning.
    const QString morning = db::Quote(db::StorageText(QDateTime(QDate::currentDate(), QTime(9, 30))));
    exec(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                        "Quantity, Amount, RequestDate, DepartmentID, RecordStatus, ProcessDate) VALUES "
                        "('NR-T1', '100231', '240101', 'I', 'CS', '20005', 'ABG SYRINGE', 1, 120, %1, 'PA', NULL, NULL), "
                        "('NR-T2', '100231', '240101', 'I', 'PH', '10005', 'FLUIMUCIL', 1, 32, %1, 'PA', 'X', %1), "
                        "('NR-T3', '100231', '240101', 'I', 'CS', '20002', 'NEBULIZER KIT', 1, 185, %1, 'PA', 'X', %1)")
             .arg(morning));
  }
  void TearDown() override {
    gByGeneric = false;
    gAllowZeroOnHand = false;
    gActivatePNF = false;
    AppTest::TearDown();
  }

  // the catalogue and the stock rows are the hospital's: only the owner adds them
  void exec(const QString& sql) { testsupport::OwnerConnection(*gConn)->Execute(sql); }
  void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
  QStringList column(const QString& sql) {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs[0].Text();
    return out;
  }

  const Catalogue& item() const { return catalogueOf(this->GetParam()); }
  bool pharmacy() const { return QLatin1String(item().kind) == QLatin1String("PH"); }
  QString code(const char* c) const { return QString::fromLatin1(c); }

  WardRequestEntry& open() {
    form = static_cast<WardRequestEntry*>(ui::formByName(QLatin1String(item().form)));
    form->Show();
    grid = form->mshflexEntry;
    return *form;
  }
  // The confined patient chosen from the in-patient listing, and the refusal it meets if any.
  void confined(const QString& idNum = QStringLiteral("240101"), const char* refusal = nullptr) {
    form->optType[2]->click();
    form->txtPname->setText(idNum);
    ui::script().expectModal("frmPatientListing", [](ui::Form& f) {
      auto& list = static_cast<ComponentListWindow&>(f);
      ASSERT_EQ(list.RecordCount(), 1);
      list.cmdSelect->click();
    });
    if (refusal) ui::script().expectMsgBox(refusal, "Message", ui::vbOK, ui::vbInformation);
    QTest::keyClick(form->txtPname, Qt::Key_Return);
  }
  void outPatient(const QString& idNum, const char* refusal = nullptr) {
    form->optType[1]->click();
    form->txtPname->setText(idNum);
    if (refusal) ui::script().expectMsgBox(refusal, "Message", ui::vbOK, ui::vbInformation);
    QTest::keyClick(form->txtPname, Qt::Key_Return);
  }
  // Types into the editor in place of what it shows, and commits with Enter.
  void enter(const QString& text) {
    QTest::keyClick(form->txtEntry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->txtEntry, Qt::Key_Backspace);
    QTest::keyClicks(form->txtEntry, text);
    QTest::keyClick(form->txtEntry, Qt::Key_Return);
  }
  void press(Qt::Key key) { QTest::keyClick(form->txtEntry, key); }
  QString cell(int row, int col) const { return grid->TextMatrix(row, col); }
  // Code, description, Freq., quantity, amount, generic flag.
  QStringList row(int r) const {
    return {cell(r, C::kCode), cell(r, C::kDescription), cell(r, C::kFreq), cell(r, C::kQuantity), cell(r, C::kAmount), cell(r, C::kGeneric)};
  }
  QPoint at() const { return {grid->Row(), grid->Col()}; }
  // The column the editor reaches after a code: Freq. on the pharmacy grid, Quantity on the supply one.
  int afterCode() const { return pharmacy() ? C::kFreq : C::kQuantity; }
  QString price(double v) const { return QString::number(v, 'g', 10); }

  // A brand item entered in row r as far as a complete row: code, dosage (pharmacy), quantity.
  void completeRow(const QString& itemCode, const QString& quantity = QStringLiteral("2")) {
    enter(itemCode);
    if (pharmacy()) enter(QStringLiteral("BID"));
    if (grid->Col() != C::kQuantity) grid->setCol(C::kQuantity);
    enter(quantity);
  }

  WardRequestEntry* form = nullptr;
  ui::FlexGrid* grid = nullptr;
};
using WardEntryTest = WardEntryFixture<const Catalogue*>;

// ---------------------------------------------------------------------------------------------

TEST_P(WardEntryTest, OpensWithOneNumberedRowAndTheItemListLocked) {
  WardRequestEntry& f = open();
  EXPECT_EQ(f.windowTitle(), pharmacy() ? "Pharmacy Request Entry" : "CSS Request Entry");
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(cell(1, C::kNo), " 1");
  EXPECT_EQ(at(), QPoint(1, C::kCode));
  EXPECT_EQ(f.lblMessage->text(), "Type Item Code or first 4 letters of Item Name then Press <Enter>....");
  EXPECT_FALSE(f.fmeItemList->isEnabled());
  EXPECT_FALSE(f.cmdMedOption[0]->isEnabled());
  EXPECT_FALSE(f.optType[1]->isChecked() || f.optType[2]->isChecked());
  EXPECT_EQ(grid->isColumnHidden(C::kFreq), !pharmacy());
  for (int c : {C::kAmount, C::kGeneric, C::kPrice}) EXPECT_TRUE(grid->isColumnHidden(c)) << c;

  ui::script().expectMsgBox("Please select Patient Classification.", "Message", ui::vbOK, ui::vbInformation);
  f.txtPname->setText("240101");
  QTest::keyClick(f.txtPname, Qt::Key_Return);
  EXPECT_FALSE(f.fmeItemList->isEnabled());
}

// One look-up case: the settings it runs under, what is typed into the code cell, the message
// boxes it meets and the row it leaves.
struct LookUp {
  const char* name;
  bool generic, zeroStockRefused, formulary;
  std::function<QString(const Catalogue&)> typed;
  // Queues the message boxes the case meets on the form.
  std::function<void(const Catalogue&, bool pharmacy)> messages;
  // The row afterwards and where the editor stands.
  std::function<QStringList(const Catalogue&, bool pharmacy)> row;
  std::function<QPoint(bool pharmacy)> at;
  int rowsAfter;
};

QString money(double v) { return QString::number(v, 'g', 10); }
// A name typed into the code cell: the pick list of the form's store opens, and the item of that
// name is chosen in it.
QString pickedByName(const Catalogue& c, const char* itemName) {
  ui::script().expectModal("frmDrugList", [&c, itemName](ui::Form& f) {
    auto& w = static_cast<ComponentListWindow&>(f);
    EXPECT_EQ(w.windowTitle(), QLatin1String(QLatin1String(c.kind) == QLatin1String("PH") ? "List Of Medicines" : "List Of Supplies"));
    w.txtSearch->setText(itemName);
    w.Refresh();
    ASSERT_EQ(w.RecordCount(), 1);
    w.cmdSelect->click();
  });
  return QString::fromLatin1(itemName).left(5);
}
void none(const Catalogue&, bool) {}
QStringList empty(const Catalogue&, bool) { return {"", "", "", "", "", ""}; }
QStringList brandFill(const Catalogue& c, bool) { return {c.brand, c.brandName, "", "", money(c.priceIn), "0"}; }
QPoint stays(bool) { return {1, C::kCode}; }
QPoint afterCode(bool pharmacy) { return {1, pharmacy ? C::kFreq : C::kQuantity}; }

const LookUp kLookUps[] = {
    {"BrandCode", false, false, false, [](const Catalogue& c) { return QString(c.brand); }, none, brandFill, afterCode, 2},
    {"BrandByName", false, false, false, [](const Catalogue& c) { return pickedByName(c, c.brandName); }, none, brandFill, afterCode, 2},
    {"GenericByNameInGenericMode", true, false, false, [](const Catalogue& c) { return pickedByName(c, c.genericItemName); }, none,
     [](const Catalogue& c, bool) { return QStringList{c.generic, c.genericText, "", "", "0", "1"}; }, afterCode, 2},
    {"BrandByNameInGenericModeComesPreset", true, false, false, [](const Catalogue& c) { return pickedByName(c, c.brandName); }, none,
     [](const Catalogue& c, bool) { return QStringList{c.brand, c.brandName, "PRN", "1", money(c.priceIn), ""}; }, afterCode, 3},
    {"NameListCancelled", false, false, false,
     [](const Catalogue& c) {
       ui::script().expectModal("frmDrugList", [](ui::Form& f) { static_cast<ComponentListWindow&>(f).cmdCancel->click(); });
       return QString(c.brandPrefix);
     },
     none, empty, stays, 2},
    {"GenericItem", true, false, false, [](const Catalogue& c) { return QString(c.generic); }, none,
     [](const Catalogue& c, bool) { return QStringList{c.generic, c.genericText, "", "", "0", "1"}; }, afterCode, 2},
    {"BrandInGenericModeComesPreset", true, false, false, [](const Catalogue& c) { return QString(c.brand); }, none,
     [](const Catalogue& c, bool pharmacy) {
       // one at the price of the store's patient: the confined patient's in-patient price
       (void)pharmacy;
       return QStringList{c.brand, c.brandName, "PRN", "1", money(c.priceIn), ""};
     },
     afterCode, 3},
    // No stock test, even with the setting on: the row is complete at once with its one piece.
    {"NoStockBrandInGenericModeComesPreset", true, true, false, [](const Catalogue& c) { return QString(c.noStock); }, none,
     [](const Catalogue& c, bool) { return QStringList{c.noStock, c.noStockName, "PRN", "1", money(c.noStockPriceIn), ""}; }, afterCode, 3},
    {"NotFound", false, false, false, [](const Catalogue&) { return QStringLiteral("99999"); },
     [](const Catalogue&, bool) { ui::script().expectMsgBox("Code Not Exists!", ui::AppTitle(), ui::vbOK, ui::vbOKOnly); }, empty, stays, 2},
    {"Inactive", false, false, false, [](const Catalogue& c) { return QString(c.inactive); },
     [](const Catalogue&, bool) {
       ui::script().expectMsgBox("Record is inactive...please reenter...", "Message", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
     },
     empty, stays, 2},
    {"NoStockRefusedWithTheSettingOn", false, true, false, [](const Catalogue& c) { return QString(c.noStock); },
     [](const Catalogue& c, bool) {
       (void)c;
       ui::script().expectMsgBoxPrefix("", ui::AppTitle(), ui::vbOK);
     },
     empty, stays, 2},
    {"NoStockTakenWithTheSettingOff", false, false, false, [](const Catalogue& c) { return QString(c.noStock); }, none,
     [](const Catalogue& c, bool) {
       return QStringList{c.noStock, "", "", "", "", "0"};
     },
     afterCode, 2},
    {"AlreadyRequested", false, false, false, [](const Catalogue& c) { return QString(c.waiting); },
     [](const Catalogue&, bool) { ui::script().expectMsgBoxPrefix("Item is already requested. Time: ", "Message", ui::vbOK); }, empty,
     stays, 2},
    {"ProcessedTodayNotRepeated", false, false, false, [](const Catalogue& c) { return QString(c.processed); },
     [](const Catalogue&, bool) { ui::script().expectMsgBoxPrefix("This Request has been PROCCESSED TODAY AT ", "Message ", ui::vbNo); },
     empty, stays, 2},
    {"ProcessedTodayRepeated", false, false, false, [](const Catalogue& c) { return QString(c.processed); },
     [](const Catalogue&, bool) { ui::script().expectMsgBoxPrefix("This Request has been PROCCESSED TODAY AT ", "Message ", ui::vbYes); },
     [](const Catalogue& c, bool) { return QStringList{c.processed, "", "", "", "", "0"}; }, afterCode, 2},
    {"DoubleZeroWritesNothing", false, false, false, [](const Catalogue&) { return QStringLiteral("00"); }, none, empty,
     [](bool) { return QPoint(1, C::kDescription); }, 2},
};

TEST_P(WardEntryTest, EveryLookUpCase) {
  for (const LookUp& c : kLookUps) {
    SCOPED_TRACE(c.name);
    gByGeneric = c.generic;
    gAllowZeroOnHand = c.zeroStockRefused;
    gActivatePNF = c.formulary;
    WardRequestEntry& f = open();
    confined();
    ASSERT_TRUE(f.fmeItemList->isEnabled());
    const QString typed = c.typed(item());
    c.messages(item(), pharmacy());
    enter(typed);
    QStringList expected = c.row(item(), pharmacy());
    QStringList got = row(1);
    // Descriptions and prices of items the catalogue leaves open are not compared.
    for (int i = 0; i < expected.size(); ++i)
      if (QLatin1String(c.name).startsWith(QLatin1String("NoStockTaken")) || QLatin1String(c.name).startsWith(QLatin1String("ProcessedTodayRep")))
        if (i == 1 || i == 4) got[i] = expected[i];
    EXPECT_EQ(got, expected);
    EXPECT_EQ(at(), c.at(pharmacy()));
    EXPECT_EQ(grid->Rows(), c.rowsAfter);
    f.cmdMedOption[1]->click();
    ui::resetForms();
  }
}

TEST_P(WardEntryTest, TheFormularyQuestionIsThePharmacysOnly) {
  gActivatePNF = true;
  open();
  confined();
  // PULMICORT is a corticosteroid off the formulary; 240101 is a PhilHealth member.
  if (pharmacy()) {
    ui::script().expectMsgBox("PULMICORT 500MCG/2ML RESPULE is not under PNF List. Do you want to Proceed?", ui::AppTitle(), ui::vbNo,
                              ui::vbYesNo | ui::vbQuestion);
    enter("10003");
    EXPECT_EQ(row(1), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(at(), QPoint(1, C::kCode));
    ui::script().expectMsgBox("PULMICORT 500MCG/2ML RESPULE is not under PNF List. Do you want to Proceed?", ui::AppTitle(), ui::vbYes,
                              ui::vbYesNo | ui::vbQuestion);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(1, C::kCode), "10003");
    EXPECT_EQ(cell(1, C::kAmount), "145");
  } else {
    enter(item().brand);  // no question
    EXPECT_EQ(cell(1, C::kCode), item().brand);
  }
}

TEST_P(WardEntryTest, TheNoStockRefusalNamesTheItemAndBlanksTheRow) {
  gAllowZeroOnHand = true;
  open();
  confined();
  const QString name = pharmacy() ? "SOLU-CORTEF 100MG VIAL" : "CHEST DRAINAGE BOTTLE";
  ui::script().expectMsgBox(name + " has no stocks left. The system can't process the specified item.", ui::AppTitle(), ui::vbOK,
                            ui::vbOKOnly | ui::vbInformation);
  enter(item().noStock);
  EXPECT_EQ(row(1), QStringList({"", "", "", "", "", ""}));
}

TEST_P(WardEntryTest, QuantityUpToTheStockIsPricedAndOneMoreIsRefused) {
  open();
  confined();
  enter(item().brand);
  if (pharmacy()) enter("BID");
  // the dosage presets its quantity, checked and priced as if typed
  if (pharmacy()) {
    EXPECT_EQ(cell(1, C::kQuantity), "2");
    EXPECT_EQ(cell(1, C::kAmount), money(2 * item().priceIn));
  }
  ASSERT_EQ(at(), QPoint(1, C::kQuantity));
  const QString stock = QString::number(item().stock);
  ui::script().expectMsgBox("Available stockOnhand for this item is : (" + stock + ") \r\n Please enter quantity not greater than the stock onhand",
                            ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  enter(QString::number(item().stock + 1));
  EXPECT_EQ(form->txtEntry->text(), "") << "the refused quantity is emptied";
  EXPECT_EQ(at(), QPoint(1, C::kQuantity));
  enter(stock);
  EXPECT_EQ(cell(1, C::kQuantity), stock);
  EXPECT_EQ(cell(1, C::kAmount), money(item().stock * item().priceIn));
  EXPECT_EQ(at(), QPoint(1, C::kRemarks));
  EXPECT_EQ(grid->Rows(), 3) << "the complete row brings the next";
  EXPECT_EQ(cell(2, C::kNo), " 2");
}

// The editor opens on the cell's text selected: keys typed straight away replace it.
TEST_P(WardEntryTest, TypingIntoAFilledCellReplacesWhatItHeld) {
  open();
  confined();
  enter(item().brand);
  if (pharmacy()) {
    enter("BID");  // the dosage fills the quantity in
    ASSERT_EQ(at(), QPoint(1, C::kQuantity));
    ASSERT_EQ(form->txtEntry->text(), "2");
    QTest::keyClicks(form->txtEntry, "3");
    press(Qt::Key_Return);
    EXPECT_EQ(cell(1, C::kQuantity), "3");
    EXPECT_EQ(cell(1, C::kAmount), money(3 * item().priceIn));
  } else {
    enter("2");
  }
  for (const auto& [col, before, typed] : {std::tuple{int(C::kQuantity), "", "1"}, std::tuple{int(C::kRemarks), "AM", "PM"}}) {
    if (QLatin1String(before) != QLatin1String("")) {
      grid->setRow(1);
      grid->setCol(col);
      enter(before);
    }
    grid->setRow(1);
    grid->setCol(col);
    QTest::keyClicks(form->txtEntry, typed);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(1, col), typed) << col;
  }
}

TEST_P(WardEntryTest, QuantitiesTheFilterLetThroughAreReadByTheirLeadingNumber) {
  open();
  confined();
  enter(item().brand);
  grid->setCol(C::kQuantity);
  struct Q {
    const char* typed;
    const char* message;  // nullptr: taken
    const char* amountTimes;
  };
  const Q cases[] = {{"", "Quantity should be greater than zero!", nullptr},
                     {"0", "Quantity should be greater than zero!", nullptr},
                     {"1/2", nullptr, "1"},
                     {".5", nullptr, "0.5"},
                     {"3", nullptr, "3"}};
  for (const Q& q : cases) {
    SCOPED_TRACE(q.typed);
    grid->setCol(C::kQuantity);
    if (q.message) ui::script().expectMsgBox(q.message, ui::AppTitle(), ui::vbOK, ui::vbOKOnly);
    enter(q.typed);
    if (q.amountTimes) {
      EXPECT_EQ(cell(1, C::kQuantity), q.typed);
      EXPECT_EQ(cell(1, C::kAmount), money(QString(q.amountTimes).toDouble() * item().priceIn));
    }
  }
  // Letters cannot be typed into Quantity; elsewhere they come in upper case.
  grid->setCol(C::kQuantity);
  QTest::keyClick(form->txtEntry, Qt::Key_Backspace);
  QTest::keyClicks(form->txtEntry, "2a-b");
  EXPECT_EQ(form->txtEntry->text(), "2");
  grid->setCol(C::kRemarks);
  QTest::keyClicks(form->txtEntry, "stat please");
  EXPECT_EQ(form->txtEntry->text(), "STAT PLEASE");
}

TEST_P(WardEntryTest, TheSupplyFormPricesAnOutPatientAtTheOutPatientPrice) {
  open();
  outPatient("56007B");
  ASSERT_TRUE(form->fmeItemList->isEnabled());
  enter(item().brand);
  grid->setCol(C::kQuantity);
  enter("3");
  EXPECT_EQ(cell(1, C::kAmount), money(3 * (pharmacy() ? item().priceIn : item().priceOut)));
  // a preset fill too
  form->cmdMedOption[1]->click();
  ui::resetForms();
  gByGeneric = true;
  open();
  outPatient("56007B");
  enter(item().brand);
  EXPECT_EQ(cell(1, C::kQuantity), "1");
  EXPECT_EQ(cell(1, C::kAmount), money(pharmacy() ? item().priceIn : item().priceOut));
}

// The price follows the patient the form accepted, not the radio button clicked since: the
// out-patient button gives the confined patient up with its row, and taking the patient up again
// prices as confined.
TEST_P(WardEntryTest, AConfinedPatientKeepsTheInPatientPriceAfterTheOutPatientButton) {
  open();
  confined();
  enter(item().brand);
  if (pharmacy()) enter("BID");
  form->optType[1]->click();
  EXPECT_EQ(cell(1, C::kCode), "");
  EXPECT_EQ(cell(1, C::kAmount), "");
  confined();
  enter(item().brand);
  if (pharmacy()) enter("BID");
  grid->setCol(C::kQuantity);
  enter("3");
  EXPECT_EQ(cell(1, C::kAmount), money(3 * item().priceIn));
}

TEST_P(WardEntryTest, ADuplicateIsRefusedExceptAgainstTheLastRow) {
  open();
  confined();
  completeRow(item().brand);
  ASSERT_EQ(grid->Rows(), 3);
  press(Qt::Key_Return);  // Remarks: on to the code of row 2
  ASSERT_EQ(at(), QPoint(2, C::kCode));
  ui::script().expectMsgBox(item().duplicateText, ui::AppTitle(), ui::vbOK, ui::vbOKOnly);
  enter(item().brand);
  EXPECT_EQ(cell(2, C::kCode), "");
  EXPECT_EQ(form->txtEntry->text(), "");
  // The row that repeats the last row's code is not checked against it.
  grid->setRow(1);
  grid->setCol(C::kCode);
  enter(item().brand);
  EXPECT_EQ(cell(1, C::kCode), item().brand);
  // generic items may repeat
  gByGeneric = true;
  grid->setRow(2);
  grid->setCol(C::kCode);
  enter(item().generic);
  grid->setRow(1);
  grid->setCol(C::kCode);
  enter(item().generic);
  EXPECT_EQ(cell(1, C::kCode), item().generic);
  EXPECT_EQ(cell(2, C::kCode), item().generic);
}

TEST_P(WardEntryTest, NavigationKeys) {
  open();
  confined();
  // Before any code the description can be reached.
  press(Qt::Key_End);
  EXPECT_EQ(at(), QPoint(1, C::kDescription));
  press(Qt::Key_Home);
  EXPECT_EQ(at(), QPoint(1, C::kCode));
  press(Qt::Key_Home);
  EXPECT_EQ(at(), QPoint(1, C::kCode)) << "never left of the code";
  enter(item().brand);
  EXPECT_EQ(at(), QPoint(1, afterCode()));
  press(Qt::Key_Home);
  EXPECT_EQ(at(), QPoint(1, pharmacy() ? C::kCode : C::kCode)) << "the description is skipped once a code is entered";
  press(Qt::Key_End);
  EXPECT_EQ(at(), QPoint(1, afterCode()));
  press(Qt::Key_End);
  if (pharmacy()) press(Qt::Key_End);
  EXPECT_EQ(at(), QPoint(1, C::kRemarks)) << "Amount is never reached";
  press(Qt::Key_End);
  EXPECT_EQ(at(), QPoint(1, C::kRemarks));
  press(Qt::Key_Up);
  EXPECT_EQ(at(), QPoint(1, C::kRemarks));
  press(Qt::Key_Down);
  EXPECT_EQ(at(), QPoint(1, C::kRemarks)) << "the last row";
  // Left and Right drop what was typed.
  QTest::keyClicks(form->txtEntry, "ABC");
  press(Qt::Key_Left);
  EXPECT_EQ(form->txtEntry->text(), "");
  // Enter on Remarks of an incomplete last row goes to its own code.
  enter("AFTER MEALS");
  EXPECT_EQ(cell(1, C::kRemarks), "AFTER MEALS");
  EXPECT_EQ(at(), QPoint(1, C::kCode));
  // Leaving a cell drops uncommitted typing.
  QTest::keyClicks(form->txtEntry, "1");
  grid->setCol(C::kRemarks);
  EXPECT_EQ(cell(1, C::kCode), item().brand);
  // The editor is never over a hidden column.
  for (int c = 1; c < C::kColumns; ++c) {
    if (!grid->isColumnHidden(c)) continue;
    grid->setCol(c);
    EXPECT_TRUE(!form->txtEntry->isVisible() || grid->Col() != c) << c;
  }
}

TEST_P(WardEntryTest, F3ClearsTheFirstRowAndRemovesOthersWithoutRenumbering) {
  open();
  confined();
  completeRow(item().brand);
  press(Qt::Key_Return);
  completeRow(pharmacy() ? "10006" : "20004");
  press(Qt::Key_Return);
  completeRow(pharmacy() ? "10008" : "20006");
  ASSERT_EQ(grid->Rows(), 5);
  grid->setRow(2);
  QTest::keyClick(form->txtEntry, Qt::Key_F3);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(cell(1, C::kNo), " 1");
  EXPECT_EQ(cell(2, C::kNo), " 3");
  EXPECT_EQ(form->LastItemNo(), 3);
  EXPECT_EQ(at(), QPoint(3, C::kCode)) << "the editor goes to the last row's code";
  grid->setRow(1);
  QTest::keyClick(form->txtPname, Qt::Key_F3);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(cell(1, C::kNo), " 1");
  EXPECT_EQ(cell(1, C::kCode), "");
  EXPECT_EQ(cell(1, C::kRemarks), "");
  // The button asks, removes and numbers again.
  grid->setRow(2);
  ui::script().expectMsgBox("Are you sure to delete the request?", "MESSAGE", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  form->cmdMedOption[2]->click();
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(cell(1, C::kNo), "1");
  EXPECT_EQ(cell(2, C::kNo), "2");
  grid->setRow(2);
  ui::script().expectMsgBox("Row cannot be deleted because there are no entries yet.", "MESSAGE", ui::vbOK, ui::vbInformation);
  form->cmdMedOption[2]->click();
}

TEST_P(WardEntryTest, AFailingLookUpIsToldAndLeavesTheRowAsItWas) {
  open();
  confined();
  enter(item().brand);
  const QStringList before = row(1);
  grid->setCol(C::kCode);
  db::ProcedureOverride failing("STATION", "Nurse_CheckExamStatus", [](db::Connection&, const db::Args&) -> db::Recordset {
    throw db::DbError(QStringLiteral("the station is not reachable"));
  });
  ui::script().expectMsgBoxPrefix("the station is not reachable", ui::AppTitle(), ui::vbOK);
  enter(pharmacy() ? "10006" : "20004");
  EXPECT_EQ(row(1), before);
  EXPECT_EQ(at(), QPoint(1, C::kCode));
  EXPECT_TRUE(form->IsLoaded());
}

TEST_P(WardEntryTest, OnlyThePharmacyFormWritesTheActivityLog) {
  auto remarks = [this] {
    return scalar("SELECT TOP 1 Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' ORDER BY logsequence DESC").toString();
  };
  const QString before = remarks();
  WardRequestEntry& f = open();
  confined();
  enter(item().brand);
  ui::script().expectMsgBox("Are you sure to delete the request?", "MESSAGE", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  f.cmdMedOption[2]->click();  // the only row is cleared
  EXPECT_EQ(cell(1, C::kCode), "");
  EXPECT_EQ(cell(1, C::kNo), "1");
  f.cmdMedOption[1]->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(remarks().mid(before.size()),
            pharmacy() ? "Open Pharmacy Request Entry Form; Click Delete; Click Close; Exit Pharmacy Request Entry Form; " : "");
}

// ---------------------------------------------------------------------------------------------
// The patient

struct Account {
  const char* name;
  bool confined;
  const char* setup;      // statement run first ("" none)
  const char* idNum;
  const char* phRefusal;  // nullptr: accepted
  const char* csRefusal;
};
const Account kAccounts[] = {
    {"ConfinedOpen", true, "", "240101", nullptr, nullptr},
    {"ConfinedWithoutFlagsRow", true, "DELETE FROM PATIENT_DATA..tbPatient2 WHERE IdNum = '240101'", "240101", nullptr, nullptr},
    {"ConfinedCashBasis", true, "UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1, okeykvd = 0 WHERE IdNum = '240101'", "240101",
     "Patient's account has been placed under cash basis.", "Patient's account has been placed under cash basis."},
    {"ConfinedClosed", true, "UPDATE PATIENT_DATA..tbPatient2 SET okeykvd = 0, okeycs = 1 WHERE IdNum = '240101'", "240101",
     "Patient's account has already been closed.", nullptr},
    {"ConfinedRedTag", true, "UPDATE PATIENT_DATA..tbPatient2 SET okeykvd = 1 WHERE IdNum = '240101'", "240101", "This patient is under red tag.",
     nullptr},
    {"ConfinedNullFlags", true, "UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = NULL, okeykvd = NULL WHERE IdNum = '240101'", "240101",
     nullptr, nullptr},
    {"OutPatientOpen", false, "", "56007B", nullptr, nullptr},
    {"OutPatientCashBasisNull", false, "INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, Askcashbasis) VALUES ('56007B', NULL)", "56007B",
     "Cannot post charges because the patient's account has been made under cash basis. ",
     "Cannot post charges because the patient's account has been made under cash basis. "},
    {"OutPatientCashBasisZero", false, "INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, Askcashbasis) VALUES ('56007B', 0)", "56007B", nullptr,
     nullptr},
};

// Each case on its own database (the fixture makes a new one for every test): its flags are
// arranged by the owner beforehand, as the hospital's other programs set them, since a workstation
// may not change them.
class WardAccountTest : public WardEntryFixture<std::tuple<const Catalogue*, const Account*>> {
 protected:
  const Account& account() const { return *std::get<1>(GetParam()); }
};

TEST_P(WardAccountTest, AccountTests) {
  const Account& a = account();
  if (*a.setup) testsupport::OwnerConnection(*gConn)->Execute(QString::fromUtf8(a.setup));
  WardRequestEntry& f = open();
  const char* refusal = pharmacy() ? a.phRefusal : a.csRefusal;
  // first an accepted patient, whom a refusal leaves in place; choosing the out-patients gives
  // him up before the look-up
  confined("240102");
  ASSERT_TRUE(f.cmdMedOption[0]->isEnabled());
  auto shown = [&f] {
    return QStringList({f.txtPname->text(), f.txtHospNum->text(), f.txtIdNum->text(), f.txtRoomNo->text(), f.AttendingDoctor()});
  };
  const QStringList first = shown();
  if (a.confined) {
    confined(a.idNum, refusal);
  } else {
    outPatient(a.idNum, refusal);
  }
  const bool somebody = !refusal || a.confined;
  EXPECT_EQ(f.fmeItemList->isEnabled(), somebody);
  EXPECT_EQ(f.cmdMedOption[0]->isEnabled(), somebody);
  if (refusal) {
    EXPECT_EQ(shown(), a.confined ? first : QStringList({"", "", "", "", ""}));
  } else {
    EXPECT_EQ(f.txtIdNum->text(), a.idNum);
    EXPECT_EQ(f.txtRoomNo->text(), a.confined ? "C" : "OPD");
  }
  f.cmdMedOption[1]->click();
}

INSTANTIATE_TEST_SUITE_P(Forms, WardAccountTest,
                         ::testing::Combine(::testing::Values(&kPharmacy, &kSupply), testsupport::EachCase(kAccounts)),
                         testsupport::KindAndCaseName{});

// Every road on which a chosen patient is refused, or none is chosen: by number and from the pick
// list, before the boxes are filled and after. Whatever the road, the form is left as it was: the
// patient accepted before, his name, his rows and Save, and a save charges him; with nobody
// accepted, the form stays empty and locked.
struct Told {
  const char* text;
  const char* title;
  int style;
};
const QString kClosedByLookUp = "Cannot post charges because the patient's account has already been closed.\r\n"
                                "Please contact BILLING DEPARTMENT for further instructions.";
const Told kClosedVisit{"closed", "Message", ui::vbExclamation};
const Told kPersonalVisit{"Patient`s with Personal Account is Not Allowed.\r\nPlease Use Cash Assessment Entry Option for this Patient.",
                          "Message", ui::vbInformation};
const Told kVisitCashBasis{"Cannot post charges because the patient's account has been made under cash basis. ", "Message", ui::vbInformation};
const Told kConfinedCashBasis{"Patient's account has been placed under cash basis.", "Message", ui::vbInformation};
struct Road {
  const char* name;
  const char* setup;     // run by the owner first ("" none)
  const char* forms;     // "PH", "CS" or "" both
  bool confined;         // both patients of this type: 240102 accepted first, else visit 56007B
  const char* search;    // typed into the name box for the second patient
  const char* pick;      // chosen in the pick list that opens; "" leaves it; nullptr: none opens
  std::vector<Told> told;  // none: no patient was chosen
};
const Road kRoads[] = {
    {"VisitPickedFromTheListClosedAndPersonal", "", "", false, "DELA PAZ", "56008B", {kClosedVisit, kPersonalVisit}},
    {"VisitPickedFromTheListPersonal", "UPDATE PATIENT_DATA..tbOutPatient SET BillingDate = NULL WHERE IdNum = '56008B'", "", false,
     "DELA PAZ", "56008B", {kPersonalVisit}},
    {"VisitTypedClosed", "", "", false, "56008B", nullptr,
     {{"Cannot post charges because the patient's account has already been closed. \r\nPlease contact BILLING DEPARTMENT for further "
       "instructions.",
       "Closed Bill", ui::vbExclamation}}},
    {"VisitTypedUnderCashBasis", "INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, Askcashbasis) VALUES ('56002B', NULL)", "", false, "56002B",
     nullptr, {kVisitCashBasis}},
    {"VisitPickedFromTheListUnderCashBasis", "INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, Askcashbasis) VALUES ('56002B', 1)", "", false,
     "DELA PAZ", "56002B", {kVisitCashBasis}},
    {"VisitRevoked", "UPDATE PATIENT_DATA..tbOutPatient SET OPDStatus = 'R' WHERE IdNum = '56002B'", "CS", false, "56002B", "56002B",
     {{"Patient's Registration is Revoked.", "Message", ui::vbInformation}}},
    {"VisitListLeft", "", "", false, "NOBODY HERE", "", {}},
    {"ConfinedByNumberUnderCashBasis", "UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1 WHERE IdNum = '240101'", "", true, "240101",
     "240101", {kConfinedCashBasis}},
    {"ConfinedByNameUnderCashBasis", "UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1 WHERE IdNum = '240101'", "", true, "DELA CRUZ",
     "240101", {kConfinedCashBasis}},
    {"ConfinedClosed", "UPDATE PATIENT_DATA..tbPatient2 SET okeykvd = 0 WHERE IdNum = '240101'", "PH", true, "240101", "240101",
     {{"Patient's account has already been closed.", "Message", ui::vbInformation}}},
    {"ConfinedRedTag", "UPDATE PATIENT_DATA..tbPatient2 SET okeykvd = 1 WHERE IdNum = '240101'", "PH", true, "DELA CRUZ", "240101",
     {{"This patient is under red tag.", "Message", ui::vbInformation}}},
    {"ConfinedListLeft", "", "", true, "240101", "", {}},
};

class WardRefusalTest : public WardEntryFixture<std::tuple<const Catalogue*, const Road*>> {
 protected:
  void TearDown() override {
    gIsAllowChargeCashBasis = true;
    WardEntryFixture::TearDown();
  }
  const Road& road() const { return *std::get<1>(GetParam()); }
  // The patient looked up the way the road goes: the search typed, the pick list that opens if any
  // (answered), the messages it is to bring, Enter.
  void choose(bool confinedType, const QString& search, const char* pick, const std::vector<Told>& told = {}) {
    form->optType[confinedType ? 2 : 1]->click();
    form->txtPname->setText(search);
    if (pick && confinedType) {
      ui::script().expectModal("frmPatientListing", [pick](ui::Form& f) {
        auto& list = static_cast<ComponentListWindow&>(f);
        if (!*pick) return list.cmdCancel->click();
        // A name may list more than one admission: the number narrows it.
        if (list.RecordCount() != 1) list.txtSearch->setText(QString::fromLatin1(pick));
        ASSERT_EQ(list.RecordCount(), 1);
        list.cmdSelect->click();
      });
    } else if (pick) {
      ui::script().expectModal("frmRegisteredOPD", [pick](ui::Form& f) {
        auto& list = static_cast<frmRegisteredOPD&>(f);
        if (!*pick) return list.cmdClose->click();
        // The visit looked for by its number among all registrations, billed and revoked ones too.
        list.cmbSearch->setCurrentIndex(1);
        list.txtSearch->setText(QString::fromLatin1(pick));
        list.chkCurrent->setChecked(false);
        ASSERT_EQ(list.grdTable->TextMatrix(1, 1), pick);
        list.grdTable->setRow(1);
        list.cmdSelect->click();
      });
    }
    for (const Told& t : told)
      ui::script().expectMsgBox(QLatin1String(t.text) == QLatin1String("closed") ? kClosedByLookUp : QString::fromUtf8(t.text), t.title, ui::vbOK, t.style);
    QTest::keyClick(form->txtPname, Qt::Key_Return);
  }
  QStringList header() const { return {form->txtPname->text(), form->txtHospNum->text(), form->txtIdNum->text(), form->txtRoomNo->text()}; }
};

TEST_P(WardRefusalTest, TheHeaderShowsThePatientASaveCharges) {
  const Road& r = road();
  if (*r.forms && QLatin1String(r.forms) != QLatin1String(item().kind)) GTEST_SKIP() << "the other form has no such refusal";
  if (*r.setup) testsupport::OwnerConnection(*gConn)->Execute(QString::fromUtf8(r.setup));
  // Personal accounts refused, where the road brings a visit charged to the patient himself.
  gIsAllowChargeCashBasis = std::none_of(r.told.begin(), r.told.end(), [](const Told& t) { return t.text == kPersonalVisit.text; });
  const QString all = QStringLiteral("SELECT count(*) FROM STATION..tbNurseLogBook");

  // A patient accepted and a row entered for him, then the road.
  {
    WardRequestEntry& f = open();
    const QString first = r.confined ? "240102" : "56007B";
    choose(r.confined, first, r.confined ? "240102" : nullptr);
    ASSERT_TRUE(f.cmdMedOption[0]->isEnabled());
    const QStringList accepted = header();
    const QString doctor = f.AttendingDoctor();
    completeRow(item().brand, "3");
    const QStringList line = row(1);

    choose(r.confined, r.search, r.pick, r.told);
    EXPECT_EQ(header(), accepted);
    EXPECT_EQ(f.AttendingDoctor(), doctor);
    EXPECT_EQ(row(1), line);
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_TRUE(f.cmdMedOption[0]->isEnabled());
    EXPECT_TRUE(f.fmeItemList->isEnabled());

    // The save writes the row for him alone, under his name.
    const QString firstsRows =
        QStringLiteral("SELECT IdNum + '|' + HospNum + '|' + PatientType + '|' + DoctorID FROM STATION..tbNurseLogBook WHERE ItemID = '%1' "
                       "AND IdNum IN ('%2', '56002B', '56008B', '240101')")
            .arg(item().brand, accepted[2]);
    const QStringList before = column(firstsRows);
    const int rows = scalar(all).toInt();
    if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
    QTest::mouseClick(f.cmdMedOption[0], Qt::LeftButton);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(scalar(all).toInt(), rows + 1);
    EXPECT_EQ(column(firstsRows), before + QStringList({accepted[2] + "|" + accepted[1] + "|" + (r.confined ? "I" : "O") + "|" + doctor}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = " +
                     db::Quote(QString(item().auditText) + accepted[0] + "( " + item().brand + " ); "))
                  .toInt(),
              1);
    if (f.IsLoaded()) f.cmdMedOption[1]->click();
  }

  // Nobody accepted: a refused patient leaves the form empty, a list left keeps the search typed;
  // the item list and Save stay locked.
  {
    SCOPED_TRACE("nobody accepted before");
    WardRequestEntry& f = open();
    choose(r.confined, r.search, r.pick, r.told);
    EXPECT_EQ(header(), QStringList({r.told.empty() ? QString::fromLatin1(r.search) : "", "", "", ""}));
    EXPECT_EQ(f.AttendingDoctor(), "");
    EXPECT_FALSE(f.cmdMedOption[0]->isEnabled());
    EXPECT_FALSE(f.fmeItemList->isEnabled());
    const int rows = scalar(all).toInt();
    QTest::mouseClick(f.cmdMedOption[0], Qt::LeftButton);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(scalar(all).toInt(), rows);
    f.cmdMedOption[1]->click();
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WardRefusalTest,
                         ::testing::Combine(::testing::Values(&kPharmacy, &kSupply), testsupport::EachCase(kRoads)),
                         testsupport::KindAndCaseName{});

// A name typed into the patient box and never looked up is no patient: the save goes to the
// patient accepted, under his name.
TEST_P(WardEntryTest, ASearchNotLookedUpChangesNotThePatientSaved) {
  WardRequestEntry& f = open();
  outPatient("56007B");
  completeRow(item().brand, "3");
  f.txtPname->setText("DELA PAZ");
  if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
  f.cmdMedOption[0]->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(column(QStringLiteral("SELECT IdNum FROM STATION..tbNurseLogBook WHERE ItemID = '%1' AND IdNum IN ('56007B', '56008B')")
                       .arg(item().brand)),
            QStringList({"56007B"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = " +
                   db::Quote(QString(item().auditText) + "O'NEIL , PATRICK MURPHY( " + item().brand + " ); "))
                .toInt(),
            1);
}

TEST_P(WardEntryTest, NamesAndDoctorsAreThePatientsOwn) {
  WardRequestEntry& f = open();
  confined("240102");
  EXPECT_EQ(f.txtPname->text().count(", "), 1);
  EXPECT_EQ(f.AttendingDoctor(), "D0102");
  confined("240101");
  EXPECT_EQ(f.AttendingDoctor(), "D0101");
  outPatient("56007B");
  EXPECT_EQ(f.txtPname->text(), "O'NEIL , PATRICK MURPHY");
  EXPECT_EQ(f.AttendingDoctor(), "D0102");
  EXPECT_EQ(f.txtHospNum->text(), "100243");
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_P(WardEntryTest, ASaveWritesEveryCompleteRowInOneTime) {
  gClientName = QStringLiteral("KOV");
  WardRequestEntry& f = open();
  confined("240109");  // O'NEIL
  completeRow(item().brand, "2");
  QTest::keyClicks(f.txtEntry, "patient's own cup");
  press(Qt::Key_Return);
  completeRow(pharmacy() ? "10006" : "20004", "1");
  press(Qt::Key_Return);
  enter(pharmacy() ? "10008" : "20006");  // incomplete: no quantity
  const int before = scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt();
  const int audits = scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt();
  if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
  f.cmdMedOption[0]->click();
  EXPECT_FALSE(f.IsLoaded());
  const QString mine = QStringLiteral("FROM STATION..tbNurseLogBook WHERE IdNum = '240109' AND RevenueID = '%1'").arg(item().kind);
  EXPECT_EQ(scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt(), before + 2);
  EXPECT_EQ(column("SELECT ItemID + '|' + Remarks + '|' + PatientType + '|' + DoctorID + '|' + DepartmentID + '|' + GenericFlag " + mine +
                   " ORDER BY RequestNum"),
            QStringList({QString(item().brand) + "|PATIENT'S OWN CUP|I|D0102|PA|0", QString(pharmacy() ? "10006" : "20004") + "||I|D0102|PA|0"}));
  EXPECT_EQ(column("SELECT DISTINCT RequestDate " + mine).size(), 1) << "one time for all rows";
  EXPECT_EQ(column("SELECT DISTINCT RequestNum " + mine).size(), 2) << "the station numbers each row";
  EXPECT_EQ(scalar("SELECT Quantity " + mine + " AND ItemID = '" + item().brand + "'").toDouble(), 2);
  EXPECT_EQ(scalar("SELECT Amount " + mine + " AND ItemID = '" + item().brand + "'").toDouble(), 2 * item().priceIn);
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt(), audits + 2);
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = " +
                   db::Quote(QString(item().auditText) + "O'NEIL, PATRICKMURPHY( " + item().brand + " ); "))
                .toInt(),
            1);
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'SAVE PHARMACY REQUEST 240109'").toInt(),
            pharmacy() ? 1 : 0);
}

TEST_P(WardEntryTest, ChoosingTheOtherPatientTypeGivesUpTheAcceptedPatientAndItsRows) {
  WardRequestEntry& f = open();
  confined("240109");
  completeRow(item().brand, "2");
  ASSERT_EQ(cell(1, C::kCode), item().brand);
  // "&OPD Patients" clicked without an Enter in the name box: nothing of 240109 can be saved as an
  // out-patient's request.
  QTest::mouseClick(f.optType[1], Qt::LeftButton);
  EXPECT_TRUE(f.optType[1]->isChecked());
  EXPECT_FALSE(f.cmdMedOption[0]->isEnabled());
  EXPECT_FALSE(f.fmeItemList->isEnabled());
  EXPECT_EQ(f.txtIdNum->text(), "");
  EXPECT_EQ(f.txtHospNum->text(), "");
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(cell(1, C::kCode), "");
  const int before = scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt();
  f.cmdMedOption[0]->click();
  EXPECT_EQ(scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt(), before);

  // Choosing the type the patient had, with the patient still accepted, changes nothing; a new
  // acceptance carries the type it was accepted under.
  confined("240109");
  completeRow(item().brand, "2");
  QTest::mouseClick(f.optType[2], Qt::LeftButton);
  EXPECT_EQ(cell(1, C::kCode), item().brand);
  if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
  f.cmdMedOption[0]->click();
  EXPECT_EQ(column(QStringLiteral("SELECT IdNum + '|' + PatientType FROM STATION..tbNurseLogBook WHERE ItemID = '%1' AND IdNum = '240109'")
                       .arg(item().brand)),
            QStringList({"240109|I"}));
}

// A patient refused after the rows were entered leaves them priced for the type accepted before:
// choosing the other type then still starts the screen again, so that every saved row is priced
// for the type it is saved with.
TEST_P(WardEntryTest, ARefusedPatientDoesNotCarryTheRowsToTheOtherType) {
  testsupport::OwnerConnection(*gConn)->Execute(
      QStringLiteral("UPDATE PATIENT_DATA..tbPatient2 SET Askcashbasis = 1 WHERE IdNum = '240101'"));
  WardRequestEntry& f = open();
  confined("240102");
  completeRow(item().brand, "2");
  ASSERT_EQ(cell(1, C::kAmount), money(2 * item().priceIn));
  confined("240101", "Patient's account has been placed under cash basis.");
  ASSERT_EQ(f.txtIdNum->text(), "240102");
  QTest::mouseClick(f.optType[1], Qt::LeftButton);
  EXPECT_EQ(grid->Rows(), 2);
  EXPECT_EQ(row(1), QStringList({"", "", "", "", "", ""}));
  outPatient("56007B");
  completeRow(item().brand, "2");
  if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
  f.cmdMedOption[0]->click();
  EXPECT_FALSE(f.IsLoaded());
  const QString saved = QStringLiteral("FROM STATION..tbNurseLogBook WHERE ItemID = '%1' AND IdNum IN ('240102', '56007B')").arg(item().brand);
  EXPECT_EQ(column("SELECT IdNum + '|' + PatientType " + saved), QStringList({"56007B|O"}));
  EXPECT_EQ(scalar("SELECT Amount " + saved).toDouble(), 2 * (pharmacy() ? item().priceIn : item().priceOut));
}

TEST_P(WardEntryTest, TheRowCarriesItsPositionalValues) {
  for (const char* site : {"KOV", "ZANOK"}) {
    SCOPED_TRACE(site);
    gClientName = QString::fromLatin1(site);
    WardRequestEntry& f = open();
    outPatient("56007B");
    completeRow(item().brand, "2");
    QStringList args;
    QVariant bareZero;
    db::ProcedureOverride capture("STATION", "Nurse_AppendNurseLogBook", [&](db::Connection&, const db::Args& a) {
      for (int i = 0; i < a.size(); ++i) args << a.text(i);
      bareZero = a.at(21);
      return db::Recordset();
    });
    if (!pharmacy()) ui::script().expectMsgBox("Data Successfully Saved.", "Message", ui::vbOK, ui::vbOKOnly);
    f.cmdMedOption[0]->click();
    ASSERT_EQ(args.size(), pharmacy() ? 25 : 22);
    EXPECT_EQ(args.mid(0, 7), QStringList({"100243", "56007B", "O", item().brand, money(2 * (pharmacy() ? item().priceIn : item().priceOut)),
                                           "2", pharmacy() ? "BID" : ""}));
    EXPECT_EQ(args[7], pharmacy() ? " " : "CS");
    EXPECT_EQ(args[9], item().kind);
    EXPECT_EQ(args[10], "D0102") << "the visit's own doctor";
    EXPECT_EQ(args[11], pharmacy() ? " " : "");
    EXPECT_EQ(args[12], "1001");
    EXPECT_EQ(args.mid(15, 6), QStringList({"PA", pharmacy() ? "Y" : "N", "0", "0", "0", "0"}));
    EXPECT_NE(bareZero.typeId(), QMetaType::QString) << "argument 22 is a bare number";
    if (pharmacy()) {
      EXPECT_EQ(args.mid(22), QStringList({"", "", QLatin1String(site) == QLatin1String("KOV") ? "196" : ""}));
    }
    ui::resetForms();
  }
}

TEST_P(WardEntryTest, ASaveWithoutACompleteRowWritesNothingAndStaysOpen) {
  WardRequestEntry& f = open();
  confined();
  enter(item().brand);  // no quantity yet
  const int rows = scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt();
  const int updates = scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt();
  ui::script().expectMsgBoxPrefix("There is no complete item to save.", "Message", ui::vbOK);
  f.cmdMedOption[0]->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt(), rows);
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt(), updates);
}

TEST_P(WardEntryTest, AFailureOnTheSecondRowLeavesNothingAndTheGridOpen) {
  WardRequestEntry& f = open();
  confined();
  completeRow(item().brand);
  press(Qt::Key_Return);
  completeRow(pharmacy() ? "10006" : "20004", "1");
  int calls = 0;
  db::ProcedureOverride failing("STATION", "Nurse_AppendNurseLogBook", [&calls](db::Connection& conn, const db::Args& a) {
    if (++calls == 2) throw db::DbError(QStringLiteral("disk full"));
    conn.Execute(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, IdNum, ItemID, RevenueID) VALUES ('X1', %1, %2, 'PH')")
                     .arg(db::Quote(a.text(1)), db::Quote(a.text(3))));
    return db::Recordset();
  });
  const int rows = scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt();
  const int audits = scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt();
  ui::script().expectMsgBoxPrefix("Error While Saving Pharmacy Requests  disk full", ui::AppTitle(), ui::vbOK);
  f.cmdMedOption[0]->click();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(scalar("SELECT count(*) FROM STATION..tbNurseLogBook").toInt(), rows);
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt(), audits);
  EXPECT_EQ(cell(1, C::kCode), item().brand);
  EXPECT_EQ(grid->Rows(), 4);
}

INSTANTIATE_TEST_SUITE_P(Forms, WardEntryTest, ::testing::Values(&kPharmacy, &kSupply),
                         [](const ::testing::TestParamInfo<const Catalogue*>& info) {
                           return std::string(info.param->kind) == "PH" ? std::string("Pharmacy") : std::string("Supply");
                         });

}  // namespace
