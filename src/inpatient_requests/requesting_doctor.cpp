/*
 * Lets the user name the requesting doctor by code or by name. Enter in the code box and a click
 * on the search button each run a doctor search, and a hit goes through found, which fills both
 * boxes and moves on. A cancelled search shows the refusal message; other failures change nothing.
 */
#include "inpatient_requests/requesting_doctor.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/globals.h"
#include "platform/components/code_search.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

namespace {

void refuse() {
  ui::MsgBox(QStringLiteral("You must fill in the Requesting Doctor First!"), ui::vbOKOnly | ui::vbCritical, QStringLiteral("DoctorId"));
}

}  // namespace

RequestingDoctor::RequestingDoctor(QObject* parent, QLineEdit* code, QLineEdit* name, QAbstractButton* search, QWidget* next)
    : QObject(parent), code_(code), name_(name), next_(next) {
  code_->installEventFilter(this);
  name_->installEventFilter(this);
  ui::connectHandler(search, &QAbstractButton::clicked, this, &RequestingDoctor::SearchByName);
}

bool RequestingDoctor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Covers both the main Enter key and the one on the keypad. Returning true stops the key here,
    // so neither the box nor its window acts on it as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == code_) {
        ui::RunHandler([this] { CodeEntered(); });
        return true;
      }
      if (watched == name_) {
        next_->setFocus();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void RequestingDoctor::found(const QString& name) {
  name_->setText(name);
  // Reads the record of the search just made, so call this only after a successful one.
  code_->setText(gCodeSearch->DoctorRecord.ResultCode);
  if (next_->isVisible()) next_->setFocus();
}

void RequestingDoctor::CodeEntered() {
  // A code of 0 searches nothing: it opens the name box for typing instead.
  if (code_->text() == QLatin1String("0")) {
    name_->setEnabled(true);
    name_->setFocus();
    return;
  }
  clsCodeSearch& search = *gCodeSearch;
  search.SearchMode = true;
  if (search.SearchListing(code_->text(), clsCodeSearch::kDoctorListing))
    found(QStringLiteral("DR. ") + search.DoctorRecord.FirstName + QLatin1Char(' ') + search.DoctorRecord.LastName);
  else if (search.Cancelled)
    refuse();
}

void RequestingDoctor::SearchByName() {
  clsCodeSearch& search = *gCodeSearch;
  if (search.SearchListing(name_->text(), clsCodeSearch::kDoctorListing)) {
    const clsDoctorRecord& d = search.DoctorRecord;
    QStringList names;
    // Empty parts are skipped so that a missing middle name leaves no double space: "A", "" and
    // "C" give "DR. A C".
    for (const QString& part : {d.FirstName, d.MiddleName, d.LastName})
      if (!part.trimmed().isEmpty()) names << part.trimmed();
    found(QStringLiteral("DR. ") + names.join(QLatin1Char(' ')));
  } else if (search.Cancelled) {
    refuse();
  }
}
