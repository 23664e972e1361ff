// The number a typed quantity or price starts with, as the forms read what the keystroke filters
// let through.
#include <gtest/gtest.h>

#include "platform/db/values.h"

namespace {

TEST(LeadingNumber, ReadsTheNumberATextStartsWith) {
  struct Case {
    const char* text;
    double number;
  };
  const Case cases[] = {
      {"", 0},       {"   ", 0},    {"ABC", 0},   {"3", 3},        {" 12 ", 12},   {"0012", 12},   {"2 TABS", 2},
      {"1/2", 1},    {".5", 0.5},   {"1.5", 1.5}, {"1.2.3", 1.2},  {"62.75", 62.75}, {"-4", -4},    {"+4", 4},
      {"-", 0},      {".", 0},      {"/2", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(db::LeadingNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}

}  // namespace
