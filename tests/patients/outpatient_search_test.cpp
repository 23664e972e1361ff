// The registered out-patient look-up: a typed visit number taken at once, the pick list with a
// choice or left without one, the closed-account and personal-account refusals, and the chosen
// visit looked up whatever the registration filter it was listed with.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "patients/clsOutpatientSearch.h"
#include "patients/frmRegisteredOPD.h"
#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

const QString kClosed = "Cannot post charges because the patient's account has already been closed.\r\n"
                        "Please contact BILLING DEPARTMENT for further instructions.";
const QString kPersonal = "Patient`s with Personal Account is Not Allowed.\r\n"
                          "Please Use Cash Assessment Entry Option for this Patient.";

// Answers the pick list by choosing its first row.
void expectFirstRowChosen(const QString& searchText = QString()) {
  ui::script().expectModal("frmRegisteredOPD", [searchText](ui::Form& f) {
    auto& list = static_cast<frmRegisteredOPD&>(f);
    if (!searchText.isNull()) {
      EXPECT_EQ(list.txtSearch->text(), searchText);
    }
    ASSERT_TRUE(list.cmdSelect->isEnabled());
    list.grdTable->setRow(1);
    list.cmdSelect->click();
  });
}

TEST_F(PatientsTest, TypedVisitNumberIsTakenAtOnceWithItsData) {
  clk::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
  addPatient("300001", "O'BRIEN", "KATHLEEN");
  exec("UPDATE PATIENT_DATA..tbMaster SET HouseStreet = '1 Elm St.', Barangay = 'Poblacion', Town = 'MALOLOS', "
       "Province = 'BULACAN' WHERE HospNum = '300001'");
  exec("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum) "
       "VALUES ('77001B', '300001', '2026-03-10 14:05:00', 'C0102')");

  clsOutpatientSearch search;
  ASSERT_TRUE(search.ValidatePatient("77001B"));
  EXPECT_EQ(search.IdNumber(), "77001B");
  EXPECT_EQ(search.HospitalNumber(), "300001");
  EXPECT_EQ(search.LastName(), "O'BRIEN");
  EXPECT_EQ(search.FirstName(), "KATHLEEN");
  EXPECT_EQ(search.MiddleName(), "X");
  EXPECT_EQ(search.AccountNum(), "C0102");
  EXPECT_FALSE(search.Company().isEmpty());
  EXPECT_EQ(search.AdmDate(), "03/10/2026");
  EXPECT_EQ(search.AdmTime(), "02:05PM");
  EXPECT_EQ(search.DcrDate(), "");
  EXPECT_EQ(search.DcrTime(), "");
  EXPECT_EQ(search.BillingDate(), "");
  EXPECT_EQ(search.Sex(), "F");
  EXPECT_EQ(search.BirthDate(), "6/15/1990");
  EXPECT_EQ(search.Age(), "35");
  EXPECT_EQ(search.HouseStreet(), "1 Elm St.");
  EXPECT_EQ(search.Barangay(), "Poblacion");
  EXPECT_EQ(search.Town(), "MALOLOS");
  EXPECT_EQ(search.Province(), "BULACAN");
  EXPECT_EQ(search.CivilStatus(), "1");  // none recorded
}

TEST_F(PatientsTest, OneMatchIsTakenEvenWhenClosedAndPersonal) {
  // 56008B: billed while open, charged to the patient himself.
  clsOutpatientSearch search;
  EXPECT_TRUE(search.ValidatePatient("56008B"));
  EXPECT_EQ(search.AccountNum(), search.HospitalNumber());
  EXPECT_FALSE(search.BillingDate().isEmpty());
}

TEST_F(PatientsTest, PickListOpensWithTheTextAsLastNameAndHandsBackTheChoice) {
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) {
    auto& list = static_cast<frmRegisteredOPD&>(f);
    EXPECT_EQ(list.windowTitle(), "Registered Outpatients");
    EXPECT_EQ(list.txtSearch->text(), "O'NEIL");
    EXPECT_EQ(list.cmbSearch->currentText(), "Last Name");
    EXPECT_TRUE(list.chkCurrent->isChecked());
    ASSERT_EQ(list.grdTable->Rows(), 2);
    EXPECT_EQ(list.grdTable->Cols(), 6);
    EXPECT_EQ(list.grdTable->TextMatrix(0, 1), "Adm #");
    EXPECT_EQ(list.grdTable->TextMatrix(1, 1), "56007B");
    EXPECT_EQ(list.grdTable->TextMatrix(1, 2), "O'NEIL");
    emit list.grdTable->rowChosen(1);  // double-click
  });
  clsOutpatientSearch search;
  ASSERT_TRUE(search.ValidatePatient("O'NEIL"));
  EXPECT_EQ(search.IdNumber(), "56007B");
  EXPECT_EQ(search.LastName(), "O'NEIL");
  EXPECT_TRUE(ui::form<frmRegisteredOPD>().Valid);
  EXPECT_EQ(ui::form<frmRegisteredOPD>().ResultCode, "56007B");
}

TEST_F(PatientsTest, PickListLeftWithoutAChoiceGivesFalseAndNoMessage) {
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) {
    auto& list = static_cast<frmRegisteredOPD&>(f);
    // Nothing found: a header and one empty row, nothing to select.
    EXPECT_EQ(list.grdTable->Rows(), 2);
    EXPECT_FALSE(list.cmdSelect->isEnabled());
    emit list.grdTable->rowChosen(1);
    EXPECT_TRUE(list.IsLoaded());
    list.cmdClose->click();
  });
  clsOutpatientSearch search;
  EXPECT_FALSE(search.ValidatePatient("NOBODY HERE"));
  EXPECT_EQ(search.IdNumber(), "");
  EXPECT_FALSE(ui::form<frmRegisteredOPD>().Valid);
  EXPECT_EQ(ui::form<frmRegisteredOPD>().ResultCode, "");

  // The close box leaves it the same way.
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) { f.close(); });
  EXPECT_FALSE(search.ValidatePatient("NOBODY HERE"));
}

TEST_F(PatientsTest, ChosenVisitIsRefusedForAClosedOrPersonalAccount) {
  struct Case {
    bool corvidaSetting, allowCashBasis;
    bool billed, personal, flagged;
    QStringList messages;
    bool accepted;
  };
  const Case cases[] = {
      {false, false, true, true, false, {kClosed, kPersonal}, false},
      {false, false, true, false, false, {kClosed}, false},
      {false, false, false, true, false, {kPersonal}, false},
      {false, true, false, true, false, {}, true},
      {false, true, true, true, false, {kClosed}, false},
      {true, true, false, true, false, {kPersonal}, false},
      {true, false, true, true, true, {}, true},
      {true, false, true, false, false, {kClosed}, false},
      {true, false, false, false, false, {}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const QString hospNum = QString("4000%1").arg(n);
    const QString last = QString("CASE%1").arg(QChar('A' + n));
    const QString idNum = QString("7800%1B").arg(n);
    ++n;
    addPatient(hospNum, last, "TEST");
    addVisit({idNum, hospNum, c.billed, c.personal, c.flagged});
    gIsCorvida = c.corvidaSetting;
    gIsAllowChargeCashBasis = c.allowCashBasis;

    expectFirstRowChosen(last);
    for (const QString& m : c.messages)
      ui::script().expectMsgBox(m, "Message", ui::vbOK, m == kClosed ? ui::vbExclamation : ui::vbInformation);
    clsOutpatientSearch search;
    EXPECT_EQ(search.ValidatePatient(last), c.accepted);
    EXPECT_EQ(search.IdNumber(), c.accepted ? idNum : QString());
    EXPECT_EQ(ui::script().pending(), 0);
  }
}

TEST_F(PatientsTest, VisitChosenAmongAllRegistrationsIsLookedUp) {
  addPatient("400100", "HARTONO", "WATI");
  addVisit({"78100B", "400100", false, false, false, /*discharged*/ true});
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) {
    auto& list = static_cast<frmRegisteredOPD&>(f);
    EXPECT_FALSE(list.cmdSelect->isEnabled());  // a discharged visit is no current registration
    list.chkCurrent->setChecked(false);
    ASSERT_TRUE(list.cmdSelect->isEnabled());
    EXPECT_EQ(list.grdTable->TextMatrix(1, 1), "78100B");
    list.cmdSelect->click();
  });
  clsOutpatientSearch search;
  ASSERT_TRUE(search.ValidatePatient("HARTONO"));
  EXPECT_EQ(search.IdNumber(), "78100B");
  EXPECT_FALSE(search.DcrDate().isEmpty());
}

TEST_F(PatientsTest, ChosenVisitThatIsGoneIsNotValid) {
  addPatient("400200", "GONE", "AWAY");
  addVisit({"78200B", "400200"});
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) {
    auto& list = static_cast<frmRegisteredOPD&>(f);
    exec("DELETE FROM PATIENT_DATA..tbOutPatient WHERE IdNum = '78200B'");
    list.cmdSelect->click();
  });
  clsOutpatientSearch search;
  EXPECT_FALSE(search.ValidatePatient("GONE"));
  EXPECT_EQ(search.IdNumber(), "");
}

TEST_F(PatientsTest, SponsoredVisitIsTheFlaggedOne) {
  addPatient("400300", "FLAGGED", "ONE");
  addVisit({"78300B", "400300", false, false, true});
  clsOutpatientSearch search;
  EXPECT_TRUE(search.isCorvidaPatient("78300B"));
  EXPECT_FALSE(search.isCorvidaPatient("56001B"));
  EXPECT_FALSE(search.isCorvidaPatient("NO SUCH'B"));
}

// Three patients whose last names start alike (one written in small letters), each with an open
// visit, and a closed visit of the last.
struct NamesakesTest : PatientsTest {
  static void addNamesakes() {
    addPatient("HZQ1", "ZQXB", "CARL");
    addPatient("HZQ2", "ZQXA", "BEN");
    addPatient("HZQ3", "zqxa", "ana");
    addVisit({.idNum = "ZQ01B", .hospNum = "HZQ1"});
    addVisit({.idNum = "ZQ02B", .hospNum = "HZQ2"});
    addVisit({.idNum = "ZQ03B", .hospNum = "HZQ3"});
    addVisit({.idNum = "ZQ04B", .hospNum = "HZQ3", .discharged = true});
  }
};

// The station's search of open visits by name: each row carries its own patient's name, closed
// visits and patients without a first name are left out, and the rows come in name order whether
// a box is filled or left empty.
TEST_F(NamesakesTest, StationSearchListsOpenVisitsOfTheNameInNameOrder) {
  addNamesakes();
  exec("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES ('HZQ4', 'ZQXB', NULL, 'X')");
  addVisit({.idNum = "ZQ05B", .hospNum = "HZQ4"});
  struct Case {
    const char *last, *first;
    QStringList rows;  // visit and name, in the order listed
  };
  const Case cases[] = {
      {"ZQX", "", {"ZQ03B zqxa, ana X", "ZQ02B ZQXA, BEN X", "ZQ01B ZQXB, CARL X"}},
      {"zqxb", "", {"ZQ01B ZQXB, CARL X"}},
      {"ZQXA", "b", {"ZQ02B ZQXA, BEN X"}},
      {"", "", {"ZQ03B zqxa, ana X", "ZQ02B ZQXA, BEN X", "ZQ01B ZQXB, CARL X"}},  // among every open visit
  };
  for (const Case& c : cases) {
    QStringList listed;
    for (db::Recordset rs = gConn->Execute(db::Sql(u"STATION..spKidney_GetPatient 'O', %1, %2, ''", c.last, c.first)); !rs.Eof(); rs.MoveNext()) {
      const QString row = rs["Admission #"].Text() + QLatin1Char(' ') + rs["Patient Name"].Text();
      if (row.startsWith(QLatin1String("ZQ"))) listed << row;
    }
    EXPECT_EQ(listed, c.rows) << c.last << "/" << c.first;
  }
}

// The station's search of the patients in the house: an empty box drops no one (an admission
// whose patient has no master row included), a filled one narrows by name or number.
TEST_F(PatientsTest, StationSearchOfInPatientsNarrowsOnlyByTheFilledBoxes) {
  addPatient("HZQ1", "ZQXB", "CARL");
  addPatient("HZQ2", "ZQXA", "BEN");
  exec("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate) VALUES ('ZQ11', 'HZQ2', getdate()), ('ZQ13', 'HZQ9', getdate())");
  exec("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, DcrDate) VALUES ('ZQ12', 'HZQ1', getdate(), getdate())");
  struct Case {
    const char *last, *first, *number;
    QStringList admissions;
  };
  const Case cases[] = {
      {"ZQX", "", "", {"ZQ11"}}, {"", "", "ZQ13", {"ZQ13"}}, {"", "be", "ZQ1", {"ZQ11"}},
      {"", "", "HZQ", {"ZQ11", "ZQ13"}}, {"", "", "", {"ZQ11", "ZQ13"}},
  };
  for (const Case& c : cases) {
    QStringList listed;
    for (db::Recordset rs = gConn->Execute(db::Sql(u"STATION..spKidney_GetPatient 'A', %1, %2, %3", c.last, c.first, c.number)); !rs.Eof();
         rs.MoveNext())
      if (rs["Admission #"].Text().startsWith(QLatin1String("ZQ"))) listed << rs["Admission #"].Text();
    listed.sort();
    EXPECT_EQ(listed, c.admissions) << c.last << "/" << c.first << "/" << c.number;
  }
}

// The registration search by name: current registrations (open, not revoked) or all of them, each
// row with its own patient's names, in name order and the latest visit first; no text lists every
// patient with a last name.
TEST_F(NamesakesTest, RegistrationSearchByNameListsEachVisitWithItsPatient) {
  addNamesakes();
  exec("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES ('HZQ4', NULL, 'NOLAST', 'X')");
  addVisit({.idNum = "ZQ05B", .hospNum = "HZQ4"});
  addVisit({.idNum = "ZQ06B", .hospNum = "HZQ2"});
  exec("UPDATE PATIENT_DATA..tbOutPatient SET OPDStatus = 'R' WHERE IdNum = 'ZQ06B'");
  exec("UPDATE PATIENT_DATA..tbOutPatient SET AdmDate = dateadd(day, -3, AdmDate) WHERE IdNum IN ('ZQ04B', 'ZQ06B')");
  struct Case {
    const char *filter, *text;
    QStringList rows;  // visit and first name, in the order listed
  };
  const Case cases[] = {
      {"0", "ZQX", {"ZQ03B ana", "ZQ02B BEN", "ZQ01B CARL"}},
      {"0", "", {"ZQ03B ana", "ZQ02B BEN", "ZQ01B CARL"}},
      {"1", "zqxa", {"ZQ03B ana", "ZQ04B ana", "ZQ02B BEN", "ZQ06B BEN"}},
  };
  for (const Case& c : cases) {
    QStringList listed;
    for (db::Recordset rs = gConn->Execute(db::Sql(u"Clinical_Area..spGlobal_RegisteredOPD %1, '0', %2", c.filter, c.text)); !rs.Eof();
         rs.MoveNext())
      if (rs["IDNum"].Text().startsWith(QLatin1String("ZQ"))) listed << rs["IDNum"].Text() + QLatin1Char(' ') + rs["FirstName"].Text();
    EXPECT_EQ(listed, c.rows) << c.filter << "/" << c.text;
  }
}

TEST_F(PatientsTest, RegistrationSearchStatementKeepsItsShape) {
  EXPECT_EQ(frmRegisteredOPD::spOutpatient("0", "1", "O'NEIL"), "Clinical_Area..spGlobal_RegisteredOPD '0','1', 'O''NEIL'");
}

}  // namespace
