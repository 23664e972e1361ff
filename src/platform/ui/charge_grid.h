// The charge grid: the one editable grid of the charge-entry screens (requests, out-patient
// requests, assessment, receivables), shaped after the VB grid those screens were written for.
//
//   grdInput = new ui::ChargeGrid(this);
//   grdInput->setObjectName("grdInput");
//   grdInput->setCols(15);
//   grdInput->setRows(2);                                     // header row and the empty entry row
//   grdInput->setColWidths({100, 1000, 1000, 4000, 1500, 1000, 1000, 1000, 0, 0, 0, 10, 10, 10, 10});
//   grdInput->setTextMatrix(0, 1, "Dept.");                   // row 0 is the header
//   grdInput->setColEditor(4, ui::ChargeGrid::List, {"ROUTINE", "STAT"});
//   grdInput->setColEditor(6, ui::ChargeGrid::Number);
//   grdInput->setColFormat(7, "0.00");                        // shown so; TextMatrix keeps what was written
//   for (int c : {0, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14}) grdInput->setColLocked(c, true);
//   grdInput->onEnterCell([this](int, int) { grdInput_EnterCell(); });
//   grdInput->onChange([this](int, int, const QString&) { grdInput_Change(); });
//   grdInput->onValidateCell([this](int, int, const QString&, int key, bool&) { grdInput_ValidateCell(key); });
//   grdInput->onAfterEdit([this](int, int) { grdInput_AfterEdit(); });
//   grdInput->onRowDeleted([this](int row) {                  // F3: keep per-row lists in step
//       if (row < NurseRequestNums.size()) NurseRequestNums.removeAt(row);
//       txtGross->setText(...grdInput->ColumnTotal(7, 1, grdInput->Rows() - 1)...);
//   });
//
// Rows and columns are counted as in VB: Rows() includes the header row 0, data rows are 1 to
// Rows() - 1, columns 0 to Cols() - 1. A new grid has 2 rows and 2 columns.
//
// How the grid behaves:
// - Editing. Typing in an unlocked cell opens its editor with the typed key (replacing the text);
//   Enter, F2 or a double click opens it on the text. Locked cells never open an editor, but the
//   cursor may stand on them (the arrows and the mouse reach every visible cell). Esc closes the
//   editor and the cell keeps its text. While a cell is edited, TextMatrix and ColumnTotal read
//   the editor's text for it, so a Change handler sees what is typed. An editor that opens on the
//   cell's text has it selected, so what is typed replaces it.
// - Editors: Entry (a text box), Number (digits and one point: quantities and prices are never
//   negative) and List (a drop-down of the column's items, opening on the cell's text when it is
//   one of them, else on the first item; typing a letter picks the item it starts). A cell may
//   have an editor of its own (setCellEditor); it moves with its row when a line is deleted.
// - Commit. Enter and Tab commit (always, even an unchanged or empty text); leaving the cell with
//   an arrow, the mouse, code or by focus commits only a changed text. A commit writes the text
//   into the cell, then raises ValidateCell(row, col, text, key, cancel), key being the VB code of
//   the key that ended the edit (13 Enter, 9 Tab, 38/40 Up/Down, 33/34 Page Up/Down, 0 otherwise).
//   Refused (cancel, or an error in the handler): the cell gets its old text back unless the
//   handler wrote the cell itself, no AfterEdit, and the cursor stays where it was. Accepted:
//   AfterEdit(row, col) follows: every accepted commit raises both, so a look-up belongs in one
//   of them; CommitChanged() tells them whether the commit changed the cell's text (an Enter on
//   an unchanged text is no change). Handlers run after the editor has closed and while the edited cell is still the
//   current one, so they may move the cursor, write cells and show messages.
// - After a commit by Enter or Tab the cursor goes right (Shift+Tab: left) to the next visible
//   unlocked column, past the row's end to the first one of the next row; on the last row it
//   stays. When a ValidateCell or AfterEdit handler sets Row or Col (even to the same cell), the
//   cursor stays where the handler put it. Enter on a locked cell and Tab outside an editor move
//   the same way without a commit, and there Tab past the last cell gives the focus onwards.
// - Entry row (on by default): an accepted commit in the last row that leaves text in that row
//   appends an empty row. setEntryRow(false) for a grid laid out without one: rows are then only
//   added by setRows.
// - EnterCell(row, col) is raised once each time the cursor comes to rest on another cell: moved
//   by keys, mouse or setRow/setCol. A move made while a handler of this grid runs is raised
//   once all is over (for a commit: after both handlers and the move onwards), one EnterCell for
//   the cell the cursor then stands on. A move made by an EnterCell handler itself is never
//   raised, so the handler can redirect the cursor (or unlock a column and set the same cell
//   again) without recursion. After F3 the cursor stands on another line, and EnterCell is
//   raised even when its row and column are the same.
// - Change(row, col, text) is raised for each change the user makes in an open editor; writing a
//   cell from code raises nothing.
// - F3 deletes the current line and the lines below move up; on a grid with an entry row the last
//   row is never deleted. RowDeleted(row) is then raised, before the EnterCell of the new cursor.
// - Formats (setColFormat: "0", "0.00", "#,##0.00", "##,###.00") only change how a number is
//   shown; TextMatrix gives back exactly what was written or typed. Formatted and Number columns
//   are right-aligned.
// - Every handler runs through ui::RunHandler: an error it raises is shown, not passed on.
// - The grid takes the focus with setFocus(); rows added or removed from code (setRows) raise
//   neither RowDeleted nor Change.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <optional>

#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"  // ui::TwipsPerPixel

namespace ui {

class ChargeGrid : public QTableWidget {
    Q_OBJECT
public:
    enum EditorKind { Entry, Number, List };

    using CellHandler = std::function<void(int row, int col)>;
    using ChangeHandler = std::function<void(int row, int col, const QString& text)>;
    using ValidateHandler = std::function<void(int row, int col, const QString& text, int key, bool& cancel)>;
    using RowHandler = std::function<void(int row)>;

    explicit ChargeGrid(QWidget* parent = nullptr);

    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);

    // The current cell. Row() is 1 and Col() 0 while there is none.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);

    // Out-of-range cells read as "" and are not written.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Sum of the column's texts read as numbers over rows from..to (kept to the data rows), each
    // as money keeps an amount typed (Currency::typed); empty and non-numeric texts count 0,
    // digit-grouping commas are ignored.
    db::Currency ColumnTotal(int col, int fromRow, int toRow) const;

    bool ColLocked(int col) const;
    void setColLocked(int col, bool locked);

    // In twips; a width under one pixel hides the column.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    void setColWidths(const QList<int>& twips);

    EditorKind ColEditor(int col) const;
    void setColEditor(int col, EditorKind kind, const QStringList& items = {});
    // The cell's own editor, in place of its column's.
    void setCellEditor(int row, int col, EditorKind kind, const QStringList& items = {});
    EditorKind CellEditor(int row, int col) const;
    QStringList CellItems(int row, int col) const;

    QString ColFormat(int col) const;
    void setColFormat(int col, const QString& format);
    // The cell's text as the grid shows it.
    QString DisplayText(int row, int col) const;

    bool EntryRow() const { return m_entryRow; }
    void setEntryRow(bool on) { m_entryRow = on; }

    // Deletes a data row as F3 does (never the entry row) and raises RowDeleted.
    void DeleteRow(int row);

    // The open editor, nullptr when no cell is edited.
    QWidget* Editor() const { return m_editor; }
    // Commits the open editor as leaving its cell does (a changed text only); a button that acts
    // on the lines calls it first, so what was typed counts.
    void CommitEdit() { commitEditor(0, 0); }
    // While a ValidateCell or AfterEdit handler runs: the commit changed the cell's text.
    bool CommitChanged() const { return m_commitChanged; }

    void onEnterCell(CellHandler handler) { m_enterCell = std::move(handler); }
    void onChange(ChangeHandler handler) { m_change = std::move(handler); }
    void onValidateCell(ValidateHandler handler) { m_validateCell = std::move(handler); }
    void onAfterEdit(CellHandler handler) { m_afterEdit = std::move(handler); }
    void onRowDeleted(RowHandler handler) { m_rowDeleted = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ChargeGridDelegate;
    struct Column {
        bool locked = false;
        int twips = -1;  // never set: Qt's own width
        EditorKind editor = Entry;
        QStringList items;
        QString format;
    };
    struct Commit {
        int row;
        int col;
        QString text;
        int key;     // VB key code; 0 when the cell was left another way
        int advance;  // +1 right, -1 left, 0 stay
    };
    // Counts the grid's handlers running; EnterCell waits until none is.
    class Busy;

    bool validCell(int row, int col) const;
    QTableWidgetItem* cellItem(int row, int col);
    QString storedText(int row, int col) const;
    void store(int row, int col, const QString& text);
    const Column& column(int col) const;
    Column& column(int col);
    bool editable(int row, int col) const;
    bool rowHasText(int row) const;
    QPoint currentCell() const;
    void moveTo(int row, int col);
    bool advance(int direction);  // false when there is no cell that way
    void stepInLine(int direction);  // Left and Right: the next unlocked cell of the line, if any
    void labelHeaders();

    // Editing.
    void editorOpened(QWidget* editor, int row, int col);
    void editorChanged(const QString& text);
    void commitEditor(int key, int advance);
    void dropEditor();
    void finishCommit(const Commit& commit);
    QString editorText() const;
    bool editorKey(QKeyEvent* event);

    void raiseEnterCell();
    // Runs a handler of the screen through RunHandler; false when it raised an error.
    bool run(const std::function<void()>& handler);

    QList<Column> m_columns;
    bool m_entryRow = true;

    QPointer<QWidget> m_editor;
    int m_editRow = -1;
    int m_editCol = -1;
    std::optional<Commit> m_pending;
    bool m_forwarding = false;

    int m_busy = 0;
    bool m_handlerMoved = false;
    // The last commit was refused or its handler placed the cursor: the key or click that ended
    // the edit does not move it on.
    bool m_commitHeld = false;
    bool m_commitChanged = false;
    QPoint m_entered{-1, -1};  // the cell of the last EnterCell (x: row, y: col)

    CellHandler m_enterCell;
    ChangeHandler m_change;
    ValidateHandler m_validateCell;
    CellHandler m_afterEdit;
    RowHandler m_rowDeleted;
};

}  // namespace ui
