#pragma once
// Millions of rows go in below the statement layer: one prepared engine INSERT per table, its
// values bound as the layer would store them (dates in the stored text form, money as a number).
// Table names come from the layer's own mapping (db::EngineName).
#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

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
  ~BulkInsert();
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

  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  QString sql_;
  std::int64_t rows_ = 0;
};

// For as long as it lives, the named tables load fast: no syncs, a rollback journal in memory, a
// large page cache, and neither the tables' indexes nor their date triggers (the generator
// writes dates in the stored form already). finish() puts all of it back: the indexes and
// triggers from the registered schema, the connection's own settings.
class LoadMode {
 public:
  LoadMode(db::Connection& conn, const QStringList& engineTables);
  ~LoadMode();
  void finish();

 private:
  db::Connection& conn_;
  QStringList dropped_;
  QString journal_;
  int synchronous_ = 2;
  int cacheSize_ = -2000;
  int tempStore_ = 0;
  bool done_ = false;
};

}  // namespace generator
