#pragma once
// The report members of modMain: open a report file into gReport with the hospital's name and
// address, its tables logged on and its parameter fields filled in order; show it in the viewer.
//
//   modMain::Open_Report(modMain::ProgramPath("\\Reports\\PulmoMonthly.rpt"), "CLINICAL_AREA",
//                        {gDateFrom, gDateTo});
//   modMain::Show_Report(false, "Monthly Report", false);
//
// A report that cannot be opened (missing file, failing data statement) is named in a message
// box; gReport is then empty and Show_Report shows nothing.
#include <QString>
#include <QVariantList>
#include <memory>

namespace reports {
class Report;
class DatabaseTable;
}  // namespace reports

// The one current report: replaced by Open_Report, released by the viewer when it closes.
extern std::shared_ptr<reports::Report> gReport;

namespace modMain {

// The program's folder.
QString App_Path();
// A path below the program's folder as the callers write it ("\Reports\ChargeSlipNew.rpt"), made
// whole. The folder Reports is the one KAVDELL_REPORTS_DIR names when that is set (tests, a run
// from the sources); a site's folder such as Reports_NOZAV is then the one beside it, when there.
QString ProgramPath(const QString& relative);

// Opens the report file RptPath (as passed; its name matched ignoring case) into gReport, hands
// gCompany and gAddress to it, logs every table on at Database with the login component's
// credentials and connection, and gives Params(i) to parameter field i + 1 while both last.
// Runs the report's data at once. False, after a message naming the report, when it cannot.
bool Open_Report(const QString& RptPath, const QString& Database, const QVariantList& Params);
// The same, but every table first points at Database (the part of its location before the
// first dot is replaced).
bool Open_ReportAtDatabase(const QString& RptPath, const QString& Database, const QVariantList& Params);
// Shows gReport in a new frmReportViewer, modally; returns when it closes. Nothing happens
// when no report is open. DirectPrint is handed to the viewer and changes nothing.
// True when the user printed the report from the viewer; an export or a PDF is no print.
bool Show_Report(bool ShowGroupTree, const QString& Caption, bool DirectPrint);
// True when the file exists (its name matched ignoring case, like the runner's).
bool File_Exists(const QString& Path);
// Logs one table on at Database with the login component's credentials and connection.
void Set_TableLogOn(reports::DatabaseTable& table, const QString& Database);

}  // namespace modMain
