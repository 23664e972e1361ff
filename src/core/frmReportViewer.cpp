/*
 * Shows the report held in gReport and lets the user print it or export it to a spreadsheet file.
 * gReport must be set before the form loads, since Form_Load hands it to the viewer and displays
 * it; Form_Unload gives it up again, so the next showing needs it set anew. Printing closes the
 * window, while exporting leaves it open.
 */
#include "core/frmReportViewer.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/report_runner.h"
#include "platform/agent/agent.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

namespace {

// A spreadsheet picture for the export button.
QIcon excelIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1D, 0x6F, 0x42));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  // The two strokes cross to form a white X on the green square.
  p.drawLine(QPointF(10, 9), QPointF(22, 23));
  p.drawLine(QPointF(22, 9), QPointF(10, 23));
  return QIcon(pm);
}

}  // namespace

frmReportViewer::frmReportViewer() : ui::Form(QStringLiteral("frmReportViewer")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* buttons = new QHBoxLayout;
  cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdMore = new QPushButton(QStringLiteral("&More"), this);
  cmdMore->setObjectName(QStringLiteral("cmdMore"));
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdMore);

  pctMore = new QFrame(this);
  pctMore->setObjectName(QStringLiteral("pctMore"));
  pctMore->setFrameShape(QFrame::StyledPanel);
  auto* more = new QHBoxLayout(pctMore);
  more->setContentsMargins(6, 2, 6, 2);
  imgExcel = new QToolButton(pctMore);
  imgExcel->setObjectName(QStringLiteral("imgExcel"));
  imgExcel->setIcon(excelIcon());
  imgExcel->setIconSize(QSize(32, 32));
  imgExcel->setAutoRaise(true);
  imgExcel->setCursor(Qt::PointingHandCursor);
  lblExcel = new QLabel(QStringLiteral("Export Report to Microsoft Excel Document"), pctMore);
  lblExcel->setObjectName(QStringLiteral("lblExcel"));
  more->addWidget(imgExcel);
  more->addWidget(lblExcel);
  buttons->addWidget(pctMore);
  buttons->addStretch(1);
  pctMore->hide();
  layout->addLayout(buttons);

  CRViewer1 = new reports::ReportView(this);
  CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
  layout->addWidget(CRViewer1, 1);

  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
  ui::connectHandler(cmdMore, &QPushButton::clicked, this, [this] { cmdMore_Click(); });
  ui::connectHandler(imgExcel, &QToolButton::clicked, this, [this] { imgExcel_Click(); });
  connect(CRViewer1, &reports::ReportView::printed, this, [this] { m_printed = true; });
  // The window's own buttons above the viewer's tool bar: no notice character stands over them.
  for (QWidget* button : {static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(cmdMore), static_cast<QWidget*>(pctMore)})
    agent::KeepClearOf(button);
  resize(1000, 720);
}

void frmReportViewer::setCaption(const QString& caption) {
  // Loading comes first, so gReport and m_showGroupTree must already be set when the caption is
  // given.
  Load();
  setWindowTitle(caption);
}

void frmReportViewer::Form_Load() {
  m_printed = false;
  pctMore->hide();
  setWindowState(windowState() | Qt::WindowMaximized);
  // The source and the tree settings have to be in place before ViewReport, which displays the
  // report with them.
  CRViewer1->setReportSource(gReport);
  CRViewer1->setDisplayGroupTree(m_showGroupTree);
  CRViewer1->setEnableGroupTree(m_showGroupTree);
  CRViewer1->Zoom(1);
  try {
    CRViewer1->ViewReport();
  } catch (const reports::ReportError& e) {
    ui::MsgBox(e.message, ui::vbCritical, QStringLiteral("Message"));
    // With nothing to show the window closes at once, and Form_Unload releases the report.
    Unload();
  }
}

void frmReportViewer::Form_Unload(bool&) {
  // The viewer lets go of the report first, then the global does; the report is destroyed once no
  // other shared pointer holds it. Code that needs it after closing must keep its own pointer.
  CRViewer1->setReportSource(nullptr);
  gReport.reset();
}

void frmReportViewer::cmdPrint_Click() {
  // Must come before Unload, which takes the report away from the viewer. No result is looked at:
  // the window closes once the call returns.
  CRViewer1->PrintReport();
  Unload();
}

void frmReportViewer::cmdMore_Click() { pctMore->setVisible(!pctMore->isVisible()); }

void frmReportViewer::imgExcel_Click() {
  // This shared pointer keeps the report alive through the dialog and the export, even if the form
  // were unloaded meanwhile.
  const std::shared_ptr<reports::Report> report = CRViewer1->ReportSource();
  if (!report) return;
  // Each export asks anew; a cancelled dialog leaves no name behind to export to.
  QString file = ui::GetSaveFileName(QStringLiteral("Save As"), QFileInfo(report->Name()).completeBaseName() + QStringLiteral(".xls"),
                                     QStringLiteral("Microsof Excel (*.xls)|*.xls"));
  if (file.isEmpty()) return;
  // Only a name without a suffix gets one: "monthly" becomes "monthly.xls", but "monthly.v2" stays
  // as typed.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xls");
  auto& options = report->ExportOptions();
  // The options belong to the report and outlive one export, so earlier settings are cleared
  // before the new ones are filled in.
  options.Reset();
  options.DestinationType = reports::crEDTDiskFile;
  options.FormatType = reports::crEFTExcel;
  options.DiskFileName = file;
  try {
    report->Export(false);
  } catch (const reports::ReportError& e) {
    // A failed export leaves the window open and the report loaded, so the user can try again
    // under another name.
    ui::MsgBox(QStringLiteral("The report could not be exported to %1.\n\n%2").arg(file, e.message), ui::vbCritical,
               QStringLiteral("Export Report to Disk"));
  }
}
