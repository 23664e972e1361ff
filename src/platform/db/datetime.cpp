/*
 * Reads dates from the literal forms callers send and writes them in the stored, shown and
 * numbered-style forms. ParseDateText chooses a branch by the first character and the length of
 * the first run of digits, walks one Reader over the day, then hands that same Reader to make,
 * where readTime takes the rest as a time. The stored form has 23 fixed places, so
 * ParseStorageText and StoredDateStyleText work by position instead. Nothing is kept between
 * calls; text that does not fit gives nullopt, false or 0.
 */
#include "platform/db/datetime.h"

namespace db {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

inline void put2(char* p, int v) { p[0] = char('0' + v / 10); p[1] = char('0' + v % 10); }

// A small reader over the text: the server's literal forms are few, and a hand-made reader is
// far cheaper than regular expressions for the many dates a report compares.
struct Reader {
  QStringView s;
  int i = 0;
  bool atEnd() const { return i >= s.size(); }
  // Past the end this gives a null QChar, which equals no separator, so callers may test the next
  // character without asking atEnd first.
  QChar peek(int k = 0) const { return i + k < s.size() ? s[i + k] : QChar(); }
  void skipBlanks() { while (!atEnd() && s[i].isSpace()) ++i; }
  // Up to `max` digits; -1 when there is none. `count` gets how many were read.
  int digits(int max, int* count = nullptr) {
    int v = 0, n = 0;
    while (n < max && !atEnd() && s[i].unicode() >= '0' && s[i].unicode() <= '9') { v = v * 10 + (s[i].unicode() - '0'); ++i; ++n; }
    if (count) *count = n;
    return n ? v : -1;
  }
  int runOfDigits() const { int n = 0; while (i + n < s.size() && s[i + n].isDigit()) ++n; return n; }
  int monthName() {
    int n = 0;
    while (i + n < s.size() && s[i + n].isLetter()) ++n;
    // Three letters are enough to tell the months apart (Jun from Jul, Mar from May); fewer, such
    // as the "PM" of "7 PM", are no month. `i` moves only on a match.
    if (n < 3) return -1;
    const QStringView word = s.mid(i, n);
    for (int m = 0; m < 12; ++m) {
      const QLatin1String full(kMonths[m]);
      if (n <= full.size() && full.left(n).compare(word, Qt::CaseInsensitive) == 0) { i += n; return m + 1; }
    }
    return -1;
  }
};

// [h:mm[:ss[.fff]]] [AM|PM], or h AM; false when something else follows.
bool readTime(Reader& r, QTime* out) {
  r.skipBlanks();
  if (r.atEnd()) { *out = QTime(0, 0); return true; }
  int h = r.digits(2);
  if (h < 0) return false;
  int m = 0, sec = 0, ms = 0;
  bool hasMinutes = false;
  if (r.peek() == QLatin1Char(':')) {
    ++r.i;
    int n = 0;
    m = r.digits(2, &n);
    if (n != 2) return false;
    hasMinutes = true;
    if (r.peek() == QLatin1Char(':')) {
      ++r.i;
      sec = r.digits(2, &n);
      if (n != 2) return false;
      if (r.peek() == QLatin1Char('.') || r.peek() == QLatin1Char(':')) {
        ++r.i;
        const int f = r.digits(3, &n);
        if (n == 0) return false;
        // The digits are a fraction, not a count: ".3" is 300 ms, ".34" is 340 and ".345" is 345.
        ms = n == 1 ? f * 100 : (n == 2 ? f * 10 : f);
        while (!r.atEnd() && r.s[r.i].isDigit()) ++r.i;  // finer than milliseconds: dropped
      }
    }
  }
  r.skipBlanks();
  if (!r.atEnd()) {
    const QChar a = r.peek().toUpper();
    if ((a != QLatin1Char('A') && a != QLatin1Char('P')) || r.peek(1).toUpper() != QLatin1Char('M')) return false;
    r.i += 2;
    if (h < 1 || h > 12) return false;
    // Twelve becomes 0 before PM adds its half day: 12 AM is 0, 12 PM is 12, 7 PM is 19.
    if (h == 12) h = 0;
    if (a == QLatin1Char('P')) h += 12;
  } else if (!hasMinutes) {
    return false;  // "7" alone is not a time
  }
  r.skipBlanks();
  if (!r.atEnd()) return false;
  const QTime t(h, m, sec, ms);
  if (!t.isValid()) return false;
  *out = t;
  return true;
}

std::optional<QDateTime> make(int y, int m, int d, Reader& r) {
  const QDate day(y, m, d);
  // Days that do not exist, such as 30 February, and years before 1753 are refused before the time
  // is read.
  if (!day.isValid() || y < 1753) return std::nullopt;
  QTime t;
  if (!readTime(r, &t)) return std::nullopt;
  return WallClock(day, t);
}

}  // namespace

QDateTime WallClock(const QDate& day, const QTime& time) { return QDateTime(day, time, Qt::UTC); }

// Every part has a fixed width, largest unit first, so for years of four digits the order of the
// texts is the order of the moments.
QString StorageText(const QDateTime& at) {
  const QDate d = at.date();
  const QTime t = at.time();
  char b[23];
  const int y = d.year();
  b[0] = char('0' + y / 1000 % 10); b[1] = char('0' + y / 100 % 10); b[2] = char('0' + y / 10 % 10); b[3] = char('0' + y % 10);
  b[4] = '-'; put2(b + 5, d.month()); b[7] = '-'; put2(b + 8, d.day()); b[10] = ' ';
  put2(b + 11, t.hour()); b[13] = ':'; put2(b + 14, t.minute()); b[16] = ':'; put2(b + 17, t.second()); b[19] = '.';
  const int ms = t.msec();
  b[20] = char('0' + ms / 100); b[21] = char('0' + ms / 10 % 10); b[22] = char('0' + ms % 10);
  return QString::fromLatin1(b, 23);
}

std::optional<QDateTime> ParseStorageText(const char* s, int n) {
  if (n != 23 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':' || s[19] != '.') return std::nullopt;
  int v[7] = {};
  // Start and width of each part, year to milliseconds. StorageText and StoredDateStyleText rely
  // on the same places, so the three must change together.
  static const int at[7] = {0, 5, 8, 11, 14, 17, 20};
  static const int len[7] = {4, 2, 2, 2, 2, 2, 3};
  for (int k = 0; k < 7; ++k) {
    for (int j = 0; j < len[k]; ++j) {
      const char c = s[at[k] + j];
      if (c < '0' || c > '9') return std::nullopt;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  const QDate day(v[0], v[1], v[2]);
  const QTime time(v[3], v[4], v[5], v[6]);
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  return WallClock(day, time);
}

bool IsStorageText(QStringView text) {
  if (text.size() != 23) return false;
  char b[23];
  for (int i = 0; i < 23; ++i) {
    const char16_t c = text[i].unicode();
    // Must come before the narrowing: U+0130 cut to a byte would be 0x30, the digit 0, and could
    // pass as part of a date.
    if (c > 127) return false;
    b[i] = char(c);
  }
  return ParseStorageText(b, 23).has_value();
}

std::optional<QDateTime> ParseDateText(QStringView raw) {
  Reader r{raw.trimmed()};
  if (r.atEnd()) return std::nullopt;
  if (r.peek().isLetter()) {  // Dec 1 2026, Dec 1, 2026, December 1 2026
    const int m = r.monthName();
    if (m < 0) return std::nullopt;
    r.skipBlanks();
    // Two digits at most: in "Dec 2026" the day takes 20, the year finds only 26, and the text is
    // refused.
    const int d = r.digits(2);
    if (d < 0) return std::nullopt;
    if (r.peek() == QLatin1Char(',')) ++r.i;
    r.skipBlanks();
    int n = 0;
    const int y = r.digits(4, &n);
    if (n != 4) return std::nullopt;
    return make(y, m, d, r);
  }
  // The first run separates the forms: 8 digits are a compact date, 4 a year in front, 1 or 2 a
  // month, day or hour. Other lengths are refused at the end.
  const int run = r.runOfDigits();
  if (run == 0) return std::nullopt;
  if (run == 8) {  // 20261210[ 07:20:15]
    const int y = r.digits(4), m = r.digits(2), d = r.digits(2);
    if (!r.atEnd() && !r.peek().isSpace()) return std::nullopt;
    return make(y, m, d, r);
  }
  if (run == 4) {  // 2026-12-10, 2026/12/10, 2026-12-10T07:20:15
    const int y = r.digits(4);
    const QChar sep = r.peek();
    if (sep != QLatin1Char('-') && sep != QLatin1Char('/') && sep != QLatin1Char('.')) return std::nullopt;
    ++r.i;
    const int m = r.digits(2);
    if (m < 0 || r.peek() != sep) return std::nullopt;
    ++r.i;
    const int d = r.digits(2);
    if (d < 0) return std::nullopt;
    if (r.peek() == QLatin1Char('T')) ++r.i;
    else if (!r.atEnd() && !r.peek().isSpace()) return std::nullopt;
    return make(y, m, d, r);
  }
  if (run <= 2) {
    const int first = r.digits(2);
    const QChar sep = r.peek();
    if (sep == QLatin1Char(':')) {  // a time alone
      // The digits already read belong to the hour, so the Reader goes back to the start and
      // readTime sees the whole text.
      r.i = 0;
      return make(1900, 1, 1, r);
    }
    if (sep == QLatin1Char('/') || sep == QLatin1Char('-') || sep == QLatin1Char('.')) {  // 12/10/2026
      ++r.i;
      // Month first: "12/10/2026" is 10 December. "25/12/2026" is not turned round; month 25 makes
      // the day invalid and gives nullopt.
      const int d = r.digits(2);
      if (d < 0 || r.peek() != sep) return std::nullopt;
      ++r.i;
      int n = 0;
      const int y = r.digits(4, &n);
      if (n != 4 || (!r.atEnd() && !r.peek().isSpace())) return std::nullopt;
      return make(y, first, d, r);
    }
    r.skipBlanks();
    const int m = r.monthName();  // 1 Dec 2026
    if (m < 0) {
      // 7AM, 7 PM: a time alone
      r.i = 0;
      // Reached by "7 PM", and by a lone "7", which readTime refuses because it has neither
      // minutes nor AM or PM.
      return make(1900, 1, 1, r);
    }
    r.skipBlanks();
    int n = 0;
    const int y = r.digits(4, &n);
    if (n != 4) return std::nullopt;
    return make(y, m, first, r);
  }
  return std::nullopt;
}

QString RegionalText(const QDateTime& at) {
  const QString day = at.date().toString(QStringLiteral("M/d/yyyy"));
  // Only exact midnight drops the time; half a second later the text still ends in "12:00:00 AM".
  if (at.time() == QTime(0, 0)) return day;
  return day + QLatin1Char(' ') + QLocale::c().toString(at.time(), QStringLiteral("h:mm:ss AP"));
}

QString UsDateTimeText(const QDateTime& at) {
  return QLocale::c().toString(at, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
}

QString UsDateText(const QDate& day) { return day.toString(QStringLiteral("MM/dd/yyyy")); }

namespace {
// A date and time in a pattern of fixed places: Y the year's four digits (a datetime's year has
// four), M D h m s two of the month, day, hour, minute and second; anything else as it stands. A
// year's report converts every line's date, and a locale's formatting would be most of the
// statement's own work.
QString fixedPlaces(const QDate& d, const QTime& t, const char* pattern) {
  // The longest pattern, style 120, fills 19 places; a longer one may need more room here and in
  // the buffer given to StoredDateStyleText.
  char16_t out[24];
  int n = 0;
  const auto two = [&](int v) {
    // The remainder lets the year go through in halves: for 2026, two(20) writes "20" and
    // two(2026) writes "26".
    out[n++] = char16_t(u'0' + v / 10 % 10);
    out[n++] = char16_t(u'0' + v % 10);
  };
  for (const char* p = pattern; *p; ++p) {
    switch (*p) {
      case 'Y': two(d.year() / 100); two(d.year()); break;
      case 'M': two(d.month()); break;
      case 'D': two(d.day()); break;
      case 'h': two(t.hour()); break;
      case 'm': two(t.minute()); break;
      case 's': two(t.second()); break;
      default: out[n++] = char16_t(*p);
    }
  }
  return QString(reinterpret_cast<const QChar*>(out), n);
}

// The fixed-place styles' patterns, as fixedPlaces reads them.
const char* fixedPattern(int style) {
  // M is the month and m the minute. On nullptr DateStyleText goes on to its other styles, while
  // StoredDateStyleText gives up and returns 0.
  switch (style) {
    case 101: return "M/D/Y";
    case 103: return "D/M/Y";
    case 108: return "h:m:s";
    case 110: return "M-D-Y";
    case 111: return "Y/M/D";
    case 112: return "YMD";
    case 120: return "Y-M-D h:m:s";
    default: return nullptr;
  }
}
}  // namespace

int StoredDateStyleText(const char* stored, int n, int style, char* out) {
  const char* pattern = fixedPattern(style);
  // The whole text is checked before a byte is copied, so `out` stays untouched on failure. The 0
  // cannot be mistaken for a result, as the shortest pattern gives 8 characters.
  if (!pattern || !ParseStorageText(stored, n)) return 0;
  int length = 0;
  // Takes the digits as they stand: "2026-12-10 07:20:15.345" in style 101 gives 12, 10 and 2026,
  // so "12/10/2026" with length 10. No terminator is written.
  const auto copy = [&](int at, int places) {
    for (int i = 0; i < places; ++i) out[length++] = stored[at + i];
  };
  for (const char* p = pattern; *p; ++p) {
    switch (*p) {
      case 'Y': copy(0, 4); break;
      case 'M': copy(5, 2); break;
      case 'D': copy(8, 2); break;
      case 'h': copy(11, 2); break;
      case 'm': copy(14, 2); break;
      case 's': copy(17, 2); break;
      default: out[length++] = *p;
    }
  }
  return length;
}

// `at` must be valid: an invalid date has month 0, and styles 0 and 100 index kMonths with the
// month less one.
std::optional<QString> DateStyleText(const QDateTime& at, int style) {
  const QDate d = at.date();
  const QTime t = at.time();
  if (const char* pattern = fixedPattern(style)) return fixedPlaces(d, t, pattern);
  switch (style) {
    case 0: case 100: {
      // "Dec 10 2026  7:20AM": day and hour right-aligned in two places
      const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
      return QString::fromLatin1(kMonths[d.month() - 1]).left(3) + QLatin1Char(' ') +
             QString::number(d.day()).rightJustified(2, QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(d.year()) +
             QLatin1Char(' ') + QString::number(h12).rightJustified(2, QLatin1Char(' ')) + QLatin1Char(':') +
             QString::number(t.minute()).rightJustified(2, QLatin1Char('0')) + (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    case 106: return QLocale::c().toString(d, QStringLiteral("dd MMM yyyy"));
    case 121: return StorageText(at);
    default: return std::nullopt;
  }
}

QString MonthName(int month) { return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString(); }

// dayOfWeek runs from 1 for Monday to 7 for Sunday and is 0 for an invalid date, so `day` must be
// valid. MonthName checks its range itself and gives an empty string outside it.
QString WeekdayName(const QDate& day) {
  static const char* const names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return QString::fromLatin1(names[day.dayOfWeek() - 1]);
}

}  // namespace db
