#pragma once
// The report launchers of the menu bar. Every report item of the menu bar runs the same steps
// (right "16", date prompt, file check, open, Excel export, viewer); what differs is data, one row
// of the launcher table per item, and per site where an item runs another report at one site.
//
//   reportlaunchers::Run("mnuStation", [this](const QString& right) { return WithRights(right); });
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace reportlaunchers {

// Where a parameter value comes from.
enum class Source { DateFrom, DateTo, Company, Address, ClientName, UserName, Text };

struct Parameter {
  Source source;
  const char* text = nullptr;  // the fixed value of Source::Text
};

struct Launcher {
  const char* item;      // the menu item's name
  const char* site;      // the site code this row serves; "" every site without a row of its own
  bool checkRight;       // right "16" before anything else
  bool prompt;           // the date-range prompt
  bool fileCheck;        // the report file must exist before it is opened
  const char* file;      // "\Reports\..." below the program's folder
  bool atDatabase;       // opened with every table pointed at the department's database
  std::vector<Parameter> parameters;
  bool offerExport;      // the Excel export before the viewer
  const char* title;     // the viewer's caption
  bool groupTree;        // the viewer shows the group tree
  // Without a prompt of its own: runs only while the last date prompt was not cancelled.
  bool needsUncancelledPrompt = false;
};

// Every launcher, item by item.
const std::vector<Launcher>& Launchers();
// The row `item` runs at `site`; nullptr when the item runs no report.
const Launcher* Find(const QString& item, const QString& site);
// The row's parameter values as they read now.
QVariantList ParameterValues(const Launcher& launcher);

// Answers whether the signed-in user holds a right.
using RightsCheck = std::function<bool(const QString& rightsId)>;
// Runs the launcher of `item` at the site gClientName names. False when the item runs no report.
bool Run(const QString& item, const RightsCheck& withRights);

// Shows the date prompt `promptForm` (frmDateEntry or frmDailyReport) modally. True only when this
// showing handed back a range; a range an earlier prompt left is never taken for it.
bool AskDateRange(const QString& promptForm = QStringLiteral("frmDateEntry"));

}  // namespace reportlaunchers
