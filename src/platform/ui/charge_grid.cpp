#include "platform/ui/charge_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/ui/handler.h"

namespace ui {

namespace {

constexpr int KindRole = Qt::UserRole + 1;
constexpr int ItemsRole = Qt::UserRole + 2;

// VB key codes of the keys that can end an edit.
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;

int vbKeyCode(int key)
{
    switch (key) {
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    default: return 0;
    }
}

// Keys that leave the edited cell for another row.
bool leavesCell(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// A number as the column's format shows it: "0.00" two decimals, "#,##0.00" with digit grouping,
// "##,###.00" without the leading 0 (".50"). Any other text is shown as it is.
QString formatNumber(const QString& text, const QString& format)
{
    static const QRegularExpression number(QStringLiteral(R"(^[-+]?(\d+\.?\d*|\.\d+)$)"));
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    if (format.isEmpty() || !number.match(plain).hasMatch())
        return text;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    // rounded once from the number typed, as money keeps it and the charge rule checks it
    QString shown = db::FixedText(plain.toDouble(), decimals, format.contains(QLatin1Char(',')) ? db::Digits::Grouped : db::Digits::Plain);
    const bool leadingZero = format.left(point < 0 ? format.size() : point).contains(QLatin1Char('0'));
    const qsizetype digits = shown.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (!leadingZero && decimals > 0 && shown.mid(digits, 2) == QLatin1String("0."))
        shown.remove(digits, 1);
    return shown;
}

}  // namespace

// The editors of the cells, and the cells drawn in their column's format.
class ChargeGridDelegate : public QStyledItemDelegate {
public:
    explicit ChargeGridDelegate(ChargeGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int row = index.row() + 1;
        const int col = index.column();
        const QStringList items = m_grid->CellItems(row, col);
        QWidget* editor = nullptr;
        if (m_grid->CellEditor(row, col) == ChargeGrid::List && !items.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->addItems(items);
            ChargeGrid* grid = m_grid;
            QObject::connect(box, &QComboBox::currentIndexChanged, grid, [grid, box](int) { grid->editorChanged(box->currentText()); });
            editor = box;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            if (m_grid->CellEditor(row, col) == ChargeGrid::Number) {
                // Quantities and prices: digits with at most one point, never negative.
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d*\.?\d*)")), line));
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            ChargeGrid* grid = m_grid;
            QObject::connect(line, &QLineEdit::textEdited, grid, [grid](const QString& text) { grid->editorChanged(text); });
            editor = line;
        }
        m_grid->editorOpened(editor, row, col);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QString text = index.data(Qt::EditRole).toString();
        const QSignalBlocker block(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(text);
            box->setCurrentIndex(at >= 0 ? at : 0);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (line->validator())
                text.remove(QLatin1Char(','));
            line->setText(text);
        }
    }

    // The grid writes the cell itself when the commit is accepted.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_grid->editorKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int col = index.column();
        option->text = m_grid->DisplayText(index.row() + 1, col);
        if (!m_grid->ColFormat(col).isEmpty() || m_grid->ColEditor(col) == ChargeGrid::Number)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    ChargeGrid* m_grid;
};

class ChargeGrid::Busy {
public:
    explicit Busy(ChargeGrid* grid) : m_grid(grid) { ++grid->m_busy; }
    ~Busy()
    {
        if (m_grid && --m_grid->m_busy == 0)
            m_grid->raiseEnterCell();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    QPointer<ChargeGrid> m_grid;
};

ChargeGrid::ChargeGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new ChargeGridDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setCols(2);
    setRows(2);
}

// ---- rows, columns and cells ----

int ChargeGrid::Rows() const
{
    return rowCount() + 1;
}

void ChargeGrid::setRows(int rows)
{
    Busy busy(this);
    rows = std::max(1, rows);
    if (m_editor && m_editRow >= rows)
        dropEditor();
    setRowCount(rows - 1);
}

int ChargeGrid::Cols() const
{
    return columnCount();
}

void ChargeGrid::setCols(int cols)
{
    Busy busy(this);
    cols = std::max(0, cols);
    if (m_editor && m_editCol >= cols)
        dropEditor();
    setColumnCount(cols);
    m_columns.resize(cols);
    labelHeaders();
}

bool ChargeGrid::validCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < Cols();
}

QString ChargeGrid::storedText(int row, int col) const
{
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : QTableWidget::item(row - 1, col);
    return it ? it->text() : QString();
}

QTableWidgetItem* ChargeGrid::cellItem(int row, int col)
{
    if (row == 0)
        return horizontalHeaderItem(col);  // every column has one (labelHeaders)
    QTableWidgetItem* it = QTableWidget::item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row - 1, col, it);
    }
    return it;
}

void ChargeGrid::store(int row, int col, const QString& text)
{
    cellItem(row, col)->setText(text);
}

QString ChargeGrid::TextMatrix(int row, int col) const
{
    if (!validCell(row, col)) {
        qWarning() << "ChargeGrid" << objectName() << "has no cell" << row << col;
        return {};
    }
    if (m_editor && row == m_editRow && col == m_editCol)
        return editorText();
    return storedText(row, col);
}

void ChargeGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (!validCell(row, col)) {
        qWarning() << "ChargeGrid" << objectName() << "has no cell" << row << col;
        return;
    }
    store(row, col, text);
}

db::Currency ChargeGrid::ColumnTotal(int col, int fromRow, int toRow) const
{
    db::Currency total;
    if (col < 0 || col >= Cols())
        return total;
    for (int row = std::max(1, fromRow); row <= std::min(toRow, Rows() - 1); ++row)
        total += db::Currency::typed(db::PlainNumber(TextMatrix(row, col)).value_or(0));
    return total;
}

bool ChargeGrid::rowHasText(int row) const
{
    for (int col = 0; col < Cols(); ++col)
        if (!storedText(row, col).isEmpty())
            return true;
    return false;
}

void ChargeGrid::labelHeaders()
{
    // A column without a header item would show its number.
    for (int col = 0; col < columnCount(); ++col)
        if (!horizontalHeaderItem(col))
            setHorizontalHeaderItem(col, new QTableWidgetItem(QString()));
}

// ---- columns ----

const ChargeGrid::Column& ChargeGrid::column(int col) const
{
    static const Column none;
    return col >= 0 && col < m_columns.size() ? m_columns[col] : none;
}

ChargeGrid::Column& ChargeGrid::column(int col)
{
    static Column scratch;
    if (col >= 0 && col < m_columns.size())
        return m_columns[col];
    qWarning() << "ChargeGrid" << objectName() << "has no column" << col;
    scratch = Column();
    return scratch;
}

bool ChargeGrid::ColLocked(int col) const
{
    return column(col).locked;
}

void ChargeGrid::setColLocked(int col, bool locked)
{
    column(col).locked = locked;
}

int ChargeGrid::ColWidth(int col) const
{
    const int twips = column(col).twips;
    return twips >= 0 ? twips : columnWidth(col) * TwipsPerPixel;
}

void ChargeGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    column(col).twips = std::max(0, twips);
    const int pixels = twips / TwipsPerPixel;
    setColumnHidden(col, pixels <= 0);
    if (pixels > 0)
        setColumnWidth(col, pixels);
}

void ChargeGrid::setColWidths(const QList<int>& twips)
{
    for (int col = 0; col < twips.size() && col < Cols(); ++col)
        setColWidth(col, twips[col]);
}

ChargeGrid::EditorKind ChargeGrid::ColEditor(int col) const
{
    return column(col).editor;
}

void ChargeGrid::setColEditor(int col, EditorKind kind, const QStringList& items)
{
    Column& c = column(col);
    c.editor = kind;
    c.items = items;
}

void ChargeGrid::setCellEditor(int row, int col, EditorKind kind, const QStringList& items)
{
    if (row < 1 || !validCell(row, col))
        return;
    QTableWidgetItem* it = cellItem(row, col);
    it->setData(KindRole, int(kind));
    it->setData(ItemsRole, items);
}

ChargeGrid::EditorKind ChargeGrid::CellEditor(int row, int col) const
{
    const QTableWidgetItem* it = row >= 1 && validCell(row, col) ? QTableWidget::item(row - 1, col) : nullptr;
    const QVariant kind = it ? it->data(KindRole) : QVariant();
    return kind.isValid() ? EditorKind(kind.toInt()) : ColEditor(col);
}

QStringList ChargeGrid::CellItems(int row, int col) const
{
    const QTableWidgetItem* it = row >= 1 && validCell(row, col) ? QTableWidget::item(row - 1, col) : nullptr;
    return it && it->data(KindRole).isValid() ? it->data(ItemsRole).toStringList() : column(col).items;
}

QString ChargeGrid::ColFormat(int col) const
{
    return column(col).format;
}

void ChargeGrid::setColFormat(int col, const QString& format)
{
    column(col).format = format;
    viewport()->update();
}

QString ChargeGrid::DisplayText(int row, int col) const
{
    const QString text = TextMatrix(row, col);
    return row >= 1 ? formatNumber(text, ColFormat(col)) : text;
}

// ---- the cursor ----

QPoint ChargeGrid::currentCell() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? QPoint(at.row() + 1, at.column()) : QPoint(-1, -1);
}

int ChargeGrid::Row() const
{
    return currentRow() < 0 ? 1 : currentRow() + 1;
}

void ChargeGrid::setRow(int row)
{
    if (row < 1 || row >= Rows()) {
        qWarning() << "ChargeGrid" << objectName() << "has no row" << row;
        return;
    }
    moveTo(row, Col());
}

int ChargeGrid::Col() const
{
    return currentColumn() < 0 ? 0 : currentColumn();
}

void ChargeGrid::setCol(int col)
{
    if (col < 0 || col >= Cols() || Rows() < 2) {
        qWarning() << "ChargeGrid" << objectName() << "has no column" << col;
        return;
    }
    moveTo(Row(), col);
}

void ChargeGrid::moveTo(int row, int col)
{
    if (row < 1 || !validCell(row, col))
        return;
    if (m_busy > 0)
        m_handlerMoved = true;
    Busy busy(this);
    if (m_editor && (row != m_editRow || col != m_editCol))
        commitEditor(0, 0);
    setCurrentCell(row - 1, col);
}

bool ChargeGrid::editable(int row, int col) const
{
    return validCell(row, col) && row >= 1 && !column(col).locked && !isColumnHidden(col);
}

bool ChargeGrid::advance(int direction)
{
    const QPoint from = currentCell();
    if (from.x() < 1)
        return false;
    int row = from.x();
    int col = from.y() + direction;
    while (row >= 1 && row < Rows()) {
        for (; col >= 0 && col < Cols(); col += direction)
            if (editable(row, col)) {
                moveTo(row, col);
                return true;
            }
        row += direction;
        col = direction > 0 ? 0 : Cols() - 1;
    }
    return false;
}

void ChargeGrid::stepInLine(int direction)
{
    const QPoint from = currentCell();
    if (from.x() < 1)
        return;
    for (int col = from.y() + direction; col >= 0 && col < Cols(); col += direction)
        if (editable(from.x(), col)) {
            moveTo(from.x(), col);
            return;
        }
}

void ChargeGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    if (m_busy == 0)
        raiseEnterCell();
}

void ChargeGrid::raiseEnterCell()
{
    const QPoint cell = currentCell();
    if (cell.x() < 1 || cell == m_entered)
        return;
    m_entered = cell;
    ++m_busy;
    if (m_enterCell)
        RunHandler([&] { m_enterCell(cell.x(), cell.y()); });
    --m_busy;
    // Where the handler put the cursor is its own doing: no EnterCell for it.
    m_entered = currentCell();
}

bool ChargeGrid::run(const std::function<void()>& handler)
{
    Busy busy(this);
    bool finished = false;
    RunHandler([&] {
        handler();
        finished = true;
    });
    return finished;
}

// ---- editing ----

bool ChargeGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid() || !editable(index.row() + 1, index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void ChargeGrid::editorOpened(QWidget* editor, int row, int col)
{
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    m_pending.reset();
}

QString ChargeGrid::editorText() const
{
    if (auto* box = qobject_cast<QComboBox*>(m_editor.data()))
        return box->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(m_editor.data()))
        return line->text();
    return {};
}

void ChargeGrid::editorChanged(const QString& text)
{
    if (!m_editor || !m_change)
        return;
    const int row = m_editRow;
    const int col = m_editCol;
    run([&] { m_change(row, col, text); });
}

bool ChargeGrid::editorKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEditor(vbKeyReturn, +1);
        return true;
    case Qt::Key_Tab:
        commitEditor(vbKeyTab, +1);
        return true;
    case Qt::Key_Backtab:
        commitEditor(vbKeyTab, -1);
        return true;
    case Qt::Key_F3:
        dropEditor();
        DeleteRow(Row());
        return true;
    default:
        return false;
    }
}

void ChargeGrid::commitEditor(int key, int advance)
{
    if (!m_editor)
        return;
    m_pending = Commit{m_editRow, m_editCol, editorText(), key, advance};
    closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

void ChargeGrid::dropEditor()
{
    if (!m_editor)
        return;
    m_pending.reset();
    closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
}

// Qt asks for the editor's data when the editor loses the focus or the cursor moves away.
void ChargeGrid::commitData(QWidget* editor)
{
    if (editor && editor == m_editor && !m_pending)
        m_pending = Commit{m_editRow, m_editCol, editorText(), 0, 0};
}

void ChargeGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint)
{
    const bool ours = editor && editor == m_editor;
    if (ours)
        m_editor = nullptr;
    // No hint: where the cursor goes after a commit is decided here, not by Qt.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!ours || !m_pending)
        return;
    const Commit commit = *m_pending;
    m_pending.reset();
    finishCommit(commit);
}

void ChargeGrid::finishCommit(const Commit& commit)
{
    if (!validCell(commit.row, commit.col))
        return;
    const QString old = storedText(commit.row, commit.col);
    const bool byKey = commit.key == vbKeyReturn || commit.key == vbKeyTab;
    if (!byKey && commit.text == old)
        return;
    Busy busy(this);
    m_handlerMoved = false;
    const QPoint at = currentCell();
    store(commit.row, commit.col, commit.text);
    m_commitChanged = commit.text != old;

    bool cancel = false;
    if (m_validateCell && !run([&] { m_validateCell(commit.row, commit.col, commit.text, commit.key, cancel); }))
        cancel = true;
    if (cancel) {
        if (validCell(commit.row, commit.col) && storedText(commit.row, commit.col) == commit.text)
            store(commit.row, commit.col, old);
        m_commitHeld = true;
        return;
    }
    if (m_afterEdit)
        run([&] { m_afterEdit(commit.row, commit.col); });
    m_commitHeld = m_handlerMoved;
    if (m_entryRow && commit.row == Rows() - 1 && rowHasText(commit.row))
        setRowCount(rowCount() + 1);
    if (commit.advance != 0 && !m_handlerMoved && currentCell() == at)
        advance(commit.advance);
}

// ---- keys, mouse and F3 ----

void ChargeGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_editor) {
        if (leavesCell(key)) {
            Busy busy(this);
            m_commitHeld = false;
            commitEditor(vbKeyCode(key), 0);
            if (!m_commitHeld)
                QTableWidget::keyPressEvent(event);
        } else if (!m_forwarding) {
            // A key sent to the grid while a cell is edited is the editor's; one the editor
            // leaves comes back here and is dropped.
            m_forwarding = true;
            QCoreApplication::sendEvent(m_editor, event);
            m_forwarding = false;
        }
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_F3:
        if (currentIndex().isValid())
            DeleteRow(Row());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid()) {
            if (editable(Row(), Col()))
                edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
            else
                advance(+1);
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            stepInLine(key == Qt::Key_Right ? +1 : -1);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Past the first or last cell Tab leaves the grid (not through the view's own Tab
        // handling, which would send the key back here).
        if (!advance(key == Qt::Key_Tab ? +1 : -1))
            QWidget::focusNextPrevChild(key == Qt::Key_Tab);
        return;
    default:
        QTableWidget::keyPressEvent(event);
    }
}

void ChargeGrid::mousePressEvent(QMouseEvent* event)
{
    Busy busy(this);
    if (m_editor) {
        const QModelIndex at = indexAt(event->position().toPoint());
        if (!at.isValid() || at.row() + 1 != m_editRow || at.column() != m_editCol) {
            m_commitHeld = false;
            commitEditor(0, 0);
            if (m_commitHeld)
                return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void ChargeGrid::DeleteRow(int row)
{
    if (row < 1 || row >= Rows() || (m_entryRow && row == Rows() - 1))
        return;
    Busy busy(this);
    dropEditor();
    const int current = Row();
    const int col = Col();
    const bool hadCursor = currentIndex().isValid();
    removeRow(row - 1);
    if (hadCursor && Rows() > 1) {
        // The cursor keeps its place; on the deleted line it now stands on the next one.
        if (current == row)
            m_entered = QPoint(-1, -1);
        setCurrentCell((current > row ? current - 1 : std::min(current, Rows() - 1)) - 1, col);
    }
    if (m_rowDeleted)
        run([&] { m_rowDeleted(row); });
}

}  // namespace ui
