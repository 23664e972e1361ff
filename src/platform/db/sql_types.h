#pragma once
// The hospital server's data types, as far as the statement layer must know them to answer as the
// server does: which columns hold money (exact, four places), which hold dates, how long a text
// column is, and what type an expression has (the server's precedence and decimal rules).
#include <QString>
#include <cstdint>

namespace db {

struct SqlType {
  // In the server's order of precedence, lowest first (Unknown: the layer could not tell).
  enum Kind : std::uint8_t { Unknown, Null, Text, Bit, Int, BigInt, Money, Decimal, Float, Date };
  Kind kind = Unknown;
  int length = -1;  // Text: characters the column holds, -1 without a limit
  int precision = 0;
  int scale = 0;  // Decimal; Money is (19,4)

  static SqlType of(Kind k) { SqlType t; t.kind = k; if (k == Money) { t.precision = 19; t.scale = 4; } return t; }
  static SqlType text(int length = -1) { SqlType t; t.kind = Text; t.length = length; return t; }
  static SqlType decimal(int precision, int scale) { SqlType t; t.kind = Decimal; t.precision = precision; t.scale = scale; return t; }
  // A type by its name: a column's declared type as the engine keeps it ("varchar(50)",
  // "MONEY REAL", "DATETIME"), or a type written in a statement (convert(varchar(10), ...)).
  static SqlType fromName(QStringView name);
  // The name fromName reads back: "varchar(10)", "money", "decimal(10,2)".
  QString name() const;

  bool known() const { return kind != Unknown; }
  bool isText() const { return kind == Text; }
  bool isNumeric() const { return kind >= Bit && kind <= Float; }
  // Numbers kept exactly: the arithmetic on them is done in decimal, not in binary floating point.
  bool isExactDecimal() const { return kind == Money || kind == Decimal; }
  bool isInteger() const { return kind == Bit || kind == Int || kind == BigInt; }
  // Precision and scale when the value takes part in decimal arithmetic.
  int decimalPrecision() const;
  int decimalScale() const;
  bool operator==(const SqlType& o) const = default;
};

// The type of `a op b` for op in + - * / %, by the server's rules (precedence; a decimal result's
// precision and scale). Unknown when either side is unknown.
SqlType ArithmeticType(char op, const SqlType& a, const SqlType& b);
// The type the server gives a set of values that meet (CASE branches, UNION columns).
SqlType CommonType(const SqlType& a, const SqlType& b);

}  // namespace db
