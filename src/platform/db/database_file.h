#pragma once
// The hospital database as a file on disk: made readable by its owner only, marked as ours, and
// told apart from any other file before the program writes a byte into it.
#include <QString>

struct sqlite3;

namespace db {

// The marks in the header of every database this program makes ("KVDL", and its format: 2 orders
// texts as text_order.h does; 1 ordered letters beyond ASCII by their code points).
inline constexpr int kApplicationId = 0x4B56444C;
inline constexpr int kFormatVersion = 2;

class Connection;

// "The database file … does not exist."
QString MissingFileText(const QString& path);

// Creates an empty file, and the folders leading to it that are missing, readable and writable by
// the owner only whatever the umask (the engine gives the -wal and -shm files the mode of the
// database file). Throws DbError naming the file when it cannot.
void CreatePrivateFile(const QString& path);

// Marks a database just made in an empty file as this program's.
void MarkDatabase(sqlite3* handle);

// Brings a file of an earlier format up to kFormatVersion, inside the schema step's transaction:
// its indexes on texts, built in the earlier order, are rebuilt in today's. Once: the file then
// carries the new format.
void BringFormatUp(Connection& conn);

// Throws DbError naming the file and what is wrong when the file is not one of this program's
// databases: an empty file, another program's file, a damaged one. Opens it for reading only, so
// that not even the engine's own housekeeping writes into a file that is not ours.
void CheckDatabase(const QString& path);

// Before the engine opens an existing database file: throws DbError naming the file when this
// workstation may not write it (no save could go through, and the engine would leave its -shm
// file behind with the file's read-only mode). A -wal or -shm file of ours beside it that an
// earlier such start left unwritable gets the database file's mode again, so that a start after
// the cause is mended works.
void CheckWritable(const QString& path);

}  // namespace db
