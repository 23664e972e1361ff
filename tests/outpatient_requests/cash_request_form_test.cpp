// The cash request form filled as the cash-patient listing fills it, then saved.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/globals.h"
#include "outpatient_requests/frmOutPatient.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace {

// The fields stand in the order of grid columns 1 to 6 and are texts, as the grid's cells are.
struct Exam {
  const char *dept, *code, *name, *price, *quantity, *amount;
};

class CashRequestFormTest : public testsupport::AppTest {
 protected:
  // A test that stops halfway can leave the form open, so it is unloaded before the base class
  // takes down the rest. The pointer is null when a test did not call fill.
  void TearDown() override {
    if (form && form->IsLoaded()) form->Unload();
    AppTest::TearDown();
  }

  // Opens the form for one fixed patient and gives it the order number and exam lines of the case.
  // Patient fields, grid lines and the nursing flag are set before Show, so the form appears
  // already filled.
  frmOutPatient& fill(const QString& orNo, std::initializer_list<Exam> exams, bool nursing = false) {
    form = &ui::form<frmOutPatient>();
    form->Load();
    form->txtHospNo->setText("100235");
    form->txtOPDNo->setText("56002B");
    form->txtDoctorID->setText("D0101");
    form->txtOrNo->setText(orNo);
    form->InitTable();
    ui::FlexGrid* grid = form->grdTable;
    // One row more than there are exams, since row 0 is the heading and the lines start at row 1.
    grid->setRows(int(exams.size()) + 1);
    int r = 1;
    for (const Exam& e : exams) {
      const char* texts[] = {e.dept, e.code, e.name, e.price, e.quantity, e.amount};
      // Column 0 is left alone, so field c goes to column c + 1: the price, field 3, lands in
      // column 4 and the quantity in column 5.
      for (int c = 0; c < 6; ++c) grid->setTextMatrix(r, c + 1, QLatin1String(texts[c]));
      ++r;
    }
    form->NursingRequest = nursing;
    form->Show();
    return *form;
  }
  // The first field of each row as text, in the order the query gives. No rows make an empty list,
  // which the tests compare with QStringList() to show that nothing was written.
  QStringList column(const QString& sql) const {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  int requestCount() const { return scalar("SELECT COUNT(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '56002B'").toInt(); }
  // The counter holds the number the next slip will take, so a test reads it before saving to know
  // the slip's name.
  int slipCounter() const { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(); }

  frmOutPatient* form = nullptr;
};

// With the receipt number OR-77001 the exams are stored under that number, the doctor's line is
// neither stored as an exam nor billed, and the slip counter stands still.
TEST_F(CashRequestFormTest, AReceiptPaysTheExamsAndNoDoctorIsCharged) {
  const int slips = slipCounter();
  fill("OR-77001", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"},
                    {"MD", "D0101", "DR. SANTOS", "500.00", "1", "500.00"},
                    {"PA", "1008", "PULSE OXIMETRY", "150.00", "2", "0.00"}});
  ui::script().expectMsgBox("Requests has been saved.", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  form->cmdSave->click();
  // A successful save closes the form; the refused and failed saves in the tests below leave it
  // open.
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(column("SELECT ItemID + ' ' + PatientType + ' ' + RevenueID + ' ' + CAST(CAST(Quantity AS int) AS varchar) FROM CLINICAL_AREA..tbPulmoMaster "
                   "WHERE RefNum = 'OR-77001' ORDER BY RequestNum"),
            QStringList({"1001 O PA 1", "1008 O PA 2"}))
      << "a paid line of amount 0 is saved too";
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE IdNum = '56002B' AND RevenueID = 'MD'"), QStringList());
  EXPECT_EQ(slipCounter(), slips) << "no slip number for a receipt";
}

// Without a receipt, the slip number becomes the reference in both tables. With the counter at 41,
// the two PA exams and the doctor's fee would carry C41R and the counter would then stand at 42.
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
  // The two PA lines are stored here and the MD line goes to the daily bill. The XX line appears
  // in neither list.
  EXPECT_EQ(column("SELECT ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
            QStringList({"1001", "1008"}));
  EXPECT_EQ(column("SELECT ItemID FROM BILLING..tbBillDailyBill WHERE RefNum = '" + slip + "'"), QStringList({"D0101"}));
  EXPECT_EQ(slipCounter(), slips + 1);
}

TEST_F(CashRequestFormTest, CheckMessagesWriteNothing) {
  struct Case {
    const char* name;
    // The list only refers to its exams. They live as long as the local array of cases, so a copy
    // of a case must not be kept beyond it.
    std::initializer_list<Exam> exams;
    const char* message;
    const char* title;
  };
  // In the first case a line without a name does not count as an entry, although it has a code and
  // a price. In the second, one line of amount zero holds up the whole save, the good line
  // included, and its name is shown without the surrounding spaces.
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
    // The next case fills the form again, so it is closed here by hand: a refused save does not do
    // it.
    f.Unload();
  }
}

TEST_F(CashRequestFormTest, TheZeroAmountLineOpensItsQuantity) {
  // Read before the refused save and used for the successful one further down, which also shows
  // that the refusal used up no number.
  const QString slip = QStringLiteral("C%1R").arg(slipCounter());
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"PA", "1008", "PULSE OXIMETRY", "150.00", "0", "0.00"}});
  // The cursor is first put on another column, so that finding it in column 5 afterwards is the
  // work of the refused save.
  f.grdTable->setRow(2);
  f.grdTable->setCol(3);
  ui::script().expectMsgBox("Please indicate the quantity for the exam 'PULSE OXIMETRY'.", "Outpatient Charges", ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(f.grdTable->Col(), 5);
  EXPECT_TRUE(f.txtEntry->isVisible());
  EXPECT_TRUE(f.txtEntry->hasSelectedText()) << "what is typed replaces the quantity shown";
  // The quantity typed is written back; the amount follows at the assessed price, and the save
  // goes through with both.
  QTest::keyClicks(f.txtEntry, "3");
  // Return takes the quantity over and the amount is worked out again: 150.00 times 3 gives
  // 450.00, while the price cell keeps its value.
  QTest::keyClick(f.txtEntry, Qt::Key_Return);
  EXPECT_EQ(f.grdTable->TextMatrix(2, 4), "150.00");
  EXPECT_EQ(f.grdTable->TextMatrix(2, 5), "3");
  EXPECT_EQ(f.grdTable->TextMatrix(2, 6), "450.00");
  ui::script().expectMsgBox("Requests has been saved.", ui::AppTitle(), ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(column("SELECT CAST(CAST(Amount AS int) AS varchar) + ' ' + CAST(CAST(Quantity AS int) AS varchar) FROM CLINICAL_AREA..tbPulmoMaster "
                   "WHERE RefNum = '" + slip + "' ORDER BY RequestNum"),
            QStringList({"1200 1", "450 3"}));
}

// The lines are the cashier's: the price never opens, and the quantity only on a line the save
// asked about.
TEST_F(CashRequestFormTest, OnlyTheQuantityAskedForOpensTheEditor) {
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"PA", "1008", "PULSE OXIMETRY", "150.00", "0", "0.00"}});
  // Enters a cell, notes whether the editor came up and leaves again, so that an editor opened by
  // one cell is not still showing when the next is tried.
  auto opens = [&f](int row, int col) {
    f.grdTable->setRow(row);
    f.grdTable->setCol(col);
    f.grdTable_EnterCell();
    const bool open = f.txtEntry->isVisible();
    f.grdTable_LeaveCell();
    return open;
  };
  for (int row : {1, 2})
    for (int col = 1; col <= 8; ++col) EXPECT_FALSE(opens(row, col)) << row << "," << col;
  ui::script().expectMsgBox("Please indicate the quantity for the exam 'PULSE OXIMETRY'.", "Outpatient Charges", ui::vbOK);
  f.cmdSave->click();
  // Leaves the quantity cell that the refused save opened, with its 0 unchanged. The line still
  // counts as asked for, so entering row 2, column 5 opens the editor again in the loop below.
  f.grdTable_LeaveCell();
  for (int row : {1, 2})
    for (int col = 1; col <= 8; ++col) EXPECT_EQ(opens(row, col), row == 2 && col == 5) << row << "," << col;
  // Walking over the price and amount cells of the first line must not have rewritten them.
  EXPECT_EQ(f.grdTable->TextMatrix(1, 4), "1200.00");
  EXPECT_EQ(f.grdTable->TextMatrix(1, 6), "1200.00");
  // A paid form asks nothing, so nothing opens.
  f.Unload();
  frmOutPatient& paid = fill("OR-77002", {{"PA", "1008", "PULSE OXIMETRY", "150.00", "0", "0.00"}});
  // The lambda works through f, so this relies on fill handing back the same form object as
  // before.
  EXPECT_FALSE(opens(1, 5));
  EXPECT_EQ(paid.grdTable->TextMatrix(1, 5), "0");
}

// The quantity asked for holds a number or is refused; the line keeps what it had.
TEST_F(CashRequestFormTest, AQuantityThatIsNoNumberIsRefused) {
  struct Case {
    const char* typed;
    const char* message;  // nullptr: taken
    const char *quantity, *amount;
  };
  // A quantity of 2 gives 2 × 150.00 = 300.00. Each refusal leaves quantity 0 and amount 0.00, but
  // the reasons differ: -1 is a number with a message of its own, and the twenty nines pass as a
  // number and fail only on the amount.
  const Case cases[] = {
      {"2", nullptr, "2", "300.00"},
      {"1e308", "The quantity must be a number.", "0", "0.00"},
      {"inf", "The quantity must be a number.", "0", "0.00"},
      {"2 TABS", "The quantity must be a number.", "0", "0.00"},
      {"-1", "You cannot post a negative quantity.", "0", "0.00"},
      {"99999999999999999999", "The amount is out of range.", "0", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frmOutPatient& f = fill("A0002", {{"PA", "1008", "PULSE OXIMETRY", "150.00", "0", "0.00"}});
    ui::script().expectMsgBox("Please indicate the quantity for the exam 'PULSE OXIMETRY'.", "Outpatient Charges", ui::vbOK);
    f.cmdSave->click();
    ASSERT_TRUE(f.txtEntry->isVisible());
    // The text is set directly and taken over by leaving the cell, so here the check runs without
    // the Return key.
    f.txtEntry->setText(QString::fromLatin1(c.typed));
    if (c.message) ui::script().expectMsgBox(QString::fromLatin1(c.message), "Outpatient Charges", ui::vbOK, ui::vbInformation);
    f.grdTable_LeaveCell();
    ui::script().finish();
    EXPECT_EQ(f.grdTable->TextMatrix(1, 4), "150.00");
    EXPECT_EQ(f.grdTable->TextMatrix(1, 5), QString::fromLatin1(c.quantity));
    EXPECT_EQ(f.grdTable->TextMatrix(1, 6), QString::fromLatin1(c.amount));
    f.Unload();
  }
}

// Each opening shows the patient its opener sets: the sex and civil status of the one before go.
TEST_F(CashRequestFormTest, ClosingClearsThePatientsOptions) {
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}});
  // One option from each of two groups, to be left behind by the first patient.
  for (const char* name : {"optSex_1", "optCivil_4"}) f.findChild<QRadioButton*>(name)->setChecked(true);
  f.cmdClose->click();
  fill("A0003", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}});
  f.findChild<QRadioButton*>("optSex_0")->setChecked(true);
  QStringList checked;
  // Every radio button of the form is looked at. The civil status is not set for the second
  // patient, so one left over from the first would appear in the list beside optSex_0.
  for (QRadioButton* option : f.findChildren<QRadioButton*>())
    if (option->isChecked()) checked << option->objectName();
  EXPECT_EQ(checked, QStringList({"optSex_0"}));
}

// The exam and the doctor's fee are saved as one unit: when the fee fails, no exam row remains and
// the slip counter has its old value.
TEST_F(CashRequestFormTest, AFailingStatementLeavesNothing) {
  const int slips = slipCounter(), before = requestCount();
  frmOutPatient& f = fill("A0002", {{"PA", "1001", "ABG", "1200.00", "1", "1200.00"}, {"MD", "D0101", "DR. SANTOS", "500.00", "1", "500.00"}});
  // Takes the place of the doctor's fee procedure and throws, so the save fails on the MD line
  // while the exam line itself is in order.
  db::ProcedureOverride failing("RADIOLOGY", "spRadio_DoctorCharge",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("billing is closed"); });
  // The message is a fixed text followed by the description carried by the error.
  ui::script().expectMsgBox("Data Not Successfully Saved! billing is closed", "Message", ui::vbOK, ui::vbOKOnly | ui::vbCritical);
  f.cmdSave->click();
  // The form stays open after the failure, so the entries are not lost with it.
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(requestCount(), before);
  EXPECT_EQ(slipCounter(), slips) << "the slip number is given back";
}

}  // namespace
