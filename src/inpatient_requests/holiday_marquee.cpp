/*
 * Types the greeting onto the label, one more letter every 250 ms once started.
 */
#include "inpatient_requests/holiday_marquee.h"

#include <QLabel>

#include "core/modMain_lookups.h"
#include "platform/ui/handler.h"

HolidayMarquee::HolidayMarquee(QObject* parent, QLabel* label) : QTimer(parent), label_(label) {
  setObjectName(QStringLiteral("Timer2"));
  setInterval(250);
  ui::connectHandler(this, &QTimer::timeout, this, &HolidayMarquee::Tick);
}

void HolidayMarquee::Tick() {
  if (Shown <= gHolidayGreeting.size()) {
    label_->setText(gHolidayGreeting.left(Shown));
    ++Shown;
  } else {
    // The label keeps its text on this tick, so the whole greeting stands for two.
    Shown = 1;
  }
}
