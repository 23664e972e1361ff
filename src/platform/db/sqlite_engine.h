#pragma once
// The embedded engine: the hospital database as one SQLite file on this desk (database_file.h
// says how the file is made and told apart from others).
#include <memory>

#include "platform/db/engine.h"

struct sqlite3;

namespace db {

class Connection;

// Opens the database file at `path` (which the caller has checked, or just made when `fresh`) and
// installs the server's functions, which call back into `conn`. Its own set-up waits `busyTimeout`
// for other workstations' saves.
std::unique_ptr<Engine> OpenSqliteEngine(const QString& path, bool fresh, int busyTimeout, Connection* conn);

// The engine's own handle of a connection opened on a file, for tests and tools that read the
// engine directly (query plans, bulk loads); nullptr on another engine.
sqlite3* SqliteHandle(Engine& engine);

}  // namespace db
