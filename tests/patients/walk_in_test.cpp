// Walk-in registration: the next number of the series, the patient written with it in one
// transaction, a failed save that leaves neither, the names it needs, and the older window that
// now draws its number the same way.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "patients/frmAddWalkIn.h"
#include "patients/frmPatients.h"
#include "patients/walk_in_registration.h"
#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/components/listing_window.h"
#include "platform/db/connection.h"
#include "platform/db/translator.h"
#include "platform/ui/msgbox.h"
#include "support/refused_inserts.h"
#include "support/test_database.h"

namespace {

using ptest::PatientsTest;

const QString kNotSaved = "Data Not Successfully Saved!";
const QString kNamesNeeded = "Please enter at least the last name and the first name of the patient.";

class WalkInTest : public PatientsTest {
 protected:
  void SetUp() override {
    PatientsTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    outRequest = &ptest::useStandIn<ptest::OutRequestStandIn>();
    patientList = &ptest::useStandIn<ptest::PatientListStandIn>();
  }

  static frmAddWalkIn& open() {
    auto& f = ui::form<frmAddWalkIn>();
    f.Load();
    return f;
  }

  // What the series and the walk-in file hold now.
  QString series() const {
    // Both columns are joined into one text, such as "W1003/1003", so one comparison shows that
    // they moved together or not at all.
    return scalar("SELECT lastopd FROM PATIENT_DATA..tbLastWalkInNum").toString() + "/" +
           scalar("SELECT transnum FROM PATIENT_DATA..tbLastWalkInNum").toString();
  }
  int walkIns() const { return scalar("SELECT count(*) FROM PATIENT_DATA..tbCashPatient").toInt(); }
  QString column(const QString& hospNum, const char* name) const {
    return scalar(QString("SELECT %1 FROM PATIENT_DATA..tbCashPatient WHERE HospNum = '%2'").arg(name, hospNum)).toString();
  }
  // The values are placed between quotes as they are, so pass none with an apostrophe. The first
  // name KEEP marks the row, so a test can see that a later save did not write over it.
  static void addWalkIn(const QString& hospNum, const QString& last) {
    exec(QString("INSERT INTO PATIENT_DATA..tbCashPatient (HospNum, LastName, FirstName) VALUES ('%1', '%2', 'KEEP')").arg(hospNum, last));
  }

  ptest::OutRequestStandIn* outRequest = nullptr;
  ptest::PatientListStandIn* patientList = nullptr;
};

// The digits are read as a number, raised by one and put back behind the letter. "W0012" gives 12,
// then 13, and so "W13" without the zeros, while "W999" grows to "W1000". With no digits the count
// starts at 1, and the blank before "41" is dropped.
TEST(WalkInNumber, FollowsTheLastNumberIssued) {
  struct Case {
    const char *last, *next, *numeric;
  };
  const Case cases[] = {
      {"W1234", "W1235", "1235"}, {"W999", "W1000", "1000"}, {"W0012", "W13", "13"},
      {"W", "W1", "1"},           {"", "1", "1"},           {" 41", "42", "42"},
  };
  for (const Case& c : cases) {
    const walkin::Number n = walkin::Following(c.last);
    EXPECT_EQ(n.hospNum, c.next) << c.last;
    EXPECT_EQ(n.numericPart, c.numeric) << c.last;
  }
}

TEST_F(WalkInTest, PatientIsRegisteredUnderTheNextNumber) {
  ASSERT_EQ(series(), "W1003/1003");
  // Taken before the window opens, because opening it already writes to the activity log.
  const QString before = loginRemarks();
  frmAddWalkIn& f = open();
  // The receipt number and the amount are not typed in this window. The caller sets them, and the
  // save passes them on as CashOrNum and CashPrice.
  f.PatOrNum = "OR-7781";
  f.PatAmount = db::Currency::fromText("150.50");
  // Starts as false so that the change to true made by a successful save can be seen.
  f.NewEntry = false;
  // The names are typed in lower case, key by key, and are expected in the table in capitals.
  QTest::keyClicks(f.txtLastName, "o'neil");
  QTest::keyClicks(f.txtFirstName, "liam");
  f.txtMiddleName->setText("REYES");
  f.optCivil[2]->setChecked(true);
  f.optSex[1]->setChecked(true);
  f.mskBdate->setDate(QDate(1990, 6, 15));
  ASSERT_TRUE(f.mskBdate_Validate());
  // 2026 less 1990 is 36, but the birthday on 15 June is still ahead on 10 March, so the age is
  // 35.
  EXPECT_EQ(f.txtAge->text(), "35");
  f.txtHouse->setText("12 D'ANGELO ST.");
  f.txtBarangay->setText("BRGY. SAN ROQUE");
  f.txtZipCode->setText("1109");
  f.txtZipCode_Search();  // an exact zip code needs no list
  EXPECT_EQ(f.txtTown->text(), "QUEZON CITY, METRO MANILA");

  f.cmdSave->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_TRUE(f.NewEntry);
  EXPECT_EQ(series(), "W1004/1004");
  EXPECT_EQ(column("W1004", "LastName"), "O'NEIL");
  EXPECT_EQ(column("W1004", "FirstName"), "LIAM");
  EXPECT_EQ(column("W1004", "MiddleName"), "REYES");
  EXPECT_EQ(column("W1004", "Address1"), "12 D'ANGELO ST.");
  EXPECT_EQ(column("W1004", "Address2"), "BRGY. SAN ROQUE");
  EXPECT_EQ(column("W1004", "ZipCode"), "1109");
  EXPECT_EQ(column("W1004", "Address3"), "QUEZON CITY, METRO MANILA");
  // The second sex button is stored as F, and the civil status button at index 2 as code 2.
  EXPECT_EQ(column("W1004", "Sex"), "F");
  EXPECT_EQ(column("W1004", "CivilStatusID"), "2");
  EXPECT_EQ(column("W1004", "Age"), "35");
  EXPECT_EQ(scalar("SELECT BirthDate FROM PATIENT_DATA..tbCashPatient WHERE HospNum = 'W1004'").toDateTime().date(), QDate(1990, 6, 15));
  // The registration and the series were committed together.
  EXPECT_EQ(openSecondConnection()->Execute("SELECT count(*) FROM PATIENT_DATA..tbCashPatient WHERE HospNum = 'W1004'").Fields(0).Value().toInt(), 1);
  // The save must also leave no transaction open on the program's own connection.
  EXPECT_EQ(gConn->TransactionLevel(), 0);

  EXPECT_EQ(outRequest->property("IdNumber").toString(), "W1004");
  EXPECT_EQ(outRequest->property("CashOrNum").toString(), "OR-7781");
  EXPECT_DOUBLE_EQ(outRequest->property("CashPrice").toDouble(), 150.50);
  EXPECT_EQ(outRequest->property("CashBasis"), QVariant(true));
  EXPECT_EQ(outRequest->property("NurseCommnunication"), QVariant(false));
  EXPECT_FALSE(outRequest->isVisible());
  EXPECT_EQ(patientList->text("txtSearch"), "O'NEIL");
  // The whole log is compared, so an extra or missing entry fails as well as a wrong one.
  EXPECT_EQ(loginRemarks(), before + "Open Walk-In Patient Form; Click Save; Exit Walk-In Patient Form; ");
}

// The registration hands the request screen its values without showing it: a screen loaded off
// screen takes them for its next showing; one open for another patient keeps that patient, and
// nothing is said, for nothing is being taken up.
TEST_F(WalkInTest, RegistrationLeavesTheOpenRequestScreenWithItsPatientSilently) {
  struct Case {
    const char* what;
    bool shown;
  };
  const Case cases[] = {{"loaded off screen", false}, {"open for a visit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request form starts out holding another patient, so the checks below can tell values
    // that were kept from values that were replaced.
    outRequest->setProperty("IdNumber", "56001B");
    outRequest->setProperty("CashBasis", false);
    outRequest->setProperty("CashOrNum", "");
    outRequest->Load();
    if (c.shown) outRequest->Show();
    frmAddWalkIn& f = open();
    f.PatOrNum = "OR-55";
    f.txtLastName->setText("LIM");
    f.txtFirstName->setText("ROSE");
    f.cmdSave->click();  // an unexpected message fails the test
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_TRUE(f.NewEntry);
    // Each round draws a new number, so it is read from the series: "W1004/1004" gives W1004 in
    // the first round, and the second gives W1005.
    const QString hospNum = series().section('/', 0, 0);
    EXPECT_EQ(column(hospNum, "LastName"), "LIM");
    EXPECT_EQ(patientList->text("txtSearch"), "LIM");
    EXPECT_EQ(outRequest->isVisible(), c.shown);
    // If the form was visible, all three values stay as they were set above. If it was only
    // loaded, it takes the new number, cash basis and receipt number.
    EXPECT_EQ(outRequest->property("IdNumber").toString(), c.shown ? "56001B" : hospNum);
    EXPECT_EQ(outRequest->property("CashBasis"), QVariant(!c.shown));
    EXPECT_EQ(outRequest->property("CashOrNum").toString(), c.shown ? "" : "OR-55");
    // Unloaded so that a form shown in one round is not still open in the next.
    outRequest->Unload();
  }
}

// The series stands at W1003 and the next two numbers are taken, so the patient gets W1006. The
// series moves to W1006 as well, not just one step, so the next save does not try the taken
// numbers again.
TEST_F(WalkInTest, NumbersAlreadyInUseAreSkippedForGood) {
  addWalkIn("W1004", "TAKEN");
  addWalkIn("W1005", "TAKEN TOO");
  frmAddWalkIn& f = open();
  f.txtLastName->setText("SANTOS");
  f.txtFirstName->setText("ANA");
  f.cmdSave->click();
  EXPECT_EQ(column("W1006", "LastName"), "SANTOS");
  EXPECT_EQ(column("W1004", "FirstName"), "KEEP");
  EXPECT_EQ(column("W1005", "FirstName"), "KEEP");
  EXPECT_EQ(series(), "W1006/1006");
}

TEST_F(WalkInTest, FailedSaveLeavesNoRowAndTheSeriesAsItWas) {
  struct Case {
    const char* what;
    // Run only after the window is open and filled in, so that the save is the step that meets the
    // trouble.
    std::function<void()> breakIt;
    QString message;
  };
  // Opened outside the cases because the last one needs a second connection whose transaction
  // stays open while the window saves.
  db::ConnectionPtr other = openSecondConnection();
  const Case cases[] = {
      {"the patient row is refused",
       [&] { testsupport::RefuseInserts(*gConn, "PATIENT_DATA", "tbCashPatient", "kv_test_refuse"); },
       kNotSaved},
      {"the series has no row", [&] { testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM PATIENT_DATA..tbLastWalkInNum"); },
       kNotSaved},
      {"another workstation is saving",
       [&] {
         // A short wait lets the save give up soon instead of holding up the test.
         gConn->setBusyTimeout(20);
         other->BeginTrans();
         // Setting the column to itself changes no data, but the open transaction now holds the
         // write lock. That the table has nothing to do with walk-ins makes no difference.
         other->Execute("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = ChargeSlip");
       },
       kNotSaved + "\nThe database is busy; another workstation is saving. Try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmAddWalkIn& f = open();
    f.NewEntry = false;
    f.txtLastName->setText("PAREDES");
    f.txtFirstName->setText("JOY");
    c.breakIt();
    // Both readings come after the breakage, because one case itself deletes the series row. The
    // text is then "/", and the failed save must leave it that way.
    const QString seriesBefore = series();
    const int rowsBefore = walkIns();
    ui::script().expectMsgBox(c.message, "Warning", ui::vbOK, ui::vbOKOnly);
    f.cmdSave->click();
    // Only the busy case has a transaction open here. It is ended before the checks read the
    // tables.
    if (other->TransactionLevel() > 0) other->RollbackTrans();
    EXPECT_TRUE(f.IsLoaded());
    // NewEntry becomes true only on a successful save, so here it keeps the value set above.
    EXPECT_FALSE(f.NewEntry);
    EXPECT_EQ(f.txtLastName->text(), "PAREDES");
    EXPECT_EQ(series(), seriesBefore);
    EXPECT_EQ(walkIns(), rowsBefore);
    EXPECT_EQ(gConn->TransactionLevel(), 0);
    // Nothing may be handed to the request form for a patient who was not stored.
    EXPECT_TRUE(outRequest->property("IdNumber").isNull());
    // The typed names are still in the window, so closing it asks first. Yes closes it for the
    // next round.
    ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes);
    f.close();
  }
}

TEST_F(WalkInTest, LastAndFirstNameAreNeeded) {
  // A name made of blanks counts as missing, just like an empty one.
  const char* names[][2] = {{"", "ANA"}, {"CRUZ", ""}, {"   ", "ANA"}, {"", ""}};
  for (const auto& n : names) {
    frmAddWalkIn& f = open();
    f.txtLastName->setText(n[0]);
    f.txtFirstName->setText(n[1]);
    // The Save button follows the box changed last. An empty first name would leave it disabled
    // and the click without effect, so the age is filled in after the names.
    f.txtAge->setText("40");
    ui::script().expectMsgBox(kNamesNeeded, "Warning", ui::vbOK, ui::vbExclamation);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
    // The refusal comes before a number is drawn, so none is used up.
    EXPECT_EQ(series(), "W1003/1003");
    ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes);
    f.close();
  }
}

// The index of the civil status button is itself the stored code, while the sex buttons 0 and 1
// are stored as M and F.
TEST_F(WalkInTest, CivilStatusAndSexAreSentAsCodes) {
  struct Case {
    int civil, sex;
    const char *civilCode, *sexCode;
  };
  const Case cases[] = {{0, 0, "0", "M"}, {1, 1, "1", "F"}, {5, 0, "5", "M"}};
  // The demo series ends at W1003, and each round saves one patient, so the numbers run from W1004
  // to W1006.
  int number = 1004;
  for (const Case& c : cases) {
    frmAddWalkIn& f = open();
    EXPECT_TRUE(f.optCivil[1]->isChecked());  // "Single" and "Male" when the window opens
    EXPECT_TRUE(f.optSex[0]->isChecked());
    f.txtLastName->setText("CODE");
    f.txtFirstName->setText("TEST");
    f.optCivil[c.civil]->setChecked(true);
    f.optSex[c.sex]->setChecked(true);
    f.cmdSave->click();
    const QString hospNum = QString("W%1").arg(number++);
    EXPECT_EQ(column(hospNum, "CivilStatusID"), c.civilCode);
    EXPECT_EQ(column(hospNum, "Sex"), c.sexCode);
  }
}

TEST_F(WalkInTest, ClosingAfterTypingAsksFirst) {
  frmAddWalkIn& f = open();
  EXPECT_TRUE(f.cmdSave->isEnabled());
  f.txtLastName->setText("REYES");
  f.txtAge->setText("3");
  f.txtAge->clear();  // the button follows the box changed last
  EXPECT_FALSE(f.cmdSave->isEnabled());
  f.txtFirstName->setText("JO");
  ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbNo);
  f.close();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.txtLastName->text(), "REYES");

  // Exit w/o Saving with nothing changed since: NewEntry False, the exit logged twice.
  f.NewEntry = true;
  f.cmdIgnore->click();
  // Read after the entries have been cleared, so that only what the exit logs is compared. No
  // question is queued, since the cleared window closes without one.
  const QString before = loginRemarks();
  f.cmdExit->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_FALSE(f.NewEntry);
  EXPECT_EQ(loginRemarks(), before + "Exit Walk-In Patient Form; Exit Walk-In Patient Form; ");
}

TEST_F(WalkInTest, BirthDateGivesTheAgeAndIsAskedFor) {
  frmAddWalkIn& f = open();
  EXPECT_TRUE(f.BirthDateEmpty());
  // An empty birth date brings up the message and fails the validation, so the caller learns that
  // the date is still needed.
  ui::script().expectMsgBox("Enter Birth Date.", "Warning", ui::vbOK, ui::vbOKOnly);
  EXPECT_FALSE(f.mskBdate_Validate());
  f.mskBdate->setDate(QDate(2001, 3, 11));
  EXPECT_TRUE(f.mskBdate_Validate());
  EXPECT_EQ(f.txtAge->text(), "24");  // the birthday is tomorrow
  // Ignore empties the birth date together with the age worked out from it.
  f.cmdIgnore->click();
  EXPECT_TRUE(f.BirthDateEmpty());
  EXPECT_EQ(f.txtAge->text(), "");
}

TEST_F(WalkInTest, TownIsChosenFromTheList) {
  frmAddWalkIn& f = open();
  // The list opens inside the click on cmdTown, so its handler is queued before that. Typing "bac"
  // must leave a single town, or the selection would not be certain to be Bacoor.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
    auto& list = static_cast<ComponentListWindow&>(w);
    QTest::keyClicks(list.txtSearch, "bac");
    ASSERT_EQ(list.RecordCount(), 1);
    list.cmdSelect->click();
  });
  f.cmdTown->click();
  EXPECT_EQ(f.txtTown->text(), "BACOOR, CAVITE");
  EXPECT_EQ(f.txtZipCode->text(), "4102");

  // A cancelled search leaves both boxes.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) { static_cast<ComponentListWindow&>(w).cmdCancel->click(); });
  // 99 is not a complete zip code, so the search opens the list, whereas 1109 is filled in without
  // it.
  f.txtZipCode->setText("99");
  f.txtZipCode_Search();
  EXPECT_EQ(f.txtTown->text(), "BACOOR, CAVITE");
  EXPECT_EQ(f.txtZipCode->text(), "99");
}

// Both windows share one series and skip taken numbers: with W1004 in use, this patient becomes
// W1005. Unlike the newer window, this one also brings the request form into view.
TEST_F(WalkInTest, OlderWindowDrawsItsNumberTheSameWayAndShowsRequestEntry) {
  addWalkIn("W1004", "TAKEN");
  auto& f = ui::form<frmPatients>();
  f.Load();
  f.PatOrNum = "OR-1";
  QTest::keyClicks(f.txtLastName, "d'angelo");
  f.txtFirstName->setText("PIA");
  f.cboSex->setCurrentText("FEMALE");
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& w) {
    auto& list = static_cast<ComponentListWindow&>(w);
    // The list opens already searching for what was typed in the civil status box.
    EXPECT_EQ(list.txtSearch->text(), "MAR");
    ASSERT_EQ(list.RecordCount(), 1);
    list.cmdSelect->click();
  });
  f.txtCivilStatus->setText("MAR");
  f.cmdCivilStatus->click();
  EXPECT_EQ(f.txtCivilStatus->text(), "MARRIED");
  EXPECT_EQ(f.CivilStatusCode(), "2");
  // This window has one box for town and zip code. An exact code is replaced by the town with the
  // code behind it, and the save still stores 1109 in the ZipCode column.
  f.txtTown->setText("1109");
  f.cmdTown->click();
  EXPECT_EQ(f.txtTown->text(), "QUEZON CITY, METRO MANILA - 1109");
  // The date is typed as month, day and year without separators, giving 15 June 1990 and so the
  // age of 35.
  QTest::keyClicks(f.mskBdate, "06151990");
  f.mskBdate_Validate();
  EXPECT_EQ(f.txtAge->text(), "35");

  f.cmdSave->click();
  EXPECT_EQ(column("W1004", "LastName"), "TAKEN");
  EXPECT_EQ(column("W1005", "LastName"), "D'ANGELO");
  EXPECT_EQ(column("W1005", "Sex"), "F");
  EXPECT_EQ(column("W1005", "CivilStatusID"), "2");
  EXPECT_EQ(column("W1005", "ZipCode"), "1109");
  EXPECT_EQ(series(), "W1005/1005");
  EXPECT_EQ(outRequest->property("IdNumber").toString(), "W1005");
  EXPECT_EQ(outRequest->property("CashOrNum").toString(), "OR-1");
  EXPECT_EQ(outRequest->property("CashBasis"), QVariant(true));
  EXPECT_TRUE(outRequest->isVisible());
  outRequest->Unload();
  f.cmdExit->click();
  EXPECT_FALSE(f.IsLoaded());
}

}  // namespace

namespace {

TEST_F(WalkInTest, BoxesHoldNoMoreThanTheirColumns) {
  // Longer than the widest box, which takes 100 characters, so each box has to cut it off.
  const QString longName(120, QLatin1Char('A'));
  frmAddWalkIn& f = open();
  auto& older = ui::form<frmPatients>();
  older.Load();
  struct Box { QLineEdit* box; int length; };
  for (const Box& b : {Box{f.txtLastName, 50}, Box{f.txtFirstName, 50}, Box{f.txtMiddleName, 50}, Box{f.txtHouse, 100},
                       Box{f.txtBarangay, 60}, Box{f.txtAge, 5}, Box{older.txtLastName, 50}, Box{older.txtHouse, 100}}) {
    SCOPED_TRACE(b.box->objectName().toStdString());
    b.box->clear();
    QTest::keyClicks(b.box, longName);
    EXPECT_EQ(b.box->text().size(), b.length);
  }
  // what the boxes took is saved whole (the age a number of years)
  f.txtFirstName->setText("LIAM");
  f.txtAge->setText("40");
  f.cmdSave->click();
  EXPECT_EQ(column("W1004", "LastName"), QString(50, QLatin1Char('A')));
  // The older window still holds typed text, so even Unload asks before it closes.
  ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes);
  older.Unload();
}

}  // namespace
