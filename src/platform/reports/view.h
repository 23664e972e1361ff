#pragma once
// The report viewer control: the pages of a report on screen with page buttons, zoom, an optional
// group tree, printing and saving as PDF. Forms embed it (frmReportViewer, frmViewReport).
//
//   view->setReportSource(report);
//   view->setDisplayGroupTree(false);
//   view->ViewReport();          // shows page 1, laying out no more than it; throws ReportError
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {

class Report;
class Document;

// Asks the user for a printer and its settings; true to print. The print dialog unless a test put
// something else in its place (nullptr puts the dialog back).
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterChooser(PrinterChooser chooser);
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

class ReportView : public QWidget {
  Q_OBJECT
 public:
  explicit ReportView(QWidget* parent = nullptr);
  ~ReportView() override;

  void setReportSource(std::shared_ptr<Report> report);
  std::shared_ptr<Report> ReportSource() const { return report_; }

  void setDisplayGroupTree(bool on);
  bool DisplayGroupTree() const { return displayTree_; }
  void setEnableGroupTree(bool on);
  bool EnableGroupTree() const { return enableTree_; }

  // Shows the report's first page (running its data when needed). The rest are laid out, and their
  // rows read, only as far as a page shown, a group picked or the last page asks: a year's report
  // stays at the few pages a user looks at. The page count reads "of N+" (the pages laid out so
  // far) until something needs every page (the last page, printing, an export): counting them
  // would read and hold every row. The group tree lists the groups of the rows read so far and
  // grows as they are read; picking one lays out as far as it. Throws ReportError.
  void ViewReport();

  // 1: the page's width fills the view; 2: the whole page shows; 25 to 400: that percentage.
  void Zoom(int value);
  // The zoom in effect, in percent.
  int ZoomPercent() const;

  // Every page's count: the rest are laid out first.
  int PageCount() const;
  // A page not laid out yet is laid out first; once that takes a while (the last page of a year's
  // report) a dialog shows how far it got, and its Cancel stops at the pages laid out so far, the
  // last of which is then shown. Printing and saving show their pages the same way.
  int CurrentPage() const { return page_ + 1; }  // 1-based
  void ShowPage(int page);                       // 1-based, clamped; laid out as far as the page
  void ShowFirstPage() { ShowPage(1); }
  void ShowLastPage();
  void ShowNextPage() { ShowPage(CurrentPage() + 1); }
  void ShowPreviousPage() { ShowPage(CurrentPage() - 1); }

  // Asks for a printer and prints the report. True when it was printed (printed() is then
  // raised); a failure is shown in a message box.
  bool PrintReport();
  // Asks for a file name and saves the report as PDF. True when saved.
  bool ExportPdf();

  // The picture of the page on screen (tests).
  QImage PageImage() const;
  // How long laying out or printing goes on before its progress shows, with a Cancel that stops it
  // (tests make it 0).
  static void SetProgressAfter(int milliseconds);

 signals:
  void pageChanged(int page);
  // The report went to a printer, from either print button.
  void printed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void updateControls();
  void fillTree();
  void addGroups();
  void showGroup(QTreeWidgetItem* item);
  double zoomFactor() const;
  // Runs `step` (a little layout or printing, true when done) until it is done; once that has taken
  // a while, a dialog shows `label()` and its Cancel stops it. False when stopped.
  bool withProgress(const std::function<bool()>& step, const std::function<QString()>& label);
  bool layOutUntil(const std::function<bool()>& reached);
  bool layOutUpTo(int pages);  // every page: INT_MAX
  bool pagesOut(const std::function<bool(const std::function<bool(int, int)>&)>& out, const QString& doing);
  QString progressTitle() const;

  std::shared_ptr<Report> report_;
  std::shared_ptr<const Document> doc_;  // the pages on show
  bool displayTree_ = true, enableTree_ = true;
  int page_ = 0;
  int zoom_ = 1;  // as Zoom() takes it
  bool countShown_ = true;  // the page on show has its footer's page count
  std::vector<QTreeWidgetItem*> groupItems_;  // the group tree's entries, in the document's order of groups
  int pagedItems_ = 0;                        // the first of them without its page yet
  int restarts_ = 0;  // the document's layouts started afresh that the page and tree on show follow

  QToolButton *btnFirst_, *btnPrev_, *btnNext_, *btnLast_, *btnTree_, *btnPrint_, *btnPdf_;
  QLineEdit* txtPage_;
  QLabel* lblPageCount_;
  QComboBox* cboZoom_;
  QSplitter* splitter_;
  QTreeWidget* tree_;
  QScrollArea* area_;
  QLabel* pageLabel_;
};

}  // namespace reports
