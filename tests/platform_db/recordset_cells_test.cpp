// The values of a result as it holds them: a small result and one of many rows keep every value
// where it was read, texts and numbers alike, and a changed field changes that value alone.
#include <gtest/gtest.h>

#include "platform/db/registry.h"
#include "support/db_fixture.h"
#include "support/workstation_grant.h"

using testsupport::DbTest;

namespace {

KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbTestCell (LineNo int, Name varchar(20), Price money)");
KAVDELL_TEST_GRANT("Clinical_Area", "tbTestCell", "UPDATE, DELETE");

class RecordsetCellsTest : public DbTest {
 protected:
  void addLines(int count) {
    conn->ExecEngine(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO %2 SELECT i, 'LINE ' || i, i * 0.25 FROM n")
                         .arg(QString::number(count), engineTable("CLINICAL_AREA", "tbTestCell")));
  }
};

TEST_F(RecordsetCellsTest, EveryValueReadsBackWhereItWasRead) {
  // one row, a few rows, and rows whose values fill several of the result's blocks
  for (int lines : {1, 21, 22, 800}) {
    SCOPED_TRACE(lines);
    conn->ExecEngine("DELETE FROM " + engineTable("CLINICAL_AREA", "tbTestCell"));
    addLines(lines);
    db::Recordset rs = conn->Execute("SELECT LineNo, Name, Price FROM tbTestCell ORDER BY LineNo");
    ASSERT_EQ(rs.RecordCount(), lines);
    for (int r = 0; r < lines; ++r) {
      ASSERT_EQ(rs.Cell(r, 0).toInt(), r + 1);
      ASSERT_EQ(rs.Cell(r, 1).toString(), QStringLiteral("LINE %1").arg(r + 1));
      ASSERT_DOUBLE_EQ(rs.Cell(r, 2).toDouble(), (r + 1) * 0.25);
    }
    int expected = 1;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ASSERT_EQ(rs["Name"].Value().toString(), QStringLiteral("LINE %1").arg(expected++));
    EXPECT_EQ(expected, lines + 1);
  }
}

TEST_F(RecordsetCellsTest, AChangedFieldChangesThatValueAlone) {
  addLines(800);
  db::Recordset rs = conn->Execute("SELECT LineNo, Name, Price FROM tbTestCell ORDER BY LineNo");
  for (int row : {0, 21, 362, 799}) {
    SCOPED_TRACE(row);
    rs.setAbsolutePosition(row + 1);
    rs["Name"] = QStringLiteral("CHANGED %1").arg(row);
    EXPECT_EQ(rs.Cell(row, 1).toString(), QStringLiteral("CHANGED %1").arg(row));
    EXPECT_EQ(rs.Cell(row, 0).toInt(), row + 1);
    EXPECT_DOUBLE_EQ(rs.Cell(row, 2).toDouble(), (row + 1) * 0.25);
    if (row > 0) {
      EXPECT_EQ(rs.Cell(row - 1, 1).toString(), QStringLiteral("LINE %1").arg(row));
    }
    if (row < 799) {
      EXPECT_EQ(rs.Cell(row + 1, 1).toString(), QStringLiteral("LINE %1").arg(row + 2));
    }
    rs.Update();
  }
  EXPECT_EQ(conn->Execute("SELECT Name FROM tbTestCell WHERE LineNo = 363").Fields(0).Value().toString(), "CHANGED 362");
}

TEST_F(RecordsetCellsTest, RowsMadeByAProcedureKeepTheirValues) {
  std::vector<std::vector<QVariant>> rows;
  for (int r = 0; r < 700; ++r) rows.push_back({r, QStringLiteral("ROW %1").arg(r)});
  rows.push_back({700});  // a short row: what it lacks is Null
  db::Recordset rs = db::Recordset::FromRows({"No", "Name", "Extra"}, std::move(rows));
  ASSERT_EQ(rs.RecordCount(), 701);
  for (int r = 0; r < 700; ++r) {
    ASSERT_EQ(rs.Cell(r, 0).toInt(), r);
    ASSERT_EQ(rs.Cell(r, 1).toString(), QStringLiteral("ROW %1").arg(r));
    ASSERT_TRUE(rs.Cell(r, 2).isNull());
  }
  EXPECT_EQ(rs.Cell(700, 0).toInt(), 700);
  EXPECT_TRUE(rs.Cell(700, 1).isNull());
}

}  // namespace
