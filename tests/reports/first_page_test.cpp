// A report's first page on screen before the rest are laid out, its group tree whole at once, and
// everything that needs every page getting all of them, however far the layout has got.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/clock.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/view.h"
#include "platform/reports/xls.h"
#include "platform/ui/script.h"
#include "reports/report_fixture.h"

namespace {

using reports::Document;
using reports::Report;
using reports::ReportView;

int pdfPageCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  return int(QString::fromLatin1(f.readAll()).count(page));
}

QImage shown(const ReportView& view) { return view.PageImage().convertToFormat(QImage::Format_RGB32); }

// The group tree read top to bottom, a group before its children (the order GroupPage numbers
// them): each entry's caption marked with its depth, and its page.
struct Entries {
  QStringList captions;
  std::vector<int> pages;
};
Entries entries(const std::vector<reports::GroupNode>& tree) {
  Entries out;
  const std::function<void(const std::vector<reports::GroupNode>&, int)> walk = [&](const auto& nodes, int depth) {
    for (const reports::GroupNode& n : nodes) {
      out.captions << QString(depth, QLatin1Char('>')) + n.caption;
      out.pages.push_back(n.page);
      walk(n.children, depth + 1);
    }
  };
  walk(tree, 0);
  return out;
}

// What the layout decided, page by page: the group tree and the spreadsheet's lines.
QStringList outline(const Document& doc) {
  QStringList out{QStringLiteral("pages %1").arg(doc.PageCount())};
  const Entries tree = entries(doc.GroupTree());
  for (int i = 0; i < tree.captions.size(); ++i) out << QStringLiteral("%1 @%2").arg(tree.captions[i]).arg(tree.pages[size_t(i)]);
  for (const reports::SheetRow& row : doc.SheetRows()) {
    QStringList cells;
    for (const reports::SheetCell& c : row) cells << c.value.toString() + QLatin1Char('/') + QString::number(c.style);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// Two levels of groups of uneven sizes, so that their headers and footers meet page ends in many ways.
struct Uneven {
  reports::Definition def = reports::ParseDefinition(QStringLiteral(
      "title \"Sliced\"\n"
      "data SELECT Station, Day, Patient, Amount FROM Clinical_Area..tbX\n"
      "text \"A taller first page\"\n"
      "group Station \"Station: {Station}\" footer=\"Total for {Station}\"\n"
      "group Day \"Day {Day}\" footer=\"Day total\"\n"
      "column Patient \"Patient\" width=30\n"
      "column Amount \"Amount\" format=money total\n"
      "column Patient \"Seen\" count\n"
      "footer \"Checked by\"\n"
      "footer \"Noted by\"\n"),
      QStringLiteral("Sliced.rpt"));
  db::Recordset data = [] {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 420; ++i)
      rows.push_back({QStringLiteral("S%1").arg(i * i % 7), i % 3, QStringLiteral("P %1").arg(i), 0.25 * i});
    return db::Recordset::FromRows({"Station", "Day", "Patient", "Amount"}, rows);
  }();
  QPageLayout page{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point};

  Uneven() { clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30))); }  // one "Printed" time on every page
  std::unique_ptr<Document> document() const {
    const reports::NameLookup names = [](const QString&) -> std::optional<QVariant> { return QStringLiteral("x"); };
    return std::make_unique<Document>(def, data, names, page);
  }
};

TEST(ReportLayout, SlicesLayOutWhatOnePassDoes) {
  const Uneven uneven;
  const auto once = uneven.document();
  const QStringList expected = outline(*once);
  ASSERT_GT(once->PageCount(), 8);
  for (int slice : {1, 2, 7, 64}) {
    SCOPED_TRACE(slice);
    const auto doc = uneven.document();
    while (!doc->LayOutMore(slice)) ASSERT_LT(doc->PagesLaidOut(), once->PageCount());
    EXPECT_EQ(outline(*doc), expected);
    for (int p = 0; p < once->PageCount(); ++p) ASSERT_EQ(doc->PageImage(p, 36), once->PageImage(p, 36)) << "page " << p + 1;
  }
}

TEST(ReportLayout, TheGroupsAreKnownAtOnceAndEachGetsThePageAFullLayoutGives) {
  const Uneven uneven;
  const auto once = uneven.document();
  once->PageCount();
  const Entries expected = entries(once->GroupTree());
  ASSERT_GT(expected.captions.size(), 12);
  ASSERT_GT(expected.pages.back(), 5);

  const Entries before = entries(uneven.document()->GroupTree());
  EXPECT_EQ(before.captions, expected.captions);
  EXPECT_EQ(before.pages, std::vector<int>(expected.pages.size(), -1));
  for (int g = 0; g < expected.captions.size(); ++g) {
    SCOPED_TRACE(expected.captions[g].toStdString());
    const auto doc = uneven.document();
    EXPECT_EQ(doc->GroupPage(g), expected.pages[size_t(g)]);
    EXPECT_FALSE(doc->IsComplete());
  }
}

class FirstPageTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));  // one "Printed" time on every page
    insertPatients(1500);
  }
  void TearDown() override {
    reports::SetPrinterChooser(nullptr);
    ReportTest::TearDown();
  }
  std::shared_ptr<Report> listing() { return open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")}); }
  // The same rows by station and, inside each, by day.
  std::shared_ptr<Report> byDay() {
    auto report = Report::FromDefinition(reports::ParseDefinition(QStringLiteral(
        "title \"By Day\"\n"
        "data SELECT Station, Patient, ExamDate, Amount FROM Clinical_Area..tbReportTest\n"
        "group Station \"Station: {Station}\" footer=\"Total for {Station}\"\n"
        "group ExamDate \"{ExamDate:date}\" footer=\"Day total\"\n"
        "column Patient \"Patient\" width=30\n"
        "column Amount \"Amount\" format=money total\n"),
        QStringLiteral("ByDay.rpt")));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QStringLiteral("HOST"), QStringLiteral("CLINICAL_AREA"), QStringLiteral("USER"), QString(), conn);
    return report;
  }
  // Starts `view` on `report` at 96 dpi; page 1 is on show and the rest are still to be laid out.
  static void start(ReportView& view, const std::shared_ptr<Report>& report) {
    view.setReportSource(report);
    view.setDisplayGroupTree(false);
    view.Zoom(100);
    view.ViewReport();
    ASSERT_EQ(view.CurrentPage(), 1);
    ASSERT_FALSE(report->Layout()->IsComplete());
  }
};

// At "Page Width" the page fills the room it has in the window: the window's first showing and the
// group tree shown or hidden give the page's area its size after the viewer has been given its own.
TEST_F(FirstPageTest, PageWidthFillsTheRoomThePageIsShownIn) {
  ReportView view;
  view.resize(1000, 720);
  view.setReportSource(listing());
  view.setDisplayGroupTree(true);
  view.ViewReport();  // as a report window opens it: fitted to the width
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QWidget* room = view.findChild<QScrollArea*>(QStringLiteral("pageArea"))->viewport();
  const auto fits = [&] {
    const int width = view.PageImage().width();
    return std::abs(width - (room->width() - 24)) <= 2;
  };
  EXPECT_TRUE(fits()) << view.PageImage().width() << " in " << room->width();
  view.setDisplayGroupTree(false);
  QApplication::processEvents();
  EXPECT_TRUE(fits()) << view.PageImage().width() << " in " << room->width();
}

TEST_F(FirstPageTest, ViewerShowsPageOneThenTheCount) {
  const auto whole = listing();
  const int pages = whole->document().PageCount();
  ASSERT_GT(pages, 20);
  const QImage printed = whole->document().PageImage(0, 96);

  const auto report = listing();
  ReportView view;
  start(view, report);
  auto* count = view.findChild<QLabel*>(QStringLiteral("lblPageCount"));
  ASSERT_TRUE(count);
  const QRegularExpressionMatch soFar = QRegularExpression(QStringLiteral("^of (\\d+)\\+$")).match(count->text());
  ASSERT_TRUE(soFar.hasMatch()) << count->text().toStdString();
  EXPECT_LT(soFar.captured(1).toInt(), pages);
  EXPECT_NE(shown(view), printed);  // the footer has no "of M" yet

  // The last page lays out the rest: the count, and page 1's footer with it.
  view.ShowLastPage();
  view.ShowFirstPage();
  EXPECT_EQ(count->text(), QStringLiteral("of %1").arg(pages));
  EXPECT_EQ(view.PageCount(), pages);
  EXPECT_EQ(shown(view), printed);
  EXPECT_EQ(view.findChild<QTreeWidget*>(QStringLiteral("grpTree"))->topLevelItemCount(), 3);
}

// An idle viewer lays out nothing more: each page turned lays out about one page, and the count
// says what is known so far.
TEST_F(FirstPageTest, ViewerLaysOutOnlyThePagesShown) {
  const int pages = listing()->document().PageCount();
  ASSERT_GT(pages, 20);
  const auto report = listing();
  ReportView view;
  start(view, report);
  const auto doc = report->Layout();
  auto* count = view.findChild<QLabel*>(QStringLiteral("lblPageCount"));
  const int first = doc->PagesLaidOut();
  EXPECT_LE(first, 2);
  for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(doc->PagesLaidOut(), first);
  EXPECT_EQ(count->text(), QStringLiteral("of %1+").arg(first));
  for (int page = 2; page <= 6; ++page) {
    SCOPED_TRACE(page);
    view.ShowNextPage();
    EXPECT_EQ(view.CurrentPage(), page);
    EXPECT_LE(doc->PagesLaidOut(), page + 1);
    EXPECT_EQ(count->text(), QStringLiteral("of %1+").arg(doc->PagesLaidOut()));
  }
  EXPECT_FALSE(doc->IsComplete());
  view.findChild<QLineEdit*>(QStringLiteral("txtPage"))->setText(QStringLiteral("15"));
  emit view.findChild<QLineEdit*>(QStringLiteral("txtPage"))->returnPressed();
  EXPECT_EQ(view.CurrentPage(), 15);
  EXPECT_LE(doc->PagesLaidOut(), 16);
  EXPECT_FALSE(doc->IsComplete());
}

TEST_F(FirstPageTest, GroupTreeInSightListsEveryGroupAtOnceAndAPickedOneShowsItsPage) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<Report>()> open;
  };
  const Case cases[] = {{"one level", [&] { return listing(); }}, {"two levels", [&] { return byDay(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = c.open();
    whole->document().PageCount();
    const Entries expected = entries(whole->document().GroupTree());

    const auto report = c.open();
    ReportView view;
    reporttest::ShowWithGroupTree(view, report);
    const auto doc = report->Layout();
    ASSERT_FALSE(doc->IsComplete());
    EXPECT_EQ(view.CurrentPage(), 1);
    EXPECT_FALSE(view.PageImage().isNull());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("lblPageCount"))->text().endsWith(QLatin1Char('+')));

    auto* tree = view.findChild<QTreeWidget*>(QStringLiteral("grpTree"));
    ASSERT_TRUE(tree);
    std::vector<QTreeWidgetItem*> items;
    QStringList listed;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      items.push_back(*it);
      int depth = 0;
      for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
      listed << QString(depth, QLatin1Char('>')) + (*it)->text(0);
    }
    ASSERT_EQ(listed, expected.captions);

    // Groups the layout has not reached: one in the middle, then the last.
    for (const size_t g : {items.size() / 2, items.size() - 1}) {
      SCOPED_TRACE(listed[int(g)].toStdString());
      ASSERT_GE(int(g), doc->GroupsLaidOut());
      ASSERT_GT(expected.pages[g], 1);
      tree->setCurrentItem(items[g]);
      emit tree->itemClicked(items[g], 0);
      EXPECT_EQ(view.CurrentPage(), expected.pages[g] + 1);
      EXPECT_EQ(items[g]->data(0, Qt::UserRole), expected.pages[g]);
    }

    // The last page lays out the rest: every entry gets its page, and the tree, being the same
    // one, keeps the user's place in it.
    const int picked = view.CurrentPage();
    view.ShowLastPage();
    view.ShowPage(picked);
    ASSERT_TRUE(doc->IsComplete());
    ASSERT_EQ(tree->currentItem(), items.back());
    std::vector<int> pages;
    for (QTreeWidgetItem* item : items) pages.push_back(item->data(0, Qt::UserRole).toInt());
    EXPECT_EQ(pages, expected.pages);
    EXPECT_EQ(view.CurrentPage(), expected.pages.back() + 1);
  }
}

TEST_F(FirstPageTest, WhatNeedsEveryPageGetsThemAllWhileTheLayoutRuns) {
  const auto whole = listing();
  const Document& all = whole->document();
  const int pages = all.PageCount();
  const QString pdf = outPath(QStringLiteral("out.pdf"));
  const QString xls = outPath(QStringLiteral("out.xls"));
  int printerPages = 0;
  reports::SetPrinterChooser([&](QPrinter& printer, QWidget*) {
    printerPages = printer.toPage();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });

  struct Case {
    const char* what;
    std::function<void(ReportView&, Report&)> act;
    std::function<void(const ReportView&)> check;
  };
  const Case cases[] = {
      {"last page", [](ReportView& v, Report&) { v.ShowLastPage(); },
       [&](const ReportView& v) {
         EXPECT_EQ(v.CurrentPage(), pages);
         EXPECT_EQ(v.findChild<QLabel*>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("of %1").arg(pages));
         EXPECT_EQ(shown(v), all.PageImage(pages - 1, 96));  // its "of M" and the grand total
       }},
      {"print", [](ReportView& v, Report&) { EXPECT_TRUE(v.PrintReport()); },
       [&](const ReportView&) {
         EXPECT_EQ(printerPages, pages);
         EXPECT_EQ(pdfPageCount(pdf), pages);
       }},
      {"pdf",
       [&](ReportView& v, Report&) {
         ui::script().expectSaveFile(pdf, QStringLiteral("PDF Files (*.pdf)|*.pdf"));
         EXPECT_TRUE(v.ExportPdf());
       },
       [&](const ReportView&) { EXPECT_EQ(pdfPageCount(pdf), pages); }},
      {"spreadsheet",
       [&](ReportView&, Report& r) {
         r.ExportOptions().FormatType = reports::crEFTExcel;
         r.ExportOptions().DestinationType = reports::crEDTDiskFile;
         r.ExportOptions().DiskFileName = xls;
         r.Export(false);
       },
       [&](const ReportView&) {
         QFile f(xls);
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         EXPECT_EQ(f.readAll(), reports::XlsWorkbook(QStringLiteral("TestListing"), all.SheetRows(), all.SheetColumnWidths()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(pdf);
    const auto report = listing();
    ReportView view;
    start(view, report);
    c.act(view, *report);
    c.check(view);
  }
}

}  // namespace
