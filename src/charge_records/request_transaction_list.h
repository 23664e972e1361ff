#pragma once
// What the request-transaction list and the charge-slip search share: the search of the list
// procedure, the grid's widths and the colour of each row by its slip (a cash patient's official
// receipt, "OR...", or a request's charge slip).
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QEvent;
class QLineEdit;
class QWidget;

namespace ui {
class FlexGrid;
}

namespace charge_records {

// Background of a cash patient's receipt row.
QColor CashRowColour();
// Background and text of a request slip row.
QColor SlipRowColour();
QColor SlipTextColour();
// Only "OR" in capitals marks a receipt.
bool IsReceipt(const QString& slip);

// The pictures of the printed mark: 1 not printed, 2 printed.
const QIcon& PrintedPicture(int index);

// The keys of a list's search box: Enter searches, Down arrow goes to the list. True when the
// event was one of them.
bool SearchBoxKey(QEvent* event, QLineEdit* box, QWidget* list, const std::function<void()>& search);

// Runs "<procedure> 'PA',<text quoted>" and, when it returns rows, binds them to the grid, sets
// the widths (twips, from column 0; a negative width leaves the column as bound) and colours the
// data rows by the slip number in column slipCol; with a printedCol, column 0 shows each row's
// printed picture by that column's flag. The first screenful is read at once and the rest as the
// list scrolls, each row coloured as it comes. The rows shown; 0 leaves the grid as it was.
int ShowTransactions(ui::FlexGrid& grid, const QString& procedure, const QString& text, const QList<int>& widths, int slipCol,
                     int printedCol = -1);

}  // namespace charge_records
