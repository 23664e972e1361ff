#include "core/frmViewReport.h"

#include <QVBoxLayout>

#include "platform/reports/report.h"
#include "platform/reports/view.h"

frmViewReport::frmViewReport() : ui::Form(QStringLiteral("frmViewReport")) {
  setWindowTitle(QStringLiteral("View Report"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  CRViewer1 = new reports::ReportView(this);
  CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
  layout->addWidget(CRViewer1);
  resize(1000, 720);
}

void frmViewReport::Form_Unload(bool&) {
  CRViewer1->setReportSource(nullptr);
  // The window holds the only reference to its report; it goes when the window is unloaded,
  // however that happens.
  deleteLater();
}
