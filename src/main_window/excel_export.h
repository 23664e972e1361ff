#pragma once
// The Excel export the main window's reports offer before their viewer opens.
#include <QString>

namespace mainwindow {

// The file an export of the report at `reportPath` is written to: the "My Documents" folder of
// the user's profile where USERPROFILE names one, else the user's documents folder; the report
// file's base name, a point, the workstation's time "yyyy.MM.dd.hh.mm.ss" and ".xls".
QString ExcelExportPath(const QString& reportPath);

// Asks "Do you wish to export the report?"; on Yes writes gReport to ExcelExportPath and says where,
// or that it could not.
void OfferExcelExport(const QString& reportPath);

}  // namespace mainwindow
