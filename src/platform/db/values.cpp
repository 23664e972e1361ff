#include "platform/db/values.h"

#include <QDateTime>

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
    return ok && d != 0;
  }
  return v.toDouble() != 0;
}

double LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  int end = 0;
  if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
  bool point = false;
  while (end < t.size() && (t[end].isDigit() || (t[end] == QLatin1Char('.') && !point))) {
    point = point || t[end] == QLatin1Char('.');
    ++end;
  }
  return t.left(end).toDouble();
}

double Number(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  if (v.typeId() == QMetaType::QString) return v.toString().trimmed().remove(QLatin1Char(',')).toDouble();
  return v.toDouble();
}

Currency Currency::fromText(const QString& s) {
  QString t = s.trimmed();
  t.remove(QLatin1Char(','));
  bool neg = t.startsWith(QLatin1Char('-'));
  if (neg || t.startsWith(QLatin1Char('+'))) t = t.mid(1);
  const int dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  QString frac = dot < 0 ? QString() : t.mid(dot + 1);
  // beyond four places the digits round half away from zero
  std::int64_t v = whole.toLongLong() * 10000;
  if (!frac.isEmpty()) {
    const QString four = (frac + QStringLiteral("0000")).left(4);
    v += four.toLongLong();
    if (frac.size() > 4 && frac[4] >= QLatin1Char('5')) v += 1;
  }
  Currency c;
  c.v_ = neg ? -v : v;
  return c;
}

Currency Currency::fromVariant(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return Currency();
  if (v.typeId() == QMetaType::QString) return fromText(v.toString());
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) { Currency c; c.v_ = v.toLongLong() * 10000; return c; }
  return fromDouble(v.toDouble());
}

QString Currency::toString(int decimals) const {
  const Currency r = round(decimals);
  const std::int64_t a = r.v_ < 0 ? -r.v_ : r.v_;
  QString s = QString::number(a / 10000);
  if (decimals > 0) s += QLatin1Char('.') + QString::number(a % 10000).rightJustified(4, QLatin1Char('0')).left(decimals);
  return (r.v_ < 0 ? QStringLiteral("-") : QString()) + s;
}

QString Currency::toGroupedString(int decimals) const {
  QString plain = toString(decimals);
  const bool negative = plain.startsWith(QLatin1Char('-'));
  const int dot = plain.indexOf(QLatin1Char('.'));
  for (int i = (dot < 0 ? int(plain.size()) : dot) - 3; i > (negative ? 1 : 0); i -= 3) plain.insert(i, QLatin1Char(','));
  return plain;
}

Currency Currency::round(int decimals) const {
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  const std::int64_t a = v_ < 0 ? -v_ : v_;
  const std::int64_t r = (a + unit / 2) / unit * unit;
  Currency c;
  c.v_ = v_ < 0 ? -r : r;
  return c;
}

}  // namespace db
