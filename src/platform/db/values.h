#pragma once
// Conversions of database values the way the forms need them.
#include <QVariant>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace db {

// Text of a value: Null gives "" (as "" & value does); dates give their regional text.
QString Text(const QVariant& v);
// Boolean of a value: Null and "" give false; numbers are true when not 0; "True"/"Y"/"1" are true.
bool Bool(const QVariant& v);
double Number(const QVariant& v);
// The number a typed text starts with, as VB's Val reads it: blanks skipped, a sign, digits with
// one decimal point ("2 TABS" is 2, "1/2" is 1, "1.5" is 1.5); 0 when it starts with none.
double LeadingNumber(const QString& text);
// A text that holds a number and nothing more: a sign, digits with digit grouping and one decimal
// point, blanks around. nullopt for anything else ("1e308", "inf", "nan", "2 TABS", "").
std::optional<double> PlainNumber(const QString& text);

// `value` rounded to `places` by the program's one rounding (ToScaled in conversions.h: half away
// from zero from the decimal value, so 2.675 is 2.68), as a number and as text with exactly
// `places` decimals ("2.68", "-0.50", "1,234.50" grouped). A value too large for the places is
// written as it is.
double Rounded(double value, int places);
enum class Digits { Plain, Grouped };
QString FixedText(double value, int places, Digits digits = Digits::Plain);
// Digit groups put into a number's text: "-1234567.5" gives "-1,234,567.5".
QString GroupedDigits(const QString& plain);

// A value that cannot be money: not a finite number, or beyond what the money type holds. Its
// message is for the user ("The amount 1E+20 is out of range.").
class MoneyRangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// Money kept exactly: ten-thousandths of a unit in 64 bits, like the server's money type. Every
// way into it is checked: a value it cannot hold (infinite, not a number, beyond
// +-922,337,203,685,477.5807) is refused with MoneyRangeError, never wrapped round.
class Currency {
 public:
  Currency() = default;
  // The checked constructor, to four places by the one rounding (ToScaled): nullopt for a value
  // money cannot hold.
  static std::optional<Currency> checked(double d);
  // As checked(), but a value money cannot hold throws MoneyRangeError.
  static Currency fromDouble(double d);
  // A worked-out amount (a quantity times a price, a mark-up) rounded once to `decimals` places, by
  // the one rule of ToScaled (conversions.h): fromDouble(d).round(2) would round it twice.
  static Currency rounded(double d, int decimals = 2);
  // An amount typed, as money keeps it: as typed where money holds it (four places or fewer), else
  // rounded once to the cent, the figure the screens show; to four places first would round it
  // twice (200.67499 would be kept as 200.6750 and show as 200.68).
  static Currency typed(double d);
  // Digits with an optional sign, point and digit grouping; a text that holds no number is 0.
  // Throws MoneyRangeError when the number is beyond the range.
  static Currency fromText(const QString& s);
  static Currency fromVariant(const QVariant& v);
  // Whether money can hold the value.
  static bool fits(double d) { return checked(d).has_value(); }
  double toDouble() const { return double(v_) / 10000.0; }
  std::int64_t raw() const { return v_; }
  // "1,234.50" style is the caller's business; this gives "1234.50".
  QString toString(int decimals = 2) const;
  // With digit grouping: "1,234.50".
  QString toGroupedString(int decimals = 2) const;
  Currency round(int decimals = 2) const;
  Currency operator+(Currency o) const { return fromRaw(__int128(v_) + o.v_); }
  Currency operator-(Currency o) const { return fromRaw(__int128(v_) - o.v_); }
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  Currency operator*(double f) const { return fromDouble(toDouble() * f); }
  bool operator==(const Currency& o) const = default;
  auto operator<=>(const Currency& o) const = default;
 private:
  // Ten-thousandths; throws MoneyRangeError beyond 64 bits.
  static Currency fromRaw(__int128 units);
  std::int64_t v_ = 0;
};

}  // namespace db
