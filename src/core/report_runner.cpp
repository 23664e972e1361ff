/*
 * Opens a report file, points its tables at a database under the current user's log-on, and shows
 * it in a modal viewer. The opened report is kept in gReport, which Open_Report or
 * Open_ReportAtDatabase must fill before Show_Report has anything to show. Failures while opening
 * end in a message box and false, not in an exception to the caller.
 */
#include "core/report_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/frmReportViewer.h"
#include "core/globals.h"
#include "components/current_user.h"
#include "platform/reports/report.h"
#include "platform/ui/msgbox.h"

std::shared_ptr<reports::Report> gReport;

namespace modMain {

namespace {

bool openReport(const QString& path, const QString& database, const QVariantList& params, bool atDatabase) {
  // The old report goes first: after a failed open nothing stale is left to show.
  gReport.reset();
  try {
    std::shared_ptr<reports::Report> report = reports::Report::Open(path);
    report->SetCompanyName(gCompany);
    report->SetCompanyAddress(gAddress);
    for (reports::DatabaseTable& table : report->Tables()) {
      if (atDatabase) {
        const QString location = table.Location();
        const int dot = location.indexOf(QLatin1Char('.'));
        if (dot < 0)
          throw reports::ReportError(QStringLiteral("Report %1: the location of %2 names no database.").arg(report->Name(), table.Name()));
        // Everything before the first dot is replaced: "Old.dbo.Slips" with database "New" gives
        // "New.dbo.Slips".
        table.SetLocation(database + location.mid(dot));
      }
      Set_TableLogOn(table, database);
    }
    if (!params.isEmpty()) {
      auto& fields = report->ParameterFields();
      // Values are matched to fields by position. Surplus values are ignored, and fields beyond
      // the list are left alone.
      for (size_t i = 0; i < fields.size() && i < size_t(params.size()); ++i) fields[i].SetCurrentValue(params[qsizetype(i)]);
    }
    report->Refresh();
    // The report is published only once every step has succeeded, so gReport is either ready to
    // show or empty.
    gReport = report;
    return true;
  } catch (const std::exception& e) {
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const auto* re = dynamic_cast<const reports::ReportError*>(&e);
    const QString why = re ? re->message : QString::fromStdString(e.what());
    ui::MsgBox(QStringLiteral("The report %1 cannot be shown.\n\n%2").arg(name, why), ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
}

}  // namespace

QString App_Path() { return QCoreApplication::applicationDirPath(); }

QString ProgramPath(const QString& relative) {
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
  const QString override = qEnvironmentVariable("KAVDELL_REPORTS_DIR");
  const int slash = rel.indexOf(QLatin1Char('/'));
  // A path without a folder gives "" here and goes straight to the program's own directory.
  const QString folder = slash > 0 ? rel.left(slash) : QString();
  // With the override set to /data/Reports, "\Reports\Daily.rpt" becomes /data/Reports/Daily.rpt.
  if (!override.isEmpty() && folder.compare(QLatin1String("Reports"), Qt::CaseInsensitive) == 0)
    return QDir(override).filePath(rel.mid(slash + 1));
  // A site's own report folder (Reports_NOZAV) stands beside the Reports folder named there.
  if (!override.isEmpty() && folder.startsWith(QLatin1String("Reports"), Qt::CaseInsensitive)) {
    const QDir reportsDir(override);
    QDir parent(reportsDir.absolutePath());
    parent.cdUp();
    // The 7 is the length of "Reports". For "Reports_NOZAV/Daily.rpt" and an override folder named
    // rpt, the sibling looked for is rpt_NOZAV, in any letter case; if there is none, the
    // program's directory is used.
    const QString wanted = reportsDir.dirName() + folder.mid(7);
    for (const QString& entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return parent.filePath(entry + rel.mid(slash));
  }
  return QDir(App_Path()).filePath(rel);
}

bool Open_Report(const QString& RptPath, const QString& Database, const QVariantList& Params) {
  return openReport(RptPath, Database, Params, false);
}

bool Open_ReportAtDatabase(const QString& RptPath, const QString& Database, const QVariantList& Params) {
  return openReport(RptPath, Database, Params, true);
}

bool Show_Report(bool ShowGroupTree, const QString& Caption, bool DirectPrint) {
  // False can mean no report, a failed load or a viewer closed without printing; callers cannot
  // tell these apart from the result.
  if (!gReport) return false;
  frmReportViewer viewer;
  viewer.setShowGroupTree(ShowGroupTree);
  viewer.setCaption(Caption);
  viewer.setDirectPrint(DirectPrint);
  if (!viewer.IsLoaded()) return false;  // its loading failed and said so
  viewer.ShowModal();
  viewer.Unload();
  return viewer.Printed();
}

bool File_Exists(const QString& Path) { return !reports::ResolveReportPath(Path).isEmpty(); }

void Set_TableLogOn(reports::DatabaseTable& table, const QString& Database) {
  // Read anew at every log-on: the lock screen may have signed another user in.
  const QString server = gCurrentUser ? gCurrentUser->ServerName() : QString();
  const QString user = gCurrentUser ? gCurrentUser->UserID() : QString();
  const QString password = gCurrentUser ? gCurrentUser->serverpassword() : QString();
  // The table gets shared ownership of the connection, which must itself be held by a shared_ptr
  // for this call to work. Without a user the three log-on texts are empty.
  table.SetLogOnInfo(server, Database, user, password, CurrentUserConnection().shared_from_this());
}

}  // namespace modMain
