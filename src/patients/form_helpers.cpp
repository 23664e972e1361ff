#include "patients/form_helpers.h"

#include <QScrollBar>
#include <QTableWidgetItem>
#include <QWidget>

#include "core/globals.h"
#include "main_window/hand_over.h"
#include "platform/components/key_press.h"
#include "platform/db/recordset.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"

namespace patients {

ui::Form* SetProperties(const QString& formName, const Properties& values) {
  ui::Form* form = ui::formByName(formName);
  if (!form) return nullptr;
  for (const auto& [name, value] : values) form->setProperty(name, value);
  return form;
}

bool ShowWithProperties(const QString& formName, const Properties& values, Showing how) {
  ui::Form* form = SetProperties(formName, values);
  if (!form) {
    mainwindow::NotAvailableYet(formName);
    return false;
  }
  if (how == Modal)
    form->ShowModal();
  else
    form->Show();
  return true;
}

QWidget* FormControl(const QWidget& form, const QString& name, int index) {
  QList<QWidget*> same;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    const QString n = w->objectName();
    if (index < 0) {
      if (n.compare(name, Qt::CaseInsensitive) == 0) return w;
      continue;
    }
    for (const QString& exact : {QStringLiteral("%1_%2").arg(name).arg(index), QStringLiteral("%1(%2)").arg(name).arg(index)})
      if (n.compare(exact, Qt::CaseInsensitive) == 0) return w;
    if (n.compare(name, Qt::CaseInsensitive) == 0) same << w;
  }
  return index >= 0 && index < same.size() ? same.at(index) : nullptr;
}

void SetControlText(const QWidget& form, const QString& name, const QString& text, int index) {
  if (QWidget* control = FormControl(form, name, index)) control->setProperty("text", text);
}

namespace {

QStringList rowText(const db::Recordset& rs, int r) {
  QStringList row;
  for (int c = 0; c < rs.FieldCount(); ++c) row << db::Text(rs.Cell(r, c));
  return row;
}

// The rest of a result bound to a grid, shown a page at a time as the grid scrolls to its end.
class PendingGridRows : public QObject {
 public:
  PendingGridRows(ui::FlexGrid& grid, const db::Recordset& rs) : QObject(&grid), grid_(grid), rs_(rs) {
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
    }
    if (rs_.AllFetched() && rs_.FetchedCount() <= grid_.Rows() - grid_.FixedRows()) deleteLater();
  }

  ui::FlexGrid& grid_;
  db::Recordset rs_;
};

}  // namespace

void ReleaseRecordset(ui::FlexGrid& grid) {
  delete grid.findChild<PendingGridRows*>(QStringLiteral("kv_pending_rows"), Qt::FindDirectChildrenOnly);
}

int BindRecordset(ui::FlexGrid& grid, db::Recordset& rs) {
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
  if (later && !rs.AllFetched()) new PendingGridRows(grid, rs);
  return int(rows.size());
}

QColor VbColor(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void PaintCell(ui::FlexGrid& grid, int row, int col, const QColor& color) {
  const int header = grid.FixedRows() > 0 ? 1 : 0;
  if (row < header || row >= grid.Rows() || col < 0 || col >= grid.Cols()) return;
  QTableWidgetItem* item = grid.item(row - header, col);
  if (!item) {
    grid.setTextMatrix(row, col, grid.TextMatrix(row, col));
    item = grid.item(row - header, col);
  }
  if (item) item->setBackground(color);
}

void PaintRow(ui::FlexGrid& grid, int row, const QColor& color) {
  for (int c = 0; c < grid.Cols(); ++c) PaintCell(grid, row, c, color);
}

void AllUppers(QWidget* box) {
  if (gKeyPress)
    gKeyPress->AllUppers(box);
  else
    ui::ForceUpperCase(box);
}

}  // namespace patients
