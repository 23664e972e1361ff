#include "platform/db/pg_engine.h"

#include <libpq-fe.h>

#include <poll.h>
#include <sys/socket.h>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/server_address.h"

namespace db {

namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr Oid kTimestamp = 1114, kTimestampTz = 1184, kDate = 1082;

// The engine's condition codes that mean "another workstation holds what this statement needs".
bool isLockWait(const char* sqlstate) { return sqlstate && qstrcmp(sqlstate, "55P03") == 0; }
// ... and those by which the server undid a transaction to settle a conflict with another one: a
// deadlock, a serialization failure.
bool isConflict(const char* sqlstate) { return sqlstate && (qstrcmp(sqlstate, "40P01") == 0 || qstrcmp(sqlstate, "40001") == 0); }
// Whether `sql` changes the schema (the set-up's statements): it takes the tables it changes whole,
// so any session holding a table, even only reading it, can stop it.
bool changesSchema(const QString& sql) {
  static const QRegularExpression schema(QStringLiteral("^\\s*(CREATE|ALTER|DROP|GRANT|REVOKE|COMMENT|DO)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  return schema.match(sql).hasMatch();
}

// A save's BEGIN. A save left idle (its workstation frozen or cut off) is ended by the server after
// the idle-save timeout, so that it frees the save lock (kMarkSave).
QByteArray beginSaveText() { return "BEGIN; SET LOCAL idle_in_transaction_session_timeout = " + QByteArray::number(IdleSaveTimeout()); }
// The one save lock of a database: every save of the program holds it from its BEGIN to its end
// (Engine::begin). A transaction-level advisory lock: the server lets it go at COMMIT or ROLLBACK,
// also when the connection is lost. The workstation role takes it through the owner's function,
// which writes the save's mark ($1) with it and returns the mark written; the mark is a bound value,
// never the statement's text, which every session of the role can read.
constexpr char kMarkSave[] = "SELECT kvd_mark_save($1::uuid)";
// ... taken by the set-up itself where the database has no marks yet (marksThere).
constexpr char kTakeSaveLock[] = "SELECT pg_advisory_xact_lock(7266, 1)";

// A save's mark: 128 bits chosen at random before its BEGIN, written by the save in its own
// transaction (save_marks.sql). It is what a workstation asks about when the reply to its COMMIT
// was lost: on the server's disk exactly when the save is, and no other save's.
QByteArray newMark() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray hex = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
  return hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20);
}
// The open save's mark where the database has none (marksThere).
const QByteArray kUnmarked = QByteArrayLiteral("-");

int& idleSaveTimeout() {
  static int msecs = 10000;
  return msecs;
}

// A batch of statements sent ahead goes to the server at this many statements, or bytes (well below
// what libpq sends on its own before the batch's sync, which would leave the server waiting for the
// rest of a batch outside the idle-save timeout).
constexpr int kAheadBatch = 32;
constexpr qsizetype kAheadBatchBytes = 16 * 1024;

// The largest page a cursor is read in (its pages grow to it).
constexpr int kLargestPage = 20000;

// How a session notices a dead peer: keepalive probes after 10 s of silence, every 5 s, 3 unanswered
// end it; data left unacknowledged for 20 s ends it too. Set on both sides: the workstation's
// libpq (below, unless the address sets its own) and the server's end (startSession).
constexpr int kKeepaliveIdle = 10, kKeepaliveInterval = 5, kKeepaliveCount = 3, kTcpUserTimeoutMs = 20000;

// The role lacks a right the statement needs.
bool isMissingRight(const char* sqlstate) { return sqlstate && qstrcmp(sqlstate, "42501") == 0; }

// Why the server could not be reached, and for a missing password, what became of the password
// file libpq read.
QString unreachableText(PGconn* conn) {
  const QString reason = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  QString file;
  if (reason.contains(QLatin1String("no password supplied"))) {
    PQconninfoOption* options = PQconninfo(conn);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
      if (qstrcmp(o->keyword, "passfile") == 0 && o->val) file = QString::fromUtf8(o->val);
    PQconninfoFree(options);
  }
  return UnreachableServerText(reason, file.isEmpty() ? QString() : PasswordFileNote(file));
}

OutcomeWait& outcomeWait() {
  static OutcomeWait wait;
  return wait;
}
OutcomeNotice& outcomeNotice() {
  static OutcomeNotice notice;
  return notice;
}
// The pause between tries to reach the server for a save's outcome, and the bound of them all.
bool pauseForOutcome(int waitedMsecs) {
  if (waitedMsecs >= OutcomeWaitMsecs()) return false;
  QThread::msleep(500);
  return true;
}
// ... the program's, or the default.
bool pauseOnce(int waitedMsecs) {
  const OutcomeWait& wait = outcomeWait();
  return wait ? wait(waitedMsecs) : pauseForOutcome(waitedMsecs);
}

// How long an answer that comes at once as a rule (a COMMIT's, a new connection's, the outcome of a
// save) is waited for before the server counts as silent: a save's COMMIT is then waited for with
// the pauses above, as when the server is gone; a try to connect or to ask is given up.
constexpr int kSilenceMsecs = 1000;
// Past the bound of a save's waits, how often the workstation asks whether the server still runs the
// save's statement, and how long it waits for that answer.
constexpr int kRunningCheckMsecs = 5000;
// How long the server waits, when asked for a save's outcome, for the save's session to end.
constexpr int kSaveEndMsecs = 1000;
// How long the engine tries to connect again before a statement is told the server cannot be
// reached: a server that takes connections and never answers them is given up as one that is gone.
constexpr int kReconnectMsecs = 20000;

// Waits up to `msecs` for the connection's socket to be ready as `events` says; false when the
// time ran out.
bool ready(PGconn* conn, short events, int msecs) {
  pollfd p{PQsocket(conn), events, 0};
  if (p.fd < 0) return true;  // nothing to wait for: the next call says what became of it
  for (;;) {
    const int n = ::poll(&p, 1, std::max(msecs, 0));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return true;
  }
}

// Waits for the answer to what was sent on `conn`: true once it, or the loss of the connection, is
// there to read; false when `msecs` passed without it.
bool answerWithin(PGconn* conn, int msecs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (!PQconsumeInput(conn) || !PQisBusy(conn)) return true;
    const int left = msecs - int(clock.elapsed());
    if (left <= 0) return false;
    ready(conn, POLLIN, left);
  }
}
// The result of what was sent last on `conn`, once its answer is there (the last one of a text of
// several).
PGresult* lastResult(PGconn* conn) {
  PGresult* last = nullptr;
  while (PGresult* r = PQgetResult(conn)) {
    PQclear(last);
    last = r;
  }
  return last;
}

// The table named by a result column's table or by the translator, as the server's catalog finds it.
constexpr const char* kTableOid = "to_regclass($1)";

// A table's name in the server's text: as written when it is one already, else the statement
// layer's engine name (database__table) as schema.table.
QString serverName(const QString& table) {
  if (table.contains(QLatin1Char('"')) || table.contains(QLatin1Char('.'))) return table;
  return ServerTableName(table);
}

QString resultMessage(const PGresult* r) {
  QString m = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  if (m.isEmpty()) m = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  return m;
}

struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* res = nullptr) : r(res) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  void reset(PGresult* res = nullptr) { PQclear(r); r = res; }
};

// The translator numbers its parameters ?N (and a write-back uses ? in order); the server wants $N
// and every number from 1 to the highest in its text. `order` gets, for each $k, the ?N it stands for
// (a literal the translator wrote into the text leaves a gap).
QString numberedParameters(const QString& sql, std::vector<int>* order) {
  struct Piece { int at; int slot; };
  std::vector<Piece> pieces;
  QString out;
  out.reserve(sql.size() + 8);
  int next = 0;
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int end = i + 1;
      while (end < sql.size() && sql[end] != c) ++end;
      out += QStringView(sql).mid(i, end - i + 1);
      i = end;
      continue;
    }
    if (c != QLatin1Char('?')) {
      out += c;
      continue;
    }
    int j = i + 1;
    while (j < sql.size() && sql[j].isDigit()) ++j;
    pieces.push_back({int(out.size()), j > i + 1 ? QStringView(sql).mid(i + 1, j - i - 1).toInt() : ++next});
    i = j - 1;
  }
  order->clear();
  for (const Piece& p : pieces) order->push_back(p.slot);
  std::sort(order->begin(), order->end());
  order->erase(std::unique(order->begin(), order->end()), order->end());
  for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
    const long k = std::lower_bound(order->begin(), order->end(), p->slot) - order->begin() + 1;
    out.insert(p->at, QLatin1Char('$') + QString::number(k));
  }
  return out;
}

// The parts of a definition list, split at the commas outside parentheses and quotes.
QStringList topLevelParts(const QString& list) {
  QStringList parts;
  int depth = 0, start = 0;
  QChar quote;
  for (int i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      parts << list.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  parts << list.mid(start).trimmed();
  return parts;
}

// A date or timestamp as the server writes it (ISO, DateStyle set at connection time): the day,
// and the time with as many places of its seconds as it has ("2026-12-10", "2026-12-10 07:20:15",
// "2026-12-10 07:20:15.5").
std::optional<QDateTime> serverDate(const char* s, int n) {
  auto number = [&](int at, int len) {
    int v = 0;
    for (int k = at; k < at + len; ++k) {
      if (k >= n || s[k] < '0' || s[k] > '9') return -1;
      v = v * 10 + (s[k] - '0');
    }
    return v;
  };
  if (n < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const QDate day(number(0, 4), number(5, 2), number(8, 2));
  if (!day.isValid()) return std::nullopt;
  if (n == 10) return WallClock(day);
  if (n < 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  int msecs = 0;
  if (n > 19) {
    if (s[19] != '.' || n > 23) return std::nullopt;
    for (int k = 20; k < 23; ++k) {
      const int digit = k < n ? number(k, 1) : 0;
      if (digit < 0) return std::nullopt;
      msecs = msecs * 10 + digit;
    }
  }
  const QTime time(number(11, 2), number(14, 2), number(17, 2), msecs);
  if (!time.isValid()) return std::nullopt;
  return WallClock(day, time);
}

}  // namespace

class PgEngine;

class PgStatement : public EngineStatement {
 public:
  PgStatement(PgEngine& engine, QByteArray text, std::vector<int> params, std::vector<EngineColumn> columns, std::vector<Oid> types,
              std::vector<int> shown, bool readOnly, bool removes)
      : engine_(engine), text_(std::move(text)), params_(std::move(params)), values_(size_t(params_.empty() ? 0 : params_.back())),
        isNull_(values_.size(), true), columns_(std::move(columns)), types_(std::move(types)), shown_(std::move(shown)), readOnly_(readOnly),
        removes_(removes) {}
  ~PgStatement() override { closeCursor(); }

  int columnCount() const override { return int(shown_.size()); }
  EngineColumn column(int i) const override { return columns_[size_t(shown_[size_t(i)])]; }
  bool readOnly() const override { return readOnly_; }

  void bindNull(int slot) override { set(slot, QByteArray()); isNull_[size_t(slot - 1)] = true; }
  void bindInteger(int slot, qint64 value) override { set(slot, QByteArray::number(value)); }
  void bindNumber(int slot, double value) override {
    // the shortest text that reads back as the same double: 2.675 stays 2.675 in a numeric
    set(slot, std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest) : QByteArray("NaN"));
  }
  void bindText(int slot, const QString& value) override { set(slot, value.toUtf8()); }

  Step step() override;
  QVariant value(int i, ColKind kind) override;
  qint64 integer(int i) override { return QByteArray(PQgetvalue(result_.r, row_, shown_[size_t(i)])).toLongLong(); }
  void readLater(int rows) override { later_ = rows; }
  void reset() override {
    closeCursor();
    later_ = 0;
    later_changes_.reset();
    result_.reset();
    row_ = -1;
    std::fill(isNull_.begin(), isNull_.end(), true);
    texts_.Forget();
  }
  void again() override {
    closeCursor();
    later_changes_.reset();
    result_.reset();
    row_ = -1;
    texts_.Forget();
  }
  int changes() const override;
  std::shared_ptr<const int> changesLater() const override { return later_changes_; }
  QString busyText() const override;
  QString lockHolder() const override;

 private:
  void set(int slot, QByteArray v) {
    // a literal written into the text is still bound, to a slot the text does not name
    if (size_t(slot) > values_.size()) {
      values_.resize(size_t(slot));
      isNull_.resize(size_t(slot), true);
    }
    values_[size_t(slot - 1)] = std::move(v);
    isNull_[size_t(slot - 1)] = false;
  }
  // Runs the statement once; a Busy or Conflict it meets, else nullopt with the result in result_.
  // `sent`: the statement itself went to the server (not only the save lock before it).
  std::optional<Step> run(bool* sent);
  // A result read later comes through a cursor, a page at a time, so that the server neither
  // builds nor sends the rows nobody scrolls to; the first page is the rows shown at once.
  void openCursor(const std::vector<const char*>& values);
  // The next page into result_; the cursor is closed once a page comes back short. A reader that
  // has come this far reads on to the end (a report): the page after is asked for at once, and the
  // server reads it while the workstation takes this one.
  void fetchPage();
  QByteArray fetchText() const { return "FETCH FORWARD " + QByteArray::number(page_) + " FROM " + cursor_; }
  void closeCursor();

  PgEngine& engine_;
  QByteArray text_;  // the server's text: prepared again after the engine connected again
  std::vector<int> params_;  // per $k of the text, the slot bound to it
  std::vector<QByteArray> values_;
  std::vector<bool> isNull_;
  std::vector<EngineColumn> columns_;  // every column of the result, as are types_
  std::vector<Oid> types_;
  std::vector<int> shown_;  // the columns the program sees (not the row key column)
  TextCells texts_;
  bool readOnly_;
  bool removes_;  // a DELETE sent through the owner's kvd_delete_rows: its one value is the rows it removed
  Result result_;
  int row_ = -1;
  int changes_ = 0;
  int later_ = 0;        // rows the next run hands out at once (readLater); 0: every row at once
  std::shared_ptr<int> later_changes_;  // the last run was sent ahead (PgEngine::sendAhead): its changes, once settled
  QByteArray cursor_;    // the open cursor's name, while rows are left on the server
  int page_ = 0;         // rows the next page asks for
  bool ahead_ = false;   // the next page was asked for and is on its way
  bool ownReading_ = false;  // the cursor's read transaction was begun for it
};


class PgEngine : public Engine {
 public:
  // A statement as the server prepared it on the current connection.
  struct Prepared {
    QByteArray name;
    std::vector<int> params;
    std::vector<EngineColumn> columns;
    std::vector<Oid> types;
    std::vector<int> shown;
    bool readOnly = false;
    bool removes = false;  // see ownerRemoval
  };
  explicit PgEngine(PGconn* conn) : conn_(conn) {}
  ~PgEngine() override {
    PQclear(wanted_);
    PQfinish(conn_);
  }

  QString provider() const override { return QStringLiteral("Kavdell.Server"); }
  Dialect dialect() const override { return Dialect::Server; }

  std::unique_ptr<EngineStatement> prepare(const QString& sql) override {
    std::vector<int> params;
    const bool outside = !inTransaction();
    if (outside) reconnectIfLost();
    Prepared* p = nullptr;
    QByteArray text;
    try {
      text = numberedParameters(ownerRemoval(sql), &params).toUtf8();
      p = &prepared(text);
    } catch (const DbError&) {
      // preparing writes nothing: outside a save it is tried again on a new connection
      if (!outside || !lost()) throw;
      reconnect();
      text = numberedParameters(ownerRemoval(sql), &params).toUtf8();
      p = &prepared(text);
    }
    p->params = params;
    return std::make_unique<PgStatement>(*this, text, p->params, p->columns, p->types, p->shown, p->readOnly, p->removes);
  }

  // A DELETE of rows the role may not delete itself (it holds no DELETE right on the table, which
  // would also let it lock the table whole against every workstation), where the database's owner
  // removes them for it: the rows the statement selects are handed, by their row keys, to the
  // owner's clinical_area.kvd_delete_rows, which removes them from the tables the program removes
  // rows from, and from no other. Any other statement as it is.
  QString ownerRemoval(const QString& sql) {
    static const QRegularExpression removal(QStringLiteral("^\\s*DELETE\\s+FROM\\s+(\\S+)(\\s+WHERE\\s.*)?$"),
                                            QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = removal.match(sql);
    if (!m.hasMatch()) return sql;
    const QString table = m.captured(1);
    auto known = removedByOwner_.find(table);
    if (known == removedByOwner_.end()) {
      settle();
      const QByteArray name = table.toUtf8();
      const char* values[] = {name.constData()};
      Result r(execParams("SELECT to_regclass($1) IS NOT NULL AND NOT has_table_privilege(to_regclass($1), 'DELETE') "
                            "AND coalesce(has_function_privilege(to_regprocedure('clinical_area.kvd_delete_rows(regclass,bigint[])'), "
                            "'EXECUTE'), false)", 1, values));
      if (PQresultStatus(r.r) != PGRES_TUPLES_OK) throw DbError(failure(r.r), sql);
      known = removedByOwner_.insert(table, PQgetvalue(r.r, 0, 0)[0] == 't');
    }
    if (!*known) return sql;
    QString literal = table;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("SELECT clinical_area.kvd_delete_rows('%1'::regclass, ARRAY(SELECT %2 FROM %3%4)) AS kv_removed")
        .arg(literal, QLatin1String(kRowKeyColumn), table, m.captured(2));
  }

  // The statement of this text as prepared on the current connection (prepared now when it is not).
  Prepared& prepared(const QByteArray& text) {
    Prepared& p = prepared_[text];
    if (!p.name.isEmpty()) return p;
    settle();
    const QByteArray name = "kv_" + QByteArray::number(++statements_);
    Result r(saving() ? awaited(PQsendPrepare(conn_, name.constData(), text.constData(), 0, nullptr))
                      : PQprepare(conn_, name.constData(), text.constData(), 0, nullptr));
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
      prepared_.remove(text);
      // preparing takes the tables it names: a whole table held by another session is waited for here
      if (isLockWait(PQresultErrorField(r.r, PG_DIAG_SQLSTATE))) throw BusyError(QString(), blockedBy(contextOf(r.r)), busyText());
      throw DbError(failure(r.r));
    }
    Result d(saving() ? awaited(PQsendDescribePrepared(conn_, name.constData())) : PQdescribePrepared(conn_, name.constData()));
    if (PQresultStatus(d.r) != PGRES_COMMAND_OK) {
      prepared_.remove(text);
      throw DbError(failure(d.r));
    }
    p.name = name;
    p.columns.clear();
    p.types.clear();
    p.shown.clear();
    for (int i = 0; i < PQnfields(d.r); ++i) {
      EngineColumn c;
      c.name = QString::fromUtf8(PQfname(d.r, i));
      if (c.name != QLatin1String(kRowKeyColumn)) p.shown.push_back(i);
      const Oid type = PQftype(d.r, i);
      c.declared = kindOfType(type);
      if (const Oid table = PQftable(d.r, i); table != InvalidOid) {
        c.table = tableName(table);
        c.origin = columnName(table, PQftablecol(d.r, i));
      }
      p.columns.push_back(c);
      p.types.push_back(type);
    }
    const QByteArray head = text.trimmed().left(7).toUpper();
    p.removes = text.startsWith("SELECT clinical_area.kvd_delete_rows(");
    p.readOnly = !p.removes && (head.startsWith("SELECT") || head.startsWith("WITH") || head.startsWith("VALUES"));
    // what it removed is its outcome, as a DELETE's; no rows
    if (p.removes) p.shown.clear();
    return p;
  }

  void exec(const QString& sql) override {
    // A reading procedure ends while the rows it returned are still read in pages from its
    // transaction: that transaction ends with them.
    if (paging_ && !pagingOwn_ && sql == QLatin1String("COMMIT")) {
      commitLater_ = true;
      return;
    }
    if (sql == QLatin1String("COMMIT") && endsReadingLater()) return;
    const bool rollback = sql.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
    const bool whole = rollback && !sql.startsWith(QLatin1String("ROLLBACK TO"), Qt::CaseInsensitive);
    // undone anyway: what was sent ahead needs no outcome
    if (rollback) {
      drain();
    } else if (!lostSave()) {
      if (sendsAhead(false) && aheadText(sql)) {
        for (const QString& part : sql.split(QLatin1Char(';'))) sendAhead(part.trimmed().toUtf8());
        return;
      }
      settle();
    }
    if (lostSave()) {
      // The server undid the save with the connection: its rollback has nothing left to undo.
      if (whole) lostSave_ = inside_ = false;
      if (rollback || sql.startsWith(QLatin1String("RELEASE"), Qt::CaseInsensitive)) return;
      throw DbError(LostServerText(), sql);
    }
    if (!inTransaction()) reconnectIfLost();
    if (rollback) {
      clockTold_ = QStringLiteral("?");
      workstationTold_ = false;
    }
    const bool commit = sql.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive);
    QByteArray mark = commit && inside_ ? std::exchange(saveMark_, QByteArray()) : QByteArray();
    const bool unmarked = mark == kUnmarked;
    if (unmarked) mark.clear();
    QElapsedTimer waited;
    waited.start();
    bool silent = false;
    // a save's rollback is waited for within the bound too
    Result r(mark.isEmpty() ? execText(sql.toUtf8().constData()) : commitSave(sql.toUtf8(), waited, &silent));
    if (whole) saveMark_.clear();
    if (silent) {
      // No answer within the wait, though the save may have been made: a server that takes a new
      // connection tells how it ended before the user is told; one that does not is asked again
      // later (askAgain).
      inside_ = lostSave_ = false;
      toldAsEnded(outcomeOf(mark), mark, sql);
      return;
    }
    const ExecStatusType st = PQresultStatus(r.r);
    const bool ends = whole || commit;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
      if (ends) inside_ = false;
      else if (sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
        inside_ = true;
        reading_ = false;
        saveMark_.clear();  // a transaction that takes no save lock writes nothing
      }
      return;
    }
    noticeLoss(r.r);
    if (!mark.isEmpty() && lost()) {
      // The server may have committed before the connection went: the save is told as it ended.
      inside_ = lostSave_ = false;
      toldAsEnded(waitForOutcome(mark, waited), mark, sql);
      return;
    }
    // a save without a mark may have been made: nothing can tell
    if (unmarked && lost()) {
      inside_ = lostSave_ = false;
      throw DbError(UnknownSaveOutcomeText(), sql);
    }
    const QString message = failure(r.r);
    if (ends && !lostSave_) inside_ = false;
    const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
    if (isLockWait(state)) throw BusyError(sql, blockedBy(contextOf(r.r), changesSchema(sql)), busyText());
    if (isConflict(state)) throw ConflictError(sql);
    throw DbError(message, sql);
  }
  // Runs engine text whose failure has nothing left to tell (a rollback after a failure).
  void quietly(const char* sql) {
    if (sendsAhead(false) && aheadText(QString::fromLatin1(sql))) {
      sendAhead(sql);
      return;
    }
    drain();
    // a save's rollback is waited for within the bound
    if (!lost()) PQclear(execText(sql));
    if (qstrcmp(sql, "ROLLBACK") == 0) {
      inside_ = false;
      lostSave_ = false;
      saveMark_.clear();
    }
  }

  // A server that went away (restarted, or the connection cut) is noticed by the statement that
  // meets it. Inside a save that statement fails: the server undid the save, and what is left of it
  // must not be written on its own. Outside one, the engine connects again with the same address
  // and the settings it had, and the statement runs there.
  bool lost() const { return abandoned_ || PQstatus(conn_) == CONNECTION_BAD; }
  // Gives the connection up: a server that stays silent is no longer waited for. libpq reads its
  // end at once, so that nothing counts as open on it (a transaction, a statement under way).
  void abandon() {
    if (PQsocket(conn_) >= 0) ::shutdown(PQsocket(conn_), SHUT_RDWR);
    for (int i = 0; i < 16 && PQstatus(conn_) == CONNECTION_OK && PQconsumeInput(conn_); ++i) {
    }
    abandoned_ = true;
  }
  // A save was open when the connection was lost (whatever met the loss); until the program rolls
  // it back, nothing runs.
  bool lostSave() const { return lostSave_ || (inside_ && lost()); }
  void reconnectIfLost() {
    if (lost()) reconnect();
  }
  void reconnect() {
    if (connectAgain()) return;
    if (!abandoned_) throw DbError(unreachableText(conn_));
    throw DbError(UnreachableServerText(QStringLiteral("the server took the connection but did not answer within %1 seconds.")
                                            .arg(kReconnectMsecs / 1000),
                                        QString()));
  }
  // False when the server cannot be reached within `msecs`.
  bool connectAgain(int msecs = kReconnectMsecs) {
    sentAhead_.clear();
    unsynced_ = unsyncedBytes_ = 0;
    if (!resetWithin(msecs)) return false;
    prepared_.clear();
    removedByOwner_.clear();
    paging_ = nullptr;
    clockTold_ = QStringLiteral("?");
    workstationTold_ = false;
    readingSavepoint_ = false;
    inside_ = false;
    lostSave_ = false;
    saveMark_.clear();
    marks_ = -1;
    settingsDirty_ = true;
    sentInside_ = false;
    sessionLockTimeout_ = -1;
    sessionReadOnly_ = false;
    reconnected_ = true;
    startSession();
    askPending();
    return true;
  }
  bool takeReconnected() override { return std::exchange(reconnected_, false); }

  // Connects again with the same address and settings, a connection of libpq's started anew and
  // driven here, so that a server that takes the connection and never answers is given up after
  // `msecs` like one that refuses it.
  bool resetWithin(int msecs) {
    abandoned_ = false;
    if (PQresetStart(conn_) != 1) return false;
    QElapsedTimer clock;
    clock.start();
    for (PostgresPollingStatusType s = PGRES_POLLING_WRITING;;) {
      if (s == PGRES_POLLING_OK) return true;
      if (s == PGRES_POLLING_FAILED) return false;
      const int left = msecs - int(clock.elapsed());
      if (left <= 0 || !ready(conn_, s == PGRES_POLLING_READING ? POLLIN : POLLOUT, left)) {
        abandon();
        return false;
      }
      s = PQresetPoll(conn_);
    }
  }

  PGresult* lastResult() { return db::lastResult(conn_); }
  bool answerWithin(int msecs) { return db::answerWithin(conn_, msecs); }
  // Whether the answer to what was sent came within the bound of a save's waits: it comes at once as
  // a rule; from a server that stays silent it is waited for as the outcome is when the server is
  // gone, with the same pauses, which show the user what is waited for (SetOutcomeWait), `waited`
  // counting from the sending.
  bool answerWithinTheWait(const QElapsedTimer& waited) {
    if (answerWithin(kSilenceMsecs)) return true;
    while (pauseOnce(int(waited.elapsed())))
      if (answerWithin(0)) return true;
    return answerWithin(0);
  }
  // Sends a save's COMMIT and reads its answer within the bound (answerWithinTheWait). `silent`
  // when it did not come: the connection is given up.
  PGresult* commitSave(const QByteArray& text, const QElapsedTimer& waited, bool* silent) {
    if (PQsendQuery(conn_, text.constData()) != 1) return nullptr;  // lost before it went: asked of the server
    if (!answerWithinTheWait(waited)) {
      abandon();
      *silent = true;
      return nullptr;
    }
    return lastResult();
  }
  // A save is open on the connection: what it sends is answered within the bound (answered).
  bool saving() const { return inside_ && !saveMark_.isEmpty() && !abandoned_; }
  // Whether the answer to what a save sent came: within the bound of a COMMIT's wait, or, past it,
  // while the server still runs the statement (a lock waited for, work under way). A server that is
  // silent with nothing under way (the statement or its answer lost on the way, the session ended)
  // is given up with the connection, and the save with it: false. Outside a save, true (libpq's own
  // wait follows).
  bool answered() {
    if (!saving()) return true;
    QElapsedTimer waited;
    waited.start();
    if (answerWithinTheWait(waited)) return true;
    while (runningHere())
      if (answerWithin(kRunningCheckMsecs)) return true;
    if (answerWithin(0)) return true;
    abandon();
    return false;
  }
  // Whether the server still runs what this connection sent it (its session active), asked on a
  // connection of its own; false when the server does not answer that either.
  bool runningHere() const {
    PGconn* side = sideConnection();
    if (!side) return false;
    const QByteArray pid = QByteArray::number(PQbackendPID(conn_));
    const char* values[] = {pid.constData()};
    bool running = false;
    if (PQsendQueryParams(side, "SELECT state = 'active' FROM pg_stat_activity WHERE pid = $1::int", 1, nullptr, values, nullptr,
                          nullptr, 0) == 1 &&
        db::answerWithin(side, kRunningCheckMsecs)) {
      Result r(db::lastResult(side));
      running = PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) == 1 && PQgetvalue(r.r, 0, 0)[0] == 't';
    }
    PQfinish(side);
    return running;
  }
  // libpq's PQexec, PQexecParams (texts) and PQexecPrepared, whose answer a save waits for within
  // the bound (answered): nullptr when it gave the connection up.
  PGresult* execText(const char* text) {
    if (!saving()) return PQexec(conn_, text);
    return awaited(PQsendQuery(conn_, text));
  }
  PGresult* execParams(const char* text, int count, const char* const* values) {
    if (!saving()) return PQexecParams(conn_, text, count, nullptr, values, nullptr, nullptr, 0);
    return awaited(PQsendQueryParams(conn_, text, count, nullptr, values, nullptr, nullptr, 0));
  }
  PGresult* execPrepared(const char* name, int count, const char* const* values) {
    if (!saving()) return PQexecPrepared(conn_, name, count, values, nullptr, nullptr, 0);
    return awaited(PQsendQueryPrepared(conn_, name, count, values, nullptr, nullptr, 0));
  }
  PGresult* awaited(int sent) {
    if (sent != 1) return PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
    return answered() ? lastResult() : nullptr;
  }

  enum class Outcome : std::uint8_t { Committed, NotCommitted, Unknown };
  // The save of `mark`, whose COMMIT's answer did not come, ends as the server says: returns when it
  // was made, else throws as a lost connection, or, unknown, as the outcome still owed (asked again
  // once the server can be reached: askPending).
  void toldAsEnded(Outcome o, const QByteArray& mark, const QString& sql) {
    if (o == Outcome::Committed) return;
    if (o == Outcome::NotCommitted) throw DbError(LostServerText(), sql);
    pending_.push_back(mark);
    throw UnknownOutcomeError(mark, sql);
  }
  // A server restarting takes a few seconds: its answer is waited for, a bounded time
  // (SetOutcomeWait), trying to reach it again after each pause; `waited` counts from the COMMIT.
  Outcome waitForOutcome(const QByteArray& mark, const QElapsedTimer& waited) {
    for (;;) {
      const Outcome o = outcomeOf(mark);
      if (o != Outcome::Unknown) return o;
      if (!pauseOnce(int(waited.elapsed()))) return Outcome::Unknown;
    }
  }
  // The saves whose outcome could not be learnt, asked again on every new connection: each one
  // learnt is told (SetOutcomeNotice) and forgotten.
  void askPending() {
    for (auto it = pending_.begin(); it != pending_.end();) {
      const Outcome o = askOutcome(*it);
      if (o == Outcome::Unknown) {
        if (lost()) return;
        ++it;
        continue;
      }
      const QByteArray mark = *it;
      it = pending_.erase(it);
      if (const OutcomeNotice& notice = outcomeNotice()) notice(mark, o == Outcome::Committed);
    }
  }
  // A save's outcome owed from before (an earlier run of the program), asked for with the others.
  void owe(const QByteArray& mark) {
    if (std::find(pending_.begin(), pending_.end(), mark) == pending_.end()) pending_.push_back(mark);
  }
  // The outcomes still unknown, asked now (the program's timer): on the connection there is, or on a
  // new one when it was lost. Not inside a transaction, nor while a result is read in pages: the question waits
  // for the next turn. How many are still unknown.
  int askAgain() {
    if (pending_.empty() || paging_ || lostSave() || (!lost() && inTransaction())) return int(pending_.size());
    if (lost()) {
      // a new connection asks them itself (connectAgain)
      if (!connectAgain(kSilenceMsecs)) return int(pending_.size());
    } else {
      drain();  // the end of a reading may still be on its way
      askPending();
    }
    return int(pending_.size());
  }
  // The outcome of the save whose COMMIT lost its connection, asked of the server on a new one.
  Outcome outcomeOf(const QByteArray& mark) {
    try {
      if (lost() && !connectAgain(kSilenceMsecs)) return Outcome::Unknown;
      return askOutcome(mark);
    } catch (const DbError&) {
      // the new connection failed under the question
    }
    return Outcome::Unknown;
  }
  // ... asked on the connection there is: whether the save's mark is on the server, once the save's
  // transaction has ended (kvd_save_outcome ends a save whose COMMIT never came). A server that
  // does not answer in time is given up.
  Outcome askOutcome(const QByteArray& mark) {
    const QByteArray wait = QByteArray::number(kSaveEndMsecs);
    const char* values[] = {mark.constData(), wait.constData()};
    if (PQsendQueryParams(conn_, "SELECT kvd_save_outcome($1::uuid, $2::int)", 2, nullptr, values, nullptr, nullptr, 0) != 1)
      return Outcome::Unknown;
    if (!answerWithin(2 * kSaveEndMsecs + kSilenceMsecs)) {
      abandon();
      return Outcome::Unknown;
    }
    Result r(lastResult());
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1 || PQgetisnull(r.r, 0, 0)) return Outcome::Unknown;
    return PQgetvalue(r.r, 0, 0)[0] == 't' ? Outcome::Committed : Outcome::NotCommitted;
  }
  // What every session of the program is told when it connects, whatever the server's defaults and
  // whatever the workstation role carries of its own (anyone holding its password can ALTER ROLE
  // ... SET): the program's functions and the "tsql" collation found in public, where the set-up
  // makes them, behind pg_catalog's names (first when the path leaves them out); dates, numbers,
  // literals and messages as the program writes and reads them; read committed (a save reads what
  // the save before it left, see begin), and writable (syncSettings sends only what differs from
  // that); row security on (off, a table with row security refuses the program's statements instead
  // of applying it). No JIT: its compiling costs a screenful's statement hundreds of milliseconds for
  // a millisecond of work.
  // The rest are the server's to choose, not the role's: the time zone (getdate() is the hospital's
  // wall clock in it), timeouts, the end of a session at an error, the wait for a commit to reach
  // the disk. A value the role or the connection set gives way to the database's own (ALTER
  // DATABASE, which only its owner can do) or the cluster-wide one, else to the server's built-in
  // default; the zone to log_timezone, which initdb writes with the machine's zone beside the
  // configured one and which no session can change. One message, one round trip.
  void startSession() {
    exec(QStringLiteral("SET search_path = public, pg_temp; SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                        "SET IntervalStyle = 'postgres'; SET extra_float_digits = 1; SET standard_conforming_strings = on; "
                        "SET transform_null_equals = off; SET plpgsql.extra_errors = 'none'; SET client_min_messages = warning; "
                        "SET default_transaction_isolation = 'read committed'; SET default_transaction_read_only = off; SET row_security = on; "
                        "SET tcp_keepalives_idle = %1; SET tcp_keepalives_interval = %2; SET tcp_keepalives_count = %3; "
                        "SET tcp_user_timeout = %4; SET jit = off; "
                        "SELECT set_config(s.name, coalesce((SELECT substr(c, strpos(c, '=') + 1) FROM pg_db_role_setting d, unnest(d.setconfig) c "
                        "WHERE d.setrole = 0 AND d.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database())) "
                        "AND lower(split_part(c, '=', 1)) = lower(s.name) ORDER BY d.setdatabase DESC LIMIT 1), "
                        "CASE s.name WHEN 'TimeZone' THEN current_setting('log_timezone') ELSE s.boot_val END), false) "
                        "FROM pg_settings s WHERE s.source IN ('user', 'database user', 'client') AND s.name IN ('TimeZone', "
                        "'statement_timeout', 'idle_in_transaction_session_timeout', 'idle_session_timeout', 'exit_on_error', "
                        "'synchronous_commit')")
             .arg(QString::number(kKeepaliveIdle), QString::number(kKeepaliveInterval), QString::number(kKeepaliveCount),
                  QString::number(kTcpUserTimeoutMs)));
  }

  // Read committed, and one save at a time (kMarkSave): a save waits at its BEGIN for the one
  // before it to end, and then reads what that one left, as on the embedded file. Rows the
  // hospital's other programs lock are waited for up to the busy timeout. Reading never waits.
  void begin(bool write) override {
    // the program opens a save only once the one before it ended
    lostSave_ = inside_ = false;
    reconnectIfLost();
    try {
      beginOnce(write);
    } catch (const BusyError&) {
      throw;
    } catch (const DbError&) {
      // nothing of the save has run before its BEGIN
      if (!lost()) throw;
      reconnect();
      beginOnce(write);
    }
  }
  void beginOnce(bool write) {
    // a read-only transaction is read-only whatever the session's default
    syncSettings(!write);
    readOnlyBegun_ = !write;
    if (!write) {
      beginReading();
      return;
    }
    if (readingOnly_) {
      exec(QStringLiteral("BEGIN"));
      return;
    }
    if (!beginSave()) throw BusyError(QString::fromLatin1(beginSaveText() + "; " + lockText()), lockHolder_, busyText());
  }
  // Opens a save holding the save lock; false (nothing left open) when another workstation held
  // the lock past the busy timeout.
  bool beginSave() {
    settle();
    readOnlyBegun_ = false;
    reading_ = false;
    const QByteArray mark = marksThere() ? newMark() : QByteArray();
    Result r(beginLocked(mark));
    lockHolder_.clear();
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK) {
      inside_ = true;
      saveMark_ = mark.isEmpty() ? kUnmarked : markWritten(r.r, mark);
      return true;
    }
    const bool busy = isLockWait(PQresultErrorField(r.r, PG_DIAG_SQLSTATE));
    const QString message = failure(r.r);
    if (inTransaction()) quietly("ROLLBACK");
    if (busy) {
      lockHolder_ = saveLockHolder();
      return false;
    }
    throw DbError(message, QString::fromLatin1(beginSaveText() + "; " + lockText()));
  }
  // What takes the save lock after the BEGIN: the owner's kvd_mark_save, which takes it with the
  // save's mark; where the database has no marks yet (the set-up making them) or has them from a
  // version whose function left the lock to the save, the lock itself first, which the set-up's
  // role may take.
  QByteArray lockText() const {
    if (marks_ == kMarksWithLock) return kMarkSave;
    return marks_ == kMarksOnly ? QByteArray(kTakeSaveLock) + "; " + kMarkSave : QByteArray(kTakeSaveLock);
  }
  // The save's BEGIN, its timeout and its lock with its mark (a bound value), in one message to the
  // server and one answer back: the result of the last statement, or the first failure (nullptr
  // when the connection was lost under it).
  PGresult* beginLocked(const QByteArray& mark) {
    QList<QByteArray> texts = (beginSaveText() + "; " + lockText()).split(';');
    const QByteArray last = texts.takeLast().trimmed();
    for (const QByteArray& text : texts) sendWithNext(text.trimmed());
    if (!queueAhead(QByteArray(), last, mark.isEmpty() ? std::vector<const char*>{} : std::vector<const char*>{mark.constData()}))
      sendFailed(last);
    sentAhead_.push_back({last, nullptr, true});
    PGresult* failed = readAhead(nullptr, nullptr);
    PGresult* locked = std::exchange(wanted_, nullptr);
    if (!failed) return locked;
    PQclear(locked);
    return failed;
  }
  // The mark the save wrote: its own, or the one the server drew in its place when its own was there
  // already (another session's); a function of the version before tells none.
  static QByteArray markWritten(const PGresult* r, const QByteArray& drawn) {
    if (PQntuples(r) != 1 || PQgetisnull(r, 0, 0) || !*PQgetvalue(r, 0, 0)) return drawn;
    return QByteArray(PQgetvalue(r, 0, 0));
  }
  // Whether the database has the saves' marks (save_marks.sql), and whether its function takes the
  // save lock with them (it returns the mark written); asked once a connection. Only the set-up
  // saves where it has not (it installs them): the outcome of such a save whose answer is lost
  // cannot be asked.
  bool marksThere() {
    if (marks_ < 0) {
      static const char sql[] =
          "SELECT (SELECT prorettype = 'uuid'::regtype FROM pg_proc WHERE oid = to_regprocedure('kvd_mark_save(uuid)'))";
      Result r(PQexec(conn_, sql));
      // nothing of the save has run yet: its BEGIN's failure (a lost connection is tried again)
      if (PQresultStatus(r.r) != PGRES_TUPLES_OK) throw DbError(failure(r.r), QString::fromLatin1(sql));
      marks_ = PQgetisnull(r.r, 0, 0) ? kNoMarks : PQgetvalue(r.r, 0, 0)[0] == 't' ? kMarksWithLock : kMarksOnly;
    }
    return marks_ > kNoMarks;
  }
  QString lockHolder() const override { return lockHolder_; }
  void setDoing(const QString& doing) override { doing_ = doing; }
  // The busy message of what the connection is doing.
  QString busyText() const { return BusyError::Text(doing_); }
  // The session that holds the save lock without a save the server ends by itself: one holding it
  // outside any transaction (pg_advisory_lock), idle inside one past the idle-save timeout, or busy
  // in one that long (running statement after statement, each within the server's timeouts), or one
  // the workstation's role may not look into (no program save runs under another role). Its
  // address, program, role and how long it has held it, as far as the server shows them to the
  // workstation's role (pg_read_all_stats shows all); "" when the holder is a save in progress.
  QString saveLockHolder() {
    if (lost()) return QString();
    const QByteArray idle = QByteArray::number(IdleSaveTimeout());
    const char* values[] = {idle.constData()};
    Result r(PQexecParams(
        conn_,
        "SELECT a.pid, coalesce(host(a.client_addr), CASE WHEN a.state IS NOT NULL THEN 'the server itself' END), "
        "a.application_name, a.usename, floor(extract(epoch FROM now() - coalesce(a.xact_start, a.query_start)))::bigint, "
        "a.state = 'active' FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 7266 AND l.objid = 1 AND l.objsubid = 2 "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND (a.state IS NULL OR a.state = 'idle' OR (a.state LIKE 'idle in transaction%' "
        "AND now() - a.state_change > $1::int * interval '1 millisecond') "
        "OR (a.state = 'active' AND now() - a.xact_start > $1::int * interval '1 millisecond')) LIMIT 1",
        1, nullptr, values, nullptr, nullptr, 0));
    return holderText(r.r, QLatin1String(kSaveLock));
  }
  // The sentence naming the holder in the first row of `r` (pid, address, program, role, seconds,
  // busy and, when `what` is empty, what it holds); "" for none.
  QString holderText(const PGresult* r, const QString& what) const {
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0) return QString();
    const auto cell = [&](int c) { return PQgetisnull(r, 0, c) ? QString() : QString::fromUtf8(PQgetvalue(r, 0, c)); };
    LockHolder holder{what.isEmpty() ? cell(6) : what, cell(0), cell(1), cell(2), cell(3), PQgetisnull(r, 0, 4) ? -1 : cell(4).toLongLong(),
                      PQgetisnull(r, 0, 5) ? std::nullopt : std::optional<bool>(cell(5) == QLatin1String("t"))};
    return LockHolderText(holder, doing_);
  }
  // Who holds what a statement of this connection waited for in vain, also set as lockHolder: the
  // row of a table (the failed statement's `context` names the table) that a session has locked or
  // changed and not yet committed, else a whole table a session holds in a mode that stops the
  // program's writes (or, ACCESS EXCLUSIVE, its reading); for a change of the schema (`schema`), a
  // table of the program's that a session holds in any mode. The session holding it longest,
  // whatever it does (then its strongest lock): no save of the program holds a row or a table
  // another one waits for, the save lock puts them one after the other. Asked on this connection
  // when it can still ask, else (a transaction that failed at the wait) on a connection of its own,
  // closed at once. "" when the server names nobody.
  QString blockedBy(const QString& context, bool schema = false) {
    lockHolder_.clear();
    if (lost()) return QString();
    static const QRegularExpression rowOf(QStringLiteral("tuple \\(\\d+,\\d+\\) in relation \"([^\"]+)\""));
    const QRegularExpressionMatch m = rowOf.match(context);
    const QByteArray self = QByteArray::number(PQbackendPID(conn_)), relation = m.hasMatch() ? m.captured(1).toUtf8() : QByteArray();
    const char* values[] = {self.constData(), relation.constData(), schema ? "t" : "f"};
    PGconn* side = nullptr;
    if (pipelined() || PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      side = sideConnection();
      if (!side) return QString();
    }
    Result r(PQexecParams(
        side ? side : conn_,
        "SELECT a.pid, coalesce(host(a.client_addr), CASE WHEN a.state IS NOT NULL THEN 'the server itself' END), "
        "a.application_name, a.usename, floor(extract(epoch FROM now() - coalesce(a.xact_start, a.backend_start)))::bigint, "
        "a.state = 'active', CASE WHEN $2::text = '' THEN 'the table ' ELSE 'a row of ' END || n.nspname || '.' || c.relname "
        "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid JOIN pg_class c ON c.oid = l.relation "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE l.granted AND l.locktype = 'relation' AND l.pid <> $1::int AND l.pid <> pg_backend_pid() "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND CASE WHEN $2::text <> '' THEN c.relname = $2::text AND l.mode IN ('RowShareLock', 'RowExclusiveLock') "
        "WHEN $3::boolean THEN c.relkind IN ('r', 'p') AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
        "ELSE l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock') END "
        "ORDER BY a.xact_start NULLS LAST, array_position(ARRAY['AccessExclusiveLock', 'ExclusiveLock', 'ShareRowExclusiveLock', "
        "'ShareLock', 'ShareUpdateExclusiveLock', 'RowExclusiveLock', 'RowShareLock', 'AccessShareLock'], l.mode), a.pid LIMIT 1",
        3, nullptr, values, nullptr, nullptr, 0));
    if (side) PQfinish(side);
    lockHolder_ = holderText(r.r, QString());
    return lockHolder_;
  }
  // A short-lived connection of the same address and role, for a question this one cannot ask;
  // nullptr when the server lets in no more.
  PGconn* sideConnection() const {
    PQconninfoOption* options = PQconninfo(conn_);
    std::vector<const char*> keywords, values;
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
      if (o->val && qstrcmp(o->keyword, "connect_timeout") != 0) {
        keywords.push_back(o->keyword);
        values.push_back(o->val);
      }
    keywords.push_back("connect_timeout");
    values.push_back("5");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* side = PQconnectdbParams(keywords.data(), values.data(), 0);
    PQconninfoFree(options);
    if (PQstatus(side) == CONNECTION_OK) return side;
    PQfinish(side);
    return nullptr;
  }
  static QString contextOf(const PGresult* r) { return QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONTEXT)); }
  // A reading's transaction begins with its first statement: its BEGIN goes to the server in one
  // message with that statement (sendAndRead), not a round trip of its own. A server already gone
  // is noticed here (checkConnection), before anything of the reading ran.
  void beginReading() {
    sendWithNext("BEGIN READ ONLY");
    inside_ = reading_ = true;
    saveMark_.clear();
  }
  // A reading's transaction ends without waiting for the server's word: its COMMIT is sent, and its
  // reply is read with the next statement's. Nothing of a reading is lost if it never comes. False
  // when the transaction is not a reading's, or failed (its end then rolls back, and is waited for).
  bool endsReadingLater() {
    if (!inside_ || !reading_ || lostSave() || (!pipelined() && PQtransactionStatus(conn_) != PQTRANS_INTRANS)) return false;
    inside_ = reading_ = false;
    if (!sendQuietly("COMMIT")) drain();  // a connection that refuses it is lost, which ends the reading too
    syncAhead();
    return true;
  }
  // The one result read in pages on the connection (nothing else runs while it is open, see
  // Connection::FinishReading). `own`: its read transaction was begun for it, else it reads in the
  // transaction of the reading procedure that returned it, whose end waits for it (exec).
  QByteArray openCursor(const void* statement, bool own) {
    paging_ = statement;
    pagingOwn_ = own;
    commitLater_ = false;
    return "kv_cursor_" + QByteArray::number(++cursors_);
  }
  bool paging(const void* statement) const { return paging_ == statement; }
  void enterPipeline() {
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) sendFailed(QByteArray());
  }
  [[noreturn]] void sendFailed(const QByteArray& text) {
    const QString message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    settle();  // the loss of the connection, or a failure sent before, is the save's reason
    throw DbError(lost() ? LostServerText() : message, QString::fromUtf8(text));
  }
  // A statement sent ahead hears nothing back: a server that already ended the session (it stopped,
  // the connection was cut) is noticed before it is sent, from what the server left unread.
  void checkConnection(const QByteArray& text) {
    // the server's last words first, then the end of the connection
    if ((PQconsumeInput(conn_) && PQconsumeInput(conn_)) || !lost()) return;
    drain();
    if (inside_) lostSave_ = true;
    inside_ = false;
    throw DbError(LostServerText(), QString::fromUtf8(text));
  }
  // So much sent ahead that the server's replies could fill the connection's buffers while the
  // workstation is still sending: its outcome is read first. Short of that, what was sent since the
  // last sync goes to the server once it makes a batch (syncAhead).
  void settleWhenFull() {
    if (sentAhead_.size() >= 1000) settle();
    else if (unsynced_ >= kAheadBatch || unsyncedBytes_ >= kAheadBatchBytes) syncAhead();
  }
  // Ends the batch sent ahead with a sync, which sends it: the server runs it whole and then waits
  // for the next one under the idle-save timeout (beginSaveText), as after a statement sent alone.
  // A failure in the batch leaves the transaction failed, so everything after it is refused too.
  bool syncAhead() {
    if (sentAhead_.empty() || sentAhead_.back().synced) return true;
    sentAhead_.back().synced = true;
    unsynced_ = unsyncedBytes_ = 0;
    return PQpipelineSync(conn_) == 1;
  }
  // Adds a statement to the batch; false when libpq refused it.
  bool queueAhead(const QByteArray& name, const QByteArray& text, const std::vector<const char*>& values) {
    if (unsynced_ == 0) checkConnection(text);  // once a batch: it goes to the server whole
    enterPipeline();
    ++unsynced_;
    unsyncedBytes_ += name.isEmpty() ? text.size() : name.size();
    for (const char* v : values) unsyncedBytes_ += v ? qsizetype(qstrlen(v)) : 0;
    if (name.isEmpty())
      return PQsendQueryParams(conn_, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0) == 1;
    return PQsendQueryPrepared(conn_, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0) == 1;
  }
  // Closes the cursor and ends the read transaction it ran in when that is over; never throws.
  void closeCursor(const QByteArray& name) {
    drain();
    PQclear(std::exchange(wanted_, nullptr));  // a page asked for ahead (fetchAhead)
    const bool ends = pagingOwn_ || commitLater_;
    paging_ = nullptr;
    commitLater_ = false;
    if (lost()) {
      // the server let go of the cursor and its transaction with the connection: nothing was saved
      if (ends) inside_ = lostSave_ = false;
      return;
    }
    if (!ends) {
      if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) PQclear(PQexec(conn_, ("CLOSE " + name).constData()));
      return;
    }
    // a reading's transaction: nothing to keep, but a failed one only rolls back
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      clockTold_ = QStringLiteral("?");
      PQclear(PQexec(conn_, "ROLLBACK"));
      inside_ = reading_ = false;
      return;
    }
    // the cursor's transaction, or the procedure's that waited for it: both only read
    inside_ = reading_ = true;
    if (!sendQuietly("CLOSE " + name) || !endsReadingLater()) {
      drain();
      inside_ = reading_ = false;
    }
  }
  // Sends engine text whose outcome is read, and not heard, with the next statement's; false when
  // libpq refused it (the connection is lost).
  bool sendQuietly(const QByteArray& text) {
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) return false;
    if (PQsendQueryParams(conn_, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
    ++unsynced_;
    sentAhead_.push_back({text, nullptr, false, false, true});
    return true;
  }
  // Sends engine text whose outcome comes with the next statement's (sendAndRead); its failure is
  // that statement's. `values` for its $1, $2 ...
  void sendWithNext(const QByteArray& text, const std::vector<const char*>& values = {}) {
    if (!queueAhead(QByteArray(), text, values)) sendFailed(text);
    sentAhead_.push_back({text, nullptr});
  }

  // A save sends ahead, in the server's pipeline mode, what it reads nothing back from: its writes
  // without a result and its savepoints. They cost the save one round trip together, at the next
  // statement whose result the save reads (a counter's number, a check) or at its commit, instead
  // of one each; the save lock is held that much less. No write while the save only reads
  // (setReadingOnly): one there is refused at once, as it is written. A reading sends its
  // savepoints (the procedures it calls) ahead too.
  bool sendsAhead(bool write) const {
    return inside_ && (!saveMark_.isEmpty() || (reading_ && !write)) && !(write && readingSavepoint_) && !lostSave() &&
           PQtransactionStatus(conn_) != PQTRANS_INERROR;
  }
  // Engine text that may be sent ahead: savepoints, and settings of the transaction alone.
  static bool aheadText(const QString& sql) {
    static const QStringList heads = {QStringLiteral("SAVEPOINT "), QStringLiteral("RELEASE "), QStringLiteral("SET LOCAL ")};
    const QStringList parts = sql.split(QLatin1Char(';'));
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
      const QString t = part.trimmed();
      return std::any_of(heads.begin(), heads.end(), [&](const QString& h) { return t.startsWith(h, Qt::CaseInsensitive); });
    });
  }
  // They go in batches (settleWhenFull): one message to the server and one reply for many
  // statements, which the server runs while the workstation builds the next ones.
  void sendAhead(const QByteArray& text) {
    if (!queueAhead(QByteArray(), text, {})) sendFailed(text);
    sentAhead_.push_back({text, nullptr});
    settleWhenFull();
  }
  // A prepared statement sent ahead; `changes` gets the rows it changed once the engine settles.
  void sendAhead(const QByteArray& name, const QByteArray& text, const std::vector<const char*>& values, std::shared_ptr<int> changes) {
    if (!queueAhead(name, text, values)) sendFailed(text);
    sentAhead_.push_back({text, std::move(changes)});
    settleWhenFull();
  }
  // Whether statements sent ahead still wait for their outcome.
  bool pipelined() const { return PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; }
  // A statement whose result the save reads, sent behind what was sent ahead: one wait for them
  // all instead of one for those and one for it. Its result, or its failure, is the caller's; a
  // failure among those before it is thrown as settle throws it.
  PGresult* sendAndRead(const QByteArray& name, const QByteArray& text, const std::vector<const char*>& values) {
    if (!queueAhead(name, text, values)) sendFailed(text);
    sentAhead_.push_back({text, nullptr, true});
    settle();
    return std::exchange(wanted_, nullptr);
  }
  // The next page of the open cursor, asked for before it is wanted; readFetched waits for it, and
  // its failure is told there. Nothing else is sent meanwhile (the cursor is the one reading).
  void fetchAhead(const QByteArray& text) {
    if (!queueAhead(QByteArray(), text, {})) sendFailed(text);
    sentAhead_.push_back({text, nullptr, true});
    syncAhead();
  }
  PGresult* readFetched() {
    settle();
    return std::exchange(wanted_, nullptr);
  }
  // Reads what has come from the server so far, without waiting.
  void takeInput() { PQconsumeInput(conn_); }
  void settle() override {
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF) return;
    QByteArray failedText;
    bool savepointAfter = false;
    Result failed(readAhead(&failedText, &savepointAfter));
    if (failed.r) PQclear(std::exchange(wanted_, nullptr));
    if (lost()) {
      PQclear(std::exchange(wanted_, nullptr));
      if (inside_) lostSave_ = true;
      inside_ = false;
      throw DbError(LostServerText(), QString::fromUtf8(failedText));
    }
    if (!failed.r) return;
    const char* state = PQresultErrorField(failed.r, PG_DIAG_SQLSTATE);
    const bool busy = isLockWait(state), conflict = isConflict(state);
    const QString message = messageOf(failed.r), context = busy ? contextOf(failed.r) : QString();
    if (savepointAfter) {
      // The part of the save the statement failed in (a procedure, a save inside the save) ended,
      // or another began, after it was sent: nothing short of the whole save can be undone. Else
      // the failure is the open part's own, which its caller undoes as after any failed statement.
      try {
        exec(QStringLiteral("ROLLBACK"));
      } catch (const DbError&) {
        // the server ends it with the session
      }
    }
    if (busy) {
      const QString text = QString::fromUtf8(failedText);
      throw BusyError(text, blockedBy(context, changesSchema(text)), busyText());
    }
    if (conflict) throw ConflictError(QString::fromUtf8(failedText));
    throw DbError(message, QString::fromUtf8(failedText));
  }
  // Reads what was sent ahead when the save is being undone anyway; never throws.
  void drain() {
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQclear(readAhead(nullptr, nullptr));
  }
  // Reads the outcome of everything sent ahead and leaves pipeline mode: the first failure among
  // them (nullptr when none), in `text` the statement that met it, and in `savepointAfter` whether a
  // savepoint was begun or ended after it.
  PGresult* readAhead(QByteArray* text, bool* savepointAfter) {
    syncAhead();  // a connection that refuses it is lost: nothing comes back, and that is told
    const std::vector<Ahead> sent = std::exchange(sentAhead_, {});
    unsynced_ = unsyncedBytes_ = 0;
    PGresult* failed = nullptr;
    // The results of each statement end with a null; a statement the batch's sync follows has the
    // sync's result after that (with no null behind it).
    size_t at = 0;       // the statement whose results come next
    bool ended = false;  // ... its results ended, its sync comes next
    for (int ends = 0; at < sent.size();) {
      // a save's answers come within the bound, else the connection is given up (answered)
      if (PQisBusy(conn_) && !answered()) break;
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        // twice in a row, nothing more will come
        if (lost() || ++ends > 2) break;
        if (!ended && sent[at].synced) ended = true;
        else if (!ended) ++at;
        continue;
      }
      ends = 0;
      const ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_PIPELINE_SYNC) {
        ++at;
        ended = false;
      } else if (st == PGRES_PIPELINE_ABORTED) {
        // not run: the batch stopped at a failure before it
      } else if (sent[at].wanted && !failed) {
        PQclear(wanted_);
        wanted_ = std::exchange(r, nullptr);
      } else if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        if (sent[at].changes) *sent[at].changes = QByteArray(PQcmdTuples(r)).toInt();
      } else if (!failed && !sent[at].quiet) {
        failed = std::exchange(r, nullptr);
        if (text) *text = sent[at].text;
        if (savepointAfter)
          *savepointAfter = std::any_of(sent.begin() + long(at) + 1, sent.end(), [](const Ahead& a) { return a.savepoint(); });
      }
      PQclear(r);
    }
    PQexitPipelineMode(conn_);
    return failed;
  }

  // A write outside a transaction is a save of its own.
  bool savesOnItsOwn() const { return !readingOnly_ && !inTransaction(); }

  // A save whose connection was lost stays open until it is rolled back, so that nothing of it
  // runs on a new connection.
  bool inTransaction() const override {
    // while statements are sent ahead the server's word is on its way: the engine's own count holds
    if (pipelined()) return lostSave() || inside_;
    const PGTransactionStatusType t = PQtransactionStatus(conn_);
    return lostSave() || t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
  }
  // The server refuses every statement of a transaction after one failed, until it rolls back.
  bool transactionFailed() const override { return lostSave() || PQtransactionStatus(conn_) == PQTRANS_INERROR; }

  void setBusyTimeout(int msecs) override {
    // zero means "do not wait" here, where the server's zero means "wait for ever"
    lockTimeout_ = std::max(msecs, 1);
    settingsDirty_ = true;
    sentInside_ = false;
    // while a result is read in pages its next page may be on its way: the setting goes with the
    // next statement or transaction, which sends what is dirty first
    if (paging_) return;
    try {
      syncSettings();
    } catch (const DbError&) {
      // a server out of reach takes the setting with the next connection (reconnect sends it)
      if (!lost()) throw;
    }
  }
  // Outside a transaction, the transactions that follow are read-only; inside one, a savepoint
  // turns it read-only until it is released, which makes it writable again (the server does not
  // let a read-only transaction become writable any other way).
  void setReadingOnly(bool on, bool) override {
    if (on && inTransaction()) {
      if (transactionFailed()) return;  // the statement that follows says why
      exec(QStringLiteral("SAVEPOINT kv_reading; SET LOCAL transaction_read_only = on"));
      readingSavepoint_ = true;
      return;
    }
    if (on) {
      // sent with the next statement that needs it: a reading procedure's read-only transaction
      // does not, and its reading then costs no round trip to turn the default on and off
      readingOnly_ = true;
      settingsDirty_ = true;
      sentInside_ = false;
      return;
    }
    // Turned off as the reading ends, also while its failure is on its way: never throws.
    if (readingSavepoint_) {
      readingSavepoint_ = false;
      if (inTransaction()) quietly(transactionFailed() ? "ROLLBACK TO kv_reading; RELEASE kv_reading" : "RELEASE kv_reading");
    }
    if (readingOnly_) {
      readingOnly_ = false;
      try {
        settingsChanged();
      } catch (const DbError&) {
        // sent with the next statement
      }
    }
  }
  void rowsAllRead() override {}

  // Sends the session settings the connection asked for, once the transaction (if any) takes them.
  // One sent inside a transaction is sent again after it: a rollback undoes it. Outside one only
  // what differs from what the session holds is sent; `readOnlyTransaction`: the transaction about
  // to begin is read-only itself, so the read-only default may wait.
  void syncSettings(bool readOnlyTransaction = false) {
    if (!settingsDirty_ || transactionFailed()) return;
    const bool inside = inTransaction();
    if (inside && sentInside_) return;
    // a read-only transaction has no use for the read-only default: it waits for the next one
    if (inside && readOnlyBegun_ && lockTimeout_ == sessionLockTimeout_) return;
    if (!inside && lockTimeout_ == sessionLockTimeout_ && (readingOnly_ == sessionReadOnly_ || readOnlyTransaction)) {
      settingsDirty_ = readingOnly_ != sessionReadOnly_;
      return;
    }
    const auto send = [this] {
      exec(QStringLiteral("SET lock_timeout = %1; SET default_transaction_read_only = %2")
               .arg(QString::number(lockTimeout_), readingOnly_ ? QStringLiteral("on") : QStringLiteral("off")));
    };
    try {
      send();
    } catch (const DbError&) {
      // settings change nothing of the database: outside a save they are sent again on a new connection
      if (inside || !lost()) throw;
      reconnect();
      send();
    }
    // sent inside a transaction, the session holds it or not as the transaction ends
    sessionLockTimeout_ = inside ? -1 : lockTimeout_;
    sessionReadOnly_ = readingOnly_;
    sentInside_ = inside;
    settingsDirty_ = inside;
  }

  std::unique_ptr<TableInfo> describe(const QString& table) override {
    if (!inTransaction()) reconnectIfLost();
    settle();
    // the column's comment holds its type as the hospital's server declares it
    static const QByteArray sql =
        QByteArray("SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), format_type(a.atttypid, a.atttypmod)) "
                   "FROM pg_attribute a WHERE a.attrelid = ") +
        kTableOid + " AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> '" + kRowKeyColumn + "' ORDER BY a.attnum";
    const QByteArray name = serverName(table).toUtf8();
    const char* values[] = {name.constData()};
    Result r(execParams(sql.constData(), 1, values));
    // a schema the role may not use is not a missing table: the set-up is there, the right is not
    if (isMissingRight(PQresultErrorField(r.r, PG_DIAG_SQLSTATE))) throw DbError(messageOf(r.r));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) == 0) return nullptr;
    auto info = std::make_unique<TableInfo>();
    info->name = table;
    for (int i = 0; i < PQntuples(r.r); ++i) {
      // "type|Name as declared" (see the translator's CREATE TABLE)
      const QString comment = QString::fromUtf8(PQgetvalue(r.r, i, 1));
      const int bar = comment.indexOf(QLatin1Char('|'));
      const QString name = bar < 0 ? QString::fromUtf8(PQgetvalue(r.r, i, 0)) : comment.mid(bar + 1);
      info->columns.push_back({name, SqlType::fromName(bar < 0 ? comment : comment.left(bar))});
    }
    return info;
  }

  // Rows are written back by their table's key column; a table without one (made outside the
  // program) gives read-only results.
  QString rowKey(const QString& table) override {
    if (!inTransaction()) reconnectIfLost();
    if (!keyed_.contains(table)) {
      if (lastColumns(table, -1).contains(QLatin1String(kRowKeyColumn))) keyed_.insert(table);
      else return QString();
    }
    return QLatin1Char('"') + QLatin1String(kRowKeyColumn) + QLatin1Char('"');
  }
  QString tableText(const QString& table) const override { return serverName(table); }
  QString stillHolds(const QString& column, bool isText) const override {
    return QStringLiteral("\"%1\"%2 IS NOT DISTINCT FROM ?").arg(column, isText ? QStringLiteral(" COLLATE \"C\"") : QString());
  }
  // A missing table is made; an existing one gets the columns it lacks, its rows as they are.
  void createOrExtendTable(const QString& createSql) override {
    const QString head = QStringLiteral("CREATE TABLE ");
    if (!createSql.startsWith(head)) throw DbError(QStringLiteral("Not a table's definition"), createSql);
    exec(head + QStringLiteral("IF NOT EXISTS ") + createSql.mid(head.size()));
    const int open = createSql.indexOf(QLatin1Char('('));
    const QString table = createSql.mid(head.size(), open - head.size()).trimmed();
    static const QStringList constraints = {"PRIMARY ", "UNIQUE ", "UNIQUE(", "CONSTRAINT ", "CHECK ", "CHECK(", "FOREIGN "};
    // Only a missing column is added: ALTER TABLE locks the whole table even when it changes
    // nothing, and a set-up run again beside working workstations must not stop their reading.
    const QStringList existing = lastColumns(table, -1);
    for (const QString& def : topLevelParts(createSql.mid(open + 1, createSql.lastIndexOf(QLatin1Char(')')) - open - 1))) {
      const QString upper = def.toUpper();
      if (std::any_of(constraints.begin(), constraints.end(), [&](const QString& c) { return upper.startsWith(c); })) continue;
      if (def == QLatin1String(kRowKeyDefinition)) continue;
      const QString name = def.section(QLatin1Char(' '), 0, 0);
      const bool quoted = name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
      if (existing.contains(quoted ? name.mid(1, name.size() - 2) : name.toLower())) continue;
      exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, def));
    }
    // The row key stays the table's last column, so that an INSERT without a column list fills the
    // table's own columns: after columns were added behind it, it is made again at the end.
    if (lastColumns(table, 1) != QStringList{QLatin1String(kRowKeyColumn)}) {
      exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN IF EXISTS %2, ADD COLUMN %3")
               .arg(table, QLatin1String(kRowKeyColumn), QLatin1String(kRowKeyDefinition)));
    }
    keyed_.clear();
  }

  PGconn* handle() const { return conn_; }

  // getdate() on the server answers the program's clock while it is pinned (kavdell.now). Told
  // only when it changed; a rollback may have undone the setting, so it is told again after one.
  void tellClock() {
    const QString now = clk::serverPinned() ? StorageText(clk::serverNow()) : QString();
    if (now == clockTold_) return;
    settle();
    const QByteArray value = now.toUtf8();
    const char* values[] = {value.constData()};
    Result r(execParams("SELECT set_config('kavdell.now', $1, false)", 1, values));
    // a failure here is the statement's own to report (an aborted transaction, a lost server)
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK) clockTold_ = now;
  }

  void setWorkstation(const QString& name) override {
    workstation_ = name;
    workstationTold_ = false;
  }
  void setProgramUser(const QString& user) {
    programUser_ = user;
    workstationTold_ = false;
  }
  // fn_WorkstationID on the server reads kavdell.workstation, and the record of rights changes
  // kavdell.user: told before the first statement, when the program renames the connection or
  // signs a user in on it, and again after a rollback that may have undone them.
  void tellWorkstation() {
    if (workstationTold_) return;
    settle();
    const QByteArray value = workstation_.toUtf8(), user = programUser_.toUtf8();
    const char* values[] = {value.constData(), user.constData()};
    Result r(execParams("SELECT set_config('kavdell.workstation', $1, false), set_config('kavdell.user', $2, false)", 2, values));
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK) workstationTold_ = true;
  }

  // The server's message, or the busy message for a lock wait, or which right the role lacks.
  QString messageOf(const PGresult* r) const {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (isLockWait(state)) return busyText();
    if (isMissingRight(state)) return MissingPermissionText(QString::fromUtf8(PQuser(conn_)), resultMessage(r));
    return resultMessage(r);
  }
  // A server that went at once (an immediate stop, a crash) can leave a statement failed by libpq
  // itself while the connection still counts as open (the server's end closed with the statement
  // unread): a failure that carries no code of the server's reads the connection once more, which
  // then shows it lost.
  void noticeLoss(const PGresult* r) {
    if (!lost() && !PQresultErrorField(r, PG_DIAG_SQLSTATE)) PQconsumeInput(conn_);
  }
  // The same, unless the connection itself is gone: then the one message that says so, and a save
  // that was open is lost with it.
  QString failure(const PGresult* r) {
    noticeLoss(r);
    if (!lost()) return messageOf(r);
    if (inside_) lostSave_ = true;
    inside_ = false;
    return LostServerText();
  }

 private:
  static ColKind kindOfType(Oid type) {
    switch (type) {
      case kBool: return ColKind::Bit;
      case kInt2: case kInt4: case kInt8: return ColKind::Integer;
      case kFloat4: case kFloat8: case kNumeric: return ColKind::Number;
      case kTimestamp: case kTimestampTz: case kDate: return ColKind::Date;
      default: return ColKind::Text;
    }
  }
  QString tableName(Oid table) {
    auto it = tables_.find(table);
    if (it != tables_.end()) return *it;
    settle();
    const QByteArray oid = QByteArray::number(table);
    const char* values[] = {oid.constData()};
    // the engine name the statement layer knows the table by (database__table)
    Result r(execParams("SELECT n.nspname || '__' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.oid = $1::oid", 1, values));
    const QString name = PQresultStatus(r.r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
    tables_.insert(table, name);
    return name;
  }
  QString columnName(Oid table, int column) {
    settle();
    const QByteArray oid = QByteArray::number(table), col = QByteArray::number(column);
    const char* values[] = {oid.constData(), col.constData()};
    Result r(execParams("SELECT attname FROM pg_attribute WHERE attrelid = $1::oid AND attnum = $2::int", 2, values));
    return PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) == 1 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
  }

  // The names of a table's last `count` columns, the last first (every column for -1).
  QStringList lastColumns(const QString& table, int count) {
    settle();
    static const QByteArray sql = QByteArray("SELECT attname FROM pg_attribute WHERE attrelid = ") + kTableOid +
                                  " AND attnum > 0 AND NOT attisdropped ORDER BY attnum DESC LIMIT $2";
    const QByteArray name = serverName(table).toUtf8(), limit = count < 0 ? QByteArray() : QByteArray::number(count);
    const char* values[] = {name.constData(), count < 0 ? nullptr : limit.constData()};
    Result r(execParams(sql.constData(), 2, values));
    QStringList names;
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK)
      for (int i = 0; i < PQntuples(r.r); ++i) names << QString::fromUtf8(PQgetvalue(r.r, i, 0));
    return names;
  }
  void settingsChanged() {
    settingsDirty_ = true;
    sentInside_ = false;
    syncSettings();
  }

  struct Ahead {
    QByteArray text;
    std::shared_ptr<int> changes;
    bool wanted = false;  // its result is read (sendAndRead)
    bool synced = false;  // a sync follows it: the end of a batch
    bool quiet = false;   // its failure tells nothing: the end of a reading (sendQuietly)
    bool savepoint() const { return text.startsWith("SAVEPOINT ") || text.startsWith("RELEASE "); }
  };
  PGresult* wanted_ = nullptr;  // the result sendAndRead reads, once settled
  std::vector<Ahead> sentAhead_;  // what the open save sent ahead, in order, its outcome still unread
  int unsynced_ = 0;               // ... of which the last ones, not sent yet (no sync after them)
  qsizetype unsyncedBytes_ = 0;

  PGconn* conn_;
  const void* paging_ = nullptr;  // the statement whose cursor is open
  bool pagingOwn_ = false;
  bool commitLater_ = false;  // the program ended the cursor's transaction: it ends as the cursor closes
  int cursors_ = 0;
  QHash<QByteArray, Prepared> prepared_;
  QHash<QString, bool> removedByOwner_;  // per table a DELETE names: whether the owner removes its rows (ownerRemoval)
  QHash<Oid, QString> tables_;
  QSet<QString> keyed_;  // tables known to have their row key column
  int statements_ = 0;
  QString clockTold_;  // the kavdell.now the server holds ("" for its own clock)
  QString workstation_ = MachineWorkstationName();
  bool workstationTold_ = false;
  QString programUser_;
  int lockTimeout_ = 1;
  std::vector<QByteArray> pending_;  // the marks of saves whose COMMIT lost its connection, their outcome not learnt yet
  QString lockHolder_;  // who held the lock the last statement or save waited for in vain (lockHolder)
  QString doing_;       // what the connection is doing (setDoing)
  QByteArray saveMark_;  // the open save's mark (beginSave); kUnmarked for a save on a database without marks
  // whether the database has the marks, and how (marksThere); -1 not asked yet on this connection
  static constexpr int kNoMarks = 0, kMarksOnly = 1, kMarksWithLock = 2;
  int marks_ = -1;
  bool abandoned_ = false;  // the connection was given up (abandon) and not made again
  bool reconnected_ = false;
  bool readingOnly_ = false;       // transactions begun from now on are read-only
  bool readingSavepoint_ = false;  // the open transaction is read-only until kv_reading is released
  bool readOnlyBegun_ = false;     // the last transaction begun was begun read-only
  bool reading_ = false;           // the open transaction is a reading's: its end is not waited for
  bool inside_ = false;            // a transaction was begun on this connection and has not ended
  bool lostSave_ = false;          // ... and the connection was lost under it; it waits for its rollback
  bool settingsDirty_ = false;     // the settings above are still to be sent (syncSettings)
  bool sentInside_ = false;        // ... and were sent inside the open transaction
  int sessionLockTimeout_ = -1;    // what the session holds outside a transaction (-1: not sent yet)
  bool sessionReadOnly_ = false;
};

EngineStatement::Step PgStatement::step() {
  if (later_changes_) return Step::Done;
  if (!result_.r) {
    if (engine_.lostSave()) throw DbError(LostServerText());
    const bool outside = !engine_.inTransaction();
    if (outside) engine_.reconnectIfLost();
    bool sent = false;
    std::optional<Step> early;
    try {
      early = run(&sent);
    } catch (const DbError&) {
      // A server that went away while the workstation was idle is met here. A reading, or a write
      // of its own that got no further than its save lock, wrote nothing: it runs again on a new
      // connection. Anything else may have been written (its commit may have gone through).
      if (!outside || !engine_.lost() || (sent && !readOnly_)) throw;
      engine_.reconnect();
      early = run(&sent);
    }
    if (early) return *early;
    if (later_changes_) return Step::Done;
    changes_ = QByteArray(PQcmdTuples(result_.r)).toInt();
    row_ = -1;
    if (removes_) {
      changes_ = PQntuples(result_.r) == 1 ? QByteArray(PQgetvalue(result_.r, 0, 0)).toInt() : 0;
      row_ = PQntuples(result_.r);
      return Step::Done;
    }
  }
  if (++row_ < PQntuples(result_.r)) {
    // what the server sends of the next page is taken in as it comes, so that it never waits for
    // room on the connection
    if (ahead_ && row_ % 512 == 0) engine_.takeInput();
    return Step::Row;
  }
  if (cursor_.isEmpty()) return Step::Done;
  fetchPage();
  row_ = 0;
  return PQntuples(result_.r) > 0 ? Step::Row : Step::Done;
}

// Its transaction's BEGIN, the DECLARE and the first FETCH go to the server in one message.
void PgStatement::openCursor(const std::vector<const char*>& values) {
  const bool own = !engine_.inTransaction();
  if (own) engine_.beginReading();
  const QByteArray name = engine_.openCursor(this, own);
  cursor_ = name;
  ownReading_ = own;
  // a cursor is planned for its first rows (cursor_tuple_fraction): what a screenful needs
  engine_.sendWithNext("DECLARE " + name + " NO SCROLL CURSOR FOR " + text_, values);
  page_ = later_;
  fetchPage();
}

void PgStatement::fetchPage() {
  try {
    result_.reset(std::exchange(ahead_, false) ? engine_.readFetched() : engine_.sendAndRead(QByteArray(), fetchText(), {}));
  } catch (const DbError&) {
    // the cursor's DECLARE failed, or the server was lost
    result_.reset();
    closeCursor();
    throw;
  }
  if (PQresultStatus(result_.r) != PGRES_TUPLES_OK) {
    // a failure of a later row, or the server lost between pages: the result reads no further
    const QString message = engine_.failure(result_.r);
    result_.reset();
    closeCursor();
    throw DbError(message);
  }
  if (PQntuples(result_.r) < page_) {
    closeCursor();
    return;
  }
  // the pages grow, so that reading a long result to its end takes few round trips
  page_ = std::min(page_ * 4, kLargestPage);
  if (page_ == kLargestPage) {
    engine_.fetchAhead(fetchText());
    ahead_ = true;
  }
}

void PgStatement::closeCursor() {
  ahead_ = false;  // a page on its way is let go of with the cursor
  if (cursor_.isEmpty()) return;
  const QByteArray name = std::exchange(cursor_, QByteArray());
  if (engine_.paging(this)) engine_.closeCursor(name);
}

std::optional<EngineStatement::Step> PgStatement::run(bool* sent) {
  engine_.tellClock();
  engine_.tellWorkstation();
  engine_.syncSettings();
  const QByteArray name = engine_.prepared(text_).name;
  // A write outside a transaction is a save of its own, holding the save lock as every save.
  const bool own = !readOnly_ && engine_.savesOnItsOwn();
  if (own && !engine_.beginSave()) return Step::Busy;
  std::vector<const char*> values(params_.size());
  for (size_t k = 0; k < params_.size(); ++k) {
    const size_t i = size_t(params_[k] - 1);
    values[k] = isNull_[i] ? nullptr : values_[i].constData();
  }
  *sent = true;
  if (!own && !readOnly_ && types_.empty() && later_ == 0 && engine_.sendsAhead(true)) {
    later_changes_ = std::make_shared<int>(0);
    engine_.sendAhead(name, text_, values, later_changes_);
    return std::nullopt;
  }
  if (!own && later_ == 0 && engine_.pipelined()) {
    result_.reset(engine_.sendAndRead(name, text_, values));
  } else if (later_ > 0 && readOnly_ && !own) {
    openCursor(values);
    return std::nullopt;
  } else {
    engine_.settle();
    result_.reset(engine_.execPrepared(name.constData(), int(values.size()), values.data()));
  }
  const ExecStatusType st = PQresultStatus(result_.r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(result_.r, PG_DIAG_SQLSTATE);
    const bool busy = isLockWait(state), conflict = isConflict(state);
    const QString message = engine_.failure(result_.r), context = busy ? PgEngine::contextOf(result_.r) : QString();
    result_.reset();
    if (own) engine_.quietly("ROLLBACK");
    if (busy) {
      engine_.blockedBy(context);
      return Step::Busy;
    }
    if (conflict) {
      if (own) return Step::Conflict;
      throw ConflictError();
    }
    throw DbError(message);
  }
  if (own) {
    try {
      engine_.exec(QStringLiteral("COMMIT"));
    } catch (const ConflictError&) {
      result_.reset();
      return Step::Conflict;
    } catch (const DbError&) {
      result_.reset();
      engine_.quietly("ROLLBACK");
      throw;
    }
  }
  return std::nullopt;
}

QString PgStatement::busyText() const { return engine_.busyText(); }
QString PgStatement::lockHolder() const { return engine_.lockHolder(); }

int PgStatement::changes() const {
  if (!later_changes_) return changes_;
  engine_.settle();
  return *later_changes_;
}

QVariant PgStatement::value(int shown, ColKind kind) {
  const int i = shown_[size_t(shown)];
  if (PQgetisnull(result_.r, row_, i)) return QVariant();
  const char* text = PQgetvalue(result_.r, row_, i);
  const int n = PQgetlength(result_.r, row_, i);
  switch (types_[size_t(i)]) {
    case kBool: return kind == ColKind::Text ? QVariant(QString::fromLatin1(text[0] == 't' ? "1" : "0")) : QVariant(text[0] == 't');
    case kInt2: case kInt4: case kInt8: {
      const qlonglong v = QByteArray::fromRawData(text, n).toLongLong();
      if (kind == ColKind::Bit) return v != 0;
      if (kind == ColKind::Number) return double(v);
      return v;
    }
    case kFloat4: case kFloat8: case kNumeric: {
      const double d = QByteArray::fromRawData(text, n).toDouble();
      if (kind == ColKind::Bit) return d != 0;
      if (kind == ColKind::Integer && d == std::trunc(d)) return qlonglong(d);
      return d;
    }
    case kTimestamp: case kDate:
      if (auto d = serverDate(text, n)) return *d;
      return QString::fromUtf8(text, n);
    default: return texts_.value(shown, text, n, kind);
  }
}

PGconn* ServerHandle(Engine& engine) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (!server) return nullptr;
  server->drain();  // the end of a reading may still be on its way
  return server->handle();
}

QString ServerName(Engine& engine) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (!server || !server->handle()) return QString();
  return ServerNameOfHost(QString::fromUtf8(PQhost(server->handle())));
}

void SetProgramUser(Engine& engine, const QString& user) {
  if (auto* server = dynamic_cast<PgEngine*>(&engine)) server->setProgramUser(user);
}

bool IsServerUri(const QString& source) {
  return source.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
         source.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

void SetOutcomeWait(OutcomeWait wait) { outcomeWait() = std::move(wait); }
bool PauseForOutcome(int waitedMsecs) { return pauseForOutcome(waitedMsecs); }
void SetOutcomeNotice(OutcomeNotice notice) { outcomeNotice() = std::move(notice); }

int AskOutcomesAgain(Engine& engine) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  return server ? server->askAgain() : 0;
}

void OweOutcome(Engine& engine, const QByteArray& mark) {
  if (auto* server = dynamic_cast<PgEngine*>(&engine)) server->owe(mark);
}

bool LostServerError(const DbError& error) { return error.message == LostServerText(); }

UnknownOutcomeError::UnknownOutcomeError(const QByteArray& saveMark, const QString& statement)
    : DbError(UnknownSaveOutcomeText(), statement), mark(saveMark) {}

void SetIdleSaveTimeout(int msecs) { idleSaveTimeout() = std::max(msecs, 1); }
int IdleSaveTimeout() { return idleSaveTimeout(); }

std::unique_ptr<Engine> OpenServerEngine(const QString& uri) {
  // the keepalive settings go first: the address's own (expanded from dbname) override them. The
  // session starts without timeouts: a role's own of a millisecond would end it, or cut off its
  // first statement, before startSession sets the server's; startSession then sets those.
  const QByteArray idle = QByteArray::number(kKeepaliveIdle), interval = QByteArray::number(kKeepaliveInterval),
                   count = QByteArray::number(kKeepaliveCount), user = QByteArray::number(kTcpUserTimeoutMs), address = uri.toUtf8();
  // The program's name is what the server shows of its sessions (to a desk waiting for a lock they
  // hold, in the record of rows added), unless the address names another.
  const char* keywords[] = {"keepalives",       "keepalives_idle",           "keepalives_interval", "keepalives_count", "tcp_user_timeout",
                            "options",          "fallback_application_name", "dbname",              nullptr};
  const char* values[] = {"1",
                          idle.constData(),
                          interval.constData(),
                          count.constData(),
                          user.constData(),
                          "-c statement_timeout=0 -c idle_session_timeout=0 -c idle_in_transaction_session_timeout=0",
                          "kavdell",
                          address.constData(),
                          nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(conn) != CONNECTION_OK) {
    const QString message = unreachableText(conn);
    PQfinish(conn);
    throw DbError(message);
  }
  auto engine = std::make_unique<PgEngine>(conn);
  engine->startSession();
  return engine;
}

}  // namespace db
