#pragma once
// Values converted as the hospital's server converts them: a text written into a number, money,
// bit or date column; convert() and cast(); a number or date turned into text. A value that does
// not convert fails the statement with the server's message naming the value, so nothing is
// stored.
//
// Values here are engine values: texts and dates (in the stored form) as QString, whole numbers as
// qlonglong, other numbers as double, Null as a null QVariant.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "platform/db/sql_types.h"

namespace db {

// What happens to a text longer than its target: a column refuses it, a conversion cuts it.
enum class Fit { Store, Cut };

// Where a stored value goes, for the truncation message.
struct ColumnName {
  QString table;   // engine table name
  QString column;
};

// Converts `v` (of static type `source`, Unknown when not known) to `target`. Throws DbError.
QVariant ConvertTo(const QVariant& v, const SqlType& source, const SqlType& target, Fit fit,
                   const ColumnName* where = nullptr);

// The text convert(varchar, v, style) gives (style -1: none given); money keeps two decimals.
QString TextOf(const QVariant& v, const SqlType& source, int style = -1);

// isnumeric(): the text converts to some number type (int, money, decimal or float).
bool IsNumericText(QStringView text);

// Exact decimals: a value in units of 10^-scale, as the server's money and decimal keep them.
struct Scaled {
  __int128 units = 0;
  int scale = 0;
};
// The one rounding of money and of every number brought to a number of places, on both engines,
// in statements, screens, printouts and totals: half away from zero, from the decimal value the
// binary number stands for: its first 15 significant digits, as the server reads a float into a
// numeric (from 10^11 on, where they would cut money's four places, the binary value itself).
// 2.675, whose binary value lies just below, is 2.68; -2.675 is -2.68; 0.1 + 0.2 is 0.30.
// Screens and printouts take it through Rounded and FixedText (values.h).
Scaled ToScaled(double value, int scale);
// Rescales half away from zero, as the server rounds.
Scaled Rescale(const Scaled& v, int scale);
// The binary number nearest the exact value, as the server's numeric text reads back.
double ToDouble(const Scaled& v);
// The exact value's text, "-2.68"; no digit grouping.
QString ScaledText(const Scaled& v);

}  // namespace db
