#include "platform/agent/agent.h"

#include <QApplication>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace agent {

namespace {

// The widgets no character may cover while they are on screen, and the watcher that has the
// characters stand clear whenever one of them, or its window, shows, hides, moves or is resized.
class KeptClear : public QObject {
 public:
  static KeptClear& get() {
    static KeptClear* kept = [] {
      auto* k = new KeptClear;
      k->setParent(qApp);
      return k;
    }();
    return *kept;
  }

  void add(QWidget* widget) {
    widgets_ << widget;
    widget->installEventFilter(this);
    widget->window()->installEventFilter(this);
    Character::StandClear();
  }

  // Their places on screen now.
  QList<QRect> areas() {
    widgets_.removeAll(QPointer<QWidget>());
    QList<QRect> out;
    for (const QPointer<QWidget>& w : widgets_)
      if (w->isVisible() && w->window()->isVisible()) out << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::ParentChange:
        // A widget put into another window: that window's moves count from now on.
        if (watched->isWidgetType()) static_cast<QWidget*>(watched)->window()->installEventFilter(this);
        [[fallthrough]];
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        Character::StandClear();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QList<QPointer<QWidget>> widgets_;
};

}  // namespace

void KeepClearOf(QWidget* widget) {
  if (qApp && widget) KeptClear::get().add(widget);
}

void Character::StandClear() {
  // Moving or hiding a character makes no event of a kept widget: this does not run into itself.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<Character*>(w)) c->settle();
}

// A character never takes the keyboard from the window the user types in.
Character::Character(const QString& name)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      name_(name),
      balloonTimer_(new QTimer(this)) {
  setObjectName(name);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(260, 190);
  setWindowTitle(name);
  colour_ = name.compare(QLatin1String("merlin"), Qt::CaseInsensitive) == 0 ? QColor(70, 60, 170) : QColor(140, 60, 160);
  // Without a compositing window manager a translucent window shows black: the mask keeps
  // only the figure and its balloon on screen either way.
  updateMask();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - 20, area.bottom() - height() - 20);
  }
  balloonTimer_->setObjectName(QStringLiteral("balloonTimer"));
  balloonTimer_->setSingleShot(true);
  connect(balloonTimer_, &QTimer::timeout, this, [this] { BalloonTimeUp(); });
  step_.setSingleShot(true);
  connect(&step_, &QTimer::timeout, this, [this] {
    busy_ = false;
    runNext();
  });
}

void Character::record(const QString& text) {
  // The notices ask something of the characters every second for as long as the program runs.
  if (log_.size() >= kLogLimit) log_.remove(0, log_.size() - kLogLimit + 1);
  log_ << text;
}

void Character::enqueue(Request r, const QString& logText) {
  record(logText);
  queue_.push_back(std::move(r));
  if (!busy_) runNext();
}

void Character::Show() { enqueue({Request::Show, {}, {}}, QStringLiteral("Show")); }
void Character::Hide() { enqueue({Request::Hide, {}, {}}, QStringLiteral("Hide")); }
void Character::Play(const QString& animation) { enqueue({Request::Play, animation, {}}, QStringLiteral("Play ") + animation); }
void Character::Speak(const QString& text) { enqueue({Request::Speak, text, {}}, QStringLiteral("Speak ") + text); }
void Character::MoveTo(int x, int y) {
  enqueue({Request::Move, {}, QPoint(x, y)}, QStringLiteral("MoveTo %1,%2").arg(QString::number(x), QString::number(y)));
}

void Character::MoveClear() { enqueue({Request::MoveClear, {}, {}}, QStringLiteral("MoveClear")); }

QPoint Character::ClearSpot() const {
  const QList<QRect> kept = KeptClear::get().areas();
  if (const std::optional<QPoint> spot = spotClearOf(kept)) return *spot;
  return *spotClearOf({});
}

std::optional<QPoint> Character::spotClearOf(const QList<QRect>& kept) const {
  const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect area = display ? display->availableGeometry() : QRect(0, 0, 1024, 768);
  // What the figure must leave visible: every control of the windows on screen (the innermost
  // widgets: a panel's own background does not count) and the other characters.
  QList<QRect> taken;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == this || !top->isVisible()) continue;
    if (qobject_cast<const Character*>(top)) {
      taken << top->frameGeometry();
      continue;
    }
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isWindow() || !w->isVisible()) continue;
      bool inner = true;
      for (QObject* child : w->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow() && static_cast<QWidget*>(child)->isVisible()) {
          inner = false;
          break;
        }
      if (inner) taken << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
  }
  // The first place free of them all, from the bottom right; on a screen without one, the place
  // that hides the least of them.
  const QPoint corner(area.right() - width() + 1, area.bottom() - height() + 1);
  constexpr int kStep = 10;
  std::optional<QPoint> best;
  qint64 leastHidden = -1;
  for (int y = corner.y(); y >= area.top(); y -= kStep)
    for (int x = corner.x(); x >= area.left(); x -= kStep) {
      const QRect place(QPoint(x, y), size());
      if (std::any_of(kept.begin(), kept.end(), [&](const QRect& r) { return r.intersects(place); })) continue;
      qint64 hidden = 0;
      for (const QRect& r : taken) {
        const QRect over = r.intersected(place);
        if (!over.isEmpty()) hidden += qint64(over.width()) * over.height();
      }
      if (hidden == 0) return place.topLeft();
      if (leastHidden < 0 || hidden < leastHidden) {
        leastHidden = hidden;
        best = place.topLeft();
      }
    }
  // A screen smaller than the figure still has its corner.
  if (!best && kept.isEmpty()) best = corner;
  return best;
}

void Character::settle() {
  if (!shown_) return;
  const QList<QRect> kept = KeptClear::get().areas();
  const QRect here(pos(), size());
  if (aside_ || std::any_of(kept.begin(), kept.end(), [&](const QRect& r) { return r.intersects(here); })) {
    const std::optional<QPoint> spot = spotClearOf(kept);
    if (!spot) {
      aside_ = true;
      QWidget::hide();
      return;
    }
    move(*spot);
    aside_ = false;
  }
  if (!isVisible()) QWidget::show();
}

void Character::Stop() {
  record(QStringLiteral("Stop"));
  queue_.clear();
  step_.stop();
  balloonTimer_->stop();
  busy_ = false;
  animation_.clear();
  balloon_.clear();
  updateMask();
  update();
}

int Character::durationOf(const Request& r) const {
  switch (r.kind) {
    case Request::Play: return 900;
    case Request::Speak: return 1200 + 45 * int(r.text.size());
    case Request::Move:
    case Request::MoveClear: return 400;
    default: return 150;
  }
}

void Character::apply(const Request& r) {
  switch (r.kind) {
    case Request::Show:
      shown_ = true;
      settle();
      break;
    case Request::Hide:
      shown_ = false;
      aside_ = false;
      balloon_.clear();
      QWidget::hide();
      break;
    case Request::Play:
      animation_ = r.text;
      balloon_.clear();
      break;
    case Request::Speak:
      balloon_ = r.text;
      // Up for as long as the request takes, then gone: the balloon and the mask that keeps
      // its place on screen, so it no longer hides what lies beneath.
      balloonTimer_->start(durationOf(r));
      break;
    case Request::Move:
      move(r.at);
      settle();
      break;
    case Request::MoveClear:
      move(ClearSpot());
      settle();
      break;
  }
  updateMask();
  update();
}

void Character::updateMask() {
  QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  QPainter p(&shape);
  paintFigure(p);
  p.end();
  setMask(QBitmap::fromImage(shape.createAlphaMask()));
}

void Character::runNext() {
  if (busy_ || queue_.empty()) {
    if (queue_.empty() && !busy_) animation_.clear();
    return;
  }
  const Request r = queue_.front();
  queue_.pop_front();
  apply(r);
  busy_ = true;
  step_.start(durationOf(r));
}

void Character::FinishAll() {
  step_.stop();
  busy_ = false;
  while (!queue_.empty()) {
    const Request r = queue_.front();
    queue_.pop_front();
    apply(r);
  }
  animation_.clear();
}

void Character::BalloonTimeUp() {
  balloonTimer_->stop();
  if (balloon_.isEmpty()) return;
  balloon_.clear();
  updateMask();
  update();
}

void Character::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFigure(p);
}

void Character::paintFigure(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(150, 80, 90, 100);
  // the figure: a round body, a face, and a pose for the running animation
  p.setPen(QPen(colour_.darker(150), 2));
  p.setBrush(colour_);
  p.drawEllipse(body);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(172, 105, 16, 18));
  p.drawEllipse(QRectF(202, 105, 16, 18));
  p.setBrush(Qt::black);
  p.drawEllipse(QRectF(178, 112, 6, 7));
  p.drawEllipse(QRectF(208, 112, 6, 7));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 2));
  p.drawArc(QRectF(180, 125, 30, 22), 200 * 16, 140 * 16);
  if (name_.compare(QLatin1String("merlin"), Qt::CaseInsensitive) == 0) {
    QPainterPath hat;
    hat.moveTo(160, 92);
    hat.lineTo(195, 30);
    hat.lineTo(230, 92);
    hat.closeSubpath();
    p.setPen(QPen(colour_.darker(200), 2));
    p.setBrush(colour_.lighter(130));
    p.drawPath(hat);
  }
  p.setPen(QPen(colour_.darker(150), 4));
  const bool armUp = animation_.compare(QLatin1String("Wave"), Qt::CaseInsensitive) == 0 ||
                     animation_.compare(QLatin1String("GetAttention"), Qt::CaseInsensitive) == 0 ||
                     animation_.compare(QLatin1String("announce"), Qt::CaseInsensitive) == 0;
  p.drawLine(QPointF(236, 130), armUp ? QPointF(252, 88) : QPointF(252, 165));
  p.drawLine(QPointF(154, 130), QPointF(140, 165));
  if (animation_.startsWith(QLatin1String("Mail"), Qt::CaseInsensitive)) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(QRectF(120, 150, 30, 20));
    p.drawLine(QPointF(120, 150), QPointF(135, 162));
    p.drawLine(QPointF(150, 150), QPointF(135, 162));
  }
  if (!balloon_.isEmpty()) {
    const QRectF bubble(4, 4, 180, 70);
    QPainterPath path;
    path.addRoundedRect(bubble, 10, 10);
    path.moveTo(140, 74);
    path.lineTo(170, 95);
    path.lineTo(160, 74);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path.simplified());
    p.drawText(bubble.adjusted(8, 6, -8, -6), Qt::AlignCenter | Qt::TextWordWrap, balloon_);
  }
}

void Character::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }
void Character::mousePressEvent(QMouseEvent* e) { dragFrom_ = e->globalPosition().toPoint() - pos(); }
void Character::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) move(e->globalPosition().toPoint() - dragFrom_);
}

Character& Agent::Load(const QString& name, const QString&) {
  auto& slot = chars_[name.toLower()];
  if (!slot) slot = std::make_unique<Character>(name);
  return *slot;
}

Character* Agent::Characters(const QString& name) const {
  auto it = chars_.find(name.toLower());
  return it == chars_.end() ? nullptr : it->second.get();
}

void Agent::Unload(const QString& name) { chars_.erase(name.toLower()); }

QList<Character*> LoadedCharacters(const QString& name) {
  QList<Character*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<Character*>(w); c && c->Name().compare(name, Qt::CaseInsensitive) == 0) found << c;
  return found;
}

void Agent::StopAll() {
  for (auto& [n, c] : chars_) c->Stop();
}

}  // namespace agent
