// A report saved as PDF, printed to a file or exported to a spreadsheet over a file of that name
// replaces it only once the new file is whole: stopped or failing on the way (the user's Cancel, a
// failure while the pages are painted, a full disk), the file that was there keeps its bytes, and
// nothing is left beside it.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/reports/document.h"
#include "platform/reports/file_replacement.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "platform/ui/script.h"
#include "reports/report_fixture.h"
#include "support/case_table.h"

namespace {

using reports::Report;
using reports::ReportError;
using reports::ReportView;

enum class Output { Pdf, PrintToFile, Spreadsheet };
enum class Outcome {
  Completed,
  Stopped,        // the progress's Cancel, at the third page
  FailsOnTheWay,  // painting the third page fails
  DiskFull,       // writing fails
};

struct SaveCase {
  const char* name;
  Output output;
  Outcome outcome;
  bool earlierFile;  // a file of that name was there before
};

const SaveCase kSaveCases[] = {
    {"PdfCompleted", Output::Pdf, Outcome::Completed, true},
    {"PdfStopped", Output::Pdf, Outcome::Stopped, true},
    {"PdfFailsOnTheWay", Output::Pdf, Outcome::FailsOnTheWay, true},
    {"PdfDiskFull", Output::Pdf, Outcome::DiskFull, true},
    {"PdfStoppedNoEarlierFile", Output::Pdf, Outcome::Stopped, false},
    {"PrintCompleted", Output::PrintToFile, Outcome::Completed, true},
    {"PrintStopped", Output::PrintToFile, Outcome::Stopped, true},
    {"PrintFailsOnTheWay", Output::PrintToFile, Outcome::FailsOnTheWay, true},
    {"PrintDiskFull", Output::PrintToFile, Outcome::DiskFull, true},
    {"PrintStoppedNoEarlierFile", Output::PrintToFile, Outcome::Stopped, false},
    {"SpreadsheetCompleted", Output::Spreadsheet, Outcome::Completed, true},
    {"SpreadsheetDiskFull", Output::Spreadsheet, Outcome::DiskFull, true},
    {"SpreadsheetDiskFullNoEarlierFile", Output::Spreadsheet, Outcome::DiskFull, false},
};

// Files may grow to `bytes` and no more while it lives: a write past that fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit before_{};
  void (*signal_)(int) = nullptr;
};

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sha256Of(const QString& path) { return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256).toHex(); }

// What a save came to: saved (true), stopped (false), or failed (none, and its message).
struct Saved {
  std::optional<bool> saved;
  QString error;
};

// Saves the report to `path` as `output`; a print to a file on `printer`.
Saved saveAs(Report& report, Output output, const QString& path, const Report::PageProgress& progress, QPrinter& printer) {
  Saved out;
  try {
    switch (output) {
      case Output::Pdf:
        out.saved = report.SavePdf(path, progress);
        break;
      case Output::PrintToFile:
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        out.saved = report.Print(printer, progress);
        break;
      case Output::Spreadsheet:
        report.SaveSpreadsheet(path);
        out.saved = true;
        break;
    }
  } catch (const ReportError& e) {
    out.error = e.message;
  }
  return out;
}

// What the system says of an error, as a failed save names it.
QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A report of a few pages, and a folder "saved" to save it in.
class SavesTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::vector<reporttest::Row> rows;
    for (int i = 0; i < 150; ++i) rows.push_back({"WARD", "SAME NAME", "3/3/2024", 1, 1});
    insert(rows);
    ASSERT_TRUE(QDir().mkpath(outPath(QStringLiteral("saved"))));
  }
  // The files in a folder of the test's, hidden ones too.
  QStringList filesIn(const QString& dir) const { return QDir(outPath(dir)).entryList(QDir::Files | QDir::Hidden | QDir::System); }
  QStringList filesThere() const { return filesIn(QStringLiteral("saved")); }
};

class SavedFilesTest : public SavesTest, public ::testing::WithParamInterface<const SaveCase*> {};

TEST_P(SavedFilesTest, TheFileThereIsReplacedWholeOrNotAtAll) {
  const SaveCase& c = *GetParam();
  const QString name = c.output == Output::Spreadsheet ? QStringLiteral("monthly.xls") : QStringLiteral("monthly.pdf");
  const QString path = outPath(QStringLiteral("saved/") + name);
  const QByteArray earlier = "%PDF-1.4 the earlier complete file, which a user keeps\n";
  if (c.earlierFile) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(earlier);
  }
  const QByteArray sumBefore = sha256Of(path);

  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const int pages = report->document().PageCount();  // laid out before any limit on files
  ASSERT_GE(pages, 3);
  const Report::PageProgress progress = [&](int page, int) {
    if (page == 2 && c.outcome == Outcome::Stopped) return false;
    if (page == 2 && c.outcome == Outcome::FailsOnTheWay)
      throw ReportError(QStringLiteral("Report TestListing.rpt: its rows cannot be kept in a temporary file (no room)."));
    return true;
  };

  QPrinter printer;
  std::optional<FileSizeLimit> limit;
  if (c.outcome == Outcome::DiskFull) limit.emplace(4096);
  const auto [saved, error] = saveAs(*report, c.output, path, progress, printer);
  limit.reset();
  if (c.output == Output::PrintToFile) {
    EXPECT_EQ(printer.outputFileName().toStdString(), path.toStdString()) << "the printer keeps the name it was given";
  }

  switch (c.outcome) {
    case Outcome::Completed: {
      ASSERT_EQ(saved, std::optional<bool>(true)) << error.toStdString();
      const QByteArray now = bytesOf(path);
      EXPECT_NE(now, earlier);
      if (c.output == Output::Spreadsheet) {
        EXPECT_TRUE(now.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
      } else {
        EXPECT_TRUE(now.startsWith("%PDF-"));
        EXPECT_TRUE(reports::IsWholePdf(path));
      }
      break;
    }
    case Outcome::Stopped:
      EXPECT_EQ(saved, std::optional<bool>(false)) << error.toStdString();
      break;
    case Outcome::FailsOnTheWay:
      EXPECT_FALSE(saved);
      EXPECT_TRUE(error.contains(QStringLiteral("cannot be kept"))) << error.toStdString();
      break;
    case Outcome::DiskFull:
      // the reason named, as the system gives it, whichever writes the file
      EXPECT_FALSE(saved);
      EXPECT_EQ(error.toStdString(), QStringLiteral("The file %1 cannot be written: %2").arg(path, reason(EFBIG)).toStdString());
      break;
  }
  if (c.outcome != Outcome::Completed) {
    if (c.earlierFile) {
      EXPECT_EQ(sha256Of(path), sumBefore) << "the earlier file is as it was";
    } else {
      EXPECT_FALSE(QFile::exists(path));
    }
  }
  // Nothing else is left in the folder: no temporary file.
  const QString expected = c.earlierFile || c.outcome == Outcome::Completed ? name : QString();
  EXPECT_EQ(filesThere().join(QLatin1Char(' ')).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Saves, SavedFilesTest, testsupport::EachCase(kSaveCases),
                         [](const ::testing::TestParamInfo<const SaveCase*>& info) { return std::string(info.param->name); });

class SavedFileTest : public reporttest::ReportTest {};

// A replaced file keeps the permissions of the one it replaces; a new one gets a new file's.
TEST_F(SavedFileTest, AReplacedFileKeepsItsPermissions) {
  const QString path = outPath(QStringLiteral("kept.xls"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
  }
  const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(path, own));
  auto report = open(QStringLiteral("TestParams.rpt"));
  report->SaveSpreadsheet(path);
  EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), own);
  EXPECT_NE(bytesOf(path), QByteArray("earlier"));

  const QString fresh = outPath(QStringLiteral("fresh.pdf"));
  QFile made(outPath(QStringLiteral("made.txt")));
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  ASSERT_TRUE(report->SavePdf(fresh));
  EXPECT_EQ(QFile::permissions(fresh), QFile::permissions(made.fileName())) << "as any new file";
}

// A file only its owner may read (its permissions given) has them from its first byte, over a file
// others could read and whatever the umask.
TEST_F(SavedFileTest, AnOwnersFileIsTheOwnersAloneFromItsFirstByte) {
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  const QString path = outPath(QStringLiteral("owned.json"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
  }
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const mode_t umaskBefore = ::umask(0);
  const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
  reports::FileReplacement file(path, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(mode(file.TemporaryPath()), 0600u);
  file.Write("secret");
  file.Commit();
  EXPECT_EQ(mode(path), 0600u);
  EXPECT_EQ(bytesOf(path), QByteArray("secret"));
}

// A saved name that is a link: the file it points at is replaced, and the link stays a link.
TEST_F(SavedFileTest, ALinkKeepsPointingAtTheFileReplaced) {
  const QString target = outPath(QStringLiteral("target.pdf")), link = outPath(QStringLiteral("link.pdf"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
  }
  ASSERT_TRUE(QFile::link(target, link));
  auto report = open(QStringLiteral("TestParams.rpt"));
  ASSERT_TRUE(report->SavePdf(link));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(reports::IsWholePdf(target));
}

// The viewer: the report saved as PDF, saved again under the same name and stopped at "Saving page
// N of M...": the first PDF is still there, whole and unchanged.
TEST_F(SavedFileTest, ViewerSaveStoppedOverAnEarlierPdfKeepsIt) {
  std::vector<reporttest::Row> rows;
  for (int i = 0; i < 150; ++i) rows.push_back({"WARD", "SAME NAME", "3/3/2024", 1, 1});
  insert(rows);
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  ReportView view;
  view.setReportSource(report);
  view.ViewReport();
  const QString path = outPath(QStringLiteral("monthly.pdf"));
  ui::script().expectSaveFile(path, QStringLiteral("PDF Files (*.pdf)|*.pdf"));
  ASSERT_TRUE(view.ExportPdf());
  ASSERT_TRUE(reports::IsWholePdf(path));
  const QByteArray sum = sha256Of(path);

  ReportView::SetProgressAfter(0);
  QString stoppedAt;
  std::function<void()> cancel = [&] {
    auto* dialog = view.findChild<QProgressDialog*>(QStringLiteral("dlgReportProgress"));
    if (dialog && dialog->isVisible() && dialog->labelText().startsWith(QStringLiteral("Saving page "))) {
      stoppedAt = dialog->labelText();
      dialog->cancel();
      return;
    }
    QTimer::singleShot(0, &view, cancel);
  };
  QTimer::singleShot(0, &view, cancel);
  ui::script().expectSaveFile(path, QStringLiteral("PDF Files (*.pdf)|*.pdf"));
  EXPECT_FALSE(view.ExportPdf());
  ReportView::SetProgressAfter(1000);
  EXPECT_TRUE(stoppedAt.endsWith(QStringLiteral(" of %1...").arg(report->document().PageCount()))) << stoppedAt.toStdString();
  EXPECT_EQ(sha256Of(path), sum);
  EXPECT_EQ(QDir(outPath(QString())).entryList({QStringLiteral("monthly.pdf*")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(),
            "monthly.pdf");
}

// Files are tried as a user with no right over others' files: a test run as root takes on the
// ids of "nobody" (no supplementary group) while this lives, and is root again after.
class AsAUser {
 public:
  AsAUser() {
    if (::geteuid() != 0) return;
    groups_.resize(size_t(::getgroups(0, nullptr)));
    ::getgroups(int(groups_.size()), groups_.data());
    gid_ = ::getegid();
    if (::setgroups(0, nullptr) != 0 || ::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) ADD_FAILURE() << "cannot take on nobody's ids";
  }
  ~AsAUser() {
    if (gid_ == gid_t(-1)) return;
    if (::seteuid(0) != 0 || ::setegid(gid_) != 0 || ::setgroups(groups_.size(), groups_.data()) != 0) std::abort();
  }
  static constexpr uid_t kNobody = 65534;

 private:
  std::vector<gid_t> groups_;
  gid_t gid_ = gid_t(-1);
};

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct stat statOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

enum class Becomes {
  WrittenOver,  // the same file, whole, with the new content
  Kept,         // stopped: the file as it was
  Refused,      // an error naming the reason; the file as it was (or none)
};

struct AccessCase {
  const char* name;
  Output output;
  mode_t folder;  // the folder's mode, once the file is in it
  int file;       // the file's mode; -1: no file there
  bool stopped;   // stopped at the third page
  Becomes becomes;
  int error;  // the reason named (errno)
};

const AccessCase kAccessCases[] = {
    // a file the user may not write, in a folder he may write: refused, as writing it would be
    {"PdfReadOnlyFile", Output::Pdf, 0777, 0444, false, Becomes::Refused, EACCES},
    {"PrintReadOnlyFile", Output::PrintToFile, 0777, 0444, false, Becomes::Refused, EACCES},
    {"SpreadsheetReadOnlyFile", Output::Spreadsheet, 0777, 0444, false, Becomes::Refused, EACCES},
    // a file open to him in a folder closed to him: written over in place
    {"PdfClosedFolder", Output::Pdf, 0555, 0666, false, Becomes::WrittenOver, 0},
    {"PrintClosedFolder", Output::PrintToFile, 0555, 0666, false, Becomes::WrittenOver, 0},
    {"SpreadsheetClosedFolder", Output::Spreadsheet, 0555, 0666, false, Becomes::WrittenOver, 0},
    {"PdfClosedFolderStopped", Output::Pdf, 0555, 0666, true, Becomes::Kept, 0},
    {"PrintClosedFolderStopped", Output::PrintToFile, 0555, 0666, true, Becomes::Kept, 0},
    // nothing there and nothing to be made
    {"PdfClosedFolderNoFile", Output::Pdf, 0555, -1, false, Becomes::Refused, EACCES},
    {"PrintClosedFolderNoFile", Output::PrintToFile, 0555, -1, false, Becomes::Refused, EACCES},
    {"SpreadsheetClosedFolderNoFile", Output::Spreadsheet, 0555, -1, false, Becomes::Refused, EACCES},
};

class FileAccessTest : public SavesTest, public ::testing::WithParamInterface<const AccessCase*> {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    // the user reaches the folders; a new file made away from the folder chosen is made in one of
    // the test's own
    ASSERT_TRUE(QDir().mkpath(outPath(QStringLiteral("tmp"))));
    const auto open = QFile::Permissions(0x7777);
    for (const QString& dir : {outPath(QString()), outPath(QStringLiteral("saved")), outPath(QStringLiteral("tmp"))})
      ASSERT_TRUE(QFile::setPermissions(dir, open));
    tmpBefore_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(outPath(QStringLiteral("tmp"))));
  }
  void TearDown() override {
    QFile::setPermissions(outPath(QStringLiteral("saved")), QFile::Permissions(0x7777));
    if (tmpBefore_.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmpBefore_);
    SavesTest::TearDown();
  }

 private:
  QByteArray tmpBefore_;
};

// Where the folder or the file is closed to the user: a file he may not write is refused with the
// reason, as the save was before it was written beside; one he may write in a folder where he may
// make no file is written over in place (its owner and permissions stay), and a stop leaves it as
// it was; nothing is left beside it or in the temporary folder. Every error says why.
TEST_P(FileAccessTest, AFileIsWrittenAsTheUserMay) {
  const AccessCase& c = *GetParam();
  const QString name = c.output == Output::Spreadsheet ? QStringLiteral("monthly.xls") : QStringLiteral("monthly.pdf");
  const QString path = outPath(QStringLiteral("saved/") + name);
  const QByteArray earlier = "%PDF-1.4 the earlier complete file, which a user keeps\n";
  if (c.file >= 0) {
    writeFile(path, earlier);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.file)), 0);
  }
  const struct stat before = statOf(path);
  ASSERT_EQ(::chmod(QFile::encodeName(outPath(QStringLiteral("saved"))).constData(), c.folder), 0);

  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  ASSERT_GE(report->document().PageCount(), 3);  // every row read and laid out before
  QPrinter printer;
  Saved out;
  {
    AsAUser user;
    ASSERT_NE(::geteuid(), 0u);
    out = saveAs(*report, c.output, path, [&](int page, int) { return !(c.stopped && page == 2); }, printer);
  }

  switch (c.becomes) {
    case Becomes::WrittenOver: {
      ASSERT_EQ(out.saved, std::optional<bool>(true)) << out.error.toStdString();
      const struct stat after = statOf(path);
      EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (c.output == Output::Spreadsheet) {
        EXPECT_TRUE(bytesOf(path).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
      } else {
        EXPECT_TRUE(reports::IsWholePdf(path));
      }
      break;
    }
    case Becomes::Kept:
      EXPECT_EQ(out.saved, std::optional<bool>(false)) << out.error.toStdString();
      EXPECT_EQ(bytesOf(path), earlier);
      break;
    case Becomes::Refused:
      EXPECT_FALSE(out.saved);
      EXPECT_EQ(out.error.toStdString(), QStringLiteral("The file %1 cannot be written: %2").arg(path, reason(c.error)).toStdString());
      if (c.file >= 0) {
        EXPECT_EQ(bytesOf(path), earlier);
        EXPECT_EQ(inodeOf(path), before.st_ino);
      }
      break;
  }
  EXPECT_EQ(filesIn(QStringLiteral("saved")).join(QLatin1Char(' ')).toStdString(), c.file >= 0 ? name.toStdString() : std::string());
  EXPECT_TRUE(filesIn(QStringLiteral("tmp")).isEmpty()) << filesIn(QStringLiteral("tmp")).join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Saves, FileAccessTest, testsupport::EachCase(kAccessCases),
                         [](const ::testing::TestParamInfo<const AccessCase*>& info) { return std::string(info.param->name); });

// A full disk under a file written over in place: the same reason named by each output as the
// system gives it ("No space left on device"), never a bare "cannot be written".
TEST_F(FileAccessTest, AFullDiskIsNamedInPlaceToo) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  const QString link = outPath(QStringLiteral("saved/full"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  ASSERT_GE(report->document().PageCount(), 3);
  for (const Output output : {Output::Pdf, Output::PrintToFile, Output::Spreadsheet}) {
    QPrinter printer;
    Saved out;
    {
      AsAUser user;
      // never as root, who may make files in /dev
      ASSERT_NE(::geteuid(), 0u);
      out = saveAs(*report, output, link, {}, printer);
    }
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.error.toStdString(), QStringLiteral("The file /dev/full cannot be written: %1").arg(reason(ENOSPC)).toStdString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
  }
  EXPECT_TRUE(filesIn(QStringLiteral("tmp")).isEmpty());
}

// A replaced file keeps its group where the user may set it (a group of his), and its mode; where
// he may not, the new file has his own group and the save is made all the same.
TEST_F(FileAccessTest, AReplacedFileKeepsItsGroupWhereTheUserMaySetIt) {
  auto report = open(QStringLiteral("TestParams.rpt"));
  struct Case {
    const char* what;
    bool asUser;  // as a user outside the file's group
  };
  for (const Case c : {Case{"a group of his", false}, Case{"not his group", true}}) {
    SCOPED_TRACE(c.what);
    // a group the saving user is in (root is in every group), other than his own; and when he is not
    // in it, one that is not his
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    ::getgroups(int(groups.size()), groups.data());
    gid_t group = 0;
    if (::geteuid() == 0) {
      group = c.asUser ? 0 : 1;
    } else {
      if (c.asUser) continue;  // only root makes a file of a group its writer is not in
      const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
      if (other == groups.end()) continue;  // no group of his to keep
      group = *other;
    }
    for (const Output output : {Output::Pdf, Output::PrintToFile, Output::Spreadsheet}) {
      const QString path = outPath(QStringLiteral("saved/grouped"));
      writeFile(path, "earlier");
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.asUser ? 0666 : 0640), 0);
      const struct stat before = statOf(path);
      QPrinter printer;
      Saved out;
      {
        std::optional<AsAUser> user;
        if (c.asUser) user.emplace();
        out = saveAs(*report, output, path, {}, printer);
      }
      ASSERT_EQ(out.saved, std::optional<bool>(true)) << out.error.toStdString();
      const struct stat after = statOf(path);
      EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
      EXPECT_EQ(after.st_gid, c.asUser ? gid_t(AsAUser::kNobody) : group);
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
      EXPECT_NE(bytesOf(path), QByteArray("earlier"));
      ASSERT_TRUE(QFile::remove(path));
    }
  }
}

}  // namespace
