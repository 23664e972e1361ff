// Signing in: which database file the program accepts, and who may sign in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/modMain.h"
#include "platform/components/current_user.h"
#include "platform/components/frmLogin.h"
#include "platform/db/connection.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace {

int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

class SignIn : public testsupport::AppTest {
 protected:
  SignIn() { startOnSetUp = false; }

  // Answers the sign-in dialog with a database file and a user, then cancels it once the
  // messages the test queued inside have come.
  static void signInAt(const QString& database, const QString& userId, const QString& password,
                       const std::function<void()>& expectInside) {
    ui::script().expectModal("frmLogin", [=](ui::Form& f) {
      auto& login = static_cast<frmLogin&>(f);
      expectInside();
      login.txtDatabase->setText(database);
      login.txtUserID->setText(userId);
      login.txtPassword->setText(password);
      login.cmdOK->click();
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
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

TEST_F(SignIn, DemoHospitalIsMadeOnlyAtTheProgramsOwnPlace) {
  const QString data = QFileInfo(databasePath()).absolutePath() + "/data";
  qunsetenv("KAVDELL_DATABASE");
  qputenv("XDG_DATA_HOME", data.toUtf8());
  const QString own = data + "/kavdell/hospital.db";
  ASSERT_EQ(clsCurrentUser::DefaultDatabasePath(), own);
  const mode_t previous = ::umask(022);
  const bool started = start();
  ::umask(previous);
  qunsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(started);
  EXPECT_EQ(gCurrentUser->sqlconnection()->DataSource(), own);
  EXPECT_EQ(modeOf(own), 0600);
  EXPECT_EQ(modeOf(own + "-wal"), 0600);
  EXPECT_EQ(modeOf(data + "/kavdell"), 0700);
}

TEST_F(SignIn, OtherFilesAreRefusedAtTheDialogWithNothingWritten) {
  const QString dir = QFileInfo(databasePath()).absolutePath();
  const QString foreign = dir + "/accounts.db";
  db::Connection::OpenFile(foreign)->ExecEngine("PRAGMA application_id = 0");  // made by another program
  const QString empty = dir + "/empty.db";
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
  db::Connection::setDefaultBusyTimeout(20);
  // another workstation is in the middle of a save
  db::ConnectionPtr other = openSecondConnection();
  other->BeginTrans();
  other->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET Title = Title");
  signInAt(databasePath(), "ADMIN", "admin", [] {
    ui::script().expectMsgBox("The database is busy; another workstation is saving. Try again.", ui::AppTitle(), ui::vbOK,
                              ui::vbCritical);
  });
  EXPECT_FALSE(modMain::Main());
  db::Connection::setDefaultBusyTimeout(wait);
  other->RollbackTrans();
  EXPECT_FALSE(gConn);
  EXPECT_EQ(scalar("select count(*) from Clinical_Area..tbKVD_UserLogin").toInt(), 0);
}

}  // namespace
