// ChargeGrid: editing by key presses, the order of its events, the entry row, F3 and the totals.
#include "platform/ui/charge_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

using ui::ChargeGrid;

// Failures print the texts.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

enum Col { Flag, Dept, Code, Description, Type, Price, Quantity, Amount };

// A charge screen's grid, the way a screen lays it out, with every event written to `log`.
class ChargeGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* made = new ChargeGrid(&screen);
        made->setObjectName("grdInput");
        grid = screen.findChild<ChargeGrid*>("grdInput");
        ASSERT_EQ(grid, made);
        grid->setCols(8);
        grid->setRows(2);
        const QStringList headers{"", "Dept.", "Code", "Description", "Type", "Price", "Quantity", "Amount"};
        for (int c = 0; c < headers.size(); ++c)
            grid->setTextMatrix(0, c, headers[c]);
        grid->setColWidths({100, 1000, 1000, 4000, 1500, 1000, 1000, 1000});
        grid->setColEditor(Type, ChargeGrid::List, {"ROUTINE", "STAT"});
        grid->setColEditor(Quantity, ChargeGrid::Number);
        grid->setColEditor(Amount, ChargeGrid::Number);
        grid->setColFormat(Amount, "0.00");
        for (int c : {Flag, Description, Price, Amount})
            grid->setColLocked(c, true);
        grid->onEnterCell([this](int r, int c) { log << QString("enter %1,%2").arg(r).arg(c); });
        grid->onChange([this](int r, int c, const QString& t) { log << QString("change %1,%2 %3").arg(r).arg(c).arg(t); });
        grid->onValidateCell([this](int r, int c, const QString& t, int key, bool& cancel) {
            log << QString("validate %1,%2 %3 %4 cell=%5").arg(r).arg(c).arg(t).arg(key).arg(grid->TextMatrix(r, c));
            if (refuse)
                cancel = true;
        });
        grid->onAfterEdit([this](int r, int c) { log << QString("after %1,%2").arg(r).arg(c); });
        grid->onRowDeleted([this](int r) { log << QString("deleted %1").arg(r); });
        screen.resize(900, 300);
        grid->resize(900, 300);
        screen.show();
    }

    void TearDown() override
    {
        // Handlers of a test may capture its locals: none may run while the grid goes away.
        grid->onEnterCell(nullptr);
        grid->onChange(nullptr);
        grid->onValidateCell(nullptr);
        grid->onAfterEdit(nullptr);
        grid->onRowDeleted(nullptr);
    }

    // Lines already entered, the last row left as the empty entry row.
    void fillLines(const QList<QStringList>& lines)
    {
        grid->setRows(1);
        grid->setRows(int(lines.size()) + 2);
        for (int r = 0; r < lines.size(); ++r)
            for (int c = 0; c < lines[r].size(); ++c)
                grid->setTextMatrix(r + 1, c, lines[r][c]);
    }

    void goTo(int row, int col)
    {
        grid->setRow(row);
        grid->setCol(col);
        log.clear();
    }

    void type(const QString& text) { QTest::keyClicks(grid, text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(grid, key, modifiers); }
    QPoint cursor() const { return {grid->Row(), grid->Col()}; }

    QStringList log;
    bool refuse = false;
    QWidget screen;
    ChargeGrid* grid = nullptr;
};

}  // namespace

TEST_F(ChargeGridTest, CommitValidatesWithTheTextInTheCellThenAfterEditThenMovesRight)
{
    goTo(1, Dept);
    type("pa");
    EXPECT_EQ(grid->TextMatrix(1, Dept), "pa");  // the editor's text while it is open
    ASSERT_TRUE(grid->Editor());
    press(Qt::Key_Return);

    EXPECT_EQ(log, QStringList({"change 1,1 p", "change 1,1 pa", "validate 1,1 pa 13 cell=pa", "after 1,1", "enter 1,2"}));
    EXPECT_FALSE(grid->Editor());
    EXPECT_EQ(grid->TextMatrix(1, Dept), "pa");
    EXPECT_EQ(cursor(), QPoint(1, Code));

    // Tab commits as Enter does; the locked Description is passed over.
    log.clear();
    type("X1");
    press(Qt::Key_Tab);
    EXPECT_EQ(log.mid(2), QStringList({"validate 1,2 X1 9 cell=X1", "after 1,2", "enter 1,4"}));
    // Shift+Tab goes back left, again over the locked column.
    log.clear();
    press(Qt::Key_Backtab);
    EXPECT_EQ(log, QStringList({"enter 1,2"}));
}

TEST_F(ChargeGridTest, EnterOnAnEmptyCellStillCommitsItButLeavingAnUnchangedCellDoesNot)
{
    struct Case {
        const char* name;
        QString typed;           // "" opens the editor with Enter and types nothing
        Qt::Key leaveWith;
        QStringList expected;    // log after the editor has been opened
    };
    const Case cases[] = {
        {"enter on empty", "", Qt::Key_Return, {"validate 1,1  13 cell=", "after 1,1", "enter 1,2"}},
        {"down changed", "MD", Qt::Key_Down, {"change 1,1 M", "change 1,1 MD", "validate 1,1 MD 40 cell=MD", "after 1,1", "enter 2,1"}},
        {"down unchanged", "", Qt::Key_Down, {"enter 2,1"}},
        {"escape", "MD", Qt::Key_Escape, {"change 1,1 M", "change 1,1 MD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillLines({{}});
        goTo(1, Dept);
        if (c.typed.isEmpty())
            press(Qt::Key_Return);
        else
            type(c.typed);
        ASSERT_TRUE(grid->Editor());
        press(c.leaveWith);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(grid->Editor());
        EXPECT_EQ(grid->TextMatrix(1, Dept), c.leaveWith == Qt::Key_Escape ? "" : c.typed);
    }
}

TEST_F(ChargeGridTest, ARefusedValueGetsNoAfterEditAndTheCellKeepsItsText)
{
    struct Case {
        const char* name;
        std::function<void(int, int, const QString&, int, bool&)> validate;
        QString expectedText;
        QString message;  // shown for an error in the handler
    };
    const Case cases[] = {
        {"cancel", [](int, int, const QString&, int, bool& cancel) { cancel = true; }, "OLD", ""},
        {"error", [](int, int, const QString&, int, bool&) { throw std::runtime_error("Lookup failed"); }, "OLD", "Lookup failed"},
        // The handler put its own text in the cell: that text stays.
        {"handler writes", [this](int r, int c, const QString&, int, bool& cancel) {
             grid->setTextMatrix(r, c, "1");
             cancel = true;
         }, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setRows(1);
        grid->setRows(2);  // the line is the last row: an accepted value would add a row
        grid->setTextMatrix(1, Dept, "OLD");
        grid->onValidateCell(c.validate);
        goTo(1, Dept);
        if (!c.message.isEmpty())
            ui::script().expectMsgBox(c.message, ui::AppTitle(), ui::vbOK);
        type("NEW");
        press(Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(1, Dept), c.expectedText);
        EXPECT_FALSE(log.contains("after 1,1"));
        EXPECT_EQ(cursor(), QPoint(1, Dept));
        EXPECT_EQ(grid->Rows(), 2);  // no new entry row either
    }
}

TEST_F(ChargeGridTest, EnterCellHandlerRedirectsWithoutRecursion)
{
    int entered = 0;
    // As the request screens do: Description sends the cursor back to Dept.; Quantity unlocks
    // Amount and sets Amount "again" from Amount.
    grid->onEnterCell([&](int, int) {
        ++entered;
        log << QString("enter %1,%2").arg(grid->Row()).arg(grid->Col());
        if (grid->Col() == Description)
            grid->setCol(Dept);
        if (grid->Col() == Amount) {
            grid->setColLocked(Amount, false);
            grid->setCol(Amount);
        }
    });
    goTo(1, Code);
    entered = 0;

    // A click onto the locked Description (the arrows pass over it).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, Description)).center());
    EXPECT_EQ(log, QStringList({"enter 1,3"}));
    EXPECT_EQ(cursor(), QPoint(1, Dept));

    log.clear();
    grid->setCol(Description);  // from code: the same
    EXPECT_EQ(log, QStringList({"enter 1,3"}));
    EXPECT_EQ(cursor(), QPoint(1, Dept));

    log.clear();
    grid->setCol(Amount);
    EXPECT_EQ(log, QStringList({"enter 1,7"}));
    EXPECT_FALSE(grid->ColLocked(Amount));
    type("5");  // the handler unlocked it: the editor opens
    EXPECT_TRUE(grid->Editor());
    EXPECT_EQ(entered, 3);
}

TEST_F(ChargeGridTest, CursorMovedByCommitHandlersIsEnteredOnceAfterTheCommitAndNotAdvanced)
{
    struct Case {
        const char* name;
        int validateTo;   // column a handler moves to, -1 none
        int afterEditTo;
        QPoint expected;
        QStringList tail;  // log after "validate"
    };
    const Case cases[] = {
        {"after edit moves", -1, Quantity, {1, Quantity}, {"after 1,1", "enter 1,6"}},
        {"both move", Type, Quantity, {1, Quantity}, {"after 1,1", "enter 1,6"}},
        {"same cell", -1, Dept, {1, Dept}, {"after 1,1"}},  // kept there, not advanced
        {"no move", -1, -1, {1, Code}, {"after 1,1", "enter 1,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillLines({{}});
        grid->onValidateCell([&](int, int, const QString&, int, bool&) {
            log << "validate";
            if (c.validateTo >= 0)
                grid->setCol(c.validateTo);
        });
        grid->onAfterEdit([&](int r, int col) {
            log << QString("after %1,%2").arg(r).arg(col);
            if (c.afterEditTo >= 0)
                grid->setCol(c.afterEditTo);
        });
        goTo(1, Dept);
        type("PA");
        log.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(log, QStringList{"validate"} + c.tail);
        EXPECT_EQ(cursor(), c.expected);
    }
}

TEST_F(ChargeGridTest, FillingTheLastRowAddsAnEntryRowUnlessTheGridHasNone)
{
    struct Case {
        const char* name;
        bool entryRow;
        int row;       // where the commit is made (the grid has lines 1 and 2, row 3 the last)
        QString typed; // "" commits an empty text with Enter, Enter
        int expectedRows;
        QPoint expectedCursor;
    };
    const Case cases[] = {
        {"last row filled", true, 3, "PA", 5, {3, Code}},
        {"line above", true, 1, "PA", 4, {1, Code}},
        {"last row left empty", true, 3, "", 4, {3, Code}},
        {"no entry row", false, 3, "PA", 4, {3, Code}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setEntryRow(c.entryRow);
        fillLines({{"", "PA", "X1"}, {"", "PA", "X2"}});
        goTo(c.row, Dept);
        if (c.typed.isEmpty())
            press(Qt::Key_Return);
        else
            type(c.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(grid->Rows(), c.expectedRows);
        EXPECT_EQ(cursor(), c.expectedCursor);
        EXPECT_EQ(grid->TextMatrix(c.row, Dept), c.typed);
    }
}

TEST_F(ChargeGridTest, EnterAtTheEndOfARowGoesToTheNextRowsFirstUnlockedColumn)
{
    fillLines({{"N", "PA", "X1", "EXAM", "ROUTINE", "100", "1"}});
    grid->setColLocked(Amount, false);
    goTo(1, Amount);
    type("150");
    press(Qt::Key_Return);
    EXPECT_EQ(log.mid(4), QStringList({"after 1,7", "enter 2,1"}));  // column 0 is locked
    EXPECT_EQ(grid->Rows(), 3);  // line 1 was not the last row

    // On the last row there is nowhere further to go.
    grid->setEntryRow(false);
    goTo(2, Amount);
    type("1");
    press(Qt::Key_Return);
    EXPECT_EQ(cursor(), QPoint(2, Amount));
}

TEST_F(ChargeGridTest, F3DeletesTheCurrentLineShiftsPerRowStateAndKeepsTheTotalRight)
{
    fillLines({{"", "PA", "A", "", "", "", "", "100.00"},
               {"", "PA", "B", "", "", "", "", "1,234.50"},
               {"", "PA", "C", "", "", "", "", "0.25"}});
    QStringList requestNums{"", "R1", "R2", "R3"};  // indexed by row, as a screen keeps them
    grid->onRowDeleted([&](int row) {
        log << QString("deleted %1").arg(row);
        if (row < requestNums.size())
            requestNums.removeAt(row);
        log << "total " + grid->ColumnTotal(Amount, 1, grid->Rows() - 1).toString(2);
    });
    ASSERT_EQ(grid->ColumnTotal(Amount, 1, grid->Rows() - 1), db::Currency::fromText("1334.75"));

    goTo(2, Code);
    press(Qt::Key_F3);
    EXPECT_EQ(log, QStringList({"deleted 2", "total 100.25", "enter 2,2"}));  // another line under the cursor
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(2, Code), "C");
    EXPECT_EQ(requestNums, QStringList({"", "R1", "R3"}));
    EXPECT_EQ(cursor(), QPoint(2, Code));

    // F3 with an editor open drops the edit and deletes the line.
    goTo(1, Dept);
    type("ZZ");
    press(Qt::Key_F3);
    EXPECT_FALSE(grid->Editor());
    EXPECT_FALSE(log.join(' ').contains("validate"));
    EXPECT_EQ(grid->TextMatrix(1, Code), "C");
    EXPECT_EQ(grid->ColumnTotal(Amount, 1, grid->Rows() - 1), db::Currency::fromText("0.25"));
    EXPECT_EQ(requestNums, QStringList({"", "R3"}));

    // Never the entry row.
    goTo(2, Dept);
    press(Qt::Key_F3);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(grid->Rows(), 3);
}

TEST_F(ChargeGridTest, F3OnAGridWithoutEntryRowDeletesItsLastLine)
{
    grid->setEntryRow(false);
    grid->setRows(3);
    grid->setTextMatrix(1, Code, "A");
    grid->setTextMatrix(2, Code, "B");
    goTo(2, Code);
    press(Qt::Key_F3);
    EXPECT_EQ(log, QStringList({"deleted 2", "enter 1,2"}));
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(cursor(), QPoint(1, Code));
    press(Qt::Key_F3);
    EXPECT_EQ(grid->Rows(), 1);  // the header alone
}

TEST_F(ChargeGridTest, LockedCellsNeverOpenAnEditor)
{
    fillLines({{"", "PA", "X1", "EXAM"}});
    goTo(1, Description);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_F2, Qt::Key_Space}) {
        press(key);
        EXPECT_FALSE(grid->Editor()) << key;
    }
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, Description)).center());
    EXPECT_FALSE(grid->Editor());
    EXPECT_EQ(grid->TextMatrix(1, Description), "EXAM");
    EXPECT_EQ(cursor(), QPoint(1, Description));  // typing did not search for a cell either
    EXPECT_TRUE(log.filter("validate").isEmpty());

    press(Qt::Key_Return);  // Enter on a locked cell moves on
    EXPECT_EQ(cursor(), QPoint(1, Type));

    grid->setColLocked(Description, false);
    goTo(1, Description);
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid->Editor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "EXAM");
}

TEST_F(ChargeGridTest, DropDownCellsPickTheirItemsByKey)
{
    goTo(1, Type);
    type("S");
    auto* box = qobject_cast<QComboBox*>(grid->Editor());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "STAT");
    EXPECT_EQ(log, QStringList({"change 1,4 STAT"}));
    press(Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, Type), "STAT");

    // F2 opens on the cell's item; a cell with a list of its own in an entry column.
    goTo(1, Type);
    press(Qt::Key_F2);
    box = qobject_cast<QComboBox*>(grid->Editor());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->currentText(), "STAT");
    press(Qt::Key_Escape);

    grid->setCellEditor(1, Code, ChargeGrid::List, {"ONE", "TWO"});
    goTo(1, Code);
    type("T");
    box = qobject_cast<QComboBox*>(grid->Editor());
    ASSERT_TRUE(box);
    press(Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, Code), "TWO");
    goTo(2, Code);  // the next row keeps its column's text box
    type("t");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(grid->Editor()));
}

TEST_F(ChargeGridTest, NumericCellsTakeDigitsAndOnePointOnly)
{
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"12a.5.0", "12.50"},
        {"-3", "3"},
        {"1,000", "1000"},
        {".5", ".5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        fillLines({{}});
        goTo(1, Quantity);
        type(c.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(1, Quantity), c.kept);
    }
}

TEST_F(ChargeGridTest, FormatsShowNumbersAsTheColumnSaysWhileTheTextStaysAsWritten)
{
    const struct {
        QString format;
        QString text;
        QString shown;
    } cases[] = {
        {"0.00", "150", "150.00"},
        {"0.00", "2.345", "2.35"},
        // rounded once from the number written, never first to money's four places
        {"0.00", "200.67499", "200.67"},
        {"#,##0.00", "1234.674999", "1,234.67"},
        {"##,###.00", "0.00499", ".00"},
        {"#,##0.00", "1234.5", "1,234.50"},
        {"#,##0.00", "1,234.5", "1,234.50"},
        {"##,###.00", "0", ".00"},
        {"##,###.00", "1500", "1,500.00"},
        {"0.00", "", ""},
        {"0.00", "N/A", "N/A"},
        {"", "150", "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.format + " " + c.text).toStdString());
        grid->setColFormat(Amount, c.format);
        grid->setTextMatrix(1, Amount, c.text);
        EXPECT_EQ(grid->DisplayText(1, Amount), c.shown);
        EXPECT_EQ(grid->TextMatrix(1, Amount), c.text);
    }
}

TEST_F(ChargeGridTest, ColumnTotalIsExactAndFollowsTheCellBeingTyped)
{
    fillLines({{"", "", "", "", "", "", "", "0.10"},
               {"", "", "", "", "", "", "", "0.20"},
               {"", "", "", "", "", "", "", "1,000.05"},
               {"", "", "", "", "", "", "", "abc"}});
    EXPECT_EQ(grid->ColumnTotal(Amount, 1, grid->Rows() - 1), db::Currency::fromText("1000.35"));
    EXPECT_EQ(grid->ColumnTotal(Amount, 0, 99), db::Currency::fromText("1000.35"));  // kept to the data rows
    EXPECT_EQ(grid->ColumnTotal(Amount, 2, 2), db::Currency::fromText("0.20"));

    // A Change handler refreshing the total sees what is typed.
    QStringList totals;
    grid->onChange([&](int, int, const QString&) { totals << grid->ColumnTotal(Amount, 1, grid->Rows() - 1).toString(2); });
    grid->setColLocked(Amount, false);
    goTo(1, Amount);
    type("2.5");
    EXPECT_EQ(totals, QStringList({"1002.25", "1002.25", "1002.75"}));
    press(Qt::Key_Escape);
    EXPECT_EQ(grid->ColumnTotal(Amount, 1, grid->Rows() - 1), db::Currency::fromText("1000.35"));
}

// An amount written with more places than money holds counts as it is shown, to the cent; one
// money holds counts as written.
TEST_F(ChargeGridTest, ColumnTotalTakesEachAmountOnceRounded)
{
    fillLines({{"", "", "", "", "", "", "", "200.67499"}, {"", "", "", "", "", "", "", "0.1005"}});
    EXPECT_EQ(grid->ColumnTotal(Amount, 1, grid->Rows() - 1), db::Currency::fromText("200.7705"));
}

TEST_F(ChargeGridTest, ClickingAnotherCellCommitsTheEditFirst)
{
    fillLines({{}, {}});
    grid->onAfterEdit([this](int r, int c) { log << QString("after %1,%2 at %3,%4").arg(r).arg(c).arg(grid->Row()).arg(grid->Col()); });
    goTo(1, Dept);
    type("PA");
    log.clear();
    const QRect target = grid->visualRect(grid->model()->index(1, Quantity));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
    // The handlers still see the edited cell as the current one.
    EXPECT_EQ(log, QStringList({"validate 1,1 PA 0 cell=PA", "after 1,1 at 1,1", "enter 2,6"}));
    EXPECT_EQ(grid->TextMatrix(1, Dept), "PA");
    EXPECT_EQ(cursor(), QPoint(2, Quantity));
}

TEST_F(ChargeGridTest, TabPastTheLastCellLeavesTheGrid)
{
    auto* next = new QLineEdit(&screen);
    next->setObjectName("txtGross");
    next->show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    grid->setFocus();
    goTo(1, Quantity);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    press(Qt::Key_Tab);  // the locked Amount is passed over: no cell further
    EXPECT_EQ(cursor(), QPoint(1, Quantity));
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(ChargeGridTest, AnEditEndedByAnArrowOrAClickMovesOnOnlyWhenAcceptedAndNotPlaced)
{
    struct Case {
        const char* name;
        bool click;        // ended by a click on (3, Quantity), else by Down
        bool refused;
        int afterEditTo;   // column AfterEdit moves to, -1 none
        QPoint expected;
    };
    const Case cases[] = {
        {"Down, accepted", false, false, -1, {2, Dept}},
        {"Down, refused", false, true, -1, {1, Dept}},
        {"Down, AfterEdit places the cursor", false, false, Quantity, {1, Quantity}},
        {"click, accepted", true, false, -1, {3, Quantity}},
        {"click, refused", true, true, -1, {1, Dept}},
        {"click, AfterEdit places the cursor", true, false, Code, {1, Code}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillLines({{}, {}, {}});
        refuse = c.refused;
        grid->onAfterEdit([&](int, int) {
            if (c.afterEditTo >= 0)
                grid->setCol(c.afterEditTo);
        });
        goTo(1, Dept);
        type("PA");
        if (c.click) {
            const QRect target = grid->visualRect(grid->model()->index(2, Quantity));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
        } else {
            press(Qt::Key_Down);
        }
        EXPECT_EQ(cursor(), c.expected);
    }
}

namespace {

TEST_F(ChargeGridTest, LeftAndRightMoveThroughTheLinesUnlockedCellsAsTabDoes)
{
    // Description and Price locked: Right from Code goes on to Type, not into the locked cells.
    grid->setColLocked(Amount, false);
    goTo(1, Dept);
    QList<int> right, tab;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Right);
        right << grid->Col();
    }
    EXPECT_EQ(right, QList<int>({Code, Type, Quantity, Amount, Amount})) << "stops at the line's end";
    goTo(1, Dept);
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        tab << grid->Col();
    }
    EXPECT_EQ(tab, right.mid(0, 4));
    QList<int> left;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Left);
        left << grid->Col();
    }
    EXPECT_EQ(left, QList<int>({Quantity, Type, Code, Dept, Dept}));
    EXPECT_EQ(grid->Row(), 1);
    // Inside an open editor the arrows move the text cursor, not the cell.
    goTo(1, Code);
    type("12");
    press(Qt::Key_Left);
    type("3");
    EXPECT_EQ(grid->TextMatrix(1, Code), "132");
    EXPECT_EQ(grid->Col(), Code);
}

TEST_F(ChargeGridTest, AnEditorOpenedOnTheCellsTextHasItSelectedSoTypingReplacesIt)
{
    fillLines({{"", "PA", "1001", "", "ROUTINE", "", "4", ""}});
    struct Case {
        const char* how;
        int col;
        std::function<void()> open;
        const char* typed;
        const char* result;
    } cases[] = {
        {"Enter on the quantity", Quantity, [&] { press(Qt::Key_Return); }, "2", "2"},
        {"F2 on the code", Code, [&] { press(Qt::Key_F2); }, "1003", "1003"},
        {"a double click on the quantity", Quantity,
         [&] {
             const QPoint at = grid->visualRect(grid->model()->index(0, Quantity)).center();
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
         },
         "7", "7"},
        {"a key typed on the quantity", Quantity, [] {}, "3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        grid->setTextMatrix(1, Quantity, "4");
        grid->setTextMatrix(1, Code, "1001");
        goTo(1, c.col);
        c.open();
        type(c.typed);
        ASSERT_TRUE(grid->Editor());
        press(Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(1, c.col), c.result);
    }
}

TEST_F(ChargeGridTest, CommitChangedTellsAnUnchangedReCommitFromAChange)
{
    fillLines({{"", "PA", "1001", "", "ROUTINE", "", "4", ""}});
    QList<bool> changed;
    grid->onValidateCell([&](int, int, const QString&, int, bool&) { changed << grid->CommitChanged(); });
    goTo(1, Quantity);
    press(Qt::Key_Return);  // opens on "4"
    press(Qt::Key_Return);  // commits "4" again
    goTo(1, Quantity);
    type("5");
    press(Qt::Key_Return);
    EXPECT_EQ(changed, QList<bool>({false, true}));
}

}  // namespace
