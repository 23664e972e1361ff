// A date box that may hold no date (a birth date not known yet): blank while it holds none, a
// date typed into it as well as one picked or stepped to, and every date from the earliest it
// admits on stored as that date.
//
//   ui::MakeOptionalDateBox(mskBdate, QDate(1900, 1, 1));
//   if (ui::DateBoxEmpty(mskBdate)) ...;
//   ui::SetDateBox(mskBdate, QDate());   // no date
#pragma once

#include <QDate>

class QDateTimeEdit;

namespace ui {

// Gives `box` its empty state (shown blank, below `earliest`) and lets digits typed into it while
// empty start a date, month first as the box shows it. A separator typed just after a part that
// was complete, so that the box had already moved on, is not taken as a move to the next part.
void MakeOptionalDateBox(QDateTimeEdit* box, const QDate& earliest);

// Whether the box holds no date.
bool DateBoxEmpty(const QDateTimeEdit* box);

// Puts `date` into the box; an invalid date empties it.
void SetDateBox(QDateTimeEdit* box, const QDate& date);

}  // namespace ui
