// The first start after a change of the file's format: the workstation that brings the file up to
// date shows how far it is, and another workstation that signs in meanwhile is told why it cannot.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include "core/modMain.h"
#include "components/frmFormatStep.h"
#include "components/frmLogin.h"
#include "platform/db/connection.h"
#include "platform/db/database_file.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"
#include "support/worker_process.h"

namespace {

constexpr char kFormatStepDatabaseVar[] = "KAVDELL_FORMAT_STEP_DATABASE";

// The other workstation, in a process of its own, on the file the test hands it.
class FormatStepStation : public testsupport::AppTest {
 protected:
  FormatStepStation() { startOnSetUp = false; }
  void SetUp() override {
    sharedDatabase = qEnvironmentVariable(kFormatStepDatabaseVar);
    if (sharedDatabase.isEmpty()) GTEST_SKIP() << "a workstation of FormatStep.FirstSignIn…, started by it";
    AppTest::SetUp();
  }
};

TEST_F(FormatStepStation, DISABLED_SignInWhileTheFileIsBroughtUpToDate) {
  db::Connection::setDefaultBusyTimeout(20);
  ui::script().expectModal("frmLogin", [](ui::Form& f) {
    auto& login = static_cast<frmLogin&>(f);
    ui::script().expectMsgBox(db::FormatStepUnderWayText(), ui::AppTitle(), ui::vbOK, ui::vbCritical);
    login.txtUserID->setText("CLERK");
    login.txtPassword->setText("clerk");
    login.cmdOK->click();
    login.cmdCancel->click();
  });
  EXPECT_FALSE(modMain::Main());
}

// The words of the step as the screen got them: the label's text at each of its paints.
class PaintedWords : public QObject {
 public:
  QStringList words;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && event->type() == QEvent::Paint && (words.isEmpty() || words.last() != label->text())) words << label->text();
    return false;
  }
};

class FormatStep : public testsupport::AppTest {
 protected:
  FormatStep() { startOnSetUp = false; }
};

// The first sign-in on a file of format 2 shows the window from the step's first word to its end,
// the step and index counting up to the whole, each new word painted at once; another workstation
// that signs in meanwhile is told that the file is being brought up to date. The window is gone
// when the main window comes.
TEST_F(FormatStep, FirstSignInShowsHowFarTheStepIsAndOthersAreTold) {
  if (testsupport::OnServer()) GTEST_SKIP() << "a server has no file format";
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(databasePath()).constData(), &h), SQLITE_OK);
  const QByteArray marks = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = 2").arg(db::kEarlierApplicationId).toUtf8();
  EXPECT_EQ(sqlite3_exec(h, marks.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);

  auto& window = ui::form<frmFormatStep>();
  QStringList seen;
  QString otherStation = QStringLiteral("not started");
  const auto watch = QObject::connect(window.prgStep, &QProgressBar::valueChanged, [&] {
    seen << QStringLiteral("%1|%2|%3").arg(window.isVisible() ? "shown" : "hidden", window.lblStep->text(), QString::number(window.prgStep->value()));
    if (otherStation != QLatin1String("not started")) return;
    auto other = testsupport::StartWorker(QStringLiteral("FormatStepStation.DISABLED_SignInWhileTheFileIsBroughtUpToDate"),
                                          {{QString::fromLatin1(kFormatStepDatabaseVar), databasePath()}});
    otherStation = testsupport::WorkerFailure(*other);
  });
  PaintedWords painted;
  window.lblStep->installEventFilter(&painted);
  const bool started = start();
  window.lblStep->removeEventFilter(&painted);
  QObject::disconnect(watch);
  ASSERT_TRUE(started);
  EXPECT_EQ(otherStation, "");
  ASSERT_GE(seen.size(), 2);
  EXPECT_EQ(seen.first(), "shown|Checking the order of the indexes|0");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^shown\\|Checking the order of the indexes: index (\\d+) of \\1\\|100$")).match(seen.last()).hasMatch())
      << seen.last().toStdString();
  // every new word reaches the screen at once, the last one too, though the commit follows it
  ASSERT_FALSE(painted.words.isEmpty());
  EXPECT_EQ(painted.words.first(), "Checking the order of the indexes");
  EXPECT_EQ(painted.words.last(), "Writing the file");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbKVD_UserLogin")).toInt(), 1);
}

}  // namespace
