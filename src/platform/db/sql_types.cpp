/*
 * Turns type names into SqlType values and back, and works out the type that an operation or a
 * meeting of two values has. ArithmeticType and CommonType compare kinds by their order in the
 * enum and read decimalPrecision and decimalScale when a decimal must be computed; such a result
 * passes through capped, which holds it to 38 digits. No state is kept, and a type that cannot be
 * told comes out as Unknown.
 */
#include "platform/db/sql_types.h"

#include <QStringList>
#include <algorithm>

namespace db {

// Only the first word and up to two numbers in parentheses count, in any case of letters: "MONEY
// REAL" reads as money.
SqlType SqlType::fromName(QStringView typeName) {
  const QString d = typeName.trimmed().toString().toLower();
  int i = 0;
  while (i < d.size() && (d[i].isLetterOrNumber() || d[i] == QLatin1Char('_'))) ++i;
  const QString name = d.left(i);
  // -1 marks an argument that is absent or not a number; for a text it is already the length
  // without a limit.
  int args[2] = {-1, -1};
  const int open = d.indexOf(QLatin1Char('('));
  if (open >= 0) {
    const int close = d.indexOf(QLatin1Char(')'), open);
    const QStringList parts = d.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    for (int k = 0; k < 2 && k < parts.size(); ++k) {
      bool ok = false;
      const int v = parts[k].trimmed().toInt(&ok);
      args[k] = ok ? v : -1;  // varchar(max)
    }
  }
  if (name == u"varchar" || name == u"nvarchar" || name == u"char" || name == u"nchar" || name == u"varbinary" ||
      name == u"binary")
    return text(args[0]);
  if (name == u"text" || name == u"ntext") return text();
  if (name == u"int" || name == u"integer" || name == u"smallint" || name == u"tinyint") return of(Int);
  if (name == u"bigint") return of(BigInt);
  if (name == u"bit") return of(Bit);
  if (name == u"money" || name == u"smallmoney") return of(Money);
  // A bare decimal is (18,0), and decimal(9) is (9,0).
  if (name == u"decimal" || name == u"numeric" || name == u"dec")
    return decimal(args[0] > 0 ? args[0] : 18, args[1] >= 0 ? args[1] : 0);
  if (name == u"float" || name == u"real" || name == u"double") return of(Float);
  if (name == u"datetime" || name == u"smalldatetime" || name == u"date" || name == u"datetime2") return of(Date);
  return SqlType();
}

// Aliases come back under one name: nvarchar(20) as varchar(20), smallint as int.
QString SqlType::name() const {
  switch (kind) {
    case Text: return length < 0 ? QStringLiteral("varchar(max)") : QStringLiteral("varchar(%1)").arg(length);
    case Bit: return QStringLiteral("bit");
    case Int: return QStringLiteral("int");
    case BigInt: return QStringLiteral("bigint");
    case Money: return QStringLiteral("money");
    case Decimal: return QStringLiteral("decimal(%1,%2)").arg(QString::number(precision), QString::number(scale));
    case Float: return QStringLiteral("float");
    case Date: return QStringLiteral("datetime");
    default: return QString();
  }
}

// An int has up to 10 digits and a bigint 19, so they enter decimal arithmetic as (10,0) and
// (19,0). The functions below settle text, dates and floats before they ask.
int SqlType::decimalPrecision() const {
  switch (kind) {
    case Bit: return 1;
    case Int: return 10;
    case BigInt: return 19;
    case Money: return 19;
    case Decimal: return precision;
    default: return 38;
  }
}

int SqlType::decimalScale() const {
  switch (kind) {
    case Money: return 4;
    case Decimal: return scale;
    default: return 0;
  }
}

namespace {

// A decimal result wider than 38 digits gives up scale, keeping at least six places (the
// server's rule for multiplication and division; addition keeps what fits).
SqlType capped(int p, int s, bool keepSix) {
  // Digits before the point (p - s) win over scale. decimal(18,4) / decimal(18,4) arrives as
  // (41,23): 18 digits before the point leave room for 20, giving (38,20). A product arriving as
  // (77,20) has 57 before the point and keeps six places, (38,6).
  if (p > 38) {
    const int integral = p - s;
    if (keepSix) s = integral < 32 ? std::max(std::min(s, 38 - integral), std::min(s, 6)) : std::min(s, 6);
    else s = std::max(0, std::min(s, 38 - integral));
    p = 38;
  }
  return SqlType::decimal(p, s);
}

}  // namespace

SqlType ArithmeticType(char op, const SqlType& a, const SqlType& b) {
  if (!a.known() || !b.known()) return SqlType();
  // Tested before the date rule, so NULL * date takes the date's type instead of Unknown.
  if (a.kind == SqlType::Null) return b.kind == SqlType::Null ? SqlType::of(SqlType::Int) : b;
  if (b.kind == SqlType::Null) return a;
  if (a.kind == SqlType::Date || b.kind == SqlType::Date) {
    if (op == '+' || op == '-') return SqlType::of(SqlType::Date);
    return SqlType();
  }
  if (a.isText() && b.isText()) {
    if (op != '+') return SqlType();
    return SqlType::text(a.length < 0 || b.length < 0 ? -1 : a.length + b.length);
  }
  // a text meeting a number is converted to that number's type
  if (a.isText()) return b.kind == SqlType::Bit ? SqlType::of(SqlType::Int) : b;
  if (b.isText()) return a.kind == SqlType::Bit ? SqlType::of(SqlType::Int) : a;
  // Only Bit to Float are left here, so the larger enum value is the type that wins; bit + bit
  // falls through to int.
  const SqlType::Kind top = std::max(a.kind, b.kind);
  if (top == SqlType::Float) return SqlType::of(SqlType::Float);
  if (top == SqlType::Money) return SqlType::of(SqlType::Money);
  if (top == SqlType::BigInt) return SqlType::of(SqlType::BigInt);
  if (top != SqlType::Decimal) return SqlType::of(SqlType::Int);
  const int p1 = a.decimalPrecision(), s1 = a.decimalScale(), p2 = b.decimalPrecision(), s2 = b.decimalScale();
  switch (op) {
    // The extra digit holds the carry: decimal(10,2) + int needs 10 digits before the point, 2
    // after and 1 more, (13,2).
    case '+': case '-': {
      const int s = std::max(s1, s2);
      return capped(std::max(p1 - s1, p2 - s2) + s + 1, s, false);
    }
    case '*': return capped(p1 + p2 + 1, s1 + s2, true);
    // decimal(10,2) / int: the scale is max(6, 2 + 10 + 1) = 13 and the precision 8 + 0 + 13,
    // giving (21,13).
    case '/': {
      const int s = std::max(6, s1 + p2 + 1);
      return capped(p1 - s1 + s2 + s, s, true);
    }
    // The remainder needs no more digits before the point than the smaller side has: decimal(10,2)
    // % int stays (10,2).
    default: {
      const int s = std::max(s1, s2);
      return capped(std::min(p1 - s1, p2 - s2) + s, s, false);
    }
  }
}

SqlType CommonType(const SqlType& a, const SqlType& b) {
  if (!a.known() || !b.known()) return SqlType();
  if (a.kind == SqlType::Null) return b;
  if (b.kind == SqlType::Null) return a;
  if (a.isText() && b.isText()) return SqlType::text(a.length < 0 || b.length < 0 ? -1 : std::max(a.length, b.length));
  if (a.kind != b.kind) {
    const SqlType& hi = a.kind > b.kind ? a : b;
    const SqlType& lo = a.kind > b.kind ? b : a;
    // A decimal widens to hold a lower number's digits: decimal(5,2) meeting int becomes (12,2). A
    // text has no such digits to add, so the decimal stays as it is.
    if (hi.kind != SqlType::Decimal || lo.isText()) return hi;
    const int s = std::max(hi.decimalScale(), lo.decimalScale());
    return capped(std::max(hi.decimalPrecision() - hi.decimalScale(), lo.decimalPrecision() - lo.decimalScale()) + s, s, false);
  }
  if (a.kind == SqlType::Decimal) {
    const int s = std::max(a.scale, b.scale);
    return capped(std::max(a.precision - a.scale, b.precision - b.scale) + s, s, false);
  }
  // Two bits stay bit here, unlike in ArithmeticType.
  return a;
}

}  // namespace db
