/*
 * Lets patient forms reach other forms by name, paint grid cells and run pick-list searches.
 * SetProperties does the hand-over for both StoreProperties, which first steps back from a visible
 * form, and ShowWithProperties, which then shows it. Values are set before showing, so a form can
 * read them as it loads. PaintRow works through PaintCell, which ignores cells outside the grid.
 */
#include "patients/form_helpers.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidgetItem>
#include <QWidget>

#include "core/globals.h"
#include "platform/ui/hand_over.h"
#include "platform/components/key_press.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_binding.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"

namespace patients {

ui::Form* SetProperties(const QString& formName, const Properties& values) {
  ui::Form* form = ui::FormForHandOver(formName);
  if (!form) return nullptr;
  for (const auto& [name, value] : values) form->setProperty(name, value);
  return form;
}

ui::Form* StoreProperties(const QString& formName, const Properties& values) {
  const ui::Form* open = ui::formByName(formName);
  if (open && open->IsLoaded() && open->isVisible()) return nullptr;
  return SetProperties(formName, values);
}

bool ShowWithProperties(const QString& formName, const Properties& values, Showing how) {
  if (!ui::FormAvailable(formName)) return false;
  ui::Form* form = SetProperties(formName, values);
  if (!form) return false;
  // ShowModal returns once the user is done, so true says only that the form was asked to show.
  // The load check below suits the modeless case, where the form should still be up.
  if (how == Modal) {
    form->ShowModal();
    return true;
  }
  form->Show();
  // A form refused at its rights gate stays unloaded.
  return form->IsLoaded();
}

QWidget* FormControl(const QWidget& form, const QString& name, int index) {
  if (index >= 0) return ui::ControlArrayElement(form, name, index);
  // Names are compared by hand because a findChildren name filter is case-sensitive. The first
  // match wins.
  for (QWidget* w : form.findChildren<QWidget*>())
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void SetControlText(const QWidget& form, const QString& name, const QString& text, int index) {
  // Setting "text" by property name serves labels and text boxes alike, without a cast.
  if (QWidget* control = FormControl(form, name, index)) control->setProperty("text", text);
}

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor VbColor(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void PaintCell(ui::FlexGrid& grid, int row, int col, const QColor& color) {
  // Grid rows count the heading as row 0 while the table items do not: with a heading, row 3 is
  // item row 2, and row 0 is refused.
  const int header = grid.FixedRows() > 0 ? 1 : 0;
  if (row < header || row >= grid.Rows() || col < 0 || col >= grid.Cols()) return;
  QTableWidgetItem* item = grid.item(row - header, col);
  if (!item) {
    // A cell never written has no item to colour; writing its own text back creates one.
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

namespace patients {
bool SearchInto(ui::FlexGrid& grid, const QString& statement, const std::function<void()>& format) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on both returns and when the query throws.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  ui::ReleaseRecordset(grid);
  db::Connection& conn = CurrentUserConnection();
  db::FetchLater later(conn, ui::kFirstRows);
  db::Recordset rs = conn.Execute(statement);
  if (rs.Eof()) {
    grid.Clear();
    // One heading row and one blank line; format runs here too, so an empty result keeps the same
    // layout.
    grid.setRows(2);
    format();
    return false;
  }
  // Painting is held until format has run, so the user does not see the rows half laid out.
  grid.setUpdatesEnabled(false);
  ui::BindRecordset(grid, rs);
  format();
  grid.setUpdatesEnabled(true);
  return true;
}

QString GeneralDate(const QVariant& value) {
  if (value.isNull()) return QString();
  const QDateTime at = value.toDateTime();
  const QLocale locale;
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // "h:mm:ss AP t" becomes "h:mm:ss AP "; the trim below removes the space left over.
  timeFormat.remove(QLatin1Char('t'));  // no time zone: the times are the hospital's wall clock
  return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(at.time(), timeFormat.trimmed());
}
}  // namespace patients
