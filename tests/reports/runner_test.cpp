/*
 * Opens reports through modMain into the global gReport, shows them in frmReportViewer or a bare
 * frmViewReport window, and checks what was read, drawn, exported and printed. A test that needs
 * rows inserts them first, since the tests look at the laid-out pages soon after opening. The
 * viewer and its dialogs come up inside the call that starts them, so their handling is queued on
 * ui::script() beforehand. Closing the viewer gives gReport up, so a second showing needs a second
 * open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "core/frmReportViewer.h"
#include "core/frmViewReport.h"
#include "platform/reports/document.h"
#include "platform/reports/view.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "reports/report_fixture.h"
#include "support/xls_reader.h"

namespace {

using reporttest::FixtureReports;

// The tests share gReport and the other globals; the base fixture's SetUp fills them and its
// TearDown resets them, so one test's report does not reach the next.
class RunnerTest : public reporttest::ReportTest {
 protected:
  // A test's printer chooser captures that test's locals by reference. It is taken out here,
  // before the base tears down, so that no later print can call it with those locals gone.
  void TearDown() override {
    reports::SetPrinterChooser(nullptr);
    ReportTest::TearDown();
  }
  // Takes the path through ProgramPath, as a caller in the program would, so the fixture's
  // KAVDELL_REPORTS_DIR decides the folder.
  static QString rpt(const QString& name) { return modMain::ProgramPath(QStringLiteral("\\Reports\\") + name); }
  static QStringList values(reports::Report& r) {
    QStringList out;
    for (const auto& f : r.ParameterFields())
      out << (f.HasCurrentValue() ? f.CurrentValue().toString() : QStringLiteral("<none>"));
    return out;
  }
  // Shows gReport and hands the viewer to `body` while it is up.
  void showReport(bool groupTree, const QString& caption, const std::function<void(frmReportViewer&)>& body) {
    // The handler must be queued before Show_Report, which brings the viewer up and runs it.
    // Capturing by reference holds because the handler runs while this function is still on the
    // stack.
    ui::script().expectModal(QStringLiteral("frmReportViewer"), [&](ui::Form& f) {
      auto& viewer = static_cast<frmReportViewer&>(f);
      EXPECT_EQ(viewer.windowTitle(), caption);
      body(viewer);
      // Some bodies close the viewer themselves, by its close box or by printing. Only one still
      // loaded is unloaded here, so that the showing ends.
      if (viewer.IsLoaded()) viewer.Unload();
    });
    modMain::Show_Report(groupTree, caption, false);
  }
};

TEST_F(RunnerTest, ProgramPathFindsTheReportsFolder) {
  EXPECT_EQ(rpt(QStringLiteral("TestListing.rpt")), QDir(FixtureReports()).filePath(QStringLiteral("TestListing.rpt")));
  // Only the folder named exactly Reports is redirected: Reports_NOZAV begins the same way but
  // stays under the program's own folder, with its backslashes turned into the path's separators.
  EXPECT_EQ(modMain::ProgramPath(QStringLiteral("\\Reports_NOZAV\\X.rpt")),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Reports_NOZAV/X.rpt")));
  // The file is TestListing.rpt, so this name is found only if letter case is ignored.
  EXPECT_TRUE(modMain::File_Exists(rpt(QStringLiteral("TESTLISTING.RPT"))));
  EXPECT_FALSE(modMain::File_Exists(rpt(QStringLiteral("Missing.rpt"))));
}

TEST_F(RunnerTest, FillsParameterFieldsByPosition) {
  struct Case {
    QVariantList params;
    QStringList expected;
  };
  // TestParams.rpt has five fields. No values leave all five unset, three fill the first three,
  // and of seven the last two, "f" and "g", are dropped without an error.
  const Case cases[] = {
      {{}, {"<none>", "<none>", "<none>", "<none>", "<none>"}},
      {{"a", "b", "c"}, {"a", "b", "c", "<none>", "<none>"}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), c.params));
    ASSERT_TRUE(gReport);
    EXPECT_EQ(values(*gReport), c.expected);
  }
  // Three fields, five values: the first three.
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"),
                                   {"03/01/2024", "03/31/2024", "ICU", "extra", "more"}));
  EXPECT_EQ(values(*gReport), (QStringList{"03/01/2024", "03/31/2024", "ICU"}));
}

TEST_F(RunnerTest, HandsOverTheHospitalAndLogsEveryTableOn) {
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  EXPECT_EQ(gReport->CompanyName(), gCompany);
  EXPECT_EQ(gReport->CompanyAddress(), gAddress);
  // Asserted, not just expected, because the next line takes element 0.
  ASSERT_EQ(gReport->Tables().size(), 1u);
  const reports::DatabaseTable& t = gReport->Tables()[0];
  EXPECT_TRUE(t.IsLoggedOn());
  // The log-on keeps the database name as the caller wrote it, in capitals, while the location
  // below keeps the spelling Clinical_Area.
  EXPECT_EQ(t.LogOn().database, QStringLiteral("CLINICAL_AREA"));
  EXPECT_EQ(t.Connection(), gConn);
  EXPECT_EQ(t.Location(), QStringLiteral("Clinical_Area.dbo.tbReportTest"));  // plain opening moves nothing

  // A report without tables logs nothing on and opens all the same.
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), {"x"}));
  EXPECT_TRUE(gReport->Tables().empty());
  // With no table to read, the report still lays out one page.
  EXPECT_EQ(gReport->document().PageCount(), 1);
}

TEST_F(RunnerTest, AtDatabasePointsEveryTableThere) {
  insertStandard();
  makeTable(QStringLiteral("BILLING"));
  // Clinical_Area holds the five standard rows and BILLING just this one, under a name not found
  // there. One detail line with this patient therefore shows that the rows came from BILLING.
  insert({{"ICU", "BILLED, ONLY", "3/3/2024", 5, 1}}, QStringLiteral("BILLING"));
  ASSERT_TRUE(modMain::Open_ReportAtDatabase(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("BILLING"), {"03/01/2024", "03/31/2024"}));
  EXPECT_EQ(gReport->Tables()[0].Location(), QStringLiteral("BILLING.dbo.tbReportTest"));
  ASSERT_EQ(gReport->document().DetailCount(), 1);
  EXPECT_EQ(gReport->document().DetailTexts(0)[0], QStringLiteral("BILLED, ONLY"));
}

TEST_F(RunnerTest, MissingFileOrFailingDataIsNamedAndShowsNothing) {
  // An earlier report must not be the one shown after a failed open.
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), {}));
  struct Case {
    const char* file;
    const char* says;
  };
  // The two files fail at different stages: the first is not there at all, the second is found but
  // cannot be read.
  for (const Case& c : {Case{"NoSuchReport.rpt", "does not exist"}, Case{"TestBroken.rpt", "could not be read"}}) {
    SCOPED_TRACE(c.file);
    // The opening words are the same for both failures, so the expected box is matched by prefix;
    // the cause that follows is looked for in the recorded text below.
    ui::script().expectMsgBoxPrefix(QStringLiteral("The report %1 cannot be shown.").arg(QString::fromLatin1(c.file)), QStringLiteral("Message"), ui::vbOK);
    EXPECT_FALSE(modMain::Open_Report(rpt(QString::fromLatin1(c.file)), QStringLiteral("CLINICAL_AREA"), {}));
    ASSERT_FALSE(ui::script().messages().isEmpty());
    EXPECT_TRUE(ui::script().messages().back().text.contains(QString::fromLatin1(c.says))) << ui::script().messages().back().text.toStdString();
    // On the first pass this shows that the failed open dropped the TestParams report opened
    // above, rather than leaving it in place.
    EXPECT_FALSE(gReport);
    modMain::Show_Report(false, QStringLiteral("Nothing"), false);  // no viewer: the script would fail on one
  }
}

TEST_F(RunnerTest, ViewerShowsTheReportAndReleasesItWhenClosed) {
  insertStandard();
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("testlisting.RPT")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  // A weak pointer, so that the test does not itself keep the report alive and can tell when its
  // last owner has let go.
  std::weak_ptr<reports::Report> opened = gReport;
  showReport(false, QStringLiteral("Test Listing"), [&](frmReportViewer& viewer) {
    EXPECT_EQ(viewer.CRViewer1->ReportSource(), opened.lock());
    EXPECT_EQ(viewer.CRViewer1->PageCount(), 1);
    EXPECT_FALSE(viewer.CRViewer1->PageImage().isNull());
    EXPECT_FALSE(viewer.CRViewer1->DisplayGroupTree());
    EXPECT_TRUE(viewer.windowState() & Qt::WindowMaximized);
    viewer.close();  // the close box
  });
  EXPECT_FALSE(gReport);
  // An empty gReport shows only that the global let go; this shows that the closed viewer kept no
  // reference either.
  EXPECT_TRUE(opened.expired());
  modMain::Show_Report(false, QStringLiteral("Again"), false);  // nothing left to show: no viewer
}

TEST_F(RunnerTest, GroupTreeWhenAskedAndItsEntriesGoToTheirPage) {
  std::vector<reporttest::Row> rows;
  // Rows 0 to 99 are A WARD and 100 to 149 B WARD, enough rows in the first group to push the
  // start of the second past page 1.
  for (int i = 0; i < 150; ++i) rows.push_back({i < 100 ? "A WARD" : "B WARD", "SAME", "3/3/2024", 1, 1});
  insert(rows);
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  showReport(true, QStringLiteral("Stock"), [&](frmReportViewer& viewer) {
    auto* tree = viewer.findChild<QTreeWidget*>(QStringLiteral("grpTree"));
    // A failed ASSERT inside the handler leaves only the handler, so showReport still unloads the
    // viewer afterwards.
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Station: B WARD"));
    // Raises the tree's signal directly, without a mouse, to test the jump alone;
    // ClickOnAGroupShowsItsHeader uses real clicks.
    emit tree->itemClicked(tree->topLevelItem(1), 0);
    // An entry stores its page counted from 0, while CurrentPage counts from 1: a stored 2 means
    // page 3.
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), tree->topLevelItem(1)->data(0, Qt::UserRole).toInt() + 1);
    EXPECT_GT(viewer.CRViewer1->CurrentPage(), 1);
    viewer.CRViewer1->ShowLastPage();
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), viewer.CRViewer1->PageCount());
    viewer.CRViewer1->ShowNextPage();  // stays on the last page
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), viewer.CRViewer1->PageCount());
  });
  // Closing the first viewer released the report, so it has to be opened again.
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  showReport(false, QStringLiteral("No tree"), [&](frmReportViewer& viewer) {
    // The tree widget exists in the viewer either way; without the group tree it is merely hidden.
    EXPECT_FALSE(viewer.findChild<QTreeWidget*>(QStringLiteral("grpTree"))->isVisible());
  });
}

// A click on an entry of the group tree, as the user makes it: the group's page, scrolled to the
// group's header, also where the group starts lower on the page already shown.
TEST_F(RunnerTest, ClickOnAGroupShowsItsHeader) {
  std::vector<reporttest::Row> rows;
  // Gives 5 rows of A WARD, 15 of B WARD and 180 of C WARD. All three headers then fall on page 1,
  // so the page number alone cannot tell the clicks apart and the scroll position has to.
  for (int i = 0; i < 200; ++i) rows.push_back({i < 5 ? "A WARD" : (i < 20 ? "B WARD" : "C WARD"), "SAME", "3/3/2024", 1, 1});
  insert(rows);
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  showReport(true, QStringLiteral("Stock"), [&](frmReportViewer& viewer) {
    // A small window leaves part of the page out of view, so that there is something to scroll.
    viewer.resize(900, 600);
    auto* tree = viewer.findChild<QTreeWidget*>(QStringLiteral("grpTree"));
    auto* area = viewer.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    ASSERT_TRUE(tree && area);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    auto click = [&](int entry) {
      const QRect at = tree->visualItemRect(tree->topLevelItem(entry));
      // visualItemRect gives its rectangle in the viewport's coordinates, so the click must go to
      // the viewport and not to the tree itself.
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
    };
    const int top = area->verticalScrollBar()->value();
    click(1);  // B WARD, further down page 1
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), 1);
    const int atB = area->verticalScrollBar()->value();
    EXPECT_GT(atB, top);
    click(0);  // back up to A WARD
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), 1);
    EXPECT_LT(area->verticalScrollBar()->value(), atB);
    click(2);  // C WARD, its header on page 1 too, lower still
    EXPECT_GT(area->verticalScrollBar()->value(), atB);
    viewer.CRViewer1->ShowLastPage();
    click(2);  // from another page, back to the group's own
    EXPECT_EQ(viewer.CRViewer1->CurrentPage(), 1);
    // Returning to page 1 is not enough: the view must also be scrolled down to the header of C
    // WARD, below that of B WARD.
    EXPECT_GT(area->verticalScrollBar()->value(), atB);
  });
}

TEST_F(RunnerTest, MoreTogglesTheExportPanel) {
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), {}));
  showReport(false, QStringLiteral("P"), [&](frmReportViewer& viewer) {
    EXPECT_EQ(viewer.cmdMore->text(), QStringLiteral("&More"));
    EXPECT_FALSE(viewer.pctMore->isVisible());
    viewer.cmdMore->click();
    EXPECT_TRUE(viewer.pctMore->isVisible());
    viewer.cmdMore->click();
    EXPECT_FALSE(viewer.pctMore->isVisible());
    // The third click shows that hiding the panel leaves the button working.
    viewer.cmdMore->click();
    EXPECT_TRUE(viewer.pctMore->isVisible());
  });
}

TEST_F(RunnerTest, ExcelExportWritesTheRowsAndACancelWritesNothing) {
  insertStandard();
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  const QString file = outPath(QStringLiteral("export.xls"));
  const QString filter = QStringLiteral("Microsof Excel (*.xls)|*.xls");
  showReport(false, QStringLiteral("Test Listing"), [&](frmReportViewer& viewer) {
    viewer.cmdMore->click();
    ui::script().expectSaveFile(file, filter);
    viewer.imgExcel->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const xlsread::Workbook wb = xlsread::ReadXls(f.readAll());
    f.close();
    bool found = false;
    // The patient is searched for in all cells, so the test does not depend on how many heading
    // rows come first. The amount is then read from column index 3 of the row found.
    for (const auto& [rc, v] : wb.sheets.at(0).cells)
      if (v.toString() == QLatin1String("D'ANGELO, MARIA")) {
        found = true;
        EXPECT_DOUBLE_EQ(wb.sheets[0].at(rc.first, 3).toDouble(), 3000.0);
      }
    EXPECT_TRUE(found);

    // The second export of the same viewer, cancelled: nothing is written, not even to the
    // first export's file.
    ASSERT_TRUE(QFile::remove(file));
    ui::script().expectSaveFile(QString(), filter);
    viewer.imgExcel->click();
    // The first export was deleted just above, so a file here could only come from the cancelled
    // one.
    EXPECT_FALSE(QFile::exists(file));

    // A name without an extension gets ".xls".
    ui::script().expectSaveFile(outPath(QStringLiteral("named")), filter);
    viewer.imgExcel->click();
    EXPECT_TRUE(QFile::exists(outPath(QStringLiteral("named.xls"))));
    EXPECT_TRUE(viewer.IsLoaded());
  });
}

TEST_F(RunnerTest, FailedExportSaysSo) {
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), {}));
  showReport(false, QStringLiteral("P"), [&](frmReportViewer& viewer) {
    // The folders in this path were never made, so the file cannot be created.
    const QString file = outPath(QStringLiteral("no/such/folder/x.xls"));
    ui::script().expectSaveFile(file);
    // Both answers are queued before the click, in the order they are needed: the file name, then
    // the message about the failure.
    ui::script().expectMsgBoxPrefix(QStringLiteral("The report could not be exported to ") + file, QStringLiteral("Export Report to Disk"), ui::vbOK);
    viewer.imgExcel->click();
    EXPECT_TRUE(viewer.IsLoaded());  // the viewer stays open
  });
}

TEST_F(RunnerTest, PrintPrintsThenClosesTheViewer) {
  insertStandard();
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  const QString file = outPath(QStringLiteral("printed.pdf"));
  int asked = 0;
  // Takes the place of the printer dialog. It sends the output to a PDF file, so the test needs no
  // real printer, and returns true to go on with printing.
  reports::SetPrinterChooser([&](QPrinter& printer, QWidget*) {
    ++asked;
    // The paper size is already set on the printer when the chooser is called.
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
  });
  showReport(false, QStringLiteral("Test Listing"), [&](frmReportViewer& viewer) {
    viewer.cmdPrint->click();
    // Unlike an export, which leaves the viewer open, printing closes it; showReport then finds
    // nothing left to unload.
    EXPECT_FALSE(viewer.IsLoaded());
  });
  EXPECT_EQ(asked, 1);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
  EXPECT_FALSE(gReport);
}

TEST_F(RunnerTest, ViewerSavesPdf) {
  insertStandard();
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestListing.rpt")), QStringLiteral("CLINICAL_AREA"), {"03/01/2024", "03/31/2024"}));
  showReport(false, QStringLiteral("Test Listing"), [&](frmReportViewer& viewer) {
    auto* save = viewer.findChild<QToolButton*>(QStringLiteral("btnExportPdf"));
    ASSERT_TRUE(save);
    ui::script().expectSaveFile(QString());  // cancelled: nothing
    save->click();
    // The name has no extension; the file is looked for below as saved.pdf.
    ui::script().expectSaveFile(outPath(QStringLiteral("saved")), QStringLiteral("PDF Files (*.pdf)|*.pdf"));
    save->click();
  });
  QFile f(outPath(QStringLiteral("saved.pdf")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
}

TEST_F(RunnerTest, BareReportWindowHoldsTheReportUntilItCloses) {
  ASSERT_TRUE(modMain::Open_Report(rpt(QStringLiteral("TestParams.rpt")), QStringLiteral("CLINICAL_AREA"), {"a"}));
  std::weak_ptr<reports::Report> held = gReport;
  // QPointer turns null when the window is destroyed, which the end of the test relies on.
  QPointer<frmViewReport> window = new frmViewReport;
  EXPECT_EQ(window->windowTitle(), QStringLiteral("View Report"));
  window->setWindowTitle(QStringLiteral("PATIENT'S LEDGER"));
  window->CRViewer1->setReportSource(gReport);
  window->CRViewer1->setDisplayGroupTree(false);
  window->CRViewer1->ViewReport();
  // Drops the global's reference, so that from here only the window keeps the report alive.
  gReport.reset();
  window->Show();
  EXPECT_FALSE(held.expired());
  EXPECT_EQ(window->CRViewer1->PageCount(), 1);
  window->close();
  // The closed window is deleted through a posted event, which waits for an event loop that the
  // test does not run. Sending those events here destroys it at once, and the report it held goes
  // with it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(held.expired());
}

}  // namespace
