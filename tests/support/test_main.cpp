// The main of every test program: a QApplication (offscreen unless told otherwise), the ui
// script installed with GoogleTest failures as its hook, and after each test a check that the
// script was used up, then every form instance destroyed.
#include "hospital_db/password/credentials.h"
#include "platform/clock.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

class UiScriptListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ui::script().clear(); }
    // Runs before the result printer's OnTestEnd, so a failure here still marks the test.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ui::script().finish();
        ui::resetForms();
    }
};

// The offscreen platform says so for every window shown; nothing a test should read.
QtMessageHandler defaultHandler = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith("This plugin does not support"))
        defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The demo's rows of today are dated hours before now: in the small hours they would fall on
    // yesterday. The program's clocks then run six hours ahead, on the same date.
    if (QTime::currentTime() < QTime(6, 0)) clk::shiftClocks(6LL * 3600 * 1000);
    ui::script().install([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    // Every test signs in: passwords are hashed at the lowest cost the method allows.
    hospital_db::SetHashCost({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    ::testing::UnitTest::GetInstance()->listeners().Append(new UiScriptListener);
    const int result = RUN_ALL_TESTS();
    ui::resetForms();
    ui::script().uninstall();
    return result;
}
