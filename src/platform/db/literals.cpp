/*
 * Splits a statement, in one pass from left to right, into a skeleton and the literals taken out
 * of it. Each turn of the scan consumes one piece, such as a comment, a string, a name or a
 * number, and either copies it or writes a marker and appends a Literal. LiteralValue and
 * LiteralType later read one Literal, relying on the kind, precision and scale the scan gave it.
 */
#include "platform/db/literals.h"

namespace db {

namespace {

inline bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
inline bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#'); }
inline bool isIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@') || c == QLatin1Char('#');
}

}  // namespace

ScannedText ScanLiterals(const QString& text) {
  ScannedText out;
  QString& sk = out.skeleton;
  // The skeleton can outgrow the text: the single character 5 becomes a two-character marker.
  sk.reserve(text.size() + 8);
  out.literals.reserve(8);
  const QChar* s = text.constData();
  const int n = text.size();
  bool prevNameLike = false;
  int i = 0;
  auto copy = [&](int from, int to) { sk.append(s + from, to - from); };
  while (i < n) {
    const QChar c = s[i];
    const char16_t u = c.unicode();
    if (u == kMarker || u == kMarkerEnd) {  // never a statement's own character: keep it out of the markers' way
      sk += QLatin1Char(' ');
      ++i;
      continue;
    }
    if (c.isSpace()) { sk += c; ++i; continue; }
    // Comments are copied whole, so the apostrophe in -- don't cannot open a string.
    if (u == '-' && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      int j = i;
      while (j < n && s[j] != QLatin1Char('\n')) ++j;
      copy(i, j);
      i = j;
      continue;
    }
    if (u == '/' && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const int end = text.indexOf(QLatin1String("*/"), i + 2);
      const int j = end < 0 ? n : end + 2;
      copy(i, j);
      i = j;
      continue;
    }
    const bool nPrefix = (u == 'N' || u == 'n') && i + 1 < n && s[i + 1] == QLatin1Char('\'') && !prevNameLike;
    if (u == '\'' || nPrefix) {
      const int start = nPrefix ? i + 2 : i + 1;
      int j = start;
      bool closed = false, doubled = false;
      while (j < n) {
        if (s[j] == QLatin1Char('\'')) {
          // A doubled apostrophe is content, a single one ends the string: '''' yields one
          // apostrophe, '' the empty text.
          if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) { doubled = true; j += 2; continue; }
          closed = true;
          break;
        }
        ++j;
      }
      if (!closed) {  // left for the lexer to refuse
        copy(i, n);
        i = n;
        continue;
      }
      // The entry goes into the vector first, so that the view points at the stored `owned`. When
      // the vector grows, the QString takes its buffer along and the view stays good; changing
      // `owned` afterwards would break it.
      out.literals.emplace_back();
      Literal& lit = out.literals.back();
      if (doubled) {
        lit.owned = text.mid(start, j - start).replace(QLatin1String("''"), QLatin1String("'"));
        lit.text = lit.owned;
      } else {
        lit.text = QStringView(text).mid(start, j - start);
      }
      sk += QChar(kMarker);
      // The empty text gets an entry too, so markers and literals pair off in order. The length is
      // not in the marker: 'ab' and 'abc' share a skeleton.
      sk += QLatin1Char(lit.text.isEmpty() ? 'e' : 's');
      i = j + 1;
      prevNameLike = false;
      continue;
    }
    // Digits and apostrophes in a quoted name belong to it, and a doubled closing character does
    // not end it: [a]]b] is one name.
    if (u == '[' || u == '"') {
      const QChar close = u == '[' ? QLatin1Char(']') : QLatin1Char('"');
      int j = i + 1;
      while (j < n) {
        if (s[j] == close) {
          if (j + 1 < n && s[j + 1] == close) { j += 2; continue; }
          break;
        }
        ++j;
      }
      j = j < n ? j + 1 : n;
      copy(i, j);
      i = j;
      prevNameLike = true;
      continue;
    }
    // Taking the name whole keeps the 1 of @p1 from being read as a number.
    if (isIdentStart(c)) {
      int j = i + 1;
      while (j < n && isIdentChar(s[j])) ++j;
      copy(i, j);
      i = j;
      prevNameLike = true;
      continue;
    }
    const bool startsNumber = isDigit(u) || (u == '.' && i + 1 < n && isDigit(s[i + 1].unicode()) && !prevNameLike);
    if (startsNumber) {
      int j = i;
      int whole = 0, frac = 0, lead = 0;
      bool point = false, exponent = false, significant = false;
      while (j < n && isDigit(s[j].unicode())) {
        // Leading zeros are counted apart because they add nothing to the precision: 007 has lead
        // 2 and whole 1.
        if (s[j] != QLatin1Char('0') || significant) { significant = true; ++whole; } else { ++lead; }
        ++j;
      }
      if (j < n && s[j] == QLatin1Char('.')) {
        point = true;
        ++j;
        while (j < n && isDigit(s[j].unicode())) { ++frac; ++j; }
      }
      // An e is an exponent only if a digit follows it or its sign, as in 1e5 or 1e-5.
      if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E')) && j + 1 < n &&
          (isDigit(s[j + 1].unicode()) || ((s[j + 1] == QLatin1Char('-') || s[j + 1] == QLatin1Char('+')) && j + 2 < n && isDigit(s[j + 2].unicode())))) {
        exponent = true;
        j += 2;
        while (j < n && isDigit(s[j].unicode())) ++j;
      }
      if (j < n && isIdentStart(s[j])) {  // "12abc": not a number; the lexer refuses it
        int k = j;
        while (k < n && isIdentChar(s[k])) ++k;
        copy(i, k);
        i = k;
        prevNameLike = true;
        continue;
      }
      Literal lit;
      lit.text = QStringView(text).mid(i, j - i);
      sk += QChar(kMarker);
      if (exponent) {
        lit.kind = Literal::Float;
        // Eighteen digits always fit a 64-bit integer; a longer whole number becomes a decimal of
        // scale 0.
        sk += QLatin1Char('f');
      } else if (point || whole > 18) {
        lit.kind = Literal::Decimal;
        lit.scale = frac;
        // 12.50 gives precision 4 and scale 2, 0.50 gives 2 and 2; the floor of 1 serves "0.",
        // which has no counted digit.
        lit.precision = std::max(1, std::max(whole + frac, frac));
        sk += QLatin1Char('d');
        sk += QString::number(lit.precision);
        sk += QLatin1Char(',');
        sk += QString::number(lit.scale);
        sk += QChar(kMarkerEnd);
      } else {
        lit.kind = Literal::Integer;
        // With leading zeros skipped and both sides ten digits long, comparing as text orders like
        // comparing as numbers: 2147483648 is big, 2147483647 is not.
        const bool big = whole > 10 || (whole == 10 && lit.text.mid(lead).compare(QLatin1String("2147483647")) > 0);
        sk += QLatin1Char(big ? 'I' : 'i');
      }
      out.literals.push_back(std::move(lit));
      i = j;
      prevNameLike = false;
      continue;
    }
    sk += c;
    prevNameLike = u == ')';
    ++i;
  }
  return out;
}

QVariant LiteralValue(const Literal& l) {
  switch (l.kind) {
    case Literal::String: return l.text.toString();
    case Literal::Integer: {
      bool ok = false;
      const qlonglong v = l.text.toLongLong(&ok);
      if (ok) return v;
      // The scan's limit of eighteen digits keeps its own Integer literals from getting here.
      return l.text.toDouble();
    }
    default: return l.text.toDouble();
  }
}

SqlType LiteralType(const Literal& l) {
  switch (l.kind) {
    case Literal::String: return SqlType::text(int(l.text.size()));
    case Literal::Integer: {
      bool ok = false;
      const qlonglong v = l.text.toLongLong(&ok);
      return SqlType::of(ok && v <= 2147483647LL ? SqlType::Int : SqlType::BigInt);
    }
    case Literal::Decimal: return SqlType::decimal(l.precision, l.scale);
    default: return SqlType::of(SqlType::Float);
  }
}

}  // namespace db
