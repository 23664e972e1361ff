// What the hospital's server answers, the statement layer answers too: money kept exactly, texts
// converted or refused as the server converts them, LIKE and isnull as the server has them, every
// date form it takes, and an update that never overwrites another workstation's save.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "support/db_fixture.h"
#include "support/query_plan.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

// Runs T-SQL statements through the connection and compares each first value, row list or error
// text with what SQL Server would give. This table offers a column of each type the tests convert
// to or from, and SetUp fills it with three rows whose amounts, Nulls and blanks the expected
// results are worked out from. Tables of Case go through check and tables of Refusal through
// refuse. Where the two engines differ in plan or support, a test branches on
// testsupport::OnServer().
KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbTestCharge (
    Code varchar(10), Name varchar(20), Initial char(1), Price money, Rate decimal(10,2), Qty int,
    Counter int, Flag bit, Stamp datetime, Factor float))");
// Tests change the seeded rows through the workstation's own connection, so the right to update is
// asked for here. Tables that a test creates for itself get their rights through GrantWorkstation
// instead.
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestCharge", "UPDATE");

// The kind of value in expected is part of the expectation: 7 / 2 is qlonglong(3) because whole
// numbers divide to a whole number, while '7' / 2.0 is the double 3.5.
struct Case {
  const char* statement;
  QVariant expected;  // first column of the first row; a null QVariant: Null
};

// Both members are borrowed pointers. Literals live long enough by themselves, but a statement
// built at run time must be kept in a named string until refuse has returned, as longInsert is.
struct Refusal {
  const char* statement;
  const char* message;  // a part of the error's text
};

class ServerDialect : public DbTest {
 protected:
  // The base class is set up first because the inserts need conn. The three rows are the basis of
  // nearly all expected figures: Price adds up to 10.00 + 0.10 + 0.20 = 10.30, Qty to 3 + 4 + 2 =
  // 9. A changed value or a fourth row here shifts sums, averages, counts and code lists
  // throughout the tests.
  void SetUp() override {
    DbTest::SetUp();
    // ABG is the row with a value in each column, used wherever a test needs something that is not
    // Null. Its Counter starts at 0, which the lost-update test counts up from.
    conn->Execute("INSERT INTO tbTestCharge (Code, Name, Initial, Price, Rate, Qty, Counter, Flag, Stamp, Factor) VALUES "
                  "('ABG', 'BLOOD GAS', 'A', 10.00, 12.50, 3, 0, 1, '2026-12-10 07:20:15', 1.5)");
    // PEF carries the Nulls in Counter, Flag, Stamp and Factor that the isnull tests read. Its
    // 0.10 has no exact binary form, and the Ñ in its name checks case and accent rules beyond
    // ASCII.
    conn->Execute("INSERT INTO tbTestCharge (Code, Name, Initial, Price, Rate, Qty, Counter, Flag, Stamp, Factor) VALUES "
                  "('PEF', 'PEÑA', 'P', 0.10, 0.10, 4, NULL, NULL, NULL, NULL)");
    // NEB's name ends in three blanks, which comparisons must ignore. The columns left out stay
    // Null, Initial and Stamp among them, and STRING_AGG and the date counts rely on that.
    conn->Execute("INSERT INTO tbTestCharge (Code, Name, Price, Qty) VALUES ('NEB', 'Ñebulization   ', 0.20, 2)");
  }

  void check(const Case& c) { expectScalar(c.statement, c.expected); }

  // A refusal passes when a DbError is thrown, its message holds the expected part, its what()
  // quotes the statement, and the row count is the same as before. The count shows a stray insert
  // but not a changed value, so a test that refuses an update has to read the column again itself.
  // If nothing is thrown, the failure is recorded and the count is still compared.
  void refuse(const Refusal& r) {
    SCOPED_TRACE(r.statement);
    const QVariant before = scalar("select count(*) from tbTestCharge");
    try {
      conn->Execute(r.statement);
      ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
      EXPECT_TRUE(e.message.contains(QString::fromUtf8(r.message))) << e.what();
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(r.statement))) << e.what();
    }
    EXPECT_EQ(scalar("select count(*) from tbTestCharge"), before) << "something was stored";
  }
};

TEST_F(ServerDialect, MoneyAndNumbersAreExact) {
  // Money is cut to four places at each step, not only at the end: 10.00 / 3 gives 3.3333, and
  // times 3 that is 9.9999, not 10. Rate / 3 is a decimal and keeps thirteen places, also cut, so
  // it ends in 6 and not 7. Whole-number division cuts towards zero, which makes -7 / 2 equal -3.
  // round(2.675, 2) must give 2.68, although the nearest double to 2.675 lies a little below it
  // and would round to 2.67.
  const Case cases[] = {
      // a money amount divided or multiplied keeps its four places (cut, as the server divides)
      {"select Price / 3 from tbTestCharge where Code = 'ABG'", 3.3333},
      {"select Price * 15 / 100 from tbTestCharge where Code = 'ABG'", 1.5},
      {"select Price / 3 * 3 from tbTestCharge where Code = 'ABG'", 9.9999},
      {"select Price * Qty from tbTestCharge where Code = 'ABG'", 30.0},
      {"select Price * Price from tbTestCharge where Code = 'PEF'", 0.01},
      {"select Rate * Qty from tbTestCharge where Code = 'ABG'", 37.5},
      {"select Rate / 3 from tbTestCharge where Code = 'ABG'", 4.1666666666666},
      // sums carry no binary noise
      {"select sum(Price) from tbTestCharge", 10.3},
      {"select sum(Price) - 10.3 from tbTestCharge", 0.0},
      {"select sum(Rate) from tbTestCharge where Rate < 1", 0.1},
      {"select avg(Price) from tbTestCharge", 3.4333},
      {"select sum(Price) from tbTestCharge where Code = 'NONE'", QVariant()},
      // whole numbers stay whole
      {"select Qty / 2 from tbTestCharge where Code = 'ABG'", qlonglong(1)},
      {"select 7 / 2", qlonglong(3)},
      {"select -7 / 2", qlonglong(-3)},
      {"select 7 % 4", qlonglong(3)},
      {"select avg(Qty) from tbTestCharge", qlonglong(3)},
      {"select sum(Qty) from tbTestCharge", qlonglong(9)},
      // a float takes over, as on the server
      {"select Factor * Price from tbTestCharge where Code = 'ABG'", 15.0},
      // money turned into text keeps two places
      {"select convert(varchar, Price) from tbTestCharge where Code = 'ABG'", "10.00"},
      {"select convert(varchar(10), Price / 3) from tbTestCharge where Code = 'ABG'", "3.33"},
      {"select 'Total: ' + convert(varchar, sum(Price)) from tbTestCharge", "Total: 10.30"},
      {"select convert(varchar(4), Qty) from tbTestCharge where Code = 'ABG'", "3"},
      {"select round(Price / 3, 2) from tbTestCharge where Code = 'ABG'", 3.33},
      {"select round(2.675, 2)", 2.68},
  };
  for (const Case& c : cases) check(c);
}

// Exact numbers turned into decimals and texts as the lists show their amounts; on the server the
// statement works them out itself, leaving its conversion function to the decimal that overflows.
TEST_F(ServerDialect, ExactNumbersConvertToDecimalsAndTextsInTheStatement) {
  // The watcher below collects the SQL as the engine receives it, after translation. It holds this
  // list by reference, so it has to be taken off again before the list goes out of scope.
  QStringList texts;
  db::Connection::WatchStatements([&](db::Connection&, const QString& engineSql, const QString&) { texts << engineSql; });
  // Turning an amount into a decimal rounds, while turning it into a shorter text cuts. So -10.00
  // * 2 / 3 is -6.6666 as money and -6.67 as decimal(12, 2), and 12.50 becomes 13 as decimal(10,
  // 0), but varchar(3) leaves "12." of "12.50". A sum over no rows is Null and stays Null through
  // both casts.
  const Case cases[] = {
      // a slip's amount: its lines summed, two places, as text
      {"select cast(cast(sum(Price) as decimal(12, 2)) as varchar(20)) from tbTestCharge", "10.30"},
      {"select cast(cast(sum(Price) as decimal(12, 2)) as varchar(20)) from tbTestCharge where Code = 'NONE'", QVariant()},
      {"select cast(cast(Price / 3 as decimal(12, 2)) as varchar(20)) from tbTestCharge where Code = 'ABG'", "3.33"},
      {"select cast(cast(-Price * 2 / 3 as decimal(12, 2)) as varchar(20)) from tbTestCharge where Code = 'ABG'", "-6.67"},
      {"select convert(decimal(10, 1), Rate) from tbTestCharge where Code = 'ABG'", 12.5},
      {"select convert(decimal(10, 0), Rate) from tbTestCharge where Code = 'ABG'", 13.0},
      {"select convert(decimal(5, 2), Qty) from tbTestCharge where Code = 'ABG'", 3.0},
      {"select convert(varchar(10), Rate) from tbTestCharge where Code = 'PEF'", "0.10"},
      {"select convert(varchar(3), Rate) from tbTestCharge where Code = 'ABG'", "12."},
      {"select convert(varchar, Price * Qty) from tbTestCharge where Code = 'ABG'", "30.00"},
  };
  for (const Case& c : cases) check(c);
  // decimal(3, 2) has three digits, two of them after the point, so its largest value is 9.99 and
  // 10.00 overflows. This runs while the watcher is still on, so its statement is counted below as
  // well.
  refuse({"select convert(decimal(3, 2), Price) from tbTestCharge where Code = 'ABG'",
          "Arithmetic overflow error converting expression to data type numeric"});
  // Later statements must not reach the lambda once the local list it refers to is gone.
  db::Connection::WatchStatements({});
  if (testsupport::OnServer()) {
    const QString all = texts.join(u'\n');
    // The second pattern contains the first, so equal counts mean that each call of the function
    // stands directly behind a THEN, in a branch taken only under its condition. A call outside
    // such a branch would raise the first count alone.
    EXPECT_EQ(all.count(QStringLiteral("tsql_convert(")), all.count(QStringLiteral("THEN (tsql_convert("))) << all.toStdString();
  }
}

TEST_F(ServerDialect, DivisionByZeroIsAnError) {
  // Whole numbers, money, remainder and float each have to raise the error; plain float division
  // would give infinity instead. Qty - Qty is a zero that shows only when the row is read, so
  // looking for a literal 0 in the statement is not enough. That case uses ABG because its Factor
  // is not Null.
  for (const char* s : {"select 10 / 0", "select Price / 0 from tbTestCharge", "select Qty % 0 from tbTestCharge",
                        "select Factor / (Qty - Qty) from tbTestCharge where Code = 'ABG'"}) {
    refuse({s, "Divide by zero"});
  }
}

TEST_F(ServerDialect, TextsIntoNumberAndDateColumnsConvertAsTheServerDoes) {
  // Each column type reads text by its own rules: int takes blanks on either side, money also
  // takes thousands commas and a currency sign, and bit takes the words true and false as well as
  // digits.
  conn->Execute("insert into tbTestCharge (Code, Counter, Price, Flag, Rate) values ('C1', '  15 ', '1,500.00', 'true', ' 2.5')");
  // An empty text becomes 0 in an int column; it is neither refused nor stored as Null.
  conn->Execute("insert into tbTestCharge (Code, Counter, Price, Flag) values ('C2', '', '$5', '0')");
  // These are numbers, not texts, and the two targets treat extra places differently: money rounds
  // 12.34567 to 12.3457, while int cuts 2.7 to 2.
  conn->Execute("insert into tbTestCharge (Code, Price, Qty) values ('C3', 12.34567, 2.7)");
  conn->Execute("update tbTestCharge set Counter = '42', Price = ' 7.5' where Code = 'ABG'");
  const Case cases[] = {
      {"select Counter from tbTestCharge where Code = 'C1'", qlonglong(15)},
      {"select Price from tbTestCharge where Code = 'C1'", 1500.0},
      {"select Flag from tbTestCharge where Code = 'C1'", true},
      {"select Rate from tbTestCharge where Code = 'C1'", 2.5},
      {"select Counter from tbTestCharge where Code = 'C2'", qlonglong(0)},
      {"select Price from tbTestCharge where Code = 'C2'", 5.0},
      {"select Flag from tbTestCharge where Code = 'C2'", false},
      {"select Price from tbTestCharge where Code = 'C3'", 12.3457},
      {"select Qty from tbTestCharge where Code = 'C3'", qlonglong(2)},
      {"select Counter from tbTestCharge where Code = 'ABG'", qlonglong(42)},
      {"select Price from tbTestCharge where Code = 'ABG'", 7.5},
      // convert and cast follow the same rules
      {"select convert(int, '  15 ')", qlonglong(15)},
      {"select convert(int, 1300.5)", qlonglong(1300)},
      {"select convert(money, '1,500.00')", 1500.0},
      {"select cast('$5' as money)", 5.0},
      {"select cast(Qty as varchar(5)) + 'x' from tbTestCharge where Code = 'ABG'", "3x"},
      {"select convert(decimal(10,2), '12.345')", 12.35},
      {"select convert(bit, 'FALSE')", false},
      {"select convert(datetime, '20261210')", QVariant(db::WallClock(QDate(2026, 12, 10)))},
  };
  for (const Case& c : cases) check(c);
  // The code X1 can be used again and again because none of these inserts may leave a row.
  // '1300.5' is refused for an int as text, although the number 1300.5 converts to 1300 above. A
  // decimal refuses the comma that money accepts. 99999999999 is a well-formed number but lies
  // beyond the int limit of 2147483647. The last insert takes its text from a column, so the bad
  // value is known only when the statement runs.
  const Refusal refusals[] = {
      {"insert into tbTestCharge (Code, Counter) values ('X1', '13OO')", "'13OO' to data type int"},
      {"insert into tbTestCharge (Code, Counter) values ('X1', '1300.5')", "'1300.5' to data type int"},
      {"insert into tbTestCharge (Code, Counter) values ('X1', '99999999999')", "overflowed an int column"},
      {"insert into tbTestCharge (Code, Price) values ('X1', '12O.00')", "'12O.00'"},
      {"insert into tbTestCharge (Code, Flag) values ('X1', 'maybe')", "'maybe' to data type bit"},
      {"insert into tbTestCharge (Code, Stamp) values ('X1', '13/45/2026')", "'13/45/2026'"},
      {"insert into tbTestCharge (Code, Rate) values ('X1', '1,5')", "'1,5'"},
      {"update tbTestCharge set Counter = 'x' where Code = 'ABG'", "'x' to data type int"},
      {"select convert(int, '13OO')", "'13OO' to data type int"},
      {"select cast('1300.5' as int)", "'1300.5' to data type int"},
      {"insert into tbTestCharge (Code, Counter) select Name, Name from tbTestCharge where Code = 'ABG'", "'BLOOD GAS' to data type int"},
  };
  for (const Refusal& r : refusals) refuse(r);
  // refuse compares only the number of rows, so the failed update is checked here: Counter must
  // still hold the 42 written earlier.
  EXPECT_EQ(scalar("select Counter from tbTestCharge where Code = 'ABG'"), QVariant(qlonglong(42)));
}

// A text meeting a number in arithmetic is converted to the number's type first (type
// precedence), never read as whatever number it looks like.
TEST_F(ServerDialect, ATextInArithmeticTakesTheNumbersType) {
  // The other operand decides what the text becomes. Beside the int 2, '7' is an int and the
  // quotient is 3; beside 2.0 it is a decimal and the quotient is 3.5. Beside money, '1.5' is an
  // amount, so 10.00 + 1.5 gives 11.5. With text on both sides, + joins them, and '1.5' + '1' is
  // "1.51".
  const Case cases[] = {
      {"select '7' / 2", qlonglong(3)},
      {"select 7 / '2'", qlonglong(3)},
      {"select '7' + 1", qlonglong(8)},
      {"select '7' * 2", qlonglong(14)},
      {"select '7' - 2", qlonglong(5)},
      {"select ' 15 ' + Qty from tbTestCharge where Code = 'ABG'", qlonglong(18)},
      {"select '1.5' + 1.25", 2.75},
      {"select '7' / 2.0", 3.5},
      {"select Price + '1.5' from tbTestCharge where Code = 'ABG'", 11.5},
      {"select Factor * '2' from tbTestCharge where Code = 'ABG'", 3.0},
      // two texts still join
      {"select '1.5' + '1'", "1.51"},
  };
  for (const Case& c : cases) check(c);
  // The number's type is not widened to suit the text: '1.5' + 1 fails instead of giving 2.5. Code
  // + Qty is an addition too, since one side is an int, and so fails on 'ABG' instead of joining
  // to 'ABG3'.
  const Refusal refusals[] = {
      {"select '1.5' + 1", "Conversion failed when converting the varchar value '1.5' to data type int."},
      {"select Qty + '2.5' from tbTestCharge where Code = 'ABG'", "Conversion failed when converting the varchar value '2.5' to data type int."},
      {"select 'ABG' + 1", "Conversion failed when converting the varchar value 'ABG' to data type int."},
      {"select Code + Qty from tbTestCharge where Code = 'ABG'", "Conversion failed when converting the varchar value 'ABG' to data type int."},
  };
  for (const Refusal& r : refusals) refuse(r);
}

TEST_F(ServerDialect, IsNumericAnswersAsTheServer) {
  struct Numeric { const char* text; int expected; };
  // A 1 means that the text converts to some numeric type, not to each of them: "1300.5" and
  // "1,500.00" answer 1, yet converting "1300.5" to int is refused. A lone sign or point also
  // counts as numeric, while an empty or blank text does not, even though an empty text is stored
  // as 0 in an int column.
  const Numeric cases[] = {{"123", 1}, {"1,500.00", 1}, {"$5", 1}, {"13OO", 0}, {"1300.5", 1}, {"", 0}, {"  ", 0},
                           {"abc", 0}, {" 12 ", 1}, {"-", 1}, {"+", 1}, {".", 1}, {"1e5", 1}, {"1.2.3", 0}, {"-12.5", 1}};
  for (const Numeric& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scalar(QStringLiteral("select isnumeric('%1')").arg(c.text)), QVariant(qlonglong(c.expected)));
  }
  // A Null answers 0, not Null, so the result can be compared without an isnull around it.
  EXPECT_EQ(scalar("select isnumeric(Counter) from tbTestCharge where Code = 'PEF'"), QVariant(qlonglong(0)));
  EXPECT_EQ(scalar("select isnumeric(Qty) from tbTestCharge where Code = 'PEF'"), QVariant(qlonglong(1)));
}

TEST_F(ServerDialect, LikeComparesAsEqualsDoes) {
  // The member codes lists the expected rows, joined by commas in order of Code; an empty text
  // means that no row may match.
  struct Like { const char* condition; const char* codes; };
  // Letter case is ignored inside a class or range as well, so '[a-c]%' finds ABG. With escape
  // '!', the pattern '%!%%' asks for a real percent sign somewhere in the name, and none has one.
  // '%!%' asks for one at the very end, which the appended '%' gives all three rows.
  const Like cases[] = {
      {"Name like 'peña%'", "PEF"},         // case ignored beyond ASCII
      {"Name like 'PEÑA'", "PEF"},
      {"Name like 'pena'", ""},             // accents count, as '=' counts them
      {"Name like 'ñebul%'", "NEB"},
      {"Name like 'Ñebulization'", "NEB"},  // the value's trailing blanks are ignored
      {"Code like '[AP]%'", "ABG,PEF"},
      {"Code like '[a-c]%'", "ABG"},
      {"Code like '[^A]%'", "NEB,PEF"},
      {"Code like '_E_'", "NEB,PEF"},
      {"Code like '%B%'", "ABG,NEB"},
      {"Code not like 'a%'", "NEB,PEF"},
      {"Name like '%!%%' escape '!'", ""},
      {"Name + '%' like '%!%' escape '!'", "ABG,NEB,PEF"},
      {"Name like 'BLOOD[ ]GAS'", "ABG"},
  };
  for (const Like& c : cases) {
    SCOPED_TRACE(c.condition);
    QStringList codes;
    db::Recordset rs = conn->Execute(QStringLiteral("select Code from tbTestCharge where %1 order by Code").arg(c.condition));
    for (; !rs.Eof(); rs.MoveNext()) codes << rs["Code"].Text();
    EXPECT_EQ(codes.join(','), QString::fromUtf8(c.codes));
  }
}

// A search by a name's first letters reads a slice of the name index; the slice must hold every
// row LIKE finds, whatever the case, blanks, wildcards, classes or letters beyond ASCII.
TEST_F(ServerDialect, LikeOnAnIndexedColumnFindsWhatTheScanFinds) {
  // The table and its index are made through the owner's connection, then the workstation is
  // granted its rights, and SchemaChanged tells conn before it first uses the table. Keep this
  // order when adding another table inside a test.
  testsupport::OwnerConnection(*conn)->Execute("CREATE TABLE Clinical_Area..tbTestName (Last varchar(30))");
  testsupport::OwnerConnection(*conn)->Execute("CREATE INDEX ixTestName_Last ON Clinical_Area..tbTestName (Last)");
  testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbTestName"));
  conn->SchemaChanged();
  // Many of these names sit at the edges of a slice. For 'DE%' the slice must take in "DE" itself,
  // "DE~" and "De{", whose last characters sort after the letters in ASCII, but not "DF". Others
  // begin with a wildcard character, look like dates or are empty, so that a pattern or value
  // taken for something else shows up as a difference.
  const char* names[] = {"DE GUZMAN", "de leon", "DEL ROSARIO", "DELA CRUZ", "Dela Paz", "DELOS SANTOS", "D'ANGELO",
                         "DE", "DE   ", "DF", "DEZ", "DE~", "De{", "PEÑA", "PENA", "peñafrancia", "ÑEBUL", "SAN JOSE",
                         "STA. MARIA", "12/05/2024", "12/05/2024 AM", "1205", "2401B", "[BRACKET", "_UNDER", "%PCT", "Z",
                         "", "@HOME", "A"};
  for (const char* n : names) conn->Execute(QStringLiteral("INSERT INTO tbTestName (Last) VALUES (%1)").arg(db::Quote(QString::fromUtf8(n))));
  // A Null matches neither LIKE nor NOT LIKE. Of the 30 names above, 11 begin with DE in either
  // case, so NOT LIKE 'DE%' must count 19, and this row must not make it 20.
  conn->Execute("INSERT INTO tbTestName (Last) VALUES (NULL)");
  // Some patterns give no usable lower bound, such as '%A%', '_E%' and '%'; others have no
  // wildcard, such as 'DE', or end in a blank. A class such as 'DE[L]%' fixes only the letters
  // before the bracket, so the rest of the pattern still has to be tested on each row of the
  // slice.
  const char* patterns[] = {"DE%", "de%", "DEL%", "DELA %", "DE %", "DE  %", "D'%", "DE", "DE ", "De_", "DE[L]%", "DE[^L]%",
                            "PE%", "PEÑ%", "peñ%", "Ñ%", "%A%", "", "%", "12/05/2024%", "12/05/2024", "12%", "12/%", "[D]%",
                            "_E%", "STA.%", "Z%", "z", "~%", "?%", "@%", "[[]%", "[_]%", "A%", "a"};
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    // The left side is passed in so that one query runs both on the bare column and on an
    // expression with the same text. The expression cannot use the index on Last, so its answer
    // serves as the expected one and no list has to be kept by hand for each pattern.
    auto rows = [&](const char* left) {
      QStringList found;
      db::Recordset rs = conn->Execute(QStringLiteral("SELECT Last FROM tbTestName WHERE %1 LIKE %2 ORDER BY Last")
                                           .arg(QLatin1String(left), db::Quote(QString::fromUtf8(p))));
      for (; !rs.Eof(); rs.MoveNext()) found << rs["Last"].Text();
      return found.join(QLatin1Char('|'));
    };
    EXPECT_EQ(rows("Last"), rows("Last + ''"));  // the second reads every row
  }
  // An escaped wildcard is an ordinary letter and belongs to the fixed beginning: 'DE!%%' looks
  // for names that start with "DE%". The last pattern has no escape in it, though the clause is
  // there.
  for (const char* escaped : {"DE!%%", "D!_%", "D'%"}) {
    SCOPED_TRACE(escaped);
    const QString sql = QStringLiteral("SELECT count(*) FROM tbTestName WHERE %1 LIKE %2 ESCAPE '!'");
    EXPECT_EQ(scalar(sql.arg(QLatin1String("Last"), db::Quote(QLatin1String(escaped)))),
              scalar(sql.arg(QLatin1String("Last + ''"), db::Quote(QLatin1String(escaped)))));
  }
  // NOT LIKE keeps its meaning, bounds or not
  EXPECT_EQ(scalar("SELECT count(*) FROM tbTestName WHERE Last NOT LIKE 'DE%'"), QVariant(qlonglong(19)));

  // The log is opened only now so that it holds the one statement whose plan is wanted. The size
  // is asserted before begin() is read, since an empty log would have no first entry.
  testsupport::StatementLog log;
  conn->Execute("SELECT count(*) FROM tbTestName WHERE Last LIKE 'SAN%' OR Last LIKE 'STA%'");
  ASSERT_EQ(log.statements().size(), size_t(1));
  const QString plan = testsupport::QueryPlan(*conn, log.statements().begin()->first).join(QLatin1Char('\n'));
  // The two engines word their plans differently, so each has its own check. On the server the
  // index name appears in lower case, and the word boundary keeps a longer name from passing for
  // it.
  if (testsupport::OnServer()) {
    // the column's own index, searched by the slice of its case-blind order that can match
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("ixtestname_last\\b")))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("Seq Scan"))) << plan.toStdString();
  } else {
    // Both bounds must appear: with Last>? alone the search would run from the first match to the
    // end of the index. The OR gives two such searches, and SCAN anywhere in the plan would mean
    // that one of them walks the whole table or index.
    EXPECT_TRUE(plan.contains(QLatin1String("USING COVERING INDEX ixTestName_Last (Last>? AND Last<?)"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
  }
}

// A key compared byte for byte (COLLATE Latin1_General_BIN) matches only the same bytes, on both
// engines, and an index kept in that order serves its look-ups.
TEST_F(ServerDialect, ABinaryKeyMatchesTheSameBytesOnly) {
  // The first pair shows the difference: 'abg' finds ABG under the column's own rule and nothing
  // under the binary one. In the self-join each code meets only itself, hence 3. Comparing Name
  // with lower(Name) must give 0, and for NEB that depends on lower() changing Ñ, the only capital
  // in that name. The collation may stand on either side of a comparison, and it holds for IN with
  // a subquery too.
  const Case cases[] = {
      {"select count(*) from tbTestCharge where Code = 'abg'", qlonglong(1)},
      {"select count(*) from tbTestCharge where Code = 'abg' COLLATE Latin1_General_BIN", qlonglong(0)},
      {"select count(*) from tbTestCharge A join tbTestCharge B on B.Code = A.Code COLLATE Latin1_General_BIN", qlonglong(3)},
      {"select count(*) from tbTestCharge A join tbTestCharge B on B.Name = lower(A.Name) COLLATE Latin1_General_BIN", qlonglong(0)},
      {"select Code from tbTestCharge where Code COLLATE Latin1_General_BIN in (select Code from tbTestCharge where Name like 'pe%')", "PEF"},
      {"select count(*) from tbTestCharge where Code COLLATE Latin1_General_BIN in (select lower(Code) from tbTestCharge)", qlonglong(0)},
  };
  for (const Case& c : cases) check(c);

  testsupport::OwnerConnection(*conn)->Execute("CREATE TABLE Clinical_Area..tbTestKey (Num varchar(10), Last varchar(30))");
  // The collation is part of the index key, because an index in the default order could not serve
  // a byte-for-byte look-up directly. Last follows Num so that the query below can be answered
  // from the index alone, which the plan check for the file expects.
  testsupport::OwnerConnection(*conn)->Execute("CREATE INDEX ixTestKey_Num ON Clinical_Area..tbTestKey (Num COLLATE Latin1_General_BIN, Last)");
  testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbTestKey"));
  conn->SchemaChanged();
  conn->Execute("INSERT INTO tbTestKey (Num, Last) VALUES ('A100', 'DELA CRUZ')");
  conn->Execute("INSERT INTO tbTestKey (Num, Last) VALUES ('a100', 'SANTOS')");
  // Opened after the inserts, so that the join is the only statement recorded.
  testsupport::StatementLog log;
  // left('ABG', 1) + '100' makes the key 'A100'. A comparison that ignored case would also find
  // 'a100' and could answer SANTOS. The key is worked out from the other table's row, so the index
  // has to be searched with a computed value and not with a literal.
  expectScalar("SELECT K.Last FROM tbTestCharge C JOIN tbTestKey K ON K.Num = left(C.Code, 1) + '100' COLLATE Latin1_General_BIN WHERE C.Code = 'ABG'",
               QStringLiteral("DELA CRUZ"));
  ASSERT_EQ(log.statements().size(), size_t(1));
  const QString plan = testsupport::QueryPlan(*conn, log.statements().begin()->first).join(QLatin1Char('\n'));
  if (testsupport::OnServer()) {
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("ixtestkey_num\\b")))) << plan.toStdString();
  } else {
    EXPECT_TRUE(plan.contains(QLatin1String("USING COVERING INDEX ixTestKey_Num (Num=?)"))) << plan.toStdString();
  }
}

TEST_F(ServerDialect, TextLongerThanItsColumnIsRefused) {
  const QString surname(20000, QLatin1Char('X'));
  // Name holds 20 characters. The first text has 21, and the message must name the column and show
  // the 20 that would have fitted. The update is too long only after joining, 9 + 14 = 23
  // characters, and the insert from a select likewise, 3 times 9 = 27, so the length has to be
  // checked on the finished value and not on the literals.
  const Refusal refusals[] = {
      {"insert into tbTestCharge (Code, Name) values ('X1', 'TWENTY-ONE CHARACTERS')", "column 'Name'. Truncated value: 'TWENTY-ONE CHARACTER'"},
      {"insert into tbTestCharge (Code, Initial) values ('X1', 'AB')", "column 'Initial'"},
      {"insert into tbTestCharge (Code) values ('ELEVEN CHAR')", "column 'Code'"},
      {"update tbTestCharge set Name = Name + ' AND MORE TEXT' where Code = 'ABG'", "column 'Name'"},
      {"insert into tbTestCharge (Code, Name) select Code, Name + Name + Name from tbTestCharge where Code = 'ABG'", "column 'Name'"},
  };
  for (const Refusal& r : refusals) refuse(r);
  // The text is kept in a named string because Refusal stores only a pointer to it. With 20000
  // characters it also checks that a very long value is refused with the same kind of error.
  const std::string longInsert = ("insert into tbTestCharge (Code, Name) values ('X2', '" + surname + "')").toStdString();
  refuse({longInsert.c_str(), "String or binary data would be truncated"});
  // The row count cannot show whether the refused update changed the name, so the name is read
  // again.
  EXPECT_EQ(scalar("select Name from tbTestCharge where Code = 'ABG'"), QVariant("BLOOD GAS"));
  // what fits is stored; blanks past the end go quietly
  conn->Execute("insert into tbTestCharge (Code, Name) values ('X3', 'TWENTY CHARACTERS OK   ')");
  // The text is exactly 20 characters long without its three trailing blanks. Blanks beyond the
  // column's length are dropped without an error, unlike any other character.
  EXPECT_EQ(scalar("select Name from tbTestCharge where Code = 'X3'"), QVariant("TWENTY CHARACTERS OK"));
}

TEST_F(ServerDialect, IsNullHasTheTypeOfItsFirstArgument) {
  // The second argument is converted to the type of the first: '' becomes 0 for a number and 1
  // January 1900 for a date, and 'XYZ' is cut to "X" because Initial is char(1). Adding 1 shows
  // that the result is a real number and not an empty text. Where the first argument has a value,
  // as Price has in NEB, it comes back unchanged.
  const Case cases[] = {
      {"select isnull(Counter, '') from tbTestCharge where Code = 'PEF'", qlonglong(0)},
      {"select isnull(Counter, '') + 1 from tbTestCharge where Code = 'PEF'", qlonglong(1)},
      {"select isnull(Flag, 0) from tbTestCharge where Code = 'PEF'", false},
      {"select isnull(Flag, 0) from tbTestCharge where Code = 'ABG'", true},
      {"select isnull(Stamp, '') from tbTestCharge where Code = 'PEF'", QVariant(db::WallClock(QDate(1900, 1, 1)))},
      {"select isnull(Initial, 'XYZ') from tbTestCharge where Code = 'NEB'", "X"},
      {"select isnull(Price, '') from tbTestCharge where Code = 'NEB'", 0.2},
      {"select isnull(Factor, '') from tbTestCharge where Code = 'PEF'", 0.0},
      {"select isnull(Name, 'none') from tbTestCharge where Code = 'ABG'", "BLOOD GAS"},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ServerDialect, TopAndUnionBranches) {
  conn->Execute("insert into Patient_Data..tbTestItem (Code, Name) values ('P1', 'one')");
  conn->Execute("insert into Patient_Data..tbTestItem (Code, Name) values ('P2', 'two')");
  struct Rows { const char* statement; const char* codes; };
  // TOP limits only the branch it stands in: top 1 from the charges and all items give three rows,
  // not one. An ORDER BY after the last branch sorts the whole union, while inside the derived
  // table it decides which two rows TOP keeps, and the outer one then turns them round. Branches
  // without an ORDER BY are expected to give their first inserted row.
  const Rows cases[] = {
      {"select top (1) Code from tbTestCharge order by Code", "ABG"},
      {"select top 2 Code from tbTestCharge order by Code desc", "PEF,NEB"},
      {"select top 1 Code from tbTestCharge union all select Code from Patient_Data..tbTestItem", "ABG,P1,P2"},
      {"select Code from tbTestCharge union all select top 1 Code from Patient_Data..tbTestItem order by Code", "ABG,NEB,P1,PEF"},
      {"select top (1) Code from tbTestCharge union all select top (1) Code from Patient_Data..tbTestItem", "ABG,P1"},
      {"select Code from (select top 2 Code from tbTestCharge order by Code) x order by Code desc", "NEB,ABG"},
      {"select Code from tbTestCharge order by 1 desc", "PEF,NEB,ABG"},
  };
  for (const Rows& c : cases) {
    SCOPED_TRACE(c.statement);
    QStringList codes;
    db::Recordset rs = conn->Execute(c.statement);
    for (; !rs.Eof(); rs.MoveNext()) codes << rs.Fields(0).Text();
    EXPECT_EQ(codes.join(','), QString::fromUtf8(c.codes));
  }
}

// A derived table run for each row before it: the rows it gives for that row, in the order asked;
// the file has no such join and says so rather than answer something else.
TEST_F(ServerDialect, CrossApplyRunsItsTableForEachRowBefore) {
  // ABG gets two items, PEF one and NEB none. CROSS APPLY drops a row for which its table gives
  // nothing, so NEB must be missing from the result.
  conn->Execute("insert into Patient_Data..tbTestItem (Code, Name) values ('ABG', 'a1')");
  conn->Execute("insert into Patient_Data..tbTestItem (Code, Name) values ('ABG', 'a2')");
  conn->Execute("insert into Patient_Data..tbTestItem (Code, Name) values ('PEF', 'p1')");
  const char* statement =
      "select C.Code, I.Name from tbTestCharge C cross apply (select X.Name from Patient_Data..tbTestItem X "
      "where X.Code = C.Code offset 0 rows) I order by C.Code, I.Name desc";
  // The file engine must refuse the statement with an error that names the join. The test ends
  // here for it, since there are no rows to compare.
  if (!testsupport::OnServer()) {
    refuse({statement, "CROSS APPLY"});
    return;
  }
  QStringList rows;
  for (db::Recordset rs = conn->Execute(statement); !rs.Eof(); rs.MoveNext()) rows << rs.Fields(0).Text() + '/' + rs.Fields(1).Text();
  EXPECT_EQ(rows.join(','), QStringLiteral("ABG/a2,ABG/a1,PEF/p1"));
}

TEST_F(ServerDialect, StatementsWithOtherValuesReuseOneTranslation) {
  // the literals are values of their own, whatever the statement looked like before
  for (const char* code : {"ABG", "PEF", "NEB", "NONE", "A'B"}) {
    // The quote in A'B is doubled so that it stays inside the literal. That code and NONE match no
    // row; the other three match one each, which would fail if a value from an earlier round were
    // used again.
    db::Recordset rs = conn->Execute(QStringLiteral("select Code from tbTestCharge where Code = '%1'").arg(QString(code).replace("'", "''")));
    EXPECT_EQ(rs.RecordCount(), QString(code) == "NONE" || QString(code) == "A'B" ? 0 : 1) << code;
  }
  // The numbers in TOP and in varchar(n) shape the statement, unlike the compared literals.
  // Statements that differ only in such a number must each get their own answer: one, two and
  // three rows, then "BL" and "BLOOD".
  EXPECT_EQ(scalar("select top 1 Code from tbTestCharge order by Code"), QVariant("ABG"));
  EXPECT_EQ(conn->Execute("select top 2 Code from tbTestCharge order by Code").RecordCount(), 2);
  EXPECT_EQ(conn->Execute("select top 3 Code from tbTestCharge order by Code").RecordCount(), 3);
  EXPECT_EQ(scalar("select convert(varchar(2), Name) from tbTestCharge where Code = 'ABG'"), QVariant("BL"));
  EXPECT_EQ(scalar("select convert(varchar(5), Name) from tbTestCharge where Code = 'ABG'"), QVariant("BLOOD"));
}

TEST_F(ServerDialect, UpdateRefusesARowChangedSinceItWasRead) {
  // This recordset remembers Counter as 0. The other connection then raises it to 1, which makes
  // the remembered row out of date before it is written.
  db::Recordset mine = conn->Execute("select * from tbTestCharge where Code = 'ABG'");
  ASSERT_TRUE(mine.IsUpdatable());
  auto other = secondConnection();
  other->Execute("update tbTestCharge set Counter = Counter + 1 where Code = 'ABG'");

  // Both workstations arrive at 1, so the value being written equals the one already stored. Only
  // a comparison with the value as read, 0 against 1, shows that another save came between.
  mine["Counter"] = mine["Counter"].Value().toInt() + 1;  // the same increment, from a stale read
  try {
    mine.Update();
    ADD_FAILURE() << "a lost update";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.message.contains("changed since it was last read")) << e.what();
  }
  // The counter would read 1 even if the second write had gone through, so the error above is what
  // proves the refusal. This line shows that the other workstation's value is still there.
  EXPECT_EQ(scalar("select Counter from tbTestCharge where Code = 'ABG'"), QVariant(qlonglong(1)));

  // read again: the increment lands, and the same row can be written twice in a row
  db::Recordset fresh = conn->Execute("select * from tbTestCharge where Code = 'ABG'");
  // The second Update on the same recordset succeeds only if the first one made the saved values
  // the new remembered ones. Otherwise the row would seem to have been changed by someone else,
  // when the change was its own.
  fresh["Counter"] = fresh["Counter"].Value().toInt() + 1;
  fresh.Update();
  fresh["Name"] = "ARTERIAL BLOOD GAS";
  fresh.Update();
  EXPECT_EQ(scalar("select Counter from tbTestCharge where Code = 'ABG'"), QVariant(qlonglong(2)));
  EXPECT_EQ(scalar("select Name from tbTestCharge where Code = 'ABG'"), QVariant("ARTERIAL BLOOD GAS"));

  // a change of only a letter's case is a change too
  other->Execute("update tbTestCharge set Name = 'arterial blood gas' where Code = 'ABG'");
  // Only Qty is written here, but the row was changed in Name, and only in case. The check
  // therefore has to cover columns that are not being written, and compare them exactly, because
  // under the usual case-blind rule the two names are equal.
  fresh["Qty"] = 5;
  EXPECT_THROW(fresh.Update(), db::DbError);

  // what goes back into a column is converted as any other write
  db::Recordset again = conn->Execute("select * from tbTestCharge where Code = 'PEF'");
  // The letters in "13OO" cannot become an int. The failed Update must leave the recordset usable:
  // the next assignment replaces the bad value, and " 7" is saved as 7 under the same rules as an
  // insert.
  again["Counter"] = "13OO";
  EXPECT_THROW(again.Update(), db::DbError);
  again["Counter"] = " 7";
  again.Update();
  EXPECT_EQ(scalar("select Counter from tbTestCharge where Code = 'PEF'"), QVariant(qlonglong(7)));
}

// Dates: every form the server takes, wall-clock arithmetic whatever the workstation's zone
// (this suite also runs under a zone with daylight saving).
class ServerDates : public ServerDialect {};

TEST_F(ServerDates, EveryLiteralFormComparesAndStoresAsADate) {
  // With this variable set, the run must really be in a zone with daylight saving. Without the
  // check, a wrongly set zone would let the date tests pass without trying what they are run for.
  if (qEnvironmentVariableIsSet("KAVDELL_EXPECT_DST")) {
    ASSERT_TRUE(QTimeZone::systemTimeZone().hasDaylightTime());
  }
  const char* sameMoment[] = {"12/10/2026 7:20:15 AM", "2026-12-10 07:20:15", "20261210 07:20:15", "2026/12/10 07:20:15",
                              "Dec 10 2026 7:20:15AM", "2026-12-10T07:20:15", "10 Dec 2026 07:20:15", "December 10, 2026 7:20:15 AM"};
  // Each form is tried as a compared value and as a stored one. From the second round on, NEB
  // holds the same moment as ABG, and the query still expects ABG as its first row.
  for (const char* text : sameMoment) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scalar(QStringLiteral("select Code from tbTestCharge where Stamp = '%1'").arg(text)), QVariant("ABG"));
    conn->Execute(QStringLiteral("update tbTestCharge set Stamp = '%1' where Code = 'NEB'").arg(text));
    EXPECT_EQ(scalar("select Stamp from tbTestCharge where Code = 'NEB'"), QVariant(db::WallClock(QDate(2026, 12, 10), QTime(7, 20, 15))));
  }
  // NEB keeps the moment stored by the loop above, so two rows fall on this day. Slashed and
  // dashed forms with the year last are read month first: 12/10/2026 is 10 December. A date
  // without a time means midnight, which is why IN finds nothing while the range and BETWEEN find
  // both rows.
  const char* sameDay[] = {"2026/12/10", "20261210", "12/10/2026", "Dec 10 2026", "12-10-2026", "2026-12-10"};
  for (const char* text : sameDay) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tbTestCharge where Stamp >= '%1' and Stamp < dateadd(day, 1, '%1')").arg(text)),
              QVariant(qlonglong(2)));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tbTestCharge where Stamp between '%1' and '12/11/2026'").arg(text)),
              QVariant(qlonglong(2)));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tbTestCharge where Stamp in ('%1', '1/1/2020')").arg(text)), QVariant(qlonglong(0)));
  }
  // The literal has to be read as a date whichever side of the comparison it stands on.
  EXPECT_EQ(scalar("select count(*) from tbTestCharge where Stamp > 'Dec 1 2026'"), QVariant(qlonglong(2)));
  EXPECT_EQ(scalar("select count(*) from tbTestCharge where 'Dec 1 2026' < Stamp"), QVariant(qlonglong(2)));
}

TEST_F(ServerDates, ConvertStylesAndNames) {
  // A single-digit day and an evening hour show what the styles do with them: styles 0 and 100 pad
  // with a blank and use a 12-hour clock, "Dec  1 2026  7:05PM", while styles 108 and 120 use
  // zeros and 24 hours, "19:05:09".
  conn->Execute("update tbTestCharge set Stamp = '12/1/2026 7:05:09 PM' where Code = 'PEF'");
  const Case cases[] = {
      {"select convert(varchar, Stamp) from tbTestCharge where Code = 'ABG'", "Dec 10 2026  7:20AM"},
      {"select convert(varchar(20), Stamp, 100) from tbTestCharge where Code = 'ABG'", "Dec 10 2026  7:20AM"},
      {"select convert(varchar(20), Stamp, 0) from tbTestCharge where Code = 'PEF'", "Dec  1 2026  7:05PM"},
      {"select convert(varchar(10), Stamp, 101) from tbTestCharge where Code = 'ABG'", "12/10/2026"},
      {"select convert(varchar(10), Stamp, 103) from tbTestCharge where Code = 'ABG'", "10/12/2026"},
      {"select convert(varchar(11), Stamp, 106) from tbTestCharge where Code = 'ABG'", "10 Dec 2026"},
      {"select convert(varchar(8), Stamp, 108) from tbTestCharge where Code = 'PEF'", "19:05:09"},
      {"select convert(varchar(10), Stamp, 110) from tbTestCharge where Code = 'ABG'", "12-10-2026"},
      {"select convert(varchar(10), Stamp, 111) from tbTestCharge where Code = 'ABG'", "2026/12/10"},
      {"select convert(varchar(8), Stamp, 112) from tbTestCharge where Code = 'ABG'", "20261210"},
      {"select convert(varchar(19), Stamp, 120) from tbTestCharge where Code = 'PEF'", "2026-12-01 19:05:09"},
      {"select convert(varchar(7), Stamp, 120) from tbTestCharge where Code = 'ABG'", "2026-12"},
      {"select convert(varchar(10), getdate(), 101)", "12/13/2026"},
      {"select datename(weekday, Stamp) from tbTestCharge where Code = 'ABG'", "Thursday"},
      {"select datename(month, Stamp) from tbTestCharge where Code = 'ABG'", "December"},
      {"select datename(weekday, '12/13/2026')", "Sunday"},
      {"select datepart(weekday, '12/13/2026')", qlonglong(1)},
  };
  // getdate() is expected to answer with this moment, so the clock must be set before the loop
  // runs the statements. 13 December 2026 is a Sunday, and datepart counts Sunday as weekday 1.
  clk::setServerNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
  for (const Case& c : cases) check(c);
}

// Every style a date is printed by, at the moments where a format slips: midnight and the half
// hour after it (12 AM), noon, milliseconds, single-digit days, months and hours, and Null; the
// target's length cuts the text, a style given as a value or one dates do not have is answered too.
TEST_F(ServerDates, EveryStyleOfEveryMomentAsTheServerPrintsIt) {
  // Each row holds one kind of moment: midnight, noon, single-digit parts with milliseconds, half
  // past midnight just short of the next second, and Null. The .997 must be cut where a style
  // prints whole seconds, so that 00:30:59.997 gives 00:30:59 and not 00:31:00.
  conn->Execute("insert into tbTestCharge (Code, Stamp) values ('M1', '2026-01-05 00:00:00.000'), ('M2', '2026-12-10 12:00:00.000'), "
                "('M3', '2026-03-07 09:04:05.123'), ('M4', '2026-11-21 00:30:59.997'), ('M5', NULL)");
  struct Style {
    const char* convert;  // applied to Stamp
    const char* texts[4];  // of M1 to M4; M5 gives Null
  };
  // The four texts follow the order M1 to M4. The length only cuts the finished text, so style 101
  // in varchar(5) leaves "01/05". In the last entry the style is the sum 110 + 1, which has to be
  // worked out before it can be matched to style 111.
  const Style styles[] = {
      {"convert(varchar, Stamp)", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"convert(varchar(30), Stamp, 0)", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"convert(varchar(20), Stamp, 100)", {"Jan  5 2026 12:00AM", "Dec 10 2026 12:00PM", "Mar  7 2026  9:04AM", "Nov 21 2026 12:30AM"}},
      {"cast(Stamp as varchar(11))", {"Jan  5 2026", "Dec 10 2026", "Mar  7 2026", "Nov 21 2026"}},
      {"convert(varchar(10), Stamp, 101)", {"01/05/2026", "12/10/2026", "03/07/2026", "11/21/2026"}},
      {"convert(varchar(5), Stamp, 101)", {"01/05", "12/10", "03/07", "11/21"}},
      {"convert(varchar(10), Stamp, 103)", {"05/01/2026", "10/12/2026", "07/03/2026", "21/11/2026"}},
      {"convert(varchar(11), Stamp, 106)", {"05 Jan 2026", "10 Dec 2026", "07 Mar 2026", "21 Nov 2026"}},
      {"convert(varchar(8), Stamp, 108)", {"00:00:00", "12:00:00", "09:04:05", "00:30:59"}},
      {"convert(varchar(10), Stamp, 110)", {"01-05-2026", "12-10-2026", "03-07-2026", "11-21-2026"}},
      {"convert(varchar(10), Stamp, 111)", {"2026/01/05", "2026/12/10", "2026/03/07", "2026/11/21"}},
      {"convert(char(8), Stamp, 112)", {"20260105", "20261210", "20260307", "20261121"}},
      {"convert(varchar(19), Stamp, 120)", {"2026-01-05 00:00:00", "2026-12-10 12:00:00", "2026-03-07 09:04:05", "2026-11-21 00:30:59"}},
      {"convert(varchar(7), Stamp, 120)", {"2026-01", "2026-12", "2026-03", "2026-11"}},
      {"convert(varchar(23), Stamp, 121)", {"2026-01-05 00:00:00.000", "2026-12-10 12:00:00.000", "2026-03-07 09:04:05.123", "2026-11-21 00:30:59.997"}},
      {"convert(varchar(max), Stamp, 121)", {"2026-01-05 00:00:00.000", "2026-12-10 12:00:00.000", "2026-03-07 09:04:05.123", "2026-11-21 00:30:59.997"}},
      {"convert(varchar(10), Stamp, 110 + 1)", {"2026/01/05", "2026/12/10", "2026/03/07", "2026/11/21"}},
  };
  for (const Style& s : styles) {
    // The loop runs to five for the Null row, while texts has only four entries. The test on m
    // keeps the index within the array and expects Null for M5.
    for (int m = 0; m < 5; ++m) {
      const QString code = QStringLiteral("M%1").arg(m + 1);
      expectScalar(QStringLiteral("select %1 from tbTestCharge where Code = '%2'").arg(QString::fromUtf8(s.convert), code),
                   m < 4 ? QVariant(QString::fromUtf8(s.texts[m])) : QVariant());
    }
  }
  // the server computes the styles the program prints by in the statement itself, not by a
  // procedural function called per row (which made a year's report many times slower)
  QStringList texts;
  db::Connection::WatchStatements([&](db::Connection&, const QString& engineSql, const QString&) { texts << engineSql; });
  expectScalar("select convert(varchar(10), Stamp, 111) as Day from tbTestCharge where Code = 'M3'", "2026/03/07");
  db::Connection::WatchStatements({});
  // An empty list would contain no call of the function either, so the check below would pass
  // without having looked at a statement.
  ASSERT_FALSE(texts.isEmpty());
  if (testsupport::OnServer()) {
    EXPECT_FALSE(texts.join(u'\n').contains(u"tsql_convert")) << texts.join(u'\n').toStdString();
  }
  refuse({"select convert(varchar(10), Stamp, 999) from tbTestCharge where Code = 'M3'",
          "999 is not a valid style number when converting from datetime to a character string."});
  // the text groups and sorts as itself: one year and the Null
  EXPECT_EQ(scalar("select count(*) from (select convert(varchar(4), Stamp, 120) as k from tbTestCharge "
                   "where Code like 'M%' group by convert(varchar(4), Stamp, 120)) x"),
            QVariant(qlonglong(2)));
  EXPECT_EQ(scalar("select top 1 convert(varchar(10), Stamp, 101) from tbTestCharge where Code like 'M%' and Stamp is not null "
                   "order by convert(varchar(10), Stamp, 101) desc"),
            QVariant("12/10/2026"));
}

// dateadd by every kind of part: months keep the day where the month has it, a fraction of a unit
// is dropped, the time units count in milliseconds.
TEST_F(ServerDates, DateAddCountsWholeUnitsOfItsPart) {
  // Adding months goes to the last day where the target month is shorter: 31 January plus one
  // month is 28 February, and a quarter is three months under the same rule. A fraction is cut
  // towards zero, so 1.9 days adds one day and -1.9 takes one away. Milliseconds are kept exactly:
  // .345 and 5 give .350. The range from 9 December up to, but not including, 11 December holds
  // only ABG.
  const Case cases[] = {
      {"select convert(varchar(23), dateadd(month, 1, '2026-01-31'), 121)", "2026-02-28 00:00:00.000"},
      {"select convert(varchar(23), dateadd(yy, -1, '2024-02-29'), 121)", "2023-02-28 00:00:00.000"},
      {"select convert(varchar(23), dateadd(quarter, 1, '2026-11-30'), 121)", "2027-02-28 00:00:00.000"},
      {"select convert(varchar(23), dateadd(wk, 2, '2026-12-10 07:20'), 121)", "2026-12-24 07:20:00.000"},
      {"select convert(varchar(23), dateadd(day, 1.9, '2026-12-10'), 121)", "2026-12-11 00:00:00.000"},
      {"select convert(varchar(23), dateadd(dd, -1.9, '2026-12-10'), 121)", "2026-12-09 00:00:00.000"},
      {"select convert(varchar(23), dateadd(second, 61, '2026-12-10 07:20:15'), 121)", "2026-12-10 07:21:16.000"},
      {"select convert(varchar(23), dateadd(ms, 5, '2026-12-10 07:20:15.345'), 121)", "2026-12-10 07:20:15.350"},
      {"select count(*) from tbTestCharge where Stamp < dateadd(day, 1, '2026-12-10') and Stamp >= dateadd(day, -1, '2026-12-10')",
       qlonglong(1)},
      {"select convert(varchar(3), 'ABCDE')", "ABC"},
      {"select isnull(convert(varchar(2), Name), 'X') from tbTestCharge where Code = 'ABG'", "BL"},
  };
  for (const Case& c : cases) check(c);
}

// datediff of two dates counts the boundaries of its part crossed between them, whatever the
// times of day, as a patient's age is worked out; a missing date gives Null.
TEST_F(ServerDates, DateDiffCountsTheBoundariesCrossed) {
  // Two minutes across New Year count as one year, and nearly twelve months within 2026 as none.
  // Months go by calendar month, so 15 November to 1 February is 3. The age query first counts
  // 2046 - 2026 = 20, then adds 20 years to Stamp; that gives 07:20:15 on the birthday, later than
  // midnight of the same date, so one is taken off and 19 remains.
  const Case cases[] = {
      {"select datediff(year, convert(datetime, '2025-12-31 23:59'), convert(datetime, '2026-01-01 00:01'))", qlonglong(1)},
      {"select datediff(yyyy, convert(datetime, '2026-01-01'), convert(datetime, '2026-12-31 23:00'))", qlonglong(0)},
      {"select datediff(yy, convert(datetime, '2026-06-01'), convert(datetime, '2024-07-01'))", qlonglong(-2)},
      {"select datediff(month, convert(datetime, '2026-01-31'), convert(datetime, '2026-02-01'))", qlonglong(1)},
      {"select datediff(mm, convert(datetime, '2025-11-15'), convert(datetime, '2026-02-01'))", qlonglong(3)},
      {"select datediff(m, convert(datetime, '2026-03-01'), convert(datetime, '2026-01-31'))", qlonglong(-2)},
      {"select datediff(day, convert(datetime, '2026-03-07 23:00'), convert(datetime, '2026-03-09 01:00'))", qlonglong(2)},
      {"select datediff(dd, convert(datetime, '2024-02-28'), convert(datetime, '2024-03-01'))", qlonglong(2)},
      {"select datediff(d, Stamp, convert(datetime, '2026-12-01')) from tbTestCharge where Code = 'ABG'", qlonglong(-9)},
      {"select datediff(year, Stamp, convert(datetime, '2027-01-01')) from tbTestCharge where Code = 'PEF'", QVariant()},
      // an age: one less before the birthday
      {"select datediff(year, Stamp, convert(datetime, '2046-12-10')) - case when dateadd(year, datediff(year, Stamp, "
       "convert(datetime, '2046-12-10')), Stamp) > convert(datetime, '2046-12-10') then 1 else 0 end from tbTestCharge where Code = 'ABG'",
       qlonglong(19)},
  };
  for (const Case& c : cases) check(c);
}

// In a zone that changes its clocks, 02:30 on 8 March does not exist and an hour repeats on 1
// November. The results must ignore that: 00:45 plus 90 minutes is 02:15, not 01:15, and midnight
// to four is 4 hours on both days, not 3 or 5. The last case compares two literals as dates, which
// is true for all three rows.
TEST_F(ServerDates, WallClockArithmeticAcrossDaylightSavingDays) {
  // 8 March and 1 November 2026 are the days the clocks change in much of North America
  const Case cases[] = {
      {"select dateadd(hour, 1, '2026-03-08 01:30')", QVariant(db::WallClock(QDate(2026, 3, 8), QTime(2, 30)))},
      {"select dateadd(day, 1, '2026-03-07 02:30')", QVariant(db::WallClock(QDate(2026, 3, 8), QTime(2, 30)))},
      {"select dateadd(minute, 90, '2026-11-01 00:45')", QVariant(db::WallClock(QDate(2026, 11, 1), QTime(2, 15)))},
      {"select datediff(hour, '2026-03-08 00:00', '2026-03-08 04:00')", qlonglong(4)},
      {"select datediff(hour, '2026-11-01 00:00', '2026-11-01 04:00')", qlonglong(4)},
      {"select datediff(day, '2026-03-07 23:00', '2026-03-09 01:00')", qlonglong(2)},
      {"select datediff(minute, '2026-03-08 01:59', '2026-03-08 03:01')", qlonglong(62)},
      {"select convert(varchar(19), dateadd(hour, 2, '2026-03-08 01:00'), 120)", "2026-03-08 03:00:00"},
      {"select count(*) from tbTestCharge where '2026-03-08 02:30' < '2026-03-08 03:00'", qlonglong(3)},
  };
  for (const Case& c : cases) check(c);
  // A time that the local clock skips is stored, read back, printed and searched for. If it passed
  // through local time on any of these ways, it could come out an hour off.
  conn->Execute("update tbTestCharge set Stamp = '3/8/2026 2:30:00 AM' where Code = 'PEF'");
  EXPECT_EQ(scalar("select Stamp from tbTestCharge where Code = 'PEF'"), QVariant(db::WallClock(QDate(2026, 3, 8), QTime(2, 30))));
  EXPECT_EQ(scalar("select convert(varchar(19), Stamp, 120) from tbTestCharge where Code = 'PEF'"), QVariant("2026-03-08 02:30:00"));
  EXPECT_EQ(scalar("select count(*) from tbTestCharge where Stamp = '2026-03-08 02:30'"), QVariant(qlonglong(1)));
}

}  // namespace

// A text a function returns groups and compares as the column it came from: a report that adds
// lines up by rtrim(code) must not split one code by the case it was typed in.
TEST_F(ServerDialect, ATrimmedTextGroupsAsTheServerDoes) {
  // One text loses its blank in rtrim and the other differs only in case, so the two must form a
  // single group. If the function's result were compared byte for byte, there would be two.
  EXPECT_EQ(scalar("select count(*) from (select rtrim(x) as x from (select 'abc ' as x union all select 'ABC') t "
                   "group by rtrim(x)) s"),
            QVariant(qlonglong(1)));
}

// A text goes into a table without the blanks it ends with on the server (the file keeps them and
// compares without them), whatever else the row holds; every other character stays.
TEST_F(ServerDialect, ATextLosesOnlyTheBlanksItEndsWith) {
  // A name of blanks only becomes an empty text on the server, not Null; Null appears only where
  // Null was given. Names that contain or end in quotes, commas and brackets must come back whole,
  // and a leading blank stays as well. T10 has its trailing blank in the code, not the name, to
  // show that each text column of the row is treated.
  const struct {
    const char *code, *name, *stored;  // stored: the name as the server keeps it (nullptr: Null)
  } cases[] = {
      {"T1", "PLAIN", "PLAIN"},         {"T2", "TWO  ", "TWO"},          {"T3", "A B", "A B"},
      {"T4", "   ", ""},                {"T5", "", ""},                  {"T6", "SAYS \"HI\" ", "SAYS \"HI\""},
      {"T7", "x \",y", "x \",y"},       {"T8", "(A) ", "(A)"},           {"T9", " LEAD", " LEAD"},
      {"T10 ", "CODE ENDS", "CODE ENDS"}, {"T11", "x \")", "x \")"},     {"T12", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A null pointer stands for a database Null and must be turned into db::Null here, so that it
    // stays apart from the empty text of T5.
    const db::SqlValue name = c.name ? db::SqlValue(c.name) : db::SqlValue(db::Null);
    conn->Execute(db::Sql(u"INSERT INTO tbTestCharge (Code, Name, Qty) VALUES (%1, %2, 1)", c.code, name));
    // The code is looked up as it was given, blank included for T10. The row is found on either
    // engine, because trailing blanks do not count in a comparison.
    const QVariant read = scalar(db::Sql(u"SELECT Name FROM tbTestCharge WHERE Code = %1", c.code));
    if (!c.name) EXPECT_TRUE(read.isNull());
    else EXPECT_EQ(read.toString(), QString::fromUtf8(testsupport::OnServer() ? c.stored : c.name));
  }
  // LIKE with no wildcard and the code as read back both show that the blank was removed when the
  // row was stored, and not merely skipped over in comparing.
  if (testsupport::OnServer()) {
    EXPECT_EQ(scalar("SELECT count(*) FROM tbTestCharge WHERE Code LIKE 'T10'"), QVariant(qlonglong(1)));
    EXPECT_EQ(scalar("SELECT Code FROM tbTestCharge WHERE Name = 'CODE ENDS'").toString(), "T10");
  }
}

// A log text keeps the blank it ends with, as the hospital's server keeps it: the activity log is
// read, added to and written back, and its entries end in "; ". Compared, the blanks do not count.
TEST_F(ServerDialect, ALogTextKeepsItsTrailingBlanksAndComparesWithoutThem) {
  conn->Execute("INSERT INTO Clinical_Area..tbUserLogs (DeptID, EmployeeCode, Remarks) VALUES ('PA', '1001', 'Open Form; ')");
  const QString read = scalar("SELECT Remarks FROM Clinical_Area..tbUserLogs WHERE DeptID = 'PA'").toString();
  EXPECT_EQ(read, "Open Form; ");
  // The new text is built from what was read, as a program adding to the log would do it. The
  // blank between the two entries is there only if the first read kept the one at the end.
  testsupport::OwnerConnection(*conn)->Execute(db::Sql(u"UPDATE Clinical_Area..tbUserLogs SET Remarks = %1 WHERE DeptID = 'PA'", read + "Click Save; "));
  EXPECT_EQ(scalar("SELECT Remarks FROM Clinical_Area..tbUserLogs").toString(), "Open Form; Click Save; ");
  // The stored text ends in one blank, and the literals end in none, in three or in one. Each
  // condition must find the row, whatever the case, with the column on either side of the equals
  // sign, and with LIKE.
  for (const char* condition : {"Remarks = 'Open Form; Click Save;'", "Remarks = 'open form; click save;   '",
                                "'Open Form; Click Save; ' = Remarks", "Remarks LIKE 'Open Form; Click Save;'"}) {
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE %1").arg(QLatin1String(condition))),
              QVariant(qlonglong(1))) << condition;
  }
  // Unequal has to follow the same rule as equal, or a row could match both conditions at once.
  EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks <> 'Open Form; Click Save;'"), QVariant(qlonglong(0)));
}

// STRING_AGG joins in the order its WITHIN GROUP names, on both engines: a list the program shows
// must not follow whatever order the rows were read in.
TEST_F(ServerDialect, StringAggJoinsInTheOrderAskedFor) {
  // Price sorts as a number, so 0.10 and 0.20 come before 10.00. NEB has no Initial, so its joined
  // text is Null and is left out together with its separator. Nulls sort first, which puts NEB and
  // PEF before ABG by Stamp, with Code settling the tie. No rows give Null, not an empty text. The
  // last query makes two groups, "PEF+ABG" and "NEB", and the descending order puts the expected
  // one first.
  const Case cases[] = {
      {"SELECT STRING_AGG(Code, ', ') WITHIN GROUP (ORDER BY Code) FROM tbTestCharge", "ABG, NEB, PEF"},
      {"SELECT STRING_AGG(Code, ', ') WITHIN GROUP (ORDER BY Qty DESC, Code) FROM tbTestCharge", "PEF, ABG, NEB"},
      {"SELECT STRING_AGG(Code, ';') WITHIN GROUP (ORDER BY Price) FROM tbTestCharge", "PEF;NEB;ABG"},
      {"SELECT STRING_AGG(Code + ':' + Initial, '/') WITHIN GROUP (ORDER BY Code DESC) FROM tbTestCharge", "PEF:P/ABG:A"},
      {"SELECT STRING_AGG(Qty, '') WITHIN GROUP (ORDER BY Qty) FROM tbTestCharge", "234"},
      {"SELECT STRING_AGG(Code, ',') WITHIN GROUP (ORDER BY Stamp, Code) FROM tbTestCharge", "NEB,PEF,ABG"},
      {"SELECT STRING_AGG(Code, ',') FROM tbTestCharge WHERE Code = 'abg'", "ABG"},
      {"SELECT STRING_AGG(Code, ',') WITHIN GROUP (ORDER BY Code) FROM tbTestCharge WHERE Code = 'none'", QVariant()},
      {"SELECT STRING_AGG(Code, '+') WITHIN GROUP (ORDER BY Code DESC) AS Codes FROM tbTestCharge "
       "GROUP BY CASE WHEN Qty > 2 THEN 1 ELSE 0 END ORDER BY Codes DESC",
       "PEF+ABG"},
  };
  for (const Case& c : cases) check(c);
  // the joined text compares as the server compares texts
  EXPECT_EQ(scalar("SELECT count(*) FROM tbTestCharge WHERE Code = 'ABG' AND "
                   "(SELECT STRING_AGG(Code, ',') WITHIN GROUP (ORDER BY Code) FROM tbTestCharge) = 'abg,neb,pef'"),
            QVariant(qlonglong(1)));
}
