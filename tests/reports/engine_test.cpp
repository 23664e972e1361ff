/*
 * Exercises the report engine from the text of a definition to its finished output. The parser and
 * the text expander are called directly with literal input, while the tests that run reports put
 * rows into a table, open a fixture .rpt with parameter values and look at the document built from
 * them. That document supplies the page count, the group tree, the detail texts and the
 * spreadsheet lines, and exported or printed files are read back and compared with the same data.
 * Expected failures go through errorOf, which turns a thrown ReportError into its message so that
 * a test can look for the telling words in it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include "platform/clock.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/reports/xls.h"
#include "reports/report_fixture.h"
#include "support/xls_reader.h"

namespace {

using reports::ReportError;
using reporttest::ReportTest;

// Only ReportError is caught, so an exception of another type still fails the test that called.
// When nothing is thrown the result is a fixed text that holds none of the words looked for, so a
// missing error fails the check too.
QString errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ReportError& e) {
    return e.message;
  }
  return QStringLiteral("(no error)");
}

// --- the definition format ---

TEST(ReportDefinition, ReadsEveryDirective) {
  const reports::Definition d = reports::ParseDefinition(QStringLiteral(
      "# a comment\n"
      "title \"Census \"\"A\"\"\"\n"
      "subtitle \"From {DateFrom}\"\n"
      "page legal landscape\n"
      "parameter DateFrom\n"
      "data SELECT a, b\n"
      "       FROM Clinical_Area..tbX\n"
      "lookup Patient SELECT Name FROM PATIENT_DATA..tbPatient\n"
      "text \"Patient: {Patient.Name}\" bold\n"
      "column a \"A\" width=5 format=money total\n"
      "column b \"B\" align=center count\n"
      "group a \"Group {a}\" footer=\"Sum {a}\"\n"
      "grandtotal \"All\"\n"
      "footer \"Signed\" align=right\n"),
      QStringLiteral("X.rpt"));
  // Inside a quoted text a doubled quote stands for one, so "Census ""A""" is read as Census "A".
  EXPECT_EQ(d.title, QStringLiteral("Census \"A\""));
  ASSERT_EQ(d.subtitles.size(), 1u);
  // The subtitle names no align, so this is its default.
  EXPECT_EQ(d.subtitles[0].align, reports::Align::Center);
  EXPECT_EQ(d.paper, QPageSize::Legal);
  EXPECT_EQ(d.orientation, QPageLayout::Landscape);
  EXPECT_EQ(d.parameters, QStringList{QStringLiteral("DateFrom")});
  // The indented second line continues the data directive. Its line break and its leading spaces
  // are kept in the statement.
  EXPECT_EQ(d.data, QStringLiteral("SELECT a, b\n       FROM Clinical_Area..tbX"));
  ASSERT_EQ(d.lookups.size(), 1u);
  EXPECT_EQ(d.lookups[0].name, QStringLiteral("Patient"));
  ASSERT_EQ(d.columns.size(), 2u);
  EXPECT_EQ(d.columns[0].format, reports::Format::Money);
  EXPECT_EQ(d.columns[0].align, reports::Align::Right);  // money lines up on the right unless told
  EXPECT_TRUE(d.columns[0].total);
  EXPECT_TRUE(d.columns[1].count);
  EXPECT_EQ(d.columns[1].align, reports::Align::Center);
  ASSERT_EQ(d.groups.size(), 1u);
  // Captions are stored with their placeholders still in them; parsing does not look up {a}.
  EXPECT_EQ(d.groups[0].footerCaption, QStringLiteral("Sum {a}"));
  EXPECT_EQ(d.grandTotalCaption, QStringLiteral("All"));
  ASSERT_EQ(d.headerTexts.size(), 1u);
  EXPECT_TRUE(d.headerTexts[0].bold);
  ASSERT_EQ(d.footerTexts.size(), 1u);
  EXPECT_EQ(d.footerTexts[0].align, reports::Align::Right);
}

// Mistakes tied to one directive are expected with its line number. Those about the definition as
// a whole, such as columns without a data statement, are expected by their wording alone. The
// third case shows that parameter names clash regardless of case, and that the second declaration
// is the one blamed.
TEST(ReportDefinition, NamesTheLineOfAMistake) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"title \"A\"\nbogus 1\n", "line 2: unknown directive \"bogus\""},
      {"title \"A\n", "line 1: a quoted text has no closing quote"},
      {"parameter A\nparameter a\n", "line 2: the parameter a is declared twice"},
      {"data SELECT 1 FROM Clinical_Area..t\ncolumn x format=weird\n", "line 2: unknown format \"weird\""},
      {"column x \"X\"\n", "columns and groups need a data statement"},
      {"data SELECT x FROM Clinical_Area..t\n", "the data statement has no columns"},
      {"serverdata SELECT x FROM Clinical_Area..t\ncolumn x\n", "a server data statement needs the data statement"},
      {"data SELECT x FROM Clinical_Area..t\nserverdata SELECT x FROM Clinical_Area..t\nserverdata SELECT x FROM Clinical_Area..u\n",
       "line 3: a report has one server data statement"},
      {"  continued\n", "line 1: a continuation line comes before any directive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString error = errorOf([&] { reports::ParseDefinition(QString::fromUtf8(c.text), QStringLiteral("Bad.rpt")); });
    // The message must hold both the complaint and the file's name, which ParseDefinition knows
    // only from its second argument.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Bad.rpt"))) << error.toStdString();
  }
}

TEST(ReportDefinition, FindsFilesIgnoringCase) {
  const QString dir = reporttest::FixtureReports();
  const QString exact = reports::ResolveReportPath(dir + QStringLiteral("/TestListing.rpt"));
  ASSERT_FALSE(exact.isEmpty());
  EXPECT_EQ(reports::ResolveReportPath(dir + QStringLiteral("/TESTLISTING.RPT")), exact);
  // A path in Windows style, with backslashes, a step up through ".." and the folder's name in
  // other letters, must come back as the very same string as the exact path.
  EXPECT_EQ(reports::ResolveReportPath(QString(dir + QStringLiteral("/../REPORTS/testlisting.Rpt")).replace('/', '\\')), exact);
  EXPECT_TRUE(reports::ResolveReportPath(dir + QStringLiteral("/Missing.rpt")).isEmpty());
  EXPECT_TRUE(reports::ResolveReportPath(dir).isEmpty());  // a folder is no report
}

TEST(ReportText, ExpandsNamesAndFormats) {
  // The lookup has three kinds of answer: a value, a null QVariant for a name that is known but
  // holds nothing, and nullopt for an unknown name. The null expands to an empty text, whereas
  // nullopt makes ExpandText throw.
  const reports::NameLookup names = [](const QString& n) -> std::optional<QVariant> {
    if (n == QLatin1String("Amount")) return 1234567.5;
    if (n == QLatin1String("When")) return QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    if (n == QLatin1String("Empty")) return QVariant();
    return std::nullopt;
  };
  // Money has two decimals and number only those it needs: 1234567.5 gives 1,234,567.50 and
  // 1,234,567.5.
  EXPECT_EQ(reports::ExpandText(QStringLiteral("P {Amount:money} {Amount:number}"), names, "R"), QStringLiteral("P 1,234,567.50 1,234,567.5"));
  EXPECT_EQ(reports::ExpandText(QStringLiteral("{When:date}|{When:datetime}|{When:time}"), names, "R"),
            QStringLiteral("03/05/2024|03/05/2024 02:07 PM|02:07 PM"));
  // Doubled braces come out as single ones and are not looked up, so no name "literal" is needed.
  EXPECT_EQ(reports::ExpandText(QStringLiteral("{{literal}} [{Empty}]"), names, "R"), QStringLiteral("{literal} []"));
  EXPECT_TRUE(errorOf([&] { reports::ExpandText(QStringLiteral("{Nope}"), names, "R.rpt"); }).contains(QStringLiteral("{Nope}")));
  EXPECT_TRUE(errorOf([&] { reports::ExpandText(QStringLiteral("{Amount:roman}"), names, "R.rpt"); }).contains(QStringLiteral("roman")));
}

// --- running a report ---

TEST_F(ReportTest, PutsParametersIntoTheStatementQuoted) {
  insertStandard();
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024"), QStringLiteral("D'ANGELO")});
  // The apostrophe is doubled inside the SQL literal; a single one would end the literal after the
  // D.
  EXPECT_TRUE(report->StatementText().contains(QStringLiteral("Station = 'D''ANGELO'"))) << report->StatementText().toStdString();
  // A cleared parameter is written as NULL. The condition then begins with NULL IS NULL, which
  // holds for each row, so a report without a station lists all stations.
  report->ParameterFields()[2].ClearCurrentValue();
  EXPECT_TRUE(report->StatementText().contains(QStringLiteral("(NULL IS NULL OR Station = NULL)")));

  // A value holding an apostrophe reaches the rows it names.
  conn->Execute("UPDATE Clinical_Area..tbReportTest SET Station = 'D''ANGELO WING' WHERE Station = 'ICU'");
  // The value is changed on a report already open, and the document asked for next must be built
  // with the new one. The two rows expected are those that stood under ICU before the update.
  report->ParameterFields()[2].SetCurrentValue(QStringLiteral("D'ANGELO WING"));
  const reports::Document& doc = report->document();
  ASSERT_EQ(doc.DetailCount(), 2);
  EXPECT_EQ(doc.DetailTexts(0)[0], QStringLiteral("BAUTISTA, ANA"));
  EXPECT_EQ(doc.DetailTexts(1)[0], QStringLiteral("D'ANGELO, MARIA"));
}

TEST_F(ReportTest, GroupsWithSubtotalsAndGrandTotal) {
  insertStandard();
  // The listing's third parameter, the station, is given no value here, so both stations appear.
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const reports::Document& doc = report->document();
  EXPECT_EQ(doc.PageCount(), 1);
  // Groups sorted by their key; the rows keep the statement's order inside a group.
  ASSERT_EQ(doc.GroupTree().size(), 2u);
  EXPECT_EQ(doc.GroupTree()[0].caption, QStringLiteral("Station: ICU"));
  EXPECT_EQ(doc.GroupTree()[1].caption, QStringLiteral("Station: WARD 3"));

  // The spreadsheet's rows show the report's lines, one cell per column joined with "|" here.
  std::vector<std::string> lines;
  for (const reports::SheetRow& row : doc.SheetRows()) {
    QStringList t;
    // QString::number keeps six significant digits by default. The largest amount here, 5500.75,
    // just fits; a total such as 12345.67 would read 12345.7 and need an explicit precision.
    for (const reports::SheetCell& c : row) t << (c.value.typeId() == QMetaType::Double ? QString::number(c.value.toDouble()) : c.value.toString());
    lines.push_back(t.join(QLatin1Char('|')).toStdString());
  }
  // Group headings are rows of a single cell, hence no bars, while total rows leave the date
  // column empty. The sums follow from the details: 450 + 3000 = 3450 for ICU, 800.25 + 1250.5 =
  // 2050.75 for WARD 3, and 5500.75 together.
  const std::vector<std::string> expected = {
      "Patient|Date|Qty|Amount",
      "Station: ICU",
      "BAUTISTA, ANA|03/12/2024|1|450",
      "D'ANGELO, MARIA|03/05/2024|2|3000",
      "Total for ICU||3|3450",
      "Station: WARD 3",
      "ABAD, PEDRO|03/09/2024|3|800.25",
      "DELA CRUZ, JUAN|03/02/2024|1|1250.5",
      "Total for WARD 3||4|2050.75",
      "Grand Total||7|5500.75",
      "",
      "Printed for ST. AURELIA MEDICAL CENTER",
  };
  // The title lines above the headings are not compared, only the tail. This check must stop the
  // test when there are too few lines, or the iterator below would point before the beginning.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - long(expected.size()), lines.end()), expected);
}

// Stations and patients with letters beyond ASCII: the groups in the server's order of texts (Á
// beside A, Ñ beside N), each group's rows in the statement's order, on either engine.
TEST_F(ReportTest, GroupsFollowTheServersOrderOfTexts) {
  // The rows go in unsorted, with the three of ÁREA B scattered, so neither the groups nor the
  // patients can come out right by insertion order.
  insert({{"NURSERY", "PEÑA, ROSA", "3/2/2024", 10, 1},
          {"ÁREA B", "ÁLVAREZ, JUAN", "3/3/2024", 10, 1},
          {"ÑIÑO WARD", "MUÑOZ, ANA", "3/4/2024", 10, 1},
          {"BURN UNIT", "IBAÑEZ, LUIS", "3/5/2024", 10, 1},
          {"ANNEX", "PENA, JOSE", "3/6/2024", 10, 1},
          {"ÁREA B", "AZUL, EVA", "3/7/2024", 10, 1},
          {"ÁREA B", "ALVARADO, PIA", "3/8/2024", 10, 1}});
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const reports::Document& doc = report->document();
  QStringList groups, patients;
  for (const auto& g : doc.GroupTree()) groups << g.caption;
  for (int i = 0; i < doc.DetailCount(); ++i) patients << doc.DetailTexts(i)[0];
  EXPECT_EQ(groups.join('|'), QStringLiteral("Station: ANNEX|Station: ÁREA B|Station: BURN UNIT|Station: ÑIÑO WARD|Station: NURSERY"));
  // Within ÁREA B the accent does not decide either: ALVARADO and ÁLVAREZ first differ at their
  // sixth letter, A against E.
  EXPECT_EQ(patients.join('|'), QStringLiteral("PENA, JOSE|ALVARADO, PIA|ÁLVAREZ, JUAN|AZUL, EVA|IBAÑEZ, LUIS|MUÑOZ, ANA|PEÑA, ROSA"));
}

TEST_F(ReportTest, NoDataStillMakesOnePage) {
  insertStandard();
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("01/01/2020"), QStringLiteral("01/31/2020")});
  const reports::Document& doc = report->document();
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.DetailCount(), 0);
  EXPECT_TRUE(doc.GroupTree().empty());
  // Page numbers given to PageImage start at 0. Even without rows there must be a page that can be
  // drawn.
  const QImage page = doc.PageImage(0, 48);
  EXPECT_FALSE(page.isNull());
}

TEST_F(ReportTest, PagesLongReportsAndPointsTheTreeAtPages) {
  std::vector<reporttest::Row> rows;
  std::vector<QByteArray> names;
  // The numbers are padded to three digits so that text order equals number order: 009 sorts
  // before 010, where 9 would sort after 10. The vector also keeps the bytes alive while the rows
  // are given pointers to them.
  for (int i = 0; i < 400; ++i) names.push_back(QStringLiteral("PATIENT %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8());
  for (int i = 0; i < 400; ++i) rows.push_back({i < 150 ? "A WARD" : (i < 300 ? "B WARD" : "C WARD"), names[size_t(i)].constData(), "3/3/2024", 10, 1});
  insert(rows);
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const reports::Document& doc = report->document();
  EXPECT_EQ(doc.DetailCount(), 400);
  // 400 details at 55 a page already need more than seven pages before headings and totals are
  // counted, so the bound leaves a little room for differences in fonts.
  EXPECT_GE(doc.PageCount(), 7);  // about 55 lines to a letter page
  ASSERT_EQ(doc.GroupTree().size(), 3u);
  // Group pages count from 0, so the last one must stay below PageCount. The first two groups have
  // 150 rows each, nearly three pages, which is why each following group must start on a strictly
  // later page.
  EXPECT_EQ(doc.GroupTree()[0].page, 0);
  EXPECT_GT(doc.GroupTree()[1].page, doc.GroupTree()[0].page);
  EXPECT_GT(doc.GroupTree()[2].page, doc.GroupTree()[1].page);
  EXPECT_LT(doc.GroupTree()[2].page, doc.PageCount());
}

TEST_F(ReportTest, PagePictureHasTheTextInIt) {
  insertStandard();
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const QImage page = report->document().PageImage(0, 72);
  // At 72 dpi one pixel is one point, so letter paper of 8.5 by 11 inches gives 612 by 792. The
  // rectangles below rely on that scale, hence the ASSERT.
  ASSERT_EQ(page.size(), QSize(612, 792));
  // Counts the pixels darker than mid grey. The loops include bottom() and right(), because QRect
  // gives the last row and column inside the rectangle, not the ones past it.
  auto inkIn = [&](const QRect& r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) ink += qGray(page.pixel(x, y)) < 128;
    return ink;
  };
  EXPECT_GT(inkIn(QRect(150, 36, 312, 18)), 40);   // the hospital's name, centred at the top
  EXPECT_EQ(inkIn(QRect(0, 0, 612, 30)), 0);       // nothing in the top margin
  EXPECT_GT(inkIn(QRect(36, 160, 200, 80)), 40);   // detail lines on the left
}

TEST_F(ReportTest, LocationsPointTablesAtAnotherDatabase) {
  insertStandard();
  makeTable(QStringLiteral("PATIENT_DATA"));
  // The second database gets the same table with one row of its own, so the detail count alone
  // tells which one was read: 4 from the first, 1 from this.
  insert({{"ICU", "ELSEWHERE, ONLY", "3/3/2024", 1, 1}}, QStringLiteral("PATIENT_DATA"));
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  ASSERT_EQ(report->Tables().size(), 1u);
  reports::DatabaseTable& table = report->Tables()[0];
  // Location gives all three parts of the name, with dbo, although the statement's text leaves the
  // owner out between two dots.
  EXPECT_EQ(table.Location(), QStringLiteral("Clinical_Area.dbo.tbReportTest"));
  EXPECT_EQ(report->document().DetailCount(), 4);

  // Moving the table rewrites the statement and must also make the next document() run it again;
  // the document already built for the old place may not be handed out.
  table.SetLocation(QStringLiteral("PATIENT_DATA.dbo.tbReportTest"));
  EXPECT_TRUE(report->StatementText().contains(QStringLiteral("FROM PATIENT_DATA..tbReportTest")));
  ASSERT_EQ(report->document().DetailCount(), 1);
  EXPECT_EQ(report->document().DetailTexts(0)[0], QStringLiteral("ELSEWHERE, ONLY"));

  EXPECT_TRUE(errorOf([&] { table.SetLocation(QStringLiteral("tbReportTest")); }).contains(QStringLiteral("names no database")));
}

TEST_F(ReportTest, RefusesToRunWithATableNotLoggedOn) {
  // Opened directly, without the fixture's open, so no table has been given a connection.
  auto report = reports::Report::Open(reporttest::FixtureReports() + QStringLiteral("/TestListing.rpt"));
  EXPECT_TRUE(errorOf([&] { report->Refresh(); }).contains(QStringLiteral("not logged on")));
}

TEST_F(ReportTest, FailingStatementNamesTheReport) {
  auto report = open(QStringLiteral("TestBroken.rpt"));
  // A database error must arrive as a ReportError that carries the report's file name. If it came
  // through in its own type, errorOf would not catch it.
  const QString error = errorOf([&] { report->Refresh(); });
  EXPECT_TRUE(error.contains(QStringLiteral("TestBroken.rpt"))) << error.toStdString();
}

// --- exports ---

TEST_F(ReportTest, SpreadsheetHoldsTheDetailRows) {
  insertStandard();
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  auto& options = report->ExportOptions();
  options.FormatType = reports::crEFTExcel;
  options.DestinationType = reports::crEDTDiskFile;
  options.DiskFileName = outPath(QStringLiteral("listing.xls"));
  report->Export(false);

  QFile f(options.DiskFileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const xlsread::Workbook wb = xlsread::ReadXls(f.readAll());
  ASSERT_EQ(wb.sheets.size(), 1u);
  const xlsread::Sheet& s = wb.sheets[0];
  // The sheet takes its name from the report's file, without the extension.
  EXPECT_EQ(s.name, QStringLiteral("TestListing"));
  EXPECT_TRUE(wb.hasExtSst);
  EXPECT_EQ(s.at(0, 0).toString(), QStringLiteral("ST. AURELIA MEDICAL CENTER"));
  EXPECT_EQ(s.at(2, 0).toString(), QStringLiteral("Test Listing"));
  EXPECT_EQ(s.at(3, 0).toString(), QStringLiteral("From 03/01/2024 to 03/31/2024"));
  // Headings, then the first group with its two detail rows: texts as texts, numbers as numbers.
  int headings = -1;
  // The headings are searched for because the number of title lines above them depends on the
  // report. The rows checked after this are counted from the one found.
  for (int r = 0; r < s.rows; ++r)
    if (s.at(r, 0).toString() == QLatin1String("Patient")) headings = r;
  ASSERT_GE(headings, 0);
  EXPECT_EQ(s.at(headings, 3).toString(), QStringLiteral("Amount"));
  EXPECT_EQ(s.at(headings + 1, 0).toString(), QStringLiteral("Station: ICU"));
  EXPECT_EQ(s.at(headings + 2, 0).toString(), QStringLiteral("BAUTISTA, ANA"));
  // The date is written as formatted text, while quantity and amount are stored as numbers that
  // can be calculated with.
  EXPECT_EQ(s.at(headings + 2, 1).toString(), QStringLiteral("03/12/2024"));
  EXPECT_EQ(s.at(headings + 2, 2).typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(s.at(headings + 2, 3).toDouble(), 450.0);
  EXPECT_EQ(s.at(headings + 3, 0).toString(), QStringLiteral("D'ANGELO, MARIA"));
  EXPECT_DOUBLE_EQ(s.at(headings + 3, 3).toDouble(), 3000.0);
  // The fourth row after the headings is the total of the ICU group, 450 + 3000.
  EXPECT_DOUBLE_EQ(s.at(headings + 4, 3).toDouble(), 3450.0);
  EXPECT_NE(s.xf.at({headings + 2, 3}), s.xf.at({headings + 2, 0}));  // money has its own format
}

TEST(Spreadsheet, LongStringsRunOnAcrossRecords) {
  std::vector<reports::SheetRow> rows;
  QStringList expected;
  for (int i = 0; i < 3000; ++i) {
    // The row number makes each string different, so none can share an entry in the string table.
    // Mixing 900 letters with 3 makes the strings end at uneven places, and so meet record ends in
    // different ways.
    const QString s = QStringLiteral("row %1 ").arg(i) + QString(i % 7 == 0 ? 900 : 3, QChar(u'é'));
    expected << s;
    rows.push_back({{s, reports::SheetCell::Plain}, {double(i) / 4, reports::SheetCell::Money}});
  }
  // A BIFF8 record holds at most 8224 bytes, so even at one byte a letter this string has to
  // spread over three.
  rows.push_back({{QString(20000, QLatin1Char('x')), reports::SheetCell::Bold}});  // longer than a record
  expected << QString(20000, QLatin1Char('x'));
  rows.push_back({{QString(), reports::SheetCell::Plain}});
  expected << QString();
  const xlsread::Workbook wb = xlsread::ReadXls(reports::XlsWorkbook(QStringLiteral("Sheet [1]"), rows, {20, 10}));
  ASSERT_EQ(wb.sheets.size(), 1u);
  // Excel does not allow square brackets in a sheet's name, and each is replaced by an underscore.
  EXPECT_EQ(wb.sheets[0].name, QStringLiteral("Sheet _1_"));
  for (int i = 0; i < expected.size(); ++i) {
    // Stops at the first difference, since one misread string would shift those after it and flood
    // the output.
    ASSERT_EQ(wb.sheets[0].at(i, 0).toString(), expected[i]) << i;
  }
  // The last numbered row holds 2999 / 4 = 749.75, which shows that the cells after the long
  // strings are still in their places.
  EXPECT_DOUBLE_EQ(wb.sheets[0].at(2999, 1).toDouble(), 749.75);
}

TEST(Spreadsheet, LargeSheetNeedsMoreThanTheHeadersFatList) {
  // Over 109 FAT sectors: the sector list goes on in DIFAT sectors.
  std::vector<reports::SheetRow> rows(60000);
  for (int r = 0; r < 60000; ++r)
    for (int c = 0; c < 8; ++c) rows[size_t(r)].push_back({double(r * 8 + c), reports::SheetCell::Number});
  const QByteArray bytes = reports::XlsWorkbook(QStringLiteral("Big"), rows, {});
  // The header lists 109 FAT sectors, each with 128 entries of four bytes, and each entry stands
  // for a sector of 512 bytes. That covers 7,143,424 bytes; a smaller file would never reach the
  // DIFAT sectors and the test would prove nothing.
  EXPECT_GT(bytes.size(), 109 * 128 * 512);
  const xlsread::Workbook wb = xlsread::ReadXls(bytes);
  // Each cell holds its own running number, so a sector read out of order would show. The last is
  // 59999 * 8 + 7 = 479999.
  EXPECT_DOUBLE_EQ(wb.sheets[0].at(59999, 7).toDouble(), 59999.0 * 8 + 7);
}

TEST(Spreadsheet, RefusesMoreRowsThanASheetHolds) {
  // One row more than the limit. The rows have no cells, so their number alone must cause the
  // refusal.
  std::vector<reports::SheetRow> rows(65537);
  EXPECT_TRUE(errorOf([&] { reports::XlsWorkbook(QStringLiteral("X"), rows, {}); }).contains(QStringLiteral("65536")));
}

// Counts the page objects in the raw bytes of a PDF. The lookahead leaves out /Type /Pages, the
// nodes that hold the page tree together, and Latin-1 turns each byte into one character so that
// binary streams do not upset the search. It works only while the page objects are written
// uncompressed.
int pdfPages(const QByteArray& pdf) {
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  int n = 0;
  for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next()) ++n;
  return n;
}

TEST_F(ReportTest, PdfHasEveryPage) {
  std::vector<reporttest::Row> rows;
  for (int i = 0; i < 120; ++i) rows.push_back({"WARD", "SAME NAME", "3/3/2024", 1, 1});
  insert(rows);
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const int pages = report->document().PageCount();
  // With a single page, a file that held only the first would pass as well.
  ASSERT_GT(pages, 1);
  const QString path = outPath(QStringLiteral("listing.pdf"));
  report->SavePdf(path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(pdfPages(pdf), pages);
  // Letter paper in points. The pattern accepts 612 as well as 612.00, as the number of decimals
  // does not matter.
  static const QRegularExpression letter(QStringLiteral("/MediaBox \\[0 0 612(\\.0+)? 792(\\.0+)?\\]"));
  EXPECT_TRUE(letter.match(QString::fromLatin1(pdf)).hasMatch()) << "letter paper";
}

TEST_F(ReportTest, ExportRefusesWhatItCannotWrite) {
  auto report = open(QStringLiteral("TestParams.rpt"));
  // The same options object is used all through, and each step leaves just one setting wrong, so
  // the message can only come from that one. The last export has them all right and shows that the
  // refusals left the report usable.
  auto& options = report->ExportOptions();
  options.FormatType = reports::crEFTExcel;
  options.DestinationType = 2;
  options.DiskFileName = outPath(QStringLiteral("x.xls"));
  EXPECT_TRUE(errorOf([&] { report->Export(false); }).contains(QStringLiteral("destination")));
  options.DestinationType = reports::crEDTDiskFile;
  options.FormatType = 14;
  EXPECT_TRUE(errorOf([&] { report->Export(false); }).contains(QStringLiteral("format 14")));
  options.FormatType = reports::crEFTExcel;
  options.DiskFileName = outPath(QStringLiteral("no/such/folder/x.xls"));
  EXPECT_TRUE(errorOf([&] { report->Export(false); }).contains(QStringLiteral("cannot be written")));
  options.DiskFileName = outPath(QStringLiteral("params.pdf"));
  options.FormatType = reports::crEFTPortableDocFormat;
  report->Export(false);
  EXPECT_TRUE(QFile::exists(options.DiskFileName));
}

TEST_F(ReportTest, PrintsThePagesAsked) {
  std::vector<reporttest::Row> rows;
  for (int i = 0; i < 120; ++i) rows.push_back({"WARD", "SAME NAME", "3/3/2024", 1, 1});
  insert(rows);
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  // Pages 2 and 3 must both exist, or the count at the end could not be 2.
  ASSERT_GE(report->document().PageCount(), 3);
  QPrinter printer;
  // Output to a PDF file lets the test run without a real printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(outPath(QStringLiteral("printed.pdf")));
  // QPrinter counts pages from 1 and includes both ends, so this asks for two pages.
  printer.setFromTo(2, 3);
  report->Print(printer);
  QFile f(printer.outputFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdfPages(f.readAll()), 2);
}

}  // namespace

namespace {

using reporttest::Row;

// Ten lines of 0.10 must total 1.00 to the last digit, in the footers and in the spreadsheet.
TEST_F(ReportTest, TotalsAreExact) {
  // Added up as doubles, ten times 0.1 gives 0.9999999999999999, so a plain running sum would fail
  // here.
  insert(std::vector<Row>(10, Row{"ICU", "CRUZ, JOSE", "3/2/2024", 0.1, 1}));
  auto report = open(QStringLiteral("TestListing.rpt"), {QStringLiteral("03/01/2024"), QStringLiteral("03/31/2024")});
  const auto sheet = report->document().SheetRows();
  // The grand total is third from the end, before an empty row and the "Printed for" line. The
  // check on its caption guards this position should the footer change.
  const reports::SheetRow& grand = sheet[sheet.size() - 3];
  ASSERT_EQ(grand.front().value.toString(), QStringLiteral("Grand Total"));
  // EXPECT_EQ is needed here: EXPECT_DOUBLE_EQ allows a difference of four units in the last place
  // and would accept the inexact sum.
  EXPECT_EQ(grand.back().value.toDouble(), 1.0);  // exactly, not 0.9999999999999999
}

}  // namespace
