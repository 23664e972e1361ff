// The statement builder: every value goes in once, as what it is, and comes back out of the
// database unchanged; nothing a user types is read as a placeholder or as statement text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>


#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "support/db_fixture.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

// Checks the text that db::Sql builds from a template and its values, and sends statements to the
// database to see what is stored and read back. Some tests compare the built text alone; others
// insert into one scratch table, declared here, through the fixture's connection and read the rows
// again. The tests reuse the same low Ids and one expects the table to be empty, so rows left over
// from another test would break them.
KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbTestValues (
    Id int NOT NULL, Txt varchar(300), Other varchar(300), Num float, Amt money, Stamp datetime))");
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestValues", "UPDATE");

// Texts a careless or hostile user types: placeholders, wildcards, quotes, a comment, accents,
// control characters, a long text.
const QString kHostile[] = {
    QStringLiteral("%1"),
    QStringLiteral("%2%10"),
    QStringLiteral("ABG %11 X"),
    QStringLiteral("SAT 98%10"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("[A]"),
    QStringLiteral("'"),
    QStringLiteral("''"),
    QStringLiteral("O'BRIEN"),
    QStringLiteral("\\"),
    QStringLiteral("Ñ PEÑA"),
    QStringLiteral("x' OR '1'='1"),
    QStringLiteral("-- not a comment"),
    QStringLiteral("a\tb\nc\rd\x01" "e\x02" "f\x7f"),
    QString(250, QLatin1Char('W')),
    QString(),
};

class StatementBuilder : public DbTest {};

TEST_F(StatementBuilder, EveryTextComesBackAsTyped) {
  int id = 0;
  for (const QString& text : kHostile) {
    SCOPED_TRACE(text.toStdString());
    ++id;
    // Two texts in one statement: the second must not see the first's placeholders, nor the
    // first the second's.
    conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbTestValues (Id, Txt, Other) VALUES (%1, %2, %3)", id, text, text + QStringLiteral("%1")));
    // The text serves as search value and as expected result. The null QString at the end of the
    // list is written as '' and so still matches its row; written as NULL it would match nothing
    // and Eof would be true.
    db::Recordset rs = conn->Execute(db::Sql(u"SELECT Txt, Other FROM Clinical_Area..tbTestValues WHERE Id = %1 AND Txt = %2", id, text));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["Txt"].Text(), text);
    EXPECT_EQ(rs["Other"].Text(), text + QStringLiteral("%1"));
  }
}

TEST_F(StatementBuilder, PlaceholdersAreFilledOnceFromTheTextOfTheStatementAlone) {
  // The first value is itself "%2". Filling placeholders one after another over the growing text
  // would put 'x' inside it.
  EXPECT_EQ(db::Sql(u"A %1 B %2", "%2", "x").text(), QStringLiteral("A '%2' B 'x'"));
  // Two-digit placeholders must be read whole: taking %10 as %1 followed by a 0 would give 10
  // instead of the tenth value, '%1'.
  EXPECT_EQ(db::Sql(u"%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11", 1, 2, 3, 4, 5, 6, 7, 8, 9, "%1", 11).text(),
            QStringLiteral("1,2,3,4,5,6,7,8,9,'%1',11"));
  // A percent sign with no digit after it is plain text and uses up no value.
  EXPECT_EQ(db::Sql(u"LIKE 'STAT%' AND x = %1", "a").text(), QStringLiteral("LIKE 'STAT%' AND x = 'a'"));
  EXPECT_EQ(db::Sql(u"x = %1 OR y = %1", "O'NEIL").text(), QStringLiteral("x = 'O''NEIL' OR y = 'O''NEIL'"));
  EXPECT_THROW(db::Sql(u"x = %2", "a"), db::DbError) << "a placeholder without its value";
}

TEST_F(StatementBuilder, ValuesAreWrittenAsWhatTheyAre) {
  struct Case {
    db::SqlValue value;
    const char* text;
  };
  // Emptiness depends on the type: a null QString becomes '', while a null char pointer, a null
  // QDateTime and TextOrNull of an empty string become NULL. SqlText goes in without quotes, which
  // is why getdate() stays a call.
  const Case cases[] = {
      {QString(), "''"},
      {"Y", "'Y'"},
      {static_cast<const char*>(nullptr), "NULL"},
      {db::Null, "NULL"},
      {db::TextOrNull(QString()), "NULL"},
      {db::TextOrNull("A"), "'A'"},
      {42, "42"},
      {qlonglong(-7), "-7"},
      {1.5, "1.5"},
      {db::SqlValue::Fixed(2.0, 2), "2.00"},
      {db::Currency::fromText("1234.5"), "1234.5000"},
      {QDateTime(), "NULL"},
      {QDate(2026, 12, 10), "'2026-12-10 00:00:00.000'"},
      {db::SqlText(u"getdate()"), "getdate()"},
      {db::StartsWith("DELA"), "'DELA%'"},
  };
  for (const Case& c : cases) EXPECT_EQ(db::Sql(u"%1", c.value).text(), QLatin1String(c.text));
  // A negative number after a minus stays a number, never the start of a comment.
  EXPECT_EQ(db::Sql(u"SELECT 10 -%1", -5).text(), QStringLiteral("SELECT 10 - -5"));
  // Run as 10 - -5 this gives 15; with the two minus signs touching, the rest of the line would be
  // a comment and the result 10.
  expectScalar(db::Sql(u"SELECT 10 -%1 AS v", -5), 15);
}

TEST_F(StatementBuilder, ANumberThatIsNotFiniteIsRefusedBeforeAnyStatementExists) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    try {
      db::Sql(u"INSERT INTO Clinical_Area..tbTestValues (Id, Num) VALUES (1, %1)", bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const db::DbError& e) {
      EXPECT_TRUE(e.message.contains(QStringLiteral("cannot be saved"))) << e.message.toStdString();
    }
    // Fixed refuses the number by itself, with no statement involved.
    EXPECT_THROW(db::SqlValue::Fixed(bad, 2), db::DbError);
  }
  expectScalar("SELECT count(*) FROM Clinical_Area..tbTestValues", 0);
}

TEST_F(StatementBuilder, NumbersMoneyAndDatesComeBackExactly) {
  const QDateTime at(QDate(2026, 12, 10), QTime(7, 20, 15), Qt::UTC);
  conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbTestValues (Id, Num, Amt, Stamp) VALUES (%1, %2, %3, %4)", 1, 0.1,
                        db::Currency::fromText("99999.9999"), at));
  db::Recordset rs = conn->Execute("SELECT Num, Amt, Stamp FROM Clinical_Area..tbTestValues WHERE Id = 1");
  EXPECT_DOUBLE_EQ(rs["Num"].Value().toDouble(), 0.1);
  // Compared as Currency, so that all four decimals count and no rounding of a double can hide a
  // difference.
  EXPECT_EQ(db::Currency::fromVariant(rs["Amt"].Value()), db::Currency::fromText("99999.9999"));
  EXPECT_EQ(rs["Stamp"].Value().toDateTime(), at);
}

TEST_F(StatementBuilder, AConditionAssembledAtRunTimeGoesInAsStatementText) {
  conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbTestValues (Id, Txt) VALUES (1, %1), (2, %2)", "A%1", "B"));
  db::SqlText where(u"Id > 0");
  where += db::Sql(u" AND Txt = %1", "A%1");
  // The condition is now Id > 0 AND Txt = 'A%1'. It goes in unquoted, and the %1 inside its
  // literal is not filled again, so only row 1 matches.
  expectScalar(db::Sql(u"SELECT count(*) FROM Clinical_Area..tbTestValues WHERE %1", where), 1);
  db::SqlAssignments sets;
  sets.add(QStringLiteral("Txt"), "%2'");
  sets.add(QStringLiteral("Other"), db::Null);
  // The assigned value contains %2 while this template has a %2 of its own, for the Id; only the
  // template's is replaced by 2.
  conn->Execute(db::Sql(u"UPDATE Clinical_Area..tbTestValues SET %1 WHERE Id = %2", sets.text(), 2));
  expectScalar("SELECT Txt FROM Clinical_Area..tbTestValues WHERE Id = 2", QStringLiteral("%2'"));
  const std::vector<db::SqlValue> row{3, "x%1", db::Null};
  // One placeholder takes the whole row: the joined values supply all three columns, in the order
  // of the vector.
  conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbTestValues (Id, Txt, Other) VALUES (%1)", db::SqlJoin(row)));
  expectScalar("SELECT Txt FROM Clinical_Area..tbTestValues WHERE Id = 3", QStringLiteral("x%1"));
  EXPECT_EQ(db::CallText(QStringLiteral("DB..proc"), {"%1", "O'N"}).text(), QStringLiteral("DB..proc '%1','O''N'"));
}

}  // namespace
