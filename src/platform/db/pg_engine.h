#pragma once
// The department server: the hospital database on PostgreSQL, shared by every workstation, the
// nurse stations and billing. Reached by a connection URI (postgresql://…); the password comes
// from libpq's own means (a password or service file), never from the program.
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
