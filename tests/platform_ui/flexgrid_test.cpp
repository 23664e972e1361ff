// FlexGrid: VB's row and column numbering over QTableWidget, and the row-chosen signal.
#include "platform/ui/flexgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ui::FlexGrid;

namespace {

// A list as the forms make it: one fixed row, no fixed column, three columns.
void makeList(FlexGrid& grid)
{
    grid.setFixedCols(0);
    grid.setCols(3);
    grid.setRows(1);
    grid.setTextMatrix(0, 0, "HospNum");
    grid.setTextMatrix(0, 1, "Name");
    grid.setTextMatrix(0, 2, "IdNum");
    grid.AddItem("100\tD'ANGELO, ANA\t501");
    grid.AddItem("200\tO'BRIEN, JOSE\t502B");
}

}  // namespace

TEST(FlexGrid, NewGridIsVbsDefault)
{
    FlexGrid grid;
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
}

TEST(FlexGrid, RowZeroIsTheHeaderAndDataRowsFollow)
{
    FlexGrid grid;
    makeList(grid);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(0, 1), "Name");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Name");  // shown as the header
    EXPECT_EQ(grid.TextMatrix(1, 1), "D'ANGELO, ANA");
    EXPECT_EQ(grid.TextMatrix(2, 2), "502B");
    EXPECT_EQ(grid.item(1, 2)->text(), "502B");
    EXPECT_EQ(grid.TextMatrix(3, 0), "");  // beyond the last row
    grid.setTextMatrix(3, 0, "lost");
    EXPECT_EQ(grid.Rows(), 3);

    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), "O'BRIEN, JOSE");

    grid.setRows(2);  // as the forms empty a list: header and one empty row
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(0, 1), "");
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
}

// A heading nobody wrote shows nothing (Qt would show the column's number), also in a column added
// later and after the data source replaced the headings.
TEST(FlexGrid, HeadingsNobodyWroteAreEmpty)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setTextMatrix(0, 2, "Name");
    auto shown = [&](int c) { return grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(0), "");
    EXPECT_EQ(shown(1), "");
    EXPECT_EQ(shown(2), "Name");
    EXPECT_EQ(shown(3), "");
    grid.setDataSource({"Adm #"}, {{"240101"}});
    EXPECT_EQ(shown(0), "");
    EXPECT_EQ(shown(1), "Adm #");
}

TEST(FlexGrid, FixedRowsCanChangeWithoutLosingTexts)
{
    FlexGrid grid;
    makeList(grid);
    grid.setFixedRows(0);  // row 0 becomes an ordinary row
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.TextMatrix(0, 1), "Name");
    EXPECT_EQ(grid.item(0, 1)->text(), "Name");
    EXPECT_EQ(grid.TextMatrix(2, 1), "O'BRIEN, JOSE");

    grid.setFixedRows(2);  // header plus a fixed row drawn in the table
    EXPECT_EQ(grid.TextMatrix(0, 1), "Name");
    EXPECT_EQ(grid.TextMatrix(1, 1), "D'ANGELO, ANA");
    EXPECT_FALSE(grid.item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(grid.item(1, 1)->flags() & Qt::ItemIsSelectable);
}

TEST(FlexGrid, DataSourceFillsFromTheFirstUnfixedColumn)
{
    FlexGrid grid;  // one fixed column, as the bound lists
    grid.setDataSource({"Trans. No.", "Exam"}, {{"T1", "ABG"}, {"T2", "PEFR"}, {"T3", "ABG"}});
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 0), "");
    EXPECT_EQ(grid.TextMatrix(0, 2), "Exam");
    EXPECT_EQ(grid.TextMatrix(3, 1), "T3");
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsSelectable);  // fixed column

    grid.setDataSource({"Trans. No."}, {});
    EXPECT_EQ(grid.Rows(), 2);  // header and one empty row
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
}

TEST(FlexGrid, CurrentCellWidthsAndAlignmentInVbTerms)
{
    FlexGrid grid;
    makeList(grid);
    EXPECT_EQ(grid.Row(), 1);  // no current cell yet: the first data row
    grid.setRow(2);
    grid.setCol(1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.currentRow(), 1);

    grid.setColWidth(1, 3000);
    EXPECT_EQ(grid.columnWidth(1), 200);
    EXPECT_EQ(grid.ColWidth(1), 3000);
    grid.setColWidth(0, 0);
    EXPECT_TRUE(grid.isColumnHidden(0));

    grid.setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grid.AddItem("300\tNEW\t503");
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Qt::Alignment(grid.item(row - 1, 2)->textAlignment()), Qt::AlignRight | Qt::AlignVCenter);

    grid.setRowHeight(0, 0);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.TextMatrix(0, 1), "Name");  // hidden, still there
}

TEST(FlexGrid, DoubleClickAndEnterChooseADataRow)
{
    FlexGrid grid;
    makeList(grid);
    grid.resize(400, 200);
    grid.show();
    QSignalSpy chosen(&grid, &FlexGrid::rowChosen);

    QTest::keyClick(&grid, Qt::Key_Return);  // no current row yet
    EXPECT_EQ(chosen.count(), 0);

    const QRect second = grid.visualItemRect(grid.item(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(chosen.count(), 0);  // a single click only selects
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(grid.Row(), 2);

    grid.setRow(1);
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);
}

TEST(FlexGrid, TabLeavesTheListForTheNextControl)
{
    QWidget form;
    auto* grid = new FlexGrid(&form);
    auto* select = new QPushButton(QStringLiteral("&Select"), &form);
    makeList(*grid);
    grid->setGeometry(0, 0, 400, 150);
    select->setGeometry(0, 160, 100, 30);
    form.show();
    QApplication::setActiveWindow(&form);
    grid->setFocus();
    grid->setRow(1);

    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);  // the arrows still move in the list
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(select->hasFocus());
    EXPECT_EQ(grid->Row(), 2);  // the chosen line stays for the button
    QTest::keyClick(select, Qt::Key_Backtab);
    EXPECT_TRUE(grid->hasFocus());
}
