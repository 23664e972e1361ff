// The cash request form filled as the cash-patient listing fills it, then saved.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include "core/globals.h"
#include "outpatient_requests/frmOutPatient.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace {

struct Exam {
  const char *dept, *code, *name, *price, *quantity, *amount;
};

class CashRequestFormTest : public testsupport::AppTest {
 protected:
  void TearDown() override {
    if (form && form->IsLoaded()) form->Unload();
    AppTest::TearDown();
  }

  frmOutPatient& fill(const QString& orNo, std::initializer_list<Exam> exams, bool nursing = false) {
    form = &ui::form<frmOutPatient>();
    form->Load();
    form->txtHospNo->setText("100235");
    form->txtOPDNo->setText("56002B");
    form->txtDoctorID->setText("D0101");
    form->txtOrNo->setText(orNo);
    form->InitTable();
    ui::FlexGrid* grid = form->grdTable;
    grid->setRows(int(exams.size()) + 1);
    int r = 1;
    for (const Exam& e : exams) {
      const char* texts[] = {e.dept, e.code, e.name, e.price, e.quantity, e.amount};
      for (int c = 0; c < 6; ++c) grid->setTextMatrix(r, c + 1, QLatin1String(texts[c]));
      ++r;
    }
    form->NursingRequest = nursing;
    form->Show();
    return *form;
  }
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  int requestCount() const { return scalar("SELECT COUNT(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '56002B'").toInt(); }
  int slipCounter() const { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(); }

  frmOutPatient* form = nullptr;
};

TEST_F(CashRequestFormTest, AReceiptPaysTheExamsAndNoDoctorIsCharged) {
  const int slips = slipCounter();
  fill("OR-77001", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"},
                    {"MD", "D0101", "DR. SANTOS", "500.00", "1", "500.00"},
                    {"PA", "1008", "PULSE OXIMETRY", "150.00", "2", "0.00"}});
  ui::script().expectMsgBox("Requests has been saved.", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  form->cmdSave->click();
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(column("SELECT ItemID + ' ' + PatientType + ' ' + RevenueID + ' ' + CAST(CAST(Quantity AS int) AS varchar) FROM CLINICAL_AREA..tbPulmoMaster "
                   "WHERE RefNum = 'OR-77001' ORDER BY RequestNum"),
            QStringList({"1001 O PA 1", "1008 O PA 2"}))
      << "a paid line of amount 0 is saved too";
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE IdNum = '56002B' AND RevenueID = 'MD'"), QStringList());
  EXPECT_EQ(slipCounter(), slips) << "no slip number for a receipt";
}

TEST_F(CashRequestFormTest, WithoutAReceiptOneSlipNumberServesEveryRowAndTheDoctorsFee) {
  const int slips = slipCounter();
  const QString slip = QStringLiteral("C%1R").arg(slips);
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"},
                                    {"MD", "D0101", "DR. SANTOS", "500.00", "1", "500.00"},
                                    {"XX", "9", "OTHER", "1.00", "1", "1.00"},
                                    {"PA", "1008", "PULSE OXIMETRY", "150.00", "1", "150.00"}},
                          true);
  ui::script().expectMsgBox("Requests has been saved.", ui::AppTitle(), ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
            QStringList({"1001", "1008"}));
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE RefNum = '" + slip + "'"), QStringList({"D0101"}));
  EXPECT_EQ(slipCounter(), slips + 1);
}

TEST_F(CashRequestFormTest, CheckMessagesWriteNothing) {
  struct Case {
    const char* name;
    std::initializer_list<Exam> exams;
    const char* message;
    const char* title;
  };
  const Case cases[] = {
      {"no exam", {{"PA", "1001", "", "1200.00", "1", "1200.00"}}, "There are no entries to be saved.", "Kavdell"},
      {"zero amount without a receipt", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"PA", "1008", " PULSE OXIMETRY ", "150.00", "0", "0.00"}},
       "Please indicate the quantity for the exam 'PULSE OXIMETRY'.", "Outpatient Charges"},
  };
  const int before = requestCount();
  for (const Case& c : cases) {
    frmOutPatient& f = fill("A0002", c.exams);
    ui::script().expectMsgBox(QLatin1String(c.message), QLatin1String(c.title), ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded()) << c.name;
    EXPECT_EQ(requestCount(), before) << c.name;
    f.Unload();
  }
}

TEST_F(CashRequestFormTest, TheZeroAmountLineOpensItsQuantity) {
  const QString slip = QStringLiteral("C%1R").arg(slipCounter());
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"PA", "1008", "PULSE OXIMETRY", "150.00", "0", "0.00"}});
  f.grdTable->setRow(2);
  f.grdTable->setCol(3);
  ui::script().expectMsgBox("Please indicate the quantity for the exam 'PULSE OXIMETRY'.", "Outpatient Charges", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(f.grdTable->Col(), 5);
  EXPECT_TRUE(f.txtEntry->isVisible());
  // The quantity typed is written back; the amount follows, and the save goes through.
  f.txtEntry->setText("3");
  QTest::keyClick(f.txtEntry, Qt::Key_Return);
  EXPECT_EQ(f.grdTable->TextMatrix(2, 5), "3");
  EXPECT_EQ(f.grdTable->TextMatrix(2, 6), "450.00");
  ui::script().expectMsgBox("Requests has been saved.", ui::AppTitle(), ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT CAST(CAST(Amount AS int) AS varchar) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' AND ItemID = '1008'"),
            QStringList({"450"}));
}

// The editor opens on the cell's text selected: what is typed replaces it.
TEST_F(CashRequestFormTest, TypingIntoTheOpenedPriceOrQuantityReplacesIt) {
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "4", "4800.00"}});
  for (const auto& [col, typed, shown] : {std::tuple{5, "2", "2"}, std::tuple{4, "1000", "1000.00"}}) {
    f.grdTable->setRow(1);
    f.grdTable->setCol(col);
    f.grdTable_EnterCell();
    ASSERT_TRUE(f.txtEntry->isVisible()) << col;
    QTest::keyClicks(f.txtEntry, typed);
    QTest::keyClick(f.txtEntry, Qt::Key_Return);
    EXPECT_EQ(f.grdTable->TextMatrix(1, col), shown) << col;
  }
  EXPECT_EQ(f.grdTable->TextMatrix(1, 6), "2000.00");
}

TEST_F(CashRequestFormTest, OnlyPriceAndQuantityOpenTheEditor) {
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}});
  for (int col = 1; col <= 8; ++col) {
    f.grdTable->setRow(1);
    f.grdTable->setCol(col);
    f.grdTable_EnterCell();
    EXPECT_EQ(f.txtEntry->isVisible(), col == 4 || col == 5) << col;
    f.grdTable_LeaveCell();
  }
  f.grdTable->setCol(4);
  f.grdTable_EnterCell();
  f.txtEntry->setText("1000");
  f.grdTable_LeaveCell();
  EXPECT_EQ(f.grdTable->TextMatrix(1, 4), "1000.00");
  EXPECT_EQ(f.grdTable->TextMatrix(1, 6), "1000.00");
  EXPECT_EQ(f.grdTable->TextMatrix(1, 2), "1001");
}

// A price or quantity box holds a number or is refused; the line keeps what it had.
TEST_F(CashRequestFormTest, APriceOrQuantityThatIsNoNumberIsRefused) {
  struct Case {
    int col;
    const char* typed;
    const char* message;  // nullptr: taken
    const char *price, *quantity, *amount;
  };
  const Case cases[] = {
      {5, "2", nullptr, "1200.00", "2", "2400.00"},
      {5, "1e308", "The quantity must be a number.", "1200.00", "1", "1200.00"},
      {5, "inf", "The quantity must be a number.", "1200.00", "1", "1200.00"},
      {5, "2 TABS", "The quantity must be a number.", "1200.00", "1", "1200.00"},
      {5, "-1", "You cannot post a negative quantity.", "1200.00", "1", "1200.00"},
      {5, "99999999999999999999", "The amount is out of range.", "1200.00", "1", "1200.00"},
      {4, "nan", "The price must be a number.", "1200.00", "1", "1200.00"},
      {4, "-1560", "The price cannot be negative.", "1200.00", "1", "1200.00"},
      {4, "99999999999999999999", "The amount is out of range.", "1200.00", "1", "1200.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}});
    f.grdTable->setRow(1);
    f.grdTable->setCol(c.col);
    f.grdTable_EnterCell();
    f.txtEntry->setText(QString::fromLatin1(c.typed));
    if (c.message) ui::script().expectMsgBox(QString::fromLatin1(c.message), "Outpatient Charges", ui::vbOK, ui::vbInformation);
    f.grdTable_LeaveCell();
    ui::script().finish();
    EXPECT_EQ(f.grdTable->TextMatrix(1, 4), QString::fromLatin1(c.price));
    EXPECT_EQ(f.grdTable->TextMatrix(1, 5), QString::fromLatin1(c.quantity));
    EXPECT_EQ(f.grdTable->TextMatrix(1, 6), QString::fromLatin1(c.amount));
    f.Unload();
  }
}

TEST_F(CashRequestFormTest, AFailingStatementLeavesNothing) {
  const int slips = slipCounter(), before = requestCount();
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"MD", "D0101", "DR. SANTOS", "500.00", "1", "500.00"}});
  db::ProcedureOverride failing("RADIOLOGY", "spRadio_DoctorCharge",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("billing is closed"); });
  ui::script().expectMsgBox("Data Not Successfully Saved! billing is closed", "Message", ui::vbOK, ui::vbOKOnly | ui::vbCritical);
  f.cmdSave->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(requestCount(), before);
  EXPECT_EQ(slipCounter(), slips) << "the slip number is given back";
}

}  // namespace
