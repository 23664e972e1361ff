#include "core/modEncryption.h"

namespace modEncryption {

namespace {

// Windows-1252 codes 0x80 to 0x9F; 0 where the code page has no character (those codes stand
// for themselves).
constexpr char16_t kHighAnsi[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// Two characters: two hex digits, or a blank and one digit.
int hexPair(QChar high, QChar low) {
  const int h = high == QLatin1Char(' ') ? 0 : hexDigit(high);
  const int l = hexDigit(low);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// Right-aligned in two characters, upper case, a blank instead of a leading zero.
QString hexPair(int value) { return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char(' ')); }

// The key is used cyclically from its first letter; an empty key changes nothing.
class KeyStream {
 public:
  explicit KeyStream(const QString& key) : key_(key) {}
  int next() {
    if (key_.isEmpty()) return 0;
    k_ = k_ < key_.size() ? k_ + 1 : 1;
    return AnsiCode(key_.at(k_ - 1));
  }
 private:
  const QString& key_;
  qsizetype k_ = 0;
};

QString encipher(const QString& key, const QString& text) {
  QString out = hexPair(CipherSeed);
  KeyStream keys(key);
  int s = CipherSeed;
  for (const QChar c : text) {
    int t = (AnsiCode(c) + s) % 255;
    t ^= keys.next();
    out += hexPair(t);
    s = t;
  }
  return out;
}

}  // namespace

QString CipherKey() { return QStringLiteral("ZEPHYRMOTLUCK"); }

int AnsiCode(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i) {
    if (kHighAnsi[i] == 0 && u == 0x80 + i) return u;
    if (kHighAnsi[i] != 0 && kHighAnsi[i] == u) return 0x80 + i;
  }
  return '?';
}

QChar FromAnsiCode(int code) {
  if (code >= 0x80 && code <= 0x9F && kHighAnsi[code - 0x80] != 0) return QChar(kHighAnsi[code - 0x80]);
  return QChar(char16_t(code & 0xFF));
}

std::optional<QString> Decipher(const QString& Key, const QString& CipherText) {
  if (CipherText.size() < 2 || CipherText.size() % 2 != 0) return std::nullopt;
  int s = hexPair(CipherText.at(0), CipherText.at(1));
  if (s < 0) return std::nullopt;
  KeyStream keys(Key);
  QString out;
  for (qsizetype i = 2; i < CipherText.size(); i += 2) {
    const int t = hexPair(CipherText.at(i), CipherText.at(i + 1));
    if (t < 0) return std::nullopt;
    const int sum = t ^ keys.next();
    if (sum > 254) return std::nullopt;  // no character enciphers to this
    // Codes 0 and 255 encipher alike; 0 is never typed, so 255 is meant.
    int code = ((sum - s) % 255 + 255) % 255;
    if (code == 0) code = 255;
    out += FromAnsiCode(code);
    s = t;
  }
  return out;
}

QString Cipher_Text(const QString& Direction, const QString& Key, const QString& Text) {
  if (Direction == QLatin1String("E")) return encipher(Key, Text);
  if (Direction == QLatin1String("D")) return Decipher(Key, Text).value_or(QString());
  return QString();
}

}  // namespace modEncryption
