// The early assessment grid: a code looked up fills its line and the editor passes on to the
// quantity, the amount and total follow, a duplicate code is refused, and the eighth line is the
// last.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cash_assessment/frmAssess.h"
#include "core/globals.h"
#include "platform/components/code_search.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace {

using F = frmAssess;

// Works the early assessment grid with real mouse clicks on cells and with keys sent to its one
// entry box, which moves from cell to cell. SetUp opens the form for each test and TearDown
// unloads it. Keys go to the box and not to the table, so a test clicks a cell before it calls
// type() or enter(). The parameterised fixtures further down inherit all of this and add only
// their case.
class EarlyGrid : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_NE(ui::formByName(QStringLiteral("frmAssess")), nullptr) << "reachable by name";
    // The look-up object is a global shared beyond this form, so its section is set here and does
    // not depend on what ran earlier.
    gCodeSearch->OtherSectionID = QStringLiteral("EQ");  // as the last look-up left it
    grid = &ui::form<frmAssess>();
    grid->Show();
  }
  void TearDown() override {
    if (grid->IsLoaded()) grid->Unload();
    AppTest::TearDown();
  }
  QString cell(int r, int c) const { return grid->grdTable->TextMatrix(r, c); }
  // Where the editor stands, or (-1, -1) when it is hidden.
  std::pair<int, int> editorAt() const {
    // The table keeps a current row and column even while the editor is hidden, so visibility is
    // asked first.
    if (!grid->txtEntry->isVisible()) return {-1, -1};
    return {grid->grdTable->Row(), grid->grdTable->Col()};
  }
  void clickCell(int r, int c) {
    const QRect rect = grid->grdTable->visualRect(grid->grdTable->model()->index(r - 1, c));
    QTest::mouseClick(grid->grdTable->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void type(const QString& text) { QTest::keyClicks(grid->txtEntry, text); }
  void enter() { QTest::keyClick(grid->txtEntry, Qt::Key_Return); }
  // A line entered as a user does: code, Enter, quantity, Enter.
  void enterLine(int r, const QString& code, const QString& quantity) {
    // Only the code cell is clicked. The quantity is typed wherever the first Enter takes the
    // editor, so this works only for a code that is found and not refused.
    clickCell(r, F::kCode);
    type(code);
    enter();
    type(quantity);
    enter();
  }

  // The form itself, despite the name; the table is grid->grdTable.
  frmAssess* grid = nullptr;
};

TEST_F(EarlyGrid, AFoundCodeFillsItsLineAndTheEditorPassesOnToTheQuantity) {
  // The heading and eight lines, all there from the start.
  ASSERT_EQ(grid->grdTable->Rows(), 9);
  ASSERT_EQ(grid->grdTable->Cols(), 6);
  EXPECT_EQ(cell(0, 1), "Exam Code");
  EXPECT_EQ(cell(0, 5), "Amount");
  clickCell(1, F::kCode);
  ASSERT_EQ(editorAt(), std::make_pair(1, int(F::kCode)));
  type("eq01");
  EXPECT_EQ(cell(1, F::kCode), "EQ01") << "typed in capitals, copied into the cell as typed";
  enter();
  EXPECT_EQ(cell(1, F::kName), "NEBULIZER MACHINE RENTAL (PER DAY)");
  EXPECT_EQ(cell(1, F::kPrice), "350.00");
  EXPECT_EQ(editorAt(), std::make_pair(1, int(F::kQuantity))) << "name and price are passed over";
  type("2x");
  EXPECT_EQ(cell(1, F::kQuantity), "2") << "the quantity drops letters";
  enter();
  // 2 at 350.00.
  EXPECT_EQ(cell(1, F::kAmount), "700.00");
  EXPECT_EQ(grid->txtGross->text(), "700.00");
  EXPECT_EQ(editorAt(), std::make_pair(2, int(F::kCode))) << "on to the next line";

  enterLine(2, "EQ03", "3");
  // 3 at 250.00, which brings the total to 700 + 750. This total box groups no thousands, unlike
  // the one on the later screen.
  EXPECT_EQ(cell(2, F::kAmount), "750.00");
  EXPECT_EQ(grid->txtGross->text(), "1450.00");
}

TEST_F(EarlyGrid, ACodeAnotherLineHoldsIsRefusedAndTheCellEmptied) {
  enterLine(1, "EQ01", "1");
  clickCell(2, F::kCode);
  type("EQ01");
  // Queued before Enter, since the look-up raises the message during that key press.
  ui::script().expectMsgBox("Exam already selected.", "Assessment", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
  enter();
  EXPECT_EQ(cell(2, F::kCode), "");
  EXPECT_EQ(cell(2, F::kName), "");
  EXPECT_EQ(editorAt(), std::make_pair(2, int(F::kCode)));
  // The editor is emptied along with the cell; it stays on the code, ready for another.
  EXPECT_EQ(grid->txtEntry->text(), "");
}

TEST_F(EarlyGrid, ACodeNotFoundStaysTypedWithTheEditorInPlace) {
  clickCell(1, F::kCode);
  type("ZZ9");
  // A code nobody knows opens the search list, and closing it without a pick counts as not found.
  // The typed text then stays, whereas a duplicate is wiped.
  ui::script().expectModal("frmCodeSearchList", [](ui::Form& list) { list.Unload(); });
  enter();
  EXPECT_EQ(cell(1, F::kCode), "ZZ9");
  EXPECT_EQ(cell(1, F::kName), "");
  EXPECT_EQ(editorAt(), std::make_pair(1, int(F::kCode)));
}

TEST_F(EarlyGrid, EntryStopsAtTheEighthLine) {
  for (int r = 1; r <= F::kLines; ++r) {
    // The quantity cells are clicked directly and no code is entered, so the limit depends on the
    // line reached and not on what the lines hold.
    clickCell(r, F::kQuantity);
    type("1");
    if (r == F::kLines) ui::script().expectMsgBox("Data entry is limited to 8 items only.", ui::AppTitle(), ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    enter();
  }
  EXPECT_EQ(grid->grdTable->Rows(), 9) << "no ninth line";
  EXPECT_EQ(grid->grdTable->Row(), F::kLines);
  // With no next line to go to, the editor is put away and the focus moves to Save.
  EXPECT_FALSE(grid->txtEntry->isVisible());
  EXPECT_EQ(grid->focusWidget(), grid->cmdSave);
}

// Where a click leaves the editor: never over the name, and on past price and amount.
struct ClickCase {
  int row, col;
  int editorRow, editorCol;  // -1: no editor
};
// Each case runs as a test of its own on a freshly opened form.
class EarlyGridClick : public EarlyGrid, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(EarlyGridClick, PutsTheEditorOnAnEditableCell) {
  clickCell(GetParam().row, GetParam().col);
  EXPECT_EQ(editorAt(), std::make_pair(GetParam().editorRow, GetParam().editorCol));
}
INSTANTIATE_TEST_SUITE_P(Cells, EarlyGridClick,
                         ::testing::Values(ClickCase{3, F::kCode, 3, F::kCode}, ClickCase{3, F::kQuantity, 3, F::kQuantity},
                                           ClickCase{3, F::kPrice, 3, F::kQuantity}, ClickCase{3, F::kAmount, 4, F::kCode},
                                           ClickCase{3, F::kName, -1, -1}));

// The arrows move the editor between lines in the same column, within the eight.
struct ArrowCase {
  int row;
  Qt::Key key;
  int toRow;
};
class EarlyGridArrow : public EarlyGrid, public ::testing::WithParamInterface<ArrowCase> {};

// The quantity column is used throughout, so the check also shows that the column is kept.
TEST_P(EarlyGridArrow, MovesWithinTheLines) {
  clickCell(GetParam().row, F::kQuantity);
  QTest::keyClick(grid->txtEntry, GetParam().key);
  EXPECT_EQ(editorAt(), std::make_pair(GetParam().toRow, int(F::kQuantity)));
}
INSTANTIATE_TEST_SUITE_P(Arrows, EarlyGridArrow,
                         ::testing::Values(ArrowCase{1, Qt::Key_Up, 1}, ArrowCase{2, Qt::Key_Up, 1}, ArrowCase{7, Qt::Key_Down, 8},
                                           ArrowCase{8, Qt::Key_Down, 8}));

TEST_F(EarlyGrid, EscapeLeavesTheCellAndTheButtonsDoNothing) {
  clickCell(1, F::kCode);
  type("EQ");
  QTest::keyClick(grid->txtEntry, Qt::Key_Escape);
  EXPECT_FALSE(grid->txtEntry->isVisible());
  // The text stays because it is copied into the cell while it is typed; Escape only hides the
  // editor.
  EXPECT_EQ(cell(1, F::kCode), "EQ");
  // Even cmdClose leaves the form loaded, so it is TearDown that unloads it.
  for (QPushButton* b : {grid->cmdSave, grid->cmdPrint, grid->cmdClose}) b->click();
  EXPECT_TRUE(grid->IsLoaded());
}

}  // namespace
