#pragma once
#include <QString>

namespace db {

// The one way a text enters a statement: between apostrophes, every apostrophe doubled.
inline QString Quote(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace db
