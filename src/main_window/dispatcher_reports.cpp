// The reports the sub-menu dispatcher runs itself: the two census reports, the transaction
// report and the statistical report.
#include <QDate>

#include "core/globals.h"
#include "core/report_globals.h"
#include "core/report_runner.h"
#include "main_window/frmMainMenu.h"
#include "main_window/excel_export.h"
#include "platform/ui/hand_over.h"
#include "main_window/report_launchers.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace {

// A date the prompts handed back, as the reports take it ("mm/dd/yyyy").
QString reportDate(const QString& promptDate) {
  // Text that ParseDateText cannot read goes to the report unchanged, so the prompt's own words
  // are never replaced by an empty date.
  const auto at = db::ParseDateText(promptDate);
  return at ? db::UsDateText(at->date()) : promptDate;
}

}  // namespace

void frmMainMenu::Run_CensusReport(bool allPatients) {
  // One reading of the clock serves both the procedure and the report parameter, so a run across
  // midnight cannot mix two days.
  const QDate today = clk::workstationNow().date();
  const QString procedure = allPatients ? QStringLiteral("patient_data..sp_adm_censusallpatient ")
                                        : QStringLiteral("PATIENT_DATA..sp_adm_censusbystation ");
  // The procedure runs before the report is opened, and its result is not read here. It takes the
  // date as yyyy/MM/dd, while the report parameter below is written MM/dd/yyyy.
  CurrentUserConnection().Execute(db::Sql(procedure + QStringLiteral("%1,''"), today.toString(QStringLiteral("yyyy/MM/dd"))));
  const QString file = allPatients ? QStringLiteral("\\Reports\\GrandCensus.RPT") : QStringLiteral("\\Reports\\CensusByStation.RPT");
  if (!modMain::Open_Report(modMain::ProgramPath(file), QStringLiteral("CLINICAL_AREA"),
                            {today.toString(QStringLiteral("MM/dd/yyyy"))}))
    return;
  modMain::Show_Report(false, allPatients ? QStringLiteral("All Patients Census") : QStringLiteral("Census by Station"),
                       false);
}

void frmMainMenu::Run_TransactionReport() {
  // The globals read below are used only after the prompt has returned true; false ends the run
  // with no report opened.
  if (!reportlaunchers::AskDateRange(QStringLiteral("frmDailyReport"))) return;
  QString path;
  QVariantList params;
  // Only the exact text "OK" picks the per-exam layout. Its fourth parameter is the exam code
  // where the other layout takes the company, so each list must stay with its own file.
  if (gReportPerExam == QLatin1String("OK")) {
    path = modMain::ProgramPath(QStringLiteral("\\Reports\\PulmoMonthlyReport_PerExam.RPT"));
    params = {reportDate(gDateFrom), reportDate(gDateTo), gReportIndex, gReportExamCode, gAddress};
  } else {
    path = modMain::ProgramPath(QStringLiteral("\\Reports\\PulmoMonthlyReport.RPT"));
    params = {reportDate(gDateFrom), reportDate(gDateTo), gReportIndex, gCompany, gAddress};
  }
  if (!modMain::Open_Report(path, QStringLiteral("CLINICAL_AREA"), params)) return;
  // The export works on the report already open in gReport, so it must follow Open_Report; it
  // comes before the viewer.
  if (gClientName == QLatin1String("RAB")) mainwindow::OfferExcelExport(path);
  modMain::Show_Report(false, QStringLiteral("Transaction Report"), false);
}

void frmMainMenu::Run_StatisticalReport() {
  if (!reportlaunchers::AskDateRange()) return;
  // The viewer is reached only when both the prompt and the opening succeed.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\PulmoStatisticalReport.RPT")),
                            QStringLiteral("CLINICAL_AREA"), {gDateFrom, gDateTo, gCompany}))
    return;
  modMain::Show_Report(false, QStringLiteral("Statistical Report"), false);
}
