/*
 * Builds a time-stamped .xls path and, if the user agrees, writes the currently open report there.
 * The caller must have opened gReport first, since only the path's base name is taken from the
 * argument. A failed export is reported and does not reach the caller as an exception.
 */
#include "main_window/excel_export.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/report_runner.h"
#include "platform/clock.h"
#include "platform/reports/report.h"
#include "platform/ui/msgbox.h"

namespace mainwindow {

QString ExcelExportPath(const QString& reportPath) {
  const QString profile = qEnvironmentVariable("USERPROFILE");
  const QString folder = profile.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           : QDir(profile).filePath(QStringLiteral("My Documents"));
  // Backslashes become slashes so that the folder part splits off on any platform:
  // "\Reports\PulmoMonthlyReport.RPT" yields "PulmoMonthlyReport".
  const QString base = QFileInfo(QString(reportPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
  return QDir(folder).filePath(base + QLatin1Char('.') +
                               clk::workstationNow().toString(QStringLiteral("yyyy.MM.dd.hh.mm.ss")) + QStringLiteral(".xls"));
}

void OfferExcelExport(const QString& reportPath) {
  // Fixed before the question, so the stamp in the name is the time of asking, not of answering.
  const QString path = ExcelExportPath(reportPath);
  if (ui::MsgBox(QStringLiteral("Do you wish to export the report?"), ui::vbYesNo, QStringLiteral("Export Report to Disk")) !=
      ui::vbYes)
    return;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // A reference, so the settings below land in gReport's own options.
  reports::ExportOptions& options = gReport->ExportOptions();
  options.Reset();
  options.FormatType = reports::crEFTExcel;
  options.DestinationType = reports::crEDTDiskFile;
  options.DiskFileName = path;
  try {
    gReport->Export(false);
  } catch (const reports::ReportError& e) {
    // Said, not taken for a success; the viewer still follows.
    ui::MsgBox(QStringLiteral("The report could not be exported to %1.\n\n%2").arg(path, e.message), ui::vbCritical,
               QStringLiteral("Export Report to Disk"));
    return;
  }
  ui::MsgBox(QStringLiteral("Report was successfully exported to ") + path, ui::vbInformation, QStringLiteral("Information"));
}

}  // namespace mainwindow
