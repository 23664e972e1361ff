#pragma once
// A report laid out in pages: built from a definition, the rows of its data statement and the
// values its texts name. Pagination is arithmetic over fixed line heights, so the page count is
// known at once; a page is painted only when it is shown, printed or saved.
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "platform/db/recordset.h"
#include "platform/reports/definition.h"

class QPainter;

namespace reports {

// The value of a name in braces, or nothing when the name is unknown.
using NameLookup = std::function<std::optional<QVariant>(const QString& name)>;

// Expands {Name} and {Name:format} ({{ and }} stand for braces). Throws ReportError naming
// `reportName` for an unknown name or format.
QString ExpandText(const QString& text, const NameLookup& lookup, const QString& reportName);
// A value as a report shows it in the given format.
QString FormatValue(const QVariant& value, Format format);

struct GroupNode {
  QString caption;
  int page = 0;  // 0-based
  std::vector<GroupNode> children;
};

// One cell of the spreadsheet export: a text or a number, and how it looks.
struct SheetCell {
  enum Style { Plain, Bold, Money, Number, BoldMoney, BoldNumber };
  QVariant value;  // QString or double; invalid for an empty cell
  Style style = Plain;
};
using SheetRow = std::vector<SheetCell>;

class Document {
 public:
  // `names` answers the parameters, lookups and built-in names ({Company}, {Address}, ...);
  // field names of the current row come before it in group captions.
  Document(const Definition& def, const db::Recordset& data, NameLookup names, const QPageLayout& layout);

  int PageCount() const { return int(pages_.size()); }
  int DetailCount() const { return int(order_.size()); }
  QSizeF PageSizePoints() const { return pageSize_; }
  const std::vector<GroupNode>& GroupTree() const { return tree_; }

  // Paints page `page` (0-based) on a painter whose unit is the point, origin at the paper's
  // top-left corner.
  void PaintPage(QPainter& painter, int page) const;
  // The page as a picture at `dpi` dots per inch.
  QImage PageImage(int page, double dpi) const;

  // The report's rows and columns as a spreadsheet holds them, and the column widths (characters).
  std::vector<SheetRow> SheetRows() const;
  std::vector<double> SheetColumnWidths() const;

  // The texts of a detail line, as printed (tests and the spreadsheet's text cells).
  QStringList DetailTexts(int detail) const;

 private:
  enum class Kind : quint8 { Detail, GroupHeader, GroupFooter, GrandTotal, Text, Blank };
  struct Line {
    Kind kind;
    quint8 level;
    int index;  // Detail: position in order_; GroupHeader/Text: texts_; footers: summaries_
  };
  struct Summary {
    QString caption;
    std::vector<QVariant> values;  // per column; invalid where the column is not summed
  };
  struct Page {
    int first = 0;
    int count = 0;
  };

  void build(const NameLookup& names);
  void paginate();
  double lineHeight(Kind kind) const;
  double headerHeight(int page) const;
  QVariant cell(int detail, int column) const;

  Definition def_;
  db::Recordset data_;
  std::vector<int> columnIndex_;  // per column, the field's index in data_
  std::vector<int> order_;        // detail lines: row numbers of data_
  std::vector<Line> lines_;
  std::vector<QString> texts_;
  std::vector<Summary> summaries_;
  std::vector<Page> pages_;
  std::vector<GroupNode> tree_;
  QString title_, company_, address_, footerLeft_;
  std::vector<QString> subtitles_;
  std::vector<QString> headerTexts_;
  QSizeF pageSize_;
  QRectF body_;  // printable area in points
};

}  // namespace reports
