/*
 * Runs the program inside a test by pointing KAVDELL_DATABASE at a database, queueing an answer to
 * the sign-in dialog and calling the program's own start-up. Set-up picks a new demo database or
 * the shared one, and tear-down undoes the process-wide state. A restart drops forms and globals
 * but keeps the database and the variable.
 */
#include "support/app_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/modMain.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "components/frmLogin.h"
#include "components/patient_search.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

namespace testsupport {

void AppTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  if (sharedDatabase.isEmpty()) {
    freshDemoDatabase();
  } else {
    qputenv("KAVDELL_DATABASE", sharedDatabase.toUtf8());
  }
  if (startOnSetUp) {
    ASSERT_TRUE(start());
  }
}

void AppTest::TearDown() {
  ui::resetForms();
  ResetGlobals();
  clk::resetClocks();
  clsPatientSearch::SimulateConnectFailure() = false;
  qunsetenv("KAVDELL_DATABASE");
  // Goes last, after the forms and globals that may still use the database.
  database_.reset();
}

void AppTest::expectSignIn(const QString& userId, const QString& password) {
  // The lambda runs only when the dialog opens, after this function has returned, so it captures
  // the strings by value.
  ui::script().expectModal(QStringLiteral("frmLogin"), [userId, password](ui::Form& f) {
    auto& login = static_cast<frmLogin&>(f);
    if (userId.isEmpty()) {
      login.cmdCancel->click();
      return;
    }
    login.txtUserID->setText(userId);
    login.txtPassword->setText(password);
    login.cmdOK->click();
  });
}

bool AppTest::start(const DemoUser& user) {
  expectSignIn(QString::fromLatin1(user.userId), QString::fromLatin1(user.password));
  return modMain::Main();
}

bool AppTest::restart(const DemoUser& user) {
  ui::resetForms();
  ResetGlobals();
  return start(user);
}

void AppTest::freshDemoDatabase() {
  const QString file = dir_.filePath(QStringLiteral("hospital.db"));
  database_.reset();
  // SQLite's -wal and -shm companions must go too, or an old log could be matched with the new
  // file.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
  database_ = std::make_unique<TestDatabase>(file, TestDatabase::Contents::Demo);
  qputenv("KAVDELL_DATABASE", databasePath().toUtf8());
}

QString AppTest::databasePath() const { return database_ ? database_->dataSource() : sharedDatabase; }

db::ConnectionPtr AppTest::openSecondConnection() const {
  if (database_) return database_->open();
  // "://" marks a server URI; a path such as C:/data/hospital.db has only ":/" and opens as a
  // file.
  if (sharedDatabase.contains(QLatin1String("://"))) return db::Connection::Open(sharedDatabase);
  return db::Connection::OpenFile(sharedDatabase);
}

QVariant AppTest::scalar(const QString& sql) const {
  // With startOnSetUp false gConn can be null, so the query then gets its own connection.
  db::Recordset rs = gConn ? gConn->Execute(sql) : openSecondConnection()->Execute(sql);
  if (!rs.IsOpen() || rs.Eof()) return QVariant();
  return rs.Fields(0).Value();
}

}  // namespace testsupport
