#include "platform/ui/form.h"

#include "platform/ui/entry_gate.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/script.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>

#include <map>
#include <memory>
#include <vector>

namespace ui {

struct Form::Design {
    struct Text {
        QPointer<QObject> object;
        const char* property;
        QVariant value;
    };
    std::vector<Text> texts;
    QPointer<QWidget> focus;
};

Form::Form(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    GuardAltKeys();
}

Form::~Form() = default;

namespace {

// The property that holds what a control shows as its caption or text, if it has one.
const char* textProperty(const QWidget& w)
{
    // The parts Qt builds inside its own controls belong to those controls.
    const QWidget* parent = w.parentWidget();
    if (w.objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QComboBox*>(parent))
        return nullptr;
    if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QLabel*>(&w) || qobject_cast<const QAbstractButton*>(&w))
        return "text";
    if (qobject_cast<const QGroupBox*>(&w))
        return "title";
    if (qobject_cast<const QPlainTextEdit*>(&w))
        return "plainText";
    return nullptr;
}

}  // namespace

void Form::rememberDesign()
{
    auto design = std::make_unique<Design>();
    design->texts.push_back({this, "windowTitle", windowTitle()});
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this)
            continue;
        if (const char* property = textProperty(*w))
            design->texts.push_back({w, property, w->property(property)});
    }
    design->focus = focusWidget();
    m_design = std::move(design);
}

void Form::restoreDesign()
{
    if (!m_design)
        return;
    for (const Design::Text& text : m_design->texts) {
        if (!text.object || text.object->property(text.property) == text.value)
            continue;
        // Not a change the user made: no handler hears of it.
        const QSignalBlocker quiet(text.object);
        text.object->setProperty(text.property, text.value);
    }
    // Qt would hand the focus back to the control used last; a fresh form starts where it was made to.
    if (m_design->focus)
        m_design->focus->setFocus(Qt::OtherFocusReason);
    else if (QWidget* last = focusWidget())
        last->clearFocus();
}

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
        restoreDesign();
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
    if (!isVisible())
        return;  // it closed itself as it came up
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

void Form::setVisible(bool visible)
{
    if (!visible) {
        // Hidden in the middle of its own showing, the window would still be put on screen after
        // its show event, empty and never painted: it goes once it is up.
        if (m_showing) {
            m_hideWhenShown = true;
            return;
        }
        m_hideQueued = false;
        QDialog::setVisible(false);
        return;
    }
    if (m_showing)
        return;
    m_hideWhenShown = m_hideQueued = false;
    m_showing = true;
    QDialog::setVisible(true);
    m_showing = false;
    if (m_hideWhenShown) {
        m_hideWhenShown = false;
        hideOnceShown();
    }
}

void Form::hideOnceShown()
{
    if (!testAttribute(Qt::WA_ShowModal)) {
        QDialog::setVisible(false);
        return;
    }
    // A modal showing waits in an event loop that starts only after the show: the hide that ends
    // it has to come from inside that loop.
    m_hideQueued = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (!m_hideQueued)
                return;
            m_hideQueued = false;
            QDialog::setVisible(false);
        },
        Qt::QueuedConnection);
}

void Form::reject()
{
    RunHandler([this] { Unload(); });
}

namespace {

// The program is worked by keyboard: Tab leaves a multi-line box as it leaves every other box,
// and a remark never holds a Tab character.
void tabLeavesTextBoxes(QWidget& form)
{
    for (QPlainTextEdit* box : form.findChildren<QPlainTextEdit*>())
        box->setTabChangesFocus(true);
    for (QTextEdit* box : form.findChildren<QTextEdit*>())
        box->setTabChangesFocus(true);
}

}  // namespace

void Form::showEvent(QShowEvent* event)
{
    tabLeavesTextBoxes(*this);
    // A plain show() still loads the form first, as showing does in VB.
    RunHandler([this] { Load(); });
    if (!m_loaded) {
        // Refused at the gate: the form does not stay on screen.
        hide();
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
    made->rememberDesign();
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
