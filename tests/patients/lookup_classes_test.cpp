// The patient look-up classes and their pick list: a number taken at once, a name chosen in the
// list, a list left without a choice, the values read from the row; and the pick list's own
// searches, placeholders and add button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "patients/clsCashPatientSearch.h"
#include "patients/clsRegularPatientSearch.h"
#include "patients/frmAddWalkIn.h"
#include "patients/frmPatientList.h"
#include "patients_fixture.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"

namespace {

using ptest::PatientsTest;

// What a look-up leaves, whichever class made it.
struct Found {
  bool taken = false;
  QString code, hospNum, lastName, civilStatus, sex, age, doctorID, doctor;
};

// One look-up class behind a common face; `search` may be called more than once on one instance.
struct ClassUnderTest {
  // Tests loop over this table so that both classes are held to the same behaviour; real
  // differences, such as the add button, are data here.
  const char* name;
  const char* caption;
  bool addButton;
  const char* codes[3];  // of ALMA PEREZ, BENJIE PEREZ and CELIA ZAMORA
  const char* nobody;    // a number of the class's kind that no patient has
  const char *database, *procedure;
  // Two steps: calling make creates a new look-up object, and calling its result searches with
  // that object. Tests that need an earlier patient remembered keep the inner function.
  std::function<std::function<Found(const QString&, bool)>()> make;
};

// A template because it needs only the accessor names the two classes share. The values are read
// even when nothing was taken, which lets tests see what the object still holds.
template <class C>
Found values(C& c, bool taken) {
  Found f;
  f.taken = taken;
  f.hospNum = c.HospitalNumber();
  f.lastName = c.LastName();
  f.civilStatus = c.CivilStatus();
  f.sex = c.Sex();
  f.age = c.Age();
  return f;
}

const ClassUnderTest kClasses[] = {
    {"cash", "Walk In Patients", true, {"W2001", "W2002", "W2003"}, "W2999", "RADIOLOGY", "spGlobal_CashPatients",
     [] {
       // The shared pointer keeps the object alive inside a copyable std::function, so repeated
       // calls work on the same state.
       auto c = std::make_shared<clsCashPatientSearch>();
       return std::function<Found(const QString&, bool)>([c](const QString& text, bool list) {
         // ValidatePatient runs while the arguments are evaluated, before the body of values reads
         // the accessors, so the result shows the state after the search.
         Found f = values(*c, c->ValidatePatient(text, list));
         // Cash patients are identified by their hospital number, so it serves as the code; the
         // doctor fields stay empty.
         f.code = f.hospNum;
         return f;
       });
     }},
    {"regular", "Regular Patients", false, {"70001B", "70002B", "70003B"}, "79999B", "Clinical_Area", "spGlobal_RegularPatients",
     [] {
       auto c = std::make_shared<clsRegularPatientSearch>();
       return std::function<Found(const QString&, bool)>([c](const QString& text, bool list) {
         Found f = values(*c, c->ValidatePatient(text, list));
         // Here the code is the visit number, which differs from the hospital number: CELIA is
         // visit 70003B of patient 200003.
         f.code = c->IdNumber();
         f.doctorID = c->DoctorID();
         f.doctor = c->Doctor();
         return f;
       });
     }},
};

class LookUpClassesTest : public PatientsTest {
 protected:
  // Two patients named PEREZ for either class, and one named ZAMORA with nothing but names.
  static void addPatients() {
    // The civil status is recorded for ALMA, empty for BENJIE and Null for CELIA, so the tests can
    // check that both kinds of blank read as "1".
    exec("INSERT INTO PATIENT_DATA..tbCashPatient (HospNum, LastName, FirstName, Sex, CivilStatusID, Age) VALUES "
         "('W2001', 'PEREZ', 'ALMA', 'F', '2', '40'), ('W2002', 'PEREZ', 'BENJIE', 'M', '', '12'), "
         "('W2003', 'ZAMORA', 'CELIA', NULL, NULL, NULL)");
    addPatient("200001", "PEREZ", "ALMA", "M");
    addPatient("200002", "PEREZ", "BENJIE");
    addPatient("200003", "ZAMORA", "CELIA");
    exec("UPDATE PATIENT_DATA..tbMaster SET Sex = NULL, BirthDate = NULL WHERE HospNum = '200003'");
    addVisit({"70001B", "200001"});
    addVisit({"70002B", "200002"});
    addVisit({"70003B", "200003"});
    // Only BENJIE's visit is given a doctor here; the doctor test needs ALMA's to be without one.
    exec("UPDATE PATIENT_DATA..tbOutPatient SET DoctorID1 = 'D0102' WHERE IdNum = '70002B'");
  }

};

// What a typed text leads to: a patient's number is taken at once; anything else goes to the pick
// list, which searches by last name, so a surname is found there and a number of nobody is not.
struct Typed {
  // listRows separates no list at all (-1) from a list that opens with nothing in it (0); the
  // second is answered with Close.
  const char* name;
  std::function<QString(const ClassUnderTest&)> text;
  int listRows;  // -1: no list opens
  bool taken;    // of CELIA ZAMORA
};
const Typed kTyped[] = {
    {"the number of one patient", [](const ClassUnderTest& c) { return QString(c.codes[2]); }, -1, true},
    {"the number in lower case", [](const ClassUnderTest& c) { return QString(c.codes[2]).toLower(); }, -1, true},
    {"a surname that alone matches", [](const ClassUnderTest&) { return QStringLiteral("ZAMORA"); }, 1, true},
    {"a number of nobody", [](const ClassUnderTest& c) { return QString(c.nobody); }, 0, false},
};

TEST_F(LookUpClassesTest, ANumberIsTakenAtOnceAndANameIsChosenInTheList) {
  addPatients();
  for (const ClassUnderTest& c : kClasses) {
    for (const Typed& t : kTyped) {
      SCOPED_TRACE(std::string(c.name) + ": " + t.name);
      // Declared before the recorder, so it is destroyed after it and the recording lambda never
      // writes to a dead list.
      QStringList calls;
      // Notes the three arguments and then runs the original procedure, so the look-up gets real
      // rows. The lambda may refer to recorder in its own initialiser because it is called only
      // once a search runs.
      db::ProcedureOverride recorder(c.database, c.procedure, [&calls, &recorder](db::Connection& conn, const db::Args& a) {
        calls << a.text(0) + "|" + a.text(1) + "|" + a.text(2);
        return recorder.original()(conn, a);
      });
      const QString text = t.text(c);
      // The answer is queued before the look-up, and only for texts expected to open the list.
      if (t.listRows >= 0)
        ui::script().expectModal("frmPatientList", [&t, &text](ui::Form& form) {
          auto& list = static_cast<frmPatientList&>(form);
          EXPECT_EQ(list.txtSearch->text(), text);
          EXPECT_EQ(list.cmbSearch->currentText(), "Last Name");
          // With no hits Rows() is 2, the heading and one blank row, so 0 expected matches still
          // compare as 1. The state of the Select button tells the two apart.
          ASSERT_EQ(list.grdTable->Rows() - 1, std::max(t.listRows, 1));  // an empty list shows one blank row
          EXPECT_EQ(list.cmdSelect->isEnabled(), t.listRows > 0);
          (t.listRows > 0 ? list.cmdSelect : list.cmdClose)->click();
        });
      const Found f = c.make()(text, true);
      ui::script().finish();
      ASSERT_FALSE(calls.isEmpty());
      // The first argument is empty and the second is 1 for a search by number. The text goes out
      // as typed: the lower-case case records "|1|w2003" and still finds W2003.
      EXPECT_EQ(calls.first(), "|1|" + text) << "the first look-up is by number";
      EXPECT_EQ(f.taken, t.taken);
      // Each case uses a new object, so without a choice the code is empty and not a leftover.
      EXPECT_EQ(f.code, t.taken ? c.codes[2] : "");
      if (!t.taken) continue;
      EXPECT_EQ(f.lastName, "ZAMORA");
      // No civil status recorded counts as single; Nulls read as "".
      EXPECT_EQ(f.civilStatus, "1");
      EXPECT_EQ(f.sex, "");
      EXPECT_EQ(f.age, "");
    }
  }
}

TEST_F(LookUpClassesTest, AnApostropheInTheSurnameFindsThePatient) {
  // Queues an answer that presses Select without setting a row, relying on the list to start on
  // its first match. It must be called again before each look-up, as one answer serves one list.
  auto chooseFirst = [] {
    ui::script().expectModal("frmPatientList", [](ui::Form& form) {
      auto& list = static_cast<frmPatientList&>(form);
      ASSERT_EQ(list.grdTable->Rows(), 2);
      list.cmdSelect->click();
    });
  };
  chooseFirst();
  // The cash patient O'NEIL is already in the fixture data, while D'ARCY has to be added below
  // together with a visit.
  const Found cash = kClasses[0].make()("O'NEIL", true);
  EXPECT_TRUE(cash.taken);
  EXPECT_EQ(cash.hospNum, "W1001");
  addPatient("200009", "D'ARCY", "DAN");
  addVisit({"70009B", "200009"});
  chooseFirst();
  const Found regular = kClasses[1].make()("D'ARCY", true);
  EXPECT_TRUE(regular.taken);
  EXPECT_EQ(regular.code, "70009B");
}

TEST_F(LookUpClassesTest, SeveralMatchesOpenTheListAndTakeTheChosenRow) {
  addPatients();
  for (const ClassUnderTest& c : kClasses) {
    SCOPED_TRACE(c.name);
    ui::script().expectModal("frmPatientList", [&c](ui::Form& form) {
      auto& list = static_cast<frmPatientList&>(form);
      EXPECT_EQ(list.windowTitle(), c.caption);
      // The label carries four blanks after the caption, and the comparison is exact.
      EXPECT_EQ(list.lblLabel[0]->text(), QString(c.caption) + "    ");
      EXPECT_EQ(list.txtSearch->text(), "PEREZ");
      EXPECT_FALSE(list.chkCurrent->isVisibleTo(&list));
      // isVisibleTo asks whether the control would show if the form did, so the check does not
      // depend on the form being on the screen.
      EXPECT_EQ(list.cmdAddWalkIn->isVisibleTo(&list), c.addButton);
      ASSERT_EQ(list.grdTable->Rows(), 3);
      // Row 2 is BENJIE, since row 0 is the heading and ALMA comes first; that is why codes[1] is
      // expected.
      list.grdTable->setRow(2);
      list.cmdSelect->click();
    });
    const Found f = c.make()("PEREZ", true);
    EXPECT_TRUE(f.taken);
    EXPECT_EQ(f.code, c.codes[1]);
    EXPECT_EQ(f.civilStatus, "1");  // an empty code counts as single too
  }
}

TEST_F(LookUpClassesTest, NoMatchOpensTheListAndLeavingItTakesNothingAndKeepsTheLastPatient) {
  addPatients();
  for (const ClassUnderTest& c : kClasses) {
    SCOPED_TRACE(c.name);
    auto search = c.make();
    // Takes CELIA by number, for which no list is needed. The same object then runs two searches
    // that take nothing, and her values must survive both.
    ASSERT_TRUE(search(c.codes[2], false).taken);
    ui::script().expectModal("frmPatientList", [](ui::Form& form) {
      auto& list = static_cast<frmPatientList&>(form);
      EXPECT_FALSE(list.cmdSelect->isEnabled());
      list.cmdClose->click();
    });
    const Found left = search("NOBODY", true);
    EXPECT_FALSE(left.taken);
    EXPECT_EQ(left.lastName, "ZAMORA");
    // Several matches without the list: nothing taken, the last patient kept.
    const Found several = search("PEREZ", false);
    EXPECT_FALSE(several.taken);
    EXPECT_EQ(several.code, c.codes[2]);
  }
}

TEST_F(LookUpClassesTest, TheRegularClassOffersTheVisitsAttendingDoctor) {
  addPatients();
  clsRegularPatientSearch search;
  // Chooses BENJIE first and ALMA afterwards on one object. The second choice has no doctor, so
  // the test fails if D0102 lingers from the first.
  ui::script().expectModal("frmPatientList", [](ui::Form& form) {
    auto& list = static_cast<frmPatientList&>(form);
    list.grdTable->setRow(2);
    list.cmdSelect->click();
  });
  ASSERT_TRUE(search.ValidatePatient("PEREZ", true));
  EXPECT_EQ(search.IdNumber(), "70002B");
  EXPECT_EQ(search.DoctorID(), "D0102");
  EXPECT_EQ(search.Doctor(), "SANTIAGO, ELENA");
  ui::script().expectModal("frmPatientList", [](ui::Form& form) {
    static_cast<frmPatientList&>(form).grdTable->setRow(1);
    static_cast<frmPatientList&>(form).cmdSelect->click();
  });
  ASSERT_TRUE(search.ValidatePatient("PEREZ", true));
  EXPECT_EQ(search.DoctorID(), "");
  EXPECT_EQ(search.Doctor(), "");
}

TEST_F(LookUpClassesTest, APatientGoneBeforeTheChoiceIsNotTaken) {
  addPatients();
  clsCashPatientSearch search;
  ui::script().expectModal("frmPatientList", [](ui::Form& form) {
    // The row is deleted while the list still shows it, so Select returns a number that no longer
    // exists. The look-up must then fail and not fall back on BENJIE, the other match.
    exec("DELETE FROM PATIENT_DATA..tbCashPatient WHERE HospNum = 'W2001'");
    static_cast<frmPatientList&>(form).cmdSelect->click();
  });
  EXPECT_FALSE(search.ValidatePatient("PEREZ", true));
  EXPECT_EQ(search.HospitalNumber(), "");
}

// ---------------------------------------------------------------------------------------------
// The pick list itself

class PatientListTest : public PatientsTest {
 protected:
  // Records the arguments of every cash-patient search the list runs.
  QStringList calls;
  // Declared after calls and so destroyed before it, which keeps the list valid for as long as the
  // recorder can write to it.
  std::unique_ptr<db::ProcedureOverride> recorder;

  frmPatientList& open(const QString& currentCaption, const QString& text, bool add = true) {
    // A test may open the list twice; the recorder is installed once and goes on writing to the
    // same calls.
    if (!recorder)
      recorder = std::make_unique<db::ProcedureOverride>(
        "RADIOLOGY", "spGlobal_CashPatients", [this](db::Connection& conn, const db::Args& a) {
          calls << a.text(0) + "|" + a.text(1) + "|" + a.text(2);
          return recorder->original()(conn, a);
        });
    auto& list = ui::form<frmPatientList>();
    // The fields are filled before Load because loading already runs the first search with them.
    list.ListCaption = "Walk In Patients";
    list.CurrentCaption = currentCaption;
    list.PatientRecord = text;
    list.PatientQuery = "RADIOLOGY..spGlobal_CashPatients '#1','#2','#3'";
    list.EnableAddPatient = add;
    list.Load();
    return list;
  }
};

TEST_F(PatientListTest, ThePlaceholdersTakeTheValuesQuoted) {
  auto& list = ui::form<frmPatientList>();
  list.PatientQuery = "RADIOLOGY..spGlobal_CashPatients '#1','#2','#3'";
  // The form need not be loaded, as only the statement text is built. The apostrophe is doubled,
  // so O'NEIL remains one SQL string.
  EXPECT_EQ(list.spPatientList("1", "0", "O'NEIL"), "RADIOLOGY..spGlobal_CashPatients '1','0','O''NEIL'");
  // Each quote in the text is doubled, so the whole input stays a single value and its OR never
  // becomes part of the statement.
  EXPECT_EQ(list.spPatientList("", "1", "X' OR '1'='1"), "RADIOLOGY..spGlobal_CashPatients '','1','X'' OR ''1''=''1'");
  // One value never fills another's place.
  EXPECT_EQ(list.spPatientList("#2", "%1", "#3"), "RADIOLOGY..spGlobal_CashPatients '#2','%1','#3'");
}

TEST_F(PatientListTest, EachWayOfSearchingAgainSendsWhatTheBoxesSay) {
  auto& list = open("", " o'neil ");
  // The arguments are the current-registration flag, the search mode and the text. Text set by the
  // program keeps its small letters, whereas typed text is capitalised below.
  EXPECT_EQ(calls, QStringList{"1|0|o'neil"}) << "the hidden box stays ticked; the text is trimmed";
  EXPECT_EQ(list.grdTable->TextMatrix(1, 1), "W1001");
  EXPECT_TRUE(list.cmdSelect->isEnabled());

  calls.clear();
  list.txtSearch->clear();
  QTest::keyClicks(list.txtSearch, "cruz");
  EXPECT_EQ(list.txtSearch->text(), "CRUZ");
  // Changing the mode must not search by itself: only the Return key that follows is recorded,
  // with the second argument now 1.
  list.cmbSearch->setCurrentIndex(1);
  QTest::keyClick(list.txtSearch, Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{"1|1|CRUZ"});

  list.Unload();
  calls.clear();
  open("Current Registration Only", "LIM");
  list.chkCurrent->setChecked(false);
  // The first call comes from loading, the second from unticking the box, which searches again at
  // once with the flag at 0.
  EXPECT_EQ(calls, (QStringList{"1|0|LIM", "0|0|LIM"}));
  EXPECT_TRUE(list.chkCurrent->isVisibleTo(&list));
}

TEST_F(PatientListTest, AnEmptyListChoosesNothing) {
  auto& list = open("", "NOBODY");
  EXPECT_FALSE(list.cmdSelect->isEnabled());
  QTest::keyClick(list.grdTable, Qt::Key_Return);
  // Row 1 is the blank placeholder, so neither Return nor a double-click on it may close the list
  // or set Valid.
  emit list.grdTable->rowChosen(1);
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_FALSE(list.Valid);
  list.cmdClose->click();
  EXPECT_FALSE(list.Valid);
  EXPECT_EQ(list.ResultCode, "");
}

TEST_F(PatientListTest, AddingACashPatientReloadsOnlyAfterARegistration) {
  auto& list = open("", "NEWMAN");
  EXPECT_TRUE(list.cmdAddWalkIn->isVisibleTo(&list));
  calls.clear();
  // Leaves the entry form without registering anyone; NewEntry stays unset and no search may
  // follow.
  ui::script().expectModal("frmAddWalkIn", [](ui::Form& f) { f.Unload(); });
  list.cmdAddWalkIn->click();
  EXPECT_TRUE(calls.isEmpty());

  exec("INSERT INTO PATIENT_DATA..tbCashPatient (HospNum, LastName, FirstName) VALUES ('W3001', 'NEWMAN', 'NORA')");
  ui::script().expectModal("frmAddWalkIn", [&list](ui::Form& f) {
    // NewEntry is how the entry form reports a registration, and it must be set before the form
    // unloads for the list to search again.
    static_cast<frmAddWalkIn&>(f).NewEntry = true;
    list.txtSearch->setText("NEWMAN");
    f.Unload();
  });
  list.cmdAddWalkIn->click();
  EXPECT_EQ(calls, QStringList{"1|0|NEWMAN"});
  EXPECT_EQ(list.grdTable->TextMatrix(1, 1), "W3001");
  EXPECT_TRUE(list.IsLoaded()) << "the user still chooses the row";

  list.Unload();
  // Opens the same form object again, so the earlier reference sees the button hidden when adding
  // is not enabled.
  open("", "NEWMAN", false);
  EXPECT_FALSE(list.cmdAddWalkIn->isVisibleTo(&list));
}

}  // namespace
