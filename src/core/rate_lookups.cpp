/*
 * Looks up rates and patient categories for pricing, with one query per question and the decision
 * made here on the returned text or number. The helpers firstText and columnOf turn a closed or
 * empty recordset into "" or 0, which is how a missing record comes to answer "no". Functions
 * ending in "Of" work on a catalogue row the caller already holds, so several rates can be taken
 * from a single CatalogueRow query; the Get versions query anew at each call.
 */
#include "core/rate_lookups.h"

#include <QStringList>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/db/statement.h"

namespace rates {

namespace {

db::Recordset run(const QString& sql) { return CurrentUserConnection().Execute(sql); }

// The first row's column as text; "" without a row.
QString firstText(db::Recordset rs, const QString& column) {
  if (!rs.IsOpen() || rs.Eof()) return QString();
  return rs[column].Text();
}

db::Currency columnOf(const db::Recordset& row, const QString& column) {
  // The row test must come first, as there is no current row to read a column from otherwise.
  if (!row.IsOpen() || row.Eof()) return db::Currency();
  return db::Currency::fromVariant(row[column].Value());
}

}  // namespace

bool IsICUStation(const QString& stationID) {
  static const QStringList kStations = {"ICU", "NIC", "PICU", "NICU", "PIC", "CCU", "SIC", "SICU"};
  // The whole text must match, so "icu" or "ICU 2" is refused, and so is the "" that a patient
  // without a room produces.
  return kStations.contains(stationID, Qt::CaseSensitive);
}

bool IsFixrateComm(const QString& examID) {
  return firstText(run(db::Sql(QStringLiteral("Select FixRate From Build_File..tbcoKVDExam Where KVDExamID = %1"),
        examID)),
                   QStringLiteral("FixRate")) == QLatin1String("Y");
}

bool Check_IfRestrictedExam(const QString& examID) {
  // Only "0" restricts. An exam missing from the catalogue gives "" and is therefore not
  // restricted.
  return firstText(run(db::Sql(QStringLiteral("Select Unrestricted From Build_File..tbcoKVDExam Where KVDExamID = %1"),
        examID)),
                   QStringLiteral("Unrestricted")) == QLatin1String("0");
}

db::Recordset CatalogueRow(const QString& examID) {
  return run(db::Sql(QStringLiteral("Select * from Build_File..tbcoKVDExam where KVDExamID = %1"),
        examID));
}

db::Currency ICURateOf(const db::Recordset& row) { return columnOf(row, QStringLiteral("ICURate")); }

db::Currency InterNationalRateOf(const db::Recordset& row, const QString& rateClass) {
  // The length test guards the look at the first character and keeps out longer texts such as
  // "AB". The letter completes the column name: "C" reads HMORateC, while "c" and "K" fall through
  // to 0.
  if (rateClass.size() == 1 && rateClass[0] >= QLatin1Char('A') && rateClass[0] <= QLatin1Char('J'))
    return columnOf(row, QStringLiteral("HMORate") + rateClass);
  if (rateClass == QLatin1String("HMOICURATE")) return columnOf(row, QStringLiteral("HMOICURate"));
  return db::Currency();
}

double GetICURate(const QString& examID, const QString& /*columnName*/) { return ICURateOf(CatalogueRow(examID)).toDouble(); }

double GetInterNationalRate(const QString& examID, const QString& rateClass) {
  return InterNationalRateOf(CatalogueRow(examID), rateClass).toDouble();
}

bool Check_IfHMO(const QString& idNum) {
  // This one runs on gConn, which must be set before the call, and not on CurrentUserConnection()
  // as its neighbours do. The number is trimmed for the procedure.
  return firstText(gConn->Execute(db::Sql(QStringLiteral("RADIOLOGY..Radiology_CheckIfHMO %1"),
        idNum.trimmed())),
                   QStringLiteral("Class")) == QLatin1String("P");
}

namespace {
// The record's hospital and account numbers differ; no record: not a company's patient.
bool chargedToCompany(const db::SqlText& table, const QString& idNum) {
  // The table name is passed as SqlText because it is part of the statement and not a value. Null
  // numbers become '', so a record lacking both compares as equal and is not a company's.
  db::Recordset rs = run(db::Sql(u"Select isnull(HospNum,'') as HospNum,isnull(AccountNum,'') as AccountNum "
                                 u" From Patient_data..%1  Where Idnum = %2",
                                 table, idNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  // Account "1001" under hospital number "1001" is the patient's own; any other account text, a
  // blank one included, counts as a company's.
  return rs[QStringLiteral("HospNum")].Text() != rs[QStringLiteral("AccountNum")].Text();
}
}  // namespace

bool GetCompanyPrice(const QString& idNum) { return chargedToCompany(u"tbpatient", idNum); }

bool GetVisitCompanyPrice(const QString& visitNum) { return chargedToCompany(u"tboutpatient", visitNum); }

bool isCorvidaPatient(const QString& idNum) {
  // For admissions the category is a code in AdmissionTypeID, merely renamed Corvida in the
  // result; out-patient visits carry a numeric flag of that name instead.
  return firstText(run(db::Sql(QStringLiteral("Select isnull(AdmissionTypeID,'') as Corvida  From Patient_Data..tbPatient2  Where Idnum = %1"),
        idNum)),
                   QStringLiteral("Corvida")) == QLatin1String("QZ");
}

bool isCorvidaOutPatient(const QString& visitNum) {
  db::Recordset rs = run(db::Sql(QStringLiteral("Select isnull(Corvida,0) as Corvida  From Patient_Data..tbOutPatient  Where Idnum = %1"),
        visitNum));
  return rs.IsOpen() && !rs.Eof() && db::Number(rs[QStringLiteral("Corvida")].Value()) != 0;
}

bool Check_IfERRate(const QString& visitNum) {
  // The server decides between 'Y' and 'N'. Its comparison ignores trailing blanks, so a number
  // made up of spaces counts as none.
  return firstText(run(db::Sql(QStringLiteral("Select Case When Isnull(ERNum,'') <> '' Then 'Y' Else 'N' End As ERNum "
                                      "from PATIENT_DATA..tboutpatient where IDNum = %1"),
        visitNum)),
                   QStringLiteral("ERNum")) == QLatin1String("Y");
}

db::Currency ERRateOf(const db::Recordset& row) { return columnOf(row, QStringLiteral("RateI")); }

bool Check_IfInterNationalRate(const QString& idNum) {
  // The left join keeps patients without a matching company, who then get '' and answer no. The
  // link is AccountNum1, not the AccountNum that GetCompanyPrice compares.
  return firstText(run(db::Sql(QStringLiteral("Select isnull(y.InterNational,'') as InterNational from Patient_data..tbpatient z  "
                                      " left join Build_file..tbcoCompany y   on z.AccountNum1 = y.AccountNum   where IDNum = %1"),
        idNum)),
                   QStringLiteral("InterNational")) == QLatin1String("Y");
}

bool Check_IfICURate(const QString& idNum) {
  // The inner join gives no row when the admission has no known room, so the station is "" and the
  // answer false.
  return IsICUStation(firstText(run(db::Sql(QStringLiteral("Select B.StationID From PATIENT_DATA..tbPatient A INNER JOIN BUILD_FILE..TbCoRoom B "
                                                   "ON A.RoomID = B.RoomID Where A.IdNum =  %1"),
        idNum)),
                                QStringLiteral("StationID")));
}

bool GetSettingSocializedPricing() { return modGlobals::GetSettingSocializedPricing(); }

void Get_Markup(ui::FlexGrid& grdMarkup) {
  // by code: a stored table comes back in no order of its own, which differs between the engines
  db::Recordset rs = run(QStringLiteral("Select * from Build_file..tbcoMarkup Order By MarkupID"));
  // With no mark-up rows the binding is skipped and the grid keeps its contents.
  if (rs.IsOpen() && rs.RecordCount() > 0) ui::BindRecordset(grdMarkup, rs);
  const int widths[] = {1, 1, 1000, 2000};
  // Widths are in twips and set after the binding, for whichever of the four columns the grid then
  // has.
  for (int c = 0; c < 4 && c < grdMarkup.Cols(); ++c) grdMarkup.setColWidth(c, widths[c]);
}

}  // namespace rates
