/*
 * Routes Enter and the type choice of two existing widgets to the form's two callbacks, through
 * one event filter that tells the boxes apart by pointer.
 */
#include "charge_records/patient_entry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/globals.h"
#include "platform/components/key_press.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"

namespace charge_records {

PatientEntry::PatientEntry(QComboBox* type, QLineEdit* entry, std::function<void()> enableEntry, std::function<void()> load)
    : QObject(type), type_(type), entry_(entry), enableEntry_(std::move(enableEntry)), load_(std::move(load)) {
  if (gKeyPress) gKeyPress->AllUppers(entry);
  else ui::ForceUpperCase(entry);
  type->installEventFilter(this);
  entry->installEventFilter(this);
  // activated fires only when the user picks an entry, so setting the index from code does not
  // switch to typing.
  ui::connectHandler(type, &QComboBox::activated, this, [this] { enableEntry_(); });
}

bool PatientEntry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == type_) {
        // Returning true stops the key here, so that Enter does not go on to the box itself.
        ui::RunHandler(enableEntry_);
        return true;
      }
      if (watched == entry_) {
        ui::RunHandler(load_);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace charge_records
