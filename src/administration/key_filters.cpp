/*
 * Judges one keystroke at a time: the first function folds case before it looks in Allowed, so
 * Allowed need list only capitals, and the second weighs a comma or blank against the text already
 * typed.
 */
#include "administration/key_filters.h"

namespace modCDF {

int Filter_Key(const QString& Allowed, int& KeyAscii) {
  if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 'a' - 'A';
  if (KeyAscii == 8 || KeyAscii == 9 || KeyAscii == 13 || KeyAscii == 27) return KeyAscii;
  return KeyAscii > 0 && Allowed.contains(QChar(KeyAscii)) ? KeyAscii : 0;
}

int Filter_CommaSpace(const QString& Text, int KeyAscii) {
  if (Text.trimmed().isEmpty()) return KeyAscii == ',' || KeyAscii == ' ' ? 0 : KeyAscii;
  return KeyAscii == ',' && Text.contains(QLatin1Char(',')) ? 0 : KeyAscii;
}

}  // namespace modCDF
