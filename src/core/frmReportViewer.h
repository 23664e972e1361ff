#pragma once
// The report viewer window: gReport's pages, Print, and under "&More" the export to an Excel file.
// Made anew for every report (modMain::Show_Report); closing it releases the report.
#include <QString>

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
namespace reports {
class ReportView;
}

class frmReportViewer : public ui::Form {
  Q_OBJECT
 public:
  frmReportViewer();

  // Write-only properties: the group tree is read while the window loads; DirectPrint changes nothing.
  void setShowGroupTree(bool show) { m_showGroupTree = show; }
  void setDirectPrint(bool directPrint) { m_directPrint = directPrint; }
  // Setting the caption loads the window, as it did in the old viewer.
  void setCaption(const QString& caption);
  // The report went to a printer while the window was open (a saved file does not count).
  bool Printed() const { return m_printed; }

  reports::ReportView* CRViewer1;
  QPushButton* cmdPrint;
  QPushButton* cmdMore;
  QFrame* pctMore;
  QToolButton* imgExcel;
  QLabel* lblExcel;

  void cmdPrint_Click();
  void cmdMore_Click();
  void imgExcel_Click();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  bool m_showGroupTree = false;
  bool m_directPrint = false;
  bool m_printed = false;
};
