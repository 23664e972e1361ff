#pragma once
// The on-screen notice characters: a small always-on-top figure with a speech balloon. Requests
// (show, hide, play an animation, speak, move) queue up and run one after another, as the
// animated agents the department is used to do.
//
//   agent::Agent agent1;
//   agent::Character& merlin = agent1.Load("merlin", "\\merlin.acs");
//   merlin.Show(); merlin.MoveTo(200, 1); merlin.Play("announce"); merlin.Speak("...");
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace agent {

class Character : public QWidget {
  Q_OBJECT
 public:
  explicit Character(const QString& name);

  void Show();
  void Hide();
  void Play(const QString& animation);
  void Speak(const QString& text);
  void MoveTo(int x, int y);
  // Moves to a place of the screen where the figure covers no control of the program's windows
  // (nor another character), chosen when the request runs; where it covers the least of them
  // when no place is free. Never over a widget kept clear (KeepClearOf) while a place clear of
  // those exists.
  void MoveClear();
  // That place, for the windows open now.
  QPoint ClearSpot() const;
  // Shown by its requests but kept off the screen: the widgets kept clear leave it no place.
  bool StandsAside() const { return aside_; }
  // Every character shown stands clear of the widgets kept clear, or aside while it cannot, and
  // comes back once it can. Runs whenever one of those widgets or its window shows, hides, moves
  // or changes size.
  static void StandClear();
  // Drops every request not yet done (the one running ends at once).
  void Stop();

  QString Name() const { return name_; }
  // True while shown (after a Show request has run, until a Hide has run).
  bool Visible() const { return shown_; }
  // No request queued or running.
  bool IsIdle() const { return queue_.empty() && !busy_; }
  int QueuedRequests() const { return int(queue_.size()) + (busy_ ? 1 : 0); }
  QString CurrentAnimation() const { return animation_; }
  QString Balloon() const { return balloon_; }
  // The requests made, in order ("Show", "Play Wave", "Speak text", "MoveTo 200,1", "Hide"):
  // what tests read. Only the latest kLogLimit are kept.
  static constexpr int kLogLimit = 1000;
  const QStringList& RequestLog() const { return log_; }
  void ClearRequestLog() { log_.clear(); }
  // Runs every queued request at once (tests; the program lets the queue run by itself). The
  // last balloon stays up for its reading time.
  void FinishAll();
  // A balloon closes once its text has had its reading time; this ends that time now (what its
  // timer, "balloonTimer", does; tests).
  void BalloonTimeUp();

 signals:
  void DblClick();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  struct Request { enum Kind { Show, Hide, Play, Speak, Move, MoveClear } kind; QString text; QPoint at; };
  void record(const QString& text);
  void enqueue(Request r, const QString& logText);
  void runNext();
  void apply(const Request& r);
  int durationOf(const Request& r) const;
  void updateMask();
  void paintFigure(QPainter& p) const;
  // Where the figure stands shown: clear of `kept` if it covers any, or aside when it cannot be.
  void settle();
  // The place ClearSpot tells of, among those that cover none of `kept`; none when all do.
  std::optional<QPoint> spotClearOf(const QList<QRect>& kept) const;

  QString name_;
  QColor colour_;
  std::deque<Request> queue_;
  bool busy_ = false;
  bool shown_ = false;
  bool aside_ = false;
  QString animation_;
  QString balloon_;
  QStringList log_;
  QTimer step_;
  QTimer* balloonTimer_;
  QPoint dragFrom_;
};

// The characters of that name (case ignored) that the windows have loaded. For a form that must
// quiet another window's character without reaching into that window.
QList<Character*> LoadedCharacters(const QString& name);

// While `widget` is on screen no character stands over it (a report's pages and tool bar, which
// are read closely): a character that would cover it moves clear of it, or keeps off the screen
// while no place is clear, and comes back when the widget has gone.
void KeepClearOf(QWidget* widget);

// The control holding the characters of one window.
class Agent {
 public:
  // Loads (or returns) the character `name`; the file names what the department's own
  // characters were drawn from and is not needed by these figures.
  Character& Load(const QString& name, const QString& file = QString());
  Character* Characters(const QString& name) const;
  void Unload(const QString& name);
  void StopAll();

 private:
  std::map<QString, std::unique_ptr<Character>> chars_;
};

}  // namespace agent
