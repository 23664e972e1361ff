#include "platform/db/text_order.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

namespace db {

namespace {

// The server's collation, opened once for the program (a collator's comparisons may run on any
// thread), with the ICU order of the 128 ASCII characters learnt from it.
struct Collator {
  UCollator* icu = nullptr;
  const char* failure = "";
  // Each ASCII character's place in ICU's order at this strength: equal places compare equal,
  // 0 is a character ICU ignores altogether (the control characters).
  std::array<unsigned char, 128> place{};

  Collator() {
    UErrorCode status = U_ZERO_ERROR;
    icu = ucol_open("und-u-ks-level2", &status);
    if (U_FAILURE(status)) {
      failure = u_errorName(status);
      ucol_close(icu);
      icu = nullptr;
      return;
    }
    auto compare = [this](int x, int y) {
      const UChar a = UChar(x), b = UChar(y);
      return ucol_strcoll(icu, &a, 1, &b, 1);
    };
    std::vector<int> chars(128);
    std::iota(chars.begin(), chars.end(), 0);
    std::stable_sort(chars.begin(), chars.end(), [&](int x, int y) { return compare(x, y) == UCOL_LESS; });
    int next = 0, previous = -1;
    for (const int c : chars) {
      const UChar u = UChar(c);
      if (ucol_strcoll(icu, &u, 1, &u, 0) == UCOL_EQUAL) continue;  // as the empty text: ignored, place 0
      if (previous < 0 || compare(previous, c) != UCOL_EQUAL) ++next;
      place[size_t(c)] = static_cast<unsigned char>(next);
      previous = c;
    }
  }
  ~Collator() { ucol_close(icu); }
};

const Collator& collator() {
  static const Collator c;
  return c;
}

int trimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

int icuCompare(const Collator& c, const char* a, int na, const char* b, int nb) {
  if (!c.icu) {  // never on a machine with ICU's data; byte order rather than none
    const int m = std::memcmp(a, b, size_t(std::min(na, nb)));
    return m != 0 ? m : na - nb;
  }
  UErrorCode status = U_ZERO_ERROR;
  return ucol_strcollUTF8(c.icu, a, na, b, nb, &status);
}

// ICU's answer for two texts of ASCII alone: at this strength, the places of their characters
// compared one by one, ignored characters skipped. `decided` is false once a character beyond
// ASCII comes before any difference (ICU has to answer then).
int asciiCompare(const Collator& c, const unsigned char* a, int na, const unsigned char* b, int nb, bool* decided) {
  int i = 0, j = 0;
  for (;;) {
    while (i < na && a[i] < 0x80 && c.place[a[i]] == 0) ++i;
    while (j < nb && b[j] < 0x80 && c.place[b[j]] == 0) ++j;
    if ((i < na && a[i] >= 0x80) || (j < nb && b[j] >= 0x80)) {
      *decided = false;
      return 0;
    }
    if (i == na || j == nb) return (i == na ? 0 : 1) - (j == nb ? 0 : 1);
    const int x = c.place[a[i]], y = c.place[b[j]];
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
}

}  // namespace

int CompareTexts(const char* a, int na, const char* b, int nb) {
  const Collator& c = collator();
  na = trimmedLength(a, na);
  nb = trimmedLength(b, nb);
  bool decided = true;
  const int r = asciiCompare(c, reinterpret_cast<const unsigned char*>(a), na, reinterpret_cast<const unsigned char*>(b), nb, &decided);
  return decided ? r : icuCompare(c, a, na, b, nb);
}

int CompareTextsByIcu(const char* a, int na, const char* b, int nb) {
  return icuCompare(collator(), a, trimmedLength(a, na), b, trimmedLength(b, nb));
}

const char* TextOrderFailure() { return collator().failure; }

void FoldedCodePoints(const unsigned char* s, int n, std::u32string& out) {
  out.clear();
  if (std::all_of(s, s + n, [](unsigned char c) { return c < 0x80; })) {
    for (int i = 0; i < n; ++i) out.push_back(s[i] >= 'A' && s[i] <= 'Z' ? char32_t(s[i] + 32) : char32_t(s[i]));
    return;
  }
  thread_local std::u16string text, lower;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  text.resize(size_t(n));  // UTF-16 never needs more units than UTF-8 has bytes
  u_strFromUTF8WithSub(text.data(), int32_t(text.size()), &length, reinterpret_cast<const char*>(s), n, 0xFFFD, nullptr, &status);
  text.resize(U_FAILURE(status) ? 0 : size_t(length));
  // Lower-casing can lengthen a text (İ becomes i and a combining dot): asked again with room.
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    lower.resize(std::max<size_t>(lower.size(), text.size() + 8));
    length = u_strToLower(lower.data(), int32_t(lower.size()), text.data(), int32_t(text.size()), "und", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    lower.resize(size_t(length) + 1);
  }
  if (U_FAILURE(status)) length = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 cp;
    U16_NEXT(lower.data(), i, length, cp);
    out.push_back(char32_t(cp));
  }
}

}  // namespace db
