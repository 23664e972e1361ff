/*
 * Turns the name of a menu item into an opened report by way of a table. Run() picks the row with
 * Find(), lets the row's flags decide on the rights check, date prompt and file check, then
 * collects the values with ParameterValues() and opens and shows the report. The dates travel
 * through the globals gDateFrom and gDateTo, which the prompt fills and ParameterValues() reads,
 * so the prompt has to come first. A cancelled prompt leaves a marker in gDateFrom, and some rows
 * without a prompt look at it later.
 */
#include "main_window/report_launchers.h"

#include "core/globals.h"
#include "core/report_globals.h"
#include "core/report_runner.h"
#include "main_window/excel_export.h"
#include "platform/ui/hand_over.h"
#include "components/current_user.h"
#include "platform/ui/msgbox.h"

namespace reportlaunchers {

namespace {

// Shorthand for the table rows; these hold only the kind of source, and the global behind it is
// read when the report is run.
const Parameter kFrom{Source::DateFrom};
const Parameter kTo{Source::DateTo};
const Parameter kCompany{Source::Company};
const Parameter kAddress{Source::Address};
const Parameter kSite{Source::ClientName};
const Parameter kUser{Source::UserName};
// Keeps the pointer and not a copy, so pass a string literal or something else that outlives the
// table.
Parameter text(const char* value) { return {Source::Text, value}; }

// Shares gDateFrom with real dates, so gDateFrom must be compared with this before it is used as
// one.
const QString kCancel = QStringLiteral("CANCEL");

}  // namespace

// Built on the first call and kept until the program ends, so the pointers Find() returns into it
// stay valid. The fields are positional: a value left out or swapped between two neighbouring
// flags still compiles but changes what the row does. The last flag, needsUncancelledPrompt, is
// written out only in the rows that set it.
const std::vector<Launcher>& Launchers() {
  // item, site, right "16", prompt, file check, file, at database, parameters, export, title, group tree
  static const std::vector<Launcher> launchers = {
      {"mnuProcedureStatistical", "", false, true, false, "\\Reports\\StatisticalReport.rpt", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, false, "Statistical Report", false},
      {"mnuMedsStat", "", false, true, false, "\\Reports\\StatisticalReportMedsSupplies.rpt", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, false, "Statistical Report", false},
      {"mnuInPatient", "", false, true, false, "\\Reports\\IncomeReport_Newer.rpt", false,
       {kFrom, kTo, text("PA"), kCompany, kAddress}, false, "In-Patient Income Report", false},
      {"mnuOutPatient", "", false, true, false, "\\Reports\\IncomeReport_OPDNewer.rpt", false,
       {kFrom, kTo, text("PA"), kCompany, kAddress}, false, "Out-Patient Income Report", false},
      // The two ABG items show each other's title; so they always have.
      {"mnuABGMonth", "", false, true, false, "\\Reports\\PulmoMonthly.rpt", false, {kFrom, kTo}, false, "ABG Daily Report",
       false},
      {"mnuABGDaily", "", false, true, false, "\\Reports\\ABGMonthlyReport.rpt", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, false, "ABG Monthly Report", false},
      {"mnuProcedureStat", "", false, true, false, "\\Reports\\StatisticalReport.rpt", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, false, "Statistical Report", false},
      {"mnuMedsSuppliesDaily", "", false, true, false, "\\Reports\\PulmoMonthlyINV.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "Monthly Report Supplies", false},
      {"mnuMedsSuppliesStat", "", false, true, false, "\\Reports\\StatisticalReportMedsSupplies.rpt", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, false, "Statistical Report", false},
      {"mnuMonthRepMonth", "RAB", true, true, false, "\\Reports\\PulmoMonthly.RPT", false, {kFrom, kTo, kCompany}, true,
       "Monthly Report", false},
      {"mnuMonthRepMonth", "", true, true, true, "\\Reports\\PulmoMonthly.rpt", false,
       {kFrom, kTo, text("PA"), kAddress, kCompany, kSite}, false, "Monthly REPORT", false},
      {"menuIncomeReportDetailed", "RAB", true, true, false, "\\Reports\\IncomeReport_Detailed.RPT", true,
       {kFrom, kTo, text("PA"), kCompany, kAddress}, true, "Monthly Report", false},
      {"menuIncomeReportDetailed", "", true, true, true, "\\Reports\\ReportIncome.rpt", false,
       {kFrom, kTo, text("PA"), kAddress, kCompany}, false, "INCOME REPORT", false},
      {"menuIncomeReportSummary", "", true, true, false, "\\Reports\\IncomeReport_Summary.RPT", true,
       {kFrom, kTo, text("PA"), kCompany, kAddress}, true, "Monthly Report", false},
      {"mnuABGReport", "", false, true, false, "\\Reports\\PulmoResultABGMonthly.rpt", false, {kFrom, kTo, kCompany, kAddress},
       false, "Monthly Report", false},
      {"mnuABGExam", "", true, true, false, "\\Reports\\CensusReport_Exams.RPT", false, {kFrom, kTo, kCompany, kAddress, kUser},
       true, "Monthly Report", false},
      {"mnuProcedureCensus", "", true, true, false, "\\Reports\\CensusReport_Procedures.RPT", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, true, "Monthly Report", false},
      {"mnuSuppliesCensus", "", true, true, false, "\\Reports\\CensusReport_Supplies.RPT", false,
       {kFrom, kTo, kCompany, kAddress, kUser}, true, "Monthly Report", false},
      {"mnuInSummary", "", false, true, false, "\\Reports\\PulmoMonthlyReport_InPatient.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "In Patient Summary Report", false},
      {"mnuOutSummary", "", false, true, false, "\\Reports\\PulmoMonthlyReport_OutPatient.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "Out Patient Summary Report", false},
      {"mnuCashSummary", "", false, true, false, "\\Reports\\PulmoMonthlyReport_Cash.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "Cash Patient Summary Report", false},
      {"mnuPrepaid", "", false, true, false, "\\Reports\\PulmoMonthlyReport_Prepaid.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "Prepaid Summary Report", false},
      {"menuRental", "", false, true, false, "\\Reports\\RentalReport.rpt", false, {kCompany, kAddress, kFrom, kTo, kUser},
       false, "Rental Report", false},
      {"mnuMonthlyReportSupplies", "", false, true, false, "\\Reports\\PulmoMonthlyINV.rpt", false,
       {kFrom, kTo, kCompany, kAddress}, false, "Monthly Report Supplies", false},
      {"mnuStation", "", false, true, true, "\\Reports\\DailyRequestByStations.rpt", false,
       {kFrom, kTo, text("PA"), kCompany, kAddress}, false, "Daily Requests from Stations Report", false},
      {"mnuStockCard", "", false, false, false, "\\Reports\\StockCardReportSummary.rpt", false, {kCompany, kAddress}, false,
       "Stocks On Hand Report", true},
      {"mnuCharge", "DUV", false, true, false, "\\Reports\\PulmoDailyIncomeReport.RPT", false, {text("A"), kFrom, kTo, kUser},
       false, "Daily Income Report (CHARGE PATIENTS)", false},
      {"mnuCharge", "", false, false, false, "\\Reports\\PulmoDailyIncomeReport.RPT", false, {text("A")}, false,
       "Daily Income Report (CHARGE PATIENTS)", false, true},
      // The cash patients' report has always carried the charge patients' title.
      {"mnuCash", "DUV", false, true, false, "\\Reports\\PulmoDailyIncomeReport.RPT", false, {text("B"), kFrom, kTo, kUser},
       false, "Daily Income Report (CHARGE PATIENTS)", false},
      {"mnuCash", "", false, false, false, "\\Reports\\PulmoDailyIncomeReport.RPT", false, {text("B")}, false,
       "Daily Income Report (CHARGE PATIENTS)", false, true},
      {"mnuAll", "", false, true, false, "\\Reports\\PulmoDailyIncomeReport.RPT", false, {text("C"), kFrom, kTo, kUser}, false,
       "Daily Income Report (ALL PATIENTS)", false},
  };
  return launchers;
}

// A row for the site beats the general one wherever the two stand in the table. For "mnuCharge" at
// "DUV" the row with the prompt and dates is returned; at another site it is the row that passes
// only "A". Item names match in any case, site codes only exactly.
const Launcher* Find(const QString& item, const QString& site) {
  const Launcher* everySite = nullptr;
  for (const Launcher& l : Launchers()) {
    if (item.compare(QLatin1String(l.item), Qt::CaseInsensitive) != 0) continue;
    // The general row is only remembered, not returned at once, because a row for the site may
    // still follow.
    if (*l.site == '\0')
      everySite = &l;
    else if (site == QLatin1String(l.site))
      return &l;
  }
  return everySite;
}

// The values come out in the order of the row and carry no names, so that order alone tells them
// apart. It differs between rows: some pass the company before the address, others the reverse.
// Call it after the date prompt, since it reads the globals as they stand.
QVariantList ParameterValues(const Launcher& launcher) {
  QVariantList values;
  for (const Parameter& p : launcher.parameters) {
    // A new Source needs a case here; without one nothing is appended and the values after it move
    // up a place.
    switch (p.source) {
      case Source::DateFrom: values << gDateFrom; break;
      case Source::DateTo: values << gDateTo; break;
      case Source::Company: values << gCompany; break;
      case Source::Address: values << gAddress; break;
      case Source::ClientName: values << gClientName; break;
      // With nobody signed in an empty string is still appended, so the number of values stays the
      // same.
      case Source::UserName: values << (gCurrentUser ? gCurrentUser->employeename() : QString()); break;
      case Source::Text: values << QString::fromLatin1(p.text); break;
    }
  }
  return values;
}

bool AskDateRange(const QString& promptForm) {
  // Whatever way the prompt closes, only a range it handed back itself counts.
  gDateFrom = kCancel;
  // When this returns false, gDateFrom may still hold the marker, so callers must look at the
  // result before they use the dates.
  if (!ui::OpenForm(promptForm)) return false;
  return gDateFrom != kCancel;
}

// The result says whether the item belongs to the table, not whether a report was shown: a refused
// right, a cancelled prompt, a missing file and a failed opening all return true. Only an item
// without a row gives false, which leaves it to the caller.
bool Run(const QString& item, const RightsCheck& withRights) {
  const Launcher* launcher = Find(item, gClientName);
  if (!launcher) return false;
  // `withRights` is called just for rows that set the flag, and before the prompt, so a user
  // without the right is not asked for dates first.
  if (launcher->checkRight && !withRights(QStringLiteral("16"))) {
    ui::MsgBox(QStringLiteral("Access denied"), ui::vbCritical);
    return true;
  }
  // Cancelling ends the run without a message.
  if (launcher->prompt && !AskDateRange()) return true;
  // Concerns rows that do not prompt themselves but depend on an earlier prompt. If that one was
  // cancelled, gDateFrom still reads "CANCEL" and the item does nothing.
  if (launcher->needsUncancelledPrompt && gDateFrom == kCancel) return true;

  const QString path = modMain::ProgramPath(QString::fromLatin1(launcher->file));
  if (launcher->fileCheck && !modMain::File_Exists(path)) {
    ui::MsgBox(QStringLiteral("The file ") + path + QStringLiteral(" does not exists. Please inform Technical Support."), ui::vbCritical,
               QStringLiteral("%1 %2.%3").arg(ui::AppTitle(), QString::number(KAVDELL_VERSION_MAJOR), QString::number(KAVDELL_VERSION_MINOR)));
    return true;
  }
  const QString database = QStringLiteral("CLINICAL_AREA");
  // Taken only now, after the prompt has had its chance to replace the dates.
  const QVariantList values = ParameterValues(*launcher);
  const bool opened = launcher->atDatabase ? modMain::Open_ReportAtDatabase(path, database, values)
                                           : modMain::Open_Report(path, database, values);
  if (!opened) return true;
  // Comes after a successful opening and before the viewer, so no export is offered for a report
  // that could not be opened.
  if (launcher->offerExport) mainwindow::OfferExcelExport(path);
  modMain::Show_Report(launcher->groupTree, QString::fromLatin1(launcher->title), false);
  return true;
}

}  // namespace reportlaunchers
