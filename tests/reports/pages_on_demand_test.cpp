// A long report keeps neither its rows nor its pages' lines: a page is made again when it is shown,
// printed or saved. Whatever order the pages are asked for in, each is the page the layout found,
// and the pages one after the other are every row with its group headers, footers and totals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <map>

#include "platform/clock.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/view.h"
#include "reports/report_fixture.h"

namespace {

using reports::Document;
using reports::Report;
using reports::ReportView;

constexpr int kPatients = 4000;
const char* const kStations[] = {"ICU", "WARD 3", "ER"};
const char* const kDays[] = {"03/03/2024", "03/04/2024", "03/05/2024", "03/06/2024"};

double amountOf(int i) { return 0.25 * (i % 97) + 3; }
int qtyOf(int i) { return i % 5; }

QString money(double v) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', 2); }
QString number(long long v) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(v); }

struct Sums {
  double amount = 0;
  long long qty = 0;
  int seen = 0;
  void add(int i) {
    amount += amountOf(i);
    qty += qtyOf(i);
    ++seen;
  }
  QString line(const QString& caption) const {
    return QStringList{caption, QString(), money(amount), number(qty), number(seen)}.join(QLatin1Char('\t'));
  }
};

// The report as its rows make it, worked out here from the rows inserted: stations and days in
// order, each patient's line, the footers' sums and counts, the grand total and the closing text.
QStringList expectedLines() {
  std::map<QString, std::map<QString, std::vector<int>>> rows;  // station, day (sorts as the date), patients
  for (int i = 0; i < kPatients; ++i) rows[QString::fromLatin1(kStations[i % 3])][QString::fromLatin1(kDays[i % 4])].push_back(i);
  QStringList out;
  Sums grand;
  for (const auto& [station, days] : rows) {
    out << QStringLiteral("Station: ") + station;
    Sums stationSums;
    for (const auto& [day, patients] : days) {
      out << day;
      Sums daySums;
      for (int i : patients) {
        const QString patient = QStringLiteral("PATIENT %1").arg(i, 4, 10, QLatin1Char('0'));
        out << QStringList{patient, money(amountOf(i)), number(qtyOf(i)), patient}.join(QLatin1Char('\t'));
        daySums.add(i);
        stationSums.add(i);
        grand.add(i);
      }
      out << daySums.line(QStringLiteral("Day total"));
    }
    out << stationSums.line(QStringLiteral("Total for ") + station);
  }
  out << grand.line(QStringLiteral("Grand Total")) << QString() << QStringLiteral("Checked by");
  return out;
}

class PagesOnDemandTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));
    insertPatients(kPatients, [](int i, reporttest::Row& r) {
      r.amount = amountOf(i);
      r.qty = qtyOf(i);
    });
  }
  void TearDown() override {
    Report::SetRowsReadFirst(4000);
    Document::SetSpoolInMemory(-1);
    ReportView::SetProgressAfter(1000);
    reports::SetPrinterChooser(nullptr);
    ReportTest::TearDown();
  }
  std::shared_ptr<Report> open(int firstRows = 100) {
    Report::SetRowsReadFirst(firstRows);
    auto report = Report::FromDefinition(reports::ParseDefinition(
        QStringLiteral("title \"On demand\"\n"
                       "data SELECT Station, Patient, ExamDate, Amount, Qty FROM Clinical_Area..tbReportTest "
                       "ORDER BY Station, ExamDate, Patient\n"
                       "group Station \"Station: {Station}\" footer=\"Total for {Station}\"\n"
                       "group ExamDate \"{ExamDate:date}\" footer=\"Day total\"\n"
                       "column Patient \"Patient\" width=30\n"
                       "column Amount \"Amount\" format=money total\n"
                       "column Qty \"Qty\" format=number total\n"
                       "column Patient \"Seen\" count\n"
                       "footer \"Checked by\"\n"),
        QStringLiteral("OnDemand.rpt")));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QStringLiteral("HOST"), QStringLiteral("CLINICAL_AREA"), QStringLiteral("USER"), QString(), conn);
    report->Refresh();
    return report;
  }
};

TEST_F(PagesOnDemandTest, PagesInAnyOrderAreThePagesInOrderAndTogetherTheWholeReport) {
  const QStringList expected = expectedLines();
  struct Case {
    const char* what;
    qint64 inMemory;  // the spool's bytes before it goes to a file
  };
  for (const Case& c : {Case{"rows kept in memory", -1}, Case{"rows in a temporary file", 0}}) {
    SCOPED_TRACE(c.what);
    Document::SetSpoolInMemory(c.inMemory);
    // In order, one after the other: what printing does.
    const auto inOrder = open()->Layout();
    const int pages = inOrder->PageCount();
    ASSERT_GT(pages, 64);  // pages made again from more than one kept state
    std::vector<QStringList> texts;
    QStringList all;
    for (int p = 0; p < pages; ++p) {
      texts.push_back(inOrder->PageTexts(p));
      ASSERT_FALSE(texts.back().isEmpty()) << "page " << p + 1;
      all += texts.back();
    }
    EXPECT_EQ(all, expected);
    EXPECT_EQ(texts.back().mid(texts.back().size() - 3), expected.mid(expected.size() - 3));  // the grand total on the last page

    // Another document, the last page first as the viewer's last-page button asks, then back and
    // about: each page as the layout found it.
    const auto doc = open()->Layout();
    const int middle = pages / 2;
    for (int p : {pages - 1, middle, 0, middle + 1, 33, 31, 32, pages - 2, 1}) {
      ASSERT_TRUE(doc->HasPage(p));
      EXPECT_EQ(doc->PageTexts(p), texts[size_t(p)]) << "page " << p + 1;
      EXPECT_LE(doc->PagesKept(), 4);
    }
    EXPECT_EQ(doc->PageCount(), pages);
    for (int p : {0, middle, pages - 1}) EXPECT_EQ(doc->PageImage(p, 36), inOrder->PageImage(p, 36)) << "page " << p + 1;
  }
}

TEST_F(PagesOnDemandTest, PagingPrintingAndSavingEveryPageKeepsAFewPages) {
  const auto report = open();
  ReportView view;
  reporttest::ShowWithGroupTree(view, report);
  const auto doc = report->Layout();
  const int pages = view.PageCount();
  for (int p = 1; p < pages; ++p) view.ShowNextPage();
  EXPECT_EQ(view.CurrentPage(), pages);
  EXPECT_LE(doc->PagesKept(), 4);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(outPath(QStringLiteral("printed.pdf")));
  int told = 0;
  EXPECT_TRUE(report->Print(printer, [&](int page, int count) {
    EXPECT_EQ(page, told++);
    EXPECT_EQ(count, pages);
    return doc->PagesKept() <= 4;
  }));
  EXPECT_EQ(told, pages);
  EXPECT_TRUE(report->SavePdf(outPath(QStringLiteral("saved.pdf"))));
  EXPECT_LE(doc->PagesKept(), 4);
}

TEST_F(PagesOnDemandTest, ProgressShowsAndCancelStopsAtThePagesLaidOut) {
  const auto report = open(40);
  ReportView view;
  reporttest::ShowWithGroupTree(view, report);
  const auto doc = report->Layout();
  ReportView::SetProgressAfter(0);
  bool seen = false;
  std::function<void()> cancel = [&] {
    if (auto* dialog = view.findChild<QProgressDialog*>(QStringLiteral("dlgReportProgress")); dialog && dialog->isVisible()) {
      seen = dialog->labelText().startsWith(QStringLiteral("Laying out page "));
      dialog->cancel();
      return;
    }
    QTimer::singleShot(0, &view, cancel);
  };
  QTimer::singleShot(0, &view, cancel);
  view.ShowLastPage();
  EXPECT_TRUE(seen);
  ASSERT_FALSE(doc->IsComplete());
  EXPECT_EQ(view.CurrentPage(), doc->PagesLaidOut());
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("of %1+").arg(doc->PagesLaidOut()));

  ReportView::SetProgressAfter(1000);
  view.ShowLastPage();
  ASSERT_TRUE(doc->IsComplete());
  EXPECT_EQ(view.CurrentPage(), doc->PageCount());
  EXPECT_EQ(doc->PageTexts(doc->PageCount() - 1).last(), QStringLiteral("Checked by"));

  // Stopped while saving: no file is left.
  const QString pdf = outPath(QStringLiteral("stopped.pdf"));
  EXPECT_FALSE(report->SavePdf(pdf, [](int page, int) { return page < 3; }));
  EXPECT_FALSE(QFile::exists(pdf));
}

// More rows than the spool keeps as values: the pages made again read the rest back from where the
// spool wrote them, as they were read, in memory or in a temporary file.
TEST_F(PagesOnDemandTest, RowsReadBackFromTheSpoolAreTheRowsRead) {
  insertPatients(2 * kPatients, [](int i, reporttest::Row& r) {
    r.amount = amountOf(i);
    r.qty = qtyOf(i);
  });
  QStringList expected;
  for (db::Recordset rs = conn->Execute("SELECT Patient FROM Clinical_Area..tbReportTest ORDER BY Station, ExamDate, Patient"); !rs.Eof();
       rs.MoveNext())
    expected << rs.Fields(0).Value().toString();
  for (qint64 inMemory : {qint64(-1), qint64(0)}) {
    SCOPED_TRACE(inMemory < 0 ? "rows kept in memory" : "rows in a temporary file");
    Document::SetSpoolInMemory(inMemory);
    const auto doc = open()->Layout();
    const int pages = doc->PageCount();
    QStringList seen;
    for (int p = 0; p < pages; ++p)
      for (const QString& line : doc->PageTexts(p))
        if (line.startsWith(QLatin1String("PATIENT "))) seen << line.section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(doc->PageTexts(pages - 1).mid(doc->PageTexts(pages - 1).size() - 3, 1).value(0).section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("Grand Total"));
  }
}

// Rows that cannot be written out stop the report with why, not with pages missing their rows.
TEST_F(PagesOnDemandTest, RowsThatCannotBeKeptStopTheReportWithWhy) {
  insertPatients(2 * kPatients);
  Document::SetSpoolInMemory(0);
  const QByteArray tmp = qgetenv("TMPDIR");
  // a file where the folder should be: refused even to the superuser
  const QString notAFolder = outPath(QStringLiteral("not a folder"));
  QFile(notAFolder).open(QIODevice::WriteOnly);
  qputenv("TMPDIR", notAFolder.toUtf8());
  const auto report = open();
  try {
    const auto doc = report->Layout();
    doc->PageTexts(doc->PageCount() - 1);
    doc->PageTexts(0);
    ADD_FAILURE() << "the pages were made without their rows";
  } catch (const reports::ReportError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Report OnDemand.rpt: its rows cannot be kept in a temporary file")))
        << e.what();
  }
  if (tmp.isNull()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", tmp);
}

}  // namespace
