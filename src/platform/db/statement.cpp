/*
 * Writes values as statement text and puts them into patterns, lists and calls. An SqlValue holds
 * its finished text from construction on, so SqlFill and SqlJoin only copy it, while SqlList and
 * CallText quote plain texts themselves. A number that is not finite, or a placeholder without a
 * value, throws a DbError before any text is returned.
 */
#include "platform/db/statement.h"

#include <cmath>

#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/translator.h"
#include "platform/db/values.h"

namespace db {

SqlValue::SqlValue(const QString& text) : text_(Quote(text)) {}

namespace {
void requireFinite(double number) {
  if (!std::isfinite(number))
    throw DbError(QStringLiteral("The value %1 is not a number and cannot be saved.").arg(QString::number(number)));
}
}  // namespace

// Fifteen significant digits drop binary noise: 0.1 + 0.2 is written 0.3.
SqlValue::SqlValue(double number) {
  requireFinite(number);
  text_ = QString::number(number, 'g', 15);
}

SqlValue SqlValue::Fixed(double number, int decimals) {
  requireFinite(number);
  // Null only serves to construct the value; its text is replaced at once.
  SqlValue v(Null);
  v.text_ = FixedText(number, decimals);
  return v;
}

SqlValue::SqlValue(const QDateTime& at) : text_(QuoteDate(at)) {}
SqlValue::SqlValue(const QDate& day) : text_(day.isValid() ? QuoteDate(WallClock(day)) : QStringLiteral("NULL")) {}

SqlText SqlFill(QStringView pattern, std::initializer_list<SqlValue> values) {
  const auto* v = values.begin();
  const qsizetype count = qsizetype(values.size());
  QString out;
  out.reserve(pattern.size() + 16 * count);
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // A '%' without a digit after it is copied, so LIKE 'a%' survives.
    if (c != u'%' || i + 1 >= pattern.size() || !pattern[i + 1].isDigit()) {
      out += c;
      continue;
    }
    int n = pattern[i + 1].digitValue();
    qsizetype end = i + 2;
    // Two digits are taken when present: %12 is the twelfth value, not the first followed by a 2.
    if (end < pattern.size() && pattern[end].isDigit()) n = n * 10 + pattern[end++].digitValue();
    if (n < 1 || n > count)
      throw DbError(QStringLiteral("Statement placeholder %%1 has no value").arg(n), pattern.toString());
    const QString& text = v[n - 1].text();
    // "x -%1" with -5 must not become the comment "--5".
    if (text.startsWith(u'-') && out.endsWith(u'-')) out += u' ';
    out += text;
    // The loop's own ++i then lands just past the placeholder.
    i = end - 1;
  }
  return SqlText::Trusted(out);
}

SqlText SqlList(const QStringList& texts, QStringView separator) {
  QStringList quoted;
  quoted.reserve(texts.size());
  for (const QString& t : texts) quoted << Quote(t);
  return SqlText::Trusted(quoted.join(separator));
}

// Unlike SqlList it adds no quotes, so numbers and NULL keep their form.
SqlText SqlJoin(const std::vector<SqlValue>& values, QStringView separator) {
  QString out;
  for (const SqlValue& v : values) {
    if (!out.isEmpty()) out += separator;
    out += v.text();
  }
  return SqlText::Trusted(out);
}

// The procedure name goes in verbatim; only the values are quoted.
SqlText CallText(const QString& procedure, const QStringList& values) {
  return SqlText::Trusted(procedure + QLatin1Char(' ') + SqlList(values).text());
}

}  // namespace db
