#pragma once
// Pieces the report prompts share.
#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

namespace reportprompts {

// A date as the prompts hand it back: the workstation's short-date text.
QString ShortDateText(const QDate& day);
// A date picker with a calendar drop-down, named `name`.
QDateEdit* makeDatePicker(QWidget* parent, const QString& name);
// The "Report Date" frame with the pickers dtStart ("Start Date") and dtEnd ("End Date").
QWidget* makeDateRange(QWidget* parent, QDateEdit*& start, QDateEdit*& end);

}  // namespace reportprompts
