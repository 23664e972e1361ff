// Helpers for tests that drive forms through the ui script.
//
//   testsupport::ScriptFailures failures;        // failures collected instead of failing the test
//   ui::MsgBox("Oops");
//   EXPECT_THAT(failures.list, ...);
//
//   { testsupport::RealDialogs real; ... }       // the seams show real dialogs (exec) for a while
//
//   auto* box = testsupport::control<QLineEdit>(form, "txtSearch");  ASSERT_TRUE(box);
#pragma once

#include "platform/ui/script.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Collects the script's failures for its lifetime, for tests of the script itself.
class ScriptFailures {
public:
    ScriptFailures()
    {
        m_previous = ui::script().setFailureHook([this](const QString& what) { list << what; });
    }
    ~ScriptFailures() { ui::script().setFailureHook(m_previous); }
    ScriptFailures(const ScriptFailures&) = delete;
    ScriptFailures& operator=(const ScriptFailures&) = delete;

    QStringList list;

private:
    ui::Script::FailureHook m_previous;
};

// Switches the script off for its lifetime: modal showings run exec() and message boxes show.
// Only for tests that end every dialog themselves (a zero timer that closes it). Whatever the
// script held is dropped: use it before queuing expectations.
class RealDialogs {
public:
    RealDialogs() : m_hook(ui::script().setFailureHook(nullptr)) { ui::script().uninstall(); }
    ~RealDialogs() { ui::script().install(m_hook); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    ui::Script::FailureHook m_hook;
};

// The control named `name` inside `parent`, or nullptr with a failure saying what was missing.
template <class T>
T* control(const QWidget& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << parent.objectName().toStdString() << " has no " << name.toStdString()
                      << " of the type asked for";
    return found;
}

}  // namespace testsupport
