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
#include <QTimer>
#include <csignal>
#include <optional>
#include <QScopeGuard>
#include <sys/resource.h>
#include <sys/stat.h>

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

class SavedFilesTest : public reporttest::ReportTest, public ::testing::WithParamInterface<const SaveCase*> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::vector<reporttest::Row> rows;
    for (int i = 0; i < 150; ++i) rows.push_back({"WARD", "SAME NAME", "3/3/2024", 1, 1});
    insert(rows);
    ASSERT_TRUE(QDir().mkpath(outPath(QStringLiteral("saved"))));
  }
  // The files in the folder saved into, hidden ones too.
  QStringList filesThere() const {
    return QDir(outPath(QStringLiteral("saved"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};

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

  std::optional<bool> saved;  // none: it failed
  QString error;
  QPrinter printer;
  try {
    std::optional<FileSizeLimit> limit;
    if (c.outcome == Outcome::DiskFull) limit.emplace(4096);
    switch (c.output) {
      case Output::Pdf:
        saved = report->SavePdf(path, progress);
        break;
      case Output::PrintToFile:
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        saved = report->Print(printer, progress);
        break;
      case Output::Spreadsheet:
        report->SaveSpreadsheet(path);
        saved = true;
        break;
    }
  } catch (const ReportError& e) {
    error = e.message;
  }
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
      EXPECT_FALSE(saved);
      EXPECT_TRUE(error.startsWith(QStringLiteral("The file ")) && error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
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

}  // namespace
