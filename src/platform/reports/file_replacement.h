#pragma once
// A file the report engine saves (PDF, a print to a file, the spreadsheet) is written under a
// temporary name beside the one chosen and takes that name in one step once it is whole: a save
// stopped or failing on the way leaves the file that was there as it was, and nothing beside it.
// The replaced file's permissions, and its group where the user may set it, go over to the new one.
//
// A file there that the user may not write is refused, as writing it would be. Where nothing can
// be made beside it (a folder closed to the user, the file open to him) the new file is made in
// the temporary folder and written over the file in place once whole: its owner and permissions
// stay, and only a failure while it is written over (a full disk) leaves it cut short.
//
//   FileReplacement file(path);                 // throws ReportError
//   write the whole file to file.TemporaryPath() (or file.Write(bytes));
//   file.Commit();                              // throws ReportError; without it, nothing changes
//
// Every ReportError reads "The file <path> cannot be written: <why>" (as the system says it).
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace reports {

class FileReplacement {
 public:
  // Makes the temporary file; throws ReportError naming `path` when it cannot, or when a file at
  // `path` may not be written. `permissions`, for a file that holds what only its owner may read:
  // the temporary file has them before anything is written to it, and keeps them at Commit.
  explicit FileReplacement(const QString& path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
  // Removes the temporary file unless it took the name.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The file chosen (the file a link chosen points at).
  QString Path() const { return path_; }
  QString TemporaryPath() const { return temp_; }
  // Writes `bytes` as the temporary file's content. Throws ReportError.
  void Write(const QByteArray& bytes);
  // Puts the temporary file, on disk, in place of the one chosen. Throws ReportError; what was
  // there then stays (but for a file written over in place).
  void Commit();
  // Commit for a PDF that a writer made at TemporaryPath(), once it is whole (IsWholePdf); else
  // throws as WriterFailed does.
  void CommitPdf();
  // Throws ReportError for a writer that could not write TemporaryPath() (a PDF engine, which does
  // not say why): a write at the file's end tells (a full disk, a limit on a file's size).
  [[noreturn]] void WriterFailed() const;

 private:
  [[noreturn]] void fail(const QString& why) const;
  void stageElsewhere();
  void writeInPlace();
  QString path_, temp_;
  bool beside_ = true;  // the temporary file is beside the chosen one, and is renamed over it
  bool ownPermissions_ = false;
  bool committed_ = false;
};

// Whether `path` holds a PDF written to its end: its cross-reference table where its trailer says.
// A PDF whose writing failed on the way (a full disk) falls short of that.
bool IsWholePdf(const QString& path);

}  // namespace reports
