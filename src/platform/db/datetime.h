#pragma once
// Dates cross into the database as text in many forms (US short dates, "yyyy/mm/dd" census
// dates, the workstation's general form). The engine stores one sortable form; these helpers
// parse what callers send and produce the forms they write and show.
//
// A date is a wall-clock value, as the server's datetime is: no time zone, no daylight saving.
// Every QDateTime this layer makes is in Qt::UTC holding the wall-clock fields, so arithmetic and
// comparison never consult the workstation's zone (and never meet a missing or doubled hour).
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

// The wall-clock moment `day` at `time` (Qt::UTC, fields as given).
QDateTime WallClock(const QDate& day, const QTime& time = QTime(0, 0));

// "yyyy-MM-dd HH:mm:ss.zzz": how every date is stored.
QString StorageText(const QDateTime& at);
// Parses the stored form and every literal form the server takes: "12/10/2026 7:20:15 AM",
// "12-10-2026", "2026/12/10", "2026-12-10 07:20:15[.345]", "2026-12-10T07:20:15", "20261210",
// "20261210 07:20:15", "Dec 1 2026", "Dec 1, 2026 7:20AM", "1 Dec 2026", "December 1 2026",
// and a time alone ("07:20", on 1 January 1900). Years have four digits.
std::optional<QDateTime> ParseDateText(QStringView text);
// True for the exact stored form (used to hand dates back as dates).
bool IsStorageText(QStringView text);
// The stored form read without any conversion through a time zone; nullopt if not that form.
std::optional<QDateTime> ParseStorageText(const char* s, int n);

// The workstation's "regional" form. Fixed to the US general form whatever the locale, so what
// the database receives never depends on a workstation's settings: "12/10/2026 7:20:15 AM", and
// the date alone when the time is midnight.
QString RegionalText(const QDateTime& at);
// "mm/dd/yyyy hh:mm:ss AMPM" as the saves write it: "12/10/2026 07:20:15 AM".
QString UsDateTimeText(const QDateTime& at);
// "mm/dd/yyyy".
QString UsDateText(const QDate& day);

// The server's convert(varchar, date, style) texts (0/100, 101, 103, 106, 108, 110, 111, 112, 120,
// 121); nullopt for a style the server does not have for dates.
std::optional<QString> DateStyleText(const QDateTime& at, int style);
// The text of a fixed-place style (101, 103, 108, 110, 111, 112, 120) written into `out` (20
// bytes) straight from a date's stored form: its length, 0 for another style or form.
int StoredDateStyleText(const char* stored, int n, int style, char* out);
// datename(month|weekday, d): "December", "Thursday".
QString MonthName(int month);
QString WeekdayName(const QDate& day);

}  // namespace db
