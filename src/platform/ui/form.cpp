#include "platform/ui/form.h"

#include "platform/ui/entry_gate.h"
#include "platform/ui/handler.h"
#include "platform/ui/script.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <map>
#include <memory>
#include <vector>

namespace ui {

Form::Form(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
}

Form::~Form() = default;

namespace {
EntryGate& entryGate()
{
    static EntryGate gate = nullptr;
    return gate;
}
}  // namespace

void SetEntryGate(EntryGate gate)
{
    entryGate() = gate;
}

void Form::Load()
{
    if (m_loaded || m_loading)
        return;
    if (entryGate() && !entryGate()(*this))
        return;
    m_loading = true;
    m_loaded = true;
    try {
        Form_Load();
    } catch (...) {
        // A load that fails leaves the form unloaded, ready to be loaded again.
        m_loading = false;
        m_loaded = false;
        throw;
    }
    m_loading = false;
}

void Form::Show()
{
    Load();
    if (!m_loaded)
        return;
    show();
    raise();
    activateWindow();
}

void Form::ShowModal()
{
    ui::ShowModal(*this);
}

void Form::Hide()
{
    hide();
}

bool Form::Unload()
{
    if (!m_loaded)
        return true;
    if (m_unloading)
        return false;
    m_unloading = true;
    bool cancel = false;
    try {
        Form_Unload(cancel);
    } catch (...) {
        m_unloading = false;
        throw;
    }
    m_unloading = false;
    if (cancel)
        return false;
    m_loaded = false;
    hide();
    return true;
}

void Form::reject()
{
    RunHandler([this] { Unload(); });
}

void Form::showEvent(QShowEvent* event)
{
    // A plain show() still loads the form first, as showing does in VB.
    RunHandler([this] { Load(); });
    if (!m_loaded) {
        // Refused at the gate: the form does not stay on screen.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
        return;
    }
    QDialog::showEvent(event);
    if (!event->spontaneous())
        RunHandler([this] { Form_Activate(); });
}

void Form::closeEvent(QCloseEvent* event)
{
    bool unloaded = false;
    RunHandler([&] { unloaded = Unload(); });
    if (unloaded)
        event->accept();
    else
        event->ignore();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const bool plain = event->modifiers() == Qt::NoModifier
        || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Not QDialog's: that would click the first button of the form.
        if (m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled())
            m_defaultButton->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        if (m_cancelButton && m_cancelButton->isVisible() && m_cancelButton->isEnabled())
            m_cancelButton->click();
        else if (m_escapeUnloads)
            RunHandler([this] { Unload(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowModal(Form& form)
{
    form.Load();
    if (!form.IsLoaded())
        return;
    if (script().isActive())
        script().runModal(form);
    else
        form.exec();
}

namespace {

using Registered = detail::Registration;

struct Registry {
    std::map<QString, Registered> byName;
    // Creation order, so that forms are destroyed last-made first.
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> instances;
    bool cleanupHooked = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString unqualified(const char* className)
{
    const QString name = QString::fromLatin1(className);
    const int colons = name.lastIndexOf("::");
    return colons < 0 ? name.trimmed() : name.mid(colons + 2).trimmed();
}

}  // namespace

namespace detail {

Form& instance(std::type_index type, FormFactory create)
{
    Registry& r = registry();
    for (auto& [t, form] : r.instances)
        if (t == type)
            return *form;
    if (!r.cleanupHooked) {
        // Widgets must go before the application object does.
        qAddPostRoutine(resetForms);
        r.cleanupHooked = true;
    }
    std::unique_ptr<Form> made(create());
    Form& result = *made;
    r.instances.emplace_back(type, std::move(made));
    return result;
}

bool registerForm(const char* className, std::type_index type, FormFactory create)
{
    registry().byName.insert_or_assign(unqualified(className), Registered{type, create});
    return true;
}

std::optional<Registration> swapRegistration(const QString& name, std::optional<Registration> with)
{
    auto& byName = registry().byName;
    std::optional<Registration> previous;
    if (const auto it = byName.find(name); it != byName.end()) {
        previous = it->second;
        byName.erase(it);
    }
    if (with)
        byName.insert_or_assign(name, *with);
    return previous;
}

}  // namespace detail

Form* formByName(const QString& name)
{
    const Registry& r = registry();
    const auto it = r.byName.find(name);
    if (it == r.byName.end())
        return nullptr;
    return &detail::instance(it->second.type, it->second.create);
}

QStringList registeredFormNames()
{
    QStringList names;
    for (const auto& entry : registry().byName)
        names << entry.first;
    return names;
}

void resetForms()
{
    auto instances = std::move(registry().instances);
    registry().instances.clear();
    while (!instances.empty())
        instances.pop_back();
}

}  // namespace ui
