#include "platform/ui/input.h"

#include "platform/db/connection.h"
#include "platform/ui/form.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace ui {

namespace {

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Sees an Enter before any widget does, so that the filter of the form, which sees it only once
// the field has let it pass, knows where it was typed and whether a handler moved the focus.
class EnterTracker : public QObject {
public:
    static EnterTracker& get()
    {
        static EnterTracker* tracker = [] {
            auto* t = new EnterTracker;
            t->setParent(qApp);
            qApp->installEventFilter(t);
            return t;
        }();
        return *tracker;
    }

    QPointer<QWidget> target;
    QPointer<QWidget> focusBefore;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The same event travelling up to a parent is not a new Enter.
        const bool passedUp = event == m_event && m_last && widget != m_last
            && widget->isAncestorOf(m_last);
        if (!passedUp) {
            target = widget;
            focusBefore = widget->window()->focusWidget();
        }
        m_event = event;
        m_last = widget;
        return false;
    }

private:
    const QEvent* m_event = nullptr;
    QPointer<QWidget> m_last;
};

QWidget* nextField(QWidget* from, QWidget* root)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w != root && root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)
            && w->isEnabled() && w->isVisibleTo(root->window()) && !w->focusProxy())
            return w;
    }
    return nullptr;
}

class EnterFilter : public QObject {
public:
    explicit EnterFilter(QWidget* root) : QObject(root), m_root(root) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_root || !isEnter(event))
            return false;
        if (auto* form = qobject_cast<Form*>(m_root)) {
            QPushButton* button = form->defaultButton();
            if (button && button->isVisible() && button->isEnabled())
                return false;
        }
        const EnterTracker& tracker = EnterTracker::get();
        QWidget* from = tracker.target && m_root->isAncestorOf(tracker.target)
            ? tracker.target.data() : m_root->focusWidget();
        event->accept();
        if (tracker.focusBefore != m_root->window()->focusWidget())
            return true;  // a handler moved the focus itself
        if (from)
            if (QWidget* next = nextField(from, m_root))
                next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QWidget* m_root;
};

class UpperCaseFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (upper == key->text())
            return false;
        QKeyEvent raised(QEvent::KeyPress, key->key(), key->modifiers(), upper,
                         key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &raised);
        return true;
    }
};

// A key pressed with Alt that no control of the window answers (no caption's Alt key, no menu)
// reaches the box that has the focus as its letter. Held with Alt it is no typing: it types
// nothing, in any box. AltGr arrives without Alt (or with Ctrl as well) and keeps typing.
class AltKeyGuard : public QObject {
public:
    static void install()
    {
        static AltKeyGuard* guard = [] {
            auto* g = new AltKeyGuard;
            g->setParent(qApp);
            qApp->installEventFilter(g);
            return g;
        }();
        (void)guard;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || !takesTyping(watched))
            return false;
        key->accept();
        return true;
    }

private:
    // The boxes and grids that turn a key's letter into text or a search.
    static bool takesTyping(const QObject* w)
    {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
            || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
    }
};

}  // namespace

void GuardAltKeys()
{
    if (qApp)
        AltKeyGuard::install();
}

void EnterMovesFocus(QWidget* root)
{
    EnterTracker::get();
    root->installEventFilter(new EnterFilter(root));
}

void ForceUpperCase(QWidget* box)
{
    GuardAltKeys();
    box->installEventFilter(new UpperCaseFilter(box));
}

int TextColumnLength(db::Connection& conn, const QString& table, const QString& column) {
  const int dots = table.indexOf(QLatin1String(".."));
  const db::TableInfo* info = conn.Table(db::EngineName(table.left(dots), table.mid(dots + 2)));
  const db::ColumnInfo* c = info ? info->column(column) : nullptr;
  return c && c->type.isText() && c->type.length > 0 ? c->type.length : 0;
}

void FitToColumns(db::Connection& conn, const QString& table, std::initializer_list<std::pair<QLineEdit*, const char*>> boxes) {
  for (const auto& [box, column] : boxes)
    if (const int length = TextColumnLength(conn, table, QString::fromLatin1(column))) box->setMaxLength(length);
}

}  // namespace ui
