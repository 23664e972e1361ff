/*
 * Turns the text of a report description into a Definition, and finds and reads the file that
 * holds it. LoadDefinition resolves the path, reads the file as UTF-8 and hands the text to
 * ParseDefinition, which runs a Parser. The Parser first cuts the text into directives, then cuts
 * a directive's rest into arguments or takes it whole as a statement, and fills the Definition in
 * the order of the text. Rules between directives are tested after the last one has been read. A
 * broken rule throws ReportError; ResolveReportPath instead answers an unfound path with an empty
 * string.
 */
#include "platform/reports/definition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace reports {

bool Definition::hasSummaries() const {
  for (const Column& c : columns)
    if (c.total || c.count) return true;
  return false;
}

// These names are also the words the parser accepts after format=, and it compares them with
// lower-cased input, so they must stay in lower case.
QString FormatName(Format format) {
  switch (format) {
    case Format::Text: return QStringLiteral("text");
    case Format::Upper: return QStringLiteral("upper");
    case Format::Money: return QStringLiteral("money");
    case Format::Number: return QStringLiteral("number");
    case Format::Date: return QStringLiteral("date");
    case Format::DateTime: return QStringLiteral("datetime");
    case Format::Time: return QStringLiteral("time");
  }
  return {};
}

namespace {

struct Directive {
  // The directive's first line, counted from 1; errors in its continuation lines are reported with
  // this number too.
  int line = 0;
  QString keyword;
  QString rest;  // everything after the keyword, continuation lines joined with newlines
};

// One argument of a directive: a word, a quoted text, or key=value.
struct Arg {
  QString key;    // empty for a plain word or text
  QString value;
  bool quoted = false;
};

// Holds just the report's name, for messages and for the finished Definition; directives go from
// method to method as arguments, so parse() leaves no state behind.
class Parser {
 public:
  Parser(const QString& name) : name_(name) {}

  [[noreturn]] void fail(int line, const QString& what) const {
    throw ReportError(QStringLiteral("Report %1, line %2: %3").arg(name_, QString::number(line), what));
  }

  // A line starting with a blank continues the directive above it and keeps its indent. A # marks
  // a comment only in the first column: indented, it belongs to the directive being continued.
  // Blank lines are skipped without ending a directive, so a statement may be spaced out with
  // them.
  std::vector<Directive> split(const QString& text) const {
    std::vector<Directive> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      QString line = lines[i];
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
      if (line.front().isSpace()) {
        if (out.empty()) fail(i + 1, QStringLiteral("a continuation line comes before any directive"));
        out.back().rest += QLatin1Char('\n') + line;
        continue;
      }
      static const QRegularExpression head(QStringLiteral("^(\\S+)\\s*(.*)$"));
      const auto m = head.match(line);
      out.push_back({i + 1, m.captured(1).toLower(), m.captured(2)});
    }
    return out;
  }

  // Cuts the rest into arguments at blanks, line breaks included, so options may run over
  // continuation lines. From amount "Amount Due" width=12 total come the word amount, a quoted
  // text, the key width with the value 12, and the word total.
  std::vector<Arg> args(const Directive& d) const {
    std::vector<Arg> out;
    const QString s = d.rest;
    int i = 0;
    // Expects pos on the opening quote and leaves it just after the closing one. A doubled quote
    // stands for one: "5"" tube" gives 5" tube.
    auto quotedAt = [&](int& pos) {
      QString text;
      ++pos;
      for (;;) {
        if (pos >= s.size()) fail(d.line, QStringLiteral("a quoted text has no closing quote"));
        if (s[pos] == QLatin1Char('"')) {
          if (pos + 1 < s.size() && s[pos + 1] == QLatin1Char('"')) {
            text += QLatin1Char('"');
            pos += 2;
            continue;
          }
          ++pos;
          return text;
        }
        text += s[pos++];
      }
    };
    while (i < s.size()) {
      if (s[i].isSpace()) {
        ++i;
        continue;
      }
      Arg a;
      if (s[i] == QLatin1Char('"')) {
        a.value = quotedAt(i);
        a.quoted = true;
      } else {
        const int start = i;
        while (i < s.size() && !s[i].isSpace() && s[i] != QLatin1Char('=')) ++i;
        const QString word = s.mid(start, i - start);
        if (i < s.size() && s[i] == QLatin1Char('=')) {
          ++i;
          a.key = word.toLower();
          if (i < s.size() && s[i] == QLatin1Char('"')) {
            a.value = quotedAt(i);
            a.quoted = true;
          } else {
            const int vs = i;
            while (i < s.size() && !s[i].isSpace()) ++i;
            a.value = s.mid(vs, i - vs);
          }
        } else {
          a.value = word;
        }
      }
      out.push_back(a);
    }
    return out;
  }

  Align align(const Directive& d, const QString& v) const {
    const QString l = v.toLower();
    if (l == QLatin1String("left")) return Align::Left;
    if (l == QLatin1String("center") || l == QLatin1String("centre")) return Align::Center;
    if (l == QLatin1String("right")) return Align::Right;
    fail(d.line, QStringLiteral("unknown alignment \"%1\"").arg(v));
  }

  Format format(const Directive& d, const QString& v) const {
    // A format added to the enum must be listed here as well as in FormatName, or reports cannot
    // ask for it.
    for (Format f : {Format::Text, Format::Upper, Format::Money, Format::Number, Format::Date, Format::DateTime, Format::Time})
      if (FormatName(f) == v.toLower()) return f;
    fail(d.line, QStringLiteral("unknown format \"%1\"").arg(v));
  }

  // A line of text: "text" [align=...] [bold]
  TextLine textLine(const Directive& d) const {
    // The first quoted text is the line; an argument that fits none of the branches is refused, so
    // a misspelt option shows up on loading. The title and grandtotal directives keep just the
    // text of the result, not its alignment or weight.
    TextLine t;
    bool haveText = false;
    for (const Arg& a : args(d)) {
      if (a.key.isEmpty() && a.quoted && !haveText) {
        t.text = a.value;
        haveText = true;
      } else if (a.key == QLatin1String("align")) {
        t.align = align(d, a.value);
      } else if (a.key.isEmpty() && a.value.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0) {
        t.bold = true;
      } else {
        fail(d.line, QStringLiteral("\"%1\" is not understood here").arg(a.value));
      }
    }
    if (!haveText) fail(d.line, QStringLiteral("%1 needs a quoted text").arg(d.keyword));
    return t;
  }

  QString statement(const Directive& d, const QString& text) const {
    const QString s = text.trimmed();
    if (s.isEmpty()) fail(d.line, QStringLiteral("%1 needs a statement").arg(d.keyword));
    return s;
  }

  static bool isName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
  }

  Definition parse(const QString& text) {
    Definition def;
    def.name = name_;
    bool haveData = false;
    for (const Directive& d : split(text)) {
      const QString& k = d.keyword;
      if (k == QLatin1String("title")) {
        def.title = textLine(d).text;
      } else if (k == QLatin1String("subtitle")) {
        TextLine t = textLine(d);
        if (!d.rest.contains(QLatin1String("align="))) t.align = Align::Center;
        def.subtitles.push_back(t);
      } else if (k == QLatin1String("text")) {
        def.headerTexts.push_back(textLine(d));
      } else if (k == QLatin1String("footer")) {
        def.footerTexts.push_back(textLine(d));
      } else if (k == QLatin1String("grandtotal")) {
        def.grandTotalCaption = textLine(d).text;
      } else if (k == QLatin1String("page")) {
        for (const Arg& a : args(d)) {
          const QString v = a.value.toLower();
          if (v == QLatin1String("letter")) def.paper = QPageSize::Letter;
          else if (v == QLatin1String("legal")) def.paper = QPageSize::Legal;
          else if (v == QLatin1String("a4")) def.paper = QPageSize::A4;
          else if (v == QLatin1String("portrait")) def.orientation = QPageLayout::Portrait;
          else if (v == QLatin1String("landscape")) def.orientation = QPageLayout::Landscape;
          else fail(d.line, QStringLiteral("unknown page setting \"%1\"").arg(a.value));
        }
      } else if (k == QLatin1String("parameter")) {
        const auto a = args(d);
        if (a.size() != 1 || !isName(a[0].value)) fail(d.line, QStringLiteral("parameter needs one name"));
        if (def.parameters.contains(a[0].value, Qt::CaseInsensitive))
          fail(d.line, QStringLiteral("the parameter %1 is declared twice").arg(a[0].value));
        def.parameters << a[0].value;
      } else if (k == QLatin1String("data")) {
        if (haveData) fail(d.line, QStringLiteral("a report has one data statement"));
        // statement() refuses an empty text, so an empty def.data means that no data directive was
        // read; the tests after the loop depend on it.
        def.data = statement(d, d.rest);
        haveData = true;
      } else if (k == QLatin1String("serverdata")) {
        if (!def.serverData.isEmpty()) fail(d.line, QStringLiteral("a report has one server data statement"));
        def.serverData = statement(d, d.rest);
      } else if (k == QLatin1String("lookup")) {
        // The dot must match line breaks, or a statement continued on further lines would not
        // match.
        static const QRegularExpression re(QStringLiteral("^(\\S+)\\s+(.*)$"), QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(d.rest);
        if (!m.hasMatch() || !isName(m.captured(1))) fail(d.line, QStringLiteral("lookup needs a name and a statement"));
        def.lookups.push_back({m.captured(1), statement(d, m.captured(2))});
      } else if (k == QLatin1String("column")) {
        Column c;
        const auto list = args(d);
        if (list.empty() || !list[0].key.isEmpty() || list[0].quoted) fail(d.line, QStringLiteral("column needs a field name first"));
        c.field = list[0].value;
        bool haveHeading = false;
        for (size_t i = 1; i < list.size(); ++i) {
          const Arg& a = list[i];
          if (a.key.isEmpty() && a.quoted && !haveHeading) {
            c.heading = a.value;
            haveHeading = true;
          } else if (a.key == QLatin1String("width")) {
            bool ok = false;
            c.width = a.value.toDouble(&ok);
            if (!ok || c.width <= 0) fail(d.line, QStringLiteral("width must be a positive number"));
          } else if (a.key == QLatin1String("align")) {
            c.align = align(d, a.value);
          } else if (a.key == QLatin1String("format")) {
            c.format = format(d, a.value);
            // Money and numbers go to the right unless the directive sets align= itself. Looking
            // at the whole rest makes the order of the options irrelevant: align=left format=money
            // and format=money align=left both stay left.
            if ((c.format == Format::Money || c.format == Format::Number) && !d.rest.contains(QLatin1String("align=")))
              c.align = Align::Right;
          } else if (a.key.isEmpty() && a.value.compare(QLatin1String("total"), Qt::CaseInsensitive) == 0) {
            c.total = true;
          } else if (a.key.isEmpty() && a.value.compare(QLatin1String("count"), Qt::CaseInsensitive) == 0) {
            c.count = true;
          } else {
            fail(d.line, QStringLiteral("\"%1\" is not understood here").arg(a.value));
          }
        }
        def.columns.push_back(c);
      } else if (k == QLatin1String("group")) {
        Group g;
        const auto list = args(d);
        if (list.empty() || !list[0].key.isEmpty() || list[0].quoted) fail(d.line, QStringLiteral("group needs a field name first"));
        g.field = list[0].value;
        // The defaults stand until an option replaces them: group ward alone gets the caption
        // {ward} and the footer caption Total.
        g.caption = QLatin1Char('{') + g.field + QLatin1Char('}');
        g.footerCaption = QStringLiteral("Total");
        bool haveCaption = false;
        for (size_t i = 1; i < list.size(); ++i) {
          const Arg& a = list[i];
          if (a.key.isEmpty() && a.quoted && !haveCaption) {
            g.caption = a.value;
            haveCaption = true;
          } else if (a.key == QLatin1String("footer")) {
            g.footerCaption = a.value;
          } else {
            fail(d.line, QStringLiteral("\"%1\" is not understood here").arg(a.value));
          }
        }
        def.groups.push_back(g);
      } else {
        fail(d.line, QStringLiteral("unknown directive \"%1\"").arg(d.keyword));
      }
    }
    // These rules wait until the end because a column may precede the data directive. A report
    // without data, columns and groups passes, so it can consist of texts alone.
    if (!def.data.isEmpty() && def.columns.empty())
      throw ReportError(QStringLiteral("Report %1: the data statement has no columns to show").arg(name_));
    if (def.data.isEmpty() && !def.serverData.isEmpty())
      throw ReportError(QStringLiteral("Report %1: a server data statement needs the data statement it stands for").arg(name_));
    if (def.data.isEmpty() && (!def.columns.empty() || !def.groups.empty()))
      throw ReportError(QStringLiteral("Report %1: columns and groups need a data statement").arg(name_));
    return def;
  }

 private:
  QString name_;
};

}  // namespace

Definition ParseDefinition(const QString& text, const QString& name) { return Parser(name).parse(text); }

Definition LoadDefinition(const QString& path) {
  // The name comes from the path as asked for, not as found on disk, so messages repeat the
  // caller's spelling. Without the change to forward slashes, Reports\Census.txt would count as
  // one file name where the backslash is no separator.
  const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  const QString found = ResolveReportPath(path);
  if (found.isEmpty()) throw ReportError(QStringLiteral("The report file %1 does not exist.").arg(path));
  QFile f(found);
  if (!f.open(QIODevice::ReadOnly)) throw ReportError(QStringLiteral("The report file %1 cannot be read: %2").arg(path, f.errorString()));
  return ParseDefinition(QString::fromUtf8(f.readAll()), name);
}

// Finds a file even where its path was written with backslashes or in another letter case than on
// disk. Returns the absolute path, or an empty string when a part has no match. Relative paths
// start at the current directory.
QString ResolveReportPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (p.isEmpty()) return {};
  QFileInfo direct(p);
  if (direct.isFile()) return direct.absoluteFilePath();
  // Walk down from the root, matching each part ignoring case where the exact one is missing.
  const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QDir dir = p.startsWith(QLatin1Char('/')) ? QDir::root() : QDir::current();
  for (int i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const bool last = i == parts.size() - 1;
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (!dir.cdUp()) return {};
      continue;
    }
    QString match;
    // The exact spelling wins over one that differs in case. The last part must be a file and the
    // earlier ones directories, so a directory named like the report is passed over.
    if (last ? QFileInfo(dir.filePath(part)).isFile() : QFileInfo(dir.filePath(part)).isDir()) {
      match = part;
    } else {
      const auto filter = last ? QDir::Files : (QDir::Dirs | QDir::NoDotAndDotDot);
      // The first entry that matches is followed, and the walk does not come back to try a second:
      // with Data and DATA side by side, data leads into just one of them.
      for (const QString& entry : dir.entryList(filter | QDir::Hidden))
        if (entry.compare(part, Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
    }
    if (match.isEmpty()) return {};
    if (last) return QFileInfo(dir.filePath(match)).absoluteFilePath();
    dir.cd(match);
  }
  // Reached when the path names no file at its end, as with a closing "..", or consists of slashes
  // alone.
  return {};
}

}  // namespace reports
