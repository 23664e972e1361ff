#pragma once
// The one order of texts on every engine: the department server's collation (ICU, root locale at
// strength 2: case ignored, accents counting, á beside a, Ñ beside N), trailing blanks ignored.
// The file's collation, its LIKE and the report engine's groups all compare through here, so that
// a desk's file and the server give the same rows in the same order.
#include <QByteArray>
#include <string>

namespace db {

// Negative, 0 or positive as UTF-8 text `a` sorts before, with or after `b`. Texts of ASCII alone
// take a shortcut that gives ICU's answer without calling it.
int CompareTexts(const char* a, int na, const char* b, int nb);
inline int CompareTexts(const QByteArray& a, const QByteArray& b) {
  return CompareTexts(a.constData(), int(a.size()), b.constData(), int(b.size()));
}
// The same answer through ICU alone (no shortcut); for the tests that hold the shortcut to it.
int CompareTextsByIcu(const char* a, int na, const char* b, int nb);

// "" when the collator is open; else why not (the program cannot order texts without it).
const char* TextOrderFailure();

// A UTF-8 text lower-cased as the server folds texts for LIKE (ICU's full lower-casing in the
// root locale, as lower() under an ICU collation), as code points.
void FoldedCodePoints(const unsigned char* s, int n, std::u32string& out);

}  // namespace db
