/*
 * Plays the user's part in tests: expectations are queued as steps, and each dialog or modal
 * showing takes the front step if it matches. The queues form a stack, with a new level for the
 * time of each modal callback, and both adding and answering start at the newest level. A mismatch
 * goes to the failure hook and leaves the step where it is, so it is still the next one expected.
 * install() comes before the expectations, because it empties the queues.
 */
#include "platform/ui/script.h"

#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"

#include <QDebug>

namespace ui {

Script& script()
{
    static Script instance;
    return instance;
}

void Script::install(FailureHook hook)
{
    m_hook = std::move(hook);
    m_active = true;
    clear();
}

void Script::uninstall()
{
    clear();
    m_active = false;
    m_hook = nullptr;
}

Script::FailureHook Script::setFailureHook(FailureHook hook)
{
    // After the swap `hook` holds the former hook, which the caller can put back later.
    std::swap(hook, m_hook);
    return hook;
}

void Script::expectMsgBox(const QString& text, const QString& title, int answer, int style)
{
    add({Kind::MsgBox, text, title, {}, answer, style, false, {}});
}

void Script::expectMsgBoxPrefix(const QString& textPrefix, const QString& title, int answer)
{
    add({Kind::MsgBox, textPrefix, title, {}, answer, AnyStyle, true, {}});
}

void Script::expectInput(const QString& prompt, const QString& answer)
{
    add({Kind::Input, prompt, {}, answer, 0, AnyStyle, false, {}});
}

void Script::expectSaveFile(const QString& path, const QString& vbFilter)
{
    // A file step keeps its filter in the title field and its path in the answer field; answerFile
    // reads them back from there.
    add({Kind::SaveFile, {}, vbFilter, path, 0, AnyStyle, false, {}});
}

void Script::expectOpenFile(const QString& path, const QString& vbFilter)
{
    add({Kind::OpenFile, {}, vbFilter, path, 0, AnyStyle, false, {}});
}

void Script::expectModal(const QString& formName, std::function<void(Form&)> callback)
{
    add({Kind::Modal, formName, {}, {}, 0, AnyStyle, false, std::move(callback)});
}

int Script::pending() const
{
    int count = 0;
    for (const Queue& queue : m_queues)
        count += int(queue.size());
    return count;
}

void Script::finish()
{
    for (const Queue& queue : m_queues)
        for (const Step& step : queue)
            fail("Expected but never shown: " + describe(step));
    clear();
}

void Script::clear()
{
    // One empty queue has to remain at all times, because add() writes to m_queues.back().
    m_queues.assign(1, Queue());
    m_messages.clear();
}

void Script::add(Step step)
{
    m_queues.back().push_back(std::move(step));
}

Script::Queue* Script::nextQueue()
{
    // The newest level that still has steps answers; once a callback's own steps are used up, the
    // search goes on to the levels outside it.
    for (auto it = m_queues.rbegin(); it != m_queues.rend(); ++it)
        if (!it->empty())
            return &*it;
    return nullptr;
}

void Script::fail(const QString& what) const
{
    if (m_hook)
        m_hook(what);
    else
        qWarning().noquote() << "ui::Script:" << what;
}

QString Script::expectedText() const
{
    for (auto it = m_queues.rbegin(); it != m_queues.rend(); ++it)
        if (!it->empty())
            return "the script expected " + describe(it->front());
    return "the script expected nothing more";
}

QString Script::describe(const Step& step)
{
    switch (step.kind) {
    case Kind::MsgBox:
        return QString("message box %1\"%2\" titled \"%3\"")
            .arg(step.prefix ? "starting " : "", step.text, step.title);
    case Kind::Input:
        return QString("input box \"%1\"").arg(step.text);
    case Kind::SaveFile:
        return "save-file dialog";
    case Kind::OpenFile:
        return "open-file dialog";
    case Kind::Modal:
        return "modal showing of " + step.text;
    }
    return {};
}

int Script::answerMsgBox(const QString& text, const QString& shownTitle, int style)
{
    // The message is recorded before it is matched, so messages() also lists the unexpected ones.
    m_messages.append({text, shownTitle, style});
    const int fallback = MsgBoxDefaultAnswer(style);
    Queue* queue = nextQueue();
    const bool matches = queue && queue->front().kind == Kind::MsgBox
        && queue->front().title == shownTitle
        && (queue->front().prefix ? text.startsWith(queue->front().text) : text == queue->front().text);
    if (!matches) {
        fail(QString("Unexpected message box \"%1\" titled \"%2\"; %3")
                 .arg(text, shownTitle, expectedText()));
        return fallback;
    }
    // The step is copied because pop_front() destroys the one in the queue.
    const Step step = queue->front();
    queue->pop_front();
    // A wrong style is only reported: the step counts as used and its answer still applies if the
    // box has that button.
    if (step.style != AnyStyle && step.style != style)
        fail(QString("Message box \"%1\" came with style %2, the script expected style %3")
                 .arg(text, QString::number(style), QString::number(step.style)));
    if (!MsgBoxButtons(style).contains(step.button)) {
        fail(QString("The script answers %1 to message box \"%2\", which has no such button (style %3)")
                 .arg(QString::number(step.button), text, QString::number(style)));
        return fallback;
    }
    return step.button;
}

QString Script::answerInput(const QString& prompt, const QString& shownTitle)
{
    Queue* queue = nextQueue();
    if (!queue || queue->front().kind != Kind::Input || queue->front().text != prompt) {
        fail(QString("Unexpected input box \"%1\" titled \"%2\"; %3")
                 .arg(prompt, shownTitle, expectedText()));
        return {};
    }
    const QString answer = queue->front().answer;
    queue->pop_front();
    return answer;
}

QString Script::answerFile(bool save, const QString& title, const QString& vbFilter)
{
    const Kind kind = save ? Kind::SaveFile : Kind::OpenFile;
    const QString came = QString("%1 dialog \"%2\" (filter \"%3\")")
                             .arg(save ? "save-file" : "open-file", title, vbFilter);
    Queue* queue = nextQueue();
    if (!queue || queue->front().kind != kind) {
        fail("Unexpected " + came + "; " + expectedText());
        return {};
    }
    const Step step = queue->front();
    queue->pop_front();
    // A wrong filter is reported, yet the path is still returned. An empty expected filter accepts
    // any.
    if (!step.title.isEmpty() && step.title != vbFilter)
        fail(QString("%1 came, the script expected the filter \"%2\"").arg(came, step.title));
    return step.answer;
}

namespace {
void closeForm(Form& form)
{
    // A form that is still on screen after Unload() is at least hidden.
    form.Unload();
    if (form.isVisible())
        form.Hide();
}
}  // namespace

void Script::runModal(Form& form)
{
    Queue* queue = nextQueue();
    if (!queue || queue->front().kind != Kind::Modal || queue->front().text != form.Name()) {
        fail(QString("Unexpected modal showing of %1; %2").arg(form.Name(), expectedText()));
        closeForm(form);
        return;
    }
    // The callback is moved out before its step is destroyed by pop_front().
    const auto callback = std::move(queue->front().callback);
    queue->pop_front();

    form.show();
    const size_t depth = m_queues.size();
    // Growing the vector may move the queues, so the `queue` pointer must not be used from here
    // on.
    m_queues.emplace_back();
    if (callback)
        callback(form);
    // The callback may itself have called clear() or finish(), which cut the stack back to one
    // queue. With a depth of 1 the size is then 1 and there is no level left to remove.
    if (m_queues.size() > depth) {
        // The level is taken off before its unused steps are reported, so a later step can't land
        // in it or be answered from it.
        const Queue left = std::move(m_queues.back());
        m_queues.resize(depth);
        for (const Step& step : left)
            fail(QString("Expected during the modal showing of %1 but never shown: %2")
                     .arg(form.Name(), describe(step)));
    }
    if (form.isVisible()) {
        fail(form.Name() + " was still shown when its script step returned; it is unloaded now");
        closeForm(form);
    }
}

}  // namespace ui
