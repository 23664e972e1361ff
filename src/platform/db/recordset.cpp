/*
 * Keeps a result's rows behind a cursor and reads them in as they are asked for. A Recordset and
 * the Fields it gives out point to one RecordsetData, so a move or change made through one handle
 * shows in its copies. Rows not read yet sit behind pending, and fetchUpTo pulls them in for calls
 * such as Eof, RecordCount and Cell. An edit goes through Field::setValue, which notes the old row
 * and the changed column; Update then hands the state to the connection.
 */
#include "platform/db/recordset.h"

#include <QDateTime>
#include <algorithm>

#include "platform/db/connection.h"
#include "platform/db/values.h"

namespace db {

RecordsetData::~RecordsetData() = default;

// The argument is a total, not a number to add: with 10 rows read, 12 reads two more and 8 reads
// none.
void RecordsetData::fetchUpTo(int rows) {
  while (pending && (rows < 0 || rowCount < rows)) {
    bool more = false;
    try {
      more = pending->fetch(*this);
    } catch (...) {
      pending.reset();  // a failed result reads no further
      throw;
    }
    if (!more) pending.reset();
    // Called after the fetch that finds no row as well, with pending already gone, so a reader
    // also hears of the end.
    if (onRead) onRead();
  }
}

namespace {
// Does not read on: after MoveNext past the last row read, Eof must be called first to bring the
// row in. A row let go of by Forget counts as no current row.
const QVariant& currentCell(const RecordsetData& d, int col) {
  if (d.pos < d.firstHeld || d.pos >= d.rowCount) {
    throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. (field %1)")
                      .arg(d.names.value(col)));
  }
  return d.cell(d.pos, col);
}
}  // namespace

QString Field::Name() const { return d_->names.value(col_); }
QVariant Field::Value() const { return currentCell(*d_, col_); }

QString Field::Text() const { return db::Text(Value()); }

void Field::setValue(const QVariant& v) {
  // Called for its check alone, so that nothing is noted when there is no current row.
  currentCell(*d_, col_);
  // The whole row is copied before its first change; a second change finds originalPos equal to
  // pos and leaves the values as read alone.
  if (d_->originalPos != d_->pos) {
    d_->original.clear();
    for (int c = 0; c < d_->names.size(); ++c) d_->original.push_back(d_->cell(d_->pos, c));
    d_->originalPos = d_->pos;
  }
  d_->cell(d_->pos, col_) = v;
  if (std::find(d_->dirty.begin(), d_->dirty.end(), col_) == d_->dirty.end()) d_->dirty.push_back(col_);
}

namespace {
// Every closed recordset shares one empty state (the many statements that return no rows make
// one each); a recordset that moves gets a state of its own first.
const std::shared_ptr<RecordsetData>& closedData() {
  static const auto closed = std::make_shared<RecordsetData>();
  return closed;
}
}  // namespace

Recordset::Recordset() : d_(closedData()) {}

// A copy of an open recordset is not detached: it goes on sharing the cursor.
void Recordset::detach() {
  if (d_ == closedData()) d_ = std::make_shared<RecordsetData>();
}

Recordset Recordset::FromRows(const QStringList& names, std::vector<std::vector<QVariant>> rows) {
  auto d = std::make_shared<RecordsetData>();
  d->names = names;
  d->rowCount = int(rows.size());
  for (auto& row : rows) {
    // Short rows are filled with Null and long ones cut, because cell() counts on equal widths:
    // with 3 names, row 2 column 1 is value 7.
    row.resize(size_t(names.size()));
    for (QVariant& v : row) d->cells.push_back(std::move(v));
  }
  d->open = true;
  return Recordset(d);
}

bool Recordset::IsOpen() const { return d_->open; }
bool Recordset::Eof() const {
  if (d_->pos >= d_->rowCount) d_->fetchUpTo(d_->pos + 1);
  return d_->pos >= d_->rowCount;
}
// The Eof call tells an empty result, which is at both ends at once, from one whose first row is
// not read yet.
bool Recordset::Bof() const { return d_->pos < 0 || (d_->rowCount == 0 && Eof()); }
// Drops changes not yet written, whereas MoveNext and MovePrevious write them.
void Recordset::MoveFirst() { detach(); d_->dirty.clear(); d_->pos = 0; }
void Recordset::MoveLast() {
  detach();
  d_->fetchUpTo(-1);
  d_->dirty.clear();
  d_->pos = d_->rowCount - 1;
  if (d_->pos < 0) d_->pos = 0;
}
void Recordset::MoveNext() {
  if (Eof()) throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  // Written before the cursor leaves, since dirty speaks of the current row only; if Update
  // throws, the cursor stays.
  if (!d_->dirty.empty()) Update();
  ++d_->pos;
}
void Recordset::MovePrevious() {
  detach();
  if (d_->pos < 0) throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  if (!d_->dirty.empty()) Update();
  --d_->pos;
}
int Recordset::RecordCount() const {
  d_->fetchUpTo(-1);
  return d_->rowCount;
}
int Recordset::FetchedCount() const { return d_->rowCount; }
bool Recordset::AllFetched() const { return !d_->pending && !d_->cut; }
void Recordset::Fetch(int rows) const { d_->fetchUpTo(rows); }
void Recordset::Forget(int row) const {
  row = std::min(row, d_->rowCount);
  if (row <= d_->firstHeld) return;
  d_->cells.dropFront(size_t(row) * size_t(d_->names.size()));
  d_->firstHeld = row;
}
int Recordset::FirstHeld() const { return d_->firstHeld; }
void Recordset::ReadAgainLater() const {
  if (d_ != closedData()) d_->readAgain = true;
}
bool Recordset::Cut() const { return d_->cut; }
Recordset Recordset::Requery(int firstRows) const {
  const std::shared_ptr<Connection> conn = d_->conn.lock();
  if (!conn || d_->source.isEmpty()) return Recordset();
  FetchLater later(*conn, firstRows);
  Recordset again = conn->Execute(d_->source);
  // The new result starts without this wish of its holder, so it is carried over; onRead is not.
  if (d_->readAgain) again.ReadAgainLater();
  return again;
}

void Recordset::SetOnRead(std::function<void()> onRead) const {
  if (d_ != closedData()) d_->onRead = std::move(onRead);
}
void Recordset::ReadAhead(int rows) const {
  if (d_->pending) d_->pending->readAhead(rows);
}
int Recordset::AbsolutePosition() const { return (d_->pos >= 0 && d_->pos < d_->rowCount) ? d_->pos + 1 : 0; }
void Recordset::setAbsolutePosition(int position) {
  detach();
  d_->fetchUpTo(position);
  d_->dirty.clear();
  d_->pos = position - 1;
}
int Recordset::FieldCount() const { return d_->names.size(); }
QStringList Recordset::FieldNames() const { return d_->names; }

bool Recordset::HasField(const QString& name) const {
  for (const QString& n : d_->names)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

Field Recordset::Fields(const QString& name) const {
  for (int i = 0; i < d_->names.size(); ++i)
    if (d_->names[i].compare(name, Qt::CaseInsensitive) == 0) return Field(d_, i);
  throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1").arg(name));
}

Field Recordset::Fields(int index) const {
  if (index < 0 || index >= d_->names.size()) throw DbError(QStringLiteral("No field at position %1").arg(index));
  return Field(d_, index);
}

void Recordset::Update() {
  auto conn = d_->conn.lock();
  if (!conn) throw DbError(QStringLiteral("The recordset cannot be updated"));
  if (d_->pos < 0 || d_->pos >= d_->rowCount) throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  conn->updateRow(*d_);
}

bool Recordset::IsUpdatable() const { return !d_->table.isEmpty() && !d_->conn.expired(); }

// Closes this handle only: copies and Fields keep the old state alive.
void Recordset::Close() { d_ = closedData(); }

const QVariant& Recordset::Cell(int row, int column) const {
  if (row >= d_->rowCount) d_->fetchUpTo(row + 1);
  if (row < 0 || row < d_->firstHeld || row >= d_->rowCount || column < 0 || column >= d_->names.size()) throw std::out_of_range("Recordset::Cell");
  return d_->cell(row, column);
}

QVariant Recordset::TakeCell(int row, int column) const {
  Cell(row, column);  // fetched and held, or thrown
  return std::move(d_->cell(row, column));
}

}  // namespace db
