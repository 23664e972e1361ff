// Money worked out by a statement and stored: past the money range it is refused with the
// server's overflow error on both engines, and the row keeps its value; within it, it is stored
// exactly.
#include <gtest/gtest.h>

#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "support/db_fixture.h"
#include "support/workstation_grant.h"

namespace {

// Both overflow tests start from a row 'A' holding 900000000000000, close enough to money's top of
// 922337203685477.5807 that doubling it must fail. Statements are run one by one through conn, and
// a DbError with the overflow text is expected wherever a result leaves the range. The UPDATE and
// INSERT cases then read the table back, while the SELECT cases also cover filters and values
// worked out on the way. The last test stays inside the range and checks the stored result.
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbTestMoneyStore (Kind varchar(5) NOT NULL, Amount money, Quantity float, Big bigint)");
KAVDELL_TEST_GRANT("CLINICAL_AREA", "tbTestMoneyStore", "UPDATE");

class MoneyStore : public testsupport::DbTest {
 protected:
  // The base set-up has to come first, as the insert goes through conn. Big is 2^60: times the
  // 10000 that money's four places need, it is a multiple of 2^64, so wrapping 64-bit arithmetic
  // would store a plausible 0 instead of failing.
  void SetUp() override {
    DbTest::SetUp();
    conn->Execute("INSERT INTO CLINICAL_AREA..tbTestMoneyStore (Kind, Amount, Quantity, Big) VALUES ('A', 900000000000000, 2, 1152921504606846976)");
  }
  QVariant amount() { return scalar("SELECT Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'A'"); }
};

TEST_F(MoneyStore, PastTheRangeIsTheServersOverflowError) {
  // Each operand fits on its own and only the result is too large. In the subtraction, 0 - Amount
  // gives -900000000000000, and taking that away gives 1800000000000000.
  const char* statements[] = {
      "UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount + Amount WHERE Kind = 'A'",
      "UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount * 2 WHERE Kind = 'A'",
      "UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount - (0 - Amount) WHERE Kind = 'A'",
      "UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount * Quantity WHERE Kind = 'A'",
      "UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Big WHERE Kind = 'A'",
      "INSERT INTO CLINICAL_AREA..tbTestMoneyStore (Kind, Amount) SELECT 'B', sum(Amount) * 2 FROM CLINICAL_AREA..tbTestMoneyStore",
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    try {
      conn->Execute(QString::fromLatin1(sql));
      ADD_FAILURE() << "stored";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, "Arithmetic overflow error converting expression to data type money.");
    }
    // Checked after every statement, since the next one counts on the same starting amount; a
    // count of 1 shows that the refused INSERT left no row 'B'.
    EXPECT_EQ(db::Number(amount()), 900000000000000.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbTestMoneyStore").toInt(), 1);
  }
}

// Money worked out in a plain SELECT is money too: past its range the same error on both engines,
// not a number money cannot hold.
TEST_F(MoneyStore, PastTheRangeInASelectIsTheServersOverflowError) {
  // Twice this amount is 922337203685478.5, less than one unit past the top, so the limit itself
  // is tested and not just a huge number.
  conn->Execute("INSERT INTO CLINICAL_AREA..tbTestMoneyStore (Kind, Amount, Quantity) VALUES ('C', 461168601842739.25, 2)");
  struct Case {
    const char* sql;
    const char* value;  // nullptr: the overflow error
  };
  const Case cases[] = {
      {"SELECT Amount * 2 FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", nullptr},
      {"SELECT Amount + Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", nullptr},
      {"SELECT Amount - (0 - Amount) FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", nullptr},
      {"SELECT 0 - Amount - Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", nullptr},
      {"SELECT sum(Amount) FROM CLINICAL_AREA..tbTestMoneyStore", nullptr},
      {"SELECT sum(Amount) * 2 FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", nullptr},
      {"SELECT Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Amount * 2 > 0 AND Kind = 'C'", nullptr},
      // a value worked out on the way, though the end is within the range
      {"SELECT Amount * 2 - Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'A'", nullptr},
      // within the range
      {"SELECT Amount + 22337203685477 FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'A'", "922337203685477.0000"},
      {"SELECT Amount - Amount - Amount FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'A'", "-900000000000000.0000"},
      {"SELECT sum(Amount) FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", "461168601842739.2500"},
      {"SELECT Amount / 2 FROM CLINICAL_AREA..tbTestMoneyStore WHERE Kind = 'C'", "230584300921369.6250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      const QVariant v = scalar(QString::fromLatin1(c.sql));
      // A null value marks a case that must throw, so reaching this point without an exception is
      // the failure.
      if (!c.value) ADD_FAILURE() << "gave " << v.toString().toStdString();
      else EXPECT_EQ(db::Currency::fromVariant(v).toString(4).toStdString(), c.value);
    } catch (const db::DbError& e) {
      if (c.value) ADD_FAILURE() << e.message.toStdString();
      else EXPECT_EQ(e.message, "Arithmetic overflow error converting expression to data type money.");
    }
  }
}

TEST_F(MoneyStore, WithinTheRangeIsStored) {
  conn->Execute("UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount + 22337203685477 WHERE Kind = 'A'");
  EXPECT_EQ(db::Number(amount()), 922337203685477.0);
  // Back to a small amount first, so that the product fits: 1560.25 * 2 + 0.0001 = 3120.5001,
  // which shows that the fourth place survives.
  conn->Execute("UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = 1560.25 WHERE Kind = 'A'");
  conn->Execute("UPDATE CLINICAL_AREA..tbTestMoneyStore SET Amount = Amount * Quantity + 0.0001 WHERE Kind = 'A'");
  EXPECT_EQ(db::Currency::fromVariant(amount()).toString(4), "3120.5001");
}

}  // namespace
