#include "platform/ui/grid_binding.h"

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

// The rest of a result bound to a grid, shown a page at a time as the grid scrolls to its end.
class PendingGridRows : public QObject {
 public:
  PendingGridRows(ui::FlexGrid& grid, const db::Recordset& rs, std::function<void(int, int)> shown)
      : QObject(&grid), grid_(grid), rs_(rs), shown_(std::move(shown)) {
    setObjectName(QStringLiteral("kv_pending_rows"));
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
      if (value >= grid_.verticalScrollBar()->maximum() - 1) ui::RunHandler([this] { showMore(); });
    });
  }

 private:
  void showMore() {
    const int shown = grid_.Rows() - grid_.FixedRows();
    rs_.Fetch(shown + kFirstRows);
    const int have = rs_.FetchedCount();
    if (have > shown) {
      grid_.setRows(grid_.Rows() + (have - shown));
      for (int r = shown; r < have; ++r) {
        const QStringList row = rowText(rs_, r);
        for (int c = 0; c < row.size() && grid_.FixedCols() + c < grid_.Cols(); ++c)
          grid_.setTextMatrix(grid_.FixedRows() + r, grid_.FixedCols() + c, row[c]);
      }
      if (shown_) shown_(grid_.FixedRows() + shown, grid_.FixedRows() + have - 1);
    }
    if (rs_.AllFetched() && rs_.FetchedCount() <= grid_.Rows() - grid_.FixedRows()) deleteLater();
  }

  ui::FlexGrid& grid_;
  db::Recordset rs_;
  std::function<void(int, int)> shown_;
};

}  // namespace

void ReleaseRecordset(ui::FlexGrid& grid) {
  delete grid.findChild<PendingGridRows*>(QStringLiteral("kv_pending_rows"), Qt::FindDirectChildrenOnly);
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
  if (later && !rs.AllFetched()) new PendingGridRows(grid, rs, shown);
  return int(rows.size());
}

}  // namespace ui
