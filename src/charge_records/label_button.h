#pragma once
// A plain label that serves as a button: a click on it acts, and its text turns purple while the
// mouse button is pressed on it; each mouse movement over it swaps navy and purple. Nothing puts
// the colour back when the pointer leaves.
#include <QObject>

#include <functional>

class QLabel;

namespace charge_records {

class LabelButton : public QObject {
 public:
  LabelButton(QLabel* label, std::function<void()> clicked);

  static const QColor& Navy();
  static const QColor& Purple();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setColour(const QColor& colour);
  QLabel* label_;
  std::function<void()> clicked_;
  bool pressed_ = false;
};

}  // namespace charge_records
