// The nebulization log: treatments numbered per patient at save time, edits keeping their number,
// free text stored with backquotes, treatment and therapists saved together or not at all, and
// nothing of one patient shown or saved for the next.
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>

#include "charge_records/charge_records_fixture.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"
#include "ward_requests/frmNebulization.h"

namespace {

// Drives the nebulization form and its save routine against a test database, then compares the
// stored rows with what the form shows. Some tests call the save routine directly, and the others
// go through the form: load it, enter an admission, press Add, Edit or Print. Message boxes and
// report viewers are scripted before the click that raises them. Procedure overrides stand in
// front of the stored procedures to record a call or make it fail.
const QString kAlert = QStringLiteral("Message Alert");

class NebulizationTest : public crtest::ChargeRecordsTest {
 protected:
  void SetUp() override {
    ChargeRecordsTest::SetUp();
    // Hour, minute and second are all single digits, so a format that drops leading zeros would
    // show up in the expected texts, such as "09:04:05 AM".
    clk::setWorkstationNow(db::WallClock(QDate(2031, 5, 6), QTime(9, 4, 5)));
  }
  static frmNebulization& openFor(const QString& admission) {
    auto& f = ui::form<frmNebulization>();
    f.Load();
    enter(f.txtRequestEntry, admission);
    return f;
  }
  // A counter of 0 asks the save for the next number; any other value is the number to save under.
  // The given field carries a date only, while timeGiven repeats the date with a time.
  static nebulization::Treatment treatment(const QString& idNum, const QString& medicine, int counter = 0) {
    nebulization::Treatment t;
    t.idNum = idNum;
    t.ordered = db::WallClock(QDate(2031, 5, 6), QTime(8, 0, 0));
    t.given = db::WallClock(QDate(2031, 5, 6));
    t.timeGiven = db::WallClock(QDate(2031, 5, 6), QTime(8, 15, 7));
    t.medicine = medicine;
    t.user = QStringLiteral("1001");
    t.counter = counter;
    return t;
  }
  // Columns are joined with a bar, so a treatment without remarks ends in one: "1|BUDESONIDE|".
  // Ordering by Counter lets the tests compare whole lists.
  QStringList treatments(const QString& idNum) const {
    return rows("SELECT Counter, Medicine, Remarks FROM Clinical_Area..tbPulmoNebulization WHERE IdNum = " + db::Quote(idNum) +
                " ORDER BY Counter");
  }
};

// Numbering and stored texts, saved through the one save every workstation uses.
TEST_F(NebulizationTest, SavesNumberAndStoreTreatments) {
  struct Case {
    const char* name;
    // Seeded through the same save with explicit numbers, which allows gaps. With {1, 5} the next
    // treatment gets 6, one above the highest, not the free 2 and not 3 from counting rows.
    std::vector<int> stored;  // counters already stored for the patient
    int counter;              // 0: a new treatment
    const char* medicine;
    int expectedCounter;
    const char* expectedMedicine;
    // Seeds plus the new row, as in 2 + 1 = 3 after the gap; an edit of number 2 among three
    // leaves three.
    int expectedRows;
  };
  const Case cases[] = {
      {"first treatment", {}, 0, "SALBUTAMOL", 1, "SALBUTAMOL", 1},
      {"after a gap", {1, 5}, 0, "SALBUTAMOL", 6, "SALBUTAMOL", 3},
      {"an edit keeps its number", {1, 2, 3}, 2, "IPRATROPIUM", 2, "IPRATROPIUM", 3},
      {"apostrophes", {}, 0, "DOCTOR'S O'WN MIX", 1, "DOCTOR`S O`WN MIX", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own patient, 249001 onwards, so numbers stored by one case cannot shift
    // the next.
    const QString id = QStringLiteral("24900%1").arg(++n);
    for (int k : c.stored) nebulization::SaveTreatment(*gConn, treatment(id, "OLD", k), {});
    const int counter = nebulization::SaveTreatment(*gConn, treatment(id, QString::fromUtf8(c.medicine), c.counter),
                                                    {"ANA O'HARA", "BEN", "CORA"});
    EXPECT_EQ(counter, c.expectedCounter);
    EXPECT_EQ(text(QStringLiteral("SELECT Medicine FROM Clinical_Area..tbPulmoNebulization WHERE IdNum = '%1' AND Counter = %2")
                       .arg(id)
                       .arg(counter)),
              c.expectedMedicine);
    EXPECT_EQ(treatments(id).size(), c.expectedRows);
    // Therapists are kept in one row per patient, however many treatments were saved, and their
    // apostrophes are turned into backquotes like those of the medicine.
    EXPECT_EQ(rows("SELECT PulmoTherapist1, PulmoTherapist2 FROM Clinical_Area..tbPulmoTherapist WHERE Idnum = '" + id + "'"),
              QStringList({"ANA O`HARA|BEN"}));
  }
}

TEST_F(NebulizationTest, TwoWorkstationsAddingAtOnceTakeDifferentNumbers) {
  frmNebulization& f = openFor("240101");
  ASSERT_EQ(f.txtFname->text(), "JUAN");
  // Add is pressed while the patient has no treatments. A number fixed at this point would be 1
  // and would collide with the other workstation's; taken at the save, it becomes 2.
  f.cmdAdd->click();
  f.txtMedicine->setText("SALBUTAMOL");
  // Another workstation saves a treatment of the same patient meanwhile.
  db::ConnectionPtr other = openSecondConnection();
  EXPECT_EQ(nebulization::SaveTreatment(*other, treatment("240101", "BUDESONIDE"), {}), 1);
  ui::script().expectMsgBox(QStringLiteral("New Record was Saved."), kAlert, ui::vbOK, ui::vbInformation);
  f.cmdSave->click();
  EXPECT_EQ(treatments("240101"), QStringList({"1|BUDESONIDE|", "2|SALBUTAMOL|"}));
  EXPECT_TRUE(f.pctEntry->isHidden());
  EXPECT_FALSE(f.cmdSave->isEnabled());
  EXPECT_TRUE(f.grdNeb->isEnabled());
  // The grid also lists the treatment saved over the other connection, so it is filled from the
  // table after the save and not just from this form's entry.
  EXPECT_EQ(f.grdNeb->Rows() - f.grdNeb->FixedRows(), 2);
}

TEST_F(NebulizationTest, AnEditIsSavedUnderItsOwnNumberWithThePickersInOneFormat) {
  frmNebulization& f = openFor("240101");
  f.cmdAdd->click();
  EXPECT_EQ(f.dtpOrderDate->dateTime(), QDateTime(QDate(2031, 5, 6), QTime(9, 4, 5)));
  f.txtMedicine->setText("SALBUTAMOL");
  f.txtRemarks->setText("GIVEN AT BEDSIDE");
  ui::script().expectMsgBox(QStringLiteral("New Record was Saved."), kAlert, ui::vbOK);
  f.cmdSave->click();

  QStringList sent;
  // Installed after the first save, so only the edit is recorded. The call is passed on to the
  // original procedure, so the row is really stored and can be read back below. Arguments 1 to 3
  // are the order date, date given and time given; 6 is the treatment number.
  db::ProcedureOverride recording("Clinical_Area", "spPulmo_GetNebulization", [&](db::Connection& conn, const db::Args& a) {
    sent = QStringList({a.text(1), a.text(2), a.text(3), a.text(6)});
    return recording.original()(conn, a);
  });
  // Edit works on the grid's current row, so the row is chosen before the click.
  f.grdNeb->setRow(1);
  f.cmdEdit->click();
  EXPECT_TRUE(f.cmdSave->isEnabled());
  EXPECT_EQ(f.txtRemarks->text(), "GIVEN AT BEDSIDE");
  EXPECT_EQ(f.dtpTimeGiven->time(), QTime(9, 4, 5));
  f.txtRemarks->setText("REPEATED");
  ui::script().expectMsgBox(QStringLiteral("New Record was Saved."), kAlert, ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(treatments("240101"), QStringList({"1|SALBUTAMOL|REPEATED"}));
  // The date given has no time of its own and is sent as midnight, written 12:00:00 AM.
  EXPECT_EQ(sent, QStringList({"05/06/2031 09:04:05 AM", "05/06/2031 12:00:00 AM", "05/06/2031 09:04:05 AM", "1"}));
  const QRegularExpression fixed(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M$"));
  for (const QString& s : sent.mid(0, 3)) EXPECT_TRUE(fixed.match(s).hasMatch()) << s.toStdString();
  // Only the time part of the third argument is stored.
  EXPECT_EQ(text("SELECT TimeGiven FROM Clinical_Area..tbPulmoNebulization WHERE IdNum = '240101'"), "09:04:05 AM");
}

TEST_F(NebulizationTest, AFailedSaveKeepsNeitherTreatmentNorTherapists) {
  frmNebulization& f = openFor("240101");
  f.cmdAdd->click();
  f.txtMedicine->setText("SALBUTAMOL");
  f.txtPulmoTherapist[0]->setText("ANA");
  // Only the therapist half of the save fails. A treatment committed separately would remain as
  // "1|SALBUTAMOL|".
  db::ProcedureOverride failing("Clinical_Area", "spPulmo_SavePulmoTherapist",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("lock timeout"); });
  ui::script().expectMsgBoxPrefix(QStringLiteral("Data Not Successfully Saved! lock timeout"), kAlert, ui::vbOK);
  f.cmdSave->click();
  EXPECT_EQ(treatments("240101"), QStringList());
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbPulmoTherapist WHERE Idnum = '240101'").toInt(), 0);
  // The entry is still there to be saved again.
  EXPECT_TRUE(f.cmdSave->isEnabled());
  EXPECT_EQ(f.txtMedicine->text(), "SALBUTAMOL");
}

// The next patient never shows, or saves, what the one before had: names and therapists are
// emptied at each load, and without a patient's name nothing is added, saved or printed.
TEST_F(NebulizationTest, APatientWithoutMasterOrTherapistRowsShowsNothingOfThePreviousOne) {
  nebulization::SaveTreatment(*gConn, treatment("240101", "SALBUTAMOL"), {"ANA", "BEN", "CORA"});
  // This admission has no patient master row, so the hospital number can be shown but the names
  // have to come up empty.
  exec("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, RoomID) VALUES ('249999', '199999', '2031-05-01', '305')");
  frmNebulization& f = openFor("240101");
  EXPECT_EQ(f.txtPulmoTherapist[0]->text(), "ANA");
  EXPECT_EQ(f.grdNeb->TextMatrix(1, 6), "SALBUTAMOL");

  enter(f.txtRequestEntry, "249999");
  EXPECT_EQ(f.IdNum(), "249999");
  EXPECT_EQ(f.txtHospNum->text(), "199999");
  for (QLabel* l : {f.txtLname, f.txtFname, f.txtMname}) EXPECT_EQ(l->text(), "");
  for (QLineEdit* b : f.txtPulmoTherapist) EXPECT_EQ(b->text(), "");
  EXPECT_FALSE(f.grdNeb->isEnabled());
  for (QPushButton* b : {f.cmdAdd, f.cmdEdit, f.cmdPrint}) {
    SCOPED_TRACE(b->objectName().toStdString());
    ui::script().expectMsgBox(QStringLiteral("Can't proceed without Patient Name."), kAlert, ui::vbOK, ui::vbInformation);
    b->click();
  }
  EXPECT_TRUE(f.pctEntry->isHidden());
  // Print also saves the therapists, so a refused Print must not leave a row for this patient.
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbPulmoTherapist WHERE Idnum = '249999'").toInt(), 0);
}

TEST_F(NebulizationTest, PrintSavesTheTherapistsAndShowsTheSheet) {
  nebulization::SaveTreatment(*gConn, treatment("240101", "SALBUTAMOL"), {});
  frmNebulization& f = openFor("240101");
  // Typed into the box without pressing Save, so Print itself has to store it. Box index 1
  // corresponds to PulmoTherapist2.
  f.txtPulmoTherapist[1]->setText("RT O'BRIEN");
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  f.cmdPrint->click();
  EXPECT_EQ(shown.title, "Nebulization");
  EXPECT_EQ(shown.params, QStringList({"240101"}));
  EXPECT_TRUE(shown.text.contains("SALBUTAMOL")) << shown.text.toStdString();
  // The backquote shows that the sheet prints the stored name, not the text in the box.
  EXPECT_TRUE(shown.text.contains("RT O`BRIEN")) << shown.text.toStdString();
  EXPECT_EQ(text("SELECT PulmoTherapist2 FROM Clinical_Area..tbPulmoTherapist WHERE Idnum = '240101'"), "RT O`BRIEN");
}

TEST_F(NebulizationTest, EditWithoutTreatmentsSaysThereIsNoEntry) {
  frmNebulization& f = openFor("240101");
  EXPECT_FALSE(f.grdNeb->isEnabled());
  // This patient has a name, so Edit gets past the name check and stops at the empty list, with a
  // different message and title.
  ui::script().expectMsgBox(QStringLiteral("Sorry there's no entry to edit or save"), QStringLiteral("Message"), ui::vbOK,
                            ui::vbInformation);
  f.cmdEdit->click();
  EXPECT_FALSE(f.cmdSave->isEnabled());
}

}  // namespace
