#pragma once
// A report laid out in pages: built from a definition, the rows of its data statement and the
// values its texts name. The pages are laid out as they are asked for, so that the viewer shows the
// first having read and laid out little more than it, and goes on only as far as the user pages.
// Whatever needs every page (the page count, printing, the spreadsheet) lays the rest out first. Pagination is arithmetic
// over fixed line heights; a page is painted only when it is shown, printed or saved.
//
// A year's report runs to tens of thousands of pages, so neither its rows nor its pages' lines are
// held: the rows read go to a spool (a temporary file once they are many), and laying out keeps
// where each page starts, with every few pages the running totals and open groups at its start.
// A page's lines are made again from there when it is shown, printed or saved (pages in order one
// after the other), and only the last few pages so made are kept.
//
// The data may still be being read (db::FetchLater). While the rows come in the order of their
// groups (as the sort would leave them) the pages and groups are made from the rows read so far
// and the rest are read as the layout needs them. Rows whose outermost key sorts after the one
// being laid out wait, so that data in another order (by day, say, with the outer groups taking
// turns) are laid out as far as their first outer group while they are read; the groups that
// waited follow, each sorted, once every row is read. A row that sorts before the rows laid out
// ends that: every row is read and sorted, and the layout starts afresh (Restarts() counts it), so
// a page shown before may have changed. Whatever needs every page reads every row first, so it
// never sees a layout that is later thrown away.
//
// Otherwise laying out only adds pages and never changes one already laid out, so it counts as
// reading: the layout's state is mutable and the const members lay out what they need. One thread
// only.
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/recordset.h"
#include "platform/db/values.h"
#include "platform/reports/definition.h"

class QPainter;

namespace reports {

class PageMetrics;

// The value of a name in braces, or nothing when the name is unknown.
using NameLookup = std::function<std::optional<QVariant>(const QString& name)>;

// Expands {Name} and {Name:format} ({{ and }} stand for braces). Throws ReportError naming
// `reportName` for an unknown name or format.
QString ExpandText(const QString& text, const NameLookup& lookup, const QString& reportName);
// A value as a report shows it in the given format.
QString FormatValue(const QVariant& value, Format format);

struct GroupNode {
  QString caption;
  int page = -1;  // 0-based; -1 until the layout reaches the group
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
  // field names of the current row come before it in group captions. The document keeps it for the
  // captions of the groups it lays out later, so it must hold what it answers with. Every text is
  // checked here: a name the report does not know throws ReportError now, never while laying out.
  Document(const Definition& def, const db::Recordset& data, NameLookup names, const QPageLayout& layout);
  ~Document();

  // The number of pages: the rest are laid out first.
  int PageCount() const;
  // The number of detail rows: the rest are read first.
  int DetailCount() const;
  QSizeF PageSizePoints() const { return pageSize_; }
  // The groups of the rows taken so far (not those that wait), nested, in the order of their headers (every group once
  // every row is read; before any page is laid out when the rows had to be sorted). A group's page
  // fills in as the layout reaches its header.
  const std::vector<GroupNode>& GroupTree() const { return tree_; }
  // The same groups one by one, in the order GroupPage numbers them; a group's parent (-1 for an
  // outermost one) comes before it.
  int GroupCount() const { return int(groups_.size()); }
  const GroupNode& Group(int group) const { return node(group); }
  int GroupParent(int group) const { return groups_[size_t(group)].parent; }
  // Whether every row of the data is read; and how often the layout started afresh because the
  // rows turned out not to come in the order of their groups.
  bool AllRead() const { return !reading_; }
  int Restarts() const { return restarts_; }
  // The page (0-based) group `group` starts on, laid out as far as its header. Groups are numbered
  // in the order of their headers: the tree read top to bottom, a group before its children.
  int GroupPage(int group) const;
  // Where group `group`'s header stands on its page: points from the paper's top edge (laid out as
  // far as the group); -1 for no such group.
  double GroupTop(int group) const;
  // How many groups, in that order, have their page: those whose header is laid out.
  int GroupsLaidOut() const { return groupsPlaced_; }

  // True once every page is laid out, so that the page count is known.
  bool IsComplete() const { return !progress_; }
  // The pages laid out so far, each as it will stay.
  int PagesLaidOut() const { return int(pages_.size()); }
  // Lays out the lines of up to `rows` more detail rows, reading up to that many more when it has
  // laid out those read; true once every page is laid out.
  bool LayOutMore(int rows) const;
  // Lays out as far as page `page` (0-based); false when the report has fewer pages.
  bool HasPage(int page) const;

  // Paints page `page` (0-based) on a painter whose unit is the point, origin at the paper's
  // top-left corner. The rest are laid out first: the footer says "Page N of M".
  void PaintPage(QPainter& painter, int page) const;
  // The page as a picture at `dpi` dots per inch, as printed.
  QImage PageImage(int page, double dpi) const;
  // The page as the viewer shows it while the rest are laid out: only the pages up to it are laid
  // out, and until the count is known its footer says "Page N" alone.
  QImage PreviewImage(int page, double dpi) const;

  // The report's rows and columns as a spreadsheet holds them, and the column widths (characters).
  // Rows past `keepAtMost` are counted in `total` but not kept (a sheet holds so many).
  std::vector<SheetRow> SheetRows(size_t keepAtMost = SIZE_MAX, size_t* total = nullptr) const;
  std::vector<double> SheetColumnWidths() const;

  // The texts of a detail line, as printed (tests and the spreadsheet's text cells).
  QStringList DetailTexts(int detail) const;
  // A detail cell as drawn: its lines, top to bottom (a text wraps between words; a word only where
  // it would be drawn below the least size, after a hyphen or a slash where it has one), and the
  // font size of each in points: the table's, or smaller for a word wider than its column, down to
  // the least size (the larger of 6 pt and 0.7 of the table's). A column of dates or times is drawn
  // at one size.
  struct CellText {
    QStringList lines;
    std::vector<double> points;
  };
  CellText DetailCell(int detail, int column) const;
  // The font size of the detail lines, in points.
  double TablePoints() const { return tablePoints_; }
  // The texts of page `page`'s lines, top to bottom, cells joined by tabs (tests).
  QStringList PageTexts(int page) const;
  // How many bytes of rows the spool holds in memory before it writes them to a temporary file
  // (tests: 0 writes every row out; -1 puts the default back).
  static void SetSpoolInMemory(qint64 bytes);
  // How many pages' lines are held now: a page's lines are made when it is shown, printed or
  // saved, and only the last few are kept.
  int PagesKept() const { return int(kept_.size()); }

 private:
  enum class Kind : quint8 { Detail, GroupHeader, GroupFooter, GrandTotal, Text, Blank };
  struct Summary {
    QString caption;
    std::vector<QVariant> values;  // per column; invalid where the column is not summed
  };
  struct Line {
    Kind kind;
    quint8 level;
    int index;  // Detail: position in order_; GroupHeader: groups_; Text: footerTexts_
    int rows = 1;  // Detail: the text lines of its tallest cell (a long name wraps)
    std::shared_ptr<const Summary> summary = nullptr;  // footers
  };
  // Lines in the order they are printed, numbered from the report's first.
  struct Page {
    int first = 0;
    int count = 0;
  };
  struct GroupStart {
    int detail;    // its first detail line
    size_t level;  // 0 for the outermost
    int parent;    // in groups_; -1 for an outermost group
    int position;  // among its parent's children (or in tree_)
  };
  // Where the making of lines stands: the running totals and the groups open, and the lines made
  // and not yet past (from line `base`). Copied, it makes the same lines again from there.
  struct Maker {
    std::vector<std::vector<db::Currency>> sums;  // per group level, the last one for the grand total
    std::vector<std::vector<int>> counts;
    std::vector<int> openRow;  // per group level, the row that opened the group
    int next = 0;              // the next detail line to make
    size_t nextGroup = 0;      // in groups_, the next group to open
    bool made = false;         // every line is made, the closing ones too
    int base = 0;
    std::deque<Line> lines;
    int end() const { return base + int(lines.size()); }
    const Line& at(int line) const { return lines[size_t(line - base)]; }
    void dropBefore(int line) {
      for (; base < line && !lines.empty(); ++base) lines.pop_front();
    }
  };

  struct Progress;
  struct GroupKey;
  struct KeyLess;
  struct Waiting;
  struct Spool;
  static int compareKeys(const GroupKey* a, const GroupKey* b, size_t n, size_t* level);

  void prepare();
  void spoolRead() const;
  bool takeRows() const;
  void rowKeys(int row, GroupKey* keys) const;
  void takeRow(int row, const GroupKey* keys) const;
  void takeRowAt(int row, size_t level) const;
  void takeWaiting() const;
  void moveOn() const;
  void sortAll() const;
  void startGroups(int detail, int row, size_t level) const;
  GroupNode& node(int group) const;
  void readOn(int rows) const;
  void resetLayout() const;
  NameLookup rowNames(int row) const;
  // The data's field of that name (in any case); -1 for none.
  int fieldAt(const QString& name) const;
  QVariant rowCell(int row, int field) const;
  int rowsRead() const;
  void layOutAll() const;
  void makeLines(Maker& m, int rows) const;
  void closeGroups(Maker& m, size_t downTo) const;
  std::shared_ptr<const Summary> takeSummary(Maker& m, size_t level, const QString& caption) const;
  void placeLines() const;
  void startPage(int line) const;
  const std::vector<Line>& pageLines(int page) const;
  void paint(QPainter& painter, int page) const;
  QImage render(int page, double dpi) const;
  double lineHeight(const Line& line) const;
  double headerHeight(int page) const;
  double headingsHeight() const;
  void layOutColumns();
  int textLines(const QVariant& value, size_t column, QStringList* lines) const;
  int detailRows(int detail) const;
  // `cellOf(field)`: the row's value of a field (a reference where the row holds it: a year's rows
  // are measured as they are read, and a copy of every text is most of that).
  template <typename CellOf>
  int measureRow(const CellOf& cellOf) const;
  QVariant cell(int detail, int column) const;

  Definition def_;
  db::Recordset data_;  // the rows not read yet; those read are in the spool
  mutable std::unique_ptr<Spool> spool_;
  bool spooling_ = false;  // the rows were still being read when the document was made
  std::vector<int> columnIndex_;  // per column, the field's index in data_
  std::vector<int> groupIndex_;   // per group level, the field's index in data_
  // The rows taken so far and their groups: they grow as rows are read, and are made afresh when
  // the rows have to be sorted after all.
  mutable std::vector<int> order_;          // detail lines: row numbers of data_
  mutable std::vector<GroupNode> tree_;     // the pages fill in as laid out
  mutable std::vector<GroupStart> groups_;  // every group in the order of its header
  mutable std::vector<int> openGroups_;     // per level, the last group started (in groups_)
  mutable std::vector<GroupKey> lastKeys_;  // the group keys of the last row taken
  mutable int read_ = 0;                    // rows of data_ taken or waiting
  // per row of the spool, the text lines its wrapped cells take: measured as the row comes, so
  // that a row laid out long after is not read back to be measured
  mutable std::vector<quint16> rowLines_;
  mutable std::unique_ptr<Waiting> waiting_;  // rows read whose outer group comes later
  mutable bool reading_ = false;  // rows are still to be read, in the order of their groups so far
  mutable int restarts_ = 0;
  // Laid out as asked for (see above): where each page starts and ends, and every few pages how
  // the making of lines stood at the page's first line, from which a page's lines are made again
  // when it is shown, printed or saved; the last few pages made so are kept.
  mutable std::vector<Page> pages_;  // the pages laid out so far
  mutable std::vector<Maker> checkpoints_;  // [i]: at page i * kPagesPerCheckpoint
  mutable std::optional<std::pair<int, Maker>> replay_;  // at the start of that page, after the last page made again
  mutable std::vector<std::pair<int, std::vector<Line>>> kept_;  // pages made again, the latest last
  mutable int groupsPlaced_ = 0;     // the first of groups_ whose header is not on a page yet
  mutable std::unique_ptr<Progress> progress_;  // how far the layout got; none once it is complete
  NameLookup names_;
  QStringList fields_;  // of the data, for the captions' {Field}
  QString grandTotalCaption_;
  QString title_, company_, address_, footerLeft_;
  std::vector<QString> subtitles_;
  std::vector<QString> headerTexts_;
  std::vector<QString> footerTexts_;
  QSizeF pageSize_;
  QRectF body_;  // printable area in points
  // The columns as laid out from what they must hold: their edges (points), the font size of the
  // table (smaller where the columns need more than the page's width), whether a column's texts
  // wrap, and each heading's lines.
  std::vector<double> columnEdges_;
  double tablePoints_ = 8.5;
  std::vector<double> columnPoints_;  // per column, the size its cells are drawn at when they fit
  std::vector<bool> wraps_;
  mutable std::unique_ptr<const PageMetrics> detailMetrics_;
  // Per wrapping column, texts lately shaped to count their lines, by their hash.
  struct MeasuredText {
    QString text;
    int lines = 0;
  };
  static constexpr size_t kMeasuredPerColumn = 64;
  mutable std::vector<std::array<MeasuredText, kMeasuredPerColumn>> measured_;
  std::vector<QStringList> headingLines_;
  int headingRows_ = 1;
  double widestChar_ = 0;  // of the detail font: a text this many times its length fits unmeasured
};

}  // namespace reports
