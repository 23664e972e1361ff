// A report whose rows are read as it is laid out: page 1 before the last row is read, and in the
// end the same report as reading every row first, whether the rows came in the order of their
// groups, with the outer groups taking turns, or had to be sorted after all.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/clock.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/view.h"
#include "platform/reports/xls.h"
#include "reports/report_fixture.h"

namespace {

using reports::Document;
using reports::Report;
using reports::ReportView;

constexpr int kAll = 1 << 30;
constexpr int kFirstRows = 40;

// Everything the layout decided: the pages, the group tree with each group's page, the spreadsheet.
QStringList outline(const Document& doc) {
  QStringList out{QStringLiteral("pages %1").arg(doc.PageCount())};
  const std::function<void(const std::vector<reports::GroupNode>&, int)> walk = [&](const auto& nodes, int depth) {
    for (const reports::GroupNode& n : nodes) {
      out << QStringLiteral("%1%2 @%3").arg(QString(depth, QLatin1Char('>')), n.caption).arg(n.page);
      walk(n.children, depth + 1);
    }
  };
  walk(doc.GroupTree(), 0);
  for (const reports::SheetRow& row : doc.SheetRows()) {
    QStringList cells;
    for (const reports::SheetCell& c : row) cells << c.value.toString() + QLatin1Char('/') + QString::number(c.style);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

QStringList treeListing(QTreeWidget* tree) {
  QStringList out;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out << QStringLiteral("%1%2 @%3").arg(QString(depth, QLatin1Char('>')), (*it)->text(0)).arg((*it)->data(0, Qt::UserRole).toInt());
  }
  return out;
}

struct Case {
  const char* what;
  const char* kind;     // the outer group's field, as the statement makes it
  const char* groups;   // the definition's group lines
  const char* orderBy;  // how the statement orders the rows
  int restarts;         // 1: a row turns out to sort before rows laid out, long after page 1
};
const char* const kOneLevel = "group Kind \"Station: {Kind}\" footer=\"Total for {Kind}\"\n";
const char* const kTwoLevels =
    "group Kind \"Station: {Kind}\" footer=\"Total for {Kind}\"\n"
    "group ExamDate \"{ExamDate:date}\" footer=\"Day total\"\n";
// PATIENT 1399 (WARD 3, the last day) made the first station of all, so that it comes late.
const char* const kLateFirst = "CASE WHEN Patient = 'PATIENT 1399' THEN 'CCU' ELSE Station END";
const char* const kTwoKinds = "CASE WHEN Station = 'ER' THEN 'OUT-PATIENTS' ELSE 'IN-PATIENTS' END";
const Case kCases[] = {
    {"one level in order", "Station", kOneLevel, "Station, Patient", 0},
    {"two levels in order", "Station", kTwoLevels, "Station, ExamDate, Patient", 0},
    {"one level, a late row of an earlier group", kLateFirst, kOneLevel, "Station, Patient", 1},
    {"two levels, a late row of an earlier group", kLateFirst, kTwoLevels, "Station, ExamDate, Patient", 1},
    // ER's last row a day behind: the first station's days go back.
    {"two levels, a late day in the first group", "Station", kTwoLevels,
     "Station, CASE WHEN Patient = 'PATIENT 0998' THEN 1 ELSE 0 END, ExamDate, Patient", 1},
    // By day, so that the outer groups take turns.
    {"two kinds taking turns", kTwoKinds, kTwoLevels, "ExamDate, Patient", 0},
    {"three stations taking turns", "Station", kTwoLevels, "ExamDate, Patient", 0},
    {"taking turns, a late day in a later group", kTwoKinds, kTwoLevels,
     "CASE WHEN Patient = 'PATIENT 0998' THEN 1 ELSE 0 END, ExamDate, Patient", 0},
    {"taking turns, a late row of an earlier group", kLateFirst, kTwoLevels, "ExamDate, Patient", 1},
};

class StreamingTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));  // one "Printed" time on every page
    insertPatients(1500, [](int i, reporttest::Row& r) {
      r.amount = 0.25 * (i % 97) + 3;
      r.qty = i % 5;
    });
  }
  void TearDown() override {
    Report::SetRowsReadFirst(4000);
    Document::SetSpoolInMemory(-1);
    reports::SetPrinterChooser(nullptr);
    ReportTest::TearDown();
  }
  std::shared_ptr<Report> open(const Case& c, int firstRows) {
    Report::SetRowsReadFirst(firstRows);
    auto report = Report::FromDefinition(reports::ParseDefinition(
        // a fifth of the rows' notes wrap onto more lines than the rest
        QStringLiteral("title \"Streamed\"\n"
                       "data SELECT %1 AS Kind, Station, Patient, ExamDate, Amount, Qty, "
                       "CASE WHEN Qty = 0 THEN Patient + ' SEEN AT ' + Station ELSE Station END AS Note FROM Clinical_Area..tbReportTest "
                       "ORDER BY %2\n"
                       "%3"
                       "column Patient \"Patient\" width=30\n"
                       "column Note \"Note\" width=7\n"
                       "column Amount \"Amount\" format=money total\n"
                       "column Qty \"Qty\" format=number total\n"
                       "column Patient \"Seen\" count\n"
                       "footer \"Checked by\"\n")
            .arg(QString::fromUtf8(c.kind), QString::fromUtf8(c.orderBy), QString::fromUtf8(c.groups)),
        QStringLiteral("Streamed.rpt")));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QStringLiteral("HOST"), QStringLiteral("CLINICAL_AREA"), QStringLiteral("USER"), QString(), conn);
    report->Refresh();  // reads the first rows now, whatever was set for the next report
    return report;
  }
};

TEST_F(StreamingTest, PageOneBeforeTheLastRowAndInTheEndWhatReadingEveryRowGives) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto whole = open(c, kAll);
    const auto all = whole->Layout();
    ASSERT_TRUE(all->AllRead());
    const QStringList expected = outline(*all);
    const int pages = all->PageCount();
    ASSERT_GT(pages, 20);

    for (int slice : {25, 700}) {
      SCOPED_TRACE(slice);
      const auto doc = open(c, kFirstRows)->Layout();
      ASSERT_FALSE(doc->AllRead());
      doc->PreviewImage(0, 48);
      EXPECT_FALSE(doc->AllRead());
      EXPECT_EQ(doc->Restarts(), 0);
      while (!doc->LayOutMore(slice)) {
      }
      EXPECT_EQ(doc->Restarts(), c.restarts);
      EXPECT_EQ(outline(*doc), expected);
      for (int p = 0; p < pages; ++p) ASSERT_EQ(doc->PageImage(p, 36), all->PageImage(p, 36)) << "page " << p + 1;
    }
  }
}

// Far more rows than the spool keeps as values, by day, the outer groups taking turns: the group
// that waited is laid out once every row is read, its captions and sums read back from where the
// spool wrote its rows, in memory or in a temporary file.
TEST_F(StreamingTest, AGroupThatWaitedIsReadBackAsItsRowsWereRead) {
  insertPatients(12000, [](int i, reporttest::Row& r) {
    r.amount = 0.5 * (i % 89) + 1;
    r.qty = i % 7;
  });
  const Case c{"two kinds taking turns", kTwoKinds, kTwoLevels, "ExamDate, Patient", 0};
  const auto whole = open(c, kAll)->Layout();
  const QStringList expected = outline(*whole);
  const int pages = whole->PageCount();
  for (qint64 inMemory : {qint64(-1), qint64(0)}) {
    SCOPED_TRACE(inMemory < 0 ? "rows kept in memory" : "rows in a temporary file");
    Document::SetSpoolInMemory(inMemory);
    const auto doc = open(c, kFirstRows)->Layout();
    ASSERT_FALSE(doc->AllRead());
    ASSERT_EQ(doc->PageCount(), pages);
    EXPECT_EQ(doc->Restarts(), 0);
    // the last page first, as the viewer's last-page button asks for it: the grand total
    EXPECT_EQ(doc->PageTexts(pages - 1), whole->PageTexts(pages - 1));
    EXPECT_EQ(outline(*doc), expected);
  }
}

TEST_F(StreamingTest, PrintingAndExportingWhileReadingGiveTheWholeReport) {
  const QString pdf = outPath(QStringLiteral("out.pdf"));
  const QString xls = outPath(QStringLiteral("out.xls"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto all = open(c, kAll)->Layout();
    const int pages = all->PageCount();
    const QByteArray sheet = reports::XlsWorkbook(QStringLiteral("Streamed"), all->SheetRows(), all->SheetColumnWidths());

    auto report = open(c, kFirstRows);
    report->document().PreviewImage(0, 48);
    ASSERT_FALSE(report->document().AllRead());
    report->ExportOptions().FormatType = reports::crEFTExcel;
    report->ExportOptions().DestinationType = reports::crEDTDiskFile;
    report->ExportOptions().DiskFileName = xls;
    report->Export(false);
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), sheet);

    report = open(c, kFirstRows);
    report->document().PreviewImage(0, 48);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    report->Print(printer);
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(int(QString::fromLatin1(p.readAll()).count(page)), pages);
    EXPECT_EQ(report->document().PageImage(pages - 1, 36), all->PageImage(pages - 1, 36));  // the grand total
  }
}

TEST_F(StreamingTest, ViewerFillsTheTreeAsRowsAreReadAndEndsOnTheWholeReport) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto whole = open(c, kAll);
    const auto all = whole->Layout();
    all->PageCount();

    const auto report = open(c, kFirstRows);
    ReportView view;
    reporttest::ShowWithGroupTree(view, report);
    const auto doc = report->Layout();
    ASSERT_FALSE(doc->AllRead());
    auto* tree = view.findChild<QTreeWidget*>(QStringLiteral("grpTree"));
    ASSERT_TRUE(tree);
    // Only the groups of the rows read: the first station's.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* picked = tree->topLevelItem(0);
    tree->setCurrentItem(picked);
    emit tree->itemClicked(picked, 0);
    EXPECT_EQ(view.CurrentPage(), 1);

    // The viewer reads no further on its own; the last page reads and lays out the rest.
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    ASSERT_FALSE(doc->AllRead());
    view.ShowLastPage();
    view.ShowFirstPage();
    ASSERT_TRUE(doc->IsComplete());
    EXPECT_EQ(view.PageImage().convertToFormat(QImage::Format_RGB32), all->PageImage(0, 96));
    EXPECT_EQ(treeListing(tree), [&] {
      ReportView other;
      other.setReportSource(whole);
      other.ViewReport();
      return treeListing(other.findChild<QTreeWidget*>(QStringLiteral("grpTree")));
    }());
    // The tree grew under the user's choice; made afresh after a sort, it starts over.
    if (!c.restarts) {
      EXPECT_EQ(tree->currentItem(), picked);
    }
  }
}

}  // namespace
