#pragma once
// The seam between the statement layer and the database engine under it.
//
// Everything above this header is shared by every engine: the scanning of literals, the
// translation into the engine's text (translator.h), the typing and conversion of values, the
// statement cache, transactions as the program nests them, FetchLater, updatable recordsets and
// the registered procedures (connection.h). Everything below it is one engine's own: how a
// database is opened, how a statement is prepared, bound, stepped and read, what a busy or lost
// server looks like, what the engine knows of a table's columns, and how a registered table is
// created or extended.
//
// An engine is made by Connection::Open from the data source it is given (today: a database file,
// the embedded engine, sqlite_engine.h). Statements reach an engine only as the translator's
// output, with their values as numbered parameters (?N is the N-th value bound).
//
// What an engine needs of the layer above it (its errors, the cell helpers, this computer's name)
// is declared here, so that no engine includes the connection that opens it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/recordset.h"
#include "platform/db/translator.h"

namespace db {

// How a result column's values are handed out, decided once per statement: from the type the
// translator gave the column, else from the column's declared type, else from each value.
enum class ColKind : std::uint8_t { Auto, Text, Integer, Number, Bit, Date };
ColKind KindOf(const SqlType& type);
// A value the engine handed out as text, as `kind` says: a date in the stored form, a Boolean,
// or the text itself.
QVariant TextCellValue(const char* text, int n, ColKind kind);

// TextCellValue for the columns of a long result, each column's recent texts made once and handed
// out again: a year's lines repeat most of their texts (a day, a kind, an exam's name), and making
// each afresh is most of reading them. A short result, a long text and a column whose texts seldom
// repeat are made as they come. Forget() at the statement's next run.
class TextCells {
 public:
  QVariant value(int column, const char* text, int n, ColKind kind);
  void Forget() {
    columns_.clear();
    made_ = 0;
  }

 private:
  static constexpr int kLongest = 40;
  static constexpr int kSlots = 64;
  struct Slot {
    int n = -1;
    char bytes[kLongest];
    QVariant value;
  };
  struct Column {
    std::unique_ptr<Slot[]> recent = std::make_unique<Slot[]>(kSlots);
    int tries = 0;
    int found = 0;
  };
  std::vector<Column> columns_;
  int made_ = 0;
};

// A number the engine handed out, as `kind` says: a Boolean, a decimal or the number itself.
QVariant IntegerCellValue(qint64 v, ColKind kind);
QVariant FloatCellValue(double v, ColKind kind);

// Rows' values as the engine holds them (null, integer, float or text), copied out before the
// engine steps on: a long result read ahead is made into values on another thread while the
// engine reads its next rows.
class RawRows {
 public:
  void addNull() { cells_.push_back({Type::Null, 0, {0}}); }
  void addInteger(qint64 v) { cells_.push_back({Type::Integer, 0, {v}}); }
  void addFloat(double v) {
    Cell c{Type::Float, 0, {0}};
    c.number = v;
    cells_.push_back(c);
  }
  void addText(const char* text, int n) {
    cells_.push_back({Type::Text, n, {qint64(bytes_.size())}});
    bytes_.insert(bytes_.end(), text, text + n);
  }
  size_t size() const { return cells_.size(); }
  // Value `i` as the engine's statement would hand it out as `kind`; a text through `texts` as
  // that column's.
  QVariant value(size_t i, ColKind kind, TextCells& texts, int column) const;
  qint64 integer(size_t i) const;

 private:
  enum class Type : std::uint8_t { Null, Integer, Float, Text };
  struct Cell {
    Type type;
    int length;  // of a text
    union {
      qint64 integer;  // a text: where its bytes start
      double number;
    };
  };
  std::vector<Cell> cells_;
  std::vector<char> bytes_;
};

// The write lock could not be had within the busy timeout: another workstation is saving.
class BusyError : public DbError {
 public:
  // `holder`: who holds the lock, when the engine can tell and it is no save that ends by itself
  // (Engine::lockHolder); said after the busy message. `text`: what the engine knows of why the
  // lock is held, when it knows better (a format step); else Text().
  explicit BusyError(const QString& statement = QString(), const QString& holder = QString(), const QString& text = QString());
  static QString Text();
  // The busy message of a connection that was doing `doing` ("the sign-in"; "": a save).
  static QString Text(const QString& doing);
  QString holder;
};

// The engine undid a save to settle a conflict with another save (a deadlock, a serialization
// failure): nothing of it is kept. Saves the layer runs whole (a statement on its own, a
// procedure outside a transaction) are tried again first (Connection::kBusyTries).
class ConflictError : public DbError {
 public:
  explicit ConflictError(const QString& statement = QString());
  static QString Text();
};

// This computer's name as a connection's work-table rows carry it until the program names the
// connection otherwise: the host name in capitals, at most 64 characters.
QString MachineWorkstationName();

// A result column as the engine describes it after preparing a statement.
struct EngineColumn {
  QString name;
  ColKind declared = ColKind::Auto;  // from the column's declared type, where it comes from a table
  QString table;                     // the table a plain column reference reads ("" when computed)
  QString origin;                    // that table's column
};

// One prepared statement. Binding and stepping follow the engine's own order: bind every
// parameter, step to the end (or stop early), reset to run it again.
class EngineStatement {
 public:
  virtual ~EngineStatement() = default;
  virtual int columnCount() const = 0;
  virtual EngineColumn column(int i) const = 0;
  // True when running the statement cannot change the database.
  virtual bool readOnly() const = 0;

  // `slot` counts from 1, as the ?N of the statement text.
  virtual void bindNull(int slot) = 0;
  virtual void bindInteger(int slot, qint64 value) = 0;
  virtual void bindNumber(int slot, double value) = 0;
  virtual void bindText(int slot, const QString& value) = 0;

  enum class Step : std::uint8_t { Row, Done, Busy, Conflict };
  // Runs to the next row. Busy: another workstation holds the lock the statement needs (nothing of
  // the statement was written). Conflict: the statement ran as a transaction of its own, and the
  // engine undid it to settle a conflict with another save (a deadlock); it may run again. Inside
  // a transaction such a conflict throws ConflictError. Any other failure throws DbError with the
  // engine's message.
  virtual Step step() = 0;
  // Why the lock was held at the last Step::Busy when the engine knows better than that another
  // workstation saves (a format step under way); "" otherwise.
  virtual QString busyText() const { return QString(); }
  // Who held the lock at the last Step::Busy, where the engine can name it (Engine::lockHolder).
  virtual QString lockHolder() const { return QString(); }
  // The current row's value of column `i`, handed out as `kind` says.
  virtual QVariant value(int i, ColKind kind) = 0;
  // The current row's values of its first kinds.size() columns, as value() hands them out.
  virtual void appendValues(const std::vector<ColKind>& kinds, CellStore& cells) {
    for (size_t i = 0; i < kinds.size(); ++i) cells.push_back(value(int(i), kinds[i]));
  }
  virtual qint64 integer(int i) = 0;
  // Whether copyRow serves: the statement's rows can be copied out as the engine holds them.
  virtual bool copiesRows() const { return false; }
  // Copies the current row's first `columns` values into `raw`.
  virtual void copyRow(int columns, RawRows& raw) {
    (void)columns;
    (void)raw;
  }
  // The next run hands out its first `rows` rows at once and may leave the rest with the engine
  // until they are stepped to (a result read later). Until then nothing else runs on the engine.
  virtual void readLater(int rows) { (void)rows; }
  // Ready to run again with new values.
  virtual void reset() = 0;
  // Ready to run again with the same values (after the engine was busy).
  virtual void again() = 0;
  // Rows the last run changed.
  virtual int changes() const = 0;
  // Where the engine sent the last run ahead without waiting for its outcome (Engine::settle): the
  // rows it changed, known once the engine has settled; nullptr when changes() knows them now.
  virtual std::shared_ptr<const int> changesLater() const { return nullptr; }
};

// One open database of one engine.
class Engine {
 public:
  virtual ~Engine() = default;
  // "Provider=…" of the connection string.
  virtual QString provider() const = 0;
  // Which text the translator writes for this engine.
  virtual Dialect dialect() const = 0;

  // Throws DbError with the engine's message when the text does not prepare.
  virtual std::unique_ptr<EngineStatement> prepare(const QString& sql) = 0;
  // Runs engine text (one or more statements, no parameters); throws BusyError or DbError.
  virtual void exec(const QString& sql) = 0;

  // Opens the outermost transaction. `write`: a save, which takes the write lock at once, before
  // anything of it runs; only one save of the database runs at a time, as on the embedded file,
  // so whatever a save reads stays as it read it until it ends. Throws BusyError, with no
  // transaction left open, when another workstation holds the lock past the busy timeout.
  virtual void begin(bool write) = 0;
  // False while a transaction is open; also false after the engine itself rolled one back.
  virtual bool inTransaction() const = 0;
  // Waits for the outcome of the writes a save sent ahead (a server sends the writes whose results
  // nothing reads at once in one go, see pg_engine.cpp). A failure among them undoes the whole save
  // and is thrown with the engine's reason.
  virtual void settle() {}
  // True while the open transaction can do nothing but roll back (to a savepoint inside it, or
  // whole): a statement of it failed on an engine that then refuses the rest.
  virtual bool transactionFailed() const { return false; }
  virtual void setBusyTimeout(int msecs) = 0;
  // While on, the engine refuses every write. `rowsStillRead`: results of the reading work are
  // still being read when it is turned off.
  virtual void setReadingOnly(bool on, bool rowsStillRead) = 0;
  // Every pending result has been read to its end (what setReadingOnly left to do is done).
  virtual void rowsAllRead() = 0;

  // The declared columns of a table (nullptr when there is no such table).
  virtual std::unique_ptr<TableInfo> describe(const QString& table) = 0;
  // The expression that names one row of `table` for as long as the row lives, selected beside
  // an updatable result's columns and used to write it back; "" when rows cannot be written back.
  virtual QString rowKey(const QString& table) = 0;
  // `table` (as a result column's table names it) as a statement names it.
  virtual QString tableText(const QString& table) const = 0;
  // A condition that a column still holds a value read from it (the value is the next parameter),
  // comparing texts exactly, not as the server compares them.
  virtual QString stillHolds(const QString& column, bool isText) const = 0;
  // Creates a registered table, or adds the columns it lacks to an existing one (its rows stay
  // as they are). `createSql` is the translator's CREATE TABLE.
  virtual void createOrExtendTable(const QString& createSql) = 0;
  // The name fn_WorkstationID gives on this connection from now on (the work tables keep each
  // workstation's rows under it). The file engine asks the program's own function, which knows it.
  virtual void setWorkstation(const QString&) {}
  // True once after the engine connected again by itself (a server that restarted or was cut off):
  // what the connection checked when it was opened may have changed meanwhile.
  virtual bool takeReconnected() { return false; }
  // Who held the lock the engine last waited for in vain, where that is no save ending by itself (a
  // session holding the save lock outside any save, idle in one past the idle-save timeout, or busy
  // in one as long; any session holding a row or a table the save waited for): what it held, its
  // address, program and how long it has held it, as a sentence; "" when there is nothing to name.
  virtual QString lockHolder() const { return QString(); }
  // What the connection is doing, named in its busy message and lock holder's sentence ("the
  // sign-in"; "": a save). See Doing (connection.h).
  virtual void setDoing(const QString&) {}
};

}  // namespace db
