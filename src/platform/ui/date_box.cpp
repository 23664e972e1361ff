#include "platform/ui/date_box.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace ui {

namespace {

// The date an empty box starts from when a digit is typed into it: the first of a month and of a
// leap year, so that any month and day typed over it, 02/29 included, is a date on the way.
QDate startingDate(const QDateTimeEdit* box) {
  const QDate start(2000, 1, 1);
  const QDate first = box->minimumDate().addDays(1);
  return start < first ? first : (start > box->maximumDate() ? box->maximumDate() : start);
}

class OptionalDateKeys : public QObject {
 public:
  explicit OptionalDateKeys(QDateTimeEdit* box) : QObject(box), box_(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::KeyPress || forwarding_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text[0].isDigit()) {
      if (DateBoxEmpty(box_)) {
        box_->setDate(startingDate(box_));
        box_->setCurrentSectionIndex(0);
        box_->setSelectedSection(box_->sectionAt(0));
      }
      // The box moves on by itself once a part can take no more digits ("3" for a month).
      const int before = box_->currentSectionIndex();
      forwarding_ = true;
      QCoreApplication::sendEvent(box_, event);
      forwarding_ = false;
      movedOn_ = box_->currentSectionIndex() != before;
      return true;
    }
    // The separator the user types after that part would move on a second time.
    const bool separator = plain && text.size() == 1 && text[0].isPrint() && !text[0].isLetterOrNumber() && !text[0].isSpace();
    const bool swallow = separator && movedOn_;
    movedOn_ = false;
    return swallow;
  }

 private:
  QDateTimeEdit* box_;
  bool forwarding_ = false;
  bool movedOn_ = false;
};

}  // namespace

void MakeOptionalDateBox(QDateTimeEdit* box, const QDate& earliest) {
  // The day before the earliest date admitted stands for no date, so that every admitted date,
  // the earliest too, is a date of its own.
  box->setMinimumDate(earliest.addDays(-1));
  box->setSpecialValueText(QStringLiteral(" "));
  box->installEventFilter(new OptionalDateKeys(box));
}

bool DateBoxEmpty(const QDateTimeEdit* box) { return box->date() == box->minimumDate(); }

void SetDateBox(QDateTimeEdit* box, const QDate& date) { box->setDate(date.isValid() ? date : box->minimumDate()); }

}  // namespace ui
