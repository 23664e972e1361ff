/*
 * Checks how date text is read and written and how two texts compare under the server's rules. The
 * parsing and writing tests call the date functions directly on fixed values. The comparison tests
 * go through a small helper that reduces each result to its sign, so a table of pairs can state
 * the expected order.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/db/datetime.h"
#include "platform/db/engine_functions.h"

namespace {

TEST(DateText, ParsesTheFormsCallersSend) {
  struct Case { const char* text; QDateTime expected; };
  const Case cases[] = {
      {"12/10/2026 7:20:15 AM", QDateTime(QDate(2026, 12, 10), QTime(7, 20, 15))},
      {"12/10/2026 07:20:15 PM", QDateTime(QDate(2026, 12, 10), QTime(19, 20, 15))},
      {"12/10/2026 12:05:00 AM", QDateTime(QDate(2026, 12, 10), QTime(0, 5, 0))},
      {"12/10/2026 12:05:00 PM", QDateTime(QDate(2026, 12, 10), QTime(12, 5, 0))},
      {"3/5/2026", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
      {"03/15/2024 14:05", QDateTime(QDate(2024, 3, 15), QTime(14, 5))},
      {"2026/12/10", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
      {"2026-12-10 08:01:02.345", QDateTime(QDate(2026, 12, 10), QTime(8, 1, 2, 345))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = db::ParseDateText(QString::fromLatin1(c.text));
    // Stops the test here on a refused text, since the next line dereferences the optional.
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, c.expected);
  }
  // Having the right shape is not enough: 2026-02-30 names no real day, and 13:00 PM mixes a
  // 24-hour value with a 12-hour mark.
  for (const char* bad : {"", "ABG", "13/45/2026", "2026-02-30", "12/10/26", "12/10/2026 13:00 PM"}) {
    EXPECT_FALSE(db::ParseDateText(QString::fromLatin1(bad)).has_value()) << bad;
  }
}

TEST(DateText, WrittenFormsDoNotDependOnTheLocale) {
  // The default locale is shared by the whole process, so it is set back at the end; a failed
  // EXPECT does not return early and skip that.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QDateTime at(QDate(2026, 12, 10), QTime(19, 20, 15));
  EXPECT_EQ(db::RegionalText(at), "12/10/2026 7:20:15 PM");
  // At midnight the time part is left out altogether.
  EXPECT_EQ(db::RegionalText(QDateTime(QDate(2026, 12, 10), QTime(0, 0))), "12/10/2026");
  EXPECT_EQ(db::UsDateTimeText(at), "12/10/2026 07:20:15 PM");
  EXPECT_EQ(db::UsDateText(at.date()), "12/10/2026");
  EXPECT_EQ(db::StorageText(at), "2026-12-10 19:20:15.000");
  QLocale::setDefault(QLocale::c());
}

int cmp(const char* a, const char* b) {
  const int r = db::CompareServerText(a, int(strlen(a)), b, int(strlen(b)));
  // Only the sign of the result matters, so callers can expect exactly -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

TEST(ServerTextComparison, IgnoresCaseAndTrailingBlanks) {
  EXPECT_EQ(cmp("abg", "ABG"), 0);
  EXPECT_EQ(cmp("ABG ", "abg"), 0);
  EXPECT_EQ(cmp(" ABG", "ABG"), -1);  // leading blanks count
  EXPECT_EQ(cmp("ABC", "ABD"), -1);
  EXPECT_EQ(cmp("AB", "ABC"), -1);
  EXPECT_EQ(cmp("", "   "), 0);
  // As plain text '1' sorts before '2' and would give -1; 0 shows both sides were read as dates.
  EXPECT_EQ(cmp("12/10/2026", "2026-12-10 00:00:00.000"), 0);
  EXPECT_EQ(cmp("12/9/2026", "2026-12-10 00:00:00.000"), -1);
  EXPECT_EQ(cmp("Ñoño", "ñOÑO"), 0);
}

// Stored dates are compared as their bytes, and a text with itself without reading it: both give
// what the written dates' order and the text order give.
TEST(ServerTextComparison, StoredDatesAndSameTextsKeepTheirOrder) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"2026-12-09 23:59:59.999", "2026-12-10 00:00:00.000", -1},
      {"2026-12-10 00:00:00.000", "2026-12-10 00:00:00.000", 0},
      {"2026-12-10 00:00:00.001", "2026-12-10 00:00:00.000", 1},
      {"2025-12-31 00:00:00.000", "2026-01-01 00:00:00.000", -1},
      {"2026-12-10 00:00:00.000 ", "2026-12-10 00:00:00.000", 0},
      {"2026-12-10 00:00:00.000", "12/10/2026 12:00:01 AM", -1},
      {"PA", "PA", 0},
      {"PA", "pa ", 0},
      {"I", "O", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(cmp(c.a, c.b), c.order);
    // Swapping the sides must flip the sign, and equal pairs stay 0.
    EXPECT_EQ(cmp(c.b, c.a), -c.order);
  }
}

}  // namespace
