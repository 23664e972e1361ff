#pragma once
// A report definition: the text file under Reports/ that says what a report shows. The format is
// described in reports/README.md; this is its parsed form.
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace reports {

// Every failure of the report engine: a definition that does not parse, a missing file, a data
// statement that fails, an export that cannot be written. The message names the report.
class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), message(message) {}
  QString message;
};

enum class Align { Left, Center, Right };
enum class Format { Text, Upper, Money, Number, Date, DateTime, Time };

struct TextLine {
  QString text;  // may hold {placeholders}
  Align align = Align::Left;
  bool bold = false;
};

struct Column {
  QString field;
  QString heading;
  double width = 10;  // in characters; the page shares its width out in proportion
  Align align = Align::Left;
  Format format = Format::Text;
  bool total = false;  // summed in group footers and the grand total
  bool count = false;  // counted (non-empty values) in group footers and the grand total
};

struct Group {
  QString field;
  QString caption;        // group header, e.g. "Station: {StationName}"
  QString footerCaption;  // shown in front of the subtotals
};

// A one-row statement whose fields the texts show as {Name.Field}.
struct Lookup {
  QString name;
  QString statement;
};

struct Definition {
  QString name;  // the file's name, for messages
  QString title;
  std::vector<TextLine> subtitles;
  QPageSize::PageSizeId paper = QPageSize::Letter;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QStringList parameters;  // in order
  QString data;            // the detail statement; empty: the report has no detail lines
  // The same rows as `data`, in the same order, as the department's server reads them faster: a
  // form the file engine has no join for. Empty: `data` on both.
  QString serverData;
  std::vector<Lookup> lookups;
  std::vector<TextLine> headerTexts;  // under the page header of the first page
  std::vector<TextLine> footerTexts;  // after the grand total
  std::vector<Column> columns;
  std::vector<Group> groups;
  QString grandTotalCaption = QStringLiteral("Grand Total");

  bool hasSummaries() const;
};

// Throws ReportError naming `name` and the line for anything it does not understand.
Definition ParseDefinition(const QString& text, const QString& name);
// Reads and parses a definition file (found ignoring case, see ResolveReportPath).
Definition LoadDefinition(const QString& path);

// The file at `path`, its folders and name matched ignoring case where the exact spelling does
// not exist; backslashes count as folder separators. "" when there is no such file.
QString ResolveReportPath(const QString& path);

// The texts of the format's words (for messages and tests).
QString FormatName(Format format);

}  // namespace reports
