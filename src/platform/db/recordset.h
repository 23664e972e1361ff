#pragma once
// ADO-shaped rows: a client-side recordset holding every row of a result (so RecordCount is
// exact), read field by field by name (ignoring case) or by position, with Null-aware values.
// A result read under FetchLater (connection.h) holds its first rows at once and reads the rest as
// they are asked for: RecordCount, MoveLast and a cell past the rows read so far read on.
// A recordset over rows of one table (a SELECT from one table, or a procedure that returned such
// rows) is updatable: set fields of the current row, then Update().
//
// EOF is a C macro, so the ADO members EOF/BOF are spelt Eof()/Bof().
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/db/sql_types.h"

namespace db {

class Connection;
struct RecordsetData;

class Field {
 public:
  QString Name() const;
  // Null is a null QVariant; datetime values are QDateTime, bit values bool.
  QVariant Value() const;
  bool IsNull() const { return Value().isNull(); }
  // The value as text: Null gives "", a date its regional text.
  QString Text() const;
  // Sets the current row's value; written by Recordset::Update().
  void setValue(const QVariant& v);
  Field& operator=(const QVariant& v) { setValue(v); return *this; }

 private:
  friend class Recordset;
  Field(std::shared_ptr<RecordsetData> d, int col) : d_(std::move(d)), col_(col) {}
  std::shared_ptr<RecordsetData> d_;
  int col_;
};

class Recordset {
 public:
  Recordset();  // closed: no columns, no rows

  bool IsOpen() const;  // false when the statement returned no result set
  bool Eof() const;
  bool Bof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  int RecordCount() const;
  int AbsolutePosition() const;  // 1-based; 0 when before the first or after the last row
  void setAbsolutePosition(int position);

  int FieldCount() const;
  QStringList FieldNames() const;
  bool HasField(const QString& name) const;
  // Throws DbError when the column does not exist, or when there is no current row.
  Field Fields(const QString& name) const;
  Field Fields(int index) const;
  Field operator[](const QString& name) const { return Fields(name); }
  Field operator[](int index) const { return Fields(index); }

  // Writes the changed fields of the current row back to its table. Fails, writing nothing, when
  // the row changed in the database since it was read (another workstation saved it first).
  void Update();
  bool IsUpdatable() const;
  void Close();

  // Whole-result access for grids and reports (row, column; no current-row rules).
  const QVariant& Cell(int row, int column) const;

  // Rows read so far, and whether that is all of them; Fetch reads on to `rows` rows (or the end).
  int FetchedCount() const;
  bool AllFetched() const;
  void Fetch(int rows) const;
  // A long list read a screenful at a time need not hold what it has read. Forget lets go of the
  // rows before `row` (Cell throws for them; FetchedCount still counts them); FirstHeld is the
  // first row still held.
  void Forget(int row) const;
  // For a reader that keeps a row's values elsewhere before it forgets the row: the cell's value,
  // moved out (the cell is then empty).
  QVariant TakeCell(int row, int column) const;
  int FirstHeld() const;
  // The holder reads again what it needs (Requery): when the connection is wanted for another
  // statement, the rows not read yet are let go of rather than all read first, and Cut() is true.
  void ReadAgainLater() const;
  bool Cut() const;
  // Runs the statement that made the rows again, the database as it is now: its first
  // `firstRows` rows at once and the rest as they are asked for. A closed recordset when the rows
  // came from no statement read later (FetchLater).
  Recordset Requery(int firstRows) const;
  // For a reader that keeps the rows it needs elsewhere (a long report): `onRead` is called after
  // rows are read on, by anyone (another statement on the connection reads the rest first); the
  // reader then lets go of them with Forget. Null removes it.
  void SetOnRead(std::function<void()> onRead) const;
  // For a reader that goes through the rows as they come (a long report): the rest are read on a
  // thread of their own, up to `rows` ahead of those asked for, while the reader works on what it
  // has. Another statement on the connection still reads them all first; a setting waits for the
  // row being read. A statement that runs the program's own functions is still read as asked.
  void ReadAhead(int rows) const;
  // Built by the connection and by procedures that compute their rows.
  static Recordset FromRows(const QStringList& names, std::vector<std::vector<QVariant>> rows);

 private:
  friend class Connection;
  explicit Recordset(std::shared_ptr<RecordsetData> d) : d_(std::move(d)) {}
  void detach();
  std::shared_ptr<RecordsetData> d_;
};

// The values of a result, row by row, in blocks that never move: a result of many rows grows
// without copying what it holds. A block's values are made as they are added, and the first
// block is small: most results are a row or a few, and a statement's cost is mostly theirs.
class CellStore {
 public:
  CellStore() = default;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;
  ~CellStore() {
    for (size_t i = dropped_; i < size_; ++i) (*this)[i].~QVariant();
  }
  void push_back(QVariant v) {
    const size_t at = size_ < kFirst ? size_ : (size_ - kFirst) % kBlock;
    if (at == 0) blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(size_ == 0 ? kFirst : kBlock));
    new (blocks_.back()[at].bytes) QVariant(std::move(v));
    ++size_;
  }
  QVariant& operator[](size_t i) { return *slot(i); }
  const QVariant& operator[](size_t i) const { return *slot(i); }
  size_t size() const { return size_; }
  // Lets go of the values before `cells`; a block goes once its last value has.
  void dropFront(size_t cells) {
    for (cells = std::min(cells, size_); dropped_ < cells; ++dropped_) {
      (*this)[dropped_].~QVariant();
      const bool lastOfBlock = dropped_ < kFirst ? dropped_ == kFirst - 1 : (dropped_ - kFirst) % kBlock == kBlock - 1;
      if (lastOfBlock) blocks_[dropped_ < kFirst ? 0 : 1 + (dropped_ - kFirst) / kBlock].reset();
    }
  }

 private:
  struct Slot {
    alignas(QVariant) unsigned char bytes[sizeof(QVariant)];
  };
  static constexpr size_t kFirst = 64;
  static constexpr size_t kBlock = 1024;  // 32 KB: from the heap, not mapped afresh
  QVariant* slot(size_t i) const {
    Slot& s = i < kFirst ? blocks_[0][i] : blocks_[1 + (i - kFirst) / kBlock][(i - kFirst) % kBlock];
    return std::launder(reinterpret_cast<QVariant*>(s.bytes));
  }
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t size_ = 0;
  size_t dropped_ = 0;
};

// The engine rows of a result not read yet.
struct PendingRows {
  virtual ~PendingRows() = default;
  // Appends the next row to `d`; false (the cursor closed) when there is none.
  virtual bool fetch(RecordsetData& d) = 0;
  // Reads on, on a thread of its own, up to `rows` rows ahead of those fetched (Recordset::ReadAhead).
  virtual void readAhead(int rows) { (void)rows; }
};

struct RecordsetData {
  ~RecordsetData();
  QStringList names;
  CellStore cells;  // row by row
  int rowCount = 0;
  int pos = 0;
  bool open = false;
  // updatable rows of one table
  std::weak_ptr<Connection> conn;
  QString table;                // engine table name
  QStringList originColumns;    // per column, the table's column ("" when computed)
  std::vector<SqlType> originTypes;
  std::vector<qint64> rowids;   // per row
  std::vector<int> dirty;       // columns changed in the current row
  std::vector<QVariant> original;  // the current row as read, once a field of it is changed
  int originalPos = -1;
  std::unique_ptr<PendingRows> pending;
  int firstHeld = 0;   // rows before it were let go of (Recordset::Forget)
  QString source;      // the statement text that made a result read later, to read it again
  bool readAgain = false;
  bool cut = false;    // the rows not read were let go of: read again (Recordset::Requery)
  // Called as rows are read on, whoever asks for them: a reader that keeps the rows elsewhere
  // takes them here and releases them.
  std::function<void()> onRead;
  // Reads on until `rows` rows are held (or there are no more); -1 reads every row.
  void fetchUpTo(int rows);

  QVariant& cell(int row, int column) { return cells[size_t(row) * size_t(names.size()) + size_t(column)]; }
  const QVariant& cell(int row, int column) const { return cells[size_t(row) * size_t(names.size()) + size_t(column)]; }
};

}  // namespace db
