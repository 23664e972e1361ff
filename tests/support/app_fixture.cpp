#include "support/app_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/modMain.h"
#include "platform/clock.h"
#include "platform/components/current_user.h"
#include "platform/components/frmLogin.h"
#include "platform/components/patient_search.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

namespace testsupport {

namespace {
// The demo database is built once per test program and copied for each test: seeding is the
// slow part of a fresh database.
QString templateDatabase() {
  static QTemporaryDir dir;
  static QString path;
  if (path.isEmpty()) {
    path = dir.filePath(QStringLiteral("template.db"));
    clsCurrentUser::EnsureDatabase(path);
    auto conn = db::Connection::OpenFile(path);
    conn->ExecEngine(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    conn->ExecEngine(QStringLiteral("PRAGMA journal_mode=DELETE"));
  }
  return path;
}
}  // namespace

void AppTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  ASSERT_TRUE(QFile::copy(templateDatabase(), databasePath()));
  qputenv("KAVDELL_DATABASE", databasePath().toUtf8());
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
}

void AppTest::expectSignIn(const QString& userId, const QString& password) {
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

QString AppTest::databasePath() const { return dir_.filePath(QStringLiteral("hospital.db")); }

db::ConnectionPtr AppTest::openSecondConnection() const { return db::Connection::OpenFile(databasePath()); }

QVariant AppTest::scalar(const QString& sql) const {
  db::Recordset rs = gConn ? gConn->Execute(sql) : openSecondConnection()->Execute(sql);
  if (!rs.IsOpen() || rs.Eof()) return QVariant();
  return rs.Fields(0).Value();
}

}  // namespace testsupport
