// How a detail cell's text is fitted to its column on a printout: a text wraps between its words;
// a word wider than its column stays whole on a line of its own and is drawn smaller, down to a
// least size (never below 6 pt); a word that would need less is broken after its hyphens or
// slashes, and inside only where it has none; names and descriptions with blanks wrap as before;
// and a column of times (or dates) is drawn at one size, AM and PM alike. Shown on the transaction
// report's columns; and saved or printed, each text is drawn at the size the layout gave it.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "platform/reports/definition.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "reports/report_fixture.h"
#include "support/case_table.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

namespace {

using reports::Document;
using reports::Report;

// Texts as a failure shows them.
std::vector<std::string> strings(const QStringList& texts) {
  std::vector<std::string> out;
  for (const QString& t : texts) out.push_back(t.toStdString());
  return out;
}

const char* const kHundredLetters =
    "MACAPAGALVILLANUEVAMACAPAGALVILLANUEVAMACAPAGALVILLANUEVAMACAPAGALVILLANUEVAMACAPAGALVILLANUEVASANTO";

// The least size a word is drawn at in a table drawn at `points`.
double leastPoints(double points) { return std::min(points, std::max(6.0, 0.7 * points)); }

struct Line {
  const char* time;  // hh:mm
  const char* slip;
  const char* patient;
  const char* kind;
  const char* description;
  const char* status;
};

// One day's lines: every status, cash and charge slips, a long name and a description with a word
// longer than its column, at times from just after midnight to just before the next; last, names
// and an exam too long to be drawn whole: with hyphens and slashes, and a hundred letters without.
const Line kLines[] = {
    {"00:05", "OR-0000542", "DELA CRUZ, JUAN", "CASH", "ARTERIAL BLOOD GAS", "RESULTED"},
    {"01:15", "C8581PA", "VILLANUEVA-DELA CRUZ Y SANTISTEBAN, MARIA CONCEPCION ESPERANZA DE LOS REYES", "IN",
     "NEBULIZATION WITH SALBUTAMOL", "REQUESTED"},
    {"08:45", "C8582PA", "O'BRIEN, DAVID", "OUT", "KIT SODIUMBICARBONATEDEXTROSEINFUSIONSOLUTIONSACHET 5ML", "REVOKED"},
    {"11:59", "OR-0000543", "SANTOS, ANA", "CASH", "PEAK FLOW", "RESULTED"},
    {"12:00", "C8583PA", "REYES, JOSE", "IN", "SPIROMETRY", "REQUESTED"},
    {"13:30", "C8584PA", "CRUZ, PEDRO", "OUT", "PULSE OXIMETRY", "RESULTED"},
    {"23:58", "OR-0000544", "BAUTISTA, LINA", "CASH", "OXYGEN PER HOUR", "REVOKED"},
    {"23:59", "C8585PA", "DELA-CRUZ-SANTIAGO-MACAPAGAL-VILLANUEVA, MARIA", "IN",
     "BRONCHOALVEOLAR-LAVAGE/TRANSBRONCHIAL-BIOPSY(BAL/TBB)", "REQUESTED"},
    {"23:59", "OR-0000545", kHundredLetters, "CASH", "SPIROMETRY", "RESULTED"},
};

// The transaction report's columns and widths, on its landscape page; the crowded one adds three
// columns, on a portrait page, so that every column is narrowed and the table drawn smaller.
const char* const kColumns =
    "column TransDate   \"Time\"        width=10 format=time\n"
    "column RefNum      \"Slip / OR\"   width=12\n"
    "column RequestNum  \"Request\"     width=8\n"
    "column IdNum       \"Adm./Visit\"  width=10\n"
    "column PatientName \"Patient\"     width=28\n"
    "column Kind        \"Type\"        width=6\n"
    "column Description \"Exam / Item\" width=32\n"
    "column Quantity    \"Qty\"         width=5 format=number\n"
    "column Amount      \"Amount\"      width=11 format=money total\n"
    "column Status      \"Status\"      width=10\n"
    "column UserID      \"By\"          width=6\n";
const char* const kCrowded =
    "column TransDate   \"Requested\"   width=16 format=datetime\n"
    "column TransDate   \"Day\"         width=10 format=date\n"
    "column TransDate   \"Again\"       width=10 format=time\n";
enum Col { Time, Slip, Request, Visit, Patient, Type, Description, Qty, Amount, Status, By, Requested, Day, Again };

class TextFittingTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    testsupport::OwnerConnection(*conn)->Execute(QStringLiteral(
        "CREATE TABLE Clinical_Area..tbFittingTest (Seq int, TransDate datetime, RefNum varchar(20), RequestNum varchar(20), "
        "IdNum varchar(20), PatientName varchar(120), Kind varchar(6), Description varchar(120), Quantity int, Amount money, "
        "Status varchar(12), UserID varchar(10))"));
    testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbFittingTest"));
    int seq = 0;
    for (const Line& l : kLines) {
      ++seq;
      conn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbFittingTest VALUES (%1, %2, %3, %4, '240103', %5, %6, %7, 1, 450, %8, 'ADMIN')",
                            seq, QStringLiteral("03/02/2024 %1").arg(QString::fromUtf8(l.time)), QString::fromUtf8(l.slip),
                            QStringLiteral("RQ-%1").arg(seq, 6, 10, QLatin1Char('0')), QString::fromUtf8(l.patient),
                            QString::fromUtf8(l.kind), QString::fromUtf8(l.description), QString::fromUtf8(l.status)));
    }
  }

  std::shared_ptr<Report> transactions(bool crowded) {
    auto report = Report::FromDefinition(reports::ParseDefinition(
        QStringLiteral("title \"Daily Transaction Report\"\n"
                       "page letter %1\n"
                       "data SELECT * FROM Clinical_Area..tbFittingTest ORDER BY Seq\n"
                       "%2%3")
            .arg(crowded ? QStringLiteral("portrait") : QStringLiteral("landscape"), QString::fromUtf8(kColumns),
                 crowded ? QString::fromUtf8(kCrowded) : QString()),
        QStringLiteral("Fitting.rpt")));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QStringLiteral("HOST"), QStringLiteral("CLINICAL_AREA"), QStringLiteral("USER"), QString(), conn);
    report->Refresh();
    return report;
  }
};

struct CellCase {
  const char* name;
  int line;  // 0-based in kLines
  Col column;
  std::vector<const char*> lines;
  bool smaller;  // its only line is drawn smaller than the table; else every line at the table's size
};

const CellCase kCells[] = {
    {"StatusResulted", 0, Status, {"RESULTED"}, true},
    {"StatusRequested", 1, Status, {"REQUESTED"}, true},
    {"StatusRevokedFits", 2, Status, {"REVOKED"}, false},
    {"CashSlip", 0, Slip, {"OR-0000542"}, true},
    {"ChargeSlipFits", 1, Slip, {"C8581PA"}, false},
    {"ShortKind", 0, Type, {"CASH"}, false},
    {"DescriptionFits", 0, Description, {"ARTERIAL BLOOD GAS"}, false},
    // too long to be drawn whole at the least size: broken after a hyphen or a slash, as many
    // parts on a line as fit, the name's last part followed by the next word where it fits
    {"ExamBrokenAfterHyphensAndSlashes", 7, Description, {"BRONCHOALVEOLAR-LAVAGE/", "TRANSBRONCHIAL-BIOPSY(BAL/", "TBB)"}, false},
    {"NameBrokenAfterHyphens", 7, Patient, {"DELA-CRUZ-SANTIAGO-", "MACAPAGAL-VILLANUEVA,", "MARIA"}, false},
    // without either, inside, where its line is full
    {"WordWithoutHyphenCutInside", 2, Description, {"KIT", "SODIUMBICARBONATEDEXTROSEI", "NFUSIONSOLUTIONSACHET 5ML"}, false},
};

class CellFittingTest : public TextFittingTest, public ::testing::WithParamInterface<const CellCase*> {};

TEST_P(CellFittingTest, AWordIsDrawnWholeDownToTheLeastSize) {
  const CellCase& c = *GetParam();
  auto report = transactions(false);
  const Document& doc = report->document();
  const Document::CellText cell = doc.DetailCell(c.line, c.column);
  EXPECT_EQ(strings(cell.lines), std::vector<std::string>(c.lines.begin(), c.lines.end()));
  ASSERT_EQ(cell.points.size(), size_t(cell.lines.size()));
  if (c.smaller) {
    EXPECT_LT(cell.points[0], doc.TablePoints());
    EXPECT_GT(cell.points[0], doc.TablePoints() * 0.7) << "small enough to fit, no smaller";
    EXPECT_GE(cell.points[0], 6.0);
  } else {
    for (const double points : cell.points) EXPECT_EQ(points, doc.TablePoints());
  }
}

INSTANTIATE_TEST_SUITE_P(TransactionReport, CellFittingTest, testsupport::EachCase(kCells),
                         [](const ::testing::TestParamInfo<const CellCase*>& info) { return std::string(info.param->name); });

// The words of a cell's text that its lines break (a part of the word ends a line), in order.
QStringList brokenWords(const QString& text, const QStringList& lines) {
  QStringList broken;
  const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString parts;  // of the word being broken
  qsizetype w = 0;
  for (const QString& line : lines)
    for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (w >= words.size()) return broken << QStringLiteral("(more lines than words)");
      parts += token;
      if (parts == words[w]) {
        if (parts != token) broken << parts;
        parts.clear();
        ++w;
      }
    }
  return broken;
}

// Texts with blanks wrap between their words, each line whole words at the table's size; a word
// wider than the column is a line of its own, drawn smaller, never below the least size; a word
// that would need less is broken over lines of the table's size. Every cell of the report, both
// pages: its lines are its words in order, and only a line of one word too wide is drawn smaller.
// As the report is, only the names and words too long for it are broken, and none is drawn below
// 6 pt; crowded into a table of 6.5 pt, a word is never drawn below 6 pt either: one that would
// be is broken as the long names are.
TEST_F(TextFittingTest, NamesWrapBetweenWordsAndAWordTooWideStandsAlone) {
  for (const bool crowded : {false, true}) {
    SCOPED_TRACE(crowded ? "crowded" : "as the report is");
    auto report = transactions(crowded);
    const Document& doc = report->document();
    ASSERT_EQ(doc.DetailCount(), int(std::size(kLines)));
    const double least = leastPoints(doc.TablePoints());
    QStringList broken;
    const std::vector<reports::Column>& columns = report->definition().columns;
    for (int d = 0; d < doc.DetailCount(); ++d)
      for (size_t c = 0; c < columns.size(); ++c) {
        const QString text = doc.DetailTexts(d)[int(c)];
        const Document::CellText cell = doc.DetailCell(d, int(c));
        broken << brokenWords(text, cell.lines);
        EXPECT_EQ(cell.lines.join(QString()).remove(QLatin1Char(' ')).toStdString(), QString(text).remove(QLatin1Char(' ')).toStdString())
            << "every letter in its order";
        ASSERT_EQ(cell.points.size(), size_t(cell.lines.size()));
        if (columns[c].format != reports::Format::Text) continue;
        for (int i = 0; i < cell.lines.size(); ++i) {
          EXPECT_GE(cell.points[size_t(i)], least) << cell.lines[i].toStdString();
          if (cell.lines[i].contains(QLatin1Char(' '))) {
            EXPECT_EQ(cell.points[size_t(i)], doc.TablePoints()) << "words that fit together fit at the table's size: " << text.toStdString();
          }
        }
      }
    if (crowded) {
      EXPECT_TRUE(broken.contains(QStringLiteral("REQUESTED"))) << "at 6.5 pt it would be drawn below 6 pt";
      continue;
    }
    EXPECT_EQ(least, 6.0);
    EXPECT_EQ(strings(broken), (std::vector<std::string>{"SODIUMBICARBONATEDEXTROSEINFUSIONSOLUTIONSACHET", "DELA-CRUZ-SANTIAGO-MACAPAGAL-VILLANUEVA,",
                                                         "BRONCHOALVEOLAR-LAVAGE/TRANSBRONCHIAL-BIOPSY(BAL/TBB)", kHundredLetters}));

    // a hundred letters without a hyphen: cut over lines of the table's size, the rest a line of its
    // own, drawn smaller where it is too wide
    const Document::CellText hundred = doc.DetailCell(8, Patient);
    EXPECT_GE(hundred.lines.size(), 4);
    EXPECT_EQ(hundred.lines.join(QString()).toStdString(), kHundredLetters);
    for (size_t i = 0; i + 1 < hundred.points.size(); ++i) EXPECT_EQ(hundred.points[i], doc.TablePoints());
    EXPECT_GE(hundred.points.back(), least);

    const Document::CellText name = doc.DetailCell(1, Patient);
    EXPECT_GE(name.lines.size(), 2) << "the long name wraps";
    for (const double points : name.points) EXPECT_EQ(points, doc.TablePoints());

  }
}

// Every time of a column at one size: "12:05 AM" as "01:30 PM" (AM is the wider). On the report as it
// is, the table's size; crowded, every date, time and date-and-time column still at one size each.
TEST_F(TextFittingTest, EveryTimeOfAColumnAtOneSize) {
  for (const bool crowded : {false, true}) {
    SCOPED_TRACE(crowded ? "crowded" : "as the report is");
    auto report = transactions(crowded);
    const Document& doc = report->document();
    std::vector<Col> columns{Time};
    if (crowded) columns.insert(columns.end(), {Requested, Day, Again});
    for (const Col c : columns) {
      std::set<double> sizes;
      QStringList texts;
      for (int d = 0; d < doc.DetailCount(); ++d) {
        const Document::CellText cell = doc.DetailCell(d, c);
        ASSERT_EQ(cell.lines.size(), 1);
        texts << cell.lines[0];
        sizes.insert(cell.points[0]);
      }
      EXPECT_EQ(sizes.size(), 1u) << texts.join(QLatin1String(", ")).toStdString();
      if (!crowded) {
        EXPECT_EQ(*sizes.begin(), doc.TablePoints());
      }
      if (c == Time) {
        EXPECT_EQ(strings(texts), (std::vector<std::string>{"12:05 AM", "01:15 AM", "08:45 AM", "11:59 AM", "12:00 PM", "01:30 PM", "11:58 PM",
                                                            "11:59 PM", "11:59 PM"}));
      }
    }
    if (crowded) {
      EXPECT_LT(doc.TablePoints(), 8.5) << "the crowded table is drawn smaller";
    }
  }
}

// A text as a PDF draws it: the letters of one text object and its size in points of the page.
struct DrawnText {
  QString text;
  double points;
};

// The texts a PDF written by Qt draws, read back from its streams: the letters through each font's
// map to Unicode, the size from the font's size and the matrices in force (no rotation).
std::vector<DrawnText> drawnTexts(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray pdf = file.readAll();
  std::map<int, QByteArray> objects, streams;
  static const QRegularExpression object(QStringLiteral("(\\d+) 0 obj(.*?)endobj"), QRegularExpression::DotMatchesEverythingOption);
  const QString all = QString::fromLatin1(pdf);
  for (auto m = object.globalMatch(all); m.hasNext();) {
    const auto o = m.next();
    const int n = o.captured(1).toInt();
    const QByteArray body = o.captured(2).toLatin1();
    objects[n] = body;
    const qsizetype start = body.indexOf("stream\n"), end = body.lastIndexOf("endstream");
    if (start < 0 || end < 0) continue;
    QByteArray data = body.mid(start + 7, end - start - 7);
    if (body.left(start).contains("/FlateDecode")) {
      const quint32 hint = quint32(data.size()) * 8;
      const char size[4] = {char(hint >> 24), char(hint >> 16), char(hint >> 8), char(hint)};
      data = qUncompress(QByteArray(size, 4) + data);
    }
    streams[n] = data;
  }
  auto numbers = [](const QString& text) {
    std::vector<int> out;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto m = hex.globalMatch(text); m.hasNext();) out.push_back(m.next().captured(1).toInt(nullptr, 16));
    return out;
  };
  // each font's glyphs to letters, by the font's object number
  std::map<int, std::map<int, QChar>> letters;
  static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
  static const QRegularExpression range(QStringLiteral("(<[0-9A-Fa-f]+>) (<[0-9A-Fa-f]+>) (\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
  for (const auto& [n, body] : objects) {
    const auto t = toUnicode.match(QString::fromLatin1(body));
    if (!t.hasMatch()) continue;
    const QString cmap = QString::fromLatin1(streams[t.captured(1).toInt()]);
    for (auto m = range.globalMatch(cmap); m.hasNext();) {
      const auto r = m.next();
      const int first = numbers(r.captured(1))[0], last = numbers(r.captured(2))[0];
      const std::vector<int> to = numbers(r.captured(3));
      for (int g = first; g <= last; ++g)
        letters[n][g] = QChar(to.size() == 1 ? to[0] + g - first : to[size_t(g - first)]);
    }
  }
  std::map<QString, int> fontObjects;  // by resource name
  static const QRegularExpression fontResource(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
  for (auto m = fontResource.globalMatch(all); m.hasNext();) {
    const auto f = m.next();
    fontObjects[f.captured(1)] = f.captured(2).toInt();
  }

  std::vector<DrawnText> drawn;
  static const QRegularExpression token(QStringLiteral("<[0-9A-Fa-f]*>|/[^\\s/<\\[]+|[^\\s<\\[\\]/]+"));
  for (const auto& [n, content] : streams) {
    if (!content.contains("BT")) continue;
    std::vector<double> ctm{1, 0, 0, 1, 0, 0};
    std::vector<std::vector<double>> saved;
    QStringList operands;
    double fontSize = 0, textScale = 1;
    int font = 0;
    DrawnText text;
    for (auto m = token.globalMatch(QString::fromLatin1(content)); m.hasNext();) {
      const QString t = m.next().captured();
      const QChar c = t[0];
      if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('<')) {
        operands << t;
        continue;
      }
      auto number = [&](int i) { return operands[operands.size() - 6 + i].toDouble(); };
      if (t == QLatin1String("q")) saved.push_back(ctm);
      else if (t == QLatin1String("Q") && !saved.empty()) ctm = saved.back(), saved.pop_back();
      else if (t == QLatin1String("cm")) ctm = {number(0) * ctm[0], 0, 0, number(3) * ctm[3], 0, 0};
      else if (t == QLatin1String("Tf")) font = fontObjects[operands[operands.size() - 2].mid(1)], fontSize = operands.last().toDouble();
      else if (t == QLatin1String("Tm")) textScale = number(0);
      else if (t == QLatin1String("BT")) text = {};
      else if (t == QLatin1String("Tj"))
        for (const int g : numbers(operands.last())) text.text += letters[font][g];
      else if (t == QLatin1String("ET")) {
        text.text = text.text.simplified();  // a blank may come as any white space
        text.points = std::abs(fontSize * textScale * ctm[0]);
        drawn.push_back(text);
      }
      operands.clear();
    }
  }
  return drawn;
}

enum class Output { Pdf, PrintToFile };

struct DrawnCase {
  const char* name;
  int line;  // 0-based in kLines
  Col column;
  const char* text;
  bool smaller;  // drawn smaller than the table
};

const DrawnCase kDrawn[] = {
    {"AtTheTablesSize", 0, Description, "ARTERIAL BLOOD GAS", false},
    {"NameAtTheTablesSize", 3, Patient, "SANTOS, ANA", false},
    {"StatusSmaller", 1, Status, "REQUESTED", true},
    {"SlipSmaller", 0, Slip, "OR-0000542", true},
};

class DrawnSizeTest : public TextFittingTest, public ::testing::WithParamInterface<std::tuple<Output, const DrawnCase*>> {};

// A size between whole points is drawn as it is, not at the nearest whole point (an 8.5 pt table at 9,
// a word fitted at 6.09 pt at 6): the text takes the width the layout measured for it.
TEST_P(DrawnSizeTest, ATextIsDrawnAtTheSizeTheLayoutGaveIt) {
  const auto [output, c] = GetParam();
  auto report = transactions(false);
  const QString path = outPath(QStringLiteral("drawn.pdf"));
  if (output == Output::Pdf) {
    ASSERT_TRUE(report->SavePdf(path));
  } else {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(report->Print(printer));
  }
  const Document& doc = report->document();
  const Document::CellText cell = doc.DetailCell(c->line, c->column);
  ASSERT_EQ(strings(cell.lines), std::vector<std::string>{c->text});
  const double points = cell.points[0];
  if (c->smaller) {
    EXPECT_LT(points, doc.TablePoints());
    EXPECT_GT(std::abs(points - std::round(points)), 0.05) << "between whole points";
  } else {
    EXPECT_EQ(points, 8.5);
  }
  const std::vector<DrawnText> drawn = drawnTexts(path);
  int found = 0;
  for (const DrawnText& d : drawn)
    if (d.text == QLatin1String(c->text)) {
      ++found;
      EXPECT_NEAR(d.points, points, 0.01);
    }
  EXPECT_GT(found, 0) << drawn.size() << " texts drawn";
}

INSTANTIATE_TEST_SUITE_P(TransactionReport, DrawnSizeTest, ::testing::Combine(::testing::Values(Output::Pdf, Output::PrintToFile), testsupport::EachCase(kDrawn)),
                         [](const ::testing::TestParamInfo<std::tuple<Output, const DrawnCase*>>& info) {
                           return std::string(std::get<0>(info.param) == Output::Pdf ? "Pdf_" : "Print_") + std::get<1>(info.param)->name;
                         });

}  // namespace
