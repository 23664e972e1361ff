// Every report definition run on the demo database, each page painted on a device that records
// the texts drawn: no value or heading is cut short, none runs into its neighbour or off the page,
// and none is drawn too small to read.
#include <QDir>
#include <QFontInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QTextItem>
#include <cmath>
#include <map>

#include "menu_reports_fixture.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

namespace {

using menureportstest::MenuReportsTest;

struct DrawnText {
  QString text;
  QRectF box;  // points
  double points;
  QFont font;
};

// A paint engine that keeps every text item drawn on it, with the box it takes.
class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawLines(const QLineF*, int) override {}
  // The painter may draw a font's pixels smaller than the page's: the box and size as on the page,
  // whose pixel is the point.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QFontMetricsF m(item.font(), paintDevice());
    const QTransform& t = painter()->transform();
    texts.push_back({item.text(), t.mapRect(QRectF(p.x(), p.y() - m.ascent(), item.width(), m.height())),
                     QFontInfo(item.font()).pixelSize() * std::abs(t.m22()), item.font()});
  }
  Type type() const override { return QPaintEngine::User; }
  std::vector<DrawnText> texts;
};

// A page at 72 dots per inch: one pixel is one point, as the report lays out.
class RecordingPage : public QPaintDevice {
 public:
  explicit RecordingPage(QSizeF points) : size_(points.toSize()) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<DrawnText>& texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return qRound(size_.width() * 25.4 / 72);
      case PdmHeightMM: return qRound(size_.height() * 25.4 / 72);
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
  mutable RecordingEngine engine_;
};

// What is wrong with the texts of one painted page; empty when every text reads whole.
QStringList faults(const std::vector<DrawnText>& texts, const QRectF& page) {
  QStringList out;
  constexpr double kSlack = 0.5;
  for (size_t i = 0; i < texts.size(); ++i) {
    const DrawnText& a = texts[i];
    if (a.text.contains(QChar(0x2026))) out << QStringLiteral("cut: \"%1\"").arg(a.text);
    if (a.points < 6) out << QStringLiteral("%1 pt: \"%2\"").arg(a.points).arg(a.text);
    if (a.box.left() < page.left() - kSlack || a.box.right() > page.right() + kSlack)
      out << QStringLiteral("off the page: \"%1\"").arg(a.text);
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const DrawnText& b = texts[j];
      const bool sameLine = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top()) > a.box.height() / 2;
      const bool overlap = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left()) > kSlack;
      if (sameLine && overlap) out << QStringLiteral("\"%1\" runs into \"%2\"").arg(a.text, b.text);
    }
  }
  return out;
}

// The texts drawn on one page of a document.
std::vector<DrawnText> paintedTexts(const reports::Document& doc, int page) {
  RecordingPage device(doc.PageSizePoints());
  {
    QPainter painter(&device);
    doc.PaintPage(painter, page);
  }
  return device.texts();
}

// A value for each parameter that finds demo rows where the report has any.
QString parameterValue(const QString& name) {
  const QDate today = clk::serverNow().date();
  static const QMap<QString, QString> fixed{
      {"Department", "PA"},      {"DeptCode", "PA"},          {"ReportIndex", "1"},       {"PatientGroup", "C"},
      {"SiteCode", "KOV"},       {"ExamCode", "1001"},        {"IdNum", "240103"},         {"RequestNum", "NC-000201"},
      {"Station", "ICU"},        {"ChargeSlipNum", "C1050PA"}, {"CopyLabel", "ORIGINAL COPY"},
      {"HospitalName", "ST. AURELIA MEDICAL CENTER OF THE PHILIPPINES"},
      {"HospitalAddress", "1200 Rizal Avenue corner Taft Avenue, Ermita, Manila"},
      {"PatientName", "DELA CRUZ-VILLANUEVA, MARIA CONCEPCION"}, {"UserName", "ADMINISTRATOR, DEPARTMENT"},
      {"PrintedBy", "ADMINISTRATOR, DEPARTMENT"}, {"RequestedBy", "DR. FIRST MIDDLE LAST"}};
  if (fixed.contains(name)) return fixed.value(name);
  if (name == QLatin1String("DateFrom")) return db::UsDateText(menureportstest::periodStart());
  if (name == QLatin1String("DateTo") || name == QLatin1String("CensusDate") || name == QLatin1String("RequestDate"))
    return db::UsDateText(today);
  return QStringLiteral("X");
}

TEST_F(MenuReportsTest, EveryReportReadsWholeOnEveryPage) {
  const QDir dir(QString::fromLocal8Bit(qgetenv("KAVDELL_REPORTS_DIR")));
  const QStringList files = dir.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.RPT")}, QDir::Files);
  ASSERT_GE(files.size(), 20) << dir.path().toStdString();
  int withRows = 0;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    auto report = reports::Report::Open(dir.filePath(file));
    for (auto& t : report->Tables()) t.SetLogOnInfo(QString(), QStringLiteral("CLINICAL_AREA"), QString(), QString(), gConn);
    for (auto& p : report->ParameterFields()) p.SetCurrentValue(parameterValue(p.Name()));
    report->Refresh();
    const reports::Document& doc = report->document();
    if (doc.DetailCount() > 0) ++withRows;
    const QRectF body = report->PageLayout().paintRect(QPageLayout::Point);
    for (int page = 0; page < std::min(doc.PageCount(), 5); ++page) {
      const std::vector<DrawnText> texts = paintedTexts(doc, page);
      ASSERT_FALSE(texts.empty());
      const QStringList found = faults(texts, body);
      EXPECT_TRUE(found.isEmpty()) << "page " << page + 1 << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }
  }
  // The check means little on empty reports: most must have found demo rows.
  EXPECT_GE(withRows, files.size() / 2);
}

// "Requests From Stations": what became of each request reads as one word on its line.
TEST_F(MenuReportsTest, StationRequestStatusesAreNeverBrokenOverTwoLines) {
  const char* marks[] = {"X", "W", "R", nullptr};
  int n = 0;
  for (const char* mark : marks)
    gConn->Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, "
                                          "RevenueID, ItemID, Description, Quantity, Amount, RequestDate, RequestBy, StationID, "
                                          "Remarks, RecordStatus) VALUES (%1, '100231', '240101', 'I', 'PA', '1008', "
                                          "'PULSE OXIMETRY', 1, 150, getdate(), 'RN O''HARA', '2ND', 'FOR MONITORING', %2)"),
                           QStringLiteral("NC-00090%1").arg(++n), mark));
  auto report = reports::Report::Open(QDir(QString::fromLocal8Bit(qgetenv("KAVDELL_REPORTS_DIR"))).filePath("DailyRequestByStations.rpt"));
  for (auto& t : report->Tables()) t.SetLogOnInfo(QString(), QStringLiteral("CLINICAL_AREA"), QString(), QString(), gConn);
  for (auto& p : report->ParameterFields()) p.SetCurrentValue(parameterValue(p.Name()));
  report->Refresh();
  const reports::Document& doc = report->document();
  QStringList drawn;
  for (int page = 0; page < doc.PageCount(); ++page)
    for (const DrawnText& t : paintedTexts(doc, page)) drawn << t.text;
  for (const char* status : {"PROCESSED", "RESULTED", "REVOKED", "PENDING"}) EXPECT_TRUE(drawn.contains(status)) << status;
}

// The engine's own rules, on a report made to overflow: a long name wraps onto more lines of its
// row, a date keeps its full width beside a wide text column, and a heading wider than its column
// goes onto two lines.
TEST_F(MenuReportsTest, LongNamesWrapAndDatesKeepTheirWidth) {
  testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("CREATE TABLE Clinical_Area..tbWideTest (PatientName varchar(200), Seen datetime, Amount money)"));
  testsupport::GrantWorkstation(*gConn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbWideTest"));
  const QString longName = QStringLiteral("VILLANUEVA-DELA CRUZ Y SANTISTEBAN, MARIA CONCEPCION ESPERANZA DE LOS REYES");
  gConn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbWideTest VALUES (%1, '12/07/2026 12:25', 123456789.5)").arg(db::Quote(longName)));
  gConn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbWideTest VALUES ('CRUZ, ANA', '12/08/2026 08:05', 10)"));
  const reports::Definition def = reports::ParseDefinition(QStringLiteral(
      "title \"Wide\"\n"
      "data SELECT PatientName, Seen, Amount FROM Clinical_Area..tbWideTest ORDER BY Amount DESC\n"
      "column PatientName \"Patient\" width=20\n"
      "column Seen \"Requested on the station\" width=2 format=datetime\n"
      "column Amount \"Amount\" width=4 format=money total\n"
      "column PatientName \"Also the patient\" width=60\n"), QStringLiteral("Wide"));
  const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
  const reports::Document doc(def, gConn->Execute(QStringLiteral("SELECT PatientName, Seen, Amount FROM Clinical_Area..tbWideTest ORDER BY Amount DESC")),
                              [](const QString& name) -> std::optional<QVariant> {
                                if (name == QLatin1String("Company") || name == QLatin1String("Address")) return QVariant(QString());
                                return std::nullopt;
                              },
                              layout);
  const std::vector<DrawnText> texts = paintedTexts(doc, 0);
  const QStringList found = faults(texts, layout.paintRect(QPageLayout::Point));
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
  QStringList drawn;
  for (const DrawnText& t : texts) drawn << t.text;
  const QString all = drawn.join(QLatin1Char(' '));
  EXPECT_TRUE(drawn.contains(QStringLiteral("12/07/2026 12:25 PM")));
  EXPECT_TRUE(drawn.contains(QStringLiteral("123,456,789.50")));
  // Every word of the long name is drawn, over more than one line of the narrow column.
  for (const QString& word : longName.split(QLatin1Char(' '))) EXPECT_TRUE(all.contains(word)) << word.toStdString();
  int nameLines = 0;
  for (const QString& t : drawn)
    if (longName.contains(t) && t != longName && !t.isEmpty()) ++nameLines;
  EXPECT_GE(nameLines, 2);
  EXPECT_FALSE(drawn.contains(QStringLiteral("Requested on the station")));  // on two lines
  EXPECT_TRUE(all.contains(QStringLiteral("Requested")) && all.contains(QStringLiteral("station")));
}

// Whether a name fits its column goes by its width as drawn, kerned pairs and all: a name that fits
// only because its "WA" and "PA" are drawn closer is drawn at the table's size, and every name drawn
// at that size is narrower than every name drawn smaller to fit (a name without a blank is never
// broken). The names run from well inside the column to half again its width, which is still
// drawn large enough to read.
TEST_F(MenuReportsTest, ANameFitsByItsWidthAsDrawn) {
  testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("CREATE TABLE Clinical_Area..tbKernTest (Seq int, PatientName varchar(60))"));
  testsupport::GrantWorkstation(*gConn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbKernTest"));
  // kerned and unkerned names of every length around the column's width
  const QString kerned = QStringLiteral("WAVAPATAYAWAVAPATAYAWAVAPATAYAWAVA"), plain = QStringLiteral("NHMNHMNHMNHMNHMNHMNHMNHMNHMNHMNHMN");
  QStringList names;
  for (int n = 8; n <= 20; ++n) names << kerned.left(n) << plain.left(n);
  for (int i = 0; i < names.size(); ++i)
    gConn->Execute(db::Sql(u"INSERT INTO Clinical_Area..tbKernTest VALUES (%1, %2)", i, names[i]));
  const QString data = QStringLiteral("SELECT PatientName, Seq FROM Clinical_Area..tbKernTest ORDER BY Seq");
  const reports::Definition def = reports::ParseDefinition(QStringLiteral("title \"Kern\"\ndata %1\n"
                                                                          "column PatientName \"Patient\" width=10\n"
                                                                          "column Seq \"No.\" width=40 format=number\n").arg(data),
                                                           QStringLiteral("Kern"));
  const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
  const reports::Document doc(def, gConn->Execute(data), [](const QString&) -> std::optional<QVariant> { return QVariant(QString()); }, layout);
  std::vector<DrawnText> texts;
  for (int page = 0; page < doc.PageCount(); ++page) {
    const std::vector<DrawnText> drawn = paintedTexts(doc, page);
    const QStringList found = faults(drawn, layout.paintRect(QPageLayout::Point));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    texts.insert(texts.end(), drawn.begin(), drawn.end());
  }
  RecordingPage page(doc.PageSizePoints());
  // every name drawn whole, on one line: at the table's size (the largest drawn) or smaller
  std::map<QString, double> sizeOf;
  std::optional<QFont> font;
  double table = 0;
  for (const DrawnText& t : texts)
    if (names.contains(t.text)) {
      sizeOf[t.text] = t.points;
      if (t.points > table) {
        table = t.points;
        font = t.font;
      }
    }
  ASSERT_EQ(sizeOf.size(), size_t(names.size())) << "a name was not drawn whole";
  ASSERT_TRUE(font);
  const QFontMetricsF drawnAs(*font, &page);
  QSet<QString> whole;  // at the table's size
  double widestWhole = 0, narrowestSmaller = 1e9;
  for (const QString& name : names) {
    if (sizeOf[name] == table) {
      whole.insert(name);
      widestWhole = std::max(widestWhole, drawnAs.horizontalAdvance(name));
    } else {
      narrowestSmaller = std::min(narrowestSmaller, drawnAs.horizontalAdvance(name));
    }
  }
  ASSERT_LT(narrowestSmaller, 1e9) << "no name was drawn smaller";
  EXPECT_LT(widestWhole, narrowestSmaller);
  // the kerned names' letters alone are wider than the widest name drawn at the table's size: only
  // their width as drawn fits them
  int kernedWhole = 0;
  for (const QString& name : whole) {
    double letters = 0;
    for (const QChar c : name) letters += drawnAs.horizontalAdvance(c);
    if (letters > narrowestSmaller) ++kernedWhole;
  }
  EXPECT_GT(kernedWhole, 0);
}

}  // namespace

