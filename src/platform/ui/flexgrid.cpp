/*
 * Puts twips and row numbers that count the header on top of QTableWidget. While there are fixed
 * rows, row 0 lives in Qt's horizontal header, so a table row is the VB row less headerRows(), and
 * each method converts between the two. Cell items are made only when needed: cell() builds one on
 * the first write, and styleFixedCells() adds the fixed ones after a change of shape. Reads go
 * through TextMatrix(), which may first have the row source fill the row; cellText() reads only
 * what is already there.
 */
#include "platform/ui/flexgrid.h"

#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace ui {

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control, as it does from VB's grid; the arrows move in the list.
    // Otherwise a list would keep the keyboard user from the buttons below it.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // As a new MSHFlexGrid: two rows by two columns, the first of each fixed.
    setColumnCount(2);
    // One table row plus the header makes Rows() 2.
    setRowCount(1);
    styleFixedCells();
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Qt reports a table row. With two fixed rows, table row 0 is VB row 1, still fixed, so a
        // double-click there chooses nothing.
        const int vbRow = row + headerRows();
        if (vbRow >= m_fixedRows)
            emit rowChosen(vbRow);
    });
}

int FlexGrid::Rows() const
{
    return rowCount() + headerRows();
}

void FlexGrid::setRows(int rows)
{
    const int before = rowCount();
    // The header cannot be taken away here: with a fixed row, setRows(0) and setRows(1) both leave
    // no table rows, and Rows() stays 1.
    setRowCount(std::max(0, rows - headerRows()));
    // Rows added at the end: only theirs (a long list grows a screenful at a time).
    styleFixedCells(rowCount() > before ? before : 0);
}

int FlexGrid::Cols() const
{
    return columnCount();
}

void FlexGrid::setCols(int cols)
{
    setColumnCount(std::max(0, cols));
    styleFixedCells();
}

void FlexGrid::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    if (rows == m_fixedRows)
        return;
    // The texts are taken by VB number before m_fixedRows changes, because headerRows() decides
    // where row 0 is kept. Going from 1 fixed row to 0 moves row 0 out of the header into the
    // table.
    const QList<QStringList> texts = snapshot();
    const int total = Rows();
    for (int c = 0; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, nullptr);
    QTableWidget::clearContents();
    m_fixedRows = rows;
    horizontalHeader()->setVisible(m_fixedRows > 0);
    // Runs after m_fixedRows is set, so the total is split anew: 5 rows with a header are 4 table
    // rows, without one 5. The total grows if there are now more fixed rows than rows.
    setRows(std::max(total, m_fixedRows));
    restore(texts);
}

void FlexGrid::setFixedCols(int cols)
{
    const int old = m_fixedCols;
    m_fixedCols = std::max(0, cols);
    // Cells that stop being fixed become ordinary ones again.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = m_fixedCols; c < old && c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) {
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                it->setData(Qt::BackgroundRole, QVariant());
                it->setTextAlignment(ColAlignment(c));
            }
    styleFixedCells();
}

bool FlexGrid::validCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < Cols();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    if (!validCell(row, col)) {
        qWarning() << "FlexGrid" << objectName() << "has no cell" << row << col;
        return {};
    }
    // A missing item is the sign that the row is not filled. The source gets the VB row number and
    // is expected to write the texts into the grid; if it writes none, the cell reads as empty.
    if (m_rowSource && row >= m_fixedRows && !item(row - headerRows(), col))
        m_rowSource(row);
    return cellText(row, col);
}

QString FlexGrid::cellText(int row, int col) const
{
    const QTableWidgetItem* it = row < headerRows() ? horizontalHeaderItem(col)
                                                    : item(row - headerRows(), col);
    return it ? it->text() : QString();
}

void FlexGrid::ForgetRows(int first, int last)
{
    // takeItem() hands the item over, so it has to be deleted here; for a cell without an item
    // that is a harmless delete of null. Items of fixed columns go as well, and cell() makes them
    // fixed again when the row is refilled.
    for (int r = std::max(first, m_fixedRows); r <= last && r < Rows(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            delete takeItem(r - headerRows(), c);
}

// Expects a cell already checked with validCell(). The table or its header owns the item returned.
QTableWidgetItem* FlexGrid::cell(int row, int col)
{
    if (row < headerRows()) {
        QTableWidgetItem* header = horizontalHeaderItem(col);
        if (!header) {
            // An empty header would show the column number.
            header = new QTableWidgetItem(QString());
            setHorizontalHeaderItem(col, header);
        }
        return header;
    }
    const int r = row - headerRows();
    QTableWidgetItem* it = item(r, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (row < m_fixedRows || col < m_fixedCols) {
            // a fixed cell of a row filled again (a long list's)
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setTextAlignment(ColAlignment(col));
        }
        setItem(r, col, it);
    }
    return it;
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (!validCell(row, col)) {
        qWarning() << "FlexGrid" << objectName() << "has no cell" << row << col;
        return;
    }
    cell(row, col)->setText(text);
}

int FlexGrid::Row() const
{
    return currentRow() < 0 ? m_fixedRows : currentRow() + headerRows();
}

void FlexGrid::setRow(int row)
{
    // The header is no table row and cannot be current, so row 0 is ignored while there is one.
    // The current column is kept, or the first column after the fixed ones is taken.
    if (row >= headerRows() && row < Rows())
        setCurrentCell(row - headerRows(), std::max(0, currentColumn() < 0 ? m_fixedCols : currentColumn()));
}

int FlexGrid::Col() const
{
    return currentColumn() < 0 ? m_fixedCols : currentColumn();
}

void FlexGrid::setCol(int col)
{
    // A grid with only its header has no cell to make current. Without a current row the first
    // data row is taken: with two fixed rows, table row 1.
    if (col >= 0 && col < Cols() && rowCount() > 0)
        setCurrentCell(std::max(0, currentRow() < 0 ? m_fixedRows - headerRows() : currentRow()), col);
}

int FlexGrid::ColWidth(int col) const
{
    return columnWidth(col) * TwipsPerPixel;
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (twips <= 0)
        setColumnHidden(col, true);
    else {
        setColumnHidden(col, false);
        // Whole pixels only: 3000 twips give 200 pixels, while 100 give 6 and read back as 90.
        setColumnWidth(col, twips / TwipsPerPixel);
    }
}

int FlexGrid::RowHeight(int row) const
{
    if (row < headerRows())
        return horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height() * TwipsPerPixel;
    return rowHeight(row - headerRows()) * TwipsPerPixel;
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < headerRows()) {
        horizontalHeader()->setVisible(twips > 0);
        if (twips > 0)
            horizontalHeader()->setFixedHeight(twips / TwipsPerPixel);
        return;
    }
    if (row >= Rows())
        return;
    const int r = row - headerRows();
    setRowHidden(r, twips <= 0);
    // The base class's method, which takes a table row and pixels; the one of this class would
    // convert both again.
    if (twips > 0)
        QTableWidget::setRowHeight(r, twips / TwipsPerPixel);
}

Qt::Alignment FlexGrid::ColAlignment(int col) const
{
    return m_alignments.value(col, Qt::AlignLeft | Qt::AlignVCenter);
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0)
        return;
    // The list reaches only to the highest column set so far. Setting column 3 first fills 0 to 2
    // with the default, which ColAlignment() also gives for columns beyond the end.
    while (m_alignments.size() <= col)
        m_alignments.append(Qt::AlignLeft | Qt::AlignVCenter);
    m_alignments[col] = alignment;
    for (int r = std::max(0, m_fixedRows - headerRows()); r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col))
            it->setTextAlignment(alignment);
}

void FlexGrid::setRowSelection(bool wholeRows)
{
    setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void FlexGrid::AddItem(const QString& tabbedText, int row)
{
    // No row, or one past the end, appends. Row 0 becomes 1 while there is a header, as nothing
    // can go above it.
    const int at = row < 0 || row > Rows() ? Rows() : std::max(row, headerRows());
    insertRow(at - headerRows());
    const QStringList texts = tabbedText.split('\t');
    for (int c = 0; c < texts.size() && c < Cols(); ++c)
        setTextMatrix(at, c, texts[c]);
    styleFixedCells();
}

void FlexGrid::RemoveItem(int row)
{
    if (row >= headerRows() && row < Rows())
        removeRow(row - headerRows());
}

void FlexGrid::Clear()
{
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (!cellText(r, c).isEmpty())
                setTextMatrix(r, c, QString());
}

void FlexGrid::setDataSource(const QStringList& headers, const QList<QStringList>& rows)
{
    // Dropped first, so that the old list's source cannot fill rows of the new data.
    m_rowSource = {};
    QTableWidget::clearContents();
    setRowCount(0);  // the rows of a long list before are not styled again on their way out
    for (int c = 0; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, nullptr);
    // With one fixed column, three headers give four columns; with one fixed row and no data,
    // Rows() is 2.
    setCols(m_fixedCols + int(headers.size()));
    setRows(m_fixedRows + std::max<int>(1, int(rows.size())));
    if (m_fixedRows > 0)
        for (int c = 0; c < headers.size(); ++c)
            setTextMatrix(0, m_fixedCols + c, headers[c]);
    const int first = m_fixedRows;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
            setTextMatrix(first + r, m_fixedCols + c, rows[r][c]);
    styleFixedCells();
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Row() gives the first data row even when nothing is current, hence the test of
        // currentRow().
        if (currentRow() >= 0 && Row() >= m_fixedRows) {
            emit rowChosen(Row());
            event->accept();
        } else {
            // Passes Enter on to the parent, where a form can click its default button.
            event->ignore();
        }
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Counts `fromRow` in table rows, not VB rows. Cells outside the fixed rows and columns are left
// as they are.
void FlexGrid::styleFixedCells(int fromRow)
{
    // A heading nobody wrote is empty, as on the grid this stands in for (Qt would number it).
    if (headerRows() > 0)
        for (int c = 0; c < columnCount(); ++c)
            if (!horizontalHeaderItem(c))
                setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    const QBrush fixed = palette().button();
    for (int r = std::max(0, fromRow); r < rowCount(); ++r) {
        // With two fixed rows, table row 0 is VB row 1 and is fixed across its whole width.
        const bool fixedRow = r + headerRows() < m_fixedRows;
        for (int c = 0; c < columnCount(); ++c) {
            if (!fixedRow && c >= m_fixedCols)
                continue;
            QTableWidgetItem* it = cell(r + headerRows(), c);
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(fixed);
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

QList<QStringList> FlexGrid::snapshot() const
{
    QList<QStringList> texts;
    for (int r = 0; r < Rows(); ++r) {
        QStringList row;
        // Rows the source has not filled are saved as empty texts instead of being loaded.
        for (int c = 0; c < Cols(); ++c)
            row << cellText(r, c);
        texts << row;
    }
    return texts;
}

void FlexGrid::restore(const QList<QStringList>& texts)
{
    for (int r = 0; r < texts.size() && r < Rows(); ++r)
        for (int c = 0; c < texts[r].size() && c < Cols(); ++c)
            if (!texts[r][c].isEmpty())
                setTextMatrix(r, c, texts[r][c]);
}

void ShowCellEditor(FlexGrid& grid, QLineEdit& editor, int row, int col) {
  {
    // Blocks signals for this inner block only, so what the user types afterwards is reported.
    const QSignalBlocker quiet(&editor);
    editor.setText(grid.TextMatrix(row, col));
  }
  // The model counts table rows, so the header is taken off here as headerRows() does inside the
  // class.
  const QRect cell = grid.visualRect(grid.model()->index(row - (grid.FixedRows() > 0 ? 1 : 0), col));
  QWidget* window = editor.parentWidget();
  // The cell's rectangle is in viewport coordinates and the editor is placed in those of its
  // parent, so that parent has to be an ancestor of the grid.
  editor.setGeometry(QRect(grid.viewport()->mapTo(window, cell.topLeft()), cell.size()));
  editor.show();
  editor.raise();
  editor.selectAll();
  editor.setFocus();
}

}  // namespace ui
