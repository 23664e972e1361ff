// A report's money rounds as money does everywhere: half away from zero from the decimal value,
// on its lines and in its totals, on either engine.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "reports/report_fixture.h"

namespace {

using reporttest::ReportTest;

// A double near a half lies slightly to one side of it: 1.005 is stored just below, so rounding
// the stored bits would give 1.00 where 1.01 is expected. The cases also fix what differs between
// the formats: Money keeps two decimals, as in 1,560.00, while Number drops trailing zeros, so
// 2.001 shows as 2. A negative that rounds to zero loses its sign.
TEST(ReportMoney, FormatsRoundTheDecimalValueHalfAwayFromZero) {
  struct Case {
    QVariant value;
    reports::Format format;
    const char* shown;
  } cases[] = {
      {1.005, reports::Format::Money, "1.01"},
      {2.675, reports::Format::Money, "2.68"},
      {2028799.285, reports::Format::Money, "2,028,799.29"},
      {-2.675, reports::Format::Money, "-2.68"},
      {0.125, reports::Format::Money, "0.13"},
      {0.1 + 0.2, reports::Format::Money, "0.30"},
      {-0.004, reports::Format::Money, "0.00"},
      {QStringLiteral("2.675"), reports::Format::Money, "2.68"},
      {qlonglong(1560), reports::Format::Money, "1,560.00"},
      {2.675, reports::Format::Number, "2.68"},
      {1234.125, reports::Format::Number, "1,234.13"},
      {2.5, reports::Format::Number, "2.5"},
      {2.001, reports::Format::Number, "2"},
      {qlonglong(1560), reports::Format::Number, "1,560"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(reports::FormatValue(c.value, c.format), QLatin1String(c.shown));
  }
}

// The last field of the page's line that starts with `caption`.
QString totalOf(const QStringList& page, const QString& caption) {
  for (const QString& line : page)
    if (line.startsWith(caption)) return line.split(QLatin1Char('\t')).last();
  // A missing caption comes back as text naming it, so the comparison fails with the reason
  // instead of an empty value.
  return QStringLiteral("(no line %1)").arg(caption);
}

TEST_F(ReportTest, LinesAndTotalsOfHalfCentsRoundOneWay) {
  // Amounts are picked so that adding rounded lines differs from rounding the exact sum: ICU holds
  // 2.675 three times, which is 8.025 and shows 8.03, while three lines of 2.68 would make 8.04.
  insert({{"ICU", "ABAD, PEDRO", "3/2/2024", 2.675, 1},
          {"ICU", "BAUTISTA, ANA", "3/3/2024", 2.675, 1},
          {"ICU", "CRUZ, JOSE", "3/4/2024", 2.675, 1},
          {"WARD 3", "DELA CRUZ, JUAN", "3/5/2024", 1.005, 1},
          {"ER", "FLORES, ROSA", "3/7/2024", -2.675, 1},
          {"ER", "GARCIA, LUIS", "3/8/2024", 0.125, 1}});
  // (the fixture's rows carry six digits)
  conn->Execute("INSERT INTO Clinical_Area..tbReportTest (Station, Patient, ExamDate, Amount, Qty) "
                "VALUES ('WARD 3', 'ESPIRITU, LINA', '3/6/2024', 2028799.285, 1)");
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const reports::Document& doc = report->document();
  ASSERT_EQ(doc.DetailCount(), 7);
  // Stations come in name order, not in the order inserted, so the ER rows lead.
  const char* lines[] = {"-2.68", "0.13", "2.68", "2.68", "2.68", "1.01", "2,028,799.29"};  // ER, ICU, WARD 3
  for (int i = 0; i < 7; ++i) EXPECT_EQ(doc.DetailTexts(i).last(), QLatin1String(lines[i])) << doc.DetailTexts(i).join('|').toStdString();
  // The totals below are looked up on page 0 alone, so the whole report has to fit there.
  ASSERT_EQ(doc.PageCount(), 1);
  const QStringList page = doc.PageTexts(0);
  EXPECT_EQ(totalOf(page, QStringLiteral("Total for ER")), "-2.55");
  EXPECT_EQ(totalOf(page, QStringLiteral("Total for ICU")), "8.03");  // 8.025, summed exactly
  // 1.005 + 2028799.285 is 2028800.29 exactly; the two rounded lines would add up to 2,028,800.30.
  EXPECT_EQ(totalOf(page, QStringLiteral("Total for WARD 3")), "2,028,800.29");
  EXPECT_EQ(totalOf(page, QStringLiteral("Grand Total")), "2,028,805.77");  // 2,028,805.765
}

}  // namespace
