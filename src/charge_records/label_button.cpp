/*
 * Lets a QLabel act as a button through an event filter object that the label owns as its child. A
 * press arms the click and a release fires or cancels it. The colour is kept only in the label's
 * palette, where the move branch reads it back.
 */
#include "charge_records/label_button.h"

#include <QColor>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/handler.h"

namespace charge_records {

const QColor& LabelButton::Navy() {
  static const QColor navy(0, 0, 128);
  return navy;
}

const QColor& LabelButton::Purple() {
  static const QColor purple(128, 0, 128);
  return purple;
}

LabelButton::LabelButton(QLabel* label, std::function<void()> clicked) : QObject(label), label_(label), clicked_(std::move(clicked)) {
  // Without tracking, Qt reports moves only while a button is held, and the colour swap on
  // hovering would not run.
  label_->setMouseTracking(true);
  label_->setCursor(Qt::PointingHandCursor);
  setColour(Navy());
  label_->installEventFilter(this);
}

void LabelButton::setColour(const QColor& colour) {
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, colour);
  label_->setPalette(palette);
}

bool LabelButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != label_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_ = true;
      setColour(Purple());
      return true;
    // A text colour other than these two is left alone.
    case QEvent::MouseMove: {
      const QColor now = label_->palette().color(QPalette::WindowText);
      if (now == Navy())
        setColour(Purple());
      else if (now == Purple())
        setColour(Navy());
      return false;
    }
    case QEvent::MouseButtonRelease: {
      // Dragging off the label before letting go cancels the click.
      const bool inside = label_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (pressed_ && inside && clicked_) ui::RunHandler(clicked_);
      pressed_ = false;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace charge_records
