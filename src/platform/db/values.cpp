/*
 * Turns loosely typed database values and typed texts into text, flags, numbers and exact money.
 * The plain functions answer null or unreadable input with an empty result, false, 0 or nullopt.
 * Currency is strict about range: its conversions and its sums pass through checked() or
 * fromRaw(), which compare in 128 bits before narrowing to the 64-bit count of ten-thousandths.
 * Doubles are rounded by ToScaled, while fromText and round() work on digits and integers alone.
 */
#include "platform/db/values.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "platform/db/conversions.h"
#include "platform/db/datetime.h"

namespace db {

QString Text(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QString();
  if (v.typeId() == QMetaType::QDateTime) return RegionalText(v.toDateTime());
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

bool Bool(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return false;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    // A text is true only as "true", "Y" or a number other than 0, so "yes" and "2 TABS" are false
    // and "0.5" is true.
    return ok && d != 0;
  }
  return v.toDouble() != 0;
}

double LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  int end = 0;
  if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
  bool point = false;
  // The accepted prefix ends at the first character that cannot continue it: "1.2.3" gives 1.2,
  // "1e5" gives 1, and a lone "-" fails to convert and gives 0.
  while (end < t.size() && (t[end].isDigit() || (t[end] == QLatin1Char('.') && !point))) {
    point = point || t[end] == QLatin1Char('.');
    ++end;
  }
  return t.left(end).toDouble();
}

std::optional<double> PlainNumber(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  if (!plain.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

double Number(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  if (v.typeId() == QMetaType::QString) return v.toString().trimmed().remove(QLatin1Char(',')).toDouble();
  return v.toDouble();
}

double Rounded(double value, int places) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e30) return value;
  return ToDouble(ToScaled(value, places));
}

QString FixedText(double value, int places, Digits digits) {
  const QString plain = !std::isfinite(value) || std::fabs(value) >= 1e30 ? QString::number(value, 'f', places)
                                                                          : ScaledText(ToScaled(value, places));
  return digits == Digits::Grouped ? GroupedDigits(plain) : plain;
}

QString GroupedDigits(const QString& plain) {
  QString s = plain;
  const int first = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
  int end = first;
  while (end < s.size() && s[end].isDigit()) ++end;
  // Working from the right keeps the positions still to come valid: in "-1234567.5" commas go in
  // at 5 and then at 2. Stopping at the first digit keeps "123" from becoming ",123".
  for (int i = end - 3; i > first; i -= 3) s.insert(i, QLatin1Char(','));
  return s;
}

namespace {

constexpr __int128 kLargestUnits = std::numeric_limits<std::int64_t>::max();
constexpr __int128 kSmallestUnits = std::numeric_limits<std::int64_t>::min();

QString amountText(double d) {
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  return QString::number(d, 'g', 15);
}

[[noreturn]] void refuse(const QString& amount) {
  throw MoneyRangeError(QStringLiteral("The amount %1 is out of range.").arg(amount).toStdString());
}

}  // namespace

Currency Currency::fromRaw(__int128 units) {
  // The sum or difference of two 64-bit amounts cannot overflow in 128 bits, so the test sees the
  // true result before it is narrowed.
  if (units > kLargestUnits || units < kSmallestUnits) refuse(QString::number(double(units) / 10000.0, 'g', 15));
  Currency c;
  c.v_ = std::int64_t(units);
  return c;
}

std::optional<Currency> Currency::checked(double d) {
  // The coarse limit lies just above the largest amount, about 9.22e14, and bounds what ToScaled
  // is given; the exact limit is tested on the units below.
  if (!std::isfinite(d) || std::fabs(d) > 1e15) return std::nullopt;
  const __int128 units = ToScaled(d, 4).units;
  if (units > kLargestUnits || units < kSmallestUnits) return std::nullopt;
  Currency c;
  c.v_ = std::int64_t(units);
  return c;
}

Currency Currency::rounded(double d, int decimals) {
  fromDouble(d);  // refuses what money cannot hold
  return fromRaw(Rescale(ToScaled(d, decimals), 4).units);
}

Currency Currency::typed(double d) {
  const Currency kept = fromDouble(d);
  // 12.3456 comes back unchanged from four places and is kept; 1.23456 comes back as 1.2346, so it
  // is rounded afresh from d to 1.23.
  return kept.toDouble() == d ? kept : rounded(d, 2);
}

Currency Currency::fromDouble(double d) {
  const std::optional<Currency> c = checked(d);
  if (!c) refuse(amountText(d));
  return *c;
}

Currency Currency::fromText(const QString& s) {
  QString t = s.trimmed();
  t.remove(QLatin1Char(','));
  bool neg = t.startsWith(QLatin1Char('-'));
  if (neg || t.startsWith(QLatin1Char('+'))) t = t.mid(1);
  const int dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  QString frac = dot < 0 ? QString() : t.mid(dot + 1);
  // Digits are read one by one, so a number too long for money is refused, not read as 0.
  __int128 v = 0;
  for (const QChar c : whole) {
    if (!c.isDigit()) return Currency();
    v = v * 10 + c.digitValue();
    // Testing in each turn stops long before 128 bits could overflow, even after the later scaling
    // by 10000.
    if (v > kLargestUnits) refuse(s.trimmed());
  }
  v *= 10000;
  // beyond four places the digits round half away from zero
  if (!frac.isEmpty()) {
    // Padding makes ".5" 5000 units. "-1,234.56789" gives 12340000, then 12345678 with the four
    // digits, 12345679 for the fifth, and -1234.5679 at the end.
    const QString four = (frac + QStringLiteral("0000")).left(4);
    v += four.toLongLong();
    if (frac.size() > 4 && frac[4] >= QLatin1Char('5')) v += 1;
  }
  // The 64-bit range reaches one unit further below zero than above it.
  if (v > kLargestUnits + (neg ? 1 : 0)) refuse(s.trimmed());
  return fromRaw(neg ? -v : v);
}

Currency Currency::fromVariant(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return Currency();
  if (v.typeId() == QMetaType::QString) return fromText(v.toString());
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return fromRaw(__int128(v.toLongLong()) * 10000);
  return fromDouble(v.toDouble());
}

QString Currency::toString(int decimals) const {
  const Currency r = round(decimals);
  const std::int64_t a = r.v_ < 0 ? -r.v_ : r.v_;
  QString s = QString::number(a / 10000);
  // The sign is written apart because -0.50 has a whole part of 0, which would lose it; the
  // padding keeps 1.05 from coming out as 1.50.
  if (decimals > 0) s += QLatin1Char('.') + QString::number(a % 10000).rightJustified(4, QLatin1Char('0')).left(decimals);
  return (r.v_ < 0 ? QStringLiteral("-") : QString()) + s;
}

QString Currency::toGroupedString(int decimals) const { return GroupedDigits(toString(decimals)); }

Currency Currency::round(int decimals) const {
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  const std::int64_t a = v_ < 0 ? -v_ : v_;
  // For two places unit is 100: 26750 becomes (26750 + 50) / 100 * 100 = 26800. Working on the
  // magnitude sends halves away from zero, so -2.675 gives -2.68.
  const std::int64_t r = (a + unit / 2) / unit * unit;
  Currency c;
  c.v_ = v_ < 0 ? -r : r;
  return c;
}

}  // namespace db
