// Money: every way into the money type refuses a value it cannot hold instead of wrapping round,
// and a typed number is a number and nothing more.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/values.h"

namespace {

// Checks the money type and the number reader directly, without a database. Tables of values go
// through each conversion into Currency, and sums and products go through its operators; what does
// not fit must throw MoneyRangeError. The last test covers PlainNumber, which answers with an
// empty optional instead of throwing.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Money, ValuesBeyondTheRangeAreRefusedNeverWrapped) {
  struct Case {
    double value;
    bool fits;
  };
  // 9.3e14 lies just past the top of about 9.2234e14. NaN needs its own case because it compares
  // false with both limits, so a check for "too large or too small" would let it through.
  const Case cases[] = {
      {0, true},         {1560, true},      {-1560, true},     {922337203685477.0, true}, {-922337203685477.0, true},
      {1e20, false},     {-1e20, false},    {9.3e14, false},   {1e308, false},            {kInf, false},
      {-kInf, false},    {kNaN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(db::Currency::checked(c.value).has_value(), c.fits);
    EXPECT_EQ(db::Currency::fits(c.value), c.fits);
    if (c.fits) {
      EXPECT_DOUBLE_EQ(db::Currency::fromDouble(c.value).toDouble(), c.value);
      EXPECT_DOUBLE_EQ(db::Currency::fromVariant(QVariant(c.value)).toDouble(), c.value);
    } else {
      EXPECT_THROW(db::Currency::fromDouble(c.value), db::MoneyRangeError);
      EXPECT_THROW(db::Currency::fromVariant(QVariant(c.value)), db::MoneyRangeError);
    }
  }
}

TEST(Money, TextsAndSumsBeyondTheRangeAreRefused) {
  EXPECT_EQ(db::Currency::fromText("1,560.50").toString(2), "1560.50");
  // raw() counts ten-thousandths, so this text is one step above the lowest 64-bit value. Among
  // the refused texts, the ones ending in .5808 and .5809 are each a single step outside the
  // range.
  EXPECT_EQ(db::Currency::fromText("-922337203685477.5807").raw(), std::numeric_limits<qint64>::min() + 1);
  EXPECT_EQ(db::Currency::fromText("abc").raw(), 0);  // a text without a number stays 0, as before
  for (const char* text : {"99999999999999999999", "922337203685477.5808", "-922337203685477.5809", "1000000000000000"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(db::Currency::fromText(QString::fromLatin1(text)), db::MoneyRangeError);
  }
  // 2^60 times 10000 wraps to exactly 0 in 64 bits, so an unchecked conversion would look like a
  // valid amount.
  EXPECT_THROW(db::Currency::fromVariant(QVariant(qlonglong(1) << 60)), db::MoneyRangeError);
  const db::Currency big = db::Currency::fromText("900000000000000");
  EXPECT_THROW(big + big, db::MoneyRangeError);
  // The first subtraction gives -900000000000000, which fits; the second one goes below the range.
  EXPECT_THROW(db::Currency() - big - big, db::MoneyRangeError);
  EXPECT_THROW(big * 2.0, db::MoneyRangeError);
  db::Currency sum = big;
  EXPECT_THROW(sum += big, db::MoneyRangeError);
  EXPECT_EQ(sum, big);  // a refused sum leaves the total as it was
}

TEST(Money, TheRefusalSaysWhichAmount) {
  try {
    db::Currency::fromDouble(kInf);
    FAIL();
  } catch (const db::MoneyRangeError& e) {
    EXPECT_STREQ(e.what(), "The amount Infinity is out of range.");
  }
  try {
    db::Currency::fromText("99999999999999999999");
    FAIL();
  } catch (const db::MoneyRangeError& e) {
    // The message repeats the typed digits, which a double could not: it would hold this number as
    // 1e20.
    EXPECT_STREQ(e.what(), "The amount 99999999999999999999 is out of range.");
  }
}

TEST(PlainNumber, ATextIsANumberAndNothingMore) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  // Commas and outer spaces are accepted, but exponents are refused even when the value is small,
  // as in 1E3. "2 TABS" is no number here, although LeadingNumber reads 2 from it.
  const Case cases[] = {
      {"1", true, 1},         {" 2.5 ", true, 2.5},  {"1,560.00", true, 1560}, {"-1", true, -1},   {"+3", true, 3},
      {".5", true, 0.5},      {"7.", true, 7},       {"", false, 0},           {" ", false, 0},    {"1e308", false, 0},
      {"1E3", false, 0},      {"inf", false, 0},     {"nan", false, 0},        {"2 TABS", false, 0}, {"1/2", false, 0},
      {"1.2.3", false, 0},    {"0x10", false, 0},    {"-", false, 0},          {".", false, 0},    {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto n = db::PlainNumber(QString::fromLatin1(c.text));
    // ASSERT rather than EXPECT: a mismatch ends the test before an empty optional is dereferenced
    // below.
    ASSERT_EQ(n.has_value(), c.number);
    if (c.number) {
      EXPECT_DOUBLE_EQ(*n, c.value);
    }
  }
}

}  // namespace
