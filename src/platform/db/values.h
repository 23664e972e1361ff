#pragma once
// Conversions of database values the way the forms need them.
#include <QVariant>
#include <QString>
#include <cmath>
#include <cstdint>

namespace db {

// Text of a value: Null gives "" (as "" & value does); dates give their regional text.
QString Text(const QVariant& v);
// Boolean of a value: Null and "" give false; numbers are true when not 0; "True"/"Y"/"1" are true.
bool Bool(const QVariant& v);
double Number(const QVariant& v);
// The number a typed text starts with, as VB's Val reads it: blanks skipped, a sign, digits with
// one decimal point ("2 TABS" is 2, "1/2" is 1, "1.5" is 1.5); 0 when it starts with none.
double LeadingNumber(const QString& text);

// Money kept exactly: ten-thousandths of a unit in 64 bits, like the server's money type.
class Currency {
 public:
  Currency() = default;
  static Currency fromDouble(double d) { Currency c; c.v_ = std::llround(d * 10000.0); return c; }
  static Currency fromText(const QString& s);
  static Currency fromVariant(const QVariant& v);
  double toDouble() const { return double(v_) / 10000.0; }
  std::int64_t raw() const { return v_; }
  // "1,234.50" style is the caller's business; this gives "1234.50".
  QString toString(int decimals = 2) const;
  // With digit grouping: "1,234.50".
  QString toGroupedString(int decimals = 2) const;
  Currency round(int decimals = 2) const;
  Currency operator+(Currency o) const { Currency c; c.v_ = v_ + o.v_; return c; }
  Currency operator-(Currency o) const { Currency c; c.v_ = v_ - o.v_; return c; }
  Currency& operator+=(Currency o) { v_ += o.v_; return *this; }
  Currency& operator-=(Currency o) { v_ -= o.v_; return *this; }
  Currency operator*(double f) const { return fromDouble(toDouble() * f); }
  bool operator==(const Currency& o) const = default;
  auto operator<=>(const Currency& o) const = default;
 private:
  std::int64_t v_ = 0;
};

}  // namespace db
