// Start-up, sign-in and the lock screen on a fresh demo database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "core/clsCheckAccess.h"
#include "core/frmStandBy.h"
#include "core/globals.h"
#include "core/modMain.h"
#include "patients/clsCashPatientSearch.h"
#include "main_window/frmMainMenu.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "components/frmLogin.h"
#include "components/sivrane.h"
#include "components/patient_search.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"
#include "support/ward_supply_request.h"
#include "ward_requests/WardRequestEntry.h"

namespace {

class Startup : public testsupport::AppTest {
 protected:
  Startup() { startOnSetUp = false; }

  void execOnDatabase(const QString& sql) { testsupport::OwnerConnection(*openSecondConnection())->Execute(sql); }
  int loginRows() { return openSecondConnection()->Execute("select count(*) from Clinical_Area..tbKVD_UserLogin").Fields(0).Value().toInt(); }
};

TEST_F(Startup, FreshDatabaseFillsSettingsAndOpensTheLoginRow) {
  clk::setWorkstationNow(QDateTime(QDate(2026, 12, 10), QTime(7, 20, 15)));
  ASSERT_TRUE(start());

  EXPECT_EQ(gDeptCode, "PA");
  EXPECT_EQ(gDeptCode2, "PA");
  EXPECT_EQ(gLogAction, "LogIn:");
  EXPECT_EQ(gLoginDate, "12/10/2026 7:20:15 AM");
  EXPECT_EQ(gEmployeeCode, "1001");
  EXPECT_EQ(gCompany, "ST. AURELIA MEDICAL CENTER");
  EXPECT_EQ(gAddress, "1200 Rizal Avenue, Santa Cruz, Manila");
  EXPECT_EQ(gClientName, "KOV");
  EXPECT_EQ(gTinNo, "000-123-456-000");
  EXPECT_TRUE(gIsAllowWalkInEntry);
  EXPECT_FALSE(gServerDate.isEmpty());
  EXPECT_DOUBLE_EQ(gHolidayRate, 30.0);
  EXPECT_TRUE(gIsMarkup);
  EXPECT_TRUE(gIsAllowBonzi);
  EXPECT_FALSE(gIsAllowValidate);
  EXPECT_TRUE(gIsCommunicationButtonEnable);

  // one connection under three names, on the department's database
  ASSERT_TRUE(gConn);
  EXPECT_EQ(gConn, gLoginConn);
  EXPECT_EQ(gConn, gCurrentUser->sqlconnection());
  EXPECT_EQ(gConn->DefaultDatabase(), "CLINICAL_AREA");
  EXPECT_EQ(gConn->cursorLocation(), db::adUseClient);
  EXPECT_TRUE(gKeyPress && gPatient && gPatientSearch && gCodeSearch && gExamSearch && gDrug && gAdmission && gPatientMaster);
  EXPECT_EQ(gCodeSearch->CompanyName, gCompany);
  EXPECT_EQ(gExamSearch->RevenueID, "PA");

  // an empty login table gives the first row number 1
  db::Recordset row = gConn->Execute("select * from Clinical_Area..tbKVD_UserLogin");
  ASSERT_EQ(row.RecordCount(), 1);
  EXPECT_EQ(row["logsequence"].Value().toInt(), 1);
  EXPECT_EQ(row["EmployeeID"].Text(), "1001");
  EXPECT_EQ(row["LogAction"].Text(), "LogIn:");
  EXPECT_EQ(row["Remarks"].Text(), "");
  EXPECT_FALSE(row["Remarks"].IsNull());
  EXPECT_TRUE(row["LogOutDate"].IsNull());
  EXPECT_EQ(row["LogInDate"].Value().toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(7, 20, 15)));

  auto& main = ui::form<frmMainMenu>();
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.windowTitle(), frmMainMenu::VersionCaption());
  EXPECT_TRUE(main.windowTitle().startsWith("Kavdell. Version: "));
  EXPECT_EQ(main.lblUser->text(), "SANTOS, MARIA REYES");
}

TEST_F(Startup, CancelledSignInTouchesNothing) {
  expectSignIn("", "");
  EXPECT_FALSE(modMain::Main());
  EXPECT_FALSE(gConn);
  EXPECT_TRUE(gEmployeeCode.isEmpty());
  EXPECT_EQ(loginRows(), 0);
}

TEST_F(Startup, WrongPasswordAndInjectedUserIdAreRefused) {
  ui::script().expectModal("frmLogin", [](ui::Form& f) {
    auto* user = f.findChild<QLineEdit*>("txtUserID");
    auto* password = f.findChild<QLineEdit*>("txtPassword");
    auto* ok = f.findChild<QPushButton*>("cmdOK");
    for (const char* id : {"ADMIN", "X' OR '1'='1", "ADMIN'--"}) {
      ui::script().expectMsgBox("Invalid user ID or password.", "Sign In", ui::vbOK);
      user->setText(id);
      password->setText("wrong' OR '1'='1");
      ok->click();
      EXPECT_TRUE(f.isVisible()) << id;
      static_cast<frmLogin&>(f).tmrRetry_Timer();  // the wait after a refusal is over
    }
    f.findChild<QPushButton*>("cmdCancel")->click();
  });
  EXPECT_FALSE(modMain::Main());
  EXPECT_EQ(loginRows(), 0);
}

TEST_F(Startup, SettingsNullsAndMissingRows) {
  struct Case {
    const char* change;
    const char* message;  // empty: start-up succeeds
  };
  const Case cases[] = {
      {"update PATIENT_DATA..tbHospitalInfo set TinNo = NULL", ""},
      {"update PATIENT_DATA..tbHospitalInfo set Company = NULL",
       "The program cannot start: The setting Company of PATIENT_DATA..tbHospitalInfo is empty."},
      {"update PATIENT_DATA..tbHospitalInfo set ClientName = NULL",
       "The program cannot start: The setting ClientName of PATIENT_DATA..tbHospitalInfo is empty."},
      {"update Clinical_Area..tbHospitalInfo set HolidayRate = NULL",
       "The program cannot start: The setting HolidayRate of Clinical_area..tbHospitalInfo is empty."},
      {"update Clinical_Area..tbHospitalInfo set AllowUnrestrictedValidation = NULL",
       "The program cannot start: The setting AllowUnrestrictedValidation of Clinical_area..tbHospitalInfo is empty."},
      {"delete from Clinical_Area..tbHospitalInfo",
       "The program cannot start: The settings table Clinical_area..tbHospitalInfo has no row."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    ui::resetForms();
    ResetGlobals();
    freshDemoDatabase();
    execOnDatabase(c.change);
    expectSignIn("ADMIN", "admin");
    if (*c.message) ui::script().expectMsgBox(c.message, "Critical Error", ui::vbOK);
    const bool started = modMain::Main();
    EXPECT_EQ(started, *c.message == 0);
    if (started) {
      EXPECT_EQ(gTinNo, "");
    } else {
      EXPECT_FALSE(ui::form<frmMainMenu>().isVisible());
      EXPECT_EQ(loginRows(), 0);  // settings come before the login row
    }
  }
}

TEST_F(Startup, OnlyTheFirstSettingsRowCounts) {
  execOnDatabase("insert into PATIENT_DATA..tbHospitalInfo (Company, Address1, Title, MtsServerName, ClientName, IsAllowWalkInEntry) "
                 "values ('SECOND', 'x', 'x', 'x', 'ZANOK', 0)");
  ASSERT_TRUE(start());
  EXPECT_EQ(gCompany, "ST. AURELIA MEDICAL CENTER");
  EXPECT_EQ(gClientName, "KOV");
}

TEST_F(Startup, PatientSearchFailureClosesTheLoginRow) {
  clsPatientSearch::SimulateConnectFailure() = true;
  EXPECT_FALSE(start());
  auto conn = openSecondConnection();
  db::Recordset row = conn->Execute("select * from Clinical_Area..tbKVD_UserLogin");
  ASSERT_EQ(row.RecordCount(), 1);
  EXPECT_FALSE(row["LogOutDate"].IsNull());
  EXPECT_FALSE(ui::form<frmMainMenu>().isVisible());
  EXPECT_FALSE(gConn);
}

TEST_F(Startup, TwoSignInsNeverShareALoginRowNumber) {
  auto first = openSecondConnection();
  auto second = openSecondConnection();
  // both workstations computed the same next number before either wrote its row
  first->Execute("Clinical_Area..SP_KVD_UserLogin '1','1001', 'LogIn:', '12/10/2026 7:20:15 AM', ''");
  second->Execute("Clinical_Area..SP_KVD_UserLogin '1','1002', 'LogIn:', '12/10/2026 7:20:15 AM', ''");
  // an empty number (an empty table seen by the client) takes the next free one too
  second->Execute("Clinical_Area..SP_KVD_UserLogin '','1003', 'LogIn:', '12/10/2026 7:20:16 AM', ''");
  db::Recordset rows = first->Execute("select EmployeeID, logsequence from Clinical_Area..tbKVD_UserLogin order by logsequence");
  ASSERT_EQ(rows.RecordCount(), 3);
  QStringList seen;
  for (; !rows.Eof(); rows.MoveNext()) seen << rows["EmployeeID"].Text() + ":" + rows["logsequence"].Text();
  EXPECT_EQ(seen, QStringList({"1001:1", "1002:2", "1003:3"}));
}

TEST_F(Startup, DatesHandedToTheDatabaseDoNotDependOnTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  clk::setWorkstationNow(QDateTime(QDate(2026, 3, 4), QTime(19, 5, 6)));
  ASSERT_TRUE(start());
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(gLoginDate, "3/4/2026 7:05:06 PM");
  EXPECT_EQ(scalar("select LogInDate from Clinical_Area..tbKVD_UserLogin").toDateTime(),
            QDateTime(QDate(2026, 3, 4), QTime(19, 5, 6)));
}

// A window of the signed-in user with work not saved: closing it asks first, and logs its exit.
class UnsavedWork : public ui::Form {
 public:
  UnsavedWork() : ui::Form(QStringLiteral("frmUnsavedWork")) { setWindowTitle(QStringLiteral("Work Form")); }

 protected:
  void Form_Unload(bool& cancel) override {
    cancel = ui::MsgBox(QStringLiteral("Abandon current entry?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Message")) == ui::vbNo;
    if (!cancel) gLogFile().Update_LogFile(gEmployeeCode, QStringLiteral("Exit Work Form; "));
  }
};

class LockScreen : public testsupport::AppTest {
 protected:
  // Each login row: employee, action, login time, remarks, logout time.
  QStringList loginRows() {
    QStringList rows;
    for (db::Recordset rs = openSecondConnection()->Execute(
             "select EmployeeID, LogAction, LogInDate, Remarks, LogOutDate from Clinical_Area..tbKVD_UserLogin order by logsequence");
         !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const QVariant v = rs.Fields(i).Value();
        cells << (v.isNull() ? QStringLiteral("NULL") : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd hh:mm:ss") : rs.Fields(i).Text());
      }
      rows << cells.join('|');
    }
    return rows;
  }
  // Shows the lock screen; `attempts` runs inside it and must leave it unlocked or not.
  void lock(std::function<void(frmStandBy&)> attempts) {
    ui::script().expectModal("frmStandBy", [attempts](ui::Form& f) { attempts(static_cast<frmStandBy&>(f)); });
    ui::form<frmStandBy>().ShowModal();
  }
  // What another user signing in is asked while the department head's windows are open.
  static void expectTakeOverQuestion(const QString& windows, int answer) {
    ui::script().expectMsgBox("These windows of SANTOS, MARIA REYES are still open:\n\n" + windows +
                                  "\n\nSigning in as another user closes them, and what is not saved in them will be lost.\n\n"
                                  "Close them and sign in? No keeps the workstation locked, with the windows as they are.",
                              "Confirmation", answer, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
  }
};

TEST_F(LockScreen, SameUserUnlocksAndACancelledSignInKeepsItUp) {
  const db::ConnectionPtr conn = gConn;
  const auto firstUser = gCurrentUser;
  const QStringList rowsBefore = loginRows();
  UnsavedWork work;
  work.Show();
  lock([&](frmStandBy& screen) {
    // a cancelled sign-in: the screen stays, the signed-in component too
    expectSignIn("", "");
    screen.cmdOK->click();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(gCurrentUser, firstUser);
    EXPECT_TRUE(gCurrentUser->Connected());

    // the same user: unlocked, the work still open
    expectSignIn("ADMIN", "admin");
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  EXPECT_TRUE(work.IsLoaded());
  EXPECT_EQ(loginRows(), rowsBefore);  // the same login row goes on
  EXPECT_EQ(gConn, conn);
  EXPECT_EQ(gLoginConn, conn);
  EXPECT_EQ(gEmployeeCode, "1001");
  ASSERT_TRUE(gCurrentUser->Connected());
  EXPECT_NE(gCurrentUser->sqlconnection(), conn);  // reports now run on the new sign-in
  EXPECT_EQ(gCurrentUser->sqlconnection()->DefaultDatabase(), "CLINICAL_AREA");
  EXPECT_EQ(&CurrentUserConnection(), gCurrentUser->sqlconnection().get());
  EXPECT_TRUE(ui::form<frmMainMenu>().windowState() & Qt::WindowMaximized);
}

TEST_F(LockScreen, TheSameEmployeeCodeInAnotherDatabaseDoesNotUnlock) {
  // Another demo database knows employee 1001 too, under a password anyone can read.
  testsupport::TestDatabase otherDatabase(databasePath() + ".other.db", testsupport::TestDatabase::Contents::Demo);
  const QString other = otherDatabase.dataSource();
  const QString home = databasePath();
  const auto signInAt = [](const QString& path) {
    ui::script().expectModal("frmLogin", [path](ui::Form& f) {
      auto& login = static_cast<frmLogin&>(f);
      login.txtDatabase->setText(path);
      login.txtUserID->setText("ADMIN");
      login.txtPassword->setText("admin");
      login.cmdOK->click();
    });
  };
  const auto firstUser = gCurrentUser;
  lock([&](frmStandBy& screen) {
    signInAt(other);
    ui::script().expectMsgBox("This workstation works on another database. Sign in to that database to unlock it.", "Message", ui::vbOK);
    screen.cmdOK->click();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(gCurrentUser, firstUser);

    signInAt(home);
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  ASSERT_TRUE(gCurrentUser->Connected());
  if (testsupport::OnServer())
    EXPECT_EQ(gCurrentUser->sqlconnection()->DataSource(), home);
  else
    EXPECT_EQ(QFileInfo(gCurrentUser->sqlconnection()->DataSource()).canonicalFilePath(), QFileInfo(home).canonicalFilePath());
}

TEST_F(LockScreen, OnlyASuccessfulUnlockClosesIt) {
  lock([&](frmStandBy& screen) {
    // the window manager's close (the close box, Alt+F4)
    QCloseEvent close;
    QApplication::sendEvent(&screen, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(screen.close());
    QTest::keyClick(&screen, Qt::Key_Escape);
    screen.reject();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.IsLoaded());

    expectSignIn("ADMIN", "admin");
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  // locked again, it holds again
  lock([&](frmStandBy& screen) {
    EXPECT_FALSE(screen.close());
    expectSignIn("ADMIN", "admin");
    screen.cmdOK->click();
    EXPECT_FALSE(screen.isVisible());
  });
}

TEST_F(LockScreen, ARefusedAttemptLeavesTheUserTheRightsAndTheLogsAsTheyWere) {
  const auto firstUser = gCurrentUser;
  const db::ConnectionPtr userConn = gCurrentUser->sqlconnection();
  const auto logs = [this] {
    QStringList rows;
    for (const char* sql : {"select EmployeeID, Remarks, LogOutDate from Clinical_Area..tbKVD_UserLogin",
                            "select * from Clinical_Area..tbUserLogs"})
      for (db::Recordset rs = openSecondConnection()->Execute(sql); !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Fields(i).Text();
        rows << cells.join('|');
      }
    return rows;
  };
  const QStringList logsBefore = logs();
  UnsavedWork work;
  work.Show();
  const auto unchanged = [&] {
    EXPECT_EQ(gCurrentUser, firstUser);
    EXPECT_TRUE(gCurrentUser->Connected());
    EXPECT_EQ(gCurrentUser->sqlconnection(), userConn);
    EXPECT_EQ(gCurrentUser->employeecode(), "1001");
    EXPECT_EQ(&CurrentUserConnection(), userConn.get());
    // the department head's rights, not the therapist's
    EXPECT_TRUE(clsCheckAccess().WithRights(gCurrentUser->employeecode(), "1"));
    EXPECT_EQ(logs(), logsBefore);
  };
  lock([&](frmStandBy& screen) {
    ui::script().expectModal("frmLogin", [](ui::Form& f) {
      auto& login = static_cast<frmLogin&>(f);
      ui::script().expectMsgBox("Invalid user ID or password.", "Sign In", ui::vbOK);
      login.txtUserID->setText("ADMIN");
      login.txtPassword->setText("wrong");
      login.cmdOK->click();
      login.cmdCancel->click();
      login.tmrRetry_Timer();
    });
    screen.cmdOK->click();
    unchanged();

    // another user, while the first user keeps a window open
    expectSignIn("THERAPIST", "therapist");
    expectTakeOverQuestion("Work Form", ui::vbYes);
    ui::script().expectMsgBox("Abandon current entry?", "Message", ui::vbNo);
    screen.cmdOK->click();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(work.IsLoaded());
    unchanged();

    expectSignIn("ADMIN", "admin");
    screen.cmdOK->click();
  });
}

// Another user's sign-in takes the workstation over: the first user's work is closed as on
// quitting, the first login row closed and one opened for the new user, whose rights, logs and
// name go on from there.
TEST_F(LockScreen, AnotherUsersSignInTakesTheWorkstationOver) {
  const db::ConnectionPtr conn = gConn;
  const QDateTime unlockedAt(QDate(2026, 12, 10), QTime(15, 30, 5));
  clk::setServerNow(unlockedAt.addSecs(2));
  clk::setWorkstationNow(unlockedAt);
  gLogFile().Update_LogFile(gEmployeeCode, QStringLiteral("Lock Computer; "));
  UnsavedWork work;
  work.Show();
  lock([&](frmStandBy& screen) {
    expectSignIn("THERAPIST", "therapist");
    expectTakeOverQuestion("Work Form", ui::vbYes);
    ui::script().expectMsgBox("Abandon current entry?", "Message", ui::vbYes);
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  EXPECT_FALSE(work.IsLoaded());
  EXPECT_EQ(gEmployeeCode, "1002");
  ASSERT_TRUE(gCurrentUser->Connected());
  EXPECT_EQ(gCurrentUser->employeecode(), "1002");
  EXPECT_EQ(gCurrentUser->sqlconnection()->DefaultDatabase(), "CLINICAL_AREA");
  EXPECT_EQ(gConn, conn);  // the program goes on in the database it runs on
  EXPECT_EQ(gLoginConn, conn);
  EXPECT_EQ(gLoginDate, "12/10/2026 3:30:05 PM");
  auto& main = ui::form<frmMainMenu>();
  EXPECT_EQ(main.lblUser->text(), gCurrentUser->employeename());
  EXPECT_TRUE(main.lblUser->text().startsWith("D'ANGELO")) << main.lblUser->text().toStdString();
  // the therapist's rights (3, 6, 7, 9), not the department head's
  EXPECT_TRUE(clsCheckAccess().WithRights(gCurrentUser->employeecode(), "6"));
  EXPECT_FALSE(clsCheckAccess().WithRights(gCurrentUser->employeecode(), "1"));

  gLogFile().Update_LogFile(gEmployeeCode, QStringLiteral("Click Save; "));
  EXPECT_EQ(loginRows(), QStringList({"1001|LogIn:|" + scalar("select LogInDate from Clinical_Area..tbKVD_UserLogin where EmployeeID = '1001'")
                                                              .toDateTime().toString("yyyy-MM-dd hh:mm:ss") +
                                          "|Lock Computer; Exit Work Form; |2026-12-10 15:30:07",
                                      "1002|LogIn:|2026-12-10 15:30:05|Click Save; |NULL"}));

  // locked again and taken back, with no window open and so nothing asked: the therapist's row
  // closes in turn, the head's new row opens
  clk::setServerNow(unlockedAt.addSecs(60));
  lock([&](frmStandBy& screen) {
    expectSignIn("ADMIN", "admin");
    screen.cmdOK->click();
  });
  EXPECT_EQ(gEmployeeCode, "1001");
  const QStringList rows = loginRows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1], "1002|LogIn:|2026-12-10 15:30:05|Click Save; |2026-12-10 15:31:05");
  EXPECT_EQ(rows[2], "1001|LogIn:|2026-12-10 15:30:05||NULL");
  EXPECT_TRUE(clsCheckAccess().WithRights(gCurrentUser->employeecode(), "1"));
}

// The one who locked is away: before anything closes, another user's sign-in names the windows
// left open and says that their unsaved work will be lost. No leaves the workstation locked with
// the windows and what is typed in them as they were; Yes takes it over as before.
TEST_F(LockScreen, AnotherUserIsToldWhatClosesAndMayLeaveItLocked) {
  // A supply request of 240101 with a line typed and not saved: its screen asks nothing on closing.
  WardRequestEntry& supply = testsupport::EnterSupplyRequest();
  UnsavedWork work;
  work.Show();
  const auto entries = [&] {
    QStringList cells{supply.txtHospNum->text(), supply.txtIdNum->text()};
    for (int col : {WardRequestEntry::kCode, WardRequestEntry::kDescription, WardRequestEntry::kQuantity, WardRequestEntry::kAmount})
      cells << supply.mshflexEntry->TextMatrix(1, col);
    return cells;
  };
  const QStringList typed = entries();
  ASSERT_EQ(typed, QStringList({"100231", "240101", "20003", "NASAL CANNULA, ADULT", "1", "65"}));
  const QStringList rowsBefore = loginRows();
  const auto firstUser = gCurrentUser;

  lock([&](frmStandBy& screen) {
    expectSignIn("THERAPIST", "therapist");
    expectTakeOverQuestion("CSS Request Entry\nWork Form", ui::vbNo);
    screen.cmdOK->click();
    // back: still locked, in the first user's name, every window and entry as it was
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(gCurrentUser, firstUser);
    EXPECT_EQ(gEmployeeCode, "1001");
    EXPECT_TRUE(supply.isVisible());
    EXPECT_TRUE(work.isVisible());
    EXPECT_EQ(entries(), typed);
    EXPECT_EQ(loginRows(), rowsBefore);

    // on: the windows close (one with a question of its own asks it still), the therapist takes over
    expectSignIn("THERAPIST", "therapist");
    expectTakeOverQuestion("CSS Request Entry\nWork Form", ui::vbYes);
    ui::script().expectMsgBox("Abandon current entry?", "Message", ui::vbYes);
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  EXPECT_FALSE(supply.IsLoaded());
  EXPECT_FALSE(work.IsLoaded());
  EXPECT_EQ(gEmployeeCode, "1002");
  EXPECT_EQ(gCurrentUser->employeecode(), "1002");
  const QStringList rows = loginRows();
  ASSERT_EQ(rows.size(), rowsBefore.size() + 1);
  EXPECT_TRUE(rows.last().startsWith("1002|LogIn:|")) << rows.last().toStdString();
}

}  // namespace
