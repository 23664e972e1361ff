/*
 * Converts single values between the SQL types a statement can name, with the server's error texts
 * on failure. ConvertTo picks a branch by target kind. Text goes through parsers that answer
 * nullopt for input they refuse, and ConvertTo turns that into a DbError. Money and decimal values
 * pass through Scaled, a 128-bit count of units of 10^-scale, so rounding happens on whole
 * numbers, half away from zero, before the result goes back to a double. TextOf is the way back to
 * text, and toText adds the target's length limit to it.
 */
#include "platform/db/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/db/datetime.h"
#include "platform/db/translator.h"

namespace db {

namespace {

// Exact in 128 bits up to n = 38; zero or a negative n gives 1.
__int128 pow10i(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The table is filled by the first call and only read afterwards. An n outside 0 to 39 takes the
// nearest end of the table.
long double pow10l(int n) {
  static long double table[40] = {};
  static bool filled = false;
  if (!filled) {
    long double p = 1;
    for (int i = 0; i < 40; ++i) { table[i] = p; p *= 10; }
    filled = true;
  }
  return table[n < 0 ? 0 : (n > 39 ? 39 : n)];
}

// Used for error messages of the whole-number targets only, so every kind but bit and bigint can
// fall to "int".
QString typeWord(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Bit: return QStringLiteral("bit");
    case SqlType::BigInt: return QStringLiteral("bigint");
    default: return QStringLiteral("int");
  }
}

// Turns an engine name back into the one users know, for messages: "CLINICAL_AREA__visits" becomes
// "CLINICAL_AREA.dbo.visits". Only the first double underscore is replaced, and a name that starts
// with one stays as it is.
QString serverTable(const QString& engineTable) {
  QString t = engineTable;
  const int sep = t.indexOf(QLatin1String("__"));
  if (sep > 0) t.replace(sep, 2, QStringLiteral(".dbo."));
  return t;
}

// Never returns, so callers may read an optional right after the check that calls this.
[[noreturn]] void fail(const QString& message) { throw DbError(message); }

// Whole number text: [sign] digits, blanks around; "" is 0. nullopt on bad syntax; `overflow`
// set when it has the syntax but not the size.
std::optional<qint64> parseWhole(QStringView raw, bool* overflow) {
  *overflow = false;
  const QStringView s = raw.trimmed();
  if (s.isEmpty()) return 0;
  int i = 0;
  bool neg = false;
  if (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-')) { neg = s[0] == QLatin1Char('-'); ++i; }
  // A lone sign is bad syntax here, although empty text is 0.
  if (i >= s.size()) return std::nullopt;
  __int128 v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > (__int128(1) << 64)) *overflow = true;
  }
  // The magnitude is kept positive in 128 bits, so the negative side can reach one further:
  // -9223372036854775808 passes while 9223372036854775808 overflows.
  if (*overflow || v > __int128(std::numeric_limits<qint64>::max()) + (neg ? 1 : 0)) { *overflow = true; return std::nullopt; }
  return neg ? qint64(-v) : qint64(v);
}

// Money text: blanks, a sign and a currency sign in either order, digits with thousands commas, a
// decimal point; "" (and a lone sign or point) is 0. Rounded to four places.
std::optional<Scaled> parseMoney(QStringView raw) {
  const QStringView s = raw.trimmed();
  int i = 0;
  bool neg = false, signSeen = false, currencySeen = false;
  static const QString currency = QStringLiteral("$\u00A3\u00A5\u20AC\u20B1");
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    // Sign and currency sign are each taken once. A second one ends this loop and is then refused
    // by the digit loop, so "--5" gives nullopt.
    if (!signSeen && (c == QLatin1Char('+') || c == QLatin1Char('-'))) { signSeen = true; neg = c == QLatin1Char('-'); continue; }
    if (!currencySeen && currency.contains(c)) { currencySeen = true; continue; }
    if (c.isSpace() && (signSeen || currencySeen)) continue;
    break;
  }
  __int128 whole = 0, frac = 0;
  int fracDigits = 0;
  bool point = false, roundUp = false;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c >= '0' && c <= '9') {
      // Four decimals are kept, the fifth only decides the rounding, and later ones are checked to
      // be digits but otherwise ignored. "-$1,234.56789" gives whole 1234, frac 5678 and roundUp,
      // so -12345679 units, which is -1234.5679.
      if (!point) whole = whole * 10 + (c - '0');
      else if (fracDigits < 4) { frac = frac * 10 + (c - '0'); ++fracDigits; }
      else if (fracDigits == 4) { roundUp = c >= '5'; ++fracDigits; }
      // Stops the growth early enough that the multiplication by 10000 below stays far inside 128
      // bits.
      if (whole > pow10i(15)) return std::nullopt;
    } else if (c == ',' && !point) {
      // Commas are skipped without checking the groups, so "1,2,3" reads as 123. After the point a
      // comma is refused.
      continue;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Fills up missing places so that frac counts ten-thousandths: "1.5" has frac 5, which becomes
  // 5000.
  while (fracDigits < 4) { frac *= 10; ++fracDigits; }
  if (fracDigits > 4) fracDigits = 4;
  // Adding the rounding unit to the joined number lets it carry into the whole part: 0.99995 is
  // 9999 + 1 units, exactly 1.0000.
  __int128 units = whole * 10000 + frac + (roundUp ? 1 : 0);
  return Scaled{neg ? -units : units, 4};
}

// Decimal text: [sign] digits [. digits], no commas, no exponent; rounded to `scale`.
std::optional<Scaled> parseDecimal(QStringView raw, int scale) {
  const QStringView s = raw.trimmed();
  int i = 0;
  bool neg = false;
  if (!s.isEmpty() && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'))) { neg = s[0] == QLatin1Char('-'); ++i; }
  __int128 units = 0;
  int fracDigits = 0, digits = 0;
  bool point = false, roundUp = false;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c >= '0' && c <= '9') {
      ++digits;
      if (!point) units = units * 10 + (c - '0');
      else if (fracDigits < scale) { units = units * 10 + (c - '0'); ++fracDigits; }
      else if (fracDigits == scale) { roundUp = c >= '5'; ++fracDigits; }
      // With this cap one more digit still fits 128 bits, since 10^37 times ten plus nine is below
      // their limit of about 1.7 x 10^38.
      if (units > pow10i(37)) return std::nullopt;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Unlike money, empty text, a lone sign or a lone point is refused here.
  if (digits == 0) return std::nullopt;
  if (fracDigits > scale) fracDigits = scale;
  // Pads short fractions: at scale 2, "1.5" is 15 and becomes 150. When roundUp is set the
  // fraction was already full, so the factor is 1 and the increment falls on the last kept place:
  // "1.005" is 100, then 101.
  units *= pow10i(scale - fracDigits);
  if (roundUp) ++units;
  return Scaled{neg ? -units : units, scale};
}

// Float text: [sign] digits [. digits] [e|d [sign] digits]; "" is 0.
std::optional<double> parseFloat(QStringView raw) {
  const QStringView s = raw.trimmed();
  if (s.isEmpty()) return 0.0;
  QString norm;
  norm.reserve(s.size());
  int i = 0, mantissa = 0;
  if (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-')) { norm += s[0]; ++i; }
  bool point = false;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.isDigit()) { ++mantissa; norm += c; }
    else if (c == QLatin1Char('.') && !point) { point = true; norm += c; }
    else break;
  }
  if (mantissa == 0) return std::nullopt;
  if (i < s.size()) {
    const QChar e = s[i].toLower();
    if (e != QLatin1Char('e') && e != QLatin1Char('d')) return std::nullopt;
    norm += QLatin1Char('e');
    ++i;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) norm += s[i++];
    int exp = 0;
    for (; i < s.size() && s[i].isDigit(); ++i, ++exp) norm += s[i];
    // An exponent letter without digits, or anything after the exponent, makes the whole text
    // invalid.
    if (exp == 0 || i < s.size()) return std::nullopt;
  }
  bool ok = false;
  const double d = norm.toDouble(&ok);
  // A number too large for a double, such as 1e999, is refused like bad syntax.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

QVariant fromScaled(const Scaled& v) { return ToDouble(v); }

// The number a value holds, for a numeric target; nullopt for a text (handled by the caller).
std::optional<double> numberOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Bool: case QMetaType::UInt: case QMetaType::ULongLong:
      return double(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return v.toDouble();
    default: return std::nullopt;
  }
}

QString floatText(double d) {
  // the server's style 0 for float: six significant digits, a three-digit exponent
  QString s = QString::number(d, 'g', 6);
  // Widens the exponent: 1234567 prints as "1.23457e+06" and becomes "1.23457e+006".
  const int e = s.indexOf(QLatin1Char('e'));
  if (e >= 0) {
    const QChar sign = s[e + 1];
    QString digits = s.mid(e + 2);
    s = s.left(e + 1) + sign + digits.rightJustified(3, QLatin1Char('0'));
  }
  return s;
}

QVariant toText(const QVariant& v, const SqlType& source, const SqlType& target, Fit fit, const ColumnName* where) {
  QString s = TextOf(v, source, -1);
  const int limit = target.length;
  // A negative length means no limit.
  if (limit >= 0 && s.size() > limit) {
    int used = s.size();
    while (used > limit && s[used - 1] == QLatin1Char(' ')) --used;  // trailing blanks go quietly
    // Only a store refuses text that is still too long without its trailing blanks; any other fit
    // cuts it at the limit. "abc  " goes into three characters without an error either way.
    if (used > limit && fit == Fit::Store) {
      if (where)
        fail(QStringLiteral("String or binary data would be truncated in table '%1', column '%2'. Truncated value: '%3'.")
                 .arg(serverTable(where->table), where->column, s.left(limit)));
      fail(QStringLiteral("String or binary data would be truncated."));
    }
    s.truncate(limit);
  }
  return s;
}

// `value` in units of 10^-scale from its first 15 significant digits, rounded half away from zero;
// nullopt when those units do not fit.
std::optional<__int128> decimalUnits(double value, int scale) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%.14e", value);  // "-d.dddddddddddddde+XX"
  if (n <= 0 || n >= int(sizeof text)) return std::nullopt;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  long long digits = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
  // Text without an exponent means the value was infinite or not a number.
  if (*p != 'e') return std::nullopt;
  // the digits stand for digits x 10^(exponent - 14); in units, x 10^(exponent - 14 + scale)
  const int shift = std::atoi(p + 1) - 14 + scale;
  __int128 units = 0;
  if (shift >= 0) {
    // The digits are below 10^15, so a shift of 22 keeps the product below 10^37, within 128 bits.
    if (shift > 22) return std::nullopt;
    units = __int128(digits) * pow10i(shift);
  } else if (shift >= -16) {
    const long long unit = static_cast<long long>(pow10i(-shift));
    // Rounds on the decimal digits, not on the binary value. For 1.005 at scale 2 the digits are
    // 100500000000000 and the shift is -12: the quotient is 100 and the remainder exactly half, so
    // the result is 101. The double itself lies just below 1.005 and would give 100. With a shift
    // below -16 the value is far under half a unit and units stays 0.
    units = digits / unit + (2 * (digits % unit) >= unit ? 1 : 0);
  }
  return negative ? -units : units;
}

}  // namespace

Scaled ToScaled(double value, int scale) {
  const long double x = (long double)value * pow10l(scale);
  const long double size = std::fabs(x);
  // The decimal value is the first 15 significant digits while they reach money's four places and
  // those asked for (below 10^11 for cents); past that they would cut stored money, whose binary
  // value is then the closest there is. Away from a half the binary value rounds as the digits do
  // (they differ from it by under 5e-15 of it): only near one are they written out.
  const int reach = 15 - std::max(scale, 4);
  if (std::isfinite(value) && reach > 0 && std::fabs(value) < pow10l(reach) &&
      !(std::fabs(size - std::floor(size) - 0.5L) > size * 1e-14L)) {
    if (const auto units = decimalUnits(value, scale)) return Scaled{*units, scale};
  }
  // Rounds half away from zero, as decimalUnits does, so both paths agree on the direction for
  // negative values too.
  const long double r = std::roundl(x);
  // A money sum converts every line: a 64-bit conversion is the processor's own instruction, where
  // a 128-bit one is a library routine many times its cost.
  if (std::fabs(r) < 9.2e18L) return Scaled{static_cast<long long>(r), scale};
  return Scaled{__int128(r), scale};
}

// Going to more places is exact. Going to fewer rounds the magnitude and puts the sign back, so
// that halves move away from zero: from scale 4 to 2, 12345 becomes 123, 12350 becomes 124 and
// -12350 becomes -124.
Scaled Rescale(const Scaled& v, int scale) {
  if (scale >= v.scale) return Scaled{v.units * pow10i(scale - v.scale), scale};
  const __int128 div = pow10i(v.scale - scale);
  const __int128 a = v.units < 0 ? -v.units : v.units;
  const __int128 q = (a + div / 2) / div;
  return Scaled{v.units < 0 ? -q : q, scale};
}

double ToDouble(const Scaled& v) {
  // Both exact as doubles, so their quotient is the nearest binary number, once rounded.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Every whole number up to 2^53 is exact in a double, and 10^22 is the largest power of ten that
  // is. Beyond either limit the long double quotient below is used.
  constexpr __int128 kExact = __int128(1) << 53;
  if (v.scale >= 0 && v.scale <= 22 && v.units < kExact && v.units > -kExact)
    return double(static_cast<long long>(v.units)) / kPowers[v.scale];
  return double((long double)v.units / pow10l(v.scale));
}

QString ScaledText(const Scaled& v) {
  const bool neg = v.units < 0;
  __int128 a = neg ? -v.units : v.units;
  char buf[64];
  int n = 0;
  // Digits come out last first. The loop goes on until there is at least one digit more than the
  // scale, which gives small values their leading zeros: 5 units at scale 2 are written as "0.05".
  do { buf[n++] = char('0' + int(a % 10)); a /= 10; } while (a > 0 || n <= v.scale);
  QString s;
  if (neg) s += QLatin1Char('-');
  for (int i = n - 1; i >= 0; --i) {
    s += QLatin1Char(buf[i]);
    if (i == v.scale && v.scale > 0) s += QLatin1Char('.');
  }
  return s;
}

QString TextOf(const QVariant& v, const SqlType& source, int style) {
  if (v.isNull() || !v.isValid()) return QString();
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    // Text of unknown type is taken for a date only when it has the storage form; text from a date
    // column is tried in any form ParseDateText reads. What does not parse is returned unchanged.
    if (source.kind == SqlType::Date || (!source.known() && IsStorageText(s))) {
      if (const auto d = ParseDateText(s)) {
        const auto text = DateStyleText(*d, style < 0 ? 0 : style);
        if (!text) fail(QStringLiteral("%1 is not a valid style number when converting from datetime to a character string.").arg(style));
        return *text;
      }
    }
    return s;
  }
  if (v.typeId() == QMetaType::QDateTime) return *DateStyleText(v.toDateTime(), style < 0 ? 0 : style);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  const double d = v.toDouble();
  switch (source.kind) {
    // Rounded twice, to money's four places and then to the two shown: 1.00495 becomes 1.0050 and
    // prints as "1.01", where a single rounding would print "1.00".
    case SqlType::Money: return ScaledText(Rescale(ToScaled(d, 4), 2));
    case SqlType::Decimal: return ScaledText(ToScaled(d, source.scale));
    case SqlType::Float: return floatText(d);
    default: break;
  }
  // Comes after the switch on the source type, so a whole number from a money column prints as
  // "5.00" and one of unknown type as "5".
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return QString::number(v.toLongLong());
  return ScaledText(Rescale(ToScaled(d, 4), 2));  // a number of unknown type: as money
}

// True when money or float syntax fits, so "$1,000" and "1e5" both count. Blank text does not,
// although both parsers read it as 0. A true answer does not promise that each numeric target
// takes the text: "$5" still fails as an int.
bool IsNumericText(QStringView text) {
  const QStringView s = text.trimmed();
  if (s.isEmpty()) return false;
  return parseMoney(s).has_value() || parseFloat(s).has_value();
}

// Null stays null for every target. Otherwise whole-number kinds come back as qlonglong, money,
// decimal and float as double, and dates as storage text.
QVariant ConvertTo(const QVariant& v, const SqlType& source, const SqlType& target, Fit fit, const ColumnName* where) {
  if (v.isNull() || !v.isValid()) return QVariant();
  const bool isText = v.typeId() == QMetaType::QString;
  const QString text = isText ? v.toString() : QString();
  switch (target.kind) {
    case SqlType::Text:
      return toText(v, source, target, fit, where);
    case SqlType::Int: case SqlType::BigInt: case SqlType::Bit: {
      const bool bit = target.kind == SqlType::Bit;
      qint64 n = 0;
      if (isText) {
        if (bit && (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)) return qlonglong(1);
        if (bit && (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) return qlonglong(0);
        bool overflow = false;
        const auto w = parseWhole(text, &overflow);
        if (!w) {
          if (overflow && !bit) fail(QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 column.").arg(text, typeWord(target)));
          if (!overflow) fail(QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.").arg(text, typeWord(target)));
          return qlonglong(1);  // a bit takes any number that is not 0
        }
        n = *w;
      } else if (v.typeId() == QMetaType::QDateTime) {
        fail(QStringLiteral("Explicit conversion from data type datetime to %1 is not allowed.").arg(typeWord(target)));
      } else {
        const double d = *numberOf(v);
        // Tested before the fraction is cut off, so 0.5 becomes 1.
        if (bit) return qlonglong(d != 0 ? 1 : 0);
        // The bound lies just under 2^63, so the cast on the next line stays in range.
        if (v.typeId() == QMetaType::Double && std::fabs(d) >= 9.2e18) fail(QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeWord(target)));
        // The fraction is dropped toward zero: -2.7 becomes -2.
        n = v.typeId() == QMetaType::Double ? qint64(std::trunc(d)) : v.toLongLong();
      }
      if (bit) return qlonglong(n != 0 ? 1 : 0);
      // Everything so far was held in 64 bits, so the narrower int range needs its own check for
      // text and numbers alike.
      if (target.kind == SqlType::Int && (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())) {
        if (isText) fail(QStringLiteral("The conversion of the varchar value '%1' overflowed an int column.").arg(text));
        fail(QStringLiteral("Arithmetic overflow error converting expression to data type int."));
      }
      return qlonglong(n);
    }
    case SqlType::Money: {
      if (isText) {
        const auto m = parseMoney(text);
        if (!m) fail(QStringLiteral("Cannot convert a char value to money. The char value has incorrect syntax. (value '%1')").arg(text));
        return fromScaled(*m);
      }
      if (v.typeId() == QMetaType::QDateTime) fail(QStringLiteral("Explicit conversion from data type datetime to money is not allowed."));
      // Beyond the money range the value would wrap round; the server refuses it.
      const double d = *numberOf(v);
      if (!std::isfinite(d) || std::fabs(d) > 922337203685477.5807)
        fail(QStringLiteral("Arithmetic overflow error converting expression to data type money."));
      // Rounds to four places, so what is returned is the double nearest to a real money value.
      return ToDouble(ToScaled(d, 4));
    }
    case SqlType::Decimal: {
      Scaled s;
      if (isText) {
        const auto m = parseDecimal(text, target.scale);
        if (!m) fail(QStringLiteral("Error converting data type varchar to numeric. (value '%1')").arg(text));
        s = *m;
      } else {
        s = ToScaled(*numberOf(v), target.scale);
      }
      const __int128 a = s.units < 0 ? -s.units : s.units;
      // Checked after rounding, because rounding can add a digit: for precision 5 and scale 2 the
      // limit is 100000 units, and 999.995 rounds to exactly that and is refused.
      if (a >= pow10i(target.precision)) {
        fail(QStringLiteral("Arithmetic overflow error converting %1 to data type numeric. (value '%2')")
                 .arg(isText ? QStringLiteral("varchar") : QStringLiteral("expression"), isText ? text : QString::number(v.toDouble(), 'g', 17)));
      }
      return fromScaled(s);
    }
    case SqlType::Float: {
      if (isText) {
        const auto f = parseFloat(text);
        if (!f) fail(QStringLiteral("Error converting data type varchar to float. (value '%1')").arg(text));
        return *f;
      }
      return *numberOf(v);
    }
    case SqlType::Date: {
      if (isText) {
        // Blank text is the server's day zero, not null and not an error.
        if (text.trimmed().isEmpty()) return StorageText(WallClock(QDate(1900, 1, 1)));
        const auto d = ParseDateText(text);
        if (!d) fail(QStringLiteral("Conversion failed when converting date and/or time from character string. (value '%1')").arg(text));
        return StorageText(*d);
      }
      if (v.typeId() == QMetaType::QDateTime) return StorageText(v.toDateTime());
      // a number is days since 1 January 1900
      const double days = *numberOf(v);
      // The fraction is the time of day, rounded to the millisecond: 1.5 is 129600000 ms, noon on
      // 2 January 1900. Negative numbers give earlier dates.
      return StorageText(WallClock(QDate(1900, 1, 1)).addMSecs(qint64(std::llround(days * 86400000.0))));
    }
    default:
      // A target of any other kind leaves the value as it came.
      return v;
  }
}

}  // namespace db
