/*
 * Builds the date widgets that report prompts share and turns a chosen day into text.
 */
#include "core/report_prompts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "platform/db/datetime.h"

namespace reportprompts {

// RegionalText takes a date-time, so the day is passed as its midnight.
QString ShortDateText(const QDate& day) { return db::RegionalText(QDateTime(day, QTime(0, 0))); }

QDateEdit* makeDatePicker(QWidget* parent, const QString& name) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(name);
  picker->setCalendarPopup(true);
  // This format governs the display only; ShortDateText follows the workstation's setting, so the
  // two texts may differ.
  picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  return picker;
}

QWidget* makeDateRange(QWidget* parent, QDateEdit*& start, QDateEdit*& end) {
  auto* frame = new QGroupBox(QStringLiteral("Report Date   "), parent);
  auto* grid = new QGridLayout(frame);
  // Both pickers belong to the frame; the caller's pointers are valid only while it lives.
  start = makeDatePicker(frame, QStringLiteral("dtStart"));
  end = makeDatePicker(frame, QStringLiteral("dtEnd"));
  grid->addWidget(new QLabel(QStringLiteral("Start Date"), frame), 0, 0);
  grid->addWidget(start, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("End Date"), frame), 1, 0);
  grid->addWidget(end, 1, 1);
  return frame;
}

}  // namespace reportprompts
