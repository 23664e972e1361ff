// Each server function runs on both engines with the same arguments: on the embedded SQLite file
// (the functions engine_functions.cpp installs) and on PostgreSQL (server_functions.sql), and both
// must give the value the server gives. A case's `pg` text, where it has one, is the same call
// with the typed argument a PostgreSQL column would supply (a date column is a timestamp there,
// not a text).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/pg/server_functions.h"
#include "platform/db/translator.h"
#include "support/pg_support.h"

namespace {

using pgtest::Outcome;
using pgtest::PgConnection;

// Evaluates single SQL expressions on an embedded SQLite connection and on a PostgreSQL session
// and checks the value, Null or error message that comes back. Most tests fill an array of cases
// and hand it to runCases, which sends each row through onSqlite and onPg and lets matches judge
// the two Outcome results. Tests that need tables, prepared statements or session settings talk to
// the PostgreSQL session directly. The connections are built once for the suite and shared by its
// tests, so whatever a test creates or sets there can still be seen by the tests after it unless
// it is undone.
struct Case {
  // Pasted straight after SELECT, so it has to be one scalar expression; an aggregate over several
  // rows is therefore written as a sub-select in parentheses.
  const char* expr;
  const char* expected;  // the value's text; "NULL"; or "ERR:" and the message
  // Left null when the same spelling works on both engines; runCases then sends expr to PostgreSQL
  // too.
  const char* pg = nullptr;
};

class ServerFunctions : public ::testing::Test {
 protected:
  // Runs once before the first test. Each early return leaves the remaining pointers null, and
  // SetUp turns that state into a skip (no cluster) or a failure (setupError_ filled), so that
  // test bodies can use pg_ and lite_ without checking them.
  static void SetUpTestSuite() {
    const auto uri = pgtest::TestUri();
    if (!uri) return;
    uri_ = *uri;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_fn_"));
    // The message is kept rather than reported here, because SetUp repeats it in every test that
    // could not run.
    if (!scratch_->error.isEmpty()) { setupError_ = scratch_->error; return; }
    pg_ = std::make_unique<PgConnection>(scratch_->uri);
    if (!pg_->ok()) { setupError_ = pg_->error(); return; }
    // The directory holds the SQLite file, so it has to exist before the connection opens and stay
    // until the connection has closed.
    dir_ = std::make_unique<QTemporaryDir>();
    lite_ = db::Connection::OpenFile(dir_->filePath(QStringLiteral("functions.db")));
  }

  // Releases in the reverse order of creation: the SQLite connection before the directory that
  // holds its file, and the PostgreSQL session before the scratch database, because PostgreSQL
  // refuses to drop a database that still has a session. Resetting a pointer that was left null
  // does nothing, so a setup that stopped halfway needs no special path.
  static void TearDownTestSuite() {
    lite_.reset();
    dir_.reset();
    pg_.reset();
    scratch_.reset();
  }

  // An empty uri_ means that no cluster was given, which skips the test; a cluster that was given
  // but could not be used fails it. A broken setup is thus not mistaken for an absent one.
  void SetUp() override {
    if (uri_.isEmpty()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
  }
  // The program's clock is global to the process, so a time fixed by one test would otherwise
  // still hold in the next.
  void TearDown() override { clk::resetClocks(); }

  // Prepares, steps once and turns the first column into an Outcome. An unknown function fails in
  // prepare and a function that raises an error fails in step; both leave their code in rc and
  // take the same error branch.
  static Outcome onSqlite(const QString& expr) {
    Outcome out;
    sqlite3* h = lite_->handle();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("SELECT " + expr).toUtf8();
    // When prepare fails, st stays null; the step is then skipped, and sqlite3_finalize accepts
    // the null pointer.
    int rc = sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      out.error = true;
      // The message is copied before the statement is finalized, since it belongs to the
      // connection and later calls on that connection may replace it.
      out.text = QString::fromUtf8(sqlite3_errmsg(h));
    } else if (rc == SQLITE_DONE || sqlite3_column_type(st, 0) == SQLITE_NULL) {
      out.null = true;
    } else if (sqlite3_column_type(st, 0) == SQLITE_FLOAT) {
      // Writes the fewest digits that read back as the same double, so 0.3 stays 0.3 and 1e300
      // becomes 1e+300. SQLite's own text conversion would round to a fixed number of digits and
      // could hide a small difference.
      out.text = QString::number(sqlite3_column_double(st, 0), 'g', QLocale::FloatingPointShortest);
    } else {
      // Whole numbers come this way too, since SQLite turns them into text on request. The column
      // type has been examined before this call, because asking for text may convert the value in
      // place.
      out.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
  }

  // The value as the statement layer reads it: dates in the stored form, decimals without
  // trailing zeros, true/false as 1/0.
  static Outcome onPg(const QString& expr) { return pg_->run("SELECT tsql_text((" + expr + "))"); }

  // Chooses the kind of check from the expected text. Null, error and value exclude one another: a
  // function that returns the text 'NULL' does not satisfy an expected NULL, and an error whose
  // message happens to equal an expected value does not pass as that value.
  static ::testing::AssertionResult matches(const Outcome& got, const QString& expected) {
    if (expected == u"NULL") {
      if (!got.error && got.null) return ::testing::AssertionSuccess();
    } else if (expected.startsWith(u"ERR:")) {
      // Drops the four characters of "ERR:" and compares the whole rest, so a changed word or
      // punctuation mark in a message fails the case.
      if (got.error && got.text == expected.mid(4)) return ::testing::AssertionSuccess();
    } else if (!got.error && !got.null) {
      if (got.text == expected) return ::testing::AssertionSuccess();
      // Falls back to comparing as numbers when the texts differ, because the engines may write
      // one number in two ways: 3 and 3.0 are equal here. Both sides must parse completely, so
      // dates and words still have to agree as text.
      bool a = false, b = false;
      const double x = got.text.toDouble(&a), y = expected.toDouble(&b);
      if (a && b && x == y) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "gave " << (got.error ? "error: " : "") << (got.null && !got.error ? "NULL" : ("'" + got.text + "'").toStdString())
                                         << ", expected '" << expected.toStdString() << "'";
  }

  // Takes the array by reference so that its length N comes from the type; the tables need neither
  // a count nor an end marker. The checks are EXPECT, not ASSERT, so one wrong case does not hide
  // the ones after it, and each failure names the engine and the expression.
  template <size_t N>
  static void runCases(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      const QString expected = QString::fromUtf8(c.expected);
      EXPECT_TRUE(matches(onSqlite(QString::fromUtf8(c.expr)), expected)) << "SQLite: " << c.expr;
      const QString pgExpr = QString::fromUtf8(c.pg ? c.pg : c.expr);
      EXPECT_TRUE(matches(onPg(pgExpr), expected)) << "PostgreSQL: " << pgExpr.toStdString();
    }
  }

  // Static because SetUpTestSuite runs before any fixture object exists, and inline so that they
  // need no separate definition. An empty uri_ doubles as the sign that there is no cluster.
  static inline QString uri_, setupError_;
  static inline std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  static inline std::unique_ptr<PgConnection> pg_;
  static inline std::unique_ptr<QTemporaryDir> dir_;
  static inline db::ConnectionPtr lite_;
};

// Null in, Null out is the usual result, so the cases to watch are the others: a Null count makes
// tsql_left and tsql_space give an empty text, and isnumeric answers 0. In tsql_div(NULL, 0) the
// Null wins over the zero divisor, so no error is raised.
TEST_F(ServerFunctions, NullsPassThroughOrCountAsTheServerSays) {
  const Case cases[] = {
      {"tsql_len(NULL)", "NULL"},
      {"tsql_datepart('month', NULL)", "NULL"},
      {"tsql_datename('month', NULL)", "NULL"},
      {"tsql_datediff('day', NULL, '2026-01-01')", "NULL"},
      {"tsql_dateadd('day', 1, NULL)", "NULL"},
      {"tsql_dateadd('day', NULL, '2026-01-01')", "NULL"},
      {"tsql_year(NULL)", "NULL"},
      {"tsql_dadd(NULL, 1, 4, 0, 4)", "NULL"},
      {"tsql_ddiv(1, NULL, 4, 4, 4)", "NULL"},
      {"tsql_round(NULL, 2, 4)", "NULL"},
      {"tsql_plus(NULL, 1)", "NULL"},
      {"tsql_div(NULL, 0)", "NULL"},
      {"tsql_nz(NULL)", "NULL"},
      {"tsql_charindex('a', NULL)", "NULL"},
      {"tsql_replicate(NULL, 3)", "NULL"},
      {"tsql_left(NULL, 2)", "NULL"},
      {"tsql_left('abc', NULL)", ""},
      {"tsql_space(NULL)", ""},
      {"tsql_str(NULL)", "NULL"},
      {"tsql_datenorm(NULL)", "NULL"},
      {"tsql_convert('int', NULL, NULL, 'varchar(10)')", "NULL"},
      {"tsql_store(NULL, 'int', 'varchar(10)', 't', 'c')", "NULL"},
      {"isnumeric(NULL)", "0"},
  };
  runCases(cases);
}

// The trailing arguments are the places of the left side, of the right side and of the result.
// Products round half away from zero (0.0005 * 0.5 = 0.00025 gives 0.0003), while quotients are
// cut (2 / 3 at six places gives 0.666666). Averages are cut as well and leave Null out of the
// count: 3.2346 / 2 = 1.6173, and 5 / 3 gives 1.666666.
TEST_F(ServerFunctions, MoneyAndDecimalsAreExactInTheServersScales) {
  // The plain round cases work on the decimal digits as written: the double nearest to 1.005 lies
  // slightly below it, yet 1.01 is expected. Negative places differ between the two functions:
  // tsql_round(125, -1, 0) rounds to tens and gives 130, while round(123.456, -1) gives 123. The
  // ::float8 casts matter because PostgreSQL reads a bare 2.675 as numeric, which would select
  // another round.
  const Case cases[] = {
      {"tsql_ddiv(10, 3, 4, 0, 4)", "3.3333"},
      {"tsql_ddiv(-10, 3, 4, 0, 4)", "-3.3333"},  // cut toward zero, not rounded
      {"tsql_ddiv(2, 3, 4, 4, 6)", "0.666666"},
      {"tsql_ddiv(1, 0, 4, 4, 4)", "ERR:Divide by zero error encountered."},
      {"tsql_dmul(1.2345, 3, 4, 0, 4)", "3.7035"},
      {"tsql_dmul(0.0005, 0.5, 4, 1, 4)", "0.0003"},  // half away from zero
      {"tsql_dadd(0.1, 0.2, 4, 4, 4)", "0.3"},
      {"tsql_dsub(100, 99.99, 4, 4, 4)", "0.01"},
      {"tsql_dadd(1.23456, 0, 4, 0, 4)", "1.2346"},  // each side in its own places first
      {"tsql_round(2.345, 2, 4)", "2.35"},
      {"tsql_round(-2.345, 2, 4)", "-2.35"},
      {"tsql_round(2.345, 4, 4)", "2.345"},
      {"tsql_round(125, -1, 0)", "130"},
      {"round(2.675, 2)", "2.68", "round(2.675::float8, 2)"},
      {"round(0.125, 2)", "0.13", "round(0.125::float8, 2)"},
      {"round(-2.5, 0)", "-3", "round(-2.5::float8, 0)"},
      {"round(1.005, 2)", "1.01", "round(1.005::float8, 2)"},
      {"round(1e300, 2)", "1e+300", "round(1e300::float8, 2)"},
      {"round(123.456, -1)", "123", "round(123.456::float8, -1)"},
      {"(SELECT tsql_dsum_4(column1) FROM (VALUES (1.2345), (2.0001), (NULL)) AS v)", "3.2346"},
      {"(SELECT tsql_davg_4(column1) FROM (VALUES (1.2345), (2.0001), (NULL)) AS v)", "1.6173"},
      {"(SELECT tsql_davg_6(column1) FROM (VALUES (1), (2), (2)) AS v)", "1.666666"},
      {"(SELECT tsql_dsum_2(column1) FROM (VALUES (0.1), (0.1), (0.1), (0.1), (0.1), (0.1), (0.1), (0.1), (0.1), (0.1)) AS v)", "1"},
      {"(SELECT tsql_dsum_4(column1) FROM (VALUES (NULL), (NULL)) AS v)", "NULL", "(SELECT tsql_dsum_4(column1) FROM (VALUES (NULL::numeric), (NULL)) AS v)"},
      {"(SELECT tsql_iavg(column1) FROM (VALUES (1), (2), (4), (NULL)) AS v)", "2"},
  };
  runCases(cases);
}

TEST_F(ServerFunctions, WholeNumbersDivideWholeAndZeroDivisorsFail) {
  // tsql_nz wraps a divisor: it hands back a nonzero value unchanged and raises the error on zero.
  // SQLite by itself gives Null for a division or remainder by zero, so without the wrapper the
  // two engines would part here.
  const Case cases[] = {
      {"tsql_div(7, 2)", "3"},
      {"tsql_div(-7, 2)", "-3"},
      {"tsql_div(7.0, 2)", "3.5"},
      {"tsql_div(1, 0)", "ERR:Divide by zero error encountered."},
      {"tsql_div(1.5, 0.0)", "ERR:Divide by zero error encountered."},
      {"10 / tsql_nz(4)", "2"},
      {"7 % tsql_nz(3)", "1"},
      {"-7 % tsql_nz(3)", "-1"},
      {"7 % tsql_nz(0)", "ERR:Divide by zero error encountered."},
      {"tsql_nz(2.5)", "2.5"},
      {"tsql_plus(1, 2)", "3"},
      {"tsql_plus('ab', 'cd')", "abcd"},
      {"tsql_plus('1.5', 2.0)", "3.5"},
      {"tsql_plus('abc', 1.5)", "ERR:Conversion failed when converting a text value to a number.", "tsql_plus('abc'::text, 1.5)"},
      {"tsql_minus(10, 2.5)", "7.5"},
  };
  runCases(cases);
}

// Commas are accepted before the decimal point ('1,2.5') but not after it ('1.2,3'). A lone sign
// or point counts as numeric although it holds no digit, an empty text does not, and '1e999' is
// refused because it lies beyond the range of a double.
TEST_F(ServerFunctions, NumericTextsAreTheOnesTheServerConverts) {
  const Case cases[] = {
      {"isnumeric('$1,000.50')", "1", "isnumeric('$1,000.50'::text COLLATE tsql)"}, {"isnumeric('1e5')", "1"},  {"isnumeric('1d5')", "1"},
      {"isnumeric(' 12 ')", "1"},      {"isnumeric('-')", "1"},    {"isnumeric('.')", "1"},
      {"isnumeric('1,2.5')", "1"},     {"isnumeric('1.2,3')", "0"}, {"isnumeric('abc')", "0"},
      {"isnumeric('')", "0"},          {"isnumeric('1e999')", "0"}, {"isnumeric(5)", "1"},
  };
  runCases(cases);
}

// tsql_datediff counts the boundaries crossed, not the time elapsed: 07:59 to 08:01 is one hour,
// one second across New Year is one year, and 08:01 back to 07:59:30 is -2 minutes. Weeks turn on
// Sunday, so Saturday 2026-12-05 to the next day is one week.
TEST_F(ServerFunctions, DatesCountAsTheServerCountsThem) {
  // Adding months, quarters or years keeps the day where it can and otherwise falls back to the
  // month's last: 2026-11-30 plus a quarter is 2027-02-28. A fractional count is cut, so 2.9 days
  // add 2. One date minus another is itself a date counted from 1900-01-01: 1.5 days apart gives
  // 1900-01-02 12:00. An unreadable text is an error for tsql_datepart but Null for tsql_year.
  const Case cases[] = {
      {"tsql_datepart('dw', '2024-02-29')", "5"},  // a Thursday; Sunday is 1
      {"tsql_datepart('weekday', '2026-12-13')", "1"},
      {"tsql_datepart('weekday', '2026-12-12')", "7"},
      {"tsql_datepart('wk', '2026-12-10')", "50"},
      {"tsql_datepart('wk', '2022-01-01')", "1"},
      {"tsql_datepart('wk', '2022-01-02')", "2"},  // a Sunday starts week 2
      {"tsql_datepart('dy', '2024-12-31')", "366"},
      {"tsql_datepart('q', '2026-03-31')", "1"},
      {"tsql_datepart('ms', '2026-12-10 07:20:15.345')", "345"},
      {"tsql_datepart('hh', '12/10/2026 7:20:15 PM')", "19"},
      {"tsql_datepart('fortnight', '2026-12-10')", "ERR:Unsupported date part"},
      {"tsql_datepart('month', 'not a date')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datediff('month', '2024-01-31', '2024-02-29')", "1"},
      {"tsql_datediff('year', '2025-12-31 23:59:59', '2026-01-01')", "1"},
      {"tsql_datediff('day', '2024-02-28', '2024-03-01')", "2"},
      {"tsql_datediff('day', '2023-02-28', '2023-03-01')", "1"},
      {"tsql_datediff('week', '2026-12-05', '2026-12-06')", "1"},
      {"tsql_datediff('hour', '2026-12-10 07:59', '2026-12-10 08:01')", "1"},
      {"tsql_datediff('minute', '2026-12-10 08:01', '2026-12-10 07:59:30')", "-2"},
      {"tsql_datediff('ms', '2026-12-10 07:00:00.000', '2026-12-10 07:00:01.250')", "1250"},
      {"tsql_datediff('day', '2026-12-10', '2026-12-31')", "21", "tsql_datediff('day', '2026-12-10', timestamp '2026-12-31')"},
      {"tsql_dateadd('month', 1, '2024-01-31')", "2024-02-29 00:00:00.000"},
      {"tsql_dateadd('month', 1, '2023-01-31')", "2023-02-28 00:00:00.000"},
      {"tsql_dateadd('year', 1, '2024-02-29')", "2025-02-28 00:00:00.000"},
      {"tsql_dateadd('day', -1, '2026-03-01')", "2026-02-28 00:00:00.000"},
      {"tsql_dateadd('day', 2.9, '2026-12-10')", "2026-12-12 00:00:00.000"},
      {"tsql_dateadd('hour', 25, '12/31/2026 11:00 PM')", "2027-01-02 00:00:00.000"},
      {"tsql_dateadd('q', 1, '2026-11-30')", "2027-02-28 00:00:00.000"},
      {"tsql_datename('month', '2026-12-10')", "December"},
      {"tsql_datename('weekday', '2024-02-29')", "Thursday"},
      {"tsql_datename('day', '2024-02-29')", "29"},
      {"tsql_year('2024-02-29')", "2024"},
      {"tsql_month('Dec 1, 2026')", "12"},
      {"tsql_day('20261210 07:20:15')", "10"},
      {"tsql_year('garbage')", "NULL"},
      {"tsql_plus('2024-02-28 00:00:00.000', 1)", "2024-02-29 00:00:00.000", "tsql_plus(timestamp '2024-02-28', 1)"},
      {"tsql_plus('2024-02-28 00:00:00.000', 0.5)", "2024-02-28 12:00:00.000", "tsql_plus(timestamp '2024-02-28', 0.5)"},
      {"tsql_minus('2024-03-01 00:00:00.000', 1)", "2024-02-29 00:00:00.000", "tsql_minus(timestamp '2024-03-01', 1)"},
      {"tsql_minus('2026-12-10 12:00:00.000', '2026-12-09 00:00:00.000')", "1900-01-02 12:00:00.000",
       "tsql_minus(timestamp '2026-12-10 12:00', timestamp '2026-12-09')"},
  };
  runCases(cases);
}

// Every accepted form comes out in the one stored form with three decimals of a second, and
// further digits are cut (.3456 gives .345). A numeric date with the year last is read month
// first, so 12/10/2026 is 10 December. A time alone falls on 1900-01-01, and a blank text is
// midnight of that day.
TEST_F(ServerFunctions, EveryLiteralFormOfADateParsesAlike) {
  // The refused forms mark the limits: a day the month lacks (2/29/2023), a year as early as 1700,
  // a two-digit year, an hour past 12 with PM, and a bare 7, although '7 PM' is a time. Month
  // names are taken short or in full, but 'Decx' is neither.
  const Case cases[] = {
      {"tsql_datenorm('12/10/2026 7:20:15 PM')", "2026-12-10 19:20:15.000", "tsql_datenorm('12/10/2026 7:20:15 PM' COLLATE tsql)"},
      {"tsql_datenorm('12-10-2026')", "2026-12-10 00:00:00.000"},
      {"tsql_datenorm('2026/12/10')", "2026-12-10 00:00:00.000"},
      {"tsql_datenorm('2026-12-10T07:20:15.3456')", "2026-12-10 07:20:15.345"},
      {"tsql_datenorm('20261210 07:20:15')", "2026-12-10 07:20:15.000"},
      {"tsql_datenorm('Dec 1 2026')", "2026-12-01 00:00:00.000"},
      {"tsql_datenorm('Dec 1, 2026 7:20AM')", "2026-12-01 07:20:00.000"},
      {"tsql_datenorm('December 1 2026')", "2026-12-01 00:00:00.000"},
      {"tsql_datenorm('1 Dec 2026')", "2026-12-01 00:00:00.000"},
      {"tsql_datenorm('07:20')", "1900-01-01 07:20:00.000"},
      {"tsql_datenorm('7 PM')", "1900-01-01 19:00:00.000"},
      {"tsql_datenorm('12 AM')", "1900-01-01 00:00:00.000"},
      {"tsql_datenorm('  ')", "1900-01-01 00:00:00.000"},
      {"tsql_datenorm('2/29/2024')", "2024-02-29 00:00:00.000"},
      {"tsql_datenorm('2/29/2023')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('13/45/2026')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('1700-01-01')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('12/10/26')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('7')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('13 PM')", "ERR:Conversion failed when converting date and/or time from character string."},
      {"tsql_datenorm('Decx 1 2026')", "ERR:Conversion failed when converting date and/or time from character string."},
  };
  runCases(cases);
}

// Trailing blanks do not count toward a length but leading ones do, so '  a' is 3 long. Negative
// counts differ by function: tsql_left gives the whole text, tsql_space and tsql_replicate an
// empty one. Positions start at 1 and are counted from the start of the text even when the search
// begins later: 'B' in 'abcb' from 3 is found at 4.
TEST_F(ServerFunctions, TextFunctionsIgnoreTrailingBlanksAndCase) {
  // tsql_str pads on the left, to width 10 and no decimals when these are not given, and a number
  // wider than its width comes out whole. It rounds the stored double, not the written digits:
  // 2.675 is held slightly below itself and gives 2.67, where round gives 2.68, while 0.125 is
  // held exactly and goes up to 0.13.
  const Case cases[] = {
      {"tsql_len('abc  ')", "3", "tsql_len('abc  ' COLLATE tsql)"},           {"tsql_len('  a')", "3"},           {"tsql_len('')", "0"},
      {"tsql_len(12345)", "5"},             {"tsql_left('abcdef', 2)", "ab"},   {"tsql_left('abc', -1)", "abc"},
      {"tsql_right('abcdef', 2)", "ef"},    {"tsql_right('abc', 5)", "abc"},    {"tsql_upper('ñandú')", "ÑANDÚ", "tsql_upper('ñandú' COLLATE tsql)"},
      {"tsql_lower('ÑANDÚ')", "ñandú"},     {"tsql_space(3)", "   "},           {"tsql_space(-2)", ""},
      {"tsql_replicate('ab', 3)", "ababab"}, {"tsql_replicate('ab', -1)", ""},  {"tsql_charindex('B', 'abcb')", "2"},
      {"tsql_charindex('B', 'abcb', 3)", "4", "tsql_charindex('B', 'abcb' COLLATE tsql, 3)"}, {"tsql_charindex('z', 'abc')", "0"}, {"tsql_charindex('Ñ', 'pañal')", "3", "tsql_charindex('Ñ' COLLATE tsql, 'pañal')"},
      {"tsql_str(123.456, 8, 2)", "  123.46"}, {"tsql_str(-2.4, 5)", "   -2"}, {"tsql_str(1234567, 3)", "1234567"},
      {"tsql_str(42)", "        42"},        {"tsql_str(2.675, 6, 2)", "  2.67"}, {"tsql_str(2.5, 3)", "  3"},
      {"tsql_str(0.125, 5, 2)", " 0.13"},
  };
  runCases(cases);
}

// tsql_convert takes the target type, the value, the style and the source type, and the source
// type changes the outcome. As money 3.14159 becomes 3.14, as decimal(5,3) 2.5 becomes 2.500, and
// as float 123456789.0 keeps six significant digits. It also picks the message: 3000000000 fails
// to become an int with one wording as text and another as a float.
TEST_F(ServerFunctions, ConversionsGiveTheServersValuesAndMessages) {
  // Converting to varchar(3) quietly cuts a text, but tsql_store raises an error when characters
  // would be lost, unless they are blanks: 'abc   ' goes into varchar(4) as 'abc '. Its last two
  // arguments name the column for that message, with CLINICAL_AREA__tbX shown as
  // CLINICAL_AREA.dbo.tbX. decimal(3,1) leaves two whole digits, so 123.4 overflows, while surplus
  // decimals are rounded.
  const Case cases[] = {
      {"tsql_convert('int', '12', NULL, 'varchar(10)')", "12", "tsql_convert('int', '12'::text COLLATE tsql, NULL, 'varchar(10)')"},
      {"tsql_convert('int', ' -7 ', NULL, 'varchar(10)')", "-7"},
      {"tsql_convert('int', 'x1', NULL, 'varchar(10)')", "ERR:Conversion failed when converting the varchar value 'x1' to data type int."},
      {"tsql_convert('int', '3000000000', NULL, 'varchar(10)')", "ERR:The conversion of the varchar value '3000000000' overflowed an int column."},
      {"tsql_convert('bigint', '3000000000', NULL, 'varchar(10)')", "3000000000"},
      {"tsql_convert('int', 7.9, NULL, 'float')", "7"},
      {"tsql_convert('int', 3000000000.5, NULL, 'float')", "ERR:Arithmetic overflow error converting expression to data type int."},
      {"tsql_convert('bit', 'true', NULL, 'varchar(10)')", "1"},
      {"tsql_convert('bit', 5, NULL, 'int')", "1"},
      {"tsql_convert('money', '$1,234.56789', NULL, 'varchar(20)')", "1234.5679", "tsql_convert('money', '$1,234.56789'::text COLLATE tsql, NULL, 'varchar(20)')"},
      {"tsql_convert('money', '-$5', NULL, 'varchar(20)')", "-5"},
      {"tsql_convert('money', '12abc', NULL, 'varchar(20)')",
       "ERR:Cannot convert a char value to money. The char value has incorrect syntax. (value '12abc')"},
      {"tsql_convert('money', 1e16, NULL, 'float')", "ERR:Arithmetic overflow error converting expression to data type money."},
      {"tsql_convert('decimal(5,2)', '123.456', NULL, 'varchar(10)')", "123.46"},
      {"tsql_convert('decimal(5,2)', '-0.005', NULL, 'varchar(10)')", "-0.01"},
      {"tsql_convert('decimal(3,1)', '123.4', NULL, 'varchar(10)')",
       "ERR:Arithmetic overflow error converting varchar to data type numeric. (value '123.4')"},
      {"tsql_convert('decimal(5,2)', '1e3', NULL, 'varchar(10)')", "ERR:Error converting data type varchar to numeric. (value '1e3')"},
      {"tsql_convert('float', '1.5e2', NULL, 'varchar(10)')", "150"},
      {"tsql_convert('float', 'x', NULL, 'varchar(10)')", "ERR:Error converting data type varchar to float. (value 'x')"},
      {"tsql_convert('varchar(10)', 3.14159, NULL, 'money')", "3.14"},
      {"tsql_convert('varchar(10)', 2.5, NULL, 'decimal(5,3)')", "2.500"},
      {"tsql_convert('varchar', 123456789.0, NULL, 'float')", "1.23457e+008"},
      {"tsql_convert('varchar', 0.5, NULL, 'float')", "0.5"},
      {"tsql_convert('varchar', 42, NULL, 'int')", "42"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 101, 'datetime')", "12/10/2026", "tsql_convert('varchar', '2026-12-10 07:20:15.000'::text COLLATE tsql, 101, 'datetime')"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 103, 'datetime')", "10/12/2026"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 106, 'datetime')", "10 Dec 2026"},
      {"tsql_convert('varchar', '2026-12-10 17:20:15.000', 108, 'datetime')", "17:20:15"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 112, 'datetime')", "20261210"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 120, 'datetime')", "2026-12-10 07:20:15"},
      {"tsql_convert('varchar', '2026-12-01 07:05:15.000', NULL, 'datetime')", "Dec  1 2026  7:05AM"},
      {"tsql_convert('varchar', '2026-12-10 12:20:15.000', 0, 'datetime')", "Dec 10 2026 12:20PM"},
      {"tsql_convert('varchar', '2026-12-10 07:20:15.000', 999, 'datetime')",
       "ERR:999 is not a valid style number when converting from datetime to a character string."},
      {"tsql_convert('varchar(3)', 'abcdef', NULL, 'varchar(10)')", "abc"},
      {"tsql_convert('datetime', '12/10/2026', NULL, 'varchar(20)')", "2026-12-10 00:00:00.000"},
      {"tsql_convert('datetime', '2/30/2026', NULL, 'varchar(20)')",
       "ERR:Conversion failed when converting date and/or time from character string. (value '2/30/2026')"},
      {"tsql_convert('datetime', 1.5, NULL, 'float')", "1900-01-02 12:00:00.000"},
      {"tsql_convert('widget', 1, NULL, 'int')", "ERR:Type widget is not a defined system type."},
      {"tsql_store('abcdefg', 'varchar(6)', 'varchar(10)', 'CLINICAL_AREA__tbX', 'Name')",
       "ERR:String or binary data would be truncated in table 'CLINICAL_AREA.dbo.tbX', column 'Name'. Truncated value: 'abcdef'."},
      {"tsql_store('abc   ', 'varchar(4)', 'varchar(10)', 'CLINICAL_AREA__tbX', 'Name')", "abc "},
      {"tsql_store('1.5', 'int', 'varchar(10)', 't', 'c')", "ERR:Conversion failed when converting the varchar value '1.5' to data type int."},
      {"tsql_store('', 'datetime', 'varchar(10)', 't', 'c')", "1900-01-01 00:00:00.000"},
      {"tsql_store('', 'int', 'varchar(10)', 't', 'c')", "0"},
      {"tsql_store('12.345', 'money', 'varchar(10)', 't', 'c')", "12.345"},
  };
  runCases(cases);
}

// A date column's value in every style, at midnight, noon, with milliseconds, with single-digit
// days, months and hours, and Null: a stored text on the file, a timestamp on the server.
TEST_F(ServerFunctions, DatesConvertToTheServersTextInEveryStyle) {
  static constexpr char kNoStyle[] = "ERR:999 is not a valid style number when converting from datetime to a character string.";
  // The order matters: texts[m] in each style row below is the expected result for moments[m], so
  // a moment added or moved here changes every row.
  const char* moments[] = {"2026-01-05 00:00:00.000", "2026-12-10 12:00:00.000", "2026-03-07 09:04:05.123", "2026-11-21 00:30:59.997"};
  // The style is held as SQL text because it goes into the call without quotes, which lets NULL
  // and a number share one field.
  struct Style {
    const char* type;
    const char* style;
    const char* texts[4];
  };
  // The target length cuts the finished text, so style 120 into varchar(7) leaves just the year
  // and month. In the default style a single-digit day or hour is padded with a blank, not a zero,
  // and midnight is written as 12:00AM.
  const Style styles[] = {
      {"varchar", "NULL", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"varchar(20)", "0", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"varchar(20)", "100", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"varchar(10)", "101", {"01/05/2026", "12/10/2026", "03/07/2026", "11/21/2026"}},
      {"varchar(10)", "103", {"05/01/2026", "10/12/2026", "07/03/2026", "21/11/2026"}},
      {"varchar(11)", "106", {"05 Jan 2026", "10 Dec 2026", "07 Mar 2026", "21 Nov 2026"}},
      {"varchar(8)", "108", {"00:00:00", "12:00:00", "09:04:05", "00:30:59"}},
      {"varchar(10)", "110", {"01-05-2026", "12-10-2026", "03-07-2026", "11-21-2026"}},
      {"varchar(10)", "111", {"2026/01/05", "2026/12/10", "2026/03/07", "2026/11/21"}},
      {"varchar(8)", "112", {"20260105", "20261210", "20260307", "20261121"}},
      {"varchar(19)", "120", {"2026-01-05 00:00:00", "2026-12-10 12:00:00", "2026-03-07 09:04:05", "2026-11-21 00:30:59"}},
      {"varchar(7)", "120", {"2026-01", "2026-12", "2026-03", "2026-11"}},
      {"varchar(23)", "121", {"2026-01-05 00:00:00.000", "2026-12-10 12:00:00.000", "2026-03-07 09:04:05.123", "2026-11-21 00:30:59.997"}},
      {"varchar(10)", "999", {kNoStyle, kNoStyle, kNoStyle, kNoStyle}},
  };
  for (const Style& st : styles) {
    // Runs one step past the four moments: at m = 4 the value is NULL and the moments and texts
    // arrays are not read. Null is expected there for every style, including 999, so a Null value
    // has to be noticed before the style is checked.
    for (int m = 0; m <= 4; ++m) {
      const QString value = m < 4 ? "'" + QString::fromUtf8(moments[m]) + "'" : QStringLiteral("NULL");
      const QString call = QStringLiteral("tsql_convert('%1', %2, %3, 'datetime')").arg(QString::fromUtf8(st.type), value, QString::fromUtf8(st.style));
      // The cast makes the argument the type a date column has, with three decimals of a second,
      // and gives the bare NULL a type as well.
      const QString pgCall = QStringLiteral("tsql_convert('%1', (%2)::timestamp(3), %3, 'datetime')").arg(QString::fromUtf8(st.type), value, QString::fromUtf8(st.style));
      const QString expected = m < 4 ? QString::fromUtf8(st.texts[m]) : QStringLiteral("NULL");
      EXPECT_TRUE(matches(onSqlite(call), expected)) << "SQLite: " << call.toStdString();
      EXPECT_TRUE(matches(onPg(pgCall), expected)) << "PostgreSQL: " << pgCall.toStdString();
    }
  }
}

// LIKE: like(pattern, value [, escape]) on the embedded engine, tsql_like(value, pattern [, escape])
// on PostgreSQL (whose own like(value, pattern) holds that name).
TEST_F(ServerFunctions, LikeMatchesAsTheServers) {
  // A null value or pattern stands for SQL NULL, whereas a null escape means that the call is made
  // without an escape argument.
  struct LikeCase { const char* value; const char* pattern; const char* escape; const char* expected; };
  // Trailing blanks are forgiven in the value but not in the pattern: 'abc  ' matches 'ABC', yet
  // 'abc' does not match 'abc '. A bracket that is not closed stands for itself, a backward range
  // such as [z-a] matches nothing, and [[] or [%] is how a special character is written literally.
  // Case is ignored inside classes too, but n and ñ stay distinct.
  const LikeCase cases[] = {
      {"Ñandú", "ñ%", nullptr, "1"},      {"NANDU", "ñ%", nullptr, "0"},     {"abc  ", "ABC", nullptr, "1"},
      {"abc", "abc ", nullptr, "0"},      {"Smith", "smi%", nullptr, "1"},   {"b", "[a-c]", nullptr, "1"},
      {"B", "[a-c]", nullptr, "1"},       {"d", "[a-c]", nullptr, "0"},      {"d", "[^a-c]", nullptr, "1"},
      {"a", "[^a-c]", nullptr, "0"},      {"y", "[xyz]", nullptr, "1"},      {"5", "[0-9]", nullptr, "1"},
      {"e", "[z-a]", nullptr, "0"},       {"a%b", "a!%b", "!", "1"},         {"axb", "a!%b", "!", "0"},
      {"a_b", "a\\_b", "\\", "1"},       {"axb", "a\\_b", "\\", "0"},      {"[x]", "[[]x]", nullptr, "1"},
      {"ab", "a_", nullptr, "1"},         {"abc", "a_", nullptr, "0"},       {"", "%", nullptr, "1"},
      {"[", "[", nullptr, "1"},           {"abc", "[", nullptr, "0"},        {"x.y", "x.y", nullptr, "1"},
      {"xzy", "x.y", nullptr, "0"},       {"a+b(c)", "a+b(c)", nullptr, "1"}, {"A^B", "a^b", nullptr, "1"},
      {"ñ", "[ñ]", nullptr, "1"},         {"Ñ", "[ñ]", nullptr, "1"},        {"n", "[ñ]", nullptr, "0"},
      {"50% off", "%[%]%", nullptr, "1"}, {"50 off", "%[%]%", nullptr, "0"},  {"a", "a", "ab", "ERR:The escape character must be one character."},
      {nullptr, "a", nullptr, "NULL"},    {"a", nullptr, nullptr, "NULL"},
      // a backslash is a character like any other, on the server's own LIKE as in a class
      {"a\\b", "a\\b", nullptr, "1"},   {"a\\b", "a\\_", nullptr, "1"},  {"ab", "a\\b", nullptr, "0"},
      {"a\\b", "a[\\]b", nullptr, "1"}, {"abc  ", "a_c", nullptr, "1"},    {"abc  ", "a[b]c", nullptr, "1"},
  };
  // Doubles single quotes so that a text stays one SQL literal, and turns a null pointer into the
  // keyword NULL without quotes.
  auto lit = [](const char* s) { return s ? "'" + QString::fromUtf8(s).replace("'", "''") + "'" : QStringLiteral("NULL"); };
  // As the translation writes it, in the plan a prepared statement keeps whatever its values (the
  // pattern unknown when it is planned, the class's expression a sub-select).
  ASSERT_FALSE(pg_->run("SET plan_cache_mode = force_generic_plan; PREPARE kv_like(text, text) AS SELECT tsql_text(tsql_like_of($1, $2, "
                        "(SELECT tsql_like_regex($2, NULL)), (SELECT tsql_like_regex($2, NULL))))").error);
  for (const LikeCase& c : cases) {
    const QString esc = c.escape ? ", " + lit(c.escape) : QString();
    const QString lite = "like(" + lit(c.pattern) + ", " + lit(c.value) + esc + ")";
    const QString pg = "tsql_like(" + lit(c.value) + ", " + lit(c.pattern) + esc + ")";
    EXPECT_TRUE(matches(onSqlite(lite), QString::fromUtf8(c.expected))) << "SQLite: " << lite.toStdString();
    EXPECT_TRUE(matches(onPg(pg), QString::fromUtf8(c.expected))) << "PostgreSQL: " << pg.toStdString();
    // The prepared statement has two parameters and builds its expressions with a NULL escape, so
    // cases that name an escape character cannot go through it.
    if (c.escape) continue;
    const QString prepared = "EXECUTE kv_like(" + lit(c.value) + ", " + lit(c.pattern) + ")";
    EXPECT_TRUE(matches(pg_->run(prepared), QString::fromUtf8(c.expected))) << "PostgreSQL: " << prepared.toStdString();
  }
  // Both outlive the test in the shared session: the statement name would stay taken, and the
  // forced generic plan would change how later prepared statements are planned.
  pg_->run("DEALLOCATE kv_like; RESET plan_cache_mode");
}

// The bounds come from the literal start of the pattern, folded to lower case: the lower is that
// prefix, the upper the same with its last character raised by one, so 'Smi%' gives smi and smj.
// They may be looser than the pattern, as with 'ÑAN%', whose lower bound is empty. That costs
// speed but not correctness as long as the LIKE itself is tested beside them.
TEST_F(ServerFunctions, LikeBoundsSliceTheFoldedIndex) {
  const Case cases[] = {
      {"tsql_like_lo('Smi%')", "smi", "tsql_like_lo('Smi%' COLLATE tsql)"},  {"tsql_like_hi('Smi%')", "smj"},   {"tsql_like_lo('ab_c')", "ab"},
      {"tsql_like_lo('a!%b', '!')", "a"}, {"tsql_like_lo('ÑAN%')", ""},    {"tsql_like_lo('AB %')", "ab"},
      {"tsql_like_lo('2026-12-10%')", "2026-12"},
  };
  runCases(cases);

  // On PostgreSQL the bounds meet an expression index on the folded text, compared in byte order.
  ASSERT_FALSE(pg_->run("CREATE TABLE names (name varchar(40) COLLATE tsql);"
                        "INSERT INTO names SELECT 'NAME' || g FROM generate_series(1, 2000) g;"
                        "INSERT INTO names VALUES ('Smith'), ('SMITHERS'), ('Ñandú');"
                        "CREATE INDEX names_folded ON names ((tsql_fold(name) COLLATE \"C\"));"
                        "ANALYZE names").error);
  // The range and the LIKE go together: the range is what the index on the folded name can serve,
  // and tsql_like then decides each row. The folded expression and its COLLATE "C" have to repeat
  // the index definition, since PostgreSQL uses an expression index just for a matching
  // expression.
  const QString where = "tsql_like(name, 'smi%') AND tsql_fold(name) COLLATE \"C\" >= tsql_like_lo('smi%') "
                        "AND tsql_fold(name) COLLATE \"C\" < tsql_like_hi('smi%')";
  // Smith and SMITHERS fold to texts from smi up to, but not including, smj; the 2000 NAME rows
  // fall outside and make a full scan costly enough for the planner to prefer the index.
  EXPECT_EQ(pg_->run("SELECT count(*) FROM names WHERE " + where).text, "2");
  const Outcome plan = pg_->run("EXPLAIN SELECT name FROM names WHERE " + where);
  // Checks the plan as well as the count, because bounds that no longer fit the index would still
  // return the right rows, just by reading the whole table.
  EXPECT_TRUE(plan.text.contains("Index")) << plan.text.toStdString();
  EXPECT_EQ(pg_->run("SELECT count(*) FROM names WHERE tsql_like(name, 'ñ%')").text, "1");
  // why the fold goes through ICU: under "C", lower() leaves Ñ as it is
  EXPECT_EQ(pg_->run("SELECT lower('Ñ' COLLATE \"C\")").text, "Ñ");
  EXPECT_EQ(pg_->run("SELECT tsql_fold('ÑANDÚ')").text, "ñandú");
  pg_->run("DROP TABLE names");
}

// Case ignored, accents counted, trailing blanks ignored: the collation on one engine, the
// collation and the trimming trigger on the other.
TEST_F(ServerFunctions, TextsCompareCaseInsensitiveAccentSensitive) {
  // These stay out of runCases because the engines reach the result differently: the SQLite
  // collation itself disregards the trailing blank, while PostgreSQL needs the blanks removed as
  // the row is stored.
  const Case lite[] = {
      {"'abc' = 'ABC ' COLLATE TSQL", "1"},
      {"'a' = 'á' COLLATE TSQL", "0"},
      {"'Ñ' = 'ñ' COLLATE TSQL", "1"},
  };
  for (const Case& c : lite) EXPECT_TRUE(matches(onSqlite(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected))) << c.expr;

  // The trigger runs before the row is written, so the primary key is checked against the trimmed
  // code. 'ABC  ' and 'ábc' can both be stored because the accent makes them different keys.
  ASSERT_FALSE(pg_->run("CREATE TABLE codes (code varchar(10) COLLATE tsql PRIMARY KEY, n int);"
                        "CREATE TRIGGER codes_rtrim BEFORE INSERT OR UPDATE ON codes FOR EACH ROW EXECUTE FUNCTION tsql_rtrim_texts();"
                        "INSERT INTO codes VALUES ('ABC  ', 1), ('ábc', 2)").error);
  EXPECT_EQ(pg_->run("SELECT n FROM codes WHERE code = 'abc'").text, "1");
  // Trimming changes the stored text but folding does not: the blanks are gone and the capitals
  // remain.
  EXPECT_EQ(pg_->run("SELECT code FROM codes WHERE n = 1").text, "ABC");
  EXPECT_EQ(pg_->run("SELECT count(*) FROM codes WHERE code = 'abc' COLLATE tsql").text, "1");
  // Read without tsql_text, so the answer is PostgreSQL's own t or f rather than 1 or 0.
  EXPECT_EQ(pg_->run("SELECT 'a' = 'á' COLLATE tsql").text, "f");
  EXPECT_EQ(pg_->run("SELECT 'Ñ' = 'ñ' COLLATE tsql").text, "t");
  EXPECT_EQ(pg_->run("SELECT count(DISTINCT code) FROM codes").text, "2");
  // 'Abc ' is trimmed to 'Abc', which equals the stored 'ABC' under the collation, so the primary
  // key refuses it. Without the trigger the blank would make it a new key.
  const Outcome dup = pg_->run("INSERT INTO codes VALUES ('Abc ', 3)");
  EXPECT_TRUE(dup.error && dup.text.contains("duplicate key")) << dup.text.toStdString();
  pg_->run("DROP TABLE codes");
}

// Each engine gets its time by its own route: the embedded getdate() follows the clock set in the
// process, while PostgreSQL's reads the session setting kavdell.now. Setting one does not move the
// other, so the test sets both to the same moment.
TEST_F(ServerFunctions, GetdateReadsTheProgramsClock) {
  clk::setServerNow(db::WallClock(QDate(2026, 12, 10), QTime(7, 20, 15, 345)));
  EXPECT_TRUE(matches(onSqlite("getdate()"), "2026-12-10 07:20:15.345"));
  pg_->run("SET kavdell.now = '2026-12-10 07:20:15.345'");
  EXPECT_TRUE(matches(onPg("getdate()"), "2026-12-10 07:20:15.345"));
  // With the setting gone, getdate() has to work without it and give a different time. The error
  // is checked separately because an error message would also differ from the fixed moment.
  pg_->run("RESET kavdell.now");
  const Outcome now = onPg("getdate()");
  EXPECT_FALSE(now.error);
  EXPECT_NE(now.text, "2026-12-10 07:20:15.345");
}

TEST_F(ServerFunctions, TheHospitalsOwnFunctionsAnswerOnTheServer) {
  // Ages are given in years, then months, then days, counting completed units: from 10 May to 9
  // December the seventh month is one day short, so the answer is 6 MOS. The time of day is
  // ignored, so a birth at 10:00 on the 1st is 9 DAYS old at midnight on the 10th. A birth after
  // the second date gives 0 DAYS, and a text that is not a date gives Null.
  const Case age[] = {
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2020-02-29', '2026-12-10')", "6", "clinical_area.fn_computeage('2020-02-29', '2026-12-10')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2026-05-10', '2026-12-09')", "6 MOS", "clinical_area.fn_computeage('2026-05-10', '2026-12-09')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2026-12-01', '2026-12-10')", "9 DAYS", "clinical_area.fn_computeage('2026-12-01', '2026-12-10')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2026-12-01 10:00:00.000', '2026-12-10')", "9 DAYS",
       "clinical_area.fn_computeage(timestamp '2026-12-01 10:00', timestamp '2026-12-10')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"('someday', '2026-12-10')", "NULL", "clinical_area.fn_computeage('someday', '2026-12-10')"},
      // two dates, as a list of patients asks beside getdate()
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2026-01-31 00:00:00.000', '2026-03-30 08:00:00.000')", "1 MOS",
       "clinical_area.fn_computeage(timestamp '2026-01-31', timestamp '2026-03-30 08:00')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"('2026-12-20 00:00:00.000', '2026-12-10 00:00:00.000')", "0 DAYS",
       "clinical_area.fn_computeage(timestamp '2026-12-20', timestamp '2026-12-10')"},
      {"\"CLINICAL_AREA__fn_ComputeAge\"(NULL, '2026-12-10 00:00:00.000')", "NULL", "clinical_area.fn_computeage(NULL::timestamp, timestamp '2026-12-10')"},
  };
  runCases(age);

  // Builds just the columns that the functions under test need. The schemas are not created here,
  // so they must already exist in the scratch database. The account numbers link patients to
  // companies: A1 and V1 to C1, whose hmo is 'y', and A2 to C2, whose hmo is Null.
  ASSERT_FALSE(pg_->run("CREATE TABLE patient_data.tbmaster (hospnum varchar(10) COLLATE tsql, lastname varchar(30), firstname varchar(30), middlename varchar(30));"
                        "CREATE TABLE patient_data.tbcashpatient (LIKE patient_data.tbmaster);"
                        "CREATE TABLE patient_data.tbpatient (idnum varchar(10) COLLATE tsql, accountnum varchar(10));"
                        "CREATE TABLE patient_data.tboutpatient (LIKE patient_data.tbpatient);"
                        "CREATE TABLE build_file.tbcocompany (accountnum varchar(10), hmo varchar(1));"
                        "INSERT INTO patient_data.tbmaster VALUES ('H1', 'DELA CRUZ', 'JUAN', 'P');"
                        "INSERT INTO patient_data.tbcashpatient VALUES ('W9', 'SANTOS', 'ANA', NULL);"
                        "INSERT INTO patient_data.tbpatient VALUES ('A1', 'C1'), ('A2', 'C2');"
                        "INSERT INTO patient_data.tboutpatient VALUES ('V1', 'C1');"
                        "INSERT INTO build_file.tbcocompany VALUES ('C1', 'y'), ('C2', NULL)").error);
  // The number is trimmed and compared without regard to case, so ' h1 ' finds H1.
  EXPECT_EQ(pg_->run("SELECT patient_data.fn_getpatientname(' h1 ')").text, "DELA CRUZ, JUAN P");
  // W9 is in tbcashpatient and not in tbmaster, so both tables have to be searched. Its Null
  // middle name must neither make the whole name Null nor leave a blank at the end.
  EXPECT_EQ(pg_->run("SELECT patient_data.fn_getpatientname('W9')").text, "SANTOS, ANA");
  EXPECT_TRUE(pg_->run("SELECT patient_data.fn_getpatientname('nobody')").null);
  // Goes from the patient's number to the account and from there to the company's hmo flag, and
  // gives the stored 'y' back as a capital. V1 takes the same path through tboutpatient.
  EXPECT_EQ(pg_->run("SELECT clinical_area.fn_ishmo('A1')").text, "Y");
  EXPECT_EQ(pg_->run("SELECT clinical_area.fn_ishmo('V1')").text, "Y");
  // A Null flag counts as no, and so does a number found in neither patient table: the answer is
  // N, not Null.
  EXPECT_EQ(pg_->run("SELECT clinical_area.fn_ishmo('A2')").text, "N");
  EXPECT_EQ(pg_->run("SELECT clinical_area.fn_ishmo('none')").text, "N");
  // The workstation name comes from a session setting, so it holds for this connection and has to
  // be set again on a new one.
  pg_->run("SET kavdell.workstation = 'PULMO-3'");
  EXPECT_EQ(pg_->run("SELECT clinical_area.fn_workstationid()").text, "PULMO-3");
  pg_->run("DROP TABLE patient_data.tbmaster, patient_data.tbcashpatient, patient_data.tbpatient, patient_data.tboutpatient, build_file.tbcocompany");
}

// Runs the installer a second time on the live session: it must accept functions that already
// exist instead of failing on them. The division afterwards repeats an earlier case to show that a
// function still answers as before.
TEST_F(ServerFunctions, InstallingAgainKeepsTheServerAsItWas) {
  EXPECT_NO_THROW(db::pg::InstallServerFunctions(pg_->handle()));
  EXPECT_TRUE(matches(onPg("tsql_ddiv(10, 3, 4, 0, 4)"), "3.3333"));
}

}  // namespace
