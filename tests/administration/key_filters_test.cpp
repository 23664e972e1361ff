// The search boxes' keystroke filters.
#include <gtest/gtest.h>

#include "administration/key_filters.h"

namespace {

TEST(KeyFilters, FilterKeyUpperCasesAndKeepsOnlyAllowedKeys) {
  struct Case {
    int key;
    int result;
    int keyAfter;
  };
  const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ,.-/ ");
  const Case cases[] = {
      {'a', 'A', 'A'}, {'z', 'Z', 'Z'}, {'Q', 'Q', 'Q'}, {'7', '7', '7'}, {',', ',', ','}, {' ', ' ', ' '},
      {'*', 0, '*'},   {'\'', 0, '\''}, {'{', 0, '{'},   {8, 8, 8},         {9, 9, 9},       {13, 13, 13}, {27, 27, 27},
  };
  for (const Case& c : cases) {
    int key = c.key;
    EXPECT_EQ(modCDF::Filter_Key(allowed, key), c.result) << c.key;
    EXPECT_EQ(key, c.keyAfter) << c.key;
  }
  int lower = 'b';
  EXPECT_EQ(modCDF::Filter_Key(QStringLiteral("A"), lower), 0);  // upper-cased, then not allowed
  EXPECT_EQ(lower, 'B');
}

TEST(KeyFilters, FilterCommaSpaceRefusesLeadingAndSecondCommas) {
  struct Case {
    const char* text;
    int key;
    int result;
  };
  const Case cases[] = {
      {"", ',', 0},        {"", ' ', 0},        {"   ", ',', 0},     {"", 'A', 'A'},      {"DELA", ',', ','},
      {"DELA,", ',', 0},   {"DELA, J", ' ', ' '}, {"DELA", ' ', ' '}, {"DELA,", 'J', 'J'},
  };
  for (const Case& c : cases) EXPECT_EQ(modCDF::Filter_CommaSpace(QString::fromLatin1(c.text), c.key), c.result) << c.text << " " << c.key;
}

}  // namespace
