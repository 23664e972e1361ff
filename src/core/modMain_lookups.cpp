/*
 * Answers questions for the charge and request screens, mostly by running a single statement on
 * whatever connection CurrentUserConnection() gives at that moment, and lays out the out-patient
 * pick list. Some results are returned, while the holiday check, the server clock and the revenue
 * codes are left in the globals below and stay there until the next call. Two clocks are in play:
 * ages and the once-a-day holiday test go by the workstation, while posting times and the Sunday
 * test go by the server. Append_StockCard is the one routine that hands a movement on, through the
 * drug component.
 */
#include "core/modMain_lookups.h"

#include <QLabel>
#include <QStringList>
#include <stdexcept>

#include "core/globals.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

QDateTime gServerDateTime;
QString gRevenueIDCS;
QString gRevenueIDPH;
bool gIsHolidayToday = false;
QString gHolidayName;
QString gHolidayGreeting;

namespace modMain {

namespace {

db::Recordset run(const QString& sql) { return CurrentUserConnection().Execute(sql); }

// VB's Val: the number at the start of the text, 0 when there is none.
int leadingNumber(const QString& text) {
  // Leading blanks go first, then one optional sign, then digits and points up to the first other
  // character.
  const QString t = text.trimmed();
  int end = 0;
  if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
  while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.'))) ++end;
  // An empty run or a lone sign does not convert and gives 0. The fraction is cut off, not
  // rounded: "1000.9 wide" gives 1000.
  return int(t.left(end).toDouble());
}

QDateTime serverNow() {
  // A select without a FROM returns exactly one row, so the value is read without an Eof test.
  db::Recordset rs = run(QStringLiteral("select GETDATE() AS Tdate"));
  return rs[QStringLiteral("Tdate")].Value().toDateTime();
}

// The request kind and codes as the station procedures take them.
db::SqlText stationArgs(const QString& IdNum, const QString& ItemCode, const QString& DeptCode) {
  // The procedures take these values by position, so the order here must match their parameters.
  return db::Sql(QStringLiteral("%1,%2,%3"), IdNum.trimmed(), ItemCode.trimmed(), DeptCode.trimmed());
}

}  // namespace

int Get_Age(const QString& BirthDate) {
  const auto born = db::ParseDateText(BirthDate);
  if (!born) return 0;
  const QDate birth = born->date();
  const QDate today = clk::workstationNow().date();
  int years = today.year() - birth.year();
  // One year comes off until the birthday is reached: born 15 June 1990, on 14 June 2024 this is
  // 34 - 1 = 33, and a day later 34. Someone born on 29 February turns a year older on 1 March in
  // a common year.
  if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --years;
  return years;
}

// With "3500,1000,1000,1000" the commas at 4, 9 and 14 set columns 0, 1 and 2; column 3 keeps its
// width unless the list ends in a comma.
void Apply_MeasureList(ui::FlexGrid& grid, const QString& list, bool widths) {
  int start = 0;  // the entry's first character (0-based)
  int index = 0;
  for (int k = 0; k < list.size(); ++k) {
    if (list[k] != QLatin1Char(',')) continue;
    const QString entry = list.mid(start, k - start);
    // An entry that is itself a comma leaves its column as it is but still uses up an index. In
    // "100,,,200," the comma at 3 sets column 0, the one at 5 closes the entry "," for column 1,
    // and 200 goes to column 2.
    if (entry != QLatin1String(",")) {
      if (widths) grid.setColWidth(index, leadingNumber(entry));
      else grid.setRowHeight(index, leadingNumber(entry));
    }
    start = k + 1;
    ++index;
    ++k;  // the character after the comma is not looked at
  }
}

void Display_OutPatientOn(ui::Form& window, int ColumnCount, int RowCount, int FixedColumns, int FixedRows,
                          const QString& FormatString, const QString& HelpText, const QString& WidthList,
                          const QString& HeightList, const QString& Title) {
  // Loading comes first, so that the settings below are applied on top of whatever the form's own
  // load puts there.
  window.Load();
  window.setWindowTitle(Title);
  for (const char* name : {"lblTitle", "lblSTitle"}) {
    // The labels are optional and skipped when absent; only the missing grid stops the layout.
    if (auto* label = window.findChild<QLabel*>(QLatin1String(name))) label->setText(Title + QStringLiteral("   "));
  }
  auto* grid = window.findChild<ui::FlexGrid*>(QStringLiteral("grdDispWindow"));
  if (!grid) throw std::runtime_error("The displayer window has no grid grdDispWindow");
  // The full size is set before the fixed part and the headings, which refer to columns and rows
  // that must already exist.
  grid->setCols(ColumnCount);
  grid->setRows(RowCount);
  grid->setFixedCols(FixedColumns);
  grid->setFixedRows(FixedRows);
  // The format string heads the columns, from column 0 on.
  if (FixedRows > 0) {
    const QStringList headings = FormatString.split(QLatin1Char('|'));
    // Surplus headings are dropped, and columns without a heading keep their text.
    for (int c = 0; c < headings.size() && c < ColumnCount; ++c) grid->setTextMatrix(0, c, headings[c]);
  }
  if (auto* tip = window.findChild<QLabel*>(QStringLiteral("lblHelpTip"))) tip->setText(HelpText);
  Apply_MeasureList(*grid, WidthList, true);
  Apply_MeasureList(*grid, HeightList, false);
}

void Display_OutPatient(int, int, int ColumnCount, int RowCount, int FixedColumns, int FixedRows, const QString& FormatString,
                        const QString& HelpText, const QString& WidthList, const QString& HeightList, const QString& Title) {
  ui::Form* window = ui::formByName(QStringLiteral("frmDisplayOutPatient"));
  if (!window) throw std::runtime_error("The out-patient displayer window frmDisplayOutPatient is not part of the program");
  Display_OutPatientOn(*window, ColumnCount, RowCount, FixedColumns, FixedRows, FormatString, HelpText, WidthList, HeightList,
                       Title);
}

bool Check_IfSunday() {
  // The number depends on the session's DATEFIRST: 1 means Sunday under 7, the us_english default,
  // but Monday where the week is set to start on Monday.
  db::Recordset rs = run(QStringLiteral("select datepart(weekday, GETDATE()) as wd"));
  return !rs.Eof() && db::Number(rs[QStringLiteral("WD")].Value()) == 1;
}

QString Get_HolidayGreeting() {
  db::Recordset rs = run(QStringLiteral("BUILD_FILE..global_VerifyHoliday"));
  // A holiday takes precedence over Sunday, so a holiday falling on a Sunday shows only the
  // holiday text, and the Sunday query runs only when no holiday row came back. The holiday
  // globals are not touched here.
  if (rs.IsOpen() && !rs.Eof()) {
    const QString greeting = rs[QStringLiteral("HolidayGreeting")].Text();
    if (!greeting.isEmpty()) return greeting;
    return QStringLiteral("Today is ") + rs[QStringLiteral("HolidayName")].Text() + QLatin1Char('.');
  }
  return Check_IfSunday() ? QStringLiteral("Today is Sunday.") : QString();
}

namespace {
QDate gHolidayCheckedOn;  // the workstation's date of the last holiday check
// The constant exists for its initializer, which registers the reset at program start. An invalid
// date puts HolidayToday back to returning the flag as it stands.
[[maybe_unused]] const bool kHolidayCheckReset = RegisterGlobalsReset([] { gHolidayCheckedOn = QDate(); });
}  // namespace

bool HolidayToday() {
  // The main window's load makes the first check; a flag set without one stands as set.
  if (gHolidayCheckedOn.isValid() && gHolidayCheckedOn != clk::workstationNow().date()) Check_HolidayToday();
  return gIsHolidayToday;
}

bool Check_HolidayToday() {
  gHolidayCheckedOn = clk::workstationNow().date();
  db::Recordset rs = run(QStringLiteral("Build_file..Build_GetHolidayToday"));
  // Flag, name and greeting are replaced together, so a day without a holiday also clears the
  // texts of the previous one.
  gIsHolidayToday = rs.IsOpen() && !rs.Eof();
  gHolidayName = gIsHolidayToday ? rs[QStringLiteral("HolidayName")].Text() : QString();
  gHolidayGreeting = gIsHolidayToday ? rs[QStringLiteral("HolidayGreeting")].Text() : QString();
  return gIsHolidayToday;
}

void Append_StockCard(const QString& InventoryCode, const QString& HospNum, const QString& IdNum, const QString& ItemCode,
                      const QString& ChargeSlip, double Quantity, double Amount, const QString& Remarks,
                      const QString& LocationID, const QString& RoomID, const QDateTime& postedAt) {
  // Both tests come before the clock is read or a value is filled in, so a refused call posts
  // nothing.
  if (!gDrug || !gDrug->Drug) throw std::runtime_error("The drug master component is not loaded");
  if (!gCurrentUser) throw std::runtime_error("No user is signed in");
  // The movement is dated when it is posted, by the server's clock.
  const QString postedText = (postedAt.isValid() ? postedAt : serverNow()).toString(QStringLiteral("MM/dd/yyyy HH:mm"));
  // The component receives the values by slot, so none may be shifted. The note further down
  // counts from 1: its 19 to 21 are v[18] to v[20], which are not assigned here, and v[21] is the
  // twenty-second value.
  StockCardValues v;
  v[0] = HospNum;
  v[1] = IdNum;
  v[2] = ItemCode;
  v[3] = postedText;
  v[4] = ChargeSlip;
  v[5] = Quantity;
  v[6] = 0;
  v[7] = Amount;
  v[8] = gCurrentUser->employeecode();
  v[9] = QStringLiteral("PRN");
  v[10] = Remarks;
  v[11] = LocationID;
  v[12] = QString();
  v[13] = RoomID;
  v[14] = 0;
  v[15] = InventoryCode;
  v[16] = InventoryCode;
  v[17] = QString();
  // 19 to 21 are left to the component
  v[21] = QStringLiteral("O");
  gDrug->Drug->AppendStockCard(v);
}

bool Check_ExamRequested(const QString& IdNum, const QString& ItemCode, const QString& DeptCode) {
  db::Recordset rs = run(db::Sql(u"STATION..Nurse_CheckExamStatus %1", stationArgs(IdNum, ItemCode, DeptCode)));
  // A closed recordset, from a procedure that returned no rows at all, counts like an empty one:
  // not requested.
  if (!rs.IsOpen() || rs.Eof()) return false;
  ui::MsgBox(QStringLiteral("Item is already requested. Time: ") + rs[QStringLiteral("RequestDate")].Text().trimmed(), ui::vbOKOnly,
             QStringLiteral("Message"));
  return true;
}

bool Check_ExamPostedToday(const QString& IdNum, const QString& ItemCode, const QString& DeptCode) {
  db::Recordset rs = run(db::Sql(u"STATION..Nurse_CheckExam_Posted %1", stationArgs(IdNum, ItemCode, DeptCode)));
  if (!rs.IsOpen() || rs.Eof()) return false;
  const int answer = ui::MsgBox(QStringLiteral("This Request has been PROCCESSED TODAY AT ") +
                                    rs[QStringLiteral("processdate")].Text().trimmed() +
                                    QStringLiteral("! Do you wish to REPEAT it ?"),
                                ui::vbYesNo | ui::vbCritical, QStringLiteral("Message "));
  // The answer is turned round: Yes (repeat it) returns false and lets the request go on, No
  // returns true and stops it. Without a row the user is not asked.
  return answer == ui::vbNo;
}

void Get_ServerDate() { gServerDateTime = serverNow(); }

void Load_StockCardRevenueIDs() {
  // Only active codes (paactive 'Y') count, and the first row is taken. A Null code and a missing
  // row both end as "".
  auto revenueOf = [](const char* card) {
    db::Recordset rs = run(db::Sql(u"Select isnull(RevenueID,'') as RevenueID from build_file..tbcorevenuecode where paactive='Y' "
                                   u"and stockcardrevenueid=%1",
                                   card));
    return (rs.IsOpen() && !rs.Eof()) ? rs[QStringLiteral("RevenueID")].Text() : QString();
  };
  gRevenueIDCS = revenueOf("CS");
  gRevenueIDPH = revenueOf("PH");
}

}  // namespace modMain
