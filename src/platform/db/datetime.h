#pragma once
// Dates cross into the database as text in many forms (US short dates, "yyyy/mm/dd" census
// dates, the workstation's general form). The engine stores one sortable form; these helpers
// parse what callers send and produce the forms they write and show.
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

// "yyyy-MM-dd HH:mm:ss.zzz": how every date is stored.
QString StorageText(const QDateTime& at);
// Parses the stored form and the forms callers send: ISO ("yyyy-MM-dd[ HH:mm[:ss[.zzz]]]"),
// "yyyy/MM/dd[ time]", US "M/d/yyyy[ h:mm[:ss][ AM|PM]]". Nothing else is a date.
std::optional<QDateTime> ParseDateText(QStringView text);
// True for the exact stored form (used to hand dates back as dates).
bool IsStorageText(QStringView text);

// The workstation's "regional" form. Fixed to the US general form whatever the locale, so what
// the database receives never depends on a workstation's settings: "12/10/2026 7:20:15 AM", and
// the date alone when the time is midnight.
QString RegionalText(const QDateTime& at);
// "mm/dd/yyyy hh:mm:ss AMPM" as the saves write it: "12/10/2026 07:20:15 AM".
QString UsDateTimeText(const QDateTime& at);
// "mm/dd/yyyy".
QString UsDateText(const QDate& day);

}  // namespace db
