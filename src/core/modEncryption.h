#pragma once
// The access-code cipher: the gates never send a typed secret, only this keyed add-and-XOR
// encipherment of it. The hospital's stored data relies on it character for character.
//
//   const QString sent = modEncryption::Cipher_Text("E", modEncryption::CipherKey(), typed).trimmed();
#include <QString>
#include <optional>

namespace modEncryption {

// The fixed key every caller passes.
QString CipherKey();
// The fixed starting value of the chain; the first two characters of every cipher text.
inline constexpr int CipherSeed = 0xB7;

// Direction "E" enciphers Text: the seed in two hex digits, then two characters per character
// of Text. Direction "D" deciphers ("" for a text that is not a cipher text). Any other
// direction returns "".
QString Cipher_Text(const QString& Direction, const QString& Key, const QString& Text);

// The secret behind a cipher text, or nothing when the text is not one (odd length, not hex).
// Blanks standing for a leading zero are read as such.
std::optional<QString> Decipher(const QString& Key, const QString& CipherText);

// A character's code in the workstation's ANSI code page (Windows-1252); '?' for one it lacks.
int AnsiCode(QChar c);
QChar FromAnsiCode(int code);

}  // namespace modEncryption
