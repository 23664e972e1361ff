#pragma once
// The spreadsheet export: an Excel 97-2003 workbook (BIFF8 records in a compound file, the .xls
// that Excel and LibreOffice Calc open as their own), one sheet, texts and numbers.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/reports/document.h"

namespace reports {

// The rows a sheet holds, and the failure for a report of more (ReportError).
size_t XlsMaxRows();
void CheckXlsRows(size_t rows);
// The workbook's bytes. Throws ReportError when the rows do not fit a sheet (65,536 rows,
// 256 columns).
QByteArray XlsWorkbook(const QString& sheetName, const std::vector<SheetRow>& rows, const std::vector<double>& columnWidths);
// Writes the workbook to `path` (replaced whole or left as it was: file_replacement.h). Throws
// ReportError.
void WriteXls(const QString& path, const QString& sheetName, const std::vector<SheetRow>& rows,
              const std::vector<double>& columnWidths);

}  // namespace reports
