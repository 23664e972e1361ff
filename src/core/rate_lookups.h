#pragma once
// The rate and patient look-ups of the in-patient charge screens: each runs one statement and
// answers one value; none writes. The request screen offers them as its own members; the line
// pricing (charge_pricing.h) asks them through its patient facts, once per line.
//
//   if (rates::Check_IfICURate(idNum)) price = rates::GetICURate(code, "ICURate");
//
// A look-up whose statement returns no row answers "no" (False, 0). Comparisons are exact and
// case-sensitive ("y" is not a fixed rate). Errors of the statements go up to the caller.
#include <QString>

#include "platform/db/recordset.h"
#include "platform/db/values.h"

namespace ui {
class FlexGrid;
}

namespace rates {

// The eight station codes of the intensive-care units, compared as whole texts.
bool IsICUStation(const QString& stationID);

// True when the exam's FixRate is "Y".
bool IsFixrateComm(const QString& examID);
// True when the exam's Unrestricted is "0" (a non-emergency exam).
bool Check_IfRestrictedExam(const QString& examID);
// The exam's catalogue row ("Select * ..."), read by the two rate functions below.
db::Recordset CatalogueRow(const QString& examID);
// ICURate of the exam; 0 when Null or when the exam is not in the catalogue. The column name
// is not used (callers pass "ICURate").
double GetICURate(const QString& examID, const QString& columnName);
// HMORateA ... HMORateJ for the class letters "A" ... "J", HMOICURate for "HMOICURATE"; 0 for a
// Null column, another class, or an exam not in the catalogue.
double GetInterNationalRate(const QString& examID, const QString& rateClass);
// The same two rules on a catalogue row already read (no row: 0).
db::Currency ICURateOf(const db::Recordset& row);
db::Currency InterNationalRateOf(const db::Recordset& row, const QString& rateClass);

// True when the radiology system reports the admission as HMO-covered (Class "P"); no row
// means not covered.
bool Check_IfHMO(const QString& idNum);
// True when the admission is charged to a company: its hospital and account numbers differ.
bool GetCompanyPrice(const QString& idNum);
// Out-patient visits: the same test on the visit's own record.
bool GetVisitCompanyPrice(const QString& visitNum);
// True when the admission type is the sponsored (Corvida) category "QZ".
bool isCorvidaPatient(const QString& idNum);
// Out-patient visits: True when the visit is of the sponsored (Corvida) category.
bool isCorvidaOutPatient(const QString& visitNum);
// Out-patient visits: True when the visit came through the emergency room (its ERNum is not blank).
bool Check_IfERRate(const QString& visitNum);
// RateI of the exam's catalogue row; 0 when Null or without a row.
db::Currency ERRateOf(const db::Recordset& row);
// True when the admission's company (AccountNum1) is an international account.
bool Check_IfInterNationalRate(const QString& idNum);
// True when the station of the admission's room is an intensive-care unit.
bool Check_IfICURate(const QString& idNum);
// The socialized-pricing switch of the inventory ("89"); False without the switch row.
bool GetSettingSocializedPricing();
// Shows the mark-up table in the panel's grid; its first two columns practically hidden.
void Get_Markup(ui::FlexGrid& grdMarkup);

}  // namespace rates
