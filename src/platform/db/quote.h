#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/datetime.h"

namespace db {

// The one way a text enters a statement: between apostrophes, every apostrophe doubled.
inline QString Quote(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A text, or NULL for a null pointer (optional values of fixed rows).
inline QString QuoteOrNull(const char* text) { return text ? Quote(QString::fromUtf8(text)) : QStringLiteral("NULL"); }
// A date in the stored form, or NULL for an invalid one.
inline QString QuoteDate(const QDateTime& at) { return at.isValid() ? Quote(StorageText(at)) : QStringLiteral("NULL"); }

// A procedure call as the program sends it: `Database..name 'value1','value2'`, every value quoted.
inline QString CallText(const QString& procedure, const QStringList& values) {
  QStringList quoted;
  quoted.reserve(values.size());
  for (const QString& v : values) quoted << Quote(v);
  return procedure + QLatin1Char(' ') + quoted.join(QLatin1Char(','));
}

}  // namespace db
