#pragma once
// Numbers the program hands out (slips, request numbers, series) come from counters: one row of
// a table, one number column. Every counter is taken through AdvanceCounter, the one way that
// holds on an engine that locks the whole database for a save and on one that locks rows and lets
// readers through (a department server): the counter row is written before it is read.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "platform/db/translator.h"

namespace db {

class Connection;

// Where the numbers a counter handed out are kept: texts of `column` in `table`, each `prefix` (which
// ends in no digit), the number (zero-padded to `width` digits; 0: as it is) and one of `suffixes`
// ("C1051PA"). The column carries an index on the texts' heads and numbers, through which a draw
// reads the numbers issued ahead of its counter (FirstFreeRun):
//   CREATE INDEX ixT_IssuedNum ON DB..T (kvd_issued_head(Num) COLLATE Latin1_General_BIN, kvd_issued_number(Num),
//                                        Num COLLATE Latin1_General_BIN)
struct IssuedAt {
  SqlText table;
  SqlText column;
  QString prefix;
  QStringList suffixes = {QString()};
  int width = 0;
  // The text number `n` is kept as, with `suffix`.
  QString text(qlonglong n, const QString& suffix) const;
  // The number `text` names here, when it is one of this place's texts as the program writes them.
  std::optional<qlonglong> number(const QString& text) const;
};

// The most numbers the program draws from a counter at once (a request's lines): an advance by more
// than this, or a move back, is no draw (the department server records it).
inline constexpr qlonglong kLargestDraw = 1000;

struct Counter {
  Counter(SqlText table, SqlText column, SqlText where = {}, SqlText createRow = {}, std::vector<IssuedAt> issued = {},
          bool holdsLast = false)
      : table(std::move(table)), column(std::move(column)), where(std::move(where)), createRow(std::move(createRow)),
        issued(std::move(issued)), holdsLast(holdsLast) {}
  SqlText table;   // "CLINICAL_AREA..tbPulmoSlip"
  SqlText column;  // its number column: "ChargeSlip"
  SqlText where;   // the counter's row ("DepartmentCode = 'PA'"); empty for a table of one row
  // Run once when the row is missing, then the counter is advanced as usual; empty: a missing row
  // is an error.
  SqlText createRow;
  // Where the numbers it handed out are kept (HoldCounter passes over them); none: the counter
  // alone says which numbers are free.
  std::vector<IssuedAt> issued;
  // The counter holds the last number handed out, the next one being one more; else the next one.
  bool holdsLast = false;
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

// The first of the `count` numbers the counter hands out next, none of them issued (counter.issued),
// the counter held as AdvanceCounter(…, 0) holds it; the caller takes them with AdvanceCounter(…,
// count). The counter passes over issued numbers (FirstFreeRun), and one pushed (by hand, or by a
// fault) to where `count` numbers no longer fit below its largest number goes back by itself: to
// just above the highest issued number that has room after it (kWayBackRoom numbers, or at least
// `count`). A counter can so be set back anywhere and never hands out a number twice. Throws
// FullCounterError only when no such room is left.
qlonglong HoldCounter(Connection& conn, const Counter& counter, qlonglong count = 1);
// HoldCounter, and the numbers taken: the first of them.
qlonglong DrawCounter(Connection& conn, const Counter& counter, qlonglong count = 1);

// The first number from `from` on that begins `count` numbers up to `last` of which none is issued
// in `places`; nullopt when there is none. A text of a place's prefix and a number is taken for
// that number whatever letters follow it and however it is padded: a number passed over is lost, one
// handed out twice is a double charge. One statement through the places' indexes, reading the
// numbers issued from `from` on: tens of milliseconds with 50,000 of them standing ahead.
std::optional<qlonglong> FirstFreeRun(Connection& conn, const std::vector<IssuedAt>& places, qlonglong from, qlonglong count,
                                      qlonglong last);

// Where a counter with no room left goes back to: the first number after the highest number issued
// in `places` (up to `last`, the largest number it hands out) that is followed by kWayBackRoom free
// numbers, or by `count` at least; 1 when nothing is issued below; nullopt when no such room is left.
// Reads every number issued there: a few seconds on a large hospital, once.
std::optional<qlonglong> FreeRunAfterIssued(Connection& conn, const std::vector<IssuedAt>& places, qlonglong count, qlonglong last);

// The room a counter's way back looks for after the highest issued number, so that it is not
// pushed back to its end by the next few draws.
inline constexpr qlonglong kWayBackRoom = 100000;

}  // namespace db
