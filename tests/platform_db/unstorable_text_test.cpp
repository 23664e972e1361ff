// Texts the engines cannot hold whole (a NUL, half of a character pair) are refused before the
// statement runs, on both engines, whichever way they reach the database; every other character
// is stored whole.
#include <gtest/gtest.h>

#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/unstorable_text.h"
#include "platform/db/values.h"
#include "support/db_fixture.h"
#include "support/workstation_grant.h"

namespace {

// Checks the refusal of unstorable text and the whole storage of everything else against one small
// table. Text reaches the database two ways here: as a `%1` argument of db::Sql, in an INSERT or a
// WHERE, and as a field of an open recordset written by Update(). The refusal is expected as
// db::UnstorableTextError, and the table is then read again to show what it holds.
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbTestFreeText (Kind varchar(5) NOT NULL, Remarks varchar(200))");
KAVDELL_TEST_GRANT("CLINICAL_AREA", "tbTestFreeText", "UPDATE");

class UnstorableText : public testsupport::DbTest {
 protected:
  int rows() { return scalar("SELECT count(*) FROM CLINICAL_AREA..tbTestFreeText").toInt(); }
};

struct Refused {
  const char* name;
  QString text;
};

// Compared letter for letter with the error's message, so a change to the wording there has to be
// made here too.
const QString kNoBox = QStringLiteral(
    "A text holds a character that cannot be saved (a NUL character or a broken character). Remove it and save again; "
    "nothing of this save was written.");

TEST_F(UnstorableText, IsRefusedBeforeAnythingIsWritten) {
  // QChar(0xD83D) is the first half of a pair and QChar(0xDE00) the second. In "A", 0xD83D, "B"
  // the first half is followed by a letter, so it stays unpaired.
  const Refused cases[] = {
      {"NulInside", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
      {"NulAlone", QString(QChar(0))},
      {"NulLast", QStringLiteral("double entry") + QChar(0)},
      {"HalfAPairFirstHalf", QStringLiteral("A") + QChar(0xD83D) + QStringLiteral("B")},
      {"HalfAPairSecondHalf", QStringLiteral("A") + QChar(0xDE00)},
      {"HalfAPairAtTheEnd", QStringLiteral("A") + QChar(0xD83D)},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    conn->BeginTrans();
    // A good row goes in first, so the count of 0 after the rollback shows that the refusal left
    // the transaction able to undo earlier work.
    conn->Execute("INSERT INTO CLINICAL_AREA..tbTestFreeText (Kind, Remarks) VALUES ('OK', 'first of the save')");
    try {
      conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbTestFreeText (Kind, Remarks) VALUES ('BAD', %1)", c.text));
      // ADD_FAILURE does not leave the test, so the rollback below still runs and the next case
      // starts without an open transaction.
      ADD_FAILURE() << "stored";
    } catch (const db::UnstorableTextError& e) {
      EXPECT_EQ(e.message, kNoBox);
    }
    conn->RollbackTrans();
    EXPECT_EQ(rows(), 0);
    // a procedure's argument, a condition and an edited row meet the same refusal
    EXPECT_THROW(conn->Execute(db::Sql(u"SELECT count(*) FROM CLINICAL_AREA..tbTestFreeText WHERE Remarks = %1", c.text)),
                 db::UnstorableTextError);
  }
}

TEST_F(UnstorableText, AnEditedRowIsRefusedAndKeepsItsText) {
  conn->Execute("INSERT INTO CLINICAL_AREA..tbTestFreeText (Kind, Remarks) VALUES ('A', 'as typed')");
  db::Recordset rs = conn->Execute("SELECT Kind, Remarks FROM CLINICAL_AREA..tbTestFreeText");
  ASSERT_FALSE(rs.Eof());
  // The assignment stands outside EXPECT_THROW: the refusal is expected from Update(), and a throw
  // here would fail the test.
  rs["Remarks"] = QStringLiteral("cut") + QChar(0) + QStringLiteral("here");
  EXPECT_THROW(rs.Update(), db::UnstorableTextError);
  EXPECT_EQ(scalar("SELECT Remarks FROM CLINICAL_AREA..tbTestFreeText").toString(), "as typed");
}

TEST_F(UnstorableText, EveryOtherCharacterIsStoredWhole) {
  const QString kept[] = {
      QStringLiteral("PEÑA, ÁLVAREZ"),
      QString::fromUtf8("smile \xF0\x9F\x98\x80 pair"),  // a whole pair
      QStringLiteral("tab\tand\nnew line"),
      QStringLiteral("A") + QChar(1) + QChar(2) + QStringLiteral("B"),  // the statement layer's own markers
      QStringLiteral("O'Brien"),
  };
  int n = 0;
  for (const QString& text : kept) {
    SCOPED_TRACE(text.toStdString());
    // Kinds run from "1" to "5", within varchar(5), and each picks out exactly one row for the
    // read back.
    const QString kind = QString::number(++n);
    conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbTestFreeText (Kind, Remarks) VALUES (%1, %2)", kind, text));
    EXPECT_EQ(scalar(db::Sql(u"SELECT Remarks FROM CLINICAL_AREA..tbTestFreeText WHERE Kind = %1", kind)).toString(), text);
  }
}

}  // namespace
