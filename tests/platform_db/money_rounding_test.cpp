// Half a cent rounds one way: away from zero, from the decimal value a number stands for (2.675
// is 2.675, though its binary value lies just below), in the program's own arithmetic and in
// every statement on either engine, for a money column, a float column and a sum alike.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/conversions.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"
#include "support/case_table.h"
#include "support/db_fixture.h"
#include "support/workstation_grant.h"

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbTestRounding (Kind varchar(20) NOT NULL, Amount money, Quantity float)");
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestRounding", "UPDATE");

// A value as the program or a statement holds it, and its cents.
struct Case {
  const char* name;
  const char* value;        // the decimal text; doubles are read from it
  const char* cents;        // rounded to two places
  const char* moneyCents;   // as money: four places first (as the server's money keeps them), then two
};

const Case kCases[] = {
    {"OneAndHalfACent", "1.005", "1.01", "1.01"},
    {"TwoSixSevenFive", "2.675", "2.68", "2.68"},
    {"Millions", "2028799.285", "2028799.29", "2028799.29"},
    {"Negative", "-2.675", "-2.68", "-2.68"},
    {"EighthExactlyHalf", "0.125", "0.13", "0.13"},
    {"NegativeEighth", "-0.125", "-0.13", "-0.13"},
    {"TenthPlusTwoTenths", "0.30000000000000004", "0.30", "0.30"},  // 0.1 + 0.2 in binary
    {"JustBelowInBinary", "2.6749999999999994", "2.68", "2.68"},    // the double below 2.675: still 2.675
    {"TrulyBelow", "1.0049999999", "1.00", "1.01"},
    {"HalfACent", "0.005", "0.01", "0.01"},
    {"LessThanHalf", "0.0049", "0.00", "0.00"},
    {"NegativeHalfCent", "-0.005", "-0.01", "-0.01"},
    {"Whole", "1560", "1560.00", "1560.00"},
    {"FourPlaces", "2.67495", "2.67", "2.68"},
};

class MoneyRounding : public ::testing::TestWithParam<const Case*> {};

TEST_P(MoneyRounding, TheProgramRoundsTheDecimalValueHalfAwayFromZero) {
  const Case& c = *GetParam();
  const double v = QString::fromLatin1(c.value).toDouble();
  EXPECT_EQ(db::FixedText(v, 2), QLatin1String(c.cents));
  EXPECT_EQ(db::Rounded(v, 2), QString::fromLatin1(c.cents).toDouble());
  EXPECT_EQ(db::Currency::rounded(v, 2).toString(2), QLatin1String(c.cents)) << "rounded once";
  EXPECT_EQ(db::Currency::fromDouble(v).toString(2), QLatin1String(c.moneyCents)) << "money keeps four places";
  EXPECT_EQ(db::SqlValue::Fixed(v, 2).text(), QLatin1String(c.cents)) << "a value written into a statement";
}

INSTANTIATE_TEST_SUITE_P(Values, MoneyRounding, testsupport::EachCase(kCases),
                         [](const auto& info) { return std::string(info.param->name); });

// Every number of thousandths: the quick road (away from a half) and the written-out digits (near
// one) agree with whole-number arithmetic on the thousandths.
TEST(MoneyRoundingRule, EveryThousandthRoundsAsItsDigits) {
  for (long long k = -2000000; k <= 2000000; k += 1) {
    const long long tenths = (k < 0 ? -k : k);
    const long long cents = tenths / 10 + (tenths % 10 >= 5 ? 1 : 0);
    const db::Scaled s = db::ToScaled(double(k) / 1000.0, 2);
    if (s.units != __int128(k < 0 ? -cents : cents)) {
      ADD_FAILURE() << k << " thousandths gave " << (long long)s.units << " cents";
      return;
    }
  }
  // large amounts, up to where fifteen digits still hold money's four places
  for (long long k : {99999999999995LL, 12345678901235LL, -98765432109875LL, 999999999995LL}) {
    const long long a = k < 0 ? -k : k;
    const long long cents = a / 10 + (a % 10 >= 5 ? 1 : 0);
    EXPECT_EQ((long long)db::ToScaled(double(k) / 1000.0, 2).units, k < 0 ? -cents : cents) << k;
  }
  // past them, stored money keeps every place its binary value holds
  EXPECT_EQ((long long)db::ToScaled(461168601842739.25, 4).units, 4611686018427392500LL);
  EXPECT_EQ((long long)db::ToScaled(230584300921369.625, 4).units, 2305843009213696250LL);
  EXPECT_EQ((long long)db::ToScaled(123456789012.3449, 2).units, 12345678901234LL);
}

TEST(MoneyRoundingRule, TextsAreGroupedAndNothingShowsMinusZero) {
  EXPECT_EQ(db::FixedText(2028799.285, 2, db::Digits::Grouped), "2,028,799.29");
  EXPECT_EQ(db::FixedText(-1234567.125, 2, db::Digits::Grouped), "-1,234,567.13");
  EXPECT_EQ(db::FixedText(999.995, 2, db::Digits::Grouped), "1,000.00");
  EXPECT_EQ(db::FixedText(-0.004, 2), "0.00");
  EXPECT_EQ(db::FixedText(0.5, 0), "1");
  EXPECT_EQ(db::FixedText(-2.5, 0), "-3");
  EXPECT_EQ(db::Currency::fromDouble(1234567.125).toGroupedString(2), "1,234,567.13");
  EXPECT_EQ(db::GroupedDigits("-1234.5"), "-1,234.5");
  EXPECT_EQ(db::GroupedDigits("123"), "123");
}

// A quantity times a price, or a mark-up: worked out in binary, rounded once from the decimal
// value the product stands for.
TEST(MoneyRoundingRule, WorkedOutAmountsRoundTheirDecimalValue) {
  struct Product {
    double quantity, price;
    const char* cents;
  } products[] = {
      {2.5, 1.07, "2.68"},         // 2.6750000000000003
      {0.5, 5.35, "2.68"},         // 2.675
      {3, 0.335, "1.01"},          // 1.0050000000000001
      {0.25, 8115197.14, "2028799.29"},
      {-2.5, 1.07, "-2.68"},
      {1.5, 0.0833, "0.12"},       // 0.12495: below the half, whatever four places say
  };
  for (const Product& p : products) {
    SCOPED_TRACE(p.cents);
    EXPECT_EQ(db::Currency::rounded(p.quantity * p.price, 2).toString(2), QLatin1String(p.cents));
  }
}

// ---- statements, on the file and on the server

class RoundingStatements : public testsupport::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const Case& c : kCases)
      conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbTestRounding (Kind, Amount, Quantity) VALUES (%1, %2, CAST(%3 AS float))",
                            QString::fromLatin1(c.name), db::SqlText::Trusted(QString::fromLatin1(c.value)), QString::fromLatin1(c.value)));
  }
  QString text(const QString& expression, const char* kind) const {
    return scalar(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM Clinical_Area..tbTestRounding WHERE Kind = '") +
                  QLatin1String(kind) + QLatin1Char('\''))
        .toString();
  }
};

TEST_F(RoundingStatements, CastsConversionsAndRoundsGiveTheSameCents) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // the money column (four places, as the server's money keeps them)
    EXPECT_EQ(text("CAST(CAST(Amount AS decimal(12, 2)) AS varchar(20))", c.name), c.moneyCents);
    EXPECT_EQ(text("CONVERT(varchar(20), Amount)", c.name), c.moneyCents);
    EXPECT_EQ(db::Number(scalar(QStringLiteral("SELECT round(Amount, 2) FROM Clinical_Area..tbTestRounding WHERE Kind = '%1'")
                                    .arg(QLatin1String(c.name)))),
              QString::fromLatin1(c.moneyCents).toDouble());
    // the float column: its fifteen digits
    EXPECT_EQ(text("CAST(CAST(Quantity AS decimal(12, 2)) AS varchar(20))", c.name), c.cents);
    EXPECT_EQ(text("CONVERT(varchar(20), CONVERT(money, Quantity))", c.name), c.moneyCents);
    EXPECT_EQ(db::Number(scalar(QStringLiteral("SELECT round(Quantity, 2) FROM Clinical_Area..tbTestRounding WHERE Kind = '%1'")
                                    .arg(QLatin1String(c.name)))),
              QString::fromLatin1(c.cents).toDouble());
  }
}

// A float stored into a money column keeps four places of its decimal value, as on the server.
TEST_F(RoundingStatements, AFloatStoredAsMoneyKeepsItsDecimalValue) {
  conn->Execute("UPDATE Clinical_Area..tbTestRounding SET Amount = Quantity * 2");
  EXPECT_EQ(text("CONVERT(varchar(20), Amount)", "TwoSixSevenFive"), "5.35");
  EXPECT_EQ(db::Currency::fromVariant(scalar("SELECT Amount FROM Clinical_Area..tbTestRounding WHERE Kind = 'JustBelowInBinary'")).toString(4),
            "5.3500");
  EXPECT_EQ(db::Currency::fromVariant(scalar("SELECT Amount FROM Clinical_Area..tbTestRounding WHERE Kind = 'FourPlaces'")).toString(4),
            "5.3499");
  conn->Execute("UPDATE Clinical_Area..tbTestRounding SET Amount = Quantity / 2");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const db::Scaled half = db::Rescale(db::ToScaled(QString::fromLatin1(c.value).toDouble() / 2, 4), 2);
    EXPECT_EQ(text("CONVERT(varchar(20), Amount)", c.name), db::ScaledText(half));
  }
  EXPECT_EQ(text("CONVERT(varchar(20), Amount)", "TwoSixSevenFive"), "1.34");  // 1.3375 as money
}

// A total of many half-cent lines: the sum is exact on both engines and rounds once.
TEST_F(RoundingStatements, SumsOfHalfCentsRoundOnce) {
  conn->BeginTrans();
  for (int i = 0; i < 101; ++i)
    conn->Execute("INSERT INTO Clinical_Area..tbTestRounding (Kind, Amount, Quantity) VALUES ('LINE', 1.005, 1.005)");
  for (int i = 0; i < 3; ++i)
    conn->Execute("INSERT INTO Clinical_Area..tbTestRounding (Kind, Amount, Quantity) VALUES ('SLIP', 2.675, 2.675)");
  conn->CommitTrans();
  // 101 x 1.005 = 101.505; 3 x 2.675 = 8.025
  EXPECT_EQ(text("CAST(CAST(SUM(Amount) AS decimal(12, 2)) AS varchar(20))", "LINE"), "101.51");
  EXPECT_EQ(text("CONVERT(varchar(20), SUM(Amount))", "LINE"), "101.51");
  EXPECT_EQ(text("CAST(CAST(SUM(Amount) AS decimal(12, 2)) AS varchar(20))", "SLIP"), "8.03");
  EXPECT_EQ(text("CAST(CAST(SUM(Quantity) AS decimal(12, 2)) AS varchar(20))", "SLIP"), "8.03");
  EXPECT_EQ(db::Currency::fromVariant(scalar("SELECT SUM(Amount) FROM Clinical_Area..tbTestRounding WHERE Kind IN ('LINE', 'SLIP')")).toString(4),
            "109.5300");
}

}  // namespace
