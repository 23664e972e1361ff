// The access-code cipher against values worked out by hand: key ZEPHYRMOTLUCK, seed B7, each
// character (code + previous value) modulo 255, XOR the next key letter, two hex characters.
#include <gtest/gtest.h>

#include "core/modEncryption.h"

namespace {

QString encipher(const QString& text) { return modEncryption::Cipher_Text("E", modEncryption::CipherKey(), text); }

// char16_t holds the euro sign as a single unit; why is printed when a row fails.
struct Known {
  const char16_t* text;
  const char* cipher;
  const char* why;
};

// The previous value is the finished cipher byte, after the XOR. In "admin", 'a' gives 25 XOR 'Z'
// = 67 (43), so 'd' gives 100+67 = 167, XOR 'E' = 226 (E2).
const Known kKnown[] = {
    {u"", "B7", "an empty secret is the seed alone"},
    {u"A", "B7A2", "(65+183) mod 255 = 248, XOR 'Z' = 162"},
    {u"H", "B75A", "72+183 = 255 wraps to 0 (modulo 255, not 256), XOR 'Z' = 90"},
    {u"admin", "B743E2 021D6", "280 wraps to 25; 'm' gives 80 XOR 'P' = 0, written as a blank and one digit"},
    {u"AAAAAAAAAAAAAA", "B7A2A6B7B0A8BBB1BDAAA7BDBDB5AC", "the 14th character uses the key's first letter again"},
    {u"\u20AC", "B762", "the euro sign is code 128 of the workstation code page"},
};

TEST(Cipher, KnownInputsGiveTheHandWorkedOutputs) {
  EXPECT_EQ(modEncryption::CipherKey(), "ZEPHYRMOTLUCK");
  for (const Known& k : kKnown) {
    const QString text = QString::fromUtf16(k.text);
    EXPECT_EQ(encipher(text), QString::fromLatin1(k.cipher)) << k.why;
    // Values below 16 are padded with a blank, so each character keeps exactly two places after
    // the two of the seed.
    EXPECT_EQ(encipher(text).size(), 2 + 2 * text.size()) << k.why;
  }
}

TEST(Cipher, SameSecretAlwaysGivesTheSameText) {
  EXPECT_EQ(encipher("therapist"), encipher("therapist"));
  EXPECT_NE(encipher("therapist"), encipher("THERAPIST"));
}

// The seed comes first and a padding blank is always followed by its digit, so no blank can stand
// at either end. "admin" is the case here with a blank inside.
TEST(Cipher, BlanksStandOnlyInsideTheText) {
  // Trimming, as the gates do before sending, never changes a cipher text.
  for (const QString& secret : {QString("admin"), QString("H"), QString("therapist"), QString("x y z")}) {
    const QString cipher = encipher(secret);
    EXPECT_EQ(cipher.trimmed(), cipher) << secret.toStdString();
  }
}

TEST(Cipher, DecipherRecoversEverySecret) {
  // The 27 letters run through the 13-letter key twice and begin it a third time.
  for (const QString& secret : {QString(""), QString("admin"), QString("D'ANGELO"), QString("AAAAAAAAAAAAAAAAAAAAAAAAAAA"),
                               QString::fromUtf16(u"\u20ACpeso \u00E9\u00FF"), QString("~!@#$%^&*()")}) {
    const QString cipher = encipher(secret);
    EXPECT_EQ(modEncryption::Decipher(modEncryption::CipherKey(), cipher), secret) << cipher.toStdString();
    EXPECT_EQ(modEncryption::Cipher_Text("D", modEncryption::CipherKey(), cipher), secret);
  }
}

TEST(Cipher, TextsThatAreNoCipherTextAreRefused) {
  // A refusal differs from an empty secret, which "B7" alone deciphers to. "B75 " has an even
  // length but its blank is in the second place of a pair, where only a digit may stand.
  for (const char* bad : {"", "B", "admin", "B7A", "B7ZZ", "B75 ", "B7A2 ", "B7 "}) {
    EXPECT_FALSE(modEncryption::Decipher(modEncryption::CipherKey(), QString::fromLatin1(bad))) << bad;
  }
}

TEST(Cipher, CharactersOutsideTheCodePageCountAsQuestionMarks) {
  EXPECT_EQ(modEncryption::AnsiCode(QChar(0x20AC)), 0x80);
  EXPECT_EQ(modEncryption::AnsiCode(QChar(0x00E9)), 0xE9);
  EXPECT_EQ(modEncryption::AnsiCode(QChar(0x4E2D)), '?');
  // Such a character cannot be recovered, since its cipher text is that of a real question mark.
  EXPECT_EQ(encipher(QString(QChar(0x4E2D))), encipher("?"));
}

TEST(Cipher, OnlyTheTwoDirectionsAnswer) { EXPECT_EQ(modEncryption::Cipher_Text("X", modEncryption::CipherKey(), "admin"), ""); }

}  // namespace
