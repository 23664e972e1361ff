// Names the box a text the database refuses came from (db::UnstorableTextError): the user is told
// which box to correct, whatever form saved it, by the caption the window shows for it. Only the
// windows on screen count: a hidden window's box is not the one the user typed into.
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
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

QString labelOf(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  return label && !label->isHidden() ? labelText(label->text()) : QString();
}

// Whether the user can reach the widget in its window: neither it nor a widget around it is
// hidden, except the pages a tab or page stack keeps out of sight until they are chosen.
bool reachable(QWidget* w) {
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) return false;
  return w != nullptr;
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

// The layout that holds the widget itself, searched from `layout` down.
QLayout* holder(QLayout* layout, QWidget* w) {
  if (!layout) return nullptr;
  if (layout->indexOf(w) >= 0) return layout;
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = holder(layout->itemAt(i)->layout(), w)) return inner;
  return nullptr;
}

// The label the layout puts beside the box, else just above it.
QString laidOutLabel(QWidget* box) {
  QLayout* layout = holder(box->parentWidget()->layout(), box);
  if (!layout) return QString();
  const int at = layout->indexOf(box);
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    int row = 0, col = 0, rows = 0, cols = 0;
    grid->getItemPosition(at, &row, &col, &rows, &cols);
    for (const auto& [r, c] : {std::pair{row, col - 1}, std::pair{row - 1, col}}) {
      QLayoutItem* item = r >= 0 && c >= 0 ? grid->itemAtPosition(r, c) : nullptr;
      if (const QString text = item ? labelOf(item->widget()) : QString(); !text.isEmpty()) return text;
    }
    return QString();
  }
  if (qobject_cast<QBoxLayout*>(layout) && at > 0) return labelOf(layout->itemAt(at - 1)->widget());
  return QString();
}

// The label placed beside the box (on its row, left of it), for the windows that place their
// controls by position.
QString placedLabel(QWidget* box) {
  const QRect at = box->geometry();
  QLabel* nearest = nullptr;
  for (QLabel* label : box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QRect l = label->geometry();
    const bool sameRow = l.center().y() >= at.top() && l.center().y() <= at.bottom();
    if (!sameRow || l.right() > at.left() + 2 || labelOf(label).isEmpty()) continue;
    if (!nearest || l.right() > nearest->geometry().right()) nearest = label;
  }
  return nearest ? labelOf(nearest) : QString();
}

QString heading(const QAbstractItemView* view, int column) {
  return view->model() ? labelText(view->model()->headerData(column, Qt::Horizontal).toString()) : QString();
}

// The box as the window shows it: the label that names it (its buddy, its form row's label, the
// label beside or above it), the titled frame or tab it alone sits in; a box that edits a grid's
// cell is named by the cell's column heading. "" when nothing on screen names it.
QString caption(QWidget* box) {
  if (!box->parentWidget()) return QString();
  for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      const QPoint centre = box->mapTo(view->viewport(), box->rect().center());
      const QModelIndex cell = view->indexAt(centre).isValid() ? view->indexAt(centre) : view->currentIndex();
      return cell.isValid() ? heading(view, cell.column()) : QString();
    }
  for (QLabel* label : box->window()->findChildren<QLabel*>())
    if (label->buddy() == box && !labelOf(label).isEmpty()) return labelOf(label);
  if (auto* form = qobject_cast<QFormLayout*>(box->parentWidget()->layout()))
    if (const QString text = labelOf(form->labelForField(box)); !text.isEmpty()) return text;
  if (const QString text = laidOutLabel(box); !text.isEmpty()) return text;
  if (const QString text = placedLabel(box); !text.isEmpty()) return text;
  return enclosingTitle(box);
}

// A grid's cell holding an unstorable text, the one holding `value` first: its column heading,
// else the grid's own caption.
std::optional<QString> cellIn(QAbstractItemView* view, const QString& value) {
  const QAbstractItemModel* model = view->model();
  if (!model) return std::nullopt;
  std::optional<int> column;
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      const QVariant v = model->data(model->index(r, c));
      if (v.typeId() != QMetaType::QString || db::UnstorableTextError::Storable(v.toString())) continue;
      if (v.toString() == value || value.contains(v.toString())) {
        column = c;
        r = model->rowCount();
        break;
      }
      if (!column) column = c;
    }
  if (!column) return std::nullopt;
  const QString name = heading(view, *column);
  return name.isEmpty() ? caption(view) : name;
}

// The windows the user is working in come first: the modal one, the active one, then the rest on
// screen.
QList<QWidget*> windowsInTurn() {
  QList<QWidget*> out;
  for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
    if (w && w->isVisible() && !out.contains(w)) out << w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !out.contains(w)) out << w;
  return out;
}

// In one window: the box holding the very text (the statement may hold it changed, trimmed or in
// capitals), else any box holding an unstorable text, else a grid cell holding one. nullopt when
// the window holds none.
std::optional<QString> nameIn(QWidget* window, const QString& value) {
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  QWidget* any = nullptr;
  for (QWidget* w : widgets) {
    const std::optional<QString> text = typedText(w);
    if (!text || db::UnstorableTextError::Storable(*text) || !reachable(w)) continue;
    if (*text == value || value.contains(*text)) return caption(w);
    if (!any) any = w;
  }
  if (any) return caption(any);
  for (auto* view : window->findChildren<QAbstractItemView*>())
    if (reachable(view))
      if (std::optional<QString> cell = cellIn(view, value)) return cell;
  return std::nullopt;
}

QString nameBox(const QString& value) {
  for (QWidget* window : windowsInTurn())
    if (std::optional<QString> name = nameIn(window, value)) return *name;
  return QString();
}

[[maybe_unused]] const bool registered = [] {
  db::UnstorableTextError::setBoxNamer(nameBox);
  return true;
}();

}  // namespace
