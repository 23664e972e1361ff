#pragma once
// Numbers the program hands out (slips, request numbers, series) come from counters: one row of
// a table, one number column. Every counter is taken through AdvanceCounter, the one way that
// holds on an engine that locks the whole database for a save and on one that locks rows and lets
// readers through (a department server): the counter row is written before it is read.
#include <QString>
#include <utility>

#include "platform/db/statement.h"
#include "platform/db/translator.h"

namespace db {

class Connection;

struct Counter {
  Counter(SqlText table, SqlText column, SqlText where = {}, SqlText createRow = {})
      : table(std::move(table)), column(std::move(column)), where(std::move(where)), createRow(std::move(createRow)) {}
  SqlText table;   // "CLINICAL_AREA..tbPulmoSlip"
  SqlText column;  // its number column: "ChargeSlip"
  SqlText where;   // the counter's row ("DepartmentCode = 'PA'"); empty for a table of one row
  // Run once when the row is missing, then the counter is advanced as usual; empty: a missing row
  // is an error.
  SqlText createRow;
  // The largest number the column holds (an int on both engines): an advance past it is refused.
  qlonglong largest = 2147483647;
};

// A counter's advance that would take it past its largest number.
class FullCounterError : public DbError {
 public:
  explicit FullCounterError(const Counter& counter);
};

// Advances the counter by `step` and returns its number before the advance; step 0 returns the
// current number and leaves it. Runs inside the caller's transaction (or a transaction of its
// own when there is none). The row is written first (`SET n = n + step`), which holds it until the
// transaction ends: another workstation taking the same counter waits at its own write and reads
// what this one left once this one commits or rolls back. So a number read with step 0 stays this
// transaction's until it advances the counter; a number read and advanced in two transactions is
// no longer held and may be handed out twice.
// Throws DbError when the counter has no row (and none is to be created), and FullCounterError,
// leaving the counter as it was, when the advance would take it past its largest number.
qlonglong AdvanceCounter(Connection& conn, const Counter& counter, qlonglong step = 1);

}  // namespace db
