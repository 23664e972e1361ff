// A grid shaped after VB's MSHFlexGrid, for the lists and pick lists of the forms.
//
//   grd->setCols(3); grd->setRows(1);                   // header row only
//   grd->setTextMatrix(0, 1, "Name");                    // row 0 is the header
//   grd->AddItem("\tD'ANGELO, ANA\t12345");              // a data row, texts split at tabs
//   grd->setColWidth(1, 3000);                           // twips, as VB
//   connect(grd, &ui::FlexGrid::rowChosen, this, [this](int row) { ... grd->TextMatrix(row, 2) ... });
//
// Rows and columns are counted as in VB: Rows() includes the fixed rows, and TextMatrix(0, c) is
// the header text when there is a fixed row (shown in Qt's header, so it stays on top while the
// list scrolls). Further fixed rows and the fixed columns are ordinary cells drawn as fixed and
// not selectable. The grid is read-only; by default a click selects the whole row.
// A new grid is VB's default one: 2 rows, 2 columns, FixedRows 1 and FixedCols 1 (a grey column
// 0): set FixedCols 0 for a grid without the fixed column.
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class QLineEdit;

namespace ui {

// Twips per pixel at the 96 dpi the VB layouts were made for.
inline constexpr int TwipsPerPixel = 15;

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    // Out-of-range cells read as "" and are not written (with a warning).
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // The current cell; FixedRows()/FixedCols() when there is none.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);

    // In twips. A height of 0 hides the row (row 0: the header).
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);

    // Alignment of the column's cells below the fixed rows, present and future.
    Qt::Alignment ColAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // True: a click selects the whole row (the default); false: a single cell.
    void setRowSelection(bool wholeRows);

    // Adds a row at the end (or before `row`), its texts split at tabs from column 0.
    void AddItem(const QString& tabbedText, int row = -1);
    void RemoveItem(int row);
    // Empties every cell, the fixed ones too; Rows and Cols stay.
    void Clear();
    // As binding a recordset: the header names in row 0 and the rows below, both starting at
    // column FixedCols(); Cols and Rows follow, with one empty row when there is no data.
    void setDataSource(const QStringList& headers, const QList<QStringList>& rows);

    // A long list holds the cells of the rows around those shown only (grid_binding.h): a data
    // row without cells is filled by the source when its text is asked for. Lets go of the cells
    // of data rows first..last (VB numbers); the rows stay.
    using RowSource = std::function<void(int row)>;
    void setRowSource(RowSource source) { m_rowSource = std::move(source); }
    void ForgetRows(int first, int last);

signals:
    // A data row chosen by double-click or Enter (VB row number).
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int headerRows() const { return m_fixedRows > 0 ? 1 : 0; }
    bool validCell(int row, int col) const;
    QTableWidgetItem* cell(int row, int col);
    // The fixed cells of the table rows from `fromRow` on.
    void styleFixedCells(int fromRow = 0);
    QString cellText(int row, int col) const;
    QList<QStringList> snapshot() const;
    void restore(const QList<QStringList>& texts);

    int m_fixedRows = 1;
    int m_fixedCols = 1;
    QList<Qt::Alignment> m_alignments;
    RowSource m_rowSource;
};

// Lays a text box (a child of the grid's window, outside its layouts) over a data cell as its
// editor: the cell's text in it (raising no change), selected, with the focus.
void ShowCellEditor(FlexGrid& grid, QLineEdit& editor, int row, int col);

}  // namespace ui
