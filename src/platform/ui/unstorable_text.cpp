// Names the box a text the database refuses came from (db::UnstorableTextError): the user is told
// which box to correct, whatever form saved it.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <optional>

#include "platform/db/unstorable_text.h"

namespace {

// What the box shows as its text, when it is a box one types into.
std::optional<QString> typedText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->currentText();
  return std::nullopt;
}

QString labelText(QString text) {
  text = text.remove(QLatin1Char('&')).simplified();
  while (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

// The title of the titled frame or tab page the box alone sits in; "" when there is none.
QString enclosingTitle(QWidget* box) {
  for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    QString title;
    if (auto* frame = qobject_cast<QGroupBox*>(w)) title = frame->title();
    else if (auto* tabs = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()) : nullptr)
      title = tabs->indexOf(w) >= 0 ? tabs->tabText(tabs->indexOf(w)) : QString();
    if (labelText(title).isEmpty()) continue;
    int boxes = 0;
    for (QWidget* inside : w->findChildren<QWidget*>()) boxes += typedText(inside) ? 1 : 0;
    return boxes == 1 ? labelText(title) : QString();
  }
  return QString();
}

// The box as the form shows it: the label that names it (its buddy, its form row's label, the
// titled frame or tab it alone sits in, the label just left of it), else the control's own name.
QString caption(QWidget* box) {
  QWidget* parent = box->parentWidget();
  if (!parent) return box->objectName();
  for (QLabel* label : box->window()->findChildren<QLabel*>())
    if (label->buddy() == box && !labelText(label->text()).isEmpty()) return labelText(label->text());
  if (auto* form = qobject_cast<QFormLayout*>(parent->layout()))
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(box)); label && !labelText(label->text()).isEmpty())
      return labelText(label->text());
  if (const QString title = enclosingTitle(box); !title.isEmpty()) return title;
  const QRect at = box->geometry();
  QLabel* nearest = nullptr;
  for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QRect l = label->geometry();
    const bool sameRow = l.center().y() >= at.top() && l.center().y() <= at.bottom();
    if (!sameRow || l.right() > at.left() + 2 || labelText(label->text()).isEmpty()) continue;
    if (!nearest || l.right() > nearest->geometry().right()) nearest = label;
  }
  return nearest ? labelText(nearest->text()) : box->objectName();
}

// A grid's cell holding the text: "<grid> row <n>, <column heading>".
QString cellIn(QAbstractItemView* view) {
  const QAbstractItemModel* model = view->model();
  if (!model) return QString();
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      const QVariant v = model->data(model->index(r, c));
      if (v.typeId() != QMetaType::QString || db::UnstorableTextError::Storable(v.toString())) continue;
      const QString heading = model->headerData(c, Qt::Horizontal).toString().trimmed();
      return QStringLiteral("%1 row %2%3").arg(view->objectName(), QString::number(r),
                                               heading.isEmpty() ? QString() : QStringLiteral(", ") + heading);
    }
  return QString();
}

// The windows the user is working in come first: the modal one, the active one, the rest that
// are shown, then the loaded ones.
QList<QWidget*> windowsInTurn() {
  QList<QWidget*> out;
  for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
    if (w && !out.contains(w)) out << w;
  for (const bool shown : {true, false})
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() == shown && !out.contains(w)) out << w;
  return out;
}

QString nameBox(const QString& value) {
  // The statement may hold the text changed (trimmed, upper case): any box holding an unstorable
  // text is the one, the one holding the very text first.
  QWidget* any = nullptr;
  for (QWidget* window : windowsInTurn()) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
      const std::optional<QString> text = typedText(w);
      if (!text || db::UnstorableTextError::Storable(*text)) continue;
      if (*text == value || value.contains(*text)) return caption(w);
      if (!any) any = w;
    }
  }
  if (any) return caption(any);
  for (QWidget* window : windowsInTurn())
    for (auto* view : window->findChildren<QAbstractItemView*>())
      if (const QString cell = cellIn(view); !cell.isEmpty()) return cell;
  return QString();
}

[[maybe_unused]] const bool registered = [] {
  db::UnstorableTextError::setBoxNamer(nameBox);
  return true;
}();

}  // namespace
