/*
 * Teaches a SQLite handle to calculate and compare as the database server does, since translated
 * statements call these functions by name. InstallEngineFunctions registers them on one handle,
 * with the TSQL collation that compares texts through CompareServerText. Simple functions share
 * one callback, which turns SQLite's arguments into QVariants, runs the function and writes the
 * answer back; the others read SQLite's values directly. Functions that can throw are wrapped so
 * that the exception becomes a SQL error, because it must not unwind through SQLite's C code.
 * Dates travel as stored text and decimals as doubles, which the decimal functions turn into whole
 * units of a scale while they calculate.
 */
#include "platform/db/engine_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/db/conversions.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"
#include "platform/db/text_order.h"
#include "platform/db/translator.h"
#include "platform/db/values.h"

namespace db {

namespace {

// Counts blanks only, not tabs or other white space: "AB  " has 4 bytes and gives 2, and a text of
// nothing but blanks gives 0. CompareServerText relies on it to treat texts that differ only in
// trailing blanks as equal.
int trimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// A test of shape, not of the calendar: a month 13 passes. Its use is that the fields stand at
// fixed places, largest first, so two such texts can be ordered by their bytes without being
// parsed.
bool storageForm(const char* s, int n) {
  if (n != 23) return false;
  for (int i = 0; i < 23; ++i) {
    const char c = s[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16 || i == 19;
    if (sep) continue;
    if (c < '0' || c > '9') return false;
  }
  return s[4] == '-' && s[10] == ' ' && s[19] == '.';
}

// A cheap filter run before any parsing: at least 8 bytes, a digit first, and a '/' or '-' among
// the four bytes after it. "5/1/2024" passes at its second byte and "2024-01-05" at its fifth.
// Other texts can pass as well, so a caller that needs a real date must still parse.
bool dateLooking(const char* s, int n) {
  if (n < 8 || s[0] < '0' || s[0] > '9') return false;
  for (int i = 1; i < 5 && i < n; ++i)
    if (s[i] == '/' || s[i] == '-') return true;
  return false;
}

// The stored form is tried first on the raw bytes; only a text in another form pays for a QString
// and the general date parser.
std::optional<QDateTime> asDate(const char* s, int n) {
  if (!dateLooking(s, n)) return std::nullopt;
  if (auto d = ParseStorageText(s, n)) return d;
  return ParseDateText(QString::fromUtf8(s, n));
}

// SQLite passes lengths in bytes and the texts need not end in a zero byte. Indexes on columns
// with this collation are built in the order it gives, so a change to CompareServerText's order
// leaves existing ones wrongly sorted until they are rebuilt.
int collate(void*, int na, const void* pa, int nb, const void* pb) {
  return CompareServerText(static_cast<const char*>(pa), na, static_cast<const char*>(pb), nb);
}

// The functions below see just four kinds of argument: LongLong, Double, QString and a null
// variant. Several of them test for exactly these type ids to choose between whole-number, decimal
// and text rules, so an integer must not arrive here as a plain int.
QVariant fromValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL: return QVariant();
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  }
}

// Booleans go out as 0 or 1 and dates as stored text, because SQLite has no type for either.
// SQLITE_TRANSIENT makes SQLite copy the bytes at once; the QByteArray that holds them is gone
// when this returns.
void setResult(sqlite3_context* ctx, const QVariant& v) {
  if (v.isNull() || !v.isValid()) { sqlite3_result_null(ctx); return; }
  switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
      sqlite3_result_int64(ctx, v.toLongLong()); return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: {
      const QByteArray b = StorageText(v.toDateTime()).toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QDate: {
      const QByteArray b = StorageText(WallClock(v.toDate())).toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray b = v.toString().toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
  }
}

// A number from an engine value; a text converts as the server converts it to a float.
std::optional<double> numeric(const QVariant& v) {
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return v.toDouble();
  try {
    return ConvertTo(v, SqlType::text(), SqlType::of(SqlType::Float), Fit::Cut).toDouble();
  } catch (const DbError&) {
    // A text that is no number gives an empty result instead of an exception, so that the
    // arithmetic functions can raise their own message.
    return std::nullopt;
  }
}

// A whole result goes back as an integer, so 3.0 becomes 3 while 2.5 stays a float. The limit of
// 9e15 lies just under 2^53 (about 9.007e15), below which a double holds every whole number
// exactly.
QVariant numberValue(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9e15) return qlonglong(d);
  return d;
}

// An empty result means either NULL or a text that is no date; callers that must tell them apart
// look at the argument again.
std::optional<QDateTime> dateArg(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  if (v.typeId() != QMetaType::QString) {
    // A number counts days from 1 January 1900, with the fraction as the time of day: 1.5 is 2
    // January 1900 at 12:00. Rounding to whole milliseconds keeps binary fractions from falling
    // one short.
    return WallClock(QDate(1900, 1, 1)).addMSecs(qint64(std::llround(v.toDouble() * 86400000.0)));
  }
  return ParseDateText(v.toString());
}

// The message ends up as the statement's SQL error, through the catch in callBuiltin.
[[noreturn]] void fail(const char* msg) { throw std::runtime_error(msg); }

// Brings every accepted spelling to one name, which the date functions then compare with. The
// short forms are easy to mix up: "m" is month and "n" minute, "y" is the day of the year and "w"
// the weekday. An unknown part fails the statement, so the last branch of each caller can take
// what remains without a test.
QString canonicalPart(const QString& p) {
  const QString s = p.toLower();
  if (s == "year" || s == "yy" || s == "yyyy") return "year";
  if (s == "quarter" || s == "qq" || s == "q") return "quarter";
  if (s == "month" || s == "mm" || s == "m") return "month";
  if (s == "dayofyear" || s == "dy" || s == "y") return "dayofyear";
  if (s == "day" || s == "dd" || s == "d") return "day";
  if (s == "week" || s == "wk" || s == "ww") return "week";
  if (s == "weekday" || s == "dw" || s == "w") return "weekday";
  if (s == "hour" || s == "hh") return "hour";
  if (s == "minute" || s == "mi" || s == "n") return "minute";
  if (s == "second" || s == "ss" || s == "s") return "second";
  if (s == "millisecond" || s == "ms") return "millisecond";
  fail("Unsupported date part");
}

using Builtin = QVariant (*)(const std::vector<QVariant>&);

// The one entry of the table below that is registered without the deterministic flag, since SQLite
// could otherwise reuse an earlier answer.
QVariant fnGetdate(const std::vector<QVariant>&) { return StorageText(clk::serverNow()); }

// Numbers answer 1 without a look at their value, and NULL answers 0, not NULL.
QVariant fnIsnumeric(const std::vector<QVariant>& a) {
  if (a[0].isNull()) return 0;
  if (a[0].typeId() != QMetaType::QString) return 1;
  return IsNumericText(a[0].toString()) ? 1 : 0;
}

[[noreturn]] void badDate() { fail("Conversion failed when converting date and/or time from character string."); }

QVariant fnDatepart(const std::vector<QVariant>& a) {
  const auto d = dateArg(a[1]);
  // NULL in gives NULL out, but a text that cannot be read as a date fails the statement.
  if (!d) { if (a[1].isNull()) return QVariant(); badDate(); }
  const QString p = canonicalPart(a[0].toString());
  const QDate day = d->date();
  if (p == "year") return day.year();
  // Whole division groups the months by three: August gives (8 - 1) / 3 + 1 = 3.
  if (p == "quarter") return (day.month() - 1) / 3 + 1;
  if (p == "month") return day.month();
  if (p == "dayofyear") return day.dayOfYear();
  if (p == "day") return day.day();
  // Weeks begin on Sunday and week 1 is the one holding 1 January, however short. The middle term
  // is the number of days that week had before 1 January. In 2024, which began on a Monday, it is
  // 1: 6 January gives (6 + 1 - 1) / 7 + 1 = 1, and Sunday 7 January gives 7 / 7 + 1 = 2.
  if (p == "week") return (day.dayOfYear() + QDate(day.year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1;
  if (p == "weekday") return day.dayOfWeek() % 7 + 1;  // Sunday = 1
  if (p == "hour") return d->time().hour();
  if (p == "minute") return d->time().minute();
  if (p == "second") return d->time().second();
  return d->time().msec();
}

// Only months and weekdays have names; the other parts come back as fnDatepart's number turned
// into text.
QVariant fnDatename(const std::vector<QVariant>& a) {
  const auto d = dateArg(a[1]);
  if (!d) { if (a[1].isNull()) return QVariant(); badDate(); }
  const QString p = canonicalPart(a[0].toString());
  if (p == "month") return MonthName(d->date().month());
  if (p == "weekday") return WeekdayName(d->date());
  return fnDatepart(a).toString();
}

// Whole units of `part` crossed between two wall-clock moments, as the server counts them.
QVariant fnDatediff(const std::vector<QVariant>& a) {
  const auto x = dateArg(a[1]), y = dateArg(a[2]);
  if (!x || !y) {
    // A NULL on either side wins over an unreadable text on the other: the answer is then NULL,
    // not an error.
    if (a[1].isNull() || a[2].isNull()) return QVariant();
    badDate();
  }
  const QString p = canonicalPart(a[0].toString());
  const QDate dx = x->date(), dy = y->date();
  // Years, quarters and months are subtracted as calendar fields, so what counts is the boundary
  // crossed and not the time passed: 31 December 2023 to 1 January 2024 is 1 year, 1 quarter and 1
  // month.
  if (p == "year") return dy.year() - dx.year();
  if (p == "quarter") return (dy.year() - dx.year()) * 4 + ((dy.month() - 1) / 3 - (dx.month() - 1) / 3);
  if (p == "month") return (dy.year() - dx.year()) * 12 + dy.month() - dx.month();
  if (p == "day" || p == "dayofyear" || p == "weekday") return qlonglong(dx.daysTo(dy));
  // Both days are moved back to the Sunday of their week, so the distance between them is a
  // multiple of 7. Saturday 6 January 2024 goes to 31 December and Sunday 7 January stays, which
  // makes 7 / 7 = 1 week crossed in one day.
  if (p == "week") return qlonglong(dx.addDays(-(dx.dayOfWeek() % 7)).daysTo(dy.addDays(-(dy.dayOfWeek() % 7))) / 7);
  // Sets the fields below the part to zero before subtracting, so that boundaries are counted here
  // too: from 10:59:59 to 11:00:00 becomes 10:00 to 11:00, 3600000 ms, and gives 1 hour although
  // one second passed.
  auto truncated = [&](const QDateTime& d) {
    const QTime t = d.time();
    const QTime cut(t.hour(), p == "hour" ? 0 : t.minute(), (p == "second" || p == "millisecond") ? t.second() : 0,
                    p == "millisecond" ? t.msec() : 0);
    return WallClock(d.date(), cut).toMSecsSinceEpoch();
  };
  const qint64 ms = truncated(*y) - truncated(*x);
  if (p == "hour") return ms / 3600000;
  if (p == "minute") return ms / 60000;
  if (p == "second") return ms / 1000;
  return ms;
}

QVariant fnDateadd(const std::vector<QVariant>& a) {
  const auto d = dateArg(a[2]);
  // A NULL count or date gives NULL, even when the count is NULL and the date unreadable. Only an
  // unreadable date with a real count is an error.
  if (!d || a[1].isNull()) {
    if (a[2].isNull() || a[1].isNull()) return QVariant();
    badDate();
  }
  const QString p = canonicalPart(a[0].toString());
  // The count loses its fraction toward zero: 1.9 adds 1 and -1.9 takes 1 away.
  const qint64 n = qint64(a[1].toDouble());
  QDateTime r = *d;
  // Years and months go through Qt's calendar steps, which fall back to the last day of a shorter
  // month: 31 January 2024 plus one month is 29 February. The parts day, dayofyear and weekday
  // have no branch of their own; they reach the last one and add days.
  if (p == "year") r = r.addYears(int(n));
  else if (p == "quarter") r = r.addMonths(int(n) * 3);
  else if (p == "month") r = r.addMonths(int(n));
  else if (p == "week") r = r.addDays(n * 7);
  else if (p == "hour") r = r.addSecs(n * 3600);
  else if (p == "minute") r = r.addSecs(n * 60);
  else if (p == "second") r = r.addSecs(n);
  else if (p == "millisecond") r = r.addMSecs(n);
  else r = r.addDays(n);
  return StorageText(r);
}

QString rtrimmed(QString s) { while (s.endsWith(' ')) s.chop(1); return s; }

// Trailing blanks do not count, so "AB  " has length 2; leading blanks do. The count is in
// QString's UTF-16 units.
QVariant fnLen(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(qlonglong(rtrimmed(a[0].toString()).size())); }
QVariant fnLeft(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().left(a[1].toInt())); }
QVariant fnRight(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().right(a[1].toInt())); }
QVariant fnUpper(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().toUpper()); }
QVariant fnLower(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().toLower()); }
// This function and the two after it give NULL for an unreadable text as well as for NULL;
// fnDatepart raises an error for the first.
QVariant fnYear(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().year()) : QVariant(); }
QVariant fnMonth(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().month()) : QVariant(); }
QVariant fnDay(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().day()) : QVariant(); }
// A negative count gives an empty text, as it does in fnReplicate.
QVariant fnSpace(const std::vector<QVariant>& a) { return QString(qMax(0, a[0].toInt()), ' '); }
QVariant fnReplicate(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().repeated(qMax(0, a[1].toInt()))); }
// Positions count from 1, both in the optional start and in the result, while QString counts from
// 0. Looking for "b" in "ABC" finds index 1 and returns 2; indexOf's -1 for no match becomes 0. A
// start below 1 searches from the beginning.
QVariant fnCharindex(const std::vector<QVariant>& a) {
  if (a[0].isNull() || a[1].isNull()) return QVariant();
  const int from = a.size() > 2 && !a[2].isNull() ? qMax(0, a[2].toInt() - 1) : 0;
  return a[1].toString().indexOf(a[0].toString(), from, Qt::CaseInsensitive) + 1;
}
// Width 10 and no decimals hold when the arguments are left out or NULL. The number is padded on
// the left: 12.345 with width 6 and one decimal gives "12.3" after two blanks.
QVariant fnStr(const std::vector<QVariant>& a) {
  if (a[0].isNull()) return QVariant();
  const int len = a.size() > 1 && !a[1].isNull() ? a[1].toInt() : 10;
  const int dec = a.size() > 2 && !a[2].isNull() ? a[2].toInt() : 0;
  return QString::number(a[0].toDouble(), 'f', dec).rightJustified(len, ' ');
}

// The server's '+' where the statement could not tell texts from numbers.
QVariant fnPlus(const std::vector<QVariant>& a) {
  const QVariant& x = a[0];
  const QVariant& y = a[1];
  if (x.isNull() || y.isNull()) return QVariant();
  const bool xt = x.typeId() == QMetaType::QString, yt = y.typeId() == QMetaType::QString;
  if (xt && yt) return x.toString() + y.toString();
  // A stored date plus a number moves the date by that many days, 0.5 being twelve hours. This
  // stands before the numeric sum because a date text has no numeric value; a text such as "5" is
  // not in stored form and goes on to be added as a number.
  if (xt && IsStorageText(x.toString()) && !yt) return StorageText(ParseDateText(x.toString())->addMSecs(qint64(std::llround(y.toDouble() * 86400000.0))));
  const auto nx = numeric(x), ny = numeric(y);
  if (!nx || !ny) fail("Conversion failed when converting a text value to a number.");
  // Two integers are added as integers, since a sum through doubles would lose digits past 2^53.
  // The text "5" plus 3 takes the line below instead and still gives the integer 8.
  if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong) return x.toLongLong() + y.toLongLong();
  return numberValue(*nx + *ny);
}

// A date minus days (or minus a date: the difference as a date after 1 January 1900).
QVariant fnMinus(const std::vector<QVariant>& a) {
  const QVariant& x = a[0];
  const QVariant& y = a[1];
  if (x.isNull() || y.isNull()) return QVariant();
  // The left side decides the meaning: if it is a text that reads as a date, days or a date are
  // taken from it; otherwise both sides must be numbers.
  const auto dx = x.typeId() == QMetaType::QString ? ParseDateText(x.toString()) : std::nullopt;
  if (!dx) {
    const auto nx = numeric(x), ny = numeric(y);
    if (!nx || !ny) fail("Conversion failed when converting a text value to a number.");
    return numberValue(*nx - *ny);
  }
  if (y.typeId() == QMetaType::QString) {
    const auto dy = ParseDateText(y.toString());
    if (!dy) badDate();
    // The span is laid onto 1 January 1900: 3 January 2024 minus 1 January 2024 is two days and
    // gives 3 January 1900. Read back as a number of days, that date is 2 again.
    return StorageText(WallClock(QDate(1900, 1, 1)).addMSecs(dy->msecsTo(*dx)));
  }
  return StorageText(dx->addMSecs(-qint64(std::llround(y.toDouble() * 86400000.0))));
}

QVariant fnDiv(const std::vector<QVariant>& a) {
  if (a[0].isNull() || a[1].isNull()) return QVariant();
  const auto x = numeric(a[0]), y = numeric(a[1]);
  if (!x || !y) fail("Conversion failed when converting a text value to a number.");
  // Must come before the integer division, which is undefined in C++ for a zero divisor.
  if (*y == 0) fail("Divide by zero error encountered.");
  // Two integers divide as integers and are cut toward zero: 7 / 2 is 3 and -7 / 2 is -3. A float
  // or a text on either side makes it a float division.
  if (a[0].typeId() == QMetaType::LongLong && a[1].typeId() == QMetaType::LongLong) return a[0].toLongLong() / a[1].toLongLong();
  return *x / *y;
}

// Values that are not text pass unchanged. A blank text becomes 1 January 1900, and a text that is
// no date fails the statement.
QVariant fnDatenorm(const std::vector<QVariant>& a) {
  const QVariant& v = a[0];
  if (v.isNull() || v.typeId() != QMetaType::QString) return v;
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return StorageText(WallClock(QDate(1900, 1, 1)));
  const auto d = ParseDateText(s);
  if (!d) badDate();
  return StorageText(*d);
}

// The argument count is a promise to the function: SQLite refuses a call with another number, so
// the functions index their arguments without checking. One that takes optional arguments has a
// row for each count and looks at the size of its list.
struct BuiltinDef { const char* name; int argc; Builtin fn; };
const BuiltinDef kBuiltins[] = {
    {"getdate", 0, fnGetdate},          {"isnumeric", 1, fnIsnumeric},    {"tsql_datepart", 2, fnDatepart},
    {"tsql_datediff", 3, fnDatediff},   {"tsql_dateadd", 3, fnDateadd},   {"tsql_datename", 2, fnDatename},
    {"tsql_len", 1, fnLen},             {"tsql_left", 2, fnLeft},         {"tsql_right", 2, fnRight},
    {"tsql_upper", 1, fnUpper},         {"tsql_lower", 1, fnLower},       {"tsql_year", 1, fnYear},
    {"tsql_month", 1, fnMonth},         {"tsql_day", 1, fnDay},           {"tsql_space", 1, fnSpace},
    {"tsql_replicate", 2, fnReplicate}, {"tsql_charindex", 2, fnCharindex}, {"tsql_charindex", 3, fnCharindex},
    {"tsql_str", 1, fnStr},             {"tsql_str", 2, fnStr},           {"tsql_str", 3, fnStr},
    {"tsql_plus", 2, fnPlus},           {"tsql_minus", 2, fnMinus},       {"tsql_div", 2, fnDiv},
    {"tsql_datenorm", 1, fnDatenorm},
};

// One callback serves the whole table; the function to run travels as SQLite's user data. Catching
// here is required, since an exception must not pass through SQLite's C frames, and the -1 tells
// SQLite to read the message up to its end.
void callBuiltin(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto fn = reinterpret_cast<Builtin>(sqlite3_user_data(ctx));
  std::vector<QVariant> args;
  args.reserve(size_t(argc));
  for (int i = 0; i < argc; ++i) args.push_back(fromValue(argv[i]));
  try {
    setResult(ctx, fn(args));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// ---- types written in statements, parsed once per prepared statement (the engine keeps them
// beside a constant argument).

SqlType typeArg(sqlite3_context* ctx, sqlite3_value** argv, int i) {
  // SQLite keeps this parsed type only while the argument is a constant of the statement, and may
  // drop it at any time, so a miss is normal and parses again. A copy is returned because
  // sqlite3_set_auxdata may delete the object it is given before it returns. Callers may therefore
  // change their copy without touching the kept one.
  if (auto* t = static_cast<SqlType*>(sqlite3_get_auxdata(ctx, i))) return *t;
  const SqlType type = SqlType::fromName(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i]))));
  sqlite3_set_auxdata(ctx, i, new SqlType(type), [](void* p) { delete static_cast<SqlType*>(p); });
  return type;
}

// tsql_convert(type, value, style, source type): convert() and cast().
void callConvert(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    // A stored date to a text of fixed places (a year's report converts every line's date):
    // written from the stored digits.
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_type(argv[2]) == SQLITE_INTEGER) {
      // The short way is taken only for a text target with a style given, from a source typed as a
      // date or not known. When StoredDateStyleText writes nothing, control drops to the general
      // conversion below.
      const SqlType target = typeArg(ctx, argv, 0), source = typeArg(ctx, argv, 3);
      if (target.kind == SqlType::Text && (source.kind == SqlType::Date || !source.known())) {
        char out[20];
        int n = StoredDateStyleText(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]),
                                    sqlite3_value_int(argv[2]), out);
        if (n > 0) {
          // A type written without a length means 30 characters in the general way. This buffer
          // holds 20, so only a length that was written out can cut the text here, as when a type
          // of length 7 keeps the first 7 characters.
          const bool sized = std::strchr(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), '(') != nullptr;
          if (sized && target.length >= 0) n = std::min(n, target.length);
          sqlite3_result_text(ctx, out, n, SQLITE_TRANSIENT);
          return;
        }
      }
    }
    const QVariant v = fromValue(argv[1]);
    if (v.isNull()) { sqlite3_result_null(ctx); return; }
    const QString typeName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    SqlType target = typeArg(ctx, argv, 0);
    const SqlType source = typeArg(ctx, argv, 3);
    if (target.kind == SqlType::Text) {
      // A text type without a length gets 30 in a conversion, so the written name has to be
      // inspected and not just the parsed type. A negative length means no limit.
      if (!typeName.contains(QLatin1Char('('))) target.length = 30;
      // A NULL style is handed on as -1, to keep it apart from style 0.
      const int style = sqlite3_value_type(argv[2]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[2]);
      QString s = TextOf(v, source, style);
      if (target.length >= 0) s.truncate(target.length);
      setResult(ctx, s);
      return;
    }
    if (!target.known()) throw DbError(QStringLiteral("Type %1 is not a defined system type.").arg(typeName));
    setResult(ctx, ConvertTo(v, source, target, Fit::Cut));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// tsql_store(value, column type, source type, table, column): a value on its way into a column.
void callStore(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const QVariant v = fromValue(argv[0]);
    // NULL leaves before either type is parsed, so this function raises no error for a NULL on its
    // way into any column.
    if (v.isNull()) { sqlite3_result_null(ctx); return; }
    const ColumnName where{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[3]))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[4])))};
    // The arguments stand in another order than ConvertTo wants them: the source type is the third
    // and the column type the second. Fit::Store, unlike the Fit::Cut of callConvert, marks the
    // value as going into a column, whose name goes along.
    setResult(ctx, ConvertTo(v, typeArg(ctx, argv, 2), typeArg(ctx, argv, 1), Fit::Store, &where));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// ---- exact decimal arithmetic: money and decimal values in units of their places.

bool scaledArg(sqlite3_value* v, int scale, Scaled* out) {
  // Gives false for NULL alone and then leaves `out` untouched. Other values become whole units of
  // the scale: the integer 5 at scale 2 is 500 units. A text that does not convert throws, so
  // callers need a try block around this.
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: *out = Rescale(Scaled{sqlite3_value_int64(v), 0}, scale); return true;
    case SQLITE_FLOAT: *out = ToScaled(sqlite3_value_double(v), scale); return true;
    default: {
      const QVariant d = ConvertTo(fromValue(v), SqlType::text(), SqlType::decimal(38, scale), Fit::Cut);
      *out = ToScaled(d.toDouble(), scale);
      return true;
    }
  }
}

// The largest power of ten that fits in 128 bits is 10^38, so `n` must not go above 38; zero or
// less gives 1.
__int128 pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

// The first two arguments are the operands, followed by the scale of each and the scale of the
// result. NULL in either operand gives NULL, even when the other one is a zero divisor.
void decimalOp(sqlite3_context* ctx, sqlite3_value** argv, char op) {
  try {
    const int sa = sqlite3_value_int(argv[2]), sb = sqlite3_value_int(argv[3]), sr = sqlite3_value_int(argv[4]);
    Scaled a, b;
    if (!scaledArg(argv[0], sa, &a) || !scaledArg(argv[1], sb, &b)) { sqlite3_result_null(ctx); return; }
    Scaled r;
    switch (op) {
      case '+': case '-': {
        // Both sides are brought to the finer scale before they are added: 1.5 (15 units at scale
        // 1) and 0.25 (25 at scale 2) become 150 + 25 = 175 units at scale 2. Only the sum is
        // brought to the result's scale.
        const int s = std::max(sa, sb);
        const Scaled x = Rescale(a, s), y = Rescale(b, s);
        r = Rescale(Scaled{op == '+' ? x.units + y.units : x.units - y.units, s}, sr);
        break;
      }
      case '*':
        // Two factors below 10^19 have a product below 10^38, which still fits in 128 bits. Larger
        // factors are multiplied as doubles, which keeps the magnitude but not every digit.
        if (abs128(a.units) < pow10(19) && abs128(b.units) < pow10(19)) r = Rescale(Scaled{a.units * b.units, sa + sb}, sr);
        else r = ToScaled(ToDouble(a) * ToDouble(b), sr);
        break;
      default: {
        if (b.units == 0) throw std::runtime_error("Divide by zero error encountered.");
        // the quotient in the result's places, cut (not rounded) as the server divides
        const int shift = sr - sa + sb;
        // The dividend is widened first so that one whole division yields the result's places. For
        // 10.00 / 3 with scales 2, 0 and 6 the shift is 4: 1000 * 10^4 / 3 = 3333333 units, or
        // 3.333333. The test keeps the widened dividend under 10^37; a larger one goes to the
        // double division at the end.
        if (shift >= 0 && abs128(a.units) < pow10(std::max(0, 37 - shift))) {
          r = Scaled{a.units * pow10(shift) / b.units, sr};
        } else if (shift < 0) {
          // When the result has fewer places than the plain quotient, the divisor is widened
          // instead. Dividing once and cutting once avoids a second loss that a later cut would
          // add.
          r = Scaled{a.units / (b.units * pow10(-shift)), sr};
        } else {
          r = ToScaled(ToDouble(a) / ToDouble(b), sr);
        }
        break;
      }
    }
    // SQLite has no decimal type, so the exact units leave as a double; the next decimal function
    // turns them into units of the scale it is given.
    sqlite3_result_double(ctx, ToDouble(r));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void callDadd(sqlite3_context* c, int, sqlite3_value** v) { decimalOp(c, v, '+'); }
void callDsub(sqlite3_context* c, int, sqlite3_value** v) { decimalOp(c, v, '-'); }
void callDmul(sqlite3_context* c, int, sqlite3_value** v) { decimalOp(c, v, '*'); }
void callDdiv(sqlite3_context* c, int, sqlite3_value** v) { decimalOp(c, v, '/'); }

// tsql_round(value, places, scale): rounds half away from zero in the value's own places.
void callRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int places = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    Scaled v;
    if (!scaledArg(argv[0], scale, &v)) { sqlite3_result_null(ctx); return; }
    // Nothing lies beyond the wanted places, so the value goes back as it came, with its own
    // SQLite type.
    if (places >= scale) { sqlite3_result_value(ctx, argv[0]); return; }
    // A unit is one step of the last place kept, counted in units of the scale. For 2.675 at scale
    // 3 and 2 places it is 10: (2675 + 5) / 10 * 10 = 2680, or 2.68. Places below zero work too:
    // 123.45 at scale 2 and -1 places has unit 1000 and gives 12000, or 120.
    const __int128 unit = pow10(scale - places);
    // Rounding works on the absolute value and puts the sign back afterward, which makes -2.675 go
    // to -2.68, away from zero.
    const __int128 a = abs128(v.units);
    const __int128 q = (a + unit / 2) / unit * unit;
    const Scaled r{v.units < 0 ? -q : q, scale};
    // A value without decimals stays an integer, so that a later division still follows the
    // integer rules.
    if (scale == 0) sqlite3_result_int64(ctx, qint64(r.units));
    else sqlite3_result_double(ctx, ToDouble(r));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// round(value, places) of a float: half away from zero from the value's decimal digits, as the
// server rounds a float (through a numeric); the engine's own round works on the binary value and
// gives 2.67 for 2.675. Places below 0 count as 0 there too.
void callFloatRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_double(ctx, Rounded(sqlite3_value_double(argv[0]), std::max(0, sqlite3_value_int(argv[1]))));
}

// Money worked out by a statement: past the money range an error, as the server's money is; the
// value passes through otherwise.
void callMoney(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Only integers and floats are held against the range; NULL and texts pass unexamined.
  const int t = sqlite3_value_type(argv[0]);
  if ((t == SQLITE_INTEGER || t == SQLITE_FLOAT) && !Currency::fits(sqlite3_value_double(argv[0]))) {
    sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type money.", -1);
    return;
  }
  sqlite3_result_value(ctx, argv[0]);
}

// Divide by zero is an error, as on the server; the value passes through otherwise.
void callNz(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // SQLite's own division answers NULL for a zero divisor, so the divisor has to pass through here
  // for the statement to fail instead.
  const int t = sqlite3_value_type(argv[0]);
  if ((t == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) || (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0)) {
    sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
    return;
  }
  sqlite3_result_value(ctx, argv[0]);
}

// A number the program issued, as text ("C1051PA", "PAI-0000120", "WR-0000001", "30044"): its
// head in capitals, the number (the last run of digits, at most 18) and letters after it. The
// counters' draw finds the numbers issued at or above a counter by an index on the head and the
// number (platform/db/counter.h), both in byte order: no change of the order of texts touches it.
// server_functions.sql gives the server the same two.
struct IssuedParts {
  // Empty is a valid head, as for "30044", so it cannot serve as the sign that the text is no
  // issued number; the missing number is that sign.
  std::string head;
  std::optional<qint64> number;
};
// Reads from the end: "C1051PA" loses "PA", its digits give 1051 and the head is "C";
// "PAI-0000120" gives "PAI-" and 120. A text such as "A12-B" has no number, because after the
// letters comes a '-' and not a digit.
IssuedParts issuedParts(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return {};
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  std::size_t end = std::size_t(sqlite3_value_bytes(v));
  // A blank counts as a letter, which makes trailing blanks drop off together with the letters.
  // Only ASCII letters count, so the result depends on no locale.
  auto letter = [](char c) { return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (end > 0 && letter(s[end - 1])) --end;
  std::size_t first = end;
  while (first > 0 && digit(s[first - 1])) --first;
  // Eighteen digits always fit in a signed 64-bit number, so the loop below cannot overflow. A
  // longer run is treated as no issued number, not cut short.
  if (first == end || end - first > 18) return {};
  std::size_t begin = 0;
  while (begin < first && s[begin] == ' ') ++begin;
  qint64 n = 0;
  for (std::size_t i = first; i < end; ++i) n = n * 10 + (s[i] - '0');
  std::string head(s + begin, first - begin);
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return {std::move(head), n};
}

void callIssuedHead(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const IssuedParts p = issuedParts(argv[0]);
  if (!p.number) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, p.head.data(), int(p.head.size()), SQLITE_TRANSIENT);
}

void callIssuedNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const IssuedParts p = issuedParts(argv[0]);
  if (!p.number) sqlite3_result_null(ctx);
  else sqlite3_result_int64(ctx, *p.number);
}

// The stored form of a date column's value; a value already in it passes untouched.
void callDatenorm(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Returning SQLite's own value spares the way through QString and the date parser and back, for
  // what is the usual content of a date column.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
      ParseStorageText(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]))) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  // callBuiltin finds its function in the user data, so this callback has to be registered with
  // fnDatenorm there, as InstallEngineFunctions does.
  callBuiltin(ctx, argc, argv);
}

// ---- aggregates that add money up exactly.

// The engine's aggregate memory is aligned for 8 bytes only: the 128-bit sum is copied in and out.
struct ExactSum {
  unsigned char units[sizeof(__int128)];
  qint64 count;
  __int128 get() const { __int128 v; memcpy(&v, units, sizeof v); return v; }
  void set(__int128 v) { memcpy(units, &v, sizeof v); }
};

// The scale is no argument of the call but sits in the user data, set when the function was
// registered. NULLs return before the aggregate memory is requested, so a group of only NULLs has
// none and exactFinal answers NULL.
template <bool Average>
void exactStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  // SQLite hands out this memory filled with zeros at the first call for a group, which is why the
  // sum and the count are never set to their start.
  auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
  if (!s) return;
  const int scale = int(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  try {
    Scaled v;
    scaledArg(argv[0], scale, &v);
    s->set(s->get() + v.units);
    ++s->count;
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

template <bool Average>
void exactFinal(sqlite3_context* ctx) {
  // Asking for 0 bytes returns the memory only if a step made it; it allocates nothing for an
  // empty group.
  auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) { sqlite3_result_null(ctx); return; }
  const int scale = int(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  // The average is cut to the scale, not rounded: 10.00 over 3 rows at scale 2 is 1000 / 3 = 333
  // units, or 3.33.
  const __int128 units = Average ? s->get() / s->count : s->get();
  sqlite3_result_double(ctx, ToDouble(Scaled{units, scale}));
}

struct IntAverage {
  qint64 sum;
  qint64 count;
};

void intAvgStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<IntAverage*>(sqlite3_aggregate_context(ctx, sizeof(IntAverage)));
  if (!s) return;
  s->sum += sqlite3_value_int64(argv[0]);
  ++s->count;
}

void intAvgFinal(sqlite3_context* ctx) {
  auto* s = static_cast<IntAverage*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) { sqlite3_result_null(ctx); return; }
  sqlite3_result_int64(ctx, qint64(s->sum / s->count));  // an int's average is an int, cut
}

// ---- kvd_first_free(issued, from, count, last): the first number from `from` on that begins
// `count` numbers up to `last` none of which is among the issued ones; NULL when there is none. A
// counter's draw hands it the numbers issued ahead of the counter (platform/db/counter.cpp): sorted
// here, they cost a fraction of what the engine's own LEAD over them does.

struct FirstFree {
  // Lives on the heap, with only its pointer in SQLite's aggregate memory, because SQLite frees
  // that memory without running the vector's destructor.
  qint64 from = 0, count = 1, last = 0;
  std::vector<qint64> issued;
};

void firstFreeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto** slot = static_cast<FirstFree**>(sqlite3_aggregate_context(ctx, sizeof(FirstFree*)));
  if (!slot) { sqlite3_result_error_nomem(ctx); return; }
  // The start, count and limit are taken from the first row and ignored on later ones, so they
  // should be the same throughout a group. A count below 1 is raised to 1.
  if (!*slot) *slot = new FirstFree{sqlite3_value_int64(argv[1]), std::max<qint64>(sqlite3_value_int64(argv[2]), 1), sqlite3_value_int64(argv[3]), {}};
  // A NULL adds no number but still sets the search up, so a group with a single NULL row answers
  // `from` if the run fits. A group without rows answers NULL.
  if (sqlite3_value_type(argv[0]) != SQLITE_NULL) (*slot)->issued.push_back(sqlite3_value_int64(argv[0]));
}

void firstFreeFinal(sqlite3_context* ctx) {
  auto** slot = static_cast<FirstFree**>(sqlite3_aggregate_context(ctx, 0));
  // Takes over the object so that it is freed on every way out; SQLite calls the final function
  // even when the statement is broken off after a step.
  std::unique_ptr<FirstFree> f(slot ? *slot : nullptr);
  if (!f) { sqlite3_result_null(ctx); return; }
  std::sort(f->issued.begin(), f->issued.end());
  qint64 next = f->from;
  // `next` is the best start so far. With from 5, count 2 and 5, 6, 8, 11 issued, it moves to 6, 7
  // and then 9; at 11 the pair 9 and 10 is free and the loop ends. Numbers below `next`,
  // duplicates included, change nothing, but the list has to be sorted.
  for (const qint64 n : f->issued) {
    if (n >= next + f->count) break;
    if (n >= next) next = n + 1;
  }
  // The whole run must end by `last`: start 9 with count 2 needs a last of at least 10.
  if (next > f->last - f->count + 1) sqlite3_result_null(ctx);
  else sqlite3_result_int64(ctx, next);
}

// ---- tsql_string_agg(value, separator [, key, descending]...): the values that are not NULL,
// joined by the separator in the order of the keys (NULL first, numbers before texts, texts as the
// server compares them); rows with equal keys keep the order they came in.

struct StringAggRow {
  QByteArray value;
  // Copies owned by the StringAgg that holds the row. The row itself does not free them, since
  // rows are moved about while the list grows and is sorted.
  std::vector<sqlite3_value*> keys;
};
struct StringAgg {
  // The separator and the directions come from the first row of the group, also when that row's
  // value is NULL.
  QByteArray separator;
  std::vector<bool> descending;
  std::vector<StringAggRow> rows;
  ~StringAgg() {
    for (StringAggRow& r : rows)
      for (sqlite3_value* k : r.keys) sqlite3_value_free(k);
  }
};

// Returns below, at or above zero. Blobs rank with the texts. Two integers are compared as
// integers because large ones can become equal as doubles; an integer and a float meet as doubles.
int compareKeys(sqlite3_value* a, sqlite3_value* b) {
  auto rank = [](int type) { return type == SQLITE_NULL ? 0 : (type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1 : 2); };
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  if (rank(ta) != rank(tb)) return rank(ta) < rank(tb) ? -1 : 1;
  if (rank(ta) == 0) return 0;
  if (rank(ta) == 1) {
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
      const qint64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  const char* x = reinterpret_cast<const char*>(sqlite3_value_text(a));
  const int nx = sqlite3_value_bytes(a);
  const char* y = reinterpret_cast<const char*>(sqlite3_value_text(b));
  return CompareServerText(x, nx, y, sqlite3_value_bytes(b));
}

void stringAggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The function is registered for any number of arguments, so the check that SQLite makes for the
  // others has to be made here. Two arguments alone are valid and mean no keys.
  if (argc < 2 || argc % 2 != 0) {
    sqlite3_result_error(ctx, "tsql_string_agg takes a value, a separator and pairs of key and order", -1);
    return;
  }
  auto** slot = static_cast<StringAgg**>(sqlite3_aggregate_context(ctx, sizeof(StringAgg*)));
  if (!slot) { sqlite3_result_error_nomem(ctx); return; }
  if (!*slot) {
    *slot = new StringAgg;
    (*slot)->separator = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    for (int k = 3; k < argc; k += 2) (*slot)->descending.push_back(sqlite3_value_int(argv[k]) != 0);
  }
  // Leaves before a row is added, so a NULL value brings no separator either.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  StringAggRow row;
  row.value = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
  // SQLite's argument values are valid only during this call, and the sort happens after the last
  // row, so each key is duplicated.
  for (int k = 2; k < argc; k += 2) row.keys.push_back(sqlite3_value_dup(argv[k]));
  (*slot)->rows.push_back(std::move(row));
}

void stringAggFinal(sqlite3_context* ctx) {
  auto** slot = static_cast<StringAgg**>(sqlite3_aggregate_context(ctx, 0));
  std::unique_ptr<StringAgg> agg(slot ? *slot : nullptr);
  // No rows, or only NULL values, give NULL and not an empty text.
  if (!agg || agg->rows.empty()) { sqlite3_result_null(ctx); return; }
  std::stable_sort(agg->rows.begin(), agg->rows.end(), [&agg](const StringAggRow& a, const StringAggRow& b) {
    for (size_t k = 0; k < a.keys.size(); ++k) {
      const int c = compareKeys(a.keys[k], b.keys[k]);
      // The first key that differs decides. Descending turns the whole order round, so NULL keys
      // then come last. With no keys at all the comparison is always false, and the stable sort
      // keeps the rows as they arrived.
      if (c != 0) return agg->descending[k] ? c > 0 : c < 0;
    }
    return false;
  });
  QByteArray joined;
  for (size_t r = 0; r < agg->rows.size(); ++r) {
    if (r > 0) joined += agg->separator;
    joined += agg->rows[r].value;
  }
  sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

// ---- LIKE as the server's: case ignored for every letter (both sides lower-cased as the server
// lower-cases them; accents count), the character classes [AP], [a-c], [^A], an ESCAPE character,
// and the value's trailing blanks ignored.

enum class Elem { Any, Many, Char, Class };

// One element of the pattern at p[i]; `len` gets its length in the pattern.
Elem element(const std::u32string& p, size_t i, char32_t esc, bool hasEsc, size_t* len) {
  const char32_t c = p[i];
  // The escape is looked at first, so that an escaped '%', '_' or '[' is an ordinary character.
  // The length is 2 and the character meant is the last of the element. An escape that ends the
  // pattern stands for itself.
  if (hasEsc && c == esc && i + 1 < p.size()) { *len = 2; return Elem::Char; }
  if (c == U'%') { *len = 1; return Elem::Many; }
  if (c == U'_') { *len = 1; return Elem::Any; }
  if (c == U'[') {
    // Looks for the closing bracket; without one the '[' is an ordinary character of length 1.
    size_t j = i + 1;
    if (j < p.size() && p[j] == U'^') ++j;
    if (j < p.size() && p[j] == U']') ++j;  // a ']' first is one of the class
    while (j < p.size() && p[j] != U']') ++j;
    if (j < p.size()) { *len = j - i + 1; return Elem::Class; }
  }
  *len = 1;
  return Elem::Char;
}

bool classMatches(const std::u32string& p, size_t i, size_t len, char32_t v) {
  // `i` is at the '[' and `end` at the closing ']', so neither is taken for a member of the class.
  size_t j = i + 1;
  const size_t end = i + len - 1;
  bool negate = false;
  if (p[j] == U'^' && j + 1 < end) { negate = true; ++j; }
  bool hit = false;
  for (; j < end; ++j) {
    // A range needs a character on both sides of the '-' within the class: [a-c] is a range, while
    // [a-] matches "a" or "-". The ends are compared by code point, after folding.
    if (j + 2 < end && p[j + 1] == U'-') {
      if (v >= p[j] && v <= p[j + 2]) hit = true;
      j += 2;
    } else if (p[j] == v) {
      hit = true;
    }
  }
  // Without '^' a hit is a match; with it the result is reversed, so [^a] accepts "b", which hit
  // nothing.
  return hit != negate;
}

bool likeMatch(const std::u32string& p, const std::u32string& v, size_t vn, char32_t esc, bool hasEsc) {
  // Remembers only the latest '%': the pattern just after it and the value position where its rest
  // was last tried. On a mismatch that '%' swallows one character more. With %ab against "aab",
  // the first try fails at the second "a", the restart at position 1 matches. Going back to an
  // earlier '%' could gain nothing, so no recursion is needed.
  size_t pi = 0, vi = 0, starP = std::u32string::npos, starV = 0;
  while (vi < vn) {
    if (pi < p.size()) {
      size_t len = 0;
      const Elem e = element(p, pi, esc, hasEsc, &len);
      if (e == Elem::Many) { pi += len; starP = pi; starV = vi; continue; }
      const bool ok = e == Elem::Any || (e == Elem::Char && p[pi + len - 1] == v[vi]) ||
                      (e == Elem::Class && classMatches(p, pi, len, v[vi]));
      if (ok) { pi += len; ++vi; continue; }
    }
    if (starP == std::u32string::npos) return false;
    pi = starP;
    vi = ++starV;
  }
  // The value is used up, so the rest of the pattern may hold nothing but '%'.
  while (pi < p.size()) {
    size_t len = 0;
    if (element(p, pi, esc, hasEsc, &len) != Elem::Many) return false;
    pi += len;
  }
  return true;
}

// SQLite turns "x LIKE y" into like(y, x), so the pattern is the first argument and the value the
// second. NULL in any argument gives NULL.
void callLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  // The buffers keep their memory from row to row, which saves allocations in a long scan.
  thread_local std::u32string pattern, value, escape;
  FoldedCodePoints(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), pattern);
  FoldedCodePoints(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), value);
  char32_t esc = 0;
  bool hasEsc = false;
  if (argc == 3) {
    FoldedCodePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]), escape);
    if (escape.size() != 1) { sqlite3_result_error(ctx, "The escape character must be one character.", -1); return; }
    esc = escape[0];
    hasEsc = true;
  }
  // The value is tried whole first, because a pattern that itself ends in a blank needs the
  // value's blanks. Only after a miss is it tried without them, so that the pattern "ab" matches
  // "AB  ".
  bool hit = likeMatch(pattern, value, value.size(), esc, hasEsc);
  if (!hit) {
    size_t n = value.size();
    while (n > 0 && value[n - 1] == U' ') --n;
    if (n != value.size()) hit = likeMatch(pattern, value, n, esc, hasEsc);
  }
  sqlite3_result_int(ctx, hit ? 1 : 0);
}

// Bounds around every value a LIKE pattern can match, so that a search by the start of a name
// reads a slice of the column's index instead of the whole table. The slice only has to contain
// every match (LIKE itself still decides), so the prefix stops at the first wildcard, class or
// escape, and at the first letter beyond ASCII, whose case folding the bounds leave alone.
std::string likePrefix(sqlite3_value** argv, int argc) {
  const auto* p = sqlite3_value_text(argv[0]);
  const int n = sqlite3_value_bytes(argv[0]);
  // -1 equals no byte, so without an ESCAPE argument nothing is taken for one.
  int esc = -1;
  if (argc == 2 && sqlite3_value_bytes(argv[1]) >= 1) esc = sqlite3_value_text(argv[1])[0];
  // The pattern "Mar_n%" gives "mar", and "%son" gives an empty prefix, which bounds nothing.
  // "2024-05-1%" first gives "2024-05-1", which looks like a date, and is cut to "2024-05": 7
  // bytes, one fewer than dateLooking asks for. A shorter prefix only widens the slice.
  std::string out;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c >= 0x80 || c == '%' || c == '_' || c == '[' || int(c) == esc) break;
    out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A bound that reads as a date would be compared as one.
  if (dateLooking(out.data(), int(out.size()))) out.resize(7);
  return out;
}

void callLikeLow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A NULL bound makes the comparison with it NULL, so no row qualifies, just as LIKE finds none
  // for a NULL pattern.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  const std::string low = likePrefix(argv, argc);
  sqlite3_result_text(ctx, low.data(), int(low.size()), SQLITE_TRANSIENT);
}

// The bound past every folded text that starts with the prefix, in byte order: the next prefix,
// or the last code point when there is none.
void callLikeHigh(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  std::string high = likePrefix(argv, argc);
  // Raising the last byte turns "mar" into "mas". A last byte of 0x7F cannot be raised, since 0x80
  // alone is not valid UTF-8, so the bound then falls back to the widest one.
  if (high.empty() || high.back() == 0x7F) high = "\xF4\x8F\xBF\xBF";
  else ++high.back();
  sqlite3_result_text(ctx, high.data(), int(high.size()), SQLITE_TRANSIENT);
}

// The same slice in the texts' own order, which the column's index follows: from the prefix
// (tsql_like_from is tsql_like_lo) up to the prefix followed by U+FFFF, which ICU sorts after every
// other character.
void callLikeUpto(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  const std::string upto = likePrefix(argv, argc) + "\xEF\xBF\xBF";
  sqlite3_result_text(ctx, upto.data(), int(upto.size()), SQLITE_TRANSIENT);
}

struct UserFn {
  // Neither pointer is owned: the connection and the registry's entry must both live as long as
  // the function stays registered on the handle.
  Connection* conn;
  const Registry::Function* def;
};

// The registered function receives the connection it was installed for along with the arguments.
// What it throws becomes the statement's error.
void callUser(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* uf = static_cast<UserFn*>(sqlite3_user_data(ctx));
  std::vector<QVariant> args;
  for (int i = 0; i < argc; ++i) args.push_back(fromValue(argv[i]));
  try {
    setResult(ctx, uf->def->fn(*uf->conn, Args(std::move(args))));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

int CompareServerText(const char* a, int na, const char* b, int nb) {
  na = trimmedLength(a, na);
  nb = trimmedLength(b, nb);
  // Most comparisons of a long scan are of a row's code with the range's (the same bytes are the
  // same text) or of two stored dates, whose bytes sort as the dates do.
  if (na == nb && std::memcmp(a, b, size_t(na)) == 0) return 0;
  // Both texts are then 23 bytes long, so one length serves for the comparison. Equal texts have
  // already left above, which is why 0 is no possible answer here.
  const bool stored = storageForm(a, na) && storageForm(b, nb);
  if (stored) return std::memcmp(a, b, size_t(na)) < 0 ? -1 : 1;
  // Two texts that look like dates are compared as moments, so one moment written in two ways is
  // equal. If only one of them can be read, it comes first; if neither can, they are ordered as
  // plain texts.
  if (dateLooking(a, na) && dateLooking(b, nb)) {
    const auto da = asDate(a, na), dbt = asDate(b, nb);
    if (da && dbt) return *da < *dbt ? -1 : (*dbt < *da ? 1 : 0);
    if (da) return -1;
    if (dbt) return 1;
  }
  return CompareTexts(a, na, b, nb);
}

// Has to run on a handle before any statement that uses these functions or the TSQL collation is
// prepared on it.
void InstallEngineFunctions(sqlite3* handle, Connection* conn) {
  // Checked before anything is registered: without the collator no text could be put in order, so
  // the handle is refused instead.
  if (*TextOrderFailure())
    throw DbError(QStringLiteral("Texts cannot be compared: the ICU collator does not open (%1).").arg(QString::fromUtf8(TextOrderFailure())));
  sqlite3_create_collation(handle, "TSQL", SQLITE_UTF8, nullptr, collate);
  // The flag promises the same answer for the same arguments. SQLite may then work out a constant
  // call once, and it allows only such functions in an index.
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  for (const BuiltinDef& b : kBuiltins) {
    const bool volatileFn = QByteArray(b.name) == "getdate";
    sqlite3_create_function_v2(handle, b.name, b.argc, volatileFn ? SQLITE_UTF8 : det, reinterpret_cast<void*>(b.fn),
                               b.fn == fnDatenorm ? callDatenorm : callBuiltin, nullptr, nullptr, nullptr);
  }
  struct Raw { const char* name; int argc; void (*fn)(sqlite3_context*, int, sqlite3_value**); };
  static const Raw raws[] = {
      {"tsql_convert", 4, callConvert}, {"tsql_store", 5, callStore}, {"tsql_dadd", 5, callDadd},
      {"tsql_dsub", 5, callDsub},       {"tsql_dmul", 5, callDmul},   {"tsql_ddiv", 5, callDdiv},
      {"tsql_round", 3, callRound},     {"tsql_nz", 1, callNz},       {"tsql_money", 1, callMoney}, {"like", 2, callLike},
      {"round", 2, callFloatRound},
      {"like", 3, callLike},            {"tsql_like_lo", 1, callLikeLow}, {"tsql_like_lo", 2, callLikeLow},
      {"tsql_like_hi", 1, callLikeHigh}, {"tsql_like_hi", 2, callLikeHigh}, {"tsql_like_from", 1, callLikeLow},
      {"tsql_like_from", 2, callLikeLow}, {"tsql_like_upto", 1, callLikeUpto}, {"tsql_like_upto", 2, callLikeUpto},
  };
  // Registering "like" replaces the function behind SQLite's LIKE operator on this handle. "round"
  // is replaced for two arguments only; with one argument it stays SQLite's own.
  for (const Raw& r : raws) sqlite3_create_function_v2(handle, r.name, r.argc, det, nullptr, r.fn, nullptr, nullptr, nullptr);
  // One sum and one average for each scale from 0 to 38, with the scale both in the name and in
  // the user data: tsql_dsum_2 adds in hundredths.
  for (int scale = 0; scale <= 38; ++scale) {
    void* s = reinterpret_cast<void*>(intptr_t(scale));
    sqlite3_create_function_v2(handle, QByteArray("tsql_dsum_" + QByteArray::number(scale)).constData(), 1, det, s, nullptr,
                               exactStep<false>, exactFinal<false>, nullptr);
    sqlite3_create_function_v2(handle, QByteArray("tsql_davg_" + QByteArray::number(scale)).constData(), 1, det, s, nullptr,
                               exactStep<true>, exactFinal<true>, nullptr);
  }
  sqlite3_create_function_v2(handle, "tsql_iavg", 1, det, nullptr, nullptr, intAvgStep, intAvgFinal, nullptr);
  sqlite3_create_function_v2(handle, "kvd_first_free", 4, det, nullptr, nullptr, firstFreeStep, firstFreeFinal, nullptr);
  // in indexes: pure functions of their text, safe in any schema
  for (const Raw& r : {Raw{"kvd_issued_head", 1, callIssuedHead}, Raw{"kvd_issued_number", 1, callIssuedNumber}})
    sqlite3_create_function_v2(handle, r.name, r.argc, det | SQLITE_INNOCUOUS, nullptr, r.fn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(handle, "tsql_string_agg", -1, det, nullptr, nullptr, stringAggStep, stringAggFinal, nullptr);
  // Functions added to the registry after this loop has run are not known to this handle.
  for (const Registry::Function& f : Registry::functions()) {
    // SQLite owns this object from the registration on and deletes it through the last argument
    // when the function is replaced or the handle closes. The deterministic flag is left out, as
    // nothing here shows that a registered function always gives the same answer.
    auto* uf = new UserFn{conn, &f};
    const QByteArray name = EngineName(f.database, f.name).toUtf8();
    sqlite3_create_function_v2(handle, name.constData(), f.argCount, SQLITE_UTF8, uf, callUser, nullptr, nullptr,
                               [](void* p) { delete static_cast<UserFn*>(p); });
  }
}

}  // namespace db
