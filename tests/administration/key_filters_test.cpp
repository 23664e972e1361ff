// The search boxes' keystroke filters, and the rights list's entries.
#include <gtest/gtest.h>

#include "administration/frmUserRights.h"
#include "administration/key_filters.h"

namespace {

// Runs tables of cases through the two keystroke filters and through the text of a rights-list
// entry, with no form or database behind them. Both filters return the key to accept, or 0 to drop
// it; Filter_Key also writes the upper-cased key back through its argument, while
// Filter_CommaSpace judges the key by the text already typed.
TEST(KeyFilters, FilterKeyUpperCasesAndKeepsOnlyAllowedKeys) {
  struct Case {
    int key;
    int result;
    int keyAfter;
  };
  const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ,.-/ ");
  // Codes 8, 9, 13 and 27 (Backspace, Tab, Enter and Escape) pass although the allowed set lacks
  // them. A refused key returns 0 but stays unchanged in the argument.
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
  // A comma needs something other than blanks before it and no earlier comma; a blank is refused
  // only in an empty text.
  const Case cases[] = {
      {"", ',', 0},        {"", ' ', 0},        {"   ", ',', 0},     {"", 'A', 'A'},      {"DELA", ',', ','},
      {"DELA,", ',', 0},   {"DELA, J", ' ', ' '}, {"DELA", ' ', ' '}, {"DELA,", 'J', 'J'},
  };
  for (const Case& c : cases) EXPECT_EQ(modCDF::Filter_CommaSpace(QString::fromLatin1(c.text), c.key), c.result) << c.text << " " << c.key;
}

TEST(RightsListEntry, TheIDIsReadBackWhole) {
  struct Case {
    const char* description;
    const char* id;
  };
  const Case cases[] = {{"Cash Assessment", "1"}, {"All Patient Census", "12"}, {"Night Shift Reports", "100"},
                        {"Ends in a blank ", "7"}, {"Has an ID of its own 99", "3"}, {"", "5"}, {"No ID", ""}};
  for (const Case& c : cases) {
    const QString entry = frmUserRights::EntryText(QString::fromLatin1(c.description), QString::fromLatin1(c.id));
    // An entry is the description, 120 characters and the ID: "Cash Assessment" with ID "1" gives
    // 15 + 120 + 1 = 136. The gap keeps a number at the end of a description apart from the ID.
    EXPECT_EQ(entry.size(), int(strlen(c.description) + 120 + strlen(c.id)));
    EXPECT_EQ(frmUserRights::EntryID(entry), QString::fromLatin1(c.id)) << c.description;
  }
}

}  // namespace
