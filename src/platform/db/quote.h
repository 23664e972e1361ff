#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/datetime.h"
#include "platform/db/statement.h"

namespace db {

// How a text is written into a statement: between apostrophes, every apostrophe doubled. The
// statement builder (statement.h) uses these; statements are built with db::Sql.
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
