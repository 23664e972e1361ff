#pragma once
// The service look-ups of modMain: ages, the holiday and Sunday notices, the duplicate-request
// checks of the ward request forms, the server clock, the stock-card revenue codes, the layout of
// the out-patient displayer and the posting of one stock-card movement. Database calls run on the
// login component's connection of the moment (CurrentUserConnection()).
#include <QDateTime>
#include <QString>

namespace ui {
class Form;
class FlexGrid;
}  // namespace ui

extern QDateTime gServerDateTime;  // Get_ServerDate: the server's clock at the last call
extern QString gRevenueIDCS;       // Load_StockCardRevenueIDs: the supply stock card's revenue code
extern QString gRevenueIDPH;       // Load_StockCardRevenueIDs: the pharmacy stock card's revenue code
extern bool gIsHolidayToday;       // Check_HolidayToday: the day of the last check is a holiday
extern QString gHolidayName;       // Check_HolidayToday: that holiday's name
extern QString gHolidayGreeting;   // Check_HolidayToday: that holiday's greeting

namespace modMain {

// Completed years from the birth date to the workstation's today (one less before this year's
// birthday); 0 when the text is not a date.
int Get_Age(const QString& BirthDate);

// Lays out the registered out-patient pick list (frmDisplayOutPatient) before its caller shows
// it: caption, titles, grid shape, headings, help tip, column widths and row heights. The first
// two values are not used. Throws when the pick list is not part of the program.
void Display_OutPatient(int Unused1, int Unused2, int ColumnCount, int RowCount, int FixedColumns, int FixedRows,
                        const QString& FormatString, const QString& HelpText, const QString& WidthList,
                        const QString& HeightList, const QString& Title);
// The same on a given window that has lblTitle, lblSTitle, lblHelpTip and the grid grdDispWindow.
void Display_OutPatientOn(ui::Form& window, int ColumnCount, int RowCount, int FixedColumns, int FixedRows,
                          const QString& FormatString, const QString& HelpText, const QString& WidthList,
                          const QString& HeightList, const QString& Title);
// Applies a comma list of twips ("3500,1000,1000,1000") to the grid's column widths, or its row
// heights: each piece followed by a comma sets the next column (row); text after the last comma
// is not read, and the character right after a comma is skipped.
void Apply_MeasureList(ui::FlexGrid& grid, const QString& list, bool widths);

// The holiday notice of the charge forms: today's holiday greeting, "Today is <holiday>." when
// it has none, "Today is Sunday." on a Sunday, otherwise "".
QString Get_HolidayGreeting();
// True when the server's today is a Sunday.
bool Check_IfSunday();
// True when the server's today is a holiday; sets gIsHolidayToday, gHolidayName and
// gHolidayGreeting for the day of this call (pricing calls it when it prices, so a program that
// has been running since yesterday answers for today).
bool Check_HolidayToday();
// The holiday flag as the charge screens read it: asked again (Check_HolidayToday) when the
// workstation's date is not the date of the last check, else the flag of that check (or the flag
// as set, before any check).
bool HolidayToday();

// Posts one stock-card movement of a medicine or supply line through the drug component, dated
// with the server's time of the posting: `postedAt` when the caller read it already for its save,
// else read now. A reversal passes the quantity and amount negated. Throws when the component is
// missing or fails.
void Append_StockCard(const QString& InventoryCode, const QString& HospNum, const QString& IdNum, const QString& ItemCode,
                      const QString& ChargeSlip, double Quantity, double Amount, const QString& Remarks,
                      const QString& LocationID, const QString& RoomID, const QDateTime& postedAt = QDateTime());

// True (do not repeat) when the item was processed for the patient today and the user answers
// No to repeating it.
bool Check_ExamPostedToday(const QString& IdNum, const QString& ItemCode, const QString& DeptCode);
// True, after telling the user, when the item is already requested for the patient.
bool Check_ExamRequested(const QString& IdNum, const QString& ItemCode, const QString& DeptCode);

// Reads the server's clock into gServerDateTime.
void Get_ServerDate();
// Reads the revenue codes of the supply (CS) and pharmacy (PH) stock cards; "" when none.
void Load_StockCardRevenueIDs();

}  // namespace modMain
