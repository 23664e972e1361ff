/*
 * Answers single questions about patients, rooms, stock and slip numbers with one SQL statement
 * each. Most functions pass their statement to a small helper that runs it and reduces the result
 * to the first row's text or to whether a row came back, so a missing row turns into a plain
 * default. A few also leave their result in globals, which the next call overwrites. The slip
 * number functions share one routine and differ in the connection used and in whether the number
 * is taken.
 */
#include "core/modGlobals_lookups.h"

#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

double gOnHand = 0;
QString gAccountNum;
double gMarkup = 0;
QString gChargeSlipFormat;

namespace modGlobals {

namespace {

db::Recordset run(const QString& sql) { return CurrentUserConnection().Execute(sql); }

// Only the presence of a row counts; what its columns say is not looked at.
bool hasRow(const QString& sql) {
  db::Recordset rs = run(sql);
  return rs.IsOpen() && rs.RecordCount() > 0;
}

// The first row's column as trimmed text; "" without a row.
QString firstText(const QString& sql, const QString& column) {
  db::Recordset rs = run(sql);
  if (!rs.IsOpen() || rs.Eof()) return QString();
  // Trimming lets padded column values match the one-letter codes the callers compare with. An
  // empty column and a missing row look the same to them.
  return rs[column].Text().trimmed();
}

}  // namespace

bool Check_IfSpecialAdmission(const QString& IdNum) {
  return firstText(db::Sql(QStringLiteral("Select isnull(AdmissionTypeID,'') as isSpecial  From Patient_Data..tbPatient2  Where Idnum = %1"),
        IdNum),
                   QStringLiteral("isSpecial")) == QLatin1String("9");
}

QString Get_RoomClassification(const QString& RoomID) {
  return firstText(db::Sql(QStringLiteral("STATION..sp_Nurse_Get_RoomClassification %1"),
        RoomID.trimmed()),
                   QStringLiteral("RoomClassID"));
}

QString Get_PatientClassification(const QString& IdNum, const QString& PatientType, const QString& RoomID) {
  db::Recordset rs = run(db::Sql(QStringLiteral("STATION..sp_Nurse_Get_PatientType %1,%2"),
        IdNum.trimmed(), PatientType.trimmed()));
  // An unknown admission is settled here, before the room is considered.
  if (!rs.IsOpen() || rs.Eof()) return QStringLiteral("A");
  const QString special = rs[QStringLiteral("isSpecial")].Text().trimmed();
  if (special == QLatin1String("0")) {
    if (PatientType == QLatin1String("O")) return QStringLiteral("A");
    return Get_RoomClassification(RoomID);
  }
  // This flag outranks both patient type and room: type O with isSpecial 1 gives F, while type O
  // with isSpecial 0 gives A.
  if (special == QLatin1String("1") || special == QLatin1String("9")) return QStringLiteral("F");
  return Get_RoomClassification(RoomID);
}

bool Check_OutPatientHosPlan(const QString& IdNum) {
  const QString plan = firstText(db::Sql(QStringLiteral("Select HosPlan From PATIENT_DATA..tbOutPatient Where IdNum = %1"),
        IdNum),
                                 QStringLiteral("HosPlan"));
  return plan == QLatin1String("C") || plan == QLatin1String("I");
}

double Get_OnHand(const QString& ItemID, const QString& LocationID) {
  // Cleared before the query, so neither a missing row nor a failing statement leaves the previous
  // item's stock behind.
  gOnHand = 0;
  db::Recordset rs = run(db::Sql(QStringLiteral("select isnull(OnHand,0)Onhand from INVENTORY..tbinvent where ItemID = %1 and LocationID = %2"),
        ItemID, LocationID));
  if (rs.IsOpen() && !rs.Eof()) gOnHand = db::Number(rs[QStringLiteral("Onhand")].Value());
  return gOnHand;
}

bool Check_IfHMOAccount(const QString& IdNum) {
  return firstText(db::Sql(QStringLiteral("select Clinical_Area.dbo.fn_IsHMO (%1)  as IsHmo"),
        IdNum.trimmed()),
                   QStringLiteral("IsHmo")) == QLatin1String("Y");
}

void Load_HMOSocializedPricing() {
  db::Recordset rs = run(QStringLiteral("Select * from Clinical_area..tbHospitalInfo"));
  // Without a row the global keeps the value it had, unlike the look-ups that fall back to a
  // default.
  if (rs.IsOpen() && !rs.Eof()) gAllowHMOSocializedPricing = db::Bool(rs[QStringLiteral("AllowHMOSocializedPricing")].Value());
}

bool Get_CompanyMarkup(const QString& IdNum) {
  // The statement names %1 twice, once for in-patients and once for out-patients, and this one
  // value fills both places.
  const db::SqlValue id(IdNum);
  db::Recordset rs = run(
      db::Sql(QStringLiteral("Select A.Idnum, A.AccountNum, Isnull(B.MarkupIn,0) As Mark  From PATIENT_DATA..tbPatient A  "
                     "Left Join BUILD_FILE..tbCoCompany B ON A.AccountNum = B.AccountNum  Where A.idnum = %1 And DcrDate is null  "
                     "UNION ALL  Select A.Idnum, A.AccountNum, Isnull(B.MarkupOut,0) As Mark From PATIENT_DATA..tbOutPatient A  "
                     "Left Join BUILD_FILE..tbCoCompany B ON A.AccountNum = B.AccountNum  Where A.idnum = %1 And DcrDate is null "),
        id));
  // Both globals are reset so that the previous patient's mark-up cannot price this patient's
  // charges. A patient without a company still has a row, through the left joins, and gets mark-up
  // 0.
  if (!rs.IsOpen() || rs.Eof()) {
    gAccountNum.clear();
    gMarkup = 0;
    return false;
  }
  gAccountNum = rs[QStringLiteral("AccountNum")].Text();
  gMarkup = db::Number(rs[QStringLiteral("Mark")].Value());
  return true;
}

bool Check_IfPNF(const QString& DrugCode) {
  return hasRow(db::Sql(QStringLiteral("Station..CheckIfPNF %1"),
        DrugCode));
}

bool Check_IfValidPHICPatient(const QString& IdNum) {
  return hasRow(db::Sql(QStringLiteral("Station..CheckIfValidPHICPatient %1"),
        IdNum));
}

bool Check_ClassificationType(const QString& DrugCode) {
  return hasRow(db::Sql(QStringLiteral("Hemodialysis..CheckClassificationType %1"),
        DrugCode.trimmed()));
}

namespace {

bool chargeSlipFormat(db::Connection& conn, const QString& DeptCode, const QString& PatientTypeLetter, bool draw) {
  // A number left by an earlier save must never be taken for this one.
  gChargeSlipFormat.clear();
  // The third placeholder is either nothing or a whole extra argument with its own comma and
  // quotes, so it goes in as statement text and not as a quoted value. Only these two fixed texts
  // may reach it.
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Clinical_Area..spGenerateChargeSlipFormat %1,%2%3"),
        DeptCode, PatientTypeLetter, db::SqlText::Trusted(draw ? QStringLiteral(",'1'") : QString())));
  if (!rs.IsOpen() || rs.Eof()) return false;
  gChargeSlipFormat = rs[QStringLiteral("ChargeSlip")].Text();
  // A row with a blank number counts as no number, so callers must go by the result and not by the
  // row.
  return !gChargeSlipFormat.trimmed().isEmpty();
}

}  // namespace

bool Get_ChargeSlipFormat(const QString& DeptCode, const QString& PatientTypeLetter) {
  return chargeSlipFormat(CurrentUserConnection(), DeptCode, PatientTypeLetter, false);
}

bool Draw_ChargeSlipFormat(db::Connection& conn, const QString& DeptCode, const QString& PatientTypeLetter) {
  return chargeSlipFormat(conn, DeptCode, PatientTypeLetter, true);
}

bool GetSettingSocializedPricing() {
  // ISNULL covers a switch row with a null value; a missing row is caught by the test below.
  db::Recordset rs = run(QStringLiteral("SELECT ISNULL(KeyValue, 0) AS KeyValue FROM INVENTORY..tbInvSwitch WHERE IDKey = '89'"));
  if (!rs.IsOpen() || rs.Eof()) return false;
  return db::Bool(rs[QStringLiteral("KeyValue")].Value());
}

}  // namespace modGlobals
