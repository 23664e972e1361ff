// The test script: answers message boxes, input boxes, file dialogs and modal showings in order.
// Inert in the program; a test main installs it with a failure hook (see tests/support).
//
//   ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
//   ui::script().expectModal("frmDateEntry", [](ui::Form& f) {
//       auto& d = static_cast<frmDateEntry&>(f);
//       d.txtFrom->setText("01/01/2024");
//       d.cmdOK->click();                    // must unload or hide the form
//   });
//   form.cmdSave->click();
//
// Interactions are answered strictly in order. Expectations added inside a modal callback are
// answered first, before what was queued outside it, and must all be used by the time the
// callback returns. Whatever is unexpected or does not match is reported through the failure
// hook: a message box then gets its default button, an input box or file dialog is cancelled,
// a modal form is unloaded. finish() reports what was expected but never came.
#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace ui {

class Form;

// A message box as it was shown; `title` is the one on screen (AppTitle() for an empty one).
struct ShownMessage {
    QString text;
    QString title;
    int style = 0;
};

inline constexpr int AnyStyle = -1;

class Script {
public:
    using FailureHook = std::function<void(const QString& what)>;

    // Activates the script (emptied); from now on the seams consult it instead of showing windows.
    void install(FailureHook hook);
    void uninstall();
    bool isActive() const { return m_active; }
    // Swaps the failure hook (tests of the script itself collect failures this way).
    FailureHook setFailureHook(FailureHook hook);

    // Text and title are compared exactly; `style` too when given (buttons, icon, default).
    void expectMsgBox(const QString& text, const QString& title, int answer, int style = AnyStyle);
    // For texts that end in something a test cannot know (an error description, a time).
    void expectMsgBoxPrefix(const QString& textPrefix, const QString& title, int answer);
    // `answer` "" stands for Cancel.
    void expectInput(const QString& prompt, const QString& answer);
    // `path` "" stands for Cancel; `vbFilter`, when given, is compared with the filter shown.
    void expectSaveFile(const QString& path, const QString& vbFilter = QString());
    void expectOpenFile(const QString& path, const QString& vbFilter = QString());
    // The form arrives loaded and shown; the callback must leave it unloaded or hidden.
    void expectModal(const QString& formName, std::function<void(Form&)> callback);

    // Every message box shown since the last clear(), in order.
    const QList<ShownMessage>& messages() const { return m_messages; }
    // Expectations not yet used.
    int pending() const;
    // Reports every expectation not yet used, then clears.
    void finish();
    // Forgets expectations and the record of messages, without reporting.
    void clear();

    // Called by the seams in msgbox.cpp and form.cpp.
    int answerMsgBox(const QString& text, const QString& shownTitle, int style);
    QString answerInput(const QString& prompt, const QString& shownTitle);
    QString answerFile(bool save, const QString& title, const QString& vbFilter);
    void runModal(Form& form);

private:
    enum class Kind { MsgBox, Input, SaveFile, OpenFile, Modal };
    struct Step {
        Kind kind;
        QString text;    // message text or prefix, prompt, form name
        QString title;   // message title; file filter
        QString answer;  // input text, file path
        int button = 0;
        int style = AnyStyle;
        bool prefix = false;
        std::function<void(Form&)> callback;
    };
    using Queue = std::deque<Step>;

    void add(Step step);
    Queue* nextQueue();
    void fail(const QString& what) const;
    QString expectedText() const;
    static QString describe(const Step& step);

    bool m_active = false;
    FailureHook m_hook;
    // One queue for the test, one more for each modal callback running.
    std::vector<Queue> m_queues{1};
    QList<ShownMessage> m_messages;
};

Script& script();

}  // namespace ui
