#include "platform/reports/view.h"

#include <QComboBox>
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/agent/agent.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

namespace reports {

namespace {

PrinterChooser& chooser() {
  static PrinterChooser c;
  return c;
}

constexpr double kScreenDpi = 96.0;
// Detail rows laid out between looks at the clock and the Cancel button: about a page's worth, so
// that little more than asked for is laid out.
constexpr int kRowsPerStep = 64;

int& progressAfter() {
  static int ms = 1000;
  return ms;
}
// A group tree entry's number in the document's order of groups; Qt::UserRole holds its page once
// the layout has reached it.
constexpr int kGroupRole = Qt::UserRole + 1;

struct ZoomChoice {
  const char* text;
  int value;
};
constexpr ZoomChoice kZooms[] = {{"Page Width", 1}, {"Whole Page", 2}, {"50%", 50},   {"75%", 75},
                                 {"100%", 100},     {"125%", 125},     {"150%", 150}, {"200%", 200}};

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& tip, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

void SetPrinterChooser(PrinterChooser c) { chooser() = std::move(c); }

void ReportView::SetProgressAfter(int milliseconds) { progressAfter() = std::max(milliseconds, 0); }

namespace {

// Shows how far something long has got once it has taken a while, with a Cancel that stops it.
class ProgressShown {
 public:
  ProgressShown(QWidget* parent, QString title) : parent_(parent), title_(std::move(title)) { clock_.start(); }
  // Between two steps: false once the user has stopped it.
  bool tick(const std::function<QString()>& label) {
    if (!dialog_ && clock_.elapsed() >= progressAfter()) {
      dialog_ = std::make_unique<QProgressDialog>(label(), QStringLiteral("Cancel"), 0, 0, parent_);
      dialog_->setObjectName(QStringLiteral("dlgReportProgress"));
      dialog_->setWindowTitle(title_);
      dialog_->setWindowModality(Qt::WindowModal);
      dialog_->setMinimumDuration(0);
      dialog_->setAutoReset(false);
      dialog_->setAutoClose(false);
      dialog_->show();
    }
    if (!dialog_) return true;
    // a few times a second: a label set and painted at every step costs the layout a tenth of its time
    if (shown_.isValid() && shown_.elapsed() < kShowEvery) return true;
    shown_.start();
    dialog_->setLabelText(label());
    QApplication::processEvents();
    return !dialog_->wasCanceled();
  }

 private:
  QWidget* parent_;
  QString title_;
  static constexpr qint64 kShowEvery = 50;  // ms
  QElapsedTimer clock_;
  QElapsedTimer shown_;  // since the label was last shown
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

QString ReportView::progressTitle() const { return report_ ? QFileInfo(report_->Name()).completeBaseName() : QString(); }

bool ReportView::withProgress(const std::function<bool()>& step, const std::function<QString()>& label) {
  ProgressShown shown(this, progressTitle());
  while (!step())
    if (!shown.tick(label)) return false;
  return true;
}

// Prints or saves the pages with `out`, showing which page it is at once that takes a while.
bool ReportView::pagesOut(const std::function<bool(const Report::PageProgress&)>& out, const QString& doing) {
  ProgressShown shown(this, progressTitle());
  return out([&](int page, int count) {
    return shown.tick([&] { return QStringLiteral("%1 page %2 of %3...").arg(doing, QString::number(page + 1), QString::number(count)); });
  });
}

// Lays out until `reached` (or every page), showing how far it got once that takes a while. False
// when the user stopped it.
bool ReportView::layOutUntil(const std::function<bool()>& reached) {
  if (!doc_) return false;
  const bool done = withProgress([&] { return doc_->IsComplete() || reached() || doc_->LayOutMore(kRowsPerStep); },
                                 [&] { return QStringLiteral("Laying out page %1...").arg(doc_->PagesLaidOut() + 1); });
  updateControls();
  return done;
}

bool ReportView::layOutUpTo(int pages) {
  return layOutUntil([&] { return doc_->PagesLaidOut() >= pages; });
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  if (chooser()) return chooser()(printer, parent);
  if (ui::script().isActive()) {
    // A test that prints puts a chooser in place; a dialog here would wait for no one.
    qWarning("reports: a print dialog was asked for while the test script is active; nothing printed");
    return false;
  }
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

ReportView::ReportView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  btnTree_ = toolButton(this, QStringLiteral("btnGroupTree"), QStringLiteral("Show or hide the group tree"), QStyle::SP_FileDialogListView);
  btnTree_->setCheckable(true);
  btnPrint_ = toolButton(this, QStringLiteral("btnPrint"), QStringLiteral("Print the report"), QStyle::SP_DialogSaveButton);
  btnPrint_->setText(QStringLiteral("Print"));
  btnPrint_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnPdf_ = toolButton(this, QStringLiteral("btnExportPdf"), QStringLiteral("Save the report as a PDF file"), QStyle::SP_DialogSaveButton);
  btnPdf_->setText(QStringLiteral("Save as PDF"));
  btnPdf_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnFirst_ = toolButton(this, QStringLiteral("btnFirstPage"), QStringLiteral("First page"), QStyle::SP_MediaSkipBackward);
  btnPrev_ = toolButton(this, QStringLiteral("btnPreviousPage"), QStringLiteral("Previous page"), QStyle::SP_MediaSeekBackward);
  txtPage_ = new QLineEdit(this);
  txtPage_->setObjectName(QStringLiteral("txtPage"));
  txtPage_->setFixedWidth(48);
  txtPage_->setAlignment(Qt::AlignCenter);
  txtPage_->setValidator(new QIntValidator(1, 999999, txtPage_));
  lblPageCount_ = new QLabel(this);
  lblPageCount_->setObjectName(QStringLiteral("lblPageCount"));
  btnNext_ = toolButton(this, QStringLiteral("btnNextPage"), QStringLiteral("Next page"), QStyle::SP_MediaSeekForward);
  btnLast_ = toolButton(this, QStringLiteral("btnLastPage"), QStringLiteral("Last page"), QStyle::SP_MediaSkipForward);
  cboZoom_ = new QComboBox(this);
  cboZoom_->setObjectName(QStringLiteral("cboZoom"));
  for (const ZoomChoice& z : kZooms) cboZoom_->addItem(QString::fromLatin1(z.text), z.value);
  for (QWidget* w : std::initializer_list<QWidget*>{btnTree_, btnPrint_, btnPdf_, btnFirst_, btnPrev_, txtPage_, lblPageCount_, btnNext_, btnLast_, cboZoom_})
    bar->addWidget(w);
  bar->addStretch(1);
  layout->addLayout(bar);

  splitter_ = new QSplitter(Qt::Horizontal, this);
  tree_ = new QTreeWidget(splitter_);
  tree_->setObjectName(QStringLiteral("grpTree"));
  tree_->setHeaderHidden(true);
  area_ = new QScrollArea(splitter_);
  area_->setObjectName(QStringLiteral("pageArea"));
  area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  area_->setBackgroundRole(QPalette::Dark);
  pageLabel_ = new QLabel;
  pageLabel_->setObjectName(QStringLiteral("pageLabel"));
  area_->setWidget(pageLabel_);
  area_->setWidgetResizable(false);
  // A fitted page follows the room it has, which the window's first showing and the splitter give
  // the area after the viewer has had its own size.
  area_->viewport()->installEventFilter(this);
  splitter_->addWidget(tree_);
  splitter_->addWidget(area_);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({200, 800});
  layout->addWidget(splitter_, 1);

  ui::connectHandler(btnFirst_, &QToolButton::clicked, this, [this] { ShowFirstPage(); });
  ui::connectHandler(btnPrev_, &QToolButton::clicked, this, [this] { ShowPreviousPage(); });
  ui::connectHandler(btnNext_, &QToolButton::clicked, this, [this] { ShowNextPage(); });
  ui::connectHandler(btnLast_, &QToolButton::clicked, this, [this] { ShowLastPage(); });
  ui::connectHandler(txtPage_, &QLineEdit::returnPressed, this, [this] { ShowPage(txtPage_->text().toInt()); });
  ui::connectHandler(cboZoom_, &QComboBox::activated, this, [this](int i) { Zoom(cboZoom_->itemData(i).toInt()); });
  ui::connectHandler(btnPrint_, &QToolButton::clicked, this, [this] { PrintReport(); });
  ui::connectHandler(btnPdf_, &QToolButton::clicked, this, [this] { ExportPdf(); });
  ui::connectHandler(btnTree_, &QToolButton::toggled, this, [this](bool on) { tree_->setVisible(on && enableTree_); });
  ui::connectHandler(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { showGroup(item); });
  ui::connectHandler(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { showGroup(item); });

  setFocusPolicy(Qt::StrongFocus);
  updateControls();
  // The notice characters keep off the pages and the tool bar while they are on screen.
  agent::KeepClearOf(this);
}

ReportView::~ReportView() = default;

void ReportView::setReportSource(std::shared_ptr<Report> report) {
  report_ = std::move(report);
  doc_.reset();
  page_ = 0;
  fillTree();
  if (!report_) pageLabel_->clear();
  updateControls();
}

void ReportView::setDisplayGroupTree(bool on) {
  displayTree_ = on;
  btnTree_->setChecked(on && enableTree_);
  tree_->setVisible(on && enableTree_);
}

void ReportView::setEnableGroupTree(bool on) {
  enableTree_ = on;
  btnTree_->setVisible(on);
  tree_->setVisible(displayTree_ && on);
}

void ReportView::ViewReport() {
  if (!report_) return;
  doc_ = report_->Layout();  // runs the data now, so that a failure reaches the caller
  page_ = 0;
  restarts_ = doc_->Restarts();
  fillTree();  // the groups read so far; each entry gets its page as the layout reaches it
  render();
  updateControls();
}

int ReportView::PageCount() const {
  return doc_ ? doc_->PageCount() : 0;
}

void ReportView::ShowLastPage() {
  if (!doc_) return;
  layOutUpTo(INT_MAX);
  // Stopped, it shows the last page laid out.
  ShowPage(doc_->PagesLaidOut());
}

void ReportView::ShowPage(int page) {
  if (!doc_) return;
  page = std::max(page, 1);
  // Stopped short of the page, the last one laid out is shown.
  if (!layOutUpTo(page)) page = std::max(doc_->PagesLaidOut(), 1);
  if (!doc_->HasPage(page - 1)) page = doc_->PageCount();
  if (page - 1 == page_ && !pageLabel_->pixmap().isNull()) {
    updateControls();
    return;
  }
  page_ = page - 1;
  render();
  area_->verticalScrollBar()->setValue(0);
  updateControls();
  emit pageChanged(page);
}

void ReportView::Zoom(int value) {
  zoom_ = value == 1 || value == 2 ? value : std::clamp(value, 25, 400);
  for (int i = 0; i < cboZoom_->count(); ++i)
    if (cboZoom_->itemData(i).toInt() == zoom_) cboZoom_->setCurrentIndex(i);
  render();
}

double ReportView::zoomFactor() const {
  if (zoom_ > 2 || !doc_) return zoom_ > 2 ? zoom_ / 100.0 : 1.0;
  const QSizeF page = doc_->PageSizePoints() * (kScreenDpi / 72.0);
  const QSize room = area_->viewport()->size() - QSize(24, 24);
  const double byWidth = std::max(0.1, room.width() / page.width());
  if (zoom_ == 1) return byWidth;
  return std::max(0.1, std::min(byWidth, room.height() / page.height()));
}

int ReportView::ZoomPercent() const { return qRound(zoomFactor() * 100); }

void ReportView::render() {
  if (!doc_) return;
  const QImage image = doc_->PreviewImage(page_, kScreenDpi * zoomFactor());
  countShown_ = doc_->IsComplete();
  pageLabel_->setPixmap(QPixmap::fromImage(image));
  pageLabel_->resize(image.size());
}

QImage ReportView::PageImage() const { return pageLabel_->pixmap().toImage(); }

void ReportView::updateControls() {
  if (doc_ && doc_->Restarts() != restarts_) {
    // The rows were not in the order of their groups after all: every row is read and laid out
    // afresh, so the page on show and the tree are made again.
    restarts_ = doc_->Restarts();
    if (!doc_->HasPage(page_)) page_ = std::max(doc_->PageCount() - 1, 0);
    render();
    fillTree();
  }
  // Something laid out the last page since (the last page shown, printing, an export): the page on
  // show gets its "of M".
  if (doc_ && doc_->IsComplete() && !countShown_) render();
  addGroups();
  // Only the pages laid out so far count here: the rest may still be under way.
  const int count = doc_ ? doc_->PagesLaidOut() : 0;
  const bool more = count && (!doc_->IsComplete() || page_ + 1 < count);
  txtPage_->setText(count ? QString::number(page_ + 1) : QString());
  if (!count) lblPageCount_->clear();
  else lblPageCount_->setText((doc_->IsComplete() ? QStringLiteral("of %1") : QStringLiteral("of %1+")).arg(count));
  btnFirst_->setEnabled(count && page_ > 0);
  btnPrev_->setEnabled(count && page_ > 0);
  btnNext_->setEnabled(more);
  btnLast_->setEnabled(more);
  btnPrint_->setEnabled(count > 0);
  btnPdf_->setEnabled(count > 0);
  // The entries whose group the layout has reached since.
  const int placed = doc_ ? std::min(doc_->GroupsLaidOut(), int(groupItems_.size())) : 0;
  for (; pagedItems_ < placed; ++pagedItems_) groupItems_[size_t(pagedItems_)]->setData(0, Qt::UserRole, doc_->GroupPage(pagedItems_));
}

void ReportView::fillTree() {
  tree_->clear();
  groupItems_.clear();
  pagedItems_ = 0;
  addGroups();
}

// Entries for the groups read since: a group comes after its parent, whose entry is there already.
void ReportView::addGroups() {
  if (!doc_) return;
  for (int g = int(groupItems_.size()); g < doc_->GroupCount(); ++g) {
    const int parent = doc_->GroupParent(g);
    auto* item = parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(groupItems_[size_t(parent)]);
    item->setText(0, doc_->Group(g).caption);
    item->setData(0, kGroupRole, g);
    groupItems_.push_back(item);
  }
}

// The page the group starts on, laid out as far as the group when the layout has not got there.
// The page is scrolled to the group's header, as it may stand anywhere on its page.
void ReportView::showGroup(QTreeWidgetItem* item) {
  if (!doc_) return;
  const int group = item->data(0, kGroupRole).toInt();
  if (!layOutUntil([&] { return doc_->GroupsLaidOut() > group; })) return;
  const int page = doc_->GroupPage(group);
  if (page < 0) return;
  ShowPage(page + 1);
  const double top = doc_->GroupTop(group);
  if (top >= 0) area_->verticalScrollBar()->setValue(qRound(top * kScreenDpi / 72.0 * zoomFactor()) - 8);
}

bool ReportView::PrintReport() {
  if (!report_ || !doc_) return false;
  if (!layOutUpTo(INT_MAX)) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(report_->PageLayout());
  printer.setFromTo(1, PageCount());
  updateControls();  // every row is read now: the page on show may have been laid out afresh
  if (!ChoosePrinter(printer, this)) return false;
  try {
    if (!pagesOut([&](const Report::PageProgress& progress) { return report_->Print(printer, progress); }, QStringLiteral("Printing")))
      return false;
  } catch (const ReportError& e) {
    ui::MsgBox(e.message, ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
  emit printed();
  return true;
}

bool ReportView::ExportPdf() {
  if (!report_ || !doc_) return false;
  QString path = ui::GetSaveFileName(QStringLiteral("Save as PDF"), QFileInfo(report_->Name()).completeBaseName() + QStringLiteral(".pdf"),
                                     QStringLiteral("PDF Files (*.pdf)|*.pdf"));
  if (path.isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  if (!layOutUpTo(INT_MAX)) return false;
  try {
    if (!pagesOut([&](const Report::PageProgress& progress) { return report_->SavePdf(path, progress); }, QStringLiteral("Saving")))
      return false;
  } catch (const ReportError& e) {
    ui::MsgBox(e.message, ui::vbCritical, QStringLiteral("Export Report to Disk"));
    return false;
  }
  updateControls();  // every row is read now: the page on show may have been laid out afresh
  return true;
}

bool ReportView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Resize && zoom_ <= 2) render();
  return QWidget::eventFilter(watched, event);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: ShowNextPage(); return;
    case Qt::Key_PageUp: ShowPreviousPage(); return;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) { ShowFirstPage(); return; }
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) { ShowLastPage(); return; }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace reports
