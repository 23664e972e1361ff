#pragma once
// The keystroke filters of the search boxes, applied to a key's character code before it reaches
// the box (0: the key is dropped).
//
//   int key = 'a';
//   key = modCDF::Filter_Key("ABC,. ", key);              // 'A', and key is now 'A' too
//   key = modCDF::Filter_CommaSpace(box->text(), key);
#include <QString>

namespace modCDF {

// A lower-case a to z becomes upper case, in KeyAscii too. The result is the code when its
// character is one of Allowed or the code is Backspace, Tab, Enter or Escape (8, 9, 13, 27); 0
// otherwise.
int Filter_Key(const QString& Allowed, int& KeyAscii);

// No comma or blank at the start of an empty box (blanks only count as empty), and no second
// comma: 0 for such a key, the code unchanged otherwise.
int Filter_CommaSpace(const QString& Text, int KeyAscii);

}  // namespace modCDF
