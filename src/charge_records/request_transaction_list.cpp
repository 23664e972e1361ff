/*
 * Runs a transaction search and fills a grid with its slips, giving each row its colours and, if
 * asked, a printed picture. ShowTransactions hands the grid a formatting callback along with the
 * recordset, so rows read later, on scrolling, look like the first ones. The smaller helpers serve
 * that callback or the search box's keys.
 */
#include "charge_records/request_transaction_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/db/statement.h"

namespace charge_records {

QColor CashRowColour() { return QColor(255, 192, 192); }
QColor SlipRowColour() { return QColor(128, 128, 255); }
QColor SlipTextColour() { return QApplication::palette().color(QPalette::Base); }

bool IsReceipt(const QString& slip) { return slip.startsWith(QLatin1String("OR"), Qt::CaseSensitive); }

namespace {

QIcon picture(bool printed) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(printed ? QColor(0, 128, 0) : QColor(128, 128, 128), 2));
  painter.setBrush(printed ? QColor(144, 238, 144) : QColor(255, 255, 255));
  painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
  if (printed) painter.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(6.5, 9.5), QPointF(10.5, 4.5)}));
  return QIcon(pixmap);
}

void paint(ui::FlexGrid& grid, int row, int col, const QColor& background, const QColor* text) {
  // Grid rows count the header but table items do not: with a fixed row, grid row 1 is item row 0.
  const int header = grid.FixedRows() > 0 ? 1 : 0;
  QTableWidgetItem* item = grid.item(row - header, col);
  if (!item) {
    // Writing the cell's own text back gives it an item to carry the colours, without changing
    // what it shows.
    grid.setTextMatrix(row, col, grid.TextMatrix(row, col));
    item = grid.item(row - header, col);
  }
  if (!item) return;
  item->setBackground(background);
  if (text) item->setForeground(*text);
}

}  // namespace

const QIcon& PrintedPicture(int index) {
  static const QIcon notPrinted = picture(false);
  static const QIcon printed = picture(true);
  return index == 2 ? printed : notPrinted;
}

bool SearchBoxKey(QEvent* event, QLineEdit* box, QWidget* list, const std::function<void()>& search) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Paints the box at once, because the search then holds the thread and would delay the last
    // typed letter.
    box->repaint();
    ui::RunHandler(search);
    return true;
  }
  if (key == Qt::Key_Down) {
    list->setFocus();
    return true;
  }
  return false;
}

int ShowTransactions(ui::FlexGrid& grid, const QString& procedure, const QString& text, const QList<int>& widths, int slipCol,
                     int printedCol) {
  // A common surname matches a great many slips: the first screenful now, the rest as the list
  // scrolls; what the last list would still read is let go first.
  ui::ReleaseRecordset(grid);
  db::Connection& conn = CurrentUserConnection();
  db::FetchLater later(conn, ui::kFirstRows);
  db::Recordset rs = conn.Execute(db::Sql(procedure + QStringLiteral(" 'PA',%1"), text));
  // The old rows stay on show, but ReleaseRecordset has already ended any further reading for
  // them.
  if (rs.Eof()) return 0;
  const QColor slipText = SlipTextColour();
  // Each row its colour (and picture) as it comes into the list.
  auto format = [&grid, slipCol, printedCol, slipText](int first, int last) {
    // This can run after ShowTransactions has returned, so all but the grid is captured by value,
    // and the grid must outlive the binding.
    for (int r = first; r <= last; ++r) {
      const bool receipt = IsReceipt(grid.TextMatrix(r, slipCol));
      // Starts at column 1, as column 0 is kept for the picture; a null text colour leaves a
      // receipt's text as it is.
      for (int c = 1; c < grid.Cols(); ++c) paint(grid, r, c, receipt ? CashRowColour() : SlipRowColour(), receipt ? nullptr : &slipText);
      if (printedCol < 0) continue;
      grid.setTextMatrix(r, 0, QString());
      if (QTableWidgetItem* cell = grid.item(r - 1, 0))
        cell->setIcon(PrintedPicture(grid.TextMatrix(r, printedCol) == QLatin1String("Y") ? 2 : 1));
    }
  };
  const int rows = ui::BindRecordset(grid, rs, format);
  grid.setTextMatrix(0, 0, QString());
  // With widths {300, -1, 900}, columns 0 and 2 are set, while column 1 and those past the list
  // stay as bound.
  for (int c = 0; c < widths.size() && c < grid.Cols(); ++c)
    if (widths[c] >= 0) grid.setColWidth(c, widths[c]);
  grid.viewport()->update();
  return rows;
}

}  // namespace charge_records
