/*
 * Reads an admission or a patient's master record from the database into the public fields of
 * clsAdmission and clsPatientMaster. clsPatient opens one connection and hands it to both, which
 * has to happen before either can look anything up. A load returns false for a blank or unknown
 * number, and a lookup tried without a connection throws DbError.
 */
#include "components/patient.h"

#include <QLocale>

#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace {

db::Connection& connected(const db::ConnectionPtr& conn) {
  if (!conn) throw db::DbError(QStringLiteral("The patient library is not connected"));
  return *conn;
}

QString dayText(const QVariant& v) { return v.isNull() ? QString() : db::UsDateText(v.toDateTime().date()); }

// The C locale fixes the AM/PM wording whatever the workstation's language: 14:05 reads 02:05 PM.
// A null gives empty text.
QString momentText(const QVariant& v) {
  return v.isNull() ? QString() : QLocale::c().toString(v.toDateTime(), QStringLiteral("MM/dd/yyyy hh:mm AP"));
}

}  // namespace

bool clsAdmission::OpenAdmission(const QString& IdNum) {
  const QString id = IdNum.trimmed();
  if (id.isEmpty()) return false;
  // Left joins keep an admission whose doctor, room, company or master row is missing; an inner
  // join would make it look unknown.
  db::Recordset rs = connected(conn).Execute(
      db::Sql(QStringLiteral("SELECT P.IdNum, P.HospNum, P.AdmDate, P.DcrDate, P.BillingDate, P.RoomID, R.RoomClassID, P.AccountNum, "
                     "%1 AS Company, P.DoctorID1, P.Weight, P.Height, M.LastName, M.FirstName, M.MiddleName, M.BirthDate, "
                     "M.Sex, %2 AS Age, D.FirstName AS DrFirst, D.MiddleName AS DrMiddle, D.LastName AS DrLast "
                     "FROM PATIENT_DATA..tbPatient P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                     "LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = P.DoctorID1 "
                     "LEFT JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID "
                     "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = P.AccountNum WHERE P.IdNum = %3"),
        patientsql::Company(QStringLiteral("P.AccountNum"), QStringLiteral("P.HospNum"), QStringLiteral("C.Company")), patientsql::Age(QStringLiteral("M.BirthDate")), id));
  // No field has been written yet, so they still hold the admission opened before; callers must
  // check the result.
  if (rs.Eof()) return false;
  IdNumber = rs["IdNum"].Text();
  HospitalNumber = rs["HospNum"].Text();
  AdmissionDate = momentText(rs["AdmDate"].Value());
  DischargeDate = momentText(rs["DcrDate"].Value());
  BillingDate = rs["BillingDate"].IsNull() ? QDateTime() : rs["BillingDate"].Value().toDateTime();
  Age = rs["Age"].Text();
  Patient = {rs["LastName"].Text(), rs["FirstName"].Text(), rs["MiddleName"].Text(), dayText(rs["BirthDate"].Value()),
             rs["Sex"].Text()};
  Room = {rs["RoomID"].Text(), rs["RoomClassID"].Text()};
  Account = {rs["AccountNum"].Text(), rs["Company"].Text()};
  QStringList doctor;
  // Blank name parts are skipped so that no double spaces arise: ANA, blank, CRUZ gives DR. ANA
  // CRUZ, and no name at all gives empty text rather than a bare DR.
  for (const char* part : {"DrFirst", "DrMiddle", "DrLast"})
    if (const QString name = rs[part].Text().trimmed(); !name.isEmpty()) doctor << name;
  AttendingDoctor1 = {rs["DoctorID1"].Text(), doctor.isEmpty() ? QString() : QStringLiteral("DR. ") + doctor.join(QLatin1Char(' '))};
  History = {rs["Weight"].Text(), rs["Height"].Text()};
  return true;
}

bool clsPatientMaster::LoadPatient(const QString& HospNum) {
  const QString hospNum = HospNum.trimmed();
  if (hospNum.isEmpty()) return false;
  db::Recordset rs = connected(conn).Execute(
      db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName, BirthDate, Sex, %1 AS Age "
                     "FROM PATIENT_DATA..tbMaster WHERE HospNum = %2"),
        patientsql::Age(QStringLiteral("BirthDate")), hospNum));
  if (rs.Eof()) return false;
  HospitalNumber = rs["HospNum"].Text();
  LastName = rs["LastName"].Text();
  FirstName = rs["FirstName"].Text();
  MiddleName = rs["MiddleName"].Text();
  BirthDate = dayText(rs["BirthDate"].Value());
  Age = rs["Age"].Text();
  Sex = rs["Sex"].Text();
  // The query reads no blood type; clearing it keeps the previous patient's value from standing
  // beside the new name.
  BloodType.clear();
  return true;
}

void clsPatient::OpenConnection(const QString& connectionString) {
  // Opened before either object is touched: if this throws, both keep the connection they had.
  auto conn = db::Connection::Open(connectionString);
  admission_->conn = conn;
  master_->conn = conn;
}
