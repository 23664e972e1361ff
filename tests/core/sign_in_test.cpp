// Signing in: which database file the program accepts, and who may sign in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "core/modMain.h"
#include "hospital_db/password/credentials.h"
#include "components/current_user.h"
#include "components/frmLogin.h"
#include "platform/db/connection.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

// Gives the permission bits of a file or directory, or -1 when stat fails, so a path that does not
// exist can never match an expected mode such as 0600.
int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// Each test starts the program itself, by modMain::Main or start(), after it has set up the
// environment and queued what the dialog is to do.
class SignIn : public testsupport::AppTest {
 protected:
  // Set in the constructor because gtest runs SetUp only after it.
  SignIn() { startOnSetUp = false; }

  // Answers the sign-in dialog with a database file and a user, then cancels it once the
  // messages the test queued inside have come.
  static void signInAt(const QString& database, const QString& userId, const QString& password,
                       const std::function<void()>& expectInside) {
    // Captured by value: the handler runs when Main opens the dialog, after signInAt has returned.
    // What expectInside itself refers to belongs to the test and must live until Main is back.
    ui::script().expectModal("frmLogin", [=](ui::Form& f) {
      auto& login = static_cast<frmLogin&>(f);
      // The message is queued from inside the open dialog, just before the click that raises it.
      expectInside();
      login.txtDatabase->setText(database);
      login.txtUserID->setText(userId);
      login.txtPassword->setText(password);
      login.cmdOK->click();
      // A refusal leaves the dialog open; only the cancel that follows lets Main return, with
      // false.
      EXPECT_TRUE(login.isVisible());
      login.cmdCancel->click();
    });
  }
};

TEST_F(SignIn, NamedDatabaseThatIsMissingIsAnErrorNotANewHospital) {
  const QString missing = QFileInfo(databasePath()).absolutePath() + "/share/hospital.db";
  qputenv("KAVDELL_DATABASE", missing.toUtf8());
  signInAt(missing, "ADMIN", "admin", [&] {
    ui::script().expectMsgBox("The database file " + missing + " does not exist.", "Sign In", ui::vbOK);
  });
  EXPECT_FALSE(modMain::Main());
  EXPECT_FALSE(QFileInfo::exists(missing));
  // The missing share directory must not be made on the way either.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

TEST_F(SignIn, DemoHospitalIsMadeOnlyAtTheProgramsOwnPlace) {
  const QString data = QFileInfo(databasePath()).absolutePath() + "/data";
  qunsetenv("KAVDELL_DATABASE");
  qputenv("XDG_DATA_HOME", data.toUtf8());
  const QString own = data + "/kavdell/hospital.db";
  ASSERT_EQ(clsCurrentUser::DefaultDatabasePath(), own);
  // With this umask a plain create would give at most 0644 for files and 0755 for directories, so
  // the 0600 and 0700 expected below do not come from the environment. The umask belongs to the
  // whole process and is put back straight after the start.
  const mode_t previous = ::umask(022);
  // The result is kept and asserted only later, since a failing ASSERT leaves the test at once and
  // would skip restoring the umask and XDG_DATA_HOME.
  const bool started = start();
  ::umask(previous);
  qunsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(started);
  EXPECT_EQ(gCurrentUser->sqlconnection()->DataSource(), own);
  EXPECT_EQ(modeOf(own), 0600);
  // SQLite's write-ahead log holds copies of database pages, so it needs the same mode as the
  // database.
  EXPECT_EQ(modeOf(own + "-wal"), 0600);
  EXPECT_EQ(modeOf(data + "/kavdell"), 0700);
}

TEST_F(SignIn, OtherFilesAreRefusedAtTheDialogWithNothingWritten) {
  const QString dir = QFileInfo(databasePath()).absolutePath();
  const QString foreign = dir + "/accounts.db";
  // 0 is what SQLite reports for a file whose application_id was never set.
  db::Connection::OpenFile(foreign)->ExecEngine("PRAGMA application_id = 0");  // made by another program
  const QString empty = dir + "/empty.db";
  // Opening for writing is enough to create the file with zero bytes; the temporary QFile closes
  // it again.
  QFile(empty).open(QIODevice::WriteOnly);
  const struct {
    QString file, message;
  } cases[] = {{foreign, "The file " + foreign + " is not a Kavdell hospital database."},
               {empty, "The database file " + empty + " is empty."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QFile f(c.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed so that the same QFile can be opened again after the refusal and read from its start.
    f.close();
    signInAt(c.file, "ADMIN", "admin", [&] { ui::script().expectMsgBox(c.message, ui::AppTitle(), ui::vbOK, ui::vbCritical); });
    EXPECT_FALSE(modMain::Main());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(gConn);
  }
}

TEST_F(SignIn, LockedDatabaseShowsTheMessageAndTheProgramEndsCleanly) {
  const int wait = db::Connection::defaultBusyTimeout();
  // A short wait, so that the blocked attempt gives up soon; the old value is put back once Main
  // has returned.
  db::Connection::setDefaultBusyTimeout(20);
  // another workstation is in the middle of a save
  db::ConnectionPtr other = openSecondConnection();
  other->BeginTrans();
  // Sets the column to itself: no value changes, but the open transaction now holds the write lock
  // until the rollback below.
  other->Execute("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = ChargeSlip");
  if (testsupport::OnServer()) {
    // The server lets a workstation read while another saves: the sign-in goes through, and the
    // session's first save, its login row, meets the other save and the program ends, saying that
    // the sign-in could not be made (the other save, under way, is named by no one).
    ui::script().expectModal("frmLogin", [&](ui::Form& f) {
      // signInAt does not fit here, as it expects the dialog to stay open after OK and then
      // cancels it.
      auto& login = static_cast<frmLogin&>(f);
      login.txtDatabase->setText(databasePath());
      login.txtUserID->setText("ADMIN");
      login.txtPassword->setText("admin");
      login.cmdOK->click();
    });
    ui::script().expectMsgBox("The program cannot start: The database is busy: the sign-in could not be made. Try again.",
                              "Critical Error", ui::vbOK, ui::vbCritical);
  } else {
    signInAt(databasePath(), "ADMIN", "admin", [] {
      ui::script().expectMsgBox("The database is busy; another workstation is saving. Try again.", ui::AppTitle(), ui::vbOK,
                                ui::vbCritical);
    });
  }
  EXPECT_FALSE(modMain::Main());
  db::Connection::setDefaultBusyTimeout(wait);
  other->RollbackTrans();
  EXPECT_FALSE(gConn);
  // The failed sign-in must leave no login row behind, whichever way it failed.
  EXPECT_EQ(scalar("select count(*) from Clinical_Area..tbKVD_UserLogin").toInt(), 0);
}

TEST_F(SignIn, PasswordsAreStoredAsArgon2idStrings) {
  const QString stored = scalar("SELECT PasswordHash FROM Password..tbPasswordMaster WHERE UserID = 'ADMIN'").toString();
  EXPECT_TRUE(stored.startsWith("$argon2id$v=19$")) << stored.toStdString();
  EXPECT_TRUE(hospital_db::VerifySecret(stored, "admin"));
  EXPECT_FALSE(hospital_db::VerifySecret(stored, "Admin"));
  EXPECT_FALSE(hospital_db::VerifySecret(stored, ""));
  // each string has a salt of its own
  const QString first = hospital_db::HashSecret("therapist");
  const QString second = hospital_db::HashSecret("therapist");
  // The same password gives two different strings, so stored strings cannot be compared for
  // equality; VerifySecret has to check them.
  EXPECT_NE(first, second);
  EXPECT_TRUE(hospital_db::VerifySecret(first, "therapist"));
  EXPECT_TRUE(hospital_db::VerifySecret(second, "therapist"));
  // the program's own cost (the tests run at the lowest)
  const hospital_db::HashCost testCost{1, 8192};
  hospital_db::SetHashCost(hospital_db::DefaultHashCost());
  const QString program = hospital_db::HashSecret("therapist");
  // Put back before the expectation, so that later hashing stays cheap whatever its outcome.
  hospital_db::SetHashCost(testCost);
  // In this format m is the memory in KiB (65536 is 64 MiB), t the passes and p the lanes.
  EXPECT_TRUE(program.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << program.toStdString();
}

TEST_F(SignIn, UserWithoutAccessToTheDepartmentIsRefused) {
  struct Case {
    const char* userId;
    const char* password;
    const char* employee;
  };
  // the clerk has no other department; the therapist keeps a station department (29) of the gates
  for (const Case& c : {Case{"CLERK", "clerk", "1003"}, Case{"THERAPIST", "therapist", "1002"}}) {
    SCOPED_TRACE(c.userId);
    // The change goes through a second connection because gConn is not open before a sign-in.
    testsupport::OwnerConnection(*openSecondConnection())->Execute(
        QStringLiteral("DELETE FROM STATION..tbUserDepartmentAccess WHERE EmployeeID = '%1' AND DepartmentID = 'PA'").arg(c.employee));
    // The next attempt gets a new dialog rather than the one the previous user was refused in.
    ui::resetForms();
    signInAt(databasePath(), c.userId, c.password,
             [] { ui::script().expectMsgBox("You have no access to the department PA.", "Sign In", ui::vbOK); });
    EXPECT_FALSE(modMain::Main());
    EXPECT_FALSE(gConn);
    EXPECT_EQ(scalar("select count(*) from Clinical_Area..tbKVD_UserLogin").toInt(), 0);
  }
  // the department head still signs in
  ui::resetForms();
  EXPECT_TRUE(start());
}

TEST_F(SignIn, EachRefusalMakesTheDialogWaitLongerBeforeTheNextAttempt) {
  ui::script().expectModal("frmLogin", [](ui::Form& f) {
    auto& login = static_cast<frmLogin&>(f);
    login.txtUserID->setText("ADMIN");
    // The wait in milliseconds doubles with each refusal and stops growing at 4000, which the
    // repeated last value checks.
    for (const int wait : {1000, 2000, 4000, 4000}) {
      SCOPED_TRACE(wait);
      ui::script().expectMsgBox("Invalid user ID or password.", "Sign In", ui::vbOK);
      login.txtPassword->setText("guess");
      login.cmdOK->click();
      EXPECT_TRUE(login.tmrRetry->isActive());
      EXPECT_EQ(login.tmrRetry->interval(), wait);
      // while it waits, not even the right password is taken
      login.txtPassword->setText("admin");
      // No message is queued for these two tries: an attempt that was taken would close the
      // dialog, and the check below would fail.
      login.cmdOK->click();
      QTest::keyClick(login.txtPassword, Qt::Key_Return);
      EXPECT_TRUE(login.isVisible());
      // Called directly to end the wait without spending the real seconds; the next pass can then
      // be refused anew.
      login.tmrRetry_Timer();
    }
    // leaving the dialog and coming back does not cut the wait short
    ui::script().expectMsgBox("Invalid user ID or password.", "Sign In", ui::vbOK);
    login.txtPassword->setText("guess");
    login.cmdOK->click();
    // Cancelled while the fifth refusal's wait is still running, which the second Main below must
    // find in force.
    login.cmdCancel->click();
  });
  EXPECT_FALSE(modMain::Main());
  ui::script().expectModal("frmLogin", [](ui::Form& f) {
    auto& login = static_cast<frmLogin&>(f);
    login.txtUserID->setText("ADMIN");
    login.txtPassword->setText("admin");
    // The right password, yet ignored because of the wait left from the first run; the same click
    // succeeds once the timer has fired.
    login.cmdOK->click();
    EXPECT_TRUE(login.isVisible());
    login.tmrRetry_Timer();
    login.cmdOK->click();
  });
  // Clears what the first run left in the globals; the forms are not reset, as that would give a
  // new dialog without the wait.
  ResetGlobals();
  EXPECT_TRUE(modMain::Main());
  EXPECT_EQ(gEmployeeCode, "1001");
}

}  // namespace
