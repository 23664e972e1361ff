// The package request list: the pending requests of the stations, the details of a row, the
// refresh, and the print of a package's slip with its stamp, written only for a slip that was
// printed.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "cash_assessment/frmListOfPackage.h"
#include "core/frmReportViewer.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "main_window/frmMainMenu.h"
#include "components/current_user.h"
#include "platform/clock.h"
#include "platform/db/registry.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/report_capture.h"
#include "support/table_snapshot.h"

namespace {

using P = frmListOfPackage;

// What the detail labels show while no request is picked, in the order of lblDetails. A click
// replaces each text with a value in the same angle brackets.
const QStringList kPlaceholders{"<Hospnum>", "<IdNum>", "<Patient Name>", "<Requested Exam>", "<Package Name>", "<Transaction Date>",
                                "<ChargeSlip>"};
// The five headings that are visible out of the grid's 14 columns.
const QStringList kShownHeadings{"Hospital No.", "Adm./Visit No.", "Patient Name", "Requested Exam", "Transaction Date"};
// The stamp columns and the audit log. Two snapshots of these queries without a difference show
// that Print wrote nothing to either.
const QStringList kStampAndAudit{"SELECT RequestNum, ItemID, RequestPrintedBy, RequestPrintDate FROM STATION..tbNurseLogBook",
                                 "SELECT DeptID, EmployeeCode, CAST(Remarks AS varchar(400)) FROM Clinical_Area..tbUserLogs"};

// Opens the package request list against the test database and checks what it shows, what its
// buttons do and what printing writes back. Tests change the request rows first and then call
// open(), because the list reads them as it opens. A print runs through three parts: click() picks
// the row, the chooser set by printTo() stands in for the printer dialog, and a scripted viewer
// plays the user. The list closes itself after a print, so it has to be opened again for the next
// one.
class PackageList : public testsupport::AppTest {
 protected:
  // Print and Exit may already have closed the list, hence the check. The printer chooser and the
  // clocks belong to the whole process; left in place, the next test would print to this one's
  // folder and read its time.
  void TearDown() override {
    if (list && list->IsLoaded()) list->Unload();
    reports::SetPrinterChooser(nullptr);
    clk::resetClocks();
    AppTest::TearDown();
  }
  void open() {
    list = &ui::form<frmListOfPackage>();
    list->Show();
  }
  // Gives the first matching row, or -1. Row 0 is the heading, so callers test for a result above
  // 0.
  int rowOf(const QString& request) const {
    for (int r = 1; r < list->grdRequest->Rows(); ++r)
      if (list->grdRequest->TextMatrix(r, P::kRequestNum) == request) return r;
    return -1;
  }
  // The row is set first because the handler is called directly, with no mouse click to move it.
  void click(int row) {
    list->grdRequest->setRow(row);
    list->grdRequest_Click();
  }
  QStringList details() const {
    QStringList texts;
    for (QLabel* l : list->lblDetails) texts << l->text();
    return texts;
  }
  QStringList shownHeadings() const {
    QStringList headings;
    // Widths are in twips, and a column no wider than one pixel counts as hidden.
    for (int c = 0; c < list->grdRequest->Cols(); ++c)
      if (list->grdRequest->ColWidth(c) > ui::TwipsPerPixel) headings << list->grdRequest->TextMatrix(0, c);
    return headings;
  }
  // Counts rows, not requests: NR-000105 alone has three, one for each exam. The isnull test
  // leaves out both a null and an empty package.
  int pendingRows() const {
    return scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE isnull(PackageID, '') <> '' AND RevenueID = 'PA' "
                  "AND RecordStatus = 'X' AND RequestPrintDate IS NULL")
        .toInt();
  }
  void printTo(const QString& pdf, bool choose = true) {
    // The answer is what the dialog would return, so false plays a user who cancels. The path and
    // the answer are captured by copy because the chooser runs only after printTo() has returned.
    reports::SetPrinterChooser([pdf, choose](QPrinter& printer, QWidget*) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return choose;
    });
  }

  frmListOfPackage* list = nullptr;
  // Holds the printed PDF and is deleted along with the fixture.
  QTemporaryDir out;
};

TEST_F(PackageList, ListsEachPendingRequestOnceWithItsDetails) {
  open();
  EXPECT_EQ(list->windowTitle(), "Package Charges");
  EXPECT_EQ(details(), kPlaceholders);
  ASSERT_EQ(list->grdRequest->Rows(), 3) << "the pre-operative and the asthma packages; the printed one is not listed";
  EXPECT_EQ(list->grdRequest->Cols(), 14);
  const int asthma = rowOf("NR-000105");
  ASSERT_GT(asthma, 0);
  EXPECT_GT(rowOf("NR-000104"), 0);
  EXPECT_EQ(shownHeadings(), kShownHeadings);

  click(asthma);
  const QStringList shown = details();
  EXPECT_EQ(shown.at(0), "<100232>");
  EXPECT_EQ(shown.at(1), "<240102>");
  EXPECT_TRUE(shown.at(2).startsWith("<") && shown.at(2).endsWith(">") && shown.at(2).size() > 4) << shown.at(2).toStdString();
  // The brackets are cut off before the split. The names are then sorted, as the test does not
  // depend on their order.
  QStringList exams = shown.at(3).mid(1, shown.at(3).size() - 2).split(", ");
  exams.sort();
  EXPECT_EQ(exams, QStringList({"PEAK EXPIRATORY FLOW RATE (PEFR)", "PULSE OXIMETRY", "SPIROMETRY (PULMONARY FUNCTION TEST)"}))
      << "the package's exams, each once";
  EXPECT_EQ(shown.at(4), "<ASTHMA WORK-UP PACKAGE>");
  EXPECT_NE(shown.at(5), "<Transaction Date>");
  EXPECT_EQ(shown.at(6), "<C1046PA>");

  list->btnRefresh->click();
  EXPECT_EQ(details(), kPlaceholders);
  EXPECT_EQ(list->grdRequest->Rows(), 3);
}

TEST_F(PackageList, WithoutRequestsTheListIsEmptyAndPrintDoesNothing) {
  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RequestPrintDate = getdate() WHERE isnull(PackageID, '') <> ''");
  const testsupport::Snapshot before(*gConn, kStampAndAudit);
  open();
  // Only the heading is left.
  EXPECT_EQ(list->grdRequest->Rows(), 1);
  // With no request to stand on, the handler has to leave the placeholders alone.
  list->grdRequest_Click();
  EXPECT_EQ(details(), kPlaceholders);
  list->btnPrint->click();  // no viewer, no message
  EXPECT_TRUE(list->IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, kStampAndAudit).DifferencesFrom(before), QStringList());

  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RequestPrintDate = NULL WHERE RequestNum = 'NR-000104'");
  list->btnRefresh->click();
  // The heading and the one request that is pending again. The columns were first laid out with no
  // rows, so this also shows that the hidden ones stay hidden once rows arrive.
  EXPECT_EQ(list->grdRequest->Rows(), 2);
  EXPECT_EQ(shownHeadings(), kShownHeadings) << "a request that arrives later shows the same columns";
}

TEST_F(PackageList, ARefreshWithoutRowsEmptiesTheGridAndLeavesNothingToPrint) {
  open();
  ASSERT_EQ(list->grdRequest->Rows(), 3);
  // A row is picked before the refresh, so a selection left over from the old rows would show up
  // as a print.
  click(1);
  gConn->Execute("UPDATE STATION..tbNurseLogBook SET RequestPrintDate = getdate() WHERE isnull(PackageID, '') <> ''");
  list->btnRefresh->click();
  EXPECT_EQ(details(), kPlaceholders);
  // The grid may keep blank rows, so their content is checked and not their number.
  for (int r = 1; r < list->grdRequest->Rows(); ++r) EXPECT_EQ(list->grdRequest->TextMatrix(r, P::kRequestNum), "");
  const testsupport::Snapshot before(*gConn, kStampAndAudit);
  list->btnPrint->click();
  EXPECT_TRUE(list->IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, kStampAndAudit).DifferencesFrom(before), QStringList());
}

// What the user does in the viewer decides the stamp: only a slip sent to a printer counts.
struct ViewerCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  // What the printer dialog answers; it matters only where the viewer's action gets as far as that
  // dialog.
  bool printerChosen;
  std::function<void(frmReportViewer&)> act;
  bool stamped;
};

class PackagePrint : public PackageList, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(PackagePrint, StampsTheRequestOnlyWhenTheSlipWasPrinted) {
  // A day past the twelfth, on a workstation whose locale writes dates otherwise.
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // A fixed time down to the second lets the stamp be compared exactly.
  clk::setServerNow(QDateTime(QDate(2026, 3, 25), QTime(15, 7, 9)));
  printTo(out.filePath("slip.pdf"), GetParam().printerChosen);
  open();
  click(rowOf("NR-000105"));
  const int pendingBefore = pendingRows();
  testsupport::ShownReport shown;
  // The viewer opens during the click on Print, so what the user does in it is laid down
  // beforehand.
  testsupport::expectReportViewer(shown, GetParam().act);
  list->btnPrint->click();
  // Put back before the assertions, since a failed ASSERT leaves the test at once and the German
  // locale would stay for the tests after it.
  QLocale::setDefault(locale);

  EXPECT_FALSE(list->IsLoaded()) << "Print closes the list";
  EXPECT_EQ(shown.title, "Print ChargeSlip");
  ASSERT_EQ(shown.params.size(), 6);
  EXPECT_EQ(shown.params.mid(0, 4),
            QStringList({"240102", "PT", "ASTHMA WORK-UP PACKAGE", gCurrentUser->employeename().trimmed()}));
  EXPECT_EQ(shown.params.at(4), gCompany);
  for (const char* line : {"SPIROMETRY (PULMONARY FUNCTION TEST)", "PEAK EXPIRATORY FLOW RATE (PEFR)", "PULSE OXIMETRY", "Package: ASTHMA WORK-UP PACKAGE"})
    EXPECT_TRUE(shown.text.contains(QLatin1String(line))) << line;
  EXPECT_FALSE(shown.text.contains("ARTERIAL BLOOD GAS")) << "another package's line";
  // The log entry is expected once in every case, even where the slip was not printed; only the
  // stamp depends on printing.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Clinical_Area..tbUserLogs WHERE Remarks = 'Print Package for Patient: 100232 ( C1046PA ) '").toInt(), 1);

  // Style 120 writes the time as year-month-day with seconds, so a stamp one second off would not
  // count.
  const int stamped = scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE RequestNum = 'NR-000105' AND RequestPrintedBy = '1001' "
                             "AND convert(varchar, RequestPrintDate, 120) = '2026-03-25 15:07:09'")
                          .toInt();
  EXPECT_EQ(stamped, GetParam().stamped ? 3 : 0) << "every row of the request, with the server's time";
  // No other request may carry this stamp. User and time are part of the condition because the
  // data already holds a request that was printed earlier.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM STATION..tbNurseLogBook WHERE RequestPrintDate IS NOT NULL AND RequestNum <> 'NR-000105' "
                   "AND RequestPrintedBy = '1001' AND convert(varchar, RequestPrintDate, 120) = '2026-03-25 15:07:09'")
                .toInt(),
            0);
  EXPECT_EQ(pendingRows(), pendingBefore - (GetParam().stamped ? 3 : 0));

  open();
  // A stamped request is gone from the list, an unstamped one is still there to be printed.
  EXPECT_EQ(rowOf("NR-000105") > 0, !GetParam().stamped) << "opened again, the list is read afresh";
}

// Both ways of printing count. Closing the viewer, cancelling the printer dialog and saving to a
// file do not, although the last one does produce a copy of the slip.
INSTANTIATE_TEST_SUITE_P(
    Viewer, PackagePrint,
    ::testing::Values(ViewerCase{"Printed", true, [](frmReportViewer& v) { v.cmdPrint->click(); }, true},
                      ViewerCase{"PrintedFromThePageButtons", true, [](frmReportViewer& v) { v.CRViewer1->PrintReport(); }, true},
                      ViewerCase{"ClosedUnprinted", true, [](frmReportViewer& v) { v.Unload(); }, false},
                      ViewerCase{"PrinterDialogCancelled", false, [](frmReportViewer& v) { v.cmdPrint->click(); }, false},
                      ViewerCase{"SavedAsPdf", true,
                                 [](frmReportViewer& v) {
                                   const QString pdf = QDir::temp().filePath("kavdell-package-slip.pdf");
                                   // The save dialog's answer is queued before the export asks for
                                   // it, and the file is removed afterwards because it lies
                                   // outside the fixture's own folder.
                                   ui::script().expectSaveFile(pdf);
                                   v.CRViewer1->ExportPdf();
                                   QFile::remove(pdf);
                                 },
                                 false},
                      ViewerCase{"ExportedToExcel", true,
                                 [](frmReportViewer& v) {
                                   const QString xls = QDir::temp().filePath("kavdell-package-slip.xls");
                                   ui::script().expectSaveFile(xls);
                                   v.imgExcel_Click();
                                   QFile::remove(xls);
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PackageList, PrintingEveryPendingPackageStopsTheMainWindowsPackageButton) {
  printTo(out.filePath("slip.pdf"));
  frmMainMenu& main = ui::form<frmMainMenu>();
  // The timer's handler is called directly, so the test need not wait for it to fire.
  main.Timer7_Timer();
  EXPECT_FALSE(main.cmdPackage->isHidden()) << "the demo's packages wait";
  for (const char* request : {"NR-000104", "NR-000105"}) {
    open();
    // The row is looked up on each pass, as the first print takes its request off the list and the
    // other may move up.
    click(rowOf(QLatin1String(request)));
    testsupport::ShownReport shown;
    testsupport::expectReportViewer(shown, [](frmReportViewer& v) { v.cmdPrint->click(); });
    list->btnPrint->click();
  }
  EXPECT_EQ(pendingRows(), 0);
  // The button is judged only after the handler has run once more with nothing pending.
  main.Timer7_Timer();
  EXPECT_TRUE(main.cmdPackage->isHidden());
}

struct CloseCase {
  int answer;
  bool closes;
};
// The question comes from the exit button: TearDown unloads the list that Cancel leaves open
// without scripting any answer.
class PackageClose : public PackageList, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PackageClose, TheCloseQuestionDecides) {
  open();
  ui::script().expectMsgBox("Are you sure to close this program?", ui::AppTitle(), GetParam().answer, ui::vbOKCancel | ui::vbQuestion);
  list->btnExit->click();
  EXPECT_EQ(list->IsLoaded(), !GetParam().closes);
  EXPECT_TRUE(ui::form<frmMainMenu>().IsLoaded()) << "only the list closes";
}
INSTANTIATE_TEST_SUITE_P(Answers, PackageClose, ::testing::Values(CloseCase{ui::vbOK, true}, CloseCase{ui::vbCancel, false}));

}  // namespace
