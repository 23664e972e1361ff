#pragma once
// The holiday greeting typed out letter by letter on a charge screen's label while a surcharged
// line is on it. The screen makes one (it is the screen's "Timer2") and hands it to RequestLines,
// which starts it when the holiday rate is applied:
//
//   Timer2 = new HolidayMarquee(this, lblHoliday);
//   m_lines->Timer2 = Timer2;
//   ...
//   Timer2->Restart();  // at load: the next tick shows nothing yet
#include <QTimer>

class QLabel;

class HolidayMarquee : public QTimer {
 public:
  HolidayMarquee(QObject* parent, QLabel* label);

  // One step: one letter more, and after the whole greeting a pause before it starts again.
  void Tick();
  void Restart() { Shown = 0; }

  int Shown = 0;  // letters the next tick shows

 private:
  QLabel* label_;
};
