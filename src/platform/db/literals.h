#pragma once
// The program builds its statements by pasting values into texts, so the same statement comes
// back with other values thousands of times. Taking the literals out leaves its skeleton: the
// connection translates and prepares each skeleton once and binds the values anew each time.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "platform/db/sql_types.h"

namespace db {

struct Literal {
  enum Kind : std::uint8_t { String, Integer, Decimal, Float };
  Kind kind = String;
  // String: the value (apostrophes undoubled); numbers: as written. A view into the statement's
  // text, or into `owned` where undoubling made a text of its own.
  QStringView text;
  QString owned;
  int precision = 0, scale = 0;  // Decimal
};

// Valid while the scanned statement text is.
struct ScannedText {
  QString skeleton;  // the text with each literal replaced by a marker of its kind (see lexer)
  std::vector<Literal> literals;
};

// Marker characters in a skeleton: kMarker, a kind letter ('s', 'e' for the empty text, 'i', 'I' for
// a big whole number, 'd' + precision ',' scale + kMarkerEnd, 'f'). They never occur in a statement
// text. The empty text stays in the statement's text: conditions such as isnull(x, '') <> '' must
// read as the partial indexes written with them.
inline constexpr char16_t kMarker = u'\x01';
inline constexpr char16_t kMarkerEnd = u'\x02';

ScannedText ScanLiterals(const QString& text);

// The value a literal stands for: text, whole number, or other number.
QVariant LiteralValue(const Literal& l);
// Its type as the server types literals: varchar(n), int/bigint, decimal(p,s), float.
SqlType LiteralType(const Literal& l);

}  // namespace db
