#pragma once
// A recordset shown in a grid as its data source.
//
//   db::FetchLater later(conn, ui::kFirstRows);      // a search that may return many rows
//   db::Recordset rs = conn.Execute(sql);
//   ui::BindRecordset(*grdList, rs);                   // first rows now, the rest on scrolling
#include <functional>

namespace db {
class Recordset;
}

namespace ui {

class FlexGrid;

// Binds the rows of the recordset to the grid as its data source, the columns in the result's
// order from the grid's first non-fixed column on; returns the number of rows shown. A result
// still being read (db::FetchLater) shows the rows read so far, and the rest as the user scrolls
// down to them; of such a list the grid keeps the cells of the rows around those shown
// (kKeptRows) and reads again what is scrolled back to, and the recordset holds none of the rows
// handed over.
// `shown`, when given, is called with the first and the last grid row (VB numbers) of the rows
// each time some are filled: the first ones at once, each further page as the grid scrolls to it,
// and rows read again.
int BindRecordset(ui::FlexGrid& grid, db::Recordset& rs, const std::function<void(int first, int last)>& shown = {});
// Lets go of the rows the grid would still read, so that the next statement on the connection
// need not read them first.
void ReleaseRecordset(ui::FlexGrid& grid);
// Lets go of every row the grid holds and would still read, and of the rows' cells: a search
// window that closes gives back what its last search took (the window itself lives on).
void UnbindRecordset(ui::FlexGrid& grid);
// Rows a search reads before it shows them: a screenful, and some.
constexpr int kFirstRows = 100;
// The most rows of a long list (one read as it scrolls) that keep their cells, around those
// shown; the rest are read again when they are scrolled back to.
constexpr int kKeptRows = 20 * kFirstRows;

}  // namespace ui
