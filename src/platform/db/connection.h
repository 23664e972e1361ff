#pragma once
// The one kind of database connection of the program (ADO-shaped): statements in the hospital
// server's dialect go in, rows come out. Every statement is translated (translator.h); procedure
// calls run the registered C++ procedures inside the caller's transaction.
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/db/database_file.h"
#include "platform/db/engine.h"
#include "platform/db/recordset.h"
#include "platform/db/translator.h"

struct sqlite3;

namespace db {

class Connection;
struct StatementCache;
struct CompiledStatement;
class EngineCatalog;
class Args;
using ConnectionPtr = std::shared_ptr<Connection>;

enum CursorLocation { adUseServer = 2, adUseClient = 3 };

// What opening a database file that is not there does.
enum class IfMissing { Create, Fail };

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // "Data Source=<file or server URI>;Initial Catalog=<database>" (other keys are kept but
  // ignored), or a server URI alone (postgresql://…).
  static ConnectionPtr Open(const QString& connectionString);
  // The department server at `uri` (pg_engine.h). Throws DbError when it cannot be reached.
  static ConnectionPtr OpenServer(const QString& uri, const QString& defaultDatabase = QStringLiteral("CLINICAL_AREA"));
  // A missing file is created empty, readable by its owner only, and marked as ours (or, with
  // IfMissing::Fail, is an error). An existing file must be one of our databases: any other file
  // is refused with a DbError naming it, and nothing is written into it.
  static ConnectionPtr OpenFile(const QString& path, const QString& defaultDatabase = QStringLiteral("CLINICAL_AREA"),
                                IfMissing ifMissing = IfMissing::Create);
  // Checkpoints the write-ahead log into the database file, so the file alone is a full copy.
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs the statement text (one or more statements). Returns the rows of the last statement
  // that returned rows, or a closed Recordset. Throws DbError naming the statement on failure.
  Recordset Execute(const QString& text);
  // Runs the statement text allowing reads only: a statement or procedure that would change the
  // database fails (DbError), and nothing is changed.
  Recordset ExecuteReadOnly(const QString& text);
  // Same as Execute; the name callers use when they open a recordset over a query.
  Recordset OpenRecordset(const QString& text) { return Execute(text); }
  int RecordsAffected();

  // Transactions nest; the outermost one takes the write lock at once, so a read-then-write
  // inside it (counters) is atomic against other workstations.
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  int TransactionLevel() const { return level_; }
  // True while the engine refuses every write on the connection (a reading procedure, a reading).
  bool ReadsOnly() const { return readingOnly_; }

  QString DefaultDatabase() const { return defaultDb_; }
  void setDefaultDatabase(const QString& database);
  QString ConnectionString() const;
  QString DataSource() const { return path_; }
  CursorLocation cursorLocation() const { return cursor_; }
  void setCursorLocation(CursorLocation c) { cursor_ = c; }

  // How long a statement waits for another workstation's write lock before it fails with
  // BusyError; new connections take the default.
  static void setDefaultBusyTimeout(int msecs);
  static int defaultBusyTimeout();
  void setBusyTimeout(int msecs);
  int busyTimeout() const { return busyTimeout_; }
  // A save that meets another workstation's write lock before it has written anything (its
  // transaction's start, a procedure's own transaction, a statement on its own) tries again, up to
  // this many tries in all, each waiting the busy timeout, before it fails with BusyError. A
  // procedure outside a transaction, or a statement on its own, that the engine undid for a
  // conflict (ConflictError) runs again from its start as often.
  static constexpr int kBusyTries = 3;
  // Called after each try that met the lock but the last (`failedTry` counts from 1); tests let the
  // other workstation finish there. An empty function: nothing is called.
  using BusyRetryHook = std::function<void(int failedTry)>;
  static void setBusyRetryHook(BusyRetryHook hook);

  // Asked before the first save after the engine connected again by itself: why this connection
  // may save no more ("" when it may). A refusal holds for every later save of the connection.
  using ReconnectCheck = std::function<QString(Connection&)>;
  void setReconnectCheck(ReconnectCheck check) { reconnectCheck_ = std::move(check); }

  // Called with the engine's text of every statement the connections prepare, and the text it
  // was translated from: the query-plan check reads the plan of each. One watcher at a time;
  // an empty function stops watching.
  using StatementWatcher = std::function<void(Connection&, const QString& engineSql, const QString& original)>;
  static void WatchStatements(StatementWatcher watcher);

  // Runs engine SQL directly, without translation (the database layer's own use).
  void ExecEngine(const QString& sql);
  // The engine under the connection (engine.h).
  Engine& engine() const;
  // The embedded engine's own handle, for tests and tools that read it directly; nullptr when the
  // connection is on another engine.
  sqlite3* handle() const;
  // Tables were created or changed: what was learnt of them is forgotten.
  void SchemaChanged();
  // The declared columns of an engine table (nullptr when there is no such table).
  const TableInfo* Table(const QString& engineName) const;

 private:
  Connection() = default;
  QString serverColumnName(const EngineColumn& column, const QString& original) const;
  Recordset runStatement(CompiledStatement& cs, const std::vector<ParamConversion>& conversions,
                         const std::vector<Literal>& literals, const QString& original);
  std::unique_ptr<EngineStatement> prepare(CompiledStatement& cs, const QString& original);
  // Reads every row of the results still being read (FetchLater), so that what runs next sees
  // the database as it is now; every other use of the connection does this first.
  void FinishReading();
  Recordset runProcedure(const ProcedureCall& call, const std::vector<Literal>& literals, const QString& original);
  // Starts the outermost transaction (`write`: with the write lock at once), trying again while
  // another workstation holds the write lock (kBusyTries).
  void beginOutermost(bool write);
  void undoProcedure(bool own, const QString& savepoint);
  Recordset runProcedureOnce(const std::function<Recordset(Connection&, const Args&)>& fn, bool readsOnly, const Args& args, bool own,
                             const QString& original);
  // Throws while a transaction is open here that the engine has already rolled back, or that can
  // only roll back.
  void checkNotEnded(const QString& statement) const;
  class ReadingOnly;
  friend class Recordset;
  void updateRow(RecordsetData& d);

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<StatementCache> cache_;
  std::unique_ptr<EngineCatalog> catalog_;
  QString path_;
  QString defaultDb_ = QStringLiteral("CLINICAL_AREA");
  QString extraKeys_;
  CursorLocation cursor_ = adUseServer;
  int level_ = 0;
  int savepointSeq_ = 0;
  int recordsAffected_ = 0;
  std::vector<std::shared_ptr<const int>> changesLater_;  // ... and those of writes sent ahead (EngineStatement::changesLater)
  int busyTimeout_ = 0;
  QString doing_;  // see Doing
  bool readingOnly_ = false;
  // The engine ended the outermost transaction itself at a failed COMMIT: the caller's
  // RollbackTrans that follows has nothing left to undo.
  bool ended_ = false;
  int fetchLater_ = 0;
  bool readingProcedure_ = false;
  ReconnectCheck reconnectCheck_;
  QString refusal_;  // what reconnectCheck_ answered, for every later save
  std::vector<std::weak_ptr<RecordsetData>> reading_;
  // Held by a thread reading a result ahead (Recordset::ReadAhead) while it reads a row.
  std::shared_ptr<std::mutex> engineInUse_ = std::make_shared<std::mutex>();
  friend class FetchLater;
  friend class Doing;
};

// For as long as it lives, a result of rows on the connection (also a procedure's) comes back
// with its first `firstRows` rows read and the rest read as they are asked for, so that a long
// list shows its first screenful at once. Outside a transaction only; anything else run on the
// connection reads such results to their end first, so that it never sees an older database.
class FetchLater {
 public:
  FetchLater(Connection& conn, int firstRows) : conn_(conn), before_(conn.fetchLater_) { conn_.fetchLater_ = firstRows; }
  ~FetchLater() { conn_.fetchLater_ = before_; }
  FetchLater(const FetchLater&) = delete;
  FetchLater& operator=(const FetchLater&) = delete;

 private:
  Connection& conn_;
  const int before_;
};

// For as long as it lives, the connection's busy messages say it was doing `doing` ("the sign-in",
// "the window's rights check") instead of saving.
class Doing {
 public:
  Doing(Connection& conn, const QString& doing);
  ~Doing();
  Doing(const Doing&) = delete;
  Doing& operator=(const Doing&) = delete;

 private:
  Connection& conn_;
  const QString before_;
};

// For as long as it lives, statements on the connection fail at once with BusyError instead of
// waiting for another workstation's lock.
class NoWaiting {
 public:
  explicit NoWaiting(Connection& conn) : conn_(conn), wait_(conn.busyTimeout()) { conn_.setBusyTimeout(0); }
  ~NoWaiting() { conn_.setBusyTimeout(wait_); }
  NoWaiting(const NoWaiting&) = delete;
  NoWaiting& operator=(const NoWaiting&) = delete;

 private:
  Connection& conn_;
  const int wait_;
};

// Brings a database file up to the registered tables: creates missing tables, adds missing
// columns. Existing rows are never touched. A file of an earlier format goes through its format
// step too (database_file.h), which `progress`, when given, hears about.
void ApplySchema(Connection& conn, const FormatStepProgressFn& progress = {});

// Runs every registered demo seed, in order, in one transaction.
void RunSeeds(Connection& conn);

}  // namespace db
