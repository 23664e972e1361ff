#pragma once
// The department server: the hospital database on PostgreSQL, shared by every workstation, the
// nurse stations and billing. Reached by a connection URI (postgresql://…); the password comes
// from libpq's own means (a password or service file), never from the program.
#include <QByteArray>
#include <functional>
#include <memory>

#include "platform/db/engine.h"

typedef struct pg_conn PGconn;

namespace db {

// Whether a data source names a server rather than a database file.
bool IsServerUri(const QString& source);

// Connects to the server. Throws DbError with the server's reason when it cannot be reached.
std::unique_ptr<Engine> OpenServerEngine(const QString& uri);

// How long the server lets a save sit idle inside its transaction before it ends the session and
// undoes the save (a frozen or cut-off workstation must not hold the save lock). Milliseconds; the
// tests shorten it.
void SetIdleSaveTimeout(int msecs);
int IdleSaveTimeout();

// The connection was lost under a save's COMMIT (or the server stayed silent past the wait) and the
// server could not be asked, within the bounded wait, whether the save was made: it may have been.
// `mark` names it to the outcome notice (SetOutcomeNotice), which tells it once the server can be
// asked: the save wrote its mark in its own transaction, so the mark is on the server exactly when
// the save is.
class UnknownOutcomeError : public DbError {
 public:
  UnknownOutcomeError(const QByteArray& mark, const QString& statement);
  QByteArray mark;
};

// How long the workstation tries to reach the server again for the outcome of a save whose COMMIT
// lost its connection (a restart takes seconds), or waits for the answer to a COMMIT, or to any
// other statement of a save, from a server that stays silent, in milliseconds. A COMMIT unanswered
// that long is asked of the server on a new connection; any other statement is waited for on only
// while the server still runs it, else the save is given up as on a lost connection (not made).
constexpr int OutcomeWaitMsecs() { return 20000; }
// Called between those tries with the milliseconds waited so far: the pause before the next try;
// false stops trying (the outcome is then unknown). The program's shows the user what it waits
// for; tests stand in for the pause. An empty function: PauseForOutcome.
using OutcomeWait = std::function<bool(int waitedMsecs)>;
void SetOutcomeWait(OutcomeWait wait);
// Half a second's pause while less than OutcomeWaitMsecs() has passed.
bool PauseForOutcome(int waitedMsecs);
// Called with each save whose outcome was unknown (UnknownOutcomeError::mark) and whether it was
// made, once the server answers: on the connection's next reaching the server, or when asked
// (AskOutcomesAgain).
using OutcomeNotice = std::function<void(const QByteArray& mark, bool committed)>;
void SetOutcomeNotice(OutcomeNotice notice);
// Asks the server now for the outcome of every save of the engine whose outcome is unknown: on the
// connection there is, or on a new one when it was lost (given up within a second when the server
// does not answer). Nothing is asked inside a transaction or while a result is read in pages. The
// outcomes learnt are told through the notice; returns how many are still unknown (0 for another
// engine).
int AskOutcomesAgain(Engine& engine);
// Makes the outcome of the save of `mark`, owed since an earlier run of the program, one of the
// engine's unknown ones: asked and told with them. Nothing for another engine.
void OweOutcome(Engine& engine, const QByteArray& mark);

// True when `error` is a statement's meeting the loss of the connection to the server
// (LostServerText): what it belonged to was undone on the server, whatever the engine did since (a
// rollback after it may have connected again).
bool LostServerError(const DbError& error);

// The server engine's own connection, for tools that load rows below the statement layer (COPY);
// nullptr when the engine is another. Asked for again before each use: the engine's statements may
// leave the server's replies to be read later, which this reads first.
PGconn* ServerHandle(Engine& engine);

// The name of the server the engine is connected to (ServerNameOfHost of the host libpq reached,
// which may be one of several the address lists); "" for another engine.
QString ServerName(Engine& engine);

// The program's user signed in on a server connection (the session setting kavdell.user): the
// server's record of changes to users' rights and passwords names it beside the session's role.
// Nothing for another engine.
void SetProgramUser(Engine& engine, const QString& user);

}  // namespace db
