// The one-page income summary's figures: per exam code of the department and the period, how many
// and how much for in-patients, out-patients and in all.
#include <QDate>

#include <vector>

#include "platform/db/statement.h"
#include "support/db_fixture.h"

namespace {

class IncomeSummary : public testsupport::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    testsupport::OwnerConnection(*conn)->Execute(QStringLiteral("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam, RevenueID, Classification) "
                                                                "VALUES ('1004', 'SPIROMETRY', 'PA', 'A'), ('1010', 'CHEST PHYSIOTHERAPY', 'PA', 'B')"));
  }
  void bill(const char* department, const char* type, const char* item, const char* description, const QDateTime& at,
            double quantity, double amount) {
    conn->Execute(db::Sql(u"INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, TransDate, RevenueID, ItemID, Description, "
                          u"Quantity, Amount) VALUES (%1, '240101', %2, %3, %4, %5, %6, %7)",
                          type, at, department, item, description, quantity, db::SqlValue::Fixed(amount, 2)));
  }
  static QDateTime day(int d, int h = 10) { return QDateTime(QDate(2026, 3, d), QTime(h, 0)); }
};

struct Row {
  QVariant item;
  QString description, classification;
  double inCount, inAmount, outCount, outAmount, count, amount;
};

TEST_F(IncomeSummary, AddsUpEachCodeOfThePeriodExactly) {
  // Money that a sum of binary fractions would miss by a hair: 0.10 + 0.20 + 0.70 is 1.00.
  bill("PA", "I", "1004", "SPIRO", day(1, 0), 1, 0.10);
  bill("PA", "I", "1004", "SPIRO", day(15), 1, 0.20);
  bill("PA", "O", "1004 ", "SPIRO", day(31, 23), 2, 0.70);  // a trailing blank: the same code
  bill("PA", "I", "1004", "SPIRO", day(28).addMonths(-1), 5, 500);  // the day before the period
  bill("PA", "I", "1004", "SPIRO", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 5, 500);  // the day after
  bill("LB", "I", "1004", "SPIRO", day(2), 5, 500);  // another department
  // A code that is no exam, typed in two cases: one row, the greatest description of its lines.
  bill("PA", "I", "abc", "ZETA SUPPLY", day(3), 1, 5.25);
  bill("PA", "O", "ABC", "ALPHA SUPPLY", day(4), 3, 7.5);
  // Lines without a code are a row of their own.
  bill("PA", "O", nullptr, "NO CODE", day(5), 1, 3);
  bill("PA", "I", "1010", "CPT", day(6), 4, 1200.40);
  bill("PA", "I", "1010", "CPT", day(7), 1, -300.10);  // a correction
  bill("PA", "i", "1010", "CPT", day(8), 2, 100);      // the kind typed in lower case is an in-patient's
  // a line of neither quantity nor amount adds nothing, to either kind
  conn->Execute(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, TransDate, RevenueID, ItemID) "
                               "VALUES ('O', '240101', '03/09/2026', 'PA', '1004')"));

  db::Recordset rs = conn->Execute(QStringLiteral("CLINICAL_AREA..spPulmo_IncomeSummary '03/01/2026', '03/31/2026', 'PA'"));
  std::vector<Row> got;
  for (; !rs.Eof(); rs.MoveNext())
    got.push_back({rs["ItemID"].Value(), rs["Description"].Text(), rs["Classification"].Text(), rs["InPatientCount"].Value().toDouble(),
                   rs["InPatientAmount"].Value().toDouble(), rs["OutPatientCount"].Value().toDouble(),
                   rs["OutPatientAmount"].Value().toDouble(), rs["TotalCount"].Value().toDouble(), rs["TotalAmount"].Value().toDouble()});
  // In description order; the code as one of its lines spells it, trailing blanks cut.
  const std::vector<Row> expected = {
      {"1010", "CHEST PHYSIOTHERAPY", "THERAPY AND PROCEDURES", 7, 1000.30, 0, 0, 7, 1000.30},
      {QVariant(), "NO CODE", "OTHER CHARGES", 0, 0, 1, 3, 1, 3},
      {"1004", "SPIROMETRY", "EXAMINATIONS", 2, 0.30, 2, 0.70, 4, 1.00},
      {"ABC", "ZETA SUPPLY", "OTHER CHARGES", 1, 5.25, 3, 7.5, 4, 12.75},
  };
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Row &g = got[i], &e = expected[i];
    SCOPED_TRACE(e.description.toStdString());
    EXPECT_EQ(g.item.isNull(), e.item.isNull());
    EXPECT_EQ(g.item.toString().toUpper(), e.item.toString());
    EXPECT_EQ(g.description, e.description);
    EXPECT_EQ(g.classification, e.classification);
    // exact: the sums are of money, not of binary fractions
    EXPECT_EQ(g.inCount, e.inCount);
    EXPECT_EQ(g.inAmount, e.inAmount);
    EXPECT_EQ(g.outCount, e.outCount);
    EXPECT_EQ(g.outAmount, e.outAmount);
    EXPECT_EQ(g.count, e.count);
    EXPECT_EQ(g.amount, e.amount);
  }
}

TEST_F(IncomeSummary, ADepartmentWithoutBillsHasNoRows) {
  bill("PA", "I", "1004", "SPIRO", day(1), 1, 450);
  EXPECT_TRUE(conn->Execute(QStringLiteral("CLINICAL_AREA..spPulmo_IncomeSummary '03/01/2026', '03/31/2026', 'XR'")).Eof());
  EXPECT_TRUE(conn->Execute(QStringLiteral("CLINICAL_AREA..spPulmo_IncomeSummary '04/01/2026', '04/30/2026', 'PA'")).Eof());
}

}  // namespace
