#pragma once
// A file the report engine saves (PDF, a print to a file, the spreadsheet) is written under a
// temporary name beside the one chosen and takes that name in one step once it is whole: a save
// stopped or failing on the way leaves the file that was there as it was, and nothing beside it.
//
//   FileReplacement file(path);                 // throws ReportError
//   write the whole file to file.TemporaryPath() (or file.Write(bytes));
//   file.Commit();                              // throws ReportError; without it, nothing changes
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace reports {

class FileReplacement {
 public:
  // Makes the temporary file beside `path`; throws ReportError naming `path` when it cannot.
  // `permissions`, for a file that holds what only its owner may read: the temporary file has them
  // before anything is written to it, and keeps them at Commit.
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
  // Puts the temporary file, on disk, in place of the one chosen, with that file's permissions.
  // Throws ReportError; what was there then stays.
  void Commit();

 private:
  [[noreturn]] void fail(const QString& why) const;
  QString path_, temp_;
  bool ownPermissions_ = false;
  bool committed_ = false;
};

// Whether `path` holds a PDF written to its end: its cross-reference table where its trailer says.
// A PDF whose writing failed on the way (a full disk) falls short of that.
bool IsWholePdf(const QString& path);

}  // namespace reports
