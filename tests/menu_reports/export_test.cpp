// The Excel export the launchers offer before the viewer: where the file goes, and what it holds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "main_window/excel_export.h"
#include "menu_reports_fixture.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "support/xls_reader.h"

namespace {

using menureportstest::MenuReportsTest;

// Runs report launchers from the menu and checks the spreadsheet they may write before the viewer
// opens. Each test gets a temporary profile folder and a fixed workstation time, so exported() can
// work out the full file name in advance. The date prompt, the export question, any outcome
// message and the viewer are scripted first, and the click then plays them through.
class ExportTest : public MenuReportsTest {
 protected:
  void SetUp() override {
    MenuReportsTest::SetUp();
    // The old value must be read before the next line replaces it, or TearDown could not put it
    // back.
    previous_ = qgetenv("USERPROFILE");
    qputenv("USERPROFILE", profile_.path().toUtf8());
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
  }
  void TearDown() override {
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so a variable that was unset is removed again instead of being left empty.
    if (previous_.isNull())
      qunsetenv("USERPROFILE");
    else
      qputenv("USERPROFILE", previous_);
    MenuReportsTest::TearDown();
  }
  // For IncomeReport_Summary this gives My Documents/IncomeReport_Summary.2026.03.05.14.07.09.xls
  // under the profile, the stamp being the time fixed in SetUp.
  QString exported(const QString& base) const {
    return QDir(profile_.path()).filePath("My Documents/" + base + ".2026.03.05.14.07.09.xls");
  }
  QTemporaryDir profile_;
  QByteArray previous_;
};

TEST_F(ExportTest, YesWritesTheSpreadsheetThatReadsBackAsTheReport) {
  const QString file = exported("IncomeReport_Summary");
  menureportstest::confirmDates();
  ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbYes, ui::vbYesNo);
  ui::script().expectMsgBox("Report was successfully exported to " + file, "Information", ui::vbOK, ui::vbInformation);
  expectViewer("Monthly Report");
  click("menuIncomeReportSummary");
  // Stops here if a scripted dialog never came, before the file is opened.
  ASSERT_EQ(ui::script().pending(), 0);

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  const xlsread::Workbook book = xlsread::ReadXls(f.readAll());
  ASSERT_EQ(book.sheets.size(), 1u);
  const xlsread::Sheet& sheet = book.sheets[0];
  EXPECT_EQ(sheet.at(0, 0).toString(), gCompany);
  EXPECT_EQ(sheet.at(2, 0).toString(), "Summary of Income");

  // The department's bills of the period, summed apart from the report.
  const QString period = QStringLiteral("RevenueID = 'PA' AND TransDate >= %1 AND TransDate < %2")
                             .arg(db::Quote(db::StorageText(menureportstest::periodStart().startOfDay())),
                                  db::Quote(db::StorageText(menureportstest::periodEnd().addDays(1).startOfDay())));
  // The period is half open: it runs from midnight of the first day up to, but without, midnight
  // after the last, so bills of any hour on the last day count.
  const double billed = scalar("SELECT SUM(Amount) FROM BILLING..tbBillDailyBill WHERE " + period).toDouble();
  const double spirometry =
      scalar("SELECT SUM(Amount) FROM BILLING..tbBillDailyBill WHERE ItemID = '1004' AND " + period).toDouble();
  // Guards against an empty period, where zero would match zero and prove nothing.
  ASSERT_GT(billed, 0);
  // -1 stands for not found. The total's label is in column 0, an exam's name in column 1, and
  // both amounts in column 7.
  int grandTotalRow = -1, spirometryRow = -1;
  for (int r = 0; r < sheet.rows; ++r) {
    if (sheet.at(r, 0).toString() == "Grand Total") grandTotalRow = r;
    if (sheet.at(r, 1).toString() == "SPIROMETRY (PULMONARY FUNCTION TEST)") spirometryRow = r;
  }
  ASSERT_GE(grandTotalRow, 0);
  ASSERT_GE(spirometryRow, 0);
  EXPECT_DOUBLE_EQ(sheet.at(grandTotalRow, 7).toDouble(), billed);
  EXPECT_DOUBLE_EQ(sheet.at(spirometryRow, 7).toDouble(), spirometry);
}

TEST_F(ExportTest, NoWritesNothingAndTheViewerStillOpens) {
  menureportstest::confirmDates();
  ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbNo, ui::vbYesNo);
  expectViewer("Monthly Report");
  click("mnuABGExam", "RAB");
  EXPECT_EQ(ui::script().pending(), 0);
  // The clock is fixed, so an export would have landed at exactly this path.
  EXPECT_FALSE(QFileInfo::exists(exported("CensusReport_Exams")));
}

TEST_F(ExportTest, AFailedExportSaysSoAndTheViewerStillOpens) {
  // The profile names a file, so no documents folder can be made below it.
  const QString blocker = QDir(profile_.path()).filePath("not-a-folder");
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Replaces the folder set in SetUp; TearDown still restores the value saved before either
  // change.
  qputenv("USERPROFILE", blocker.toUtf8());
  const QString file = QDir(blocker).filePath("My Documents/CensusReport_Exams.2026.03.05.14.07.09.xls");
  menureportstest::confirmDates();
  ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbYes, ui::vbYesNo);
  // Only the start of the message is compared, which leaves the text after the path open.
  ui::script().expectMsgBoxPrefix("The report could not be exported to " + file, "Export Report to Disk", ui::vbOK);
  expectViewer("Monthly Report");
  click("mnuABGExam", "RAB");
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExportTest, WithoutAProfileTheFileGoesToTheDocumentsFolder) {
  qunsetenv("USERPROFILE");
  // The report's folder and extension are dropped and the stamp added. Unlike with a profile, no
  // My Documents level is put in between.
  EXPECT_EQ(mainwindow::ExcelExportPath("\\Reports\\CensusReport_Supplies.RPT"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath("CensusReport_Supplies.2026.03.05.14.07.09.xls"));
  // A variable set to nothing must count as no profile, just like an unset one.
  qputenv("USERPROFILE", "");
  EXPECT_EQ(mainwindow::ExcelExportPath("\\Reports\\PulmoMonthly.RPT"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath("PulmoMonthly.2026.03.05.14.07.09.xls"));
}

}  // namespace
