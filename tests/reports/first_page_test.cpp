// A report's first page on screen before the rest are laid out, and everything that needs every
// page getting all of them, however far the layout has got.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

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

// What the layout decided, page by page: the group tree and the spreadsheet's lines.
QStringList outline(const Document& doc) {
  QStringList out{QStringLiteral("pages %1").arg(doc.PageCount())};
  const std::function<void(const std::vector<reports::GroupNode>&, int)> tree = [&](const auto& nodes, int depth) {
    for (const reports::GroupNode& n : nodes) {
      out << QStringLiteral("%1%2 @%3").arg(QString(depth, QLatin1Char('>')), n.caption).arg(n.page);
      tree(n.children, depth + 1);
    }
  };
  tree(doc.GroupTree(), 0);
  for (const reports::SheetRow& row : doc.SheetRows()) {
    QStringList cells;
    for (const reports::SheetCell& c : row) cells << c.value.toString() + QLatin1Char('/') + QString::number(c.style);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

TEST(ReportLayout, SlicesLayOutWhatOnePassDoes) {
  clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));
  const reports::Definition def = reports::ParseDefinition(QStringLiteral(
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
  // Groups of uneven sizes, so that their headers and footers meet page ends in many ways.
  std::vector<std::vector<QVariant>> rows;
  for (int i = 0; i < 420; ++i)
    rows.push_back({QStringLiteral("S%1").arg(i * i % 7), i % 3, QStringLiteral("P %1").arg(i), 0.25 * i});
  const db::Recordset data = db::Recordset::FromRows({"Station", "Day", "Patient", "Amount"}, rows);
  const reports::NameLookup names = [](const QString&) -> std::optional<QVariant> { return QStringLiteral("x"); };
  const QPageLayout page(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);

  const Document once(def, data, names, page);
  const QStringList expected = outline(once);
  ASSERT_GT(once.PageCount(), 8);
  for (int slice : {1, 2, 7, 64}) {
    SCOPED_TRACE(slice);
    const Document doc(def, data, names, page);
    while (!doc.LayOutMore(slice)) ASSERT_LT(doc.PagesLaidOut(), once.PageCount());
    EXPECT_EQ(outline(doc), expected);
    for (int p = 0; p < once.PageCount(); ++p) ASSERT_EQ(doc.PageImage(p, 36), once.PageImage(p, 36)) << "page " << p + 1;
  }
}

class FirstPageTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));  // one "Printed" time on every page
    std::vector<QByteArray> patients;
    for (int i = 0; i < 1500; ++i) patients.push_back(QStringLiteral("PATIENT %1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    std::vector<reporttest::Row> rows;
    const char* stations[] = {"ICU", "WARD 3", "ER"};
    for (int i = 0; i < 1500; ++i) rows.push_back({stations[i % 3], patients[size_t(i)].constData(), "3/3/2024", 10.25, 1});
    conn->BeginTrans();
    insert(rows);
    conn->CommitTrans();
  }
  void TearDown() override {
    reports::SetPrinterChooser(nullptr);
    ReportTest::TearDown();
  }
  std::shared_ptr<Report> listing() { return open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")}); }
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

  ASSERT_TRUE(QTest::qWaitFor([&] { return report->Layout()->IsComplete(); }));
  EXPECT_EQ(count->text(), QStringLiteral("of %1").arg(pages));
  EXPECT_EQ(view.PageCount(), pages);
  EXPECT_EQ(shown(view), printed);
  EXPECT_EQ(view.findChild<QTreeWidget*>(QStringLiteral("grpTree"))->topLevelItemCount(), 3);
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
