#pragma once
// The hospital database as a file on disk: made readable by its owner only, marked as ours, and
// told apart from any other file before the program writes a byte into it.
#include <QString>
#include <functional>

struct sqlite3;

namespace db {

// The marks in the header of every database this program makes. The application id is the mark a
// release checks before it opens a file, so it changes with every format: "KV" and the format in
// its low 16 bits. Files of formats 1 and 2 carry "KVDL" with the format in user_version, the only
// mark their releases check; a file of format 3 on is therefore kept from them. Format 2 orders
// texts as text_order.h does; 1 ordered letters beyond ASCII by their code points; 3 is 2 with
// the indexes that a release of format 1 wrote into out of order rebuilt.
inline constexpr int kFormatVersion = 3;
inline constexpr int kEarlierApplicationId = 0x4B56444C;  // "KVDL", formats 1 and 2
inline constexpr int ApplicationIdOf(int format) { return 0x4B560000 | format; }
inline constexpr int kApplicationId = ApplicationIdOf(kFormatVersion);

// The format of a file with these marks: 0 when the marks are not this program's.
int FormatOf(qint64 applicationId, qint64 userVersion);

// "The database file … was written by a later version …": what a user reads about a file whose
// format this version does not know.
QString LaterFormatText(const QString& path, int format);

class Connection;

// "The database file … does not exist."
QString MissingFileText(const QString& path);

// Makes the missing folders of `dir`, readable and writable by the owner only whatever the umask.
// Throws DbError naming the folder when it cannot.
void MakePrivateFolders(const QString& dir);

// Creates an empty file, and the folders leading to it that are missing, readable and writable by
// the owner only whatever the umask (the engine gives the -wal and -shm files the mode of the
// database file). Throws DbError naming the file when it cannot.
void CreatePrivateFile(const QString& path);

// Marks a database just made in an empty file as this program's.
void MarkDatabase(sqlite3* handle);

// How far the format step has come, for a window that shows it. `step` says in words what it does;
// `index` of `indexes` is the index under way (from 1; `indexes` when the step is through), and
// `done` of `total` its share of the work in index entries, for a percentage (`total` is 0 when
// there is nothing to do, and in the last step, the file's write, which counts nothing). A step
// starts at 0 and ends at its total; meanwhile the same figures come again every fraction of a
// second while one index (or the write) takes long, so that a window can repaint.
struct FormatStepProgress {
  QString step;
  int index = 0, indexes = 0;
  qint64 done = 0, total = 0;
};
using FormatStepProgressFn = std::function<void(const FormatStepProgress&)>;

// Whether the file carries the marks of an earlier format, and so has the format step ahead of
// it. Throws DbError for a file of a later format.
bool FormatStepDue(Connection& conn);

// From before the format step's transaction to after it. A note that the file is being brought up
// to date is written and committed first, so that other workstations that meet the step's long
// hold on the file are told why (BringFormatUp removes it with the new marks); and the step's sorts
// of whole indexes go through temporary files instead of memory, with a page cache that keeps
// the step's memory small whatever the size of the file.
class FormatStepScope {
 public:
  explicit FormatStepScope(Connection& conn);
  ~FormatStepScope();
  FormatStepScope(const FormatStepScope&) = delete;
  FormatStepScope& operator=(const FormatStepScope&) = delete;

  // After the step's commit: copies what the step wrote from the write-ahead log into the file,
  // telling `progress` meanwhile (the step "Writing the file", nothing counted).
  void WriteBack(const FormatStepProgressFn& progress);

 private:
  Connection& conn_;
  qint64 cacheSize_ = 0, autoCheckpoint_ = 0;
};

// Whether the file carries the note of a format step under way (or one cut off: the next start
// runs the step again and removes it).
bool FormatStepUnderWay(sqlite3* handle);
// What a workstation that meets the lock of a format step is told.
QString FormatStepUnderWayText();

// Brings a file of an earlier format up to kFormatVersion, inside the schema step's transaction,
// once: the file then carries the new marks. A file of format 1 has every index on texts rebuilt
// in today's order; one of format 2 has each such index read through once, and rebuilt only when
// a release of format 1 wrote entries into it in its own order (a search through it would miss
// rows or return wrong ones). `progress`, when given, hears how far it is. Throws DbError for a
// file of a later format.
void BringFormatUp(Connection& conn, const FormatStepProgressFn& progress = {});

// Throws DbError naming the file and what is wrong when the file is not one of this program's
// databases: an empty file, another program's file, a damaged one, one of a later format. Opens it for reading only, so
// that not even the engine's own housekeeping writes into a file that is not ours.
void CheckDatabase(const QString& path);

// Before the engine opens an existing database file: throws DbError naming the file when this
// workstation may not write it (no save could go through, and the engine would leave its -shm
// file behind with the file's read-only mode). A -wal or -shm file of ours beside it that an
// earlier such start left unwritable gets the database file's mode again, so that a start after
// the cause is mended works.
void CheckWritable(const QString& path);

}  // namespace db
