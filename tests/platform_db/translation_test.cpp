// Statements in the hospital server's dialect, run on the embedded engine: each feature with the
// statement the program sends and what it must do.
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

// Echoes its arguments as one row: the column "n" holds their count, "a0".. their values, and
// "t0".. their types ("null", "text", "number").
db::Recordset echoArgs(db::Connection&, const db::Args& a) {
  // Names and values grow in step, since each column is paired with the value at the same
  // position. Arguments 'a','b' give the columns n, a0, t0, a1, t1 over the values 2, a, text, b,
  // text.
  QStringList names{"n"};
  // The braces make a one-element list holding the count; parentheses would make that many null
  // values instead.
  std::vector<QVariant> row{a.size()};
  for (int i = 0; i < a.size(); ++i) {
    names << QStringLiteral("a%1").arg(i) << QStringLiteral("t%1").arg(i);
    row.push_back(a.at(i));
    // Null is tested first, before the type is looked at. Whatever is neither null nor a QString
    // counts as "number", so the integer 0 and the double -2.5 report the same.
    row.push_back(a.isNull(i) ? "null" : (a.at(i).typeId() == QMetaType::QString ? "text" : "number"));
  }
  return db::Recordset::FromRows(names, {row});
}
KAVDELL_PROCEDURE("Clinical_Area", "spTest_Echo", echoArgs);
// Shares its name with the procedure above but answers with a fixed text, so a call sent to the
// wrong database shows up in the result.
KAVDELL_PROCEDURE("PATIENT_DATA", "spTest_Echo", [](db::Connection&, const db::Args&) {
  return db::Recordset::FromRows({"db"}, {{QVariant("PATIENT_DATA")}});
});
// Returns rows of one table, which the caller may update.
KAVDELL_PROCEDURE("Clinical_Area", "spTest_Rows", [](db::Connection& c, const db::Args& a) {
  // Selects plain columns of a single table, which lets the caller change fields and call Update()
  // on the rows it gets back. Quote() doubles apostrophes before the text joins the statement.
  return c.Execute("SELECT * FROM Clinical_Area..tbTestItem WHERE Code = " + db::Quote(a.text(0)));
});
// Writes a row, then fails: nothing it wrote may stay.
KAVDELL_PROCEDURE("Clinical_Area", "spTest_WriteThenFail", [](db::Connection& c, const db::Args&) -> db::Recordset {
  // The insert has to come before the throw: with no row written there would be nothing to roll
  // back, and the test of this procedure would prove nothing.
  c.Execute("INSERT INTO Clinical_Area..tbTestItem (Code, Name) VALUES ('FAIL', 'half')");
  throw db::DbError("the procedure failed");
});
// A null argument gives a null result rather than "!". The added mark sets the answer apart from
// plain upper-casing: 'abg' becomes ABG!.
KAVDELL_FUNCTION("Clinical_Area", "fn_TestUpper", 1, [](db::Connection&, const db::Args& a) -> QVariant {
  return a.isNull(0) ? QVariant() : QVariant(a.text(0).toUpper() + "!");
});
// One column for each kind of value the tests read back: text, whole number, money, bit and date.
// No column is declared NOT NULL, and tests that insert a Code alone depend on that.
KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbTestItem (
    Code varchar(10), Name varchar(40), OnHand int, Price money, Active bit, Stamp datetime))");
// Same table name as above, in another database and with fewer columns. A statement resolved to
// the wrong database therefore finds other rows.
KAVDELL_SCHEMA(R"(CREATE TABLE Patient_Data..tbTestItem (Code varchar(10), Name varchar(40)))");
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestItem", "UPDATE, DELETE");

// Gives each test two rows in Clinical_Area and one in Patient_Data. The row counts expected below
// (2 rows, 1 after a delete) hold only while these are the starting contents, so another row here
// means going through those counts.
class Translation : public DbTest {
 protected:
  void SetUp() override {
    // Must run first, because the inserts below already use conn.
    DbTest::SetUp();
    // The row with every column filled. Its Stamp is sent month first with a 12-hour time, the
    // other row's year first without a time.
    conn->Execute("INSERT INTO Clinical_Area..tbTestItem (Code, Name, OnHand, Price, Active, Stamp) VALUES "
                  "('ABG', 'Arterial blood gas', 5, 850.5, 1, '12/10/2026 7:20:15 AM')");
    // OnHand is Null here for the isnull and Null arithmetic cases, and a Stamp without a time
    // must read back as midnight.
    conn->Execute("INSERT INTO Clinical_Area..tbTestItem (Code, Name, OnHand, Price, Active, Stamp) VALUES "
                  "('PEF', 'Peak flow', NULL, 300, 0, '2026/11/02')");
    // This Code matches no row in Clinical_Area, so the outer join further down finds no partner
    // for ABG.
    conn->Execute("INSERT INTO PATIENT_DATA..tbTestItem (Code, Name) VALUES ('OTHER', 'in patient data')");
  }
};

struct Case {
  const char* statement;
  // A default QVariant() stands for an expected Null.
  QVariant expected;  // first column of the first row
  // A function the program registers in C++ answers on the embedded engine only; the server
  // has the hospital's own functions as SQL.
  bool embeddedOnly = false;
};

TEST_F(Translation, TableOfStatementFeatures) {
  // Has to be set before the cases run: they compare getdate() with this exact moment and expect
  // weekday 1 from it.
  clk::setServerNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0)));  // a Sunday
  // Some results worked out: 10 - 2 + 3 is 11 only when grouped from the left, as grouping from
  // the right gives 5. Max over no rows is Null, and Null + 1 stays Null. The between case keeps
  // PEF (2 November) and drops ABG (10 December). Whole numbers are expected as qlonglong.
  const Case cases[] = {
      // database-qualified names in any case and both forms; unqualified names in the default database
      {"select Name from Clinical_Area..tbTestItem where Code = 'ABG'", "Arterial blood gas"},
      {"select Name from CLINICAL_AREA..TBTESTITEM where Code = 'ABG'", "Arterial blood gas"},
      {"select Name from clinical_area.dbo.tbTestItem where Code = 'ABG'", "Arterial blood gas"},
      {"select Name from patient_data..tbTestItem", "in patient data"},
      {"select Name from tbTestItem where Code = 'PEF'", "Peak flow"},
      {"select tbTestItem.Name from tbTestItem where tbTestItem.Code = 'PEF'", "Peak flow"},
      {"select Clinical_Area..tbTestItem.Name from Clinical_Area..tbTestItem where Code = 'PEF'", "Peak flow"},
      // scalar function with a blank before "(" and two blanks before AS
      {"select Clinical_Area.dbo.fn_TestUpper ('abg')  as R", "ABG!", true},
      {"select Clinical_Area.dbo.fn_TestUpper(Code) R from Clinical_Area..tbTestItem where Code='PEF'", "PEF!", true},
      // isnull in any case, with an alias glued to the parenthesis
      {"select isnull(OnHand,0)Onhand from Clinical_Area..tbTestItem where Code = 'PEF'", qlonglong(0)},
      {"select ISNULL(OnHand, 0) AS OnHand from Clinical_Area..tbTestItem where Code = 'ABG'", qlonglong(5)},
      // getdate() alone, and *, expression
      {"select GETDATE() AS Tdate", QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0))},
      {"Select *,getdate() as ServerDate from Clinical_Area..tbTestItem where Code='ABG'", "ABG"},
      // isnumeric as an unnamed column
      {"Select Isnumeric(Code) from Clinical_Area..tbTestItem where Code='ABG'", qlonglong(0)},
      {"select isnumeric('12.50')", qlonglong(1)},
      // Sunday is day 1 of the week
      {"select datepart(weekday, GETDATE()) as wd", qlonglong(1)},
      // top N
      {"Select top 1 Code from Clinical_Area..tbTestItem order by Code desc", "PEF"},
      // bracketed names, aliases without AS
      {"select Count(*) [RecCount] from Clinical_Area..tbTestItem", qlonglong(2)},
      {"select [Name] from [tbTestItem] where [Code] = 'ABG'", "Arterial blood gas"},
      {"select x.Name from Clinical_Area..tbTestItem x where x.Code = 'PEF'", "Peak flow"},
      // trailing semicolon
      {"select Code from Clinical_Area..tbTestItem where OnHand is null;", "PEF"},
      // + joins texts, adds numbers, and spreads Null
      {"select Code + ', ' + Name as Label from Clinical_Area..tbTestItem where Code = 'ABG'", "ABG, Arterial blood gas"},
      {"select OnHand + 1 + 2 from Clinical_Area..tbTestItem where Code = 'ABG'", qlonglong(8)},
      {"select isnull(Name,'') + ' (' + Code + ')' from Clinical_Area..tbTestItem where Code = 'PEF'", "Peak flow (PEF)"},
      {"select OnHand + 1 from Clinical_Area..tbTestItem where Code = 'PEF'", QVariant()},
      {"select Max(OnHand) + 1  as Seq from Clinical_Area..tbTestItem where Code = 'NONE'", QVariant()},
      {"select 10 - 2 + 3", qlonglong(11)},
      // Case When
      {"Select Case When Isnull(OnHand,0) <> 0 Then 'Y' Else 'N' End As HasStock from tbTestItem where Code='PEF'", "N"},
      // texts compare ignoring case and trailing blanks
      {"select Name from Clinical_Area..tbTestItem where Code = 'abg   '", "Arterial blood gas"},
      {"select count(*) from Clinical_Area..tbTestItem where Code <> 'pef'", qlonglong(1)},
      // bit columns read as Boolean, money as a number
      {"select Active from tbTestItem where Code = 'ABG'", true},
      {"select Price from tbTestItem where Code = 'ABG'", 850.5},
      // dates sent in any of the callers' forms are stored as dates and compare as dates
      {"select Stamp from tbTestItem where Code = 'PEF'", QDateTime(QDate(2026, 11, 2), QTime(0, 0))},
      {"select Code from tbTestItem where Stamp >= '12/01/2026'", "ABG"},
      {"select Code from tbTestItem where Stamp between '2026/11/01' and '11/30/2026 11:59:59 PM'", "PEF"},
      // a quoted number compares with a number column
      {"select Code from tbTestItem where OnHand = '5'", "ABG"},
      // LIKE inside parentheses, either side of OR, and negated
      {"select count(*) from tbTestItem where (Code like 'a%' or Name like 'peak%')", qlonglong(2)},
      {"select count(*) from tbTestItem where (Name not like '%GAS' and Code like '_E_')", qlonglong(1)},
  };
  // Cases marked embeddedOnly are skipped on the server; the rest must give the same value on both
  // engines.
  for (const Case& c : cases)
    if (!(c.embeddedOnly && testsupport::OnServer())) expectScalar(c.statement, c.expected);
}

TEST_F(Translation, DeleteWithoutFromAndUpdate) {
  // Database name and code are both in another case than stored, yet exactly one row must change.
  conn->Execute("UPDATE CLINICAL_AREA..tbTestItem SET Name = 'PEFR' WHERE Code = 'pef'");
  EXPECT_EQ(conn->RecordsAffected(), 1);
  EXPECT_EQ(scalar("select Name from tbTestItem where Code = 'PEF'"), QVariant("PEFR"));
  // T-SQL allows DELETE without FROM. With a condition it takes one of the two rows; the next
  // delete, without one, empties the table.
  conn->Execute("DELETE Clinical_Area..tbTestItem where Code = 'ABG'");
  EXPECT_EQ(scalar("select count(*) from tbTestItem"), QVariant(qlonglong(1)));
  conn->Execute("DELETE CLINICAL_AREA..tbTestItem");
  EXPECT_EQ(scalar("select count(*) from tbTestItem"), QVariant(qlonglong(0)));
  // The table of the same name in the other database must keep its row.
  EXPECT_EQ(scalar("select count(*) from Patient_Data..tbTestItem"), QVariant(qlonglong(1)));
}

TEST_F(Translation, ProcedureCalls) {
  // values and types run in parallel: the loop below indexes both with one counter, so a new entry
  // needs as many types as values.
  struct Call {
    const char* text;
    // Checked on its own because a call without arguments has empty lists, and the loop over them
    // would then check nothing.
    int count;
    QVariantList values;
    QStringList types;
  };
  // Covers a bare word (PA arrives as text), doubled apostrophes (it''s arrives as it's), NULL in
  // either case, keywords inside quotes, and blanks around commas. '0' stays text while 0 is a
  // number.
  const Call calls[] = {
      {"Clinical_Area..spTest_Echo '1','E01', 'LogIn:', '12/10/2026 7:20:15 AM', ''", 5,
       {"1", "E01", "LogIn:", "12/10/2026 7:20:15 AM", ""}, {"text", "text", "text", "text", "text"}},
      {"CLINICAL_AREA..SPTEST_ECHO", 0, {}, {}},
      {"Clinical_area..sptest_echo ", 0, {}, {}},
      {"spTest_Echo '0','##'", 2, {"0", "##"}, {"text", "text"}},
      {"clinical_area.dbo.spTest_Echo 'a' ,  'b'", 2, {"a", "b"}, {"text", "text"}},
      {"Clinical_Area..spTest_Echo 'D''ANGELO', 'it''s'", 2, {"D'ANGELO", "it's"}, {"text", "text"}},
      {"Clinical_Area..spTest_Echo '0','0','0',0,'','', -2.5", 7, {"0", "0", "0", qlonglong(0), "", "", -2.5},
       {"text", "text", "text", "number", "text", "text", "number"}},
      {"Clinical_Area..spTest_Echo NULL, 'x', null", 3, {QVariant(), "x", QVariant()}, {"null", "text", "null"}},
      {"Clinical_Area..spTest_Echo 'from','to',PA,'user'", 4, {"from", "to", "PA", "user"}, {"text", "text", "text", "text"}},
      {"EXEC Clinical_Area..spTest_Echo 'x'", 1, {"x"}, {"text"}},
  };
  for (const Call& c : calls) {
    // The calls share the same checking lines, so a failure message needs the statement to show
    // which call it belongs to.
    SCOPED_TRACE(c.text);
    db::Recordset rs = conn->Execute(c.text);
    // Stops the test here, since reading a field with no current row throws.
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["n"].Value().toInt(), c.count);
    for (int i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(rs[QStringLiteral("a%1").arg(i)].Value(), c.values[i]) << i;
      EXPECT_EQ(rs[QStringLiteral("t%1").arg(i)].Value().toString(), c.types[i]) << i;
    }
  }
  // the database prefix selects the procedure
  EXPECT_EQ(scalar("patient_data..spTest_Echo 'x'"), QVariant("PATIENT_DATA"));
}

TEST_F(Translation, FailuresNameTheStatementAndRunNothing) {
  // Each entry must raise a DbError whose message holds the statement. The last one pairs a valid
  // update with a select from an unknown database, and the check after the loop shows that the
  // update had no effect.
  const char* bad[] = {
      "Clinical_Area..spNo_Such_Procedure 'x'",
      "Clinical_Area..spTest_Echo 'a' 'b'",          // arguments without a comma
      "Clinical_Area..spTest_Echo 'a',",             // a missing argument
      "select * from NoSuchDb..tbTestItem",
      "select * from Clinical_Area..tbNoSuchTable",
      "select @x",                                    // variables
      "select * from #temp",
      "declare @x int",
      "select top 10 percent * from tbTestItem",
      "select 'unclosed from tbTestItem",
      "update tbTestItem set Name = 'x' where Code = 'ABG'; select * from nowhere..x",
  };
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    try {
      conn->Execute(s);
      // Reached only when Execute returned normally. It records a failure without ending the test,
      // so the remaining statements are still tried.
      ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
      // The message must hold the statement character for character, so that an error can be
      // traced to the text that caused it.
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(s)) << e.what();
    }
  }
  // the batch with a bad second statement was refused before its first statement ran
  EXPECT_EQ(scalar("select Name from tbTestItem where Code = 'ABG'"), QVariant("Arterial blood gas"));
}

TEST_F(Translation, ApostropheRoundTrip) {
  const QString name = "D'ANGELO";
  EXPECT_EQ(db::Quote(name), "'D''ANGELO'");
  conn->Execute("INSERT INTO tbTestItem (Code, Name) VALUES ('X1', " + db::Quote(name) + ")");
  // Quoted on the way in and again in the condition, the name comes back with a single apostrophe.
  EXPECT_EQ(scalar("select Name from tbTestItem where Name = " + db::Quote(name)), QVariant(name));
  // Other case and a trailing blank still find the row, so quoting leaves the comparison rules for
  // texts as they are.
  EXPECT_EQ(scalar("select Code from tbTestItem where Name = " + db::Quote("d'angelo ")), QVariant("X1"));
}

TEST_F(Translation, UpdatableRowsFromSelectAndFromProcedure) {
  db::Recordset rs = conn->Execute("SELECT * FROM tbTestItem WHERE Code = 'ABG'");
  // Fatal on failure, because the assignments and the Update() below need an updatable recordset.
  ASSERT_TRUE(rs.IsUpdatable());
  rs["OnHand"] = 4;
  rs["Stamp"] = QDateTime(QDate(2026, 12, 11), QTime(8, 0));
  // Writes both changed fields at once. The checks that follow use new selects, so they read the
  // table and not the values held in rs.
  rs.Update();
  EXPECT_EQ(scalar("select OnHand from tbTestItem where Code = 'ABG'"), QVariant(qlonglong(4)));
  EXPECT_EQ(scalar("select Stamp from tbTestItem where Code = 'ABG'"), QVariant(QDateTime(QDate(2026, 12, 11), QTime(8, 0))));

  // Rows handed back by a procedure must keep their tie to the table, so Update() works on them as
  // on a direct select.
  db::Recordset fromProc = conn->Execute("Clinical_Area..spTest_Rows 'PEF'");
  ASSERT_FALSE(fromProc.Eof());
  fromProc["Name"] = "Peak expiratory flow";
  fromProc.Update();
  EXPECT_EQ(scalar("select Name from tbTestItem where Code = 'PEF'"), QVariant("Peak expiratory flow"));

  // A count belongs to no single row, and the join below draws on two sources, so neither offers a
  // row to write back to.
  db::Recordset computed = conn->Execute("select count(*) as n from tbTestItem");
  EXPECT_FALSE(computed.IsUpdatable());
  db::Recordset joined = conn->Execute("select a.Code from tbTestItem a inner join tbTestItem b on a.Code = b.Code");
  EXPECT_FALSE(joined.IsUpdatable());
}

TEST_F(Translation, RecordsetNavigationAndMissingRows) {
  // The order by is needed: the steps below expect ABG first and PEF second.
  db::Recordset rs = conn->Execute("select Code, Name from tbTestItem order by Code");
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.Fields(0).Text(), "ABG");
  // Columns are found by position or by name, and names ignore case.
  EXPECT_EQ(rs.Fields("NAME").Text(), "Arterial blood gas");
  rs.MoveNext();
  EXPECT_EQ(rs["code"].Text(), "PEF");
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_THROW(rs["Code"].Value(), db::DbError);  // reading past the last row is an error, never a value
  // Here the lookup itself throws, without a call to Value().
  EXPECT_THROW(rs["NoSuchColumn"], db::DbError);

  // A query that finds no rows is still open, with a count of 0. A statement that returns no rows
  // at all, such as the update below, gives a recordset that is not open.
  db::Recordset none = conn->Execute("select Code from tbTestItem where Code = 'NONE'");
  EXPECT_TRUE(none.IsOpen());
  EXPECT_TRUE(none.Eof());
  EXPECT_EQ(none.RecordCount(), 0);
  EXPECT_FALSE(conn->Execute("update tbTestItem set Name = Name").IsOpen());
}

TEST_F(Translation, TransactionsRollBackEveryRow) {
  conn->BeginTrans();
  conn->Execute("INSERT INTO tbTestItem (Code) VALUES ('T1')");
  // A second BeginTrans nests inside the first, so each needs its own commit or rollback.
  conn->BeginTrans();
  conn->Execute("INSERT INTO tbTestItem (Code) VALUES ('T2')");
  conn->RollbackTrans();  // inner only
  // Only T2 is gone. T1 belongs to the outer transaction and disappears with the next rollback.
  EXPECT_EQ(scalar("select count(*) from tbTestItem where Code like 'T%'"), QVariant(qlonglong(1)));
  conn->RollbackTrans();
  EXPECT_EQ(scalar("select count(*) from tbTestItem where Code like 'T%'"), QVariant(qlonglong(0)));
  // Both levels are closed by now, and a commit without an open transaction is an error.
  EXPECT_THROW(conn->CommitTrans(), db::DbError);

  conn->BeginTrans();
  conn->Execute("INSERT INTO tbTestItem (Code) VALUES ('T3')");
  conn->CommitTrans();
  // The check needs another connection, since the one that inserted T3 would see its own row even
  // before the commit.
  auto other = secondConnection();
  db::Recordset seen = other->Execute("select count(*) from tbTestItem where Code = 'T3'");
  EXPECT_EQ(seen.Fields(0).Value().toInt(), 1);
}

TEST_F(Translation, FailingProcedureLeavesNothingBehind) {
  // No transaction is open here, so the row written before the throw must be undone by the call
  // itself.
  EXPECT_THROW(conn->Execute("Clinical_Area..spTest_WriteThenFail"), db::DbError);
  EXPECT_EQ(scalar("select count(*) from tbTestItem where Code = 'FAIL'"), QVariant(qlonglong(0)));
  // inside the caller's transaction, the caller's own rows survive the procedure's failure
  conn->BeginTrans();
  conn->Execute("INSERT INTO tbTestItem (Code) VALUES ('MINE')");
  // The failure undoes only the procedure's own insert and leaves the caller's transaction open,
  // so the commit below still works and the final count is 1: MINE without FAIL.
  EXPECT_THROW(conn->Execute("Clinical_Area..spTest_WriteThenFail"), db::DbError);
  conn->CommitTrans();
  EXPECT_EQ(scalar("select count(*) from tbTestItem where Code in ('MINE', 'FAIL')"), QVariant(qlonglong(1)));
}

TEST_F(Translation, DefaultDatabaseDecidesUnqualifiedNames) {
  // Given in lower case, the name is reported back in upper case, in the connection string too.
  conn->setDefaultDatabase("patient_data");
  EXPECT_EQ(scalar("select Name from tbTestItem"), QVariant("in patient data"));
  EXPECT_EQ(conn->DefaultDatabase(), "PATIENT_DATA");
  EXPECT_TRUE(conn->ConnectionString().contains("Initial Catalog=PATIENT_DATA"));
  // The connection string must be complete enough to open the same data source again.
  auto again = db::Connection::Open(conn->ConnectionString());
  EXPECT_EQ(again->DataSource(), path());
  // An unknown name is refused at once, not at the next statement.
  EXPECT_THROW(conn->setDefaultDatabase("NoSuchDb"), db::DbError);
}

TEST(Currency, ExactSums) {
  db::Currency total;
  // Binary doubles would end at 0.9999999999999999 here, so the comparison below needs exact
  // decimal sums.
  for (int i = 0; i < 10; ++i) total += db::Currency::fromText("0.10");
  EXPECT_EQ(total, db::Currency::fromText("1.00"));
  // Halves round away from zero: 1234.565 gives 1234.57, where rounding to even would give
  // 1234.56, and -0.005 gives -0.01. The thousands comma is accepted on input and absent from the
  // output.
  EXPECT_EQ(db::Currency::fromText("1,234.565").round(2).toString(), "1234.57");
  EXPECT_EQ(db::Currency::fromText("-0.005").round(2).toString(), "-0.01");
  EXPECT_EQ(db::Currency::fromDouble(850.5).toString(), "850.50");
}

}  // namespace

namespace {

TEST_F(Translation, StatementsAsTheFormsWriteThem) {
  clk::setServerNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
  // There is no blank before either parenthesis, and getdate() is stored as the moment set above.
  conn->Execute("Insert Into Clinical_Area..tbTestItem(Code, Name, Stamp) Values('NEB', 'Nebulization', getdate())");
  EXPECT_EQ(scalar("select Stamp from tbTestItem where Code = 'NEB'"), QVariant(QDateTime(QDate(2026, 12, 12), QTime(10, 0))));
  EXPECT_EQ(scalar("  select getdate() as [server date]"), QVariant(QDateTime(QDate(2026, 12, 12), QTime(10, 0))));
  // Star and a computed column together: both the table's columns and the alias with a blank in it
  // must be found by name.
  db::Recordset bracket = conn->Execute("SELECT *,getdate() as [Server Date] FROM tbTestItem WHERE Code = 'NEB'");
  EXPECT_EQ(bracket["server date"].Value().toDateTime(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
  EXPECT_EQ(bracket["Name"].Text(), "Nebulization");

  // The sum that follows must be 876, which shows that the quoted 875 was stored as a number and
  // not as text.
  conn->Execute("Update  CLINICAL_AREA..tbTestItem set OnHand = '875' where Code = 'NEB'");  // a quoted number into a number column
  EXPECT_EQ(scalar("select OnHand + 1 from tbTestItem where Code = 'NEB'"), QVariant(qlonglong(876)));

  // ABG has no partner in the second table, so the left join keeps the row and leaves Other Null.
  db::Recordset joined = conn->Execute(
      "select A.*, B.Name as Other from Clinical_Area..tbTestItem A left outer join PATIENT_DATA..tbTestItem B "
      "on A.Code = B.Code where A.Code = 'ABG'");
  EXPECT_EQ(joined["Code"].Text(), "ABG");
  EXPECT_TRUE(joined["Other"].IsNull());

  // The order by applies to the combined rows, ABG from the first table and OTHER from the second.
  db::Recordset both = conn->Execute("select Code from Clinical_Area..tbTestItem where Code = 'ABG' union all "
                                     "select Code from patient_data..tbTestItem order by Code");
  ASSERT_EQ(both.RecordCount(), 2);
  EXPECT_EQ(both.Fields(0).Text(), "ABG");

  // the user master is the owner's to write on a server
  testsupport::OwnerConnection(*conn)->Execute("insert into Password..tbPasswordMaster (EmployeeID, UserID, LastName, FirstName, MiddleName) "
                "values ('1002', 'THERAPIST', 'D''ANGELO', 'JOSE', NULL)");
  // The Null middle name turns into an empty text, so the blank before it stays at the end of the
  // expected value. Without isnull the Null would spread and the whole name would be Null.
  EXPECT_EQ(scalar("SELECT isnull(Lastname,'') + ', ' + isnull(FirstName,'') + ' ' + isnull(Middlename,'') as UserName  "
                   "FROM Password..tbPasswordMaster WHERE EmployeeID ='1002'"),
            QVariant("D'ANGELO, JOSE "));
}

}  // namespace

// A list shows its columns under the names the statement gave them, on either engine.
TEST_F(Translation, ColumnsAreNamedAsTheStatementWritesThem) {
  // Mixes an alias with blanks and dots, a plain alias, a column without one, and an alias after
  // an expression without AS.
  db::Recordset rs = conn->Execute(
      "SELECT Code AS [Hosp. No.], Name AS PatientName, OnHand, isnull(Price, 0) [Unit Price] FROM tbTestItem WHERE Code = 'ABG'");
  QStringList names;
  for (int i = 0; i < rs.FieldCount(); ++i) names << rs.Fields(i).Name();
  // Compares order and exact spelling, which a lookup by name would miss because it ignores case.
  EXPECT_EQ(names, QStringList({"Hosp. No.", "PatientName", "OnHand", "Unit Price"}));
}
