// The reports the dispatcher runs itself: what each hands to the report runner, and the Excel
// export the transaction report offers at site RAB.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/frmDailyReport.h"
#include "core/frmDateEntry.h"
#include "core/report_globals.h"
#include "main_window/excel_export.h"
#include "main_window_fixture.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "report_folder.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::ReportFolder;

// A null array from qgetenv means the variable was not set at all, which differs from set but
// empty. Putting null back with qputenv would leave an empty USERPROFILE defined for later tests,
// so that case removes the variable instead.
void restoreProfile(const QByteArray& previous) {
  if (previous.isNull())
    qunsetenv("USERPROFILE");
  else
    qputenv("USERPROFILE", previous);
}

// Sets the workstation clock to 4 March 2026, 14:07:09 for each test, so that the census date
// (03/04/2026) and the stamp in an export's file name (2026.03.04.14.07.09) can be written out as
// literals.
class DispatcherReports : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 4), QTime(14, 7, 9)));
  }
  ReportFolder folder;
};

// Answers the transaction-report prompt: dates, patient kind (the button), per exam or not.
void answerDailyReport(int kind, const QString& examCode) {
  // Only queues the answer, so it must be called before the click that opens the prompt. The
  // handler runs later, hence the captures by value: a reference to a temporary such as "" would
  // be dangling by then.
  ui::script().expectModal("frmDailyReport", [kind, examCode](ui::Form& f) {
    auto& prompt = static_cast<frmDailyReport&>(f);
    prompt.dtpReportDate->setDate(QDate(2026, 2, 1));
    prompt.dtpEndDate->setDate(QDate(2026, 2, 28));
    // An empty code leaves the option box untouched, which is how the tests ask for the summary
    // report.
    if (!examCode.isEmpty()) {
      prompt.chkOption->setChecked(true);
      prompt.txtCode->setText(examCode);
    }
    // The button's index comes back as the report's third parameter: kind 2 is expected as "2".
    prompt.cmdOptions[kind]->click();
  });
}

TEST_F(DispatcherReports, CensusReportsPrepareTodayAndShowIt) {
  // A stale row of each census of the day: preparing that day again replaces it.
  const QString day = db::Quote(db::StorageText(QDate(2026, 3, 4).startOfDay()));
  // One row for each census kind, both marked STALE so that the count at the end can find whatever
  // was left behind.
  for (const char* kind : {"S", "A"})
    gConn->Execute("INSERT INTO PATIENT_DATA..tbAdmCensus (CensusDate, CensusKind, IdNum) VALUES (" + day + ", '" + kind +
                   "', 'STALE')");
  ReportFolder::expectViewer("Census by Station", {"03/04/2026"}, "CensusByStation.RPT");
  clickSubMenu(2, 3);
  ReportFolder::expectViewer("All Patients Census", {"03/04/2026"}, "GrandCensus.RPT");
  clickSubMenu(2, 4);
  EXPECT_EQ(ui::script().pending(), 0);
  // With the census stood in, the test checks which procedures were called and with what
  // arguments; otherwise it checks their effect on the table.
  if (ReportFolder::censusStoodIn()) {
    EXPECT_EQ(ReportFolder::censusCalls(),
              QStringList({"sp_adm_censusbystation(2026/03/04,)", "sp_adm_censusallpatient(2026/03/04,)"}));
  } else {
    EXPECT_EQ(scalar("SELECT count(*) FROM PATIENT_DATA..tbAdmCensus WHERE IdNum = 'STALE'").toInt(), 0);
  }
}

TEST_F(DispatcherReports, TransactionReportSummaryOrPerExam) {
  // the summary report sends the hospital's name where the per-exam report sends the exam code
  answerDailyReport(2, "");
  ReportFolder::expectViewer("Transaction Report", {"02/01/2026", "02/28/2026", "2", gCompany, gAddress},
                             "PulmoMonthlyReport.RPT");
  clickSubMenu(3, 0);

  // The trailing space is deliberate: the code must reach the report untrimmed, as "12 ".
  answerDailyReport(0, "12 ");
  ReportFolder::expectViewer("Transaction Report", {"02/01/2026", "02/28/2026", "0", "12 ", gAddress},
                             "PulmoMonthlyReport_PerExam.RPT");
  clickSubMenu(3, 0);
}

TEST_F(DispatcherReports, CancelledPromptsRunNoReport) {
  ui::script().expectModal("frmDailyReport", [](ui::Form& f) { static_cast<frmDailyReport&>(f).cmdOptions[4]->click(); });
  clickSubMenu(3, 0);
  ui::script().expectModal("frmDateEntry", [](ui::Form& f) { static_cast<frmDateEntry&>(f).cmdDate[1]->click(); });
  clickSubMenu(3, 1);
  EXPECT_EQ(ui::script().pending(), 0);  // no viewer was expected, none came
}

TEST_F(DispatcherReports, StatisticalReportTakesThePromptDatesAsTheyCame) {
  ui::script().expectModal("frmDateEntry", [](ui::Form& f) {
    auto& prompt = static_cast<frmDateEntry&>(f);
    prompt.dtStart->setDate(QDate(2026, 2, 1));
    prompt.dtEnd->setDate(QDate(2026, 1, 15));  // an end before the start goes through unchanged
    prompt.cmdDate[0]->click();
  });
  ui::script().expectModal("frmReportViewer", [](ui::Form& viewer) {
    QStringList got;
    // Parameters without a current value are skipped, so the list matches only if exactly these
    // three were filled, in this order.
    for (auto& field : gReport->ParameterFields())
      if (field.HasCurrentValue()) got << field.CurrentValue().toString();
    EXPECT_EQ(got, QStringList({gDateFrom, gDateTo, gCompany}));
    EXPECT_EQ(viewer.windowTitle(), "Statistical Report");
    viewer.Unload();
  });
  clickSubMenu(3, 1);
  // The viewer check compares against the globals themselves, so it would also pass if gDateFrom
  // held "CANCEL"; this rules that out.
  EXPECT_NE(gDateFrom, "CANCEL");
}

TEST_F(DispatcherReports, RabOffersTheExcelExportBeforeTheViewer) {
  QTemporaryDir profile;
  const QByteArray previous = qgetenv("USERPROFILE");
  // Points the export at a temporary folder, which is deleted with its contents when the test
  // ends.
  qputenv("USERPROFILE", profile.path().toUtf8());
  const QString exported = QDir(profile.path()).filePath("My Documents/PulmoMonthlyReport.2026.03.04.14.07.09.xls");
  EXPECT_EQ(mainwindow::ExcelExportPath("/x/Reports/PulmoMonthlyReport.RPT"), exported);
  reloadAt("RAB");

  // No: nothing written, the viewer still opens.
  answerDailyReport(3, "");
  ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbNo, ui::vbYesNo);
  ReportFolder::expectViewer("Transaction Report", {"02/01/2026", "02/28/2026", "3", gCompany, gAddress});
  clickSubMenu(3, 0);
  // Both runs expect the same path, so the file's absence has to be checked here, before the
  // second run writes it.
  EXPECT_FALSE(QFileInfo::exists(exported));

  // Yes: the file is written (its folder made), then the viewer.
  answerDailyReport(3, "");
  ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbYes, ui::vbYesNo);
  ui::script().expectMsgBox("Report was successfully exported to " + exported, "Information", ui::vbOK, ui::vbInformation);
  ReportFolder::expectViewer("Transaction Report", {"02/01/2026", "02/28/2026", "3", gCompany, gAddress});
  clickSubMenu(3, 0);
  EXPECT_TRUE(QFileInfo(exported).size() > 0);

  // Reached even after a failed check, because EXPECT macros do not leave the test; an ASSERT
  // added above would skip it.
  restoreProfile(previous);
}

TEST_F(DispatcherReports, ExportFolderWithoutAProfileIsTheDocumentsFolder) {
  const QByteArray previous = qgetenv("USERPROFILE");
  qunsetenv("USERPROFILE");
  // The backslash path shows that the report's name is also split off after that separator, and
  // .RPT gives way to the stamp and .xls.
  EXPECT_EQ(mainwindow::ExcelExportPath("\\Reports\\IncomeReport_Summary.RPT"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath("IncomeReport_Summary.2026.03.04.14.07.09.xls"));
  restoreProfile(previous);
}

}  // namespace
