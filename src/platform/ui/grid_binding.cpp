#include "platform/ui/grid_binding.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>

#include "platform/db/recordset.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"

namespace ui {

namespace {

QStringList rowText(const db::Recordset& rs, int r) {
  QStringList row;
  for (int c = 0; c < rs.FieldCount(); ++c) row << db::Text(rs.Cell(r, c));
  return row;
}

// A result bound to a grid and read as the grid scrolls: a screenful more each time the grid
// comes to its last row. The grid holds the cells of the rows around those shown only, and the
// recordset none of the rows it has handed over; a row scrolled back to is read again (the
// statement run again, the rows before it passed over). What is read again is the database as
// it is now: a row saved or removed meanwhile above moves the rows after it by one, and a list
// found shorter loses its last rows.
class BoundRows : public QObject {
 public:
  BoundRows(ui::FlexGrid& grid, const db::Recordset& rs, std::function<void(int, int)> shown)
      : QObject(&grid), grid_(grid), reader_(rs), shown_(std::move(shown)), count_(rs.FetchedCount()), held_{0, rs.FetchedCount()} {
    setObjectName(QStringLiteral("kv_pending_rows"));
    reader_.ReadAgainLater();
    reader_.Forget(reader_.FetchedCount());
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ui::RunHandler([this] { follow(); }); });
    grid.viewport()->installEventFilter(this);
    QPointer<BoundRows> self(this);
    grid.setRowSource([self](int row) {
      if (self && !self->busy_) ui::RunHandler([&] { self->show(row - self->grid_.FixedRows(), row - self->grid_.FixedRows()); });
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) ui::RunHandler([this] { follow(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  // The rows in view have their cells; at the last row, a screenful more is read.
  void follow() {
    if (busy_) return;
    const int fixed = grid_.FixedRows(), header = fixed > 0 ? 1 : 0;
    int top = grid_.rowAt(0), bottom = grid_.rowAt(grid_.viewport()->height() - 1);
    if (top < 0) return;
    if (bottom < 0) bottom = grid_.rowCount() - 1;
    top = std::max(0, top + header - fixed);
    bottom = bottom + header - fixed;
    if (bottom >= count_ - 1 && !complete_) bottom = count_ - 1 + kFirstRows;
    show(top, bottom);
  }

  // Gives list rows first..last (as far as the list goes) their cells, reading on past the rows
  // known so far; lets go of the cells of the rows farthest from them.
  void show(int first, int last) {
    if (busy_ || first > last) return;
    busy_ = true;
    struct Done {
      bool& busy;
      ~Done() { busy = false; }
    } done{busy_};
    const bool grows = last >= count_;
    if (!grows && first >= held_.first && last < held_.end) return;
    // The rows beyond those asked for come along on the side they are missing: a step on needs
    // no reading, and a reading from the start serves several screenfuls.
    const int from = std::max(0, first - kReadAround), to = grows ? last : std::min(count_ - 1, last + kReadAround);
    if (held_.first == held_.end || to < held_.first - 1 || from > held_.end) {
      // nowhere near what is held
      drop(held_.first, held_.end - 1);
      held_ = {from, from};
      read(from, to);
    } else {
      if (first < held_.first) read(from, held_.first - 1);
      if (last >= held_.end) read(held_.end, to);
    }
    // what is held stays around the rows shown
    const int keepFirst = std::max(held_.first, std::min(first, (first + last) / 2 - kKeptRows / 2));
    const int keepEnd = std::max(keepFirst, std::min(held_.end, keepFirst + kKeptRows));
    drop(held_.first, keepFirst - 1);
    drop(keepEnd, held_.end - 1);
    held_ = {keepFirst, keepEnd};
  }

  // Reads list rows from..to into the grid (a later part of the list as far as it goes).
  void read(int from, int to) {
    // rows let go of, or a cursor the connection closed: the statement again
    if (from < reader_.FetchedCount() || reader_.Cut()) {
      reader_ = reader_.Requery(kFirstRows);
      if (!reader_.IsOpen()) return;
    }
    // passed over: read and let go of at once
    while (reader_.FetchedCount() < from && !reader_.AllFetched()) {
      reader_.Fetch(std::min(from, reader_.FetchedCount() + kFirstRows * 10));
      reader_.Forget(reader_.FetchedCount());
      if (reader_.Cut()) return;
    }
    reader_.Fetch(to + 1);
    const int have = std::min(to + 1, reader_.FetchedCount());
    if (reader_.AllFetched()) {
      complete_ = true;
      if (reader_.FetchedCount() != count_) resize(reader_.FetchedCount());
    } else if (have > count_) {
      resize(have);
    }
    const int fixed = grid_.FixedRows(), fixedCols = grid_.FixedCols();
    for (int r = from; r < have; ++r) {
      const QStringList row = rowText(reader_, r);
      for (int c = 0; c < fixedCols; ++c) grid_.setTextMatrix(fixed + r, c, QString());
      for (int c = 0; c < row.size() && fixedCols + c < grid_.Cols(); ++c) grid_.setTextMatrix(fixed + r, fixedCols + c, row[c]);
    }
    reader_.Forget(reader_.FetchedCount());
    if (have > from) {
      if (held_.first == held_.end) held_ = {from, have};
      else held_ = {std::min(held_.first, from), std::max(held_.end, have)};
      if (shown_) shown_(fixed + from, fixed + have - 1);
    }
  }

  // The list is `rows` long (found so far).
  void resize(int rows) {
    if (rows < count_) {
      held_.end = std::min(held_.end, rows);
      held_.first = std::min(held_.first, held_.end);
    }
    count_ = rows;
    grid_.setRows(grid_.FixedRows() + std::max(1, rows));
  }

  void drop(int first, int last) {
    if (first > last) return;
    // the current row keeps its cells: what a form reads of the chosen row is there
    const int current = grid_.currentRow() < 0 ? -1 : grid_.Row() - grid_.FixedRows();
    const int fixed = grid_.FixedRows();
    if (current >= first && current <= last) {
      grid_.ForgetRows(fixed + first, fixed + current - 1);
      grid_.ForgetRows(fixed + current + 1, fixed + last);
    } else {
      grid_.ForgetRows(fixed + first, fixed + last);
    }
  }

  static constexpr int kReadAround = kKeptRows / 2 - kFirstRows;
  // Rows of the list (from 0) first..end-1.
  struct Range {
    int first, end;
  };

  ui::FlexGrid& grid_;
  db::Recordset reader_;
  std::function<void(int, int)> shown_;
  int count_;            // rows of the list known so far (the grid's data rows)
  bool complete_ = false;  // ... and that is all of them
  Range held_;
  bool busy_ = false;
};

}  // namespace

void ReleaseRecordset(ui::FlexGrid& grid) {
  grid.setRowSource({});
  delete grid.findChild<BoundRows*>(QStringLiteral("kv_pending_rows"), Qt::FindDirectChildrenOnly);
}

void UnbindRecordset(ui::FlexGrid& grid) {
  ReleaseRecordset(grid);
  grid.setDataSource({}, {});
}

int BindRecordset(ui::FlexGrid& grid, db::Recordset& rs, const std::function<void(int first, int last)>& shown) {
  ReleaseRecordset(grid);
  QStringList headers;
  QList<QStringList> rows;
  const bool later = rs.IsOpen() && !rs.AllFetched();
  if (rs.IsOpen()) {
    headers = rs.FieldNames();
    if (later) rs.Fetch(kFirstRows);
    const int count = later ? rs.FetchedCount() : rs.RecordCount();
    for (int r = 0; r < count; ++r) rows << rowText(rs, r);
  }
  grid.setDataSource(headers, rows);
  if (shown && !rows.isEmpty()) shown(grid.FixedRows(), grid.FixedRows() + int(rows.size()) - 1);
  if (later && !rs.AllFetched()) new BoundRows(grid, rs, shown);
  return int(rows.size());
}

}  // namespace ui
