// Discharge notices: the list with its clearance icons, the refusal of a patient with pending
// requests, the site's access-code gate, the clearance form and its one transaction, and the
// main window's road through both.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/frmPassCode.h"
#include "main_window/frmMainMenu.h"
#include "patients/frmClearPatient.h"
#include "patients/frmDischargeNotice.h"
#include "patients_fixture.h"
#include "components/current_user.h"
#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"

namespace {

using ptest::PatientsTest;

// The tests hand these texts to expectMsgBox as the message to expect, so a change of wording in
// the windows has to be repeated here.
const QString kPending =
    "The patient still have pending requests. Please process the requests before clearing the patient for discharge.";
const QString kCleared = "Patient has been cleared for discharge.";

// The helpers drive the forms through ui::form, which hands back the same instance on later calls.
// State left by one pass is therefore met by the next, and loops must load the form again or
// unload it.
class DischargeTest : public PatientsTest {
 protected:
  // A site without the access-code gate, unless a test says otherwise.
  void SetUp() override {
    // The base set-up runs first, so the client name assigned after it is the one in force when
    // the test body starts.
    PatientsTest::SetUp();
    gClientName = "DUV";
  }

  // Loads the list without showing it modally, so the test can click its buttons directly and look
  // at the form afterwards.
  static frmDischargeNotice& openList() {
    auto& list = ui::form<frmDischargeNotice>();
    list.Load();
    return list;
  }
  // Column 2 of the list holds the admission number. The result is null when no row carries it.
  static QTreeWidgetItem* item(frmDischargeNotice& list, const QString& idNum) {
    for (int i = 0; i < list.lvwRequest->topLevelItemCount(); ++i)
      if (list.lvwRequest->topLevelItem(i)->text(2) == idNum) return list.lvwRequest->topLevelItem(i);
    return nullptr;
  }
  // The assertion returns from this helper only: after a missing row the calling test goes on,
  // with the failure recorded and the selection unchanged.
  static void choose(frmDischargeNotice& list, const QString& idNum) {
    QTreeWidgetItem* it = item(list, idNum);
    ASSERT_NE(it, nullptr) << idNum.toStdString();
    list.lvwRequest->setCurrentItem(it);
  }
  static frmClearPatient& openClearance(const QString& idNum) {
    auto& f = ui::form<frmClearPatient>();
    // The admission is handed over before Load, because loading is what fills the fields from the
    // notice.
    f.setProperty("IDNum", idNum);
    f.Load();
    return f;
  }
  // Reads one column of a notice straight from the table. A NULL column gives a null QVariant,
  // which is how the tests tell an uncleared notice from a cleared one.
  QVariant notice(const char* column, const QString& idNum = "240107") const {
    return scalar(QString("SELECT %1 FROM STATION..tbNurseDischargeNotice WHERE IdNum = '%2'").arg(column, idNum));
  }
  // The action text includes the admission number, so the count concerns a single admission.
  int updateLogRows(const QString& action) const {
    return scalar(QString("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = '%1'").arg(action)).toInt();
  }
};

TEST_F(DischargeTest, TheListShowsEachNoticeWithItsClearance) {
  // A notice without date or nurse covers the row whose Notice Time has to stay blank.
  exec("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, DischargeNurse) VALUES ('240105', '100238', NULL, NULL)");
  auto& list = openList();
  EXPECT_EQ(list.lvwRequest->headerItem()->text(4), "Notice Time");
  struct Case {
    const char* idNum;
    const char* patient;
    const char* room;
    bool cleared;
    bool timed;
  };
  const Case cases[] = {
      {"240107", "GONZALES, RAMON PASCUAL", "102", false, true},
      {"240102", "D'ANGELO, MARIA LOURDES REYES", "401", false, true},
      {"240111", "RAMOS, ELENA TORRES", "", true, true},
      {"240105", "BAUTISTA, ANA MARIE CRUZ", "103", false, false},
  };
  // The total catches surplus rows, which the loop would miss because it looks up the expected
  // numbers one by one. The order of the rows is not tested.
  EXPECT_EQ(list.lvwRequest->topLevelItemCount(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idNum);
    QTreeWidgetItem* it = item(list, c.idNum);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->text(0), c.patient);
    // An empty room in the table means that the room is not checked, not that it must be blank.
    if (*c.room) {
      EXPECT_EQ(it->text(1), c.room);
    }
    // The first column carries the cleared flag as user data, so it can be tested without
    // comparing pictures.
    EXPECT_EQ(it->data(0, Qt::UserRole).toBool(), c.cleared);
    // A null QIcon has cache key 0, so this proves that some icon is set but not which one.
    EXPECT_EQ(it->icon(0).cacheKey() != 0, true);
    EXPECT_EQ(!it->text(4).isEmpty(), c.timed);
  }
}

TEST_F(DischargeTest, SelectWithoutANoticeDoesNothing) {
  auto& list = openList();
  // No row has been chosen through choose(), so the click must neither close the list nor mark a
  // result as valid.
  list.cmdSelect->click();
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_FALSE(list.property("Valid").toBool());
}

TEST_F(DischargeTest, APatientWithPendingRequestsIsRefusedAndOthersAreChosen) {
  struct Case {
    const char* idNum;
    bool pending;
  };
  const Case cases[] = {{"240102", true}, {"240107", false}, {"240111", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idNum);
    auto& list = openList();
    choose(list, c.idNum);
    // The message is announced for the pending case alone; 240107 and 240111 are expected to pass
    // without one.
    if (c.pending) ui::script().expectMsgBox(kPending, ui::AppTitle(), ui::vbOK, ui::vbInformation);
    list.cmdSelect->click();
    // The list closes on refusal as well as on acceptance, and IDNum is filled both times. For
    // 240102 it holds the number while Valid is false, so an opener has to test Valid before using
    // IDNum.
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_EQ(list.property("Valid").toBool(), !c.pending);
    EXPECT_EQ(list.property("IDNum").toString(), c.idNum);
  }
}

TEST_F(DischargeTest, AFailingLookUpIsShownAndTheListGoesOn) {
  struct Case {
    const char* database;
    const char* procedure;
    bool atLoad;
  };
  // The first procedure fails while the list is being filled, the second when Select checks for
  // pending requests. The flag picks the step that triggers it.
  const Case cases[] = {{"CLINICAL_AREA", "sp_Pulmo_LoadDischargeNotice", true}, {"RADIOLOGY", "spRadio_PendingRequestPatient", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    auto& list = openList();
    choose(list, "240107");
    // The override is set after a normal load and choice, and being a local object it ends with
    // this pass, so the next case begins with the working procedure.
    db::ProcedureOverride failing(c.database, c.procedure,
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("server unreachable"); });
    ui::script().expectMsgBoxPrefix("server unreachable", ui::AppTitle(), ui::vbOK);
    if (c.atLoad) {
      // The list was already filled before the override, so it must be unloaded and loaded again
      // to reach the failing procedure.
      list.Unload();
      list.Load();
      EXPECT_EQ(list.lvwRequest->topLevelItemCount(), 0);
    } else {
      list.cmdSelect->click();
    }
    // After the error the form stays loaded with no valid result, whichever look-up failed.
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_FALSE(list.property("Valid").toBool());
    list.Unload();
  }
}

TEST_F(DischargeTest, CloseChoosesNothingAndTheResultsCannotBeSetFromOutside) {
  auto& list = openList();
  choose(list, "240107");
  // This accepted choice leaves IDNum and Valid filled. The Load that follows must reset them,
  // otherwise Close would hand back the old admission.
  list.cmdSelect->click();
  list.Load();
  list.cmdClose->click();
  EXPECT_EQ(list.property("IDNum").toString(), "");
  // setProperty also returns false when it merely adds a dynamic property, so the value is read
  // back as well to show that Valid did not change.
  EXPECT_FALSE(list.setProperty("Valid", true));
  EXPECT_FALSE(list.property("Valid").toBool());
}

TEST_F(DischargeTest, AtKovOneGateDecidesWhoClears) {
  // This replaces the client name from SetUp and so brings the access-code gate into play.
  gClientName = "KOV";
  auto& list = openList();
  choose(list, "240107");
  // Escape in the user field leaves the gate without a user.
  ui::script().expectModal("frmPassCode", [](ui::Form& f) { QTest::keyClick(static_cast<frmPassCode&>(f).txtUserID, Qt::Key_Escape); });
  list.cmdSelect->click();
  EXPECT_TRUE(list.IsLoaded()) << "without a user the notice is not taken";
  EXPECT_FALSE(list.property("Valid").toBool());

  ui::script().expectModal("frmPassCode", [](ui::Form& f) {
    auto& gate = static_cast<frmPassCode&>(f);
    gate.txtUserID->setText("THERAPIST");
    QTest::keyClick(gate.txtUserID, Qt::Key_Return);
    gate.txtAccessCode->setText("therapist");
    QTest::keyClick(gate.txtAccessCode, Qt::Key_Return);
  });
  // The list stayed open with 240107 still selected, so a second click is enough to bring the gate
  // up again.
  list.cmdSelect->click();
  EXPECT_TRUE(list.property("Valid").toBool());

  // The opener then clears the chosen admission, once, under the user the gate accepted.
  auto& clearance = openClearance(list.property("IDNum").toString());
  // The code in brackets takes 11 characters, 9 for the name and 2 for the brackets; whatever
  // follows is not compared.
  EXPECT_EQ(clearance.txtClearedBy->text().left(11), "(THERAPIST)");
  ui::script().expectMsgBox(kCleared, ui::AppTitle(), ui::vbOK, ui::vbInformation);
  clearance.cmdSave->click();
  EXPECT_EQ(notice("PAClearBy").toString(), "THERAPIST");
  EXPECT_EQ(updateLogRows("DISCHARGE NOTICE(CLEAR PATIENT) 240107"), 1);
  // The next clearance without a gate records the signed-in user again.
  EXPECT_EQ(clearance.property("UserID").toString(), "1001");
}

TEST_F(DischargeTest, ClearingWritesTheClearanceTheLogsAndTheTrail) {
  auto& f = openClearance("240107");
  EXPECT_EQ(f.txtAdmNo->text(), "240107");
  EXPECT_EQ(f.txtSname->text(), "GONZALES");
  EXPECT_EQ(f.txtRoomNo->text(), "102");
  EXPECT_EQ(f.txtDischargeNurse->text(), "RN LEONORA DE JESUS");
  EXPECT_EQ(f.txtClearDate->text(), "For clearing");
  EXPECT_EQ(f.txtClearedBy->text(), "(1001) " + gCurrentUser->employeename());
  EXPECT_TRUE(f.cmdSave->isEnabled());
  EXPECT_EQ(f.cmdIgnore->text(), "&Ignore");

  f.txtClearRemarks->setFocus();
  // Real key strokes are sent so that the limit acts as it does for a typing user. The 30th
  // character is the blank after THE, so the kept text ends in a blank.
  QTest::keyClicks(f.txtClearRemarks, "PATIENT'S BILL SETTLED AT THE CASHIER TODAY");
  EXPECT_EQ(f.txtClearRemarks->toPlainText(), "PATIENT'S BILL SETTLED AT THE ") << "at most 30 characters";
  ui::script().expectMsgBox(kCleared, ui::AppTitle(), ui::vbOK, ui::vbInformation);
  f.cmdSave->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_FALSE(notice("PAClearDate").isNull());
  EXPECT_EQ(notice("PAClearBy").toString(), "1001");
  // the server keeps no trailing blank in a varchar column
  EXPECT_EQ(notice("PAClearRemarks").toString(),
            testsupport::OnServer() ? "PATIENT`S BILL SETTLED AT THE" : "PATIENT`S BILL SETTLED AT THE ");
  EXPECT_EQ(updateLogRows("DISCHARGE NOTICE(CLEAR PATIENT) 240107"), 1);
  // The user log names the patient by last and first name, without the middle name that the list
  // shows.
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE EmployeeCode = '1001' AND DeptID = 'PA' "
                   "AND Remarks LIKE 'Clear Patient for Discharge : GONZALES, RAMON'").toInt(), 1);
  // The trail is compared as one run of text, so the order of opening, saving and leaving matters
  // too.
  EXPECT_TRUE(loginRemarks().contains("Open Clear Patient Form; Click Save; Exit Clear Patient Form; "));
}

TEST_F(DischargeTest, AClearedNoticeOpensReadOnly) {
  auto& f = openClearance("240111");
  EXPECT_NE(f.txtClearDate->text(), "For clearing");
  // A cleared notice shows the bare stored code, whereas an open one shows the signed-in user as
  // code and name.
  EXPECT_EQ(f.txtClearedBy->text(), "1001");
  EXPECT_TRUE(f.txtClearRemarks->isReadOnly());
  EXPECT_FALSE(f.cmdSave->isEnabled());
  EXPECT_EQ(f.cmdIgnore->text(), "&Close");
  f.cmdIgnore->click();
  EXPECT_FALSE(f.IsLoaded());
  // The button now reads Close, yet the trail still records it as Ignore.
  EXPECT_TRUE(loginRemarks().contains("Click Ignore; "));
}

TEST_F(DischargeTest, AnAdmissionWithoutANoticeCannotBeCleared) {
  auto& f = openClearance("240104");
  // Without a notice the form loads with an empty admission number, and the disabled Save keeps a
  // clearance from being started.
  EXPECT_EQ(f.txtAdmNo->text(), "");
  EXPECT_FALSE(f.cmdSave->isEnabled());
}

TEST_F(DischargeTest, AFailedClearanceLeavesNothingWritten) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Declared outside the cases so that the override outlives the arranging lambda and is still
  // active when Save is clicked.
  std::unique_ptr<db::ProcedureOverride> failing;
  // The order matters: the second case changes the notice for good, so putting it first would
  // break the check that PAClearBy is null before the next case.
  const Case cases[] = {
      {"the user-update log fails",
       [&] {
         failing = std::make_unique<db::ProcedureOverride>(
             "BUILD_FILE", "spBuild_LogUserUpdate", [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("log is full"); });
       }},
      {"another workstation cleared it meanwhile",
       [] { exec("UPDATE STATION..tbNurseDischargeNotice SET PAClearDate = getdate(), PAClearBy = '9999' WHERE IdNum = '240107'"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& f = openClearance("240107");
    const QVariant before = notice("PAClearBy");
    // The arrangement follows the opening of the form, so the form still shows the notice as open
    // when Save is clicked.
    c.arrange();
    // Read again after the arrangement, since the second case has put 9999 there. A failed save
    // must leave that value, or the null of the first case, as it was.
    const QVariant clearedBy = notice("PAClearBy");
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Warning", ui::vbOK);
    f.cmdSave->click();
    // The form stays open after a failed save, and the user-update log has gained no row.
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(notice("PAClearBy"), clearedBy);
    EXPECT_EQ(updateLogRows("DISCHARGE NOTICE(CLEAR PATIENT) 240107"), 0);
    EXPECT_TRUE(before.isNull());
    // Removes the failing log procedure; otherwise the second case would fail for the first one's
    // reason.
    failing.reset();
    f.Unload();
  }
}

TEST_F(DischargeTest, TheMainWindowsRoadClearsAChosenNoticeAndStopsAtPendingRequests) {
  auto* window = static_cast<frmMainMenu*>(ui::formByName("frmMainMenu"));
  ASSERT_NE(window, nullptr);
  // The timer is started here so that finding it stopped inside the list proves that opening the
  // list stopped it.
  window->tmrMerlin->start();
  ui::script().expectModal("frmDischargeNotice", [&](ui::Form& f) {
    EXPECT_FALSE(window->tmrMerlin->isActive());
    EXPECT_FALSE(window->tmrNotice->isActive());
    auto& list = static_cast<frmDischargeNotice&>(f);
    choose(list, "240107");
    list.cmdSelect->click();
  });
  // Both windows are announced before the call because they open one after the other inside
  // Open_DischargeNotice: first the list, then the clearance form for the chosen admission.
  ui::script().expectModal("frmClearPatient", [](ui::Form& f) {
    auto& clearance = static_cast<frmClearPatient&>(f);
    EXPECT_EQ(clearance.txtAdmNo->text(), "240107");
    ui::script().expectMsgBox(kCleared, ui::AppTitle(), ui::vbOK, ui::vbInformation);
    clearance.cmdSave->click();
  });
  window->Open_DischargeNotice();
  EXPECT_FALSE(notice("PAClearDate").isNull());
  // The notice timer, stopped while the list was open, must be running again once the call
  // returns.
  EXPECT_TRUE(window->tmrNotice->isActive());

  // For the refused patient just the list is announced. The road has to end there although the
  // list still holds an admission number.
  ui::script().expectModal("frmDischargeNotice", [](ui::Form& f) {
    auto& list = static_cast<frmDischargeNotice&>(f);
    choose(list, "240102");
    ui::script().expectMsgBox(kPending, ui::AppTitle(), ui::vbOK, ui::vbInformation);
    list.cmdSelect->click();
  });
  window->Open_DischargeNotice();  // no clearance form follows
  EXPECT_TRUE(notice("PAClearDate", "240102").isNull());
}

}  // namespace
