#pragma once
#include <QDateTime>
#include <QString>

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

}  // namespace db
