#include "platform/reports/document.h"

#include <QDataStream>
#include <QDateTime>
#include <QTemporaryFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/text_order.h"
#include "platform/db/values.h"

namespace reports {

namespace {

// Qt sizes a font in whole pixels of the painter's unit: in points, an 8.5 pt table would be
// measured and drawn at 9 pt and a word fitted at 6.09 pt at 6. Text is measured and drawn in
// pixels of a 64th of a point instead, alike on every device.
constexpr double kFontSteps = 64;

QFont pageFont(double points, bool bold) {
  QFont f(QStringLiteral("Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(std::max(1, qRound(points * kFontSteps)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);  // metrics that scale with the page
  return f;
}

}  // namespace

// A font's measures in points of the page, as it is drawn.
class PageMetrics {
 public:
  PageMetrics(double points, bool bold) : m_(pageFont(points, bold)) {}
  double horizontalAdvance(const QString& text) const { return m_.horizontalAdvance(text) / kFontSteps; }
  double horizontalAdvance(QChar c) const { return m_.horizontalAdvance(c) / kFontSteps; }
  double averageCharWidth() const { return m_.averageCharWidth() / kFontSteps; }
  double maxWidth() const { return m_.maxWidth() / kFontSteps; }

 private:
  QFontMetricsF m_;
};

namespace {

// Heights in points.
constexpr double kCompany = 18, kAddress = 13, kTitle = 22, kSubtitle = 13, kHeaderGap = 8;
constexpr double kHeaderText = 13, kHeadings = 16, kPageFooter = 18;
constexpr double kDetail = 12, kGroupHeader = 16, kGroupFooter = 15, kGrandTotal = 19, kText = 13, kBlank = 8;
constexpr double kCellPad = 3, kIndent = 10;
// Detail rows laid out at a time when going as far as a page or a group: about a page's worth, so
// that little more than asked for is laid out.
constexpr int kRowsAtATime = 64;
// Rows read from the data at a time: each block goes to the spool before the next is read.
constexpr int kReadBlock = 4096;
// How the making of lines stood is kept for every so many pages; a page is made again from the
// last such page before it.
constexpr int kPagesPerCheckpoint = 32;
// Pages whose lines are kept once made again (those on show, around them, being printed).
constexpr size_t kPagesKept = 4;

const QLocale& numberLocale() {
  static const QLocale l(QLocale::English, QLocale::UnitedStates);
  return l;
}

std::optional<double> asNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
      return v.toDouble();
    case QMetaType::Bool:
      return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
      bool ok = false;
      const double d = v.toString().trimmed().toDouble(&ok);
      if (ok) return d;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<QDateTime> asDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
  if (v.typeId() == QMetaType::QString) return db::ParseDateText(v.toString().trimmed());
  return std::nullopt;
}

Qt::Alignment qtAlign(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// Font sizes in points.
constexpr double kDetailPoints = 8.5;

// What a text of printable ASCII letters takes, worked out from its letters: each letter's own
// width and, for each pair of letters, what shaping them together adds (a kerned "PA" is narrower
// than its letters). Shaping a text is most of laying a line out, and a year's report has half a
// million lines; the table is made once per font size (ten thousand pairs shaped once).
class LetterWidths {
 public:
  static const LetterWidths& of(double points) {
    static std::map<double, std::unique_ptr<LetterWidths>> made;
    auto& w = made[points];
    if (!w) w.reset(new LetterWidths(PageMetrics(points, false)));
    return *w;
  }
  // The text's width as shaped, give or take a rounding per letter; nothing for a letter outside
  // the table.
  std::optional<double> width(QStringView text) const {
    double wide = 0;
    int before = -1;
    for (const QChar c : text) {
      const int at = int(c.unicode()) - kFirst;
      if (at < 0 || at >= kCount) return std::nullopt;
      wide += advance_[size_t(at)];
      if (before >= 0) wide += pair_[size_t(before * kCount + at)];
      before = at;
    }
    return wide;
  }
  // Whether `text` fits `width`, settled by the table where it is clear by more than the rounding
  // of its letters; nothing near the edge (the text is then shaped).
  std::optional<bool> fits(QStringView text, double width) const {
    const auto wide = this->width(text);
    if (!wide) return std::nullopt;
    const double rounding = 0.05 + double(text.size()) / 32;
    if (*wide + rounding <= width) return true;
    if (*wide - rounding > width) return false;
    return std::nullopt;
  }

 private:
  static constexpr int kFirst = 32, kCount = 95;  // ' ' to '~'
  explicit LetterWidths(const PageMetrics& m) : advance_(kCount), pair_(size_t(kCount * kCount)) {
    for (int a = 0; a < kCount; ++a) advance_[size_t(a)] = m.horizontalAdvance(QChar(kFirst + a));
    for (int a = 0; a < kCount; ++a)
      for (int b = 0; b < kCount; ++b) {
        const QChar two[] = {QChar(kFirst + a), QChar(kFirst + b)};
        pair_[size_t(a * kCount + b)] = m.horizontalAdvance(QString(two, 2)) - advance_[size_t(a)] - advance_[size_t(b)];
      }
  }
  std::vector<double> advance_;
  std::vector<double> pair_;
};

// Whether `text` fits `width`: by the table of letters where it settles it, else shaped.
bool fits(const PageMetrics& m, const LetterWidths* letters, QStringView text, double width) {
  if (letters)
    if (const auto settled = letters->fits(text, width)) return *settled;
  return m.horizontalAdvance(text.toString()) <= width;
}

// A text too wide for its column is drawn just small enough to fit, with this much to spare.
constexpr double kFitMargin = 0.98;

// The size a line of text `wide` points wide at `points` is drawn at in `width` points: its own,
// or just small enough to fit when it is wider (a word longer than its column, a total larger than
// its column was made for).
double fittedPoints(double points, double wide, double width) {
  if (wide <= width || wide <= 0) return points;
  return std::max(points * width / wide * kFitMargin, 1.0);
}

// The least size a word wider than its column is drawn at, in a table drawn at `points`: a status
// or a slip number a little too wide still reads at a glance whole; a long name would shrink to
// nothing, and is broken instead (wrapText).
double leastPoints(double points) { return std::min(points, std::max(6.0, 0.7 * points)); }

bool breaksAfter(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('/'); }

// Breaks a word (`width` points being too narrow for it even drawn at the least size) over lines
// of `width`: after a hyphen or a slash, as many of its parts on a line as fit; a part too wide for
// a line of its own is drawn smaller down to the least size (`alone` points wide at the table's
// size), and cut where the line is full only beyond that. Every line but the last goes to `take`;
// the last is returned, for the next words to follow on.
template <typename Take>
QStringView breakWord(const PageMetrics& m, const LetterWidths* letters, QStringView word, double width, double alone, Take&& take) {
  while (!word.isEmpty() && !fits(m, letters, word, width)) {
    qsizetype cut = 0, part = word.size();  // the line taken; the first part
    for (qsizetype at = 1; at + 1 < word.size(); ++at) {
      if (!breaksAfter(word[at])) continue;
      if (part == word.size()) part = at + 1;
      if (!fits(m, letters, word.left(at + 1), width)) break;
      cut = at + 1;
    }
    if (cut == 0 && fits(m, letters, word.left(part), alone)) cut = part;
    if (cut == 0)
      for (cut = 1; cut < part && fits(m, letters, word.left(cut + 1), width);) ++cut;
    take(word.left(cut));
    word = word.mid(cut);
  }
  return word;
}

// The lines `text` takes in `width` points at `points`, each handed to `take`: broken between
// words (one space between two words of a line). A word wider than the column is a line of its
// own, drawn smaller (fittedPoints): "RESULTE / D" or a slip number cut in two reads as something
// else. Only a word that would be drawn below the least size is broken (breakWord). A year's
// report wraps hundreds of thousands of names: a line is a view of the text.
template <typename Take>
void wrapText(const PageMetrics& m, double points, const QString& text, double width, const LetterWidths* letters, Take&& take) {
  if (fits(m, letters, text, width)) {
    take(QStringView(text));
    return;
  }
  // the widest a word drawn smaller may be at `points`
  const double alone = width * kFitMargin * points / leastPoints(points);
  // the words one space apart, so that every line is a stretch of them
  QString squeezed;
  if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) || text.contains(QLatin1String("  ")))
    squeezed = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
  const QStringView all = squeezed.isNull() ? QStringView(text) : QStringView(squeezed);
  qsizetype start = -1, end = -1;  // the line so far: all[start, end)
  bool taken = false;
  auto takeLine = [&](QStringView line) {
    take(line);
    taken = true;
  };
  for (qsizetype i = 0, n = all.size(); i < n;) {
    qsizetype wordEnd = all.indexOf(QLatin1Char(' '), i);
    if (wordEnd < 0) wordEnd = n;
    if (start >= 0) {
      if (fits(m, letters, all.mid(start, wordEnd - start), width)) {
        end = wordEnd;
        i = wordEnd + 1;
        continue;
      }
      takeLine(all.mid(start, end - start));
    }
    // the word starts a line: one too wide for the column a line by itself, or broken
    const QStringView word = all.mid(i, wordEnd - i);
    if (fits(m, letters, word, width)) {
      start = i;
    } else if (fits(m, letters, word, alone)) {
      takeLine(word);
      start = -1;
    } else {
      const QStringView rest = breakWord(m, letters, word, width, alone, takeLine);
      start = rest.isEmpty() ? -1 : wordEnd - rest.size();
    }
    end = wordEnd;
    i = wordEnd + 1;
  }
  if (start >= 0) takeLine(all.mid(start, end - start));
  else if (!taken) takeLine(QStringView());
}

QStringList wrapLines(const PageMetrics& m, double points, const QString& text, double width) {
  QStringList lines;
  wrapText(m, points, text, width, nullptr, [&](QStringView line) { lines << line.toString(); });
  return lines;
}

// The widest text a pattern of digits stands for ("00:00 PM"): each 0 the font's widest digit, and
// AM where that is wider than PM, so that every date or time of a column fits as the widest does.
double widestForm(const PageMetrics& m, const QString& pattern) {
  QChar digit = QLatin1Char('0');
  for (char c = '1'; c <= '9'; ++c)
    if (m.horizontalAdvance(QLatin1Char(c)) > m.horizontalAdvance(digit)) digit = QLatin1Char(c);
  QString text = pattern;
  text.replace(QLatin1Char('0'), digit);
  double wide = m.horizontalAdvance(text);
  if (text.contains(QLatin1String("PM"))) wide = std::max(wide, m.horizontalAdvance(text.replace(QLatin1String("PM"), QLatin1String("AM"))));
  return wide;
}

// The pattern of a format whose texts all have one form; empty for the others.
QString formOf(Format format) {
  switch (format) {
    case Format::Date: return QStringLiteral("00/00/0000");
    case Format::DateTime: return QStringLiteral("00/00/0000 00:00 PM");
    case Format::Time: return QStringLiteral("00:00 PM");
    default: return {};
  }
}

// Fonts are asked for in points of the page; the painter's transform does the device's scaling.
class Fonts {
 public:
  explicit Fonts(QPainter& p) : p_(p) {}
  void use(double points, bool bold) {
    points_ = points;
    bold_ = bold;
    p_.setFont(pageFont(points, bold));
    metrics_.emplace(points, bold);
  }
  // Draws `text` in `rect` (points) on one line, never cut: a text wider than the rect is drawn in
  // a font just small enough (a total larger than its column was made for, say).
  void draw(const QRectF& rect, Qt::Alignment align, const QString& text) {
    const double points = points_, fitted = fittedPoints(points, metrics_->horizontalAdvance(text), rect.width());
    if (fitted != points) {
      const bool bold = bold_;
      use(fitted, bold);
      drawLine(rect, align, text);
      use(points, bold);
      return;
    }
    drawLine(rect, align, text);
  }
  // Draws lines one under the other, each `lineHeight` tall, from the rect's top.
  void drawLines(const QRectF& rect, Qt::Alignment align, const QStringList& lines, double lineHeight) {
    for (int i = 0; i < lines.size(); ++i)
      draw(QRectF(rect.left(), rect.top() + lineHeight * i, rect.width(), lineHeight), align, lines[i]);
  }
  // Draws a cell's lines at the sizes the layout gave them (Document::DetailCell).
  void drawCell(const QRectF& rect, Qt::Alignment align, const Document::CellText& cell, double lineHeight) {
    for (int i = 0; i < cell.lines.size(); ++i) {
      if (cell.points[size_t(i)] != points_) use(cell.points[size_t(i)], bold_);
      drawLine(QRectF(rect.left(), rect.top() + lineHeight * i, rect.width(), lineHeight), align, cell.lines[i]);
    }
  }

 private:
  // Drawn in the font's pixels, steps of a point (pageFont).
  void drawLine(const QRectF& rect, Qt::Alignment align, const QString& text) {
    const QTransform page = p_.transform();
    p_.scale(1 / kFontSteps, 1 / kFontSteps);
    p_.drawText(QRectF(rect.topLeft() * kFontSteps, rect.size() * kFontSteps), int(align | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                text);
    p_.setTransform(page);
  }

  QPainter& p_;
  double points_ = kDetailPoints;
  bool bold_ = false;
  std::optional<PageMetrics> metrics_;
};

}  // namespace

// A group key made once per row, ordered the way the server sorts: Nulls first, then numbers,
// then dates, then texts in the server's order of texts (text_order.h).
struct Document::GroupKey {
  int rank = 0;
  double number = 0;
  QByteArray text;  // UTF-8
  static GroupKey of(const QVariant& v) {
    GroupKey k;
    if (v.isNull() || !v.isValid()) return k;
    if (v.typeId() == QMetaType::QDateTime) {
      k.rank = 2;
      k.number = double(v.toDateTime().toMSecsSinceEpoch());
    } else if (v.typeId() != QMetaType::QString && asNumber(v)) {
      k.rank = 1;
      k.number = *asNumber(v);
    } else {
      k.rank = 3;
      k.text = db::Text(v).toUtf8();
    }
    return k;
  }
  int compare(const GroupKey& o) const {
    if (rank != o.rank) return rank < o.rank ? -1 : 1;
    if (rank == 3) return db::CompareTexts(text, o.text);
    return number < o.number ? -1 : (number > o.number ? 1 : 0);
  }
};

// Compares the keys of two rows, level after level as the sort does; `level` (when asked for) is
// the first level where they differ, `n` when they fall in the same groups.
int Document::compareKeys(const GroupKey* a, const GroupKey* b, size_t n, size_t* level) {
  for (size_t g = 0; g < n; ++g)
    if (const int c = a[g].compare(b[g])) {
      if (level) *level = g;
      return c;
    }
  if (level) *level = n;
  return 0;
}

struct Document::KeyLess {
  bool operator()(const GroupKey& a, const GroupKey& b) const { return a.compare(b) < 0; }
};

// Rows read whose outermost key sorts after the rows being laid out, by that key; each group's
// rows in the order they came, which the sort keeps among equal keys.
// Only the rows' numbers are held (a year's rows may all wait): their keys are made again from
// the spool as the group is taken.
struct Document::Waiting {
  struct Group {
    std::vector<int> rows;
    std::vector<quint8> levels;      // per row, the outermost group it differs in from the row before
    std::vector<GroupKey> lastKeys;  // of the last row
    bool inOrder = true;             // every row sorts at or after the one before it
  };
  std::map<GroupKey, Group, KeyLess> groups;
  std::optional<GroupKey> lastOuter;  // of the last row read
  bool turned = false;                // an outer key came after one that sorts after it
};

QString FormatValue(const QVariant& value, Format format) {
  if (value.isNull() || !value.isValid()) return {};
  switch (format) {
    case Format::Text:
      return db::Text(value);
    case Format::Upper:
      return db::Text(value).toUpper();
    // rounded as money is everywhere (half away from zero, from the decimal value), totals too
    case Format::Money:
      if (const auto n = asNumber(value)) return db::FixedText(*n, 2, db::Digits::Grouped);
      return db::Text(value);
    case Format::Number:
      if (const auto n = asNumber(value)) {
        if (*n == std::floor(*n) && std::fabs(*n) < 1e15) return numberLocale().toString(qlonglong(*n));
        QString s = db::FixedText(*n, 2, db::Digits::Grouped);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s;
      }
      return db::Text(value);
    case Format::Date:
      if (const auto d = asDateTime(value)) return d->date().toString(QStringLiteral("MM/dd/yyyy"));
      return db::Text(value);
    case Format::DateTime:
      if (const auto d = asDateTime(value)) return QLocale::c().toString(*d, QStringLiteral("MM/dd/yyyy hh:mm AP"));
      return db::Text(value);
    case Format::Time:
      if (const auto d = asDateTime(value)) return QLocale::c().toString(d->time(), QStringLiteral("hh:mm AP"));
      return db::Text(value);
  }
  return db::Text(value);
}

QString ExpandText(const QString& text, const NameLookup& lookup, const QString& reportName) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('}') && i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
      out += c;
      ++i;
      continue;
    }
    if (c != QLatin1Char('{')) {
      out += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
      out += c;
      ++i;
      continue;
    }
    const int close = text.indexOf(QLatin1Char('}'), i + 1);
    if (close < 0) throw ReportError(QStringLiteral("Report %1: a brace is not closed in \"%2\"").arg(reportName, text));
    const QString inner = text.mid(i + 1, close - i - 1).trimmed();
    const int colon = inner.indexOf(QLatin1Char(':'));
    const QString name = (colon < 0 ? inner : inner.left(colon)).trimmed();
    Format format = Format::Text;
    if (colon >= 0) {
      const QString f = inner.mid(colon + 1).trimmed().toLower();
      bool known = false;
      for (Format k : {Format::Text, Format::Upper, Format::Money, Format::Number, Format::Date, Format::DateTime, Format::Time})
        if (FormatName(k) == f) {
          format = k;
          known = true;
        }
      if (!known) throw ReportError(QStringLiteral("Report %1: unknown format \"%2\"").arg(reportName, f));
    }
    const auto value = lookup(name);
    if (!value) throw ReportError(QStringLiteral("Report %1: the text \"%2\" names {%3}, which the report does not know").arg(reportName, text, name));
    out += FormatValue(*value, format);
    i = close;
  }
  return out;
}

// How far the layout got: the lines made from the sorted rows, and the page they are being put on.
struct Document::Progress {
  Maker maker;
  int placed = 0;    // lines put on pages
  Page page;         // the page being filled
  double room = 0;   // what is left of it, in points
};

// A cell as the spool writes it: a tag, then the value's own bytes (a text its UTF-16, a date its
// day and milliseconds), and any other kind of value as QDataStream writes it. Written and read
// back many thousand times a second for a year's report: a generic stream is most of that time.
namespace {

enum class CellTag : char { Invalid, Text, NullText, Int, LongLong, Double, DateTime, Other };

template <typename T>
void put(QByteArray& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

void writeCell(QByteArray& out, const QVariant& v) {
  auto tag = [&](CellTag t) { out.append(char(t)); };
  switch (v.typeId()) {
    case QMetaType::UnknownType:
      tag(CellTag::Invalid);
      return;
    case QMetaType::QString: {
      if (v.isNull()) {
        tag(CellTag::NullText);
        return;
      }
      const QString& text = *static_cast<const QString*>(v.constData());
      tag(CellTag::Text);
      put(out, qint32(text.size()));
      out.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
      return;
    }
    case QMetaType::Int:
      if (v.isNull()) break;
      tag(CellTag::Int);
      put(out, qint32(v.toInt()));
      return;
    case QMetaType::LongLong:
      if (v.isNull()) break;
      tag(CellTag::LongLong);
      put(out, qint64(v.toLongLong()));
      return;
    case QMetaType::Double:
      if (v.isNull()) break;
      tag(CellTag::Double);
      put(out, v.toDouble());
      return;
    case QMetaType::QDateTime: {
      const QDateTime d = v.toDateTime();
      if (!d.isValid() || (d.timeSpec() != Qt::LocalTime && d.timeSpec() != Qt::UTC)) break;
      tag(CellTag::DateTime);
      put(out, char(d.timeSpec() == Qt::UTC));
      put(out, qint64(d.date().toJulianDay()));
      put(out, qint32(d.time().msecsSinceStartOfDay()));
      return;
    }
    default:
      break;
  }
  QByteArray bytes;
  {
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << v;
  }
  tag(CellTag::Other);
  put(out, qint32(bytes.size()));
  out.append(bytes);
}

QVariant readCell(const char*& at) {
  switch (CellTag(*at++)) {
    case CellTag::Invalid: return QVariant();
    case CellTag::NullText: return QVariant(QString());
    case CellTag::Text: {
      const qint32 n = take<qint32>(at);
      QString text(n, Qt::Uninitialized);
      std::memcpy(text.data(), at, size_t(n) * sizeof(QChar));
      at += qsizetype(n) * qsizetype(sizeof(QChar));
      return QVariant(std::move(text));
    }
    case CellTag::Int: return QVariant(int(take<qint32>(at)));
    case CellTag::LongLong: return QVariant(qlonglong(take<qint64>(at)));
    case CellTag::Double: return QVariant(take<double>(at));
    case CellTag::DateTime: {
      const bool utc = take<char>(at) != 0;
      const QDate day = QDate::fromJulianDay(take<qint64>(at));
      const QTime time = QTime::fromMSecsSinceStartOfDay(take<qint32>(at));
      return QVariant(QDateTime(day, time, utc ? Qt::UTC : Qt::LocalTime));
    }
    case CellTag::Other: {
      const qint32 n = take<qint32>(at);
      QDataStream stream(QByteArray::fromRawData(at, n));
      stream.setVersion(QDataStream::Qt_6_0);
      QVariant v;
      stream >> v;
      at += n;
      return v;
    }
  }
  return QVariant();
}

// Steps over a cell written by writeCell.
void skipCell(const char*& at) {
  switch (CellTag(*at++)) {
    case CellTag::Invalid:
    case CellTag::NullText: return;
    case CellTag::Text: at += qsizetype(take<qint32>(at)) * qsizetype(sizeof(QChar)); return;
    case CellTag::Int: at += sizeof(qint32); return;
    case CellTag::LongLong: at += sizeof(qint64); return;
    case CellTag::Double: at += sizeof(double); return;
    case CellTag::DateTime: at += sizeof(char) + sizeof(qint64) + sizeof(qint32); return;
    case CellTag::Other: at += take<qint32>(at); return;
  }
}

}  // namespace

// The rows read, in the order they came, as the layout reads them again: in blocks of rows, the
// latest kept as values and the rest written out (to a temporary file once they are many). Writing
// a year's blocks out, and letting go of their values, is much of reading it: a thread of the
// spool's own does both while the layout goes on.
//
// A block written out holds the cells of the summed fields first, then where each row starts, then
// the rows. Rows laid out long after they were read (the outer groups that waited) are added up
// from the first part alone, and a group's caption reads its one row, not the whole block.
struct Document::Spool {
  static constexpr int kBlockRows = 256;
  static constexpr size_t kBlocksKept = 32;
  // Blocks handed to the writer and not written yet, at most: the rows read stay bounded.
  static constexpr size_t kBlocksQueued = 64;
  static qint64& inMemory() {
    static qint64 bytes = kDefaultInMemory;
    return bytes;
  }
  static constexpr qint64 kDefaultInMemory = 4 << 20;
  using Values = std::shared_ptr<const std::vector<QVariant>>;

  Spool() : file(std::make_unique<QTemporaryFile>()) {}
  ~Spool() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(m);
      stop = true;
    }
    cv.notify_all();
    writer.join();
  }

  QString reportName;
  int fields = 0;
  // The fields the layout adds up, set before the first row comes: each block writes them apart.
  std::vector<int> summedFields;
  std::vector<int> summedAt;  // per field, its place among summedFields; -1 when not summed
  void setSummed(const std::vector<bool>& summed) {
    summedFields.clear();
    summedAt.assign(summed.size(), -1);
    for (size_t f = 0; f < summed.size(); ++f)
      if (summed[f]) {
        summedAt[f] = int(summedFields.size());
        summedFields.push_back(int(f));
      }
  }
  int count = 0;
  int sealed = 0;                 // full blocks, written or on their way
  std::vector<QVariant> filling;  // the rows of the block being filled
  std::vector<std::pair<int, Values>> kept;  // the latest last

  // Takes the row's values: the data forgets the row after.
  void append(const db::Recordset& data, int row) {
    for (int c = 0; c < fields; ++c) filling.push_back(data.TakeCell(row, c));
    if (++count % kBlockRows == 0) seal();
  }
  void seal() {
    auto values = std::make_shared<const std::vector<QVariant>>(std::move(filling));
    filling = {};
    filling.reserve(size_t(kBlockRows * fields));
    {
      std::unique_lock lock(m);
      if (!writer.joinable()) writer = std::thread([this] { write(); });
      cv.wait(lock, [&] { return queue.size() < kBlocksQueued || !failure.isEmpty(); });
      if (!failure.isEmpty()) fail();
      queue.push_back(values);
    }
    cv.notify_all();
    keep(sealed++, std::move(values));
  }
  // The block kept last is the one read next: the layout reads a block's cells one after the other.
  void keep(int block, Values values) {
    if (kept.size() >= kBlocksKept) {
      // the writer lets go of its values, off the layout's way
      {
        std::lock_guard lock(m);
        released.push_back(std::move(kept.front().second));
      }
      cv.notify_all();
      kept.erase(kept.begin());
    }
    lastBlock = block;
    last = values.get();
    kept.emplace_back(block, std::move(values));
  }
  int lastBlock = -1;
  const std::vector<QVariant>* last = nullptr;
  // A block still kept, or none.
  const std::vector<QVariant>* keptBlock(int block) const {
    if (block == lastBlock) return last;
    for (size_t i = kept.size(); i-- > 0;)
      if (kept[i].first == block) return kept[i].second.get();
    return nullptr;
  }
  const std::vector<QVariant>& blockOf(int block) {
    if (const std::vector<QVariant>* values = keptBlock(block)) {
      lastBlock = block;
      last = values;
      return *last;
    }
    const Written w = written(block);
    const QByteArray bytes = bytesOf(w, w.rowsAt(), w.size - w.rowsAt());
    auto values = std::make_shared<std::vector<QVariant>>(size_t(kBlockRows * fields));
    const char* cursor = bytes.constData();
    for (QVariant& v : *values) v = readCell(cursor);
    keep(block, values);
    return *last;
  }
  QVariant cell(int row, int field) {
    const int block = row / kBlockRows;
    const size_t at = size_t(row % kBlockRows) * size_t(fields) + size_t(field);
    if (block == sealed) return filling[at];
    return blockOf(block)[at];
  }
  // A cell of a row read on its own (a group's caption), without making its block's values.
  QVariant loneCell(int row, int field) {
    const int block = row / kBlockRows;
    const int inBlock = row % kBlockRows;
    const size_t at = size_t(inBlock) * size_t(fields) + size_t(field);
    if (block == sealed) return filling[at];
    if (const std::vector<QVariant>* values = keptBlock(block)) return (*values)[at];
    const Written w = written(block);
    const QByteArray starts = bytesOf(w, w.summedSize + qint64(inBlock) * qint64(sizeof(quint32)), 2 * qint64(sizeof(quint32)));
    const char* s = starts.constData();
    const quint32 from = take<quint32>(s);
    const quint32 to = inBlock + 1 < kBlockRows ? take<quint32>(s) : quint32(w.size);
    const QByteArray bytes = bytesOf(w, from, to - from);
    const char* cursor = bytes.constData();
    for (int f = 0; f < field; ++f) skipCell(cursor);
    return readCell(cursor);
  }
  // The fields the layout adds up: of a block not kept, only theirs are read again (the layout
  // adds up every row, and shows only some).
  int summedBlock = -1;
  std::vector<QVariant> summedCells;  // the block's, row after row
  QVariant summedCell(int row, int field) {
    const int block = row / kBlockRows;
    const size_t at = size_t(row % kBlockRows) * size_t(fields) + size_t(field);
    if (block == sealed) return filling[at];
    if (const std::vector<QVariant>* values = keptBlock(block)) return (*values)[at];
    const int place = summedAt[size_t(field)];
    if (place < 0) return blockOf(block)[at];
    const size_t each = summedFields.size();
    if (block != summedBlock) {
      const Written w = written(block);
      const QByteArray bytes = bytesOf(w, 0, w.summedSize);
      summedCells.resize(size_t(kBlockRows) * each);
      const char* cursor = bytes.constData();
      for (QVariant& v : summedCells) v = readCell(cursor);
      summedBlock = block;
    }
    return summedCells[size_t(row % kBlockRows) * each + size_t(place)];
  }

 private:
  // Where a block was written: `size` bytes from `at`, its summed cells the first `summedSize`.
  struct Written {
    qint64 at = 0;
    int size = 0;
    int summedSize = 0;
    int rowsAt() const { return summedSize + kBlockRows * int(sizeof(quint32)); }
  };
  // Where block `block` is, once the writer has written it.
  Written written(int block) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return int(blocks.size()) > block || !failure.isEmpty(); });
    if (!failure.isEmpty()) fail();
    return blocks[size_t(block)];
  }
  // `size` bytes of a written block, from `from` within it.
  QByteArray bytesOf(const Written& w, qint64 from, qint64 size) {
    std::lock_guard lock(m);
    if (!failure.isEmpty()) fail();
    if (!file->isOpen()) return memory.mid(w.at + from, size);
    QByteArray bytes;
    if (file->seek(w.at + from)) bytes = file->read(size);
    if (bytes.size() != size) {
      failure = file->errorString();
      fail();
    }
    return bytes;
  }
  [[noreturn]] void fail() const {
    throw ReportError(QStringLiteral("Report %1: its rows cannot be kept in a temporary file (%2).").arg(reportName, failure));
  }
  // The writer's: each block handed over, written in turn; the values let go of.
  void write() {
    for (int sizeBefore = 0;;) {
      Values values;
      std::vector<Values> letGo;
      {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stop || !queue.empty() || !released.empty(); });
        if (stop) return;
        letGo.swap(released);
        if (!queue.empty()) values = queue.front();
      }
      letGo.clear();
      if (!values) continue;
      QByteArray bytes;
      // a block's bytes are about the last one's: grown once, not doubled from nothing
      bytes.reserve(sizeBefore + sizeBefore / 4);
      const size_t rowCells = size_t(fields);
      for (size_t row = 0; row < size_t(kBlockRows); ++row)
        for (int f : summedFields) writeCell(bytes, (*values)[row * rowCells + size_t(f)]);
      const int summedSize = int(bytes.size());
      bytes.resize(summedSize + kBlockRows * qsizetype(sizeof(quint32)));
      for (size_t row = 0; row < size_t(kBlockRows); ++row) {
        const quint32 start = quint32(bytes.size());
        std::memcpy(bytes.data() + summedSize + row * sizeof(quint32), &start, sizeof start);
        for (size_t c = 0; c < rowCells; ++c) writeCell(bytes, (*values)[row * rowCells + c]);
      }
      sizeBefore = int(bytes.size());
      values.reset();
      {
        std::lock_guard lock(m);
        if (!store(bytes, summedSize)) {
          failure = file->errorString().isEmpty() ? QStringLiteral("no room") : file->errorString();
          queue.clear();
        } else {
          queue.pop_front();
        }
      }
      cv.notify_all();
    }
  }
  // Under the lock: the block's bytes after the others, in memory or in the file once they are many.
  bool store(const QByteArray& bytes, int summedSize) {
    if (!failure.isEmpty()) return true;
    if (!file->isOpen() && memory.size() + bytes.size() > inMemory()) {
      if (!file->open() || file->write(memory) != memory.size()) return false;
      memory = QByteArray();
    }
    qint64 at = 0;
    if (file->isOpen()) {
      at = file->size();
      if (!file->seek(at) || file->write(bytes) != bytes.size()) return false;
    } else {
      at = memory.size();
      memory += bytes;
    }
    blocks.push_back({at, int(bytes.size()), summedSize});
    return true;
  }

  std::mutex m;
  std::condition_variable cv;
  std::deque<Values> queue;     // blocks to write, in order
  std::vector<Values> released;  // values the layout let go of, for the writer to free
  std::vector<Written> blocks;
  QByteArray memory;
  std::unique_ptr<QTemporaryFile> file;
  QString failure;  // why the blocks cannot be kept
  bool stop = false;
  std::thread writer;
};

Document::Document(const Definition& def, const db::Recordset& data, NameLookup names, const QPageLayout& layout)
    : def_(def), data_(data), spool_(std::make_unique<Spool>()), progress_(std::make_unique<Progress>()), names_(std::move(names)) {
  pageSize_ = layout.fullRect(QPageLayout::Point).size();
  body_ = layout.paintRect(QPageLayout::Point);
  prepare();
}

Document::~Document() {
  if (spooling_) data_.SetOnRead(nullptr);
}

void Document::SetSpoolInMemory(qint64 bytes) { Spool::inMemory() = bytes < 0 ? Spool::kDefaultInMemory : bytes; }

QVariant Document::rowCell(int row, int field) const { return spooling_ ? spool_->cell(row, field) : data_.Cell(row, field); }

int Document::rowsRead() const { return spooling_ ? spool_->count : data_.FetchedCount(); }

QVariant Document::cell(int detail, int column) const {
  return rowCell(order_[size_t(detail)], columnIndex_[size_t(column)]);
}

// Moves the rows read since into the spool, in whole blocks while more are to come, and lets the
// data forget them.
void Document::spoolRead() const {
  if (!spooling_) return;
  Spool& sp = *spool_;
  const int have = data_.FetchedCount();
  if (!data_.AllFetched() && have - sp.count < Spool::kBlockRows) return;
  // 0: read before the columns were laid out, measured when laid out
  const bool measured = wraps_.size() == def_.columns.size();
  for (int row = sp.count; row < have; ++row) {
    rowLines_.push_back(measured ? quint16(std::min(measureRow([&](int field) -> const QVariant& { return data_.Cell(row, field); }), 0xFFFF)) : 0);
    sp.append(data_, row);
  }
  data_.Forget(have);
}

QStringList Document::DetailTexts(int detail) const {
  QStringList out;
  for (size_t c = 0; c < def_.columns.size(); ++c) out << FormatValue(cell(detail, int(c)), def_.columns[c].format);
  return out;
}

NameLookup Document::rowNames(int row) const {
  return [this, row](const QString& name) -> std::optional<QVariant> {
    if (const int i = fieldAt(name); i >= 0) return spooling_ ? spool_->loneCell(row, i) : data_.Cell(row, i);
    return names_(name);
  };
}

int Document::fieldAt(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void Document::prepare() {
  const NameLookup& names = names_;
  const QString& rn = def_.name;
  fields_ = data_.IsOpen() ? data_.FieldNames() : QStringList();
  spool_->reportName = rn;
  spool_->fields = int(fields_.size());
  // The fields added up, known before any row is spooled (a name in a title may read them all).
  std::vector<bool> summed(fields_.size(), false);
  if (!def_.data.isEmpty())
    for (const Column& c : def_.columns)
      if (const int i = fieldAt(c.field); i >= 0 && (c.total || c.count)) summed[size_t(i)] = true;
  spool_->setSummed(summed);
  // Rows still to be read go to the spool as they come, whoever reads them (a text naming
  // {RecordCount}, another statement on the connection that reads them all first, the layout).
  // Rows read whole before are the caller's, and read where they are.
  spooling_ = data_.IsOpen() && !data_.AllFetched();
  if (spooling_) {
    data_.SetOnRead([this] { spoolRead(); });
    // the engine reads on while the pages are laid out
    data_.ReadAhead(8 * kReadBlock);
  }
  company_ = ExpandText(QStringLiteral("{Company}"), names, rn);
  address_ = ExpandText(QStringLiteral("{Address}"), names, rn);
  title_ = ExpandText(def_.title, names, rn);
  for (const TextLine& t : def_.subtitles) subtitles_.push_back(ExpandText(t.text, names, rn));
  for (const TextLine& t : def_.headerTexts) headerTexts_.push_back(ExpandText(t.text, names, rn));
  footerLeft_ = QStringLiteral("Printed ") + QLocale::c().toString(clk::workstationNow(), QStringLiteral("MM/dd/yyyy hh:mm AP"));

  // Columns and groups name fields of the data.
  auto fieldIndex = [&](const QString& name) {
    const int i = fieldAt(name);
    if (i < 0) throw ReportError(QStringLiteral("Report %1: the data have no field %2").arg(rn, name));
    return i;
  };
  if (!def_.data.isEmpty() && data_.IsOpen()) {
    for (const Column& c : def_.columns) columnIndex_.push_back(fieldIndex(c.field));
  } else {
    columnIndex_.assign(def_.columns.size(), -1);
  }
  if (data_.IsOpen())
    for (const reports::Group& g : def_.groups) groupIndex_.push_back(fieldIndex(g.field));
  layOutColumns();
  const size_t ngroup = groupIndex_.size();
  openGroups_.assign(ngroup, -1);
  lastKeys_.resize(ngroup);
  // Rows still to be read are taken as they come for as long as they come in order.
  waiting_ = std::make_unique<Waiting>();
  reading_ = data_.IsOpen() && !data_.AllFetched();
  spoolRead();
  if (!reading_ || !takeRows()) sortAll();

  const bool summaries = def_.hasSummaries();
  // Whether a caption names something the report does not know is the same for every row: the
  // group captions are made as their groups are found, and each footer caption is expanded once
  // now, so that laying out cannot fail.
  if (!order_.empty() && summaries)
    for (size_t lv = ngroup; lv-- > 0;) ExpandText(def_.groups[lv].footerCaption, rowNames(order_[0]), rn);
  if (summaries) grandTotalCaption_ = ExpandText(def_.grandTotalCaption, names, rn);
  for (const TextLine& t : def_.footerTexts) footerTexts_.push_back(ExpandText(t.text, names, rn));
  resetLayout();
}

GroupNode& Document::node(int group) const {
  const GroupStart& g = groups_[size_t(group)];
  std::vector<GroupNode>& siblings = g.parent < 0 ? tree_ : node(g.parent).children;
  return siblings[size_t(g.position)];
}

// The groups starting at detail line `detail` (data row `row`): those at `level` and inside it.
// Each caption is made from the group's first row.
void Document::startGroups(int detail, int row, size_t level) const {
  for (size_t g = level; g < groupIndex_.size(); ++g) {
    const int parent = g == 0 ? -1 : openGroups_[g - 1];
    std::vector<GroupNode>& siblings = parent < 0 ? tree_ : node(parent).children;
    siblings.push_back({ExpandText(def_.groups[g].caption, rowNames(row), def_.name), -1, {}});
    groups_.push_back({detail, g, parent, int(siblings.size() - 1)});
    openGroups_[g] = int(groups_.size() - 1);
  }
}

// Takes the rows read since the last call: a row of the outer group being laid out as it comes,
// one of a later outer group into that group's wait. False, with the rest left, at the first row
// the sort would put among the rows taken: before the outer group being laid out, or before the
// row above it in that group.
bool Document::takeRows() const {
  const size_t ngroup = groupIndex_.size();
  Waiting& w = *waiting_;
  std::vector<GroupKey> keys(ngroup);
  spoolRead();
  for (; read_ < rowsRead(); ++read_) {
    const int row = read_;
    if (ngroup == 0) {
      order_.push_back(row);
      continue;
    }
    rowKeys(row, keys.data());
    if (w.lastOuter && keys[0].compare(*w.lastOuter) < 0) w.turned = true;
    w.lastOuter = keys[0];
    const int outer = order_.empty() ? 1 : keys[0].compare(lastKeys_[0]);
    if (outer < 0) return false;
    if (outer == 0) {
      if (compareKeys(lastKeys_.data(), keys.data(), ngroup, nullptr) > 0) return false;
      takeRow(row, keys.data());
      continue;
    }
    Waiting::Group& group = w.groups[keys[0]];
    size_t level = 0;
    if (!group.rows.empty() && compareKeys(group.lastKeys.data(), keys.data(), ngroup, &level) > 0) group.inOrder = false;
    group.rows.push_back(row);
    group.levels.push_back(quint8(level));
    group.lastKeys = keys;
  }
  if (data_.AllFetched() && read_ == rowsRead()) {
    reading_ = false;
    while (!w.groups.empty()) takeWaiting();
  } else if (order_.empty() && !w.groups.empty()) {
    takeWaiting();  // nothing is laid out yet: the first outer group read goes first
  }
  return true;
}

// Row `row`'s group keys, outermost first, into `keys`.
void Document::rowKeys(int row, GroupKey* keys) const {
  for (size_t g = 0; g < groupIndex_.size(); ++g) keys[g] = GroupKey::of(rowCell(row, groupIndex_[g]));
}

// Puts a row after the rows taken, with the groups it starts.
void Document::takeRow(int row, const GroupKey* keys) const {
  const size_t ngroup = groupIndex_.size();
  size_t level = 0;
  if (!order_.empty()) compareKeys(lastKeys_.data(), keys, ngroup, &level);
  takeRowAt(row, level);
  std::copy(keys, keys + ngroup, lastKeys_.begin());
}

// Puts a row after the rows taken, starting the groups at `level` and inside it (the row's keys
// are left for the caller to note).
void Document::takeRowAt(int row, size_t level) const {
  order_.push_back(row);
  startGroups(int(order_.size() - 1), row, level);
}

// Takes the rows of the first outer group that waits, sorted (stably) unless they came in order.
// Any more of its rows must sort at or after the last of them.
void Document::takeWaiting() const {
  const auto first = waiting_->groups.begin();
  const Waiting::Group& group = first->second;
  const size_t ngroup = groupIndex_.size();
  if (group.inOrder) {
    // in the order they came, where each one's groups start was noted as it came: the rows are not
    // read back for their keys, only the last one's are noted for rows still to come
    for (size_t i = 0; i < group.rows.size(); ++i) takeRowAt(group.rows[i], i == 0 ? 0 : group.levels[i]);
    rowKeys(group.rows.back(), lastKeys_.data());
  } else {
    std::vector<GroupKey> keys(group.rows.size() * ngroup);
    for (size_t i = 0; i < group.rows.size(); ++i) rowKeys(group.rows[i], keys.data() + i * ngroup);
    std::vector<size_t> at(group.rows.size());
    std::iota(at.begin(), at.end(), size_t(0));
    std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
      return compareKeys(keys.data() + a * ngroup, keys.data() + b * ngroup, ngroup, nullptr) < 0;
    });
    for (size_t i : at) takeRow(group.rows[i], keys.data() + i * ngroup);
  }
  waiting_->groups.erase(first);
}

// The layout has laid out every row taken and rows are still to be read. While the outer keys
// have come in order, the outer groups that wait (those whose rows came in order) are taken, as
// data in order would be: a row of an outer group before them would then restart the layout.
// Once the outer groups have taken turns they wait for the last row.
void Document::moveOn() const {
  Waiting& w = *waiting_;
  while (!w.turned && !w.groups.empty() && w.groups.begin()->second.inOrder) takeWaiting();
}

// Reads every row and sorts them into their groups (stably, so that a group's rows keep the order
// they came in), and finds the groups afresh.
void Document::sortAll() const {
  if (data_.IsOpen())
    while (!data_.AllFetched()) data_.Fetch(data_.FetchedCount() + kReadBlock);
  spoolRead();
  const int rowCount = rowsRead();
  reading_ = false;
  waiting_->groups.clear();
  order_.resize(size_t(rowCount));
  for (int r = 0; r < rowCount; ++r) order_[size_t(r)] = r;
  tree_.clear();
  groups_.clear();
  const size_t ngroup = groupIndex_.size();
  if (ngroup == 0) return;
  // The group keys, made once: a row's keys side by side.
  std::vector<GroupKey> keys(size_t(rowCount) * ngroup);
  for (int r = 0; r < rowCount; ++r) rowKeys(r, keys.data() + size_t(r) * ngroup);
  auto keysOf = [&](int row) { return keys.data() + size_t(row) * ngroup; };
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return compareKeys(keysOf(a), keysOf(b), ngroup, nullptr) < 0; });
  // A group starts where its key or an outer one changes.
  for (int d = 0; d < rowCount; ++d) {
    size_t level = 0;
    if (d > 0) compareKeys(keysOf(order_[size_t(d - 1)]), keysOf(order_[size_t(d)]), ngroup, &level);
    startGroups(d, order_[size_t(d)], level);
  }
}

// Nothing laid out: the first line goes on the first page.
void Document::resetLayout() const {
  Progress& pr = *progress_;
  const size_t ngroup = groupIndex_.size();
  pages_.clear();
  checkpoints_.clear();
  replay_.reset();
  kept_.clear();
  groupsPlaced_ = 0;
  pr = Progress();
  Maker& m = pr.maker;
  m.sums.assign(ngroup + 1, std::vector<db::Currency>(def_.columns.size()));
  m.counts.assign(ngroup + 1, std::vector<int>(def_.columns.size(), 0));
  m.openRow.assign(ngroup, -1);
  pr.room = body_.height() - headerHeight(0) - kPageFooter;
  checkpoints_.push_back(m);
}

// Reads up to `rows` more rows and takes them; rows out of order sort them all and start the
// layout afresh.
void Document::readOn(int rows) const {
  // In blocks, each taken before the next is read: the rows go to the spool as they come.
  for (int left = rows; left > 0 && !data_.AllFetched(); left -= kReadBlock) {
    data_.Fetch(data_.FetchedCount() + std::clamp(left, int(Spool::kBlockRows), kReadBlock));
    if (!takeRows()) {
      sortAll();
      resetLayout();
      ++restarts_;
      return;
    }
  }
  if (takeRows()) return;
  sortAll();
  resetLayout();
  ++restarts_;
}

int Document::DetailCount() const {
  if (reading_) readOn(INT_MAX);
  return int(order_.size());
}

std::shared_ptr<const Document::Summary> Document::takeSummary(Maker& m, size_t level, const QString& caption) const {
  auto s = std::make_shared<Summary>();
  s->caption = caption;
  s->values.resize(def_.columns.size());
  for (size_t c = 0; c < def_.columns.size(); ++c) {
    if (def_.columns[c].total) s->values[c] = m.sums[level][c].toDouble();
    else if (def_.columns[c].count) s->values[c] = m.counts[level][c];
  }
  std::fill(m.sums[level].begin(), m.sums[level].end(), db::Currency());
  std::fill(m.counts[level].begin(), m.counts[level].end(), 0);
  return s;
}

void Document::closeGroups(Maker& m, size_t downTo) const {
  for (size_t lv = groupIndex_.size(); lv-- > downTo;) {
    if (def_.hasSummaries()) {
      auto summary = takeSummary(m, lv, ExpandText(def_.groups[lv].footerCaption, rowNames(m.openRow[lv]), def_.name));
      m.lines.push_back({Kind::GroupFooter, quint8(lv), -1, 1, std::move(summary)});
    } else if (lv == 0) {
      m.lines.push_back({Kind::Blank, 0, -1});
    }
  }
}

// Makes the lines of the next `rows` detail rows, and after the last row the report's closing lines.
void Document::makeLines(Maker& m, int rows) const {
  const size_t ncol = def_.columns.size();
  const size_t ngroup = groupIndex_.size();
  const bool summaries = def_.hasSummaries();
  const int rowCount = int(order_.size());
  const int end = m.next + std::min(rows, rowCount - m.next);
  for (int d = m.next; d < end; ++d) {
    const int row = order_[size_t(d)];
    // The groups starting here: the outermost one's level closes the groups at and inside it.
    if (m.nextGroup < groups_.size() && groups_[m.nextGroup].detail == d) {
      if (d > 0) closeGroups(m, groups_[m.nextGroup].level);
      for (; m.nextGroup < groups_.size() && groups_[m.nextGroup].detail == d; ++m.nextGroup) {
        const size_t g = groups_[m.nextGroup].level;
        m.openRow[g] = row;
        m.lines.push_back({Kind::GroupHeader, quint8(g), int(m.nextGroup)});
      }
    }
    m.lines.push_back({Kind::Detail, quint8(ngroup), d, detailRows(d)});
    if (summaries) {
      for (size_t c = 0; c < ncol; ++c) {
        const Column& col = def_.columns[c];
        if (!col.total && !col.count) continue;
        const QVariant v = spooling_ ? spool_->summedCell(row, columnIndex_[c]) : rowCell(row, columnIndex_[c]);
        db::Currency n;
        if (col.total && asNumber(v)) n = db::Currency::fromVariant(v);
        // a number is never blank: it is not written out to find that it is there
        const int type = v.typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
        const bool present = !v.isNull() && (number || !db::Text(v).trimmed().isEmpty());
        for (size_t lv = 0; lv <= ngroup; ++lv) {
          m.sums[lv][c] += n;
          if (present) ++m.counts[lv][c];
        }
      }
    }
  }
  m.next = end;
  if (end < rowCount || reading_) return;

  if (rowCount > 0) closeGroups(m, 0);
  if (summaries) m.lines.push_back({Kind::GrandTotal, 0, -1, 1, takeSummary(m, ngroup, grandTotalCaption_)});
  if (!footerTexts_.empty()) {
    m.lines.push_back({Kind::Blank, 0, -1});
    for (size_t i = 0; i < footerTexts_.size(); ++i) m.lines.push_back({Kind::Text, quint8(i), int(i)});
  }
  m.made = true;
}

double Document::lineHeight(const Line& line) const {
  switch (line.kind) {
    case Kind::Detail: return kDetail * line.rows;
    case Kind::GroupHeader: return kGroupHeader;
    case Kind::GroupFooter: return kGroupFooter;
    case Kind::GrandTotal: return kGrandTotal;
    case Kind::Text: return kText;
    case Kind::Blank: return kBlank;
  }
  return kDetail;
}

double Document::headingsHeight() const { return kHeadings + (headingRows_ - 1) * (kDetail - 1); }

double Document::headerHeight(int page) const {
  double h = kCompany + kAddress + kTitle + kSubtitle * double(subtitles_.size()) + kHeaderGap;
  if (page == 0 && !headerTexts_.empty()) h += kHeaderText * double(headerTexts_.size()) + kHeaderGap;
  if (!def_.columns.empty()) h += headingsHeight();
  return h;
}

// Each column gets at least what it must hold whole: a date column a full date, an amount column
// its largest total as the footers print it, a text column its heading's longest word; the rest
// of the page's width is shared out among them in proportion to their widths in characters.
// Columns that need more than the page has are all drawn in a smaller font.
void Document::layOutColumns() {
  const size_t n = def_.columns.size();
  const double width = body_.width();
  columnEdges_.assign(n + 1, body_.left());
  wraps_.assign(n, false);
  measured_.assign(n, {});
  headingLines_.assign(n, {});
  if (n == 0) return;
  const PageMetrics plain(kDetailPoints, false), bold(kDetailPoints, true);
  std::vector<double> need(n), weight(n);
  for (size_t c = 0; c < n; ++c) {
    const Column& col = def_.columns[c];
    weight[c] = std::max(col.width, 1.0);
    double content = 0;
    for (const QString& word : col.heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      content = std::max(content, bold.horizontalAdvance(word));
    const bool summed = col.total || col.count;
    switch (col.count ? Format::Number : col.format) {
      case Format::Date:
      case Format::DateTime:
      case Format::Time: content = std::max(content, widestForm(plain, formOf(col.format))); break;
      // A department's totals stay under a hundred million; a larger one is drawn smaller.
      case Format::Money:
        content = std::max(content, summed ? bold.horizontalAdvance(QStringLiteral("99,999,999.99")) : plain.horizontalAdvance(QStringLiteral("9,999,999.99")));
        break;
      case Format::Number:
        content = std::max(content, summed ? bold.horizontalAdvance(QStringLiteral("9,999,999")) : plain.horizontalAdvance(QStringLiteral("99,999")));
        break;
      case Format::Text:
      case Format::Upper:
        // Long names wrap; a column is never narrower than a few letters.
        wraps_[c] = true;
        content = std::max(content, plain.averageCharWidth() * std::min(weight[c], 6.0));
        break;
    }
    need[c] = content + 2 * kCellPad + 0.5;
  }
  const double needed = std::accumulate(need.begin(), need.end(), 0.0);
  std::vector<double> widths(n);
  double scale = 1;
  if (needed >= width) {
    scale = width / needed;
    for (size_t c = 0; c < n; ++c) widths[c] = need[c] * scale;
  } else {
    // Columns whose share falls short get what they need; the others share what is left, until
    // no share falls short.
    std::vector<bool> fixed(n, false);
    for (bool changed = true; changed;) {
      changed = false;
      double room = width, shared = 0;
      for (size_t c = 0; c < n; ++c) {
        if (fixed[c]) room -= need[c];
        else shared += weight[c];
      }
      for (size_t c = 0; c < n; ++c) {
        widths[c] = fixed[c] ? need[c] : room * weight[c] / shared;
        if (!fixed[c] && widths[c] < need[c]) fixed[c] = changed = true;
      }
    }
  }
  for (size_t c = 0; c < n; ++c) columnEdges_[c + 1] = columnEdges_[c] + widths[c];
  tablePoints_ = kDetailPoints * scale;
  const PageMetrics headings(tablePoints_, true), details(tablePoints_, false);
  widestChar_ = details.maxWidth();
  // A column of dates or times is drawn at one size, the one its widest form fits at.
  columnPoints_.assign(n, tablePoints_);
  for (size_t c = 0; c < n; ++c)
    if (const QString form = formOf(def_.columns[c].format); !form.isEmpty() && !def_.columns[c].count)
      columnPoints_[c] = fittedPoints(tablePoints_, widestForm(details, form), widths[c] - 2 * kCellPad);
  headingRows_ = 1;
  for (size_t c = 0; c < n; ++c) {
    headingLines_[c] = wrapLines(headings, tablePoints_, def_.columns[c].heading, widths[c] - 2 * kCellPad);
    headingRows_ = std::max(headingRows_, int(headingLines_[c].size()));
  }
}

Document::CellText Document::DetailCell(int detail, int column) const {
  CellText out;
  const size_t c = size_t(column);
  textLines(cell(detail, column), c, &out.lines);
  const double room = columnEdges_[c + 1] - columnEdges_[c] - 2 * kCellPad, points = columnPoints_[c];
  const LetterWidths& letters = LetterWidths::of(points);
  std::optional<PageMetrics> metrics;
  for (const QString& line : out.lines) {
    if (letters.fits(line, room) == true) {
      out.points.push_back(points);
      continue;
    }
    if (!metrics) metrics.emplace(points, false);
    out.points.push_back(fittedPoints(points, metrics->horizontalAdvance(line), room));
  }
  return out;
}

// The lines a value takes in a column, into `lines` when asked for: one unless the column wraps and
// the text is too wide.
int Document::textLines(const QVariant& value, size_t column, QStringList* lines) const {
  const QString text = FormatValue(value, def_.columns[column].format);
  const double room = columnEdges_[column + 1] - columnEdges_[column] - 2 * kCellPad;
  const LetterWidths* letters = wraps_[column] && text.size() * widestChar_ > room ? &LetterWidths::of(tablePoints_) : nullptr;
  if (!letters || letters->fits(text, room) == true) {
    if (lines) *lines << text;
    return 1;
  }
  // A text that must be shaped to be measured is mostly one that comes again and again (an exam's
  // name on every one of its lines): its count is remembered, a few per column.
  MeasuredText* known = nullptr;
  if (!lines) {
    known = &measured_[column][qHash(text) % kMeasuredPerColumn];
    if (known->lines > 0 && known->text == text) return known->lines;
  }
  if (!detailMetrics_) detailMetrics_ = std::make_unique<const PageMetrics>(tablePoints_, false);
  int count = 0;
  wrapText(*detailMetrics_, tablePoints_, text, room, letters, [&](QStringView line) {
    ++count;
    if (lines) *lines << line.toString();
  });
  if (known) *known = {text, count};
  return count;
}

int Document::detailRows(int detail) const {
  const int row = order_[size_t(detail)];
  if (size_t(row) < rowLines_.size() && rowLines_[size_t(row)] > 0) return rowLines_[size_t(row)];
  return measureRow([&](int field) { return rowCell(row, field); });
}

// The text lines of a row: those of its tallest wrapped cell.
template <typename CellOf>
int Document::measureRow(const CellOf& cellOf) const {
  int rows = 1;
  for (size_t c = 0; c < def_.columns.size(); ++c)
    if (wraps_[c]) rows = std::max(rows, textLines(cellOf(columnIndex_[c]), c, nullptr));
  return rows;
}

// Puts the lines made so far on pages; a page is done when a line no longer fits on it.
void Document::placeLines() const {
  Progress& pr = *progress_;
  const Maker& m = pr.maker;
  for (; pr.placed < m.end(); ++pr.placed) {
    const int i = pr.placed;
    double need = lineHeight(m.at(i));
    // A group header never ends a page: it goes along with the line after it.
    if (m.at(i).kind == Kind::GroupHeader) {
      if (i + 1 < m.end()) need += lineHeight(m.at(i + 1));
      else if (!m.made) break;  // that line is not made yet
    }
    if (need > pr.room && pr.page.count > 0) startPage(i);
    const Line& l = m.at(i);
    ++pr.page.count;
    pr.room -= lineHeight(l);
    if (l.kind == Kind::GroupHeader) {
      node(l.index).page = PagesLaidOut();
      groupsPlaced_ = l.index + 1;
    }
  }
  if (m.made && pr.placed == m.end()) {
    pages_.push_back(pr.page);
    progress_.reset();
  }
}

// The page being filled is done; the next starts with line `line`. The lines before it are let go,
// and every few pages how the making of lines stands is kept, to make the pages again from there.
void Document::startPage(int line) const {
  Progress& pr = *progress_;
  pages_.push_back(pr.page);
  pr.page = Page{line, 0};
  pr.room = body_.height() - headerHeight(int(pages_.size())) - kPageFooter;
  pr.maker.dropBefore(line);
  if (pages_.size() % kPagesPerCheckpoint == 0) checkpoints_.push_back(pr.maker);
}

// The lines of a page laid out, made again from the last kept state before it, or going on from the
// page made last when it comes before this one (pages shown or printed in order).
const std::vector<Document::Line>& Document::pageLines(int page) const {
  for (size_t i = kept_.size(); i-- > 0;)
    if (kept_[i].first == page) return kept_[i].second;
  const int from = page / kPagesPerCheckpoint * kPagesPerCheckpoint;
  if (!replay_ || replay_->first > page || replay_->first < from) replay_.emplace(from, checkpoints_[size_t(from / kPagesPerCheckpoint)]);
  Maker& m = replay_->second;
  std::vector<Line> lines;
  for (int& at = replay_->first; at <= page; ++at) {
    const Page& p = pages_[size_t(at)];
    while (m.end() < p.first + p.count && !m.made && m.next < int(order_.size())) makeLines(m, kRowsAtATime);
    if (m.end() < p.first + p.count && !m.made) makeLines(m, 0);  // the closing lines
    if (at == page) lines.assign(m.lines.begin() + (p.first - m.base), m.lines.begin() + (p.first + p.count - m.base));
    m.dropBefore(p.first + p.count);
  }
  if (kept_.size() >= kPagesKept) kept_.erase(kept_.begin());
  kept_.emplace_back(page, std::move(lines));
  return kept_.back().second;
}

bool Document::LayOutMore(int rows) const {
  if (!progress_) return true;
  if (reading_ && progress_->maker.next == int(order_.size())) {
    readOn(rows);
    if (reading_ && progress_->maker.next == int(order_.size())) moveOn();
  }
  // Made in bounded steps, so that the lines made and not yet on a page stay few.
  for (int left = rows; progress_ && !progress_->maker.made && left > 0; left -= kRowsAtATime) {
    makeLines(progress_->maker, std::min(left, kRowsAtATime));
    placeLines();
    if (progress_ && progress_->maker.next == int(order_.size())) break;
  }
  if (progress_) placeLines();
  return IsComplete();
}

void Document::layOutAll() const {
  while (!LayOutMore(kReadBlock)) {
  }
}

bool Document::HasPage(int page) const {
  // A page is done once the line after it is placed.
  while (!IsComplete() && PagesLaidOut() <= page) LayOutMore(kRowsAtATime);
  return page >= 0 && page < PagesLaidOut();
}

int Document::PageCount() const {
  layOutAll();
  return PagesLaidOut();
}

int Document::GroupPage(int group) const {
  if (group < 0 || group >= int(groups_.size())) return -1;
  while (!IsComplete() && GroupsLaidOut() <= group) LayOutMore(kRowsAtATime);
  return node(group).page;
}

double Document::GroupTop(int group) const {
  const int page = GroupPage(group);
  if (page < 0 || !HasPage(page)) return -1;
  double y = body_.top() + headerHeight(page);
  for (const Line& l : pageLines(page)) {
    if (l.kind == Kind::GroupHeader && l.index == group) return y;
    y += lineHeight(l);
  }
  return -1;
}

QStringList Document::PageTexts(int page) const {
  QStringList out;
  if (!HasPage(page)) return out;
  for (const Line& l : pageLines(page)) {
    switch (l.kind) {
      case Kind::Detail: out << DetailTexts(l.index).join(QLatin1Char('\t')); break;
      case Kind::GroupHeader: out << node(l.index).caption; break;
      case Kind::GroupFooter:
      case Kind::GrandTotal: {
        QStringList cells{l.summary->caption};
        for (size_t c = 0; c < def_.columns.size(); ++c)
          cells << FormatValue(l.summary->values[c], def_.columns[c].count ? Format::Number : def_.columns[c].format);
        out << cells.join(QLatin1Char('\t'));
        break;
      }
      case Kind::Text: out << footerTexts_[size_t(l.index)]; break;
      case Kind::Blank: out << QString(); break;
    }
  }
  return out;
}

void Document::PaintPage(QPainter& p, int pageIndex) const {
  layOutAll();
  paint(p, pageIndex);
}

void Document::paint(QPainter& p, int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= PagesLaidOut()) return;
  const std::vector<Line>& lines = pageLines(pageIndex);
  Fonts fonts(p);
  p.setPen(Qt::black);
  const double left = body_.left(), width = body_.width();
  double y = body_.top();

  fonts.use(13, true);
  fonts.draw(QRectF(left, y, width, kCompany), Qt::AlignHCenter, company_);
  y += kCompany;
  fonts.use(9, false);
  fonts.draw(QRectF(left, y, width, kAddress), Qt::AlignHCenter, address_);
  y += kAddress;
  fonts.use(11.5, true);
  fonts.draw(QRectF(left, y + 4, width, kTitle - 4), Qt::AlignHCenter, title_);
  y += kTitle;
  for (size_t i = 0; i < subtitles_.size(); ++i) {
    fonts.use(9, def_.subtitles[i].bold);
    fonts.draw(QRectF(left, y, width, kSubtitle), qtAlign(def_.subtitles[i].align), subtitles_[i]);
    y += kSubtitle;
  }
  y += kHeaderGap;
  if (pageIndex == 0 && !headerTexts_.empty()) {
    for (size_t i = 0; i < headerTexts_.size(); ++i) {
      fonts.use(9, def_.headerTexts[i].bold);
      fonts.draw(QRectF(left, y, width, kHeaderText), qtAlign(def_.headerTexts[i].align), headerTexts_[i]);
      y += kHeaderText;
    }
    y += kHeaderGap;
  }

  const size_t ncol = def_.columns.size();
  const std::vector<double>& xs = columnEdges_;
  auto cellRect = [&](size_t c, double top, double h) {
    return QRectF(xs[c] + kCellPad, top, xs[c + 1] - xs[c] - 2 * kCellPad, h);
  };
  const double table = tablePoints_;

  if (ncol > 0) {
    fonts.use(table, true);
    const double rowHeight = kDetail - 1;
    for (size_t c = 0; c < ncol; ++c)
      fonts.drawLines(cellRect(c, y + 1, rowHeight), qtAlign(def_.columns[c].align), headingLines_[c], rowHeight);
    y += headingsHeight() - 2;
    p.setPen(QPen(Qt::black, 0.8));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
    y += 2;
  }

  // The first column that shows a summary: footer captions end there.
  size_t firstSummary = ncol;
  for (size_t c = 0; c < ncol; ++c)
    if (def_.columns[c].total || def_.columns[c].count) {
      firstSummary = c;
      break;
    }
  auto paintSummary = [&](const Summary& s, double top, double h, bool grand) {
    const double captionEnd = firstSummary > 0 ? xs[firstSummary] : xs[ncol];
    fonts.use(table, true);
    p.setPen(QPen(Qt::black, grand ? 0.8 : 0.4));
    for (size_t c = 0; c < ncol; ++c) {
      if (!s.values[c].isValid()) continue;
      p.drawLine(QPointF(xs[c] + kCellPad, top + 1), QPointF(xs[c + 1] - kCellPad, top + 1));
      if (grand) p.drawLine(QPointF(xs[c] + kCellPad, top + 3), QPointF(xs[c + 1] - kCellPad, top + 3));
      const Format f = def_.columns[c].count ? Format::Number : def_.columns[c].format;
      fonts.draw(cellRect(c, top + 2, h - 2), qtAlign(def_.columns[c].align), FormatValue(s.values[c], f));
    }
    const QRectF captionRect(left + kCellPad, top + 2, captionEnd - left - 2 * kCellPad, h - 2);
    if (firstSummary > 0) fonts.draw(captionRect, Qt::AlignLeft, s.caption);
  };

  int fontState = -1;  // detail lines share one font
  for (const Line& l : lines) {
    const double h = lineHeight(l);
    switch (l.kind) {
      case Kind::Detail: {
        if (fontState != 0) {
          fonts.use(table, false);
          p.setPen(Qt::black);
          fontState = 0;
        }
        for (size_t c = 0; c < ncol; ++c)
          fonts.drawCell(cellRect(c, y, kDetail), qtAlign(def_.columns[c].align), DetailCell(l.index, int(c)), kDetail);
        break;
      }
      case Kind::GroupHeader:
        fonts.use(9, true);
        fontState = 1;
        fonts.draw(QRectF(left + kCellPad + kIndent * l.level, y + 3, width - kIndent * l.level, h - 3), Qt::AlignLeft,
                   node(l.index).caption);
        break;
      case Kind::GroupFooter:
      case Kind::GrandTotal:
        paintSummary(*l.summary, y, h, l.kind == Kind::GrandTotal);
        p.setPen(Qt::black);
        fontState = 1;
        break;
      case Kind::Text: {
        const TextLine& t = def_.footerTexts[l.level];
        fonts.use(9, t.bold);
        fontState = 1;
        fonts.draw(QRectF(left, y, width, h), qtAlign(t.align), footerTexts_[size_t(l.index)]);
        break;
      }
      case Kind::Blank:
        break;
    }
    y += h;
  }

  const double footerTop = body_.bottom() - kPageFooter;
  p.setPen(QPen(Qt::black, 0.4));
  p.drawLine(QPointF(left, footerTop + 3), QPointF(left + width, footerTop + 3));
  fonts.use(7.5, false);
  fonts.draw(QRectF(left, footerTop + 4, width / 2, kPageFooter - 4), Qt::AlignLeft, footerLeft_);
  // Only this "of M" waits for the last page: a definition cannot name the page count, and totals
  // come after the lines they sum, so the rest of a laid-out page is final.
  const QString pageText = QStringLiteral("Page %1").arg(pageIndex + 1);
  fonts.draw(QRectF(left + width / 2, footerTop + 4, width / 2, kPageFooter - 4), Qt::AlignRight,
             IsComplete() ? pageText + QStringLiteral(" of %1").arg(PagesLaidOut()) : pageText);
}

QImage Document::PageImage(int page, double dpi) const {
  layOutAll();
  return render(page, dpi);
}

QImage Document::PreviewImage(int page, double dpi) const {
  HasPage(page);
  return render(page, dpi);
}

QImage Document::render(int page, double dpi) const {
  const QSize size(qRound(pageSize_.width() * dpi / 72.0), qRound(pageSize_.height() * dpi / 72.0));
  QImage image(size, QImage::Format_RGB32);
  const int dpm = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double scale = image.logicalDpiY() / 72.0;
  p.scale(scale, scale);
  paint(p, page);
  return image;
}

std::vector<double> Document::SheetColumnWidths() const {
  std::vector<double> out;
  for (const Column& c : def_.columns) out.push_back(std::max(c.width, 4.0));
  if (out.empty()) out.push_back(60);
  return out;
}

std::vector<SheetRow> Document::SheetRows(size_t keepAtMost, size_t* total) const {
  layOutAll();
  std::vector<SheetRow> rows;
  size_t dropped = 0;
  auto textRow = [](const QString& t, bool bold) {
    return SheetRow{SheetCell{t, bold ? SheetCell::Bold : SheetCell::Plain}};
  };
  rows.push_back(textRow(company_, true));
  rows.push_back(textRow(address_, false));
  rows.push_back(textRow(title_, true));
  for (const QString& s : subtitles_) rows.push_back(textRow(s, false));
  for (const QString& s : headerTexts_) rows.push_back(textRow(s, false));
  rows.emplace_back();
  const size_t ncol = def_.columns.size();
  if (ncol > 0) {
    SheetRow headings;
    for (const Column& c : def_.columns) headings.push_back({c.heading, SheetCell::Bold});
    rows.push_back(headings);
  }
  auto numeric = [&](size_t c, const QVariant& v, bool bold) -> SheetCell {
    const Column& col = def_.columns[c];
    const bool money = col.format == Format::Money && !col.count;
    const bool number = col.format == Format::Number || col.count;
    if (money || number) {
      if (const auto n = asNumber(v)) {
        if (money) return {*n, bold ? SheetCell::BoldMoney : SheetCell::Money};
        return {*n, bold ? SheetCell::BoldNumber : SheetCell::Number};
      }
    }
    const QString text = FormatValue(v, col.format);
    if (text.isEmpty()) return {};
    return {text, bold ? SheetCell::Bold : SheetCell::Plain};
  };
  // Page by page, as printed; past `keepAtMost` the rows are only counted.
  for (int page = 0; page < PagesLaidOut(); ++page) {
   for (const Line& l : pageLines(page)) {
    if (rows.size() >= keepAtMost) {
      ++dropped;
      continue;
    }
    switch (l.kind) {
      case Kind::Detail: {
        SheetRow r;
        for (size_t c = 0; c < ncol; ++c) r.push_back(numeric(c, cell(l.index, int(c)), false));
        rows.push_back(std::move(r));
        break;
      }
      case Kind::GroupHeader:
        rows.push_back(textRow(node(l.index).caption, true));
        break;
      case Kind::GroupFooter:
      case Kind::GrandTotal: {
        const Summary& s = *l.summary;
        SheetRow r(ncol);
        for (size_t c = 0; c < ncol; ++c)
          if (s.values[c].isValid()) r[c] = numeric(c, s.values[c], true);
        if (ncol > 0 && !s.values[0].isValid()) r[0] = {s.caption, SheetCell::Bold};
        rows.push_back(std::move(r));
        break;
      }
      case Kind::Text:
        rows.push_back(textRow(footerTexts_[size_t(l.index)], def_.footerTexts[l.level].bold));
        break;
      case Kind::Blank:
        rows.emplace_back();
        break;
    }
   }
  }
  if (total) *total = rows.size() + dropped;
  return rows;
}

}  // namespace reports
