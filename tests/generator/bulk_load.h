#pragma once
// Millions of rows go in below the statement layer, their values as the layer would store them
// (dates in the stored text form, money as a number). On the embedded file: one prepared engine
// INSERT per table. On the department server: the rows in the server's COPY text, sent a few
// megabytes at a time (a COPY with the table's own columns named, never its row key). Table names
// come from the layer's own mapping (db::EngineName, db::ServerTableName).
#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "platform/db/pg_engine.h"

namespace generator {

// A moment as the generator keeps it: wall-clock milliseconds since 1 January 1900 (no zone;
// a hospital's oldest patients were born after it), or none.
struct At {
  std::int64_t ms = -1;
  bool valid() const { return ms >= 0; }
  static At of(const QDateTime& wallClock);
  QDateTime wallClock() const;
};

class BulkInsert {
 public:
  BulkInsert(db::Connection& conn, const char* database, const char* table, const char* columns);
  // On the server, sends the rows still held (a failure then throws, unless another is on its way).
  ~BulkInsert() noexcept(false);
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;

  // One row, the values in the order of the columns: a null pointer or an invalid At is Null.
  template <class... V>
  void row(const V&... values) {
    int i = 0;
    (bind(++i, values), ...);
    step();
  }
  std::int64_t rows() const { return rows_; }

 private:
  void bind(int i, std::nullptr_t);
  void bind(int i, const char* text);
  void bind(int i, std::string_view text);
  void bind(int i, const std::string& text) { bind(i, std::string_view(text)); }
  template <std::integral T>
  void bind(int i, T value) {
    bindInteger(i, std::int64_t(value));
  }
  void bindInteger(int i, std::int64_t value);
  void bind(int i, double value);
  void bind(int i, At at);
  void step();
  // The server's side: one field of the row being written, and the rows held sent as one COPY.
  void field(int i, std::string_view copyText);
  void send();

  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  db::Engine& engine_;
  PGconn* pg_ = nullptr;  // whether the rows go to a server; its handle is asked for at each COPY
  QByteArray copy_;  // rows not yet sent, in the COPY text
  QString sql_;
  std::int64_t rows_ = 0;
};

// For as long as it lives, the named tables load fast: no syncs, a rollback journal in memory, a
// large page cache, and neither the tables' indexes nor their date triggers (the generator
// writes dates in the stored form already). finish() puts all of it back: the indexes and
// triggers from the registered schema, the connection's own settings. On the server: the tables'
// indexes (all but their keys) are dropped and their text triggers turned off (BulkInsert trims
// trailing blanks as the trigger does); finish() turns the triggers on and makes the indexes again.
class LoadMode {
 public:
  LoadMode(db::Connection& conn, const QStringList& engineTables);
  ~LoadMode();
  void finish();

 private:
  void finishOnServer();
  db::Connection& conn_;
  QStringList tables_;
  QStringList dropped_;
  QString journal_;
  int synchronous_ = 2;
  int cacheSize_ = -2000;
  int tempStore_ = 0;
  bool done_ = false;
};

}  // namespace generator
