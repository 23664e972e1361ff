// The menu bar's report launchers, item by item: right, prompt, file, what each parameter field
// of the report receives, export offer, viewer caption and group tree, and that every report
// shows rows on the demo database.
#include <QHash>
#include <QSet>

#include "core/frmReportViewer.h"
#include "core/report_globals.h"
#include "main_window/report_launchers.h"
#include "menu_reports_fixture.h"
#include "components/current_user.h"
#include "platform/reports/view.h"

namespace {

using menureportstest::MenuReportsTest;

// Holds one table row per launcher and site and runs the menu items against it. The main test
// scripts the dialogs a row calls for, clicks the item, and compares the report's file, parameters
// and caption while the viewer is open. The other tests reuse the table, one to prove that it
// matches the registered launchers, the other to pick the items that need the right. A new
// launcher therefore needs a row here, or the coverage test fails.
struct Case {
  const char* item;
  const char* site;
  // True where a user without the right must get the access message instead of the report.
  bool right;
  // True where the item asks for the dates first. Rows without the prompt list no dates among
  // their values: mnuCharge sends A, both dates and the user at DUV, but only A at KOV.
  bool prompt;
  bool fileCheck;
  const char* file;
  QStringList values;  // {from} {to} {company} {address} {site} {user}, or the text sent
  // True where the question about exporting comes up between the click and the viewer.
  bool exportOffer;
  const char* title;
  // Whether the viewer shows its group tree; of the rows below, only mnuStockCard expects it.
  bool groupTree;
  QStringList fields;  // the fields the values land in, where they are not the usual ones
};

// The field each kind of value goes to in every report definition.
QString usualField(const QString& value) {
  static const QHash<QString, QString> fields = {
      {"{from}", "DateFrom"},  {"{to}", "DateTo"},   {"{company}", "HospitalName"}, {"{address}", "HospitalAddress"},
      {"{site}", "SiteCode"},  {"{user}", "UserName"}, {"PA", "Department"},         {"A", "PatientGroup"},
      {"B", "PatientGroup"},   {"C", "PatientGroup"}};
  // A value missing from the map gives an empty name, which will not match a real field. A row
  // sending a new kind of literal needs an entry here or its own field list.
  return fields.value(value);
}

// Order matters in these lists: values and field names are compared position by position with what
// the report received.
const QStringList kFromToCompanyAddressUser = {"{from}", "{to}", "{company}", "{address}", "{user}"};
const QStringList kFromToCompanyAddress = {"{from}", "{to}", "{company}", "{address}"};
// The department code goes third, between the dates and the hospital's name.
const QStringList kFromToPaCompanyAddress = {"{from}", "{to}", "PA", "{company}", "{address}"};

// Every launcher as its menu item is meant to run it.
const Case kCases[] = {
    {"mnuProcedureStatistical", "QASLEN", false, true, false, "StatisticalReport.rpt", kFromToCompanyAddressUser, false,
     "Statistical Report", false, {}},
    {"mnuMedsStat", "QASTOR", false, true, false, "StatisticalReportMedsSupplies.rpt", kFromToCompanyAddressUser, false,
     "Statistical Report", false, {}},
    {"mnuInPatient", "RAB", false, true, false, "IncomeReport_Newer.rpt", kFromToPaCompanyAddress, false,
     "In-Patient Income Report", false, {}},
    {"mnuOutPatient", "QASLEN", false, true, false, "IncomeReport_OPDNewer.rpt", kFromToPaCompanyAddress, false,
     "Out-Patient Income Report", false, {}},
    {"mnuABGMonth", "QASLEN", false, true, false, "PulmoMonthly.rpt", {"{from}", "{to}"}, false, "ABG Daily Report", false, {}},
    {"mnuABGDaily", "QASLEN", false, true, false, "ABGMonthlyReport.rpt", kFromToCompanyAddressUser, false,
     "ABG Monthly Report", false, {}},
    {"mnuProcedureStat", "QASTOR", false, true, false, "StatisticalReport.rpt", kFromToCompanyAddressUser, false,
     "Statistical Report", false, {}},
    {"mnuMedsSuppliesDaily", "QASTOR", false, true, false, "PulmoMonthlyINV.rpt", kFromToCompanyAddress, false,
     "Monthly Report Supplies", false, {}},
    {"mnuMedsSuppliesStat", "QASLEN", false, true, false, "StatisticalReportMedsSupplies.rpt", kFromToCompanyAddressUser, false,
     "Statistical Report", false, {}},
    // At RAB the hospital's name lands in the field the other sites fill with the department.
    {"mnuMonthRepMonth", "RAB", true, true, false, "PulmoMonthly.RPT", {"{from}", "{to}", "{company}"}, true, "Monthly Report",
     false, {"DateFrom", "DateTo", "Department"}},
    {"mnuMonthRepMonth", "KOV", true, true, true, "PulmoMonthly.rpt", {"{from}", "{to}", "PA", "{address}", "{company}", "{site}"},
     false, "Monthly REPORT", false, {}},
    {"menuIncomeReportDetailed", "RAB", true, true, false, "IncomeReport_Detailed.RPT", kFromToPaCompanyAddress, true,
     "Monthly Report", false, {}},
    {"menuIncomeReportDetailed", "ZELT", true, true, true, "ReportIncome.rpt", {"{from}", "{to}", "PA", "{address}", "{company}"},
     false, "INCOME REPORT", false, {}},
    {"menuIncomeReportSummary", "KOV", true, true, false, "IncomeReport_Summary.RPT", kFromToPaCompanyAddress, true,
     "Monthly Report", false, {}},
    {"mnuABGReport", "KOV", false, true, false, "PulmoResultABGMonthly.rpt", kFromToCompanyAddress, false, "Monthly Report", false,
     {}},
    {"mnuABGExam", "RAB", true, true, false, "CensusReport_Exams.RPT", kFromToCompanyAddressUser, true, "Monthly Report", false,
     {}},
    {"mnuProcedureCensus", "RAB", true, true, false, "CensusReport_Procedures.RPT", kFromToCompanyAddressUser, true,
     "Monthly Report", false, {}},
    {"mnuSuppliesCensus", "RAB", true, true, false, "CensusReport_Supplies.RPT", kFromToCompanyAddressUser, true,
     "Monthly Report", false, {}},
    {"mnuInSummary", "ZELT", false, true, false, "PulmoMonthlyReport_InPatient.rpt", kFromToCompanyAddress, false,
     "In Patient Summary Report", false, {}},
    {"mnuOutSummary", "ZELT", false, true, false, "PulmoMonthlyReport_OutPatient.rpt", kFromToCompanyAddress, false,
     "Out Patient Summary Report", false, {}},
    {"mnuCashSummary", "ZELT", false, true, false, "PulmoMonthlyReport_Cash.rpt", kFromToCompanyAddress, false,
     "Cash Patient Summary Report", false, {}},
    {"mnuPrepaid", "ZELT", false, true, false, "PulmoMonthlyReport_Prepaid.rpt", kFromToCompanyAddress, false,
     "Prepaid Summary Report", false, {}},
    {"menuRental", "ZELT", false, true, false, "RentalReport.rpt", {"{company}", "{address}", "{from}", "{to}", "{user}"}, false,
     "Rental Report", false, {}},
    {"mnuMonthlyReportSupplies", "KOV", false, true, false, "PulmoMonthlyINV.rpt", kFromToCompanyAddress, false,
     "Monthly Report Supplies", false, {}},
    {"mnuStation", "KOV", false, true, true, "DailyRequestByStations.rpt", kFromToPaCompanyAddress, false,
     "Daily Requests from Stations Report", false, {}},
    {"mnuStockCard", "KOV", false, false, false, "StockCardReportSummary.rpt", {"{company}", "{address}"}, false,
     "Stocks On Hand Report", true, {}},
    {"mnuCharge", "DUV", false, true, false, "PulmoDailyIncomeReport.RPT", {"A", "{from}", "{to}", "{user}"}, false,
     "Daily Income Report (CHARGE PATIENTS)", false, {}},
    {"mnuCharge", "KOV", false, false, false, "PulmoDailyIncomeReport.RPT", {"A"}, false, "Daily Income Report (CHARGE PATIENTS)",
     false, {}},
    // The cash patients' report keeps the charge patients' caption.
    {"mnuCash", "DUV", false, true, false, "PulmoDailyIncomeReport.RPT", {"B", "{from}", "{to}", "{user}"}, false,
     "Daily Income Report (CHARGE PATIENTS)", false, {}},
    {"mnuCash", "ZELT", false, false, false, "PulmoDailyIncomeReport.RPT", {"B"}, false, "Daily Income Report (CHARGE PATIENTS)",
     false, {}},
    {"mnuAll", "DUV", false, true, false, "PulmoDailyIncomeReport.RPT", {"C", "{from}", "{to}", "{user}"}, false,
     "Daily Income Report (ALL PATIENTS)", false, {}},
};

// Placeholders are filled from the globals at the moment of the call. It is called from inside the
// viewer callback, once the prompt has been answered and the item has run for its site, so the
// current dates and site name are used. Other text passes through unchanged: B, {from}, {to},
// {user} becomes B, the two dates and the employee's name.
QStringList expectedValues(const Case& c) {
  QStringList out;
  for (const QString& v : c.values) {
    if (v == "{from}") out << gDateFrom;
    else if (v == "{to}") out << gDateTo;
    else if (v == "{company}") out << gCompany;
    else if (v == "{address}") out << gAddress;
    else if (v == "{site}") out << gClientName;
    else if (v == "{user}") out << gCurrentUser->employeename();
    else out << v;
  }
  return out;
}

QStringList expectedFields(const Case& c) {
  // A row's own list replaces the usual names entirely, so it needs one name per value. At RAB,
  // mnuMonthRepMonth sends the company third; the usual map would say HospitalName, the row says
  // Department.
  if (!c.fields.isEmpty()) return c.fields;
  QStringList out;
  for (const QString& v : c.values) out << usualField(v);
  return out;
}

TEST_F(MenuReportsTest, EveryLauncherOpensItsReportWithItsParametersInOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.item, c.site).toStdString());
    // Dialogs are scripted in the order in which they appear: dates, export question, viewer.
    if (c.prompt) menureportstest::confirmDates();
    // The answer is No, so no file is written and no outcome message has to be scripted.
    if (c.exportOffer)
      ui::script().expectMsgBox("Do you wish to export the report?", "Export Report to Disk", ui::vbNo, ui::vbYesNo);
    // The checks live in the callback, which does not run if the viewer stays closed. This flag
    // turns that silent case into a failure.
    bool shown = false;
    expectViewer(c.title, [&](ui::Form& viewer) {
      shown = true;
      // Inside the lambda a fatal assertion leaves only the callback; the loop still goes on to
      // the next row.
      ASSERT_TRUE(gReport);
      EXPECT_EQ(gReport->Name(), c.file);
      const menureportstest::Fields got = menureportstest::receivedFields();
      EXPECT_EQ(got.values, expectedValues(c));
      EXPECT_EQ(got.names, expectedFields(c));
      // Parameters may be right and the report still empty, so at least one detail row is
      // required.
      EXPECT_GT(gReport->document().DetailCount(), 0) << "no rows on the demo database";
      // The cast is unchecked and relies on the form handed to the callback being the report
      // viewer.
      EXPECT_EQ(static_cast<frmReportViewer&>(viewer).CRViewer1->DisplayGroupTree(), c.groupTree);
    });
    click(c.item, c.site);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui::script().pending(), 0);
    // Drops whatever a failed row left in the script, so that it cannot be taken for the next
    // row's dialogs.
    ui::script().clear();
  }
}

TEST_F(MenuReportsTest, TheTableCoversEveryReportItemOfTheMenuBar) {
  // Every menu item wired to the launchers has a case above, per site variant.
  QSet<QString> tested;
  // A set, because one item may have several rows, as mnuMonthRepMonth has for RAB and KOV.
  for (const Case& c : kCases) tested << c.item;
  for (const reportlaunchers::Launcher& l : reportlaunchers::Launchers()) EXPECT_TRUE(tested.contains(l.item)) << l.item;
  // The names alone would not reveal a missing site variant; comparing the totals does. With two
  // variants registered and one row written, the item is found but the counts differ.
  EXPECT_EQ(std::size(kCases), reportlaunchers::Launchers().size());
}

TEST_F(MenuReportsTest, RightSixteenIsAskedBeforeThePrompt) {
  // Fatal, because under a user who holds the right every refusal below would fail.
  ASSERT_TRUE(restart(testsupport::kClerk));
  int asked = 0;
  for (const Case& c : kCases) {
    if (!c.right) continue;
    SCOPED_TRACE(c.item);
    // Only the refusal is scripted, without dates, export question or viewer. A prompt shown
    // before the check would therefore meet no matching script entry.
    ui::script().expectMsgBox("Access denied", ui::AppTitle(), ui::vbOK, ui::vbCritical);
    click(c.item, c.site);
    EXPECT_EQ(ui::script().pending(), 0);
    ++asked;
  }
  // Keeps the loop from passing with rows skipped. The eight are two each for mnuMonthRepMonth and
  // menuIncomeReportDetailed, and one each for menuIncomeReportSummary, mnuABGExam,
  // mnuProcedureCensus and mnuSuppliesCensus. Change the number along with the table.
  EXPECT_EQ(asked, 8);
  // Items without the right open for the same user.
  menureportstest::confirmDates();
  // The counterpart to the refusals: mnuStation is marked as needing no right, so the clerk gets
  // the date prompt and then the report.
  expectViewer("Daily Requests from Stations Report");
  click("mnuStation");
}

}  // namespace
