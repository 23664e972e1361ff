/*
 * Lets the user pick one open admission or out-patient visit and copies its details into a record.
 * PatientListing hands the modal window a search function, waits for the choice, then runs a
 * second, fuller query for the chosen number. Both queries take their table from source(), so one
 * flag decides between admissions and visits throughout. A false result leaves both records as
 * they were.
 */
#include "components/sivrane.h"

#include <QLocale>

#include "hospital_db/patient_data/patient_sql.h"
#include "platform/components/listing_window.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/form.h"
#include "platform/db/statement.h"

namespace {

// The admissions or visits as one statement: the table of each and, for admissions, the room.
QString source(bool inpatients) {
  // Both tables get the alias P, which lets the callers use the same column names for either. R
  // exists only for admissions, so a query may name R columns only when the flag is true.
  if (inpatients)
    return QStringLiteral("PATIENT_DATA..tbPatient P LEFT JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID ");
  return QStringLiteral("PATIENT_DATA..tbOutPatient P ");
}

// Reads one admission or visit with its master, company and room data. The LEFT JOINs keep the row
// when a related record is missing. Visits have no room columns here, so constants stand in: an
// empty RoomID and class 'A', which means an out-patient record carries RoomClassID "A".
QString details(bool inpatients, const db::SqlText& where) {
  return db::Sql(QStringLiteral("SELECT P.IdNum, P.HospNum, M.LastName, M.FirstName, M.MiddleName, M.BirthDate, %1 AS Age, M.Sex, "
                        "%2 AS CivilStatus, M.HouseStreet, M.Barangay, M.Town, M.Province, P.AccountNum, %3 AS Company, "
                        "P.AdmDate, P.DcrDate, %4 AS RoomID, %5 AS RoomClassID, P.DoctorID1 "
                        "FROM %6 LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                        "LEFT JOIN BUILD_FILE..tbCoCompany C ON C.AccountNum = P.AccountNum WHERE %7"),
        patientsql::Age(QStringLiteral("M.BirthDate")), patientsql::CivilStatusCode(QStringLiteral("M.CivilStatus")), patientsql::Company(QStringLiteral("P.AccountNum"), QStringLiteral("P.HospNum"), QStringLiteral("C.Company")), db::SqlText::Trusted(inpatients ? QStringLiteral("P.RoomID") : QStringLiteral("''")), db::SqlText::Trusted(inpatients ? QStringLiteral("R.RoomClassID") : QStringLiteral("'A'")), db::SqlText::Trusted(source(inpatients)), where);
}

QString dayText(const QVariant& v) { return v.isNull() ? QString() : db::UsDateText(v.toDateTime().date()); }
// The C locale fixes the AM/PM spelling whatever the user's settings. With AP in the pattern, hh
// counts twelve hours, so 14:05 becomes "02:05PM".
QString timeText(const QVariant& v) {
  return v.isNull() ? QString() : QLocale::c().toString(v.toDateTime().time(), QStringLiteral("hh:mmAP"));
}

}  // namespace

bool clsSivrane::PatientListing(const QString& text, int listing, bool) {
  // A wrong listing number or an absent connection throws, because false already means that no
  // record was filled.
  if (listing != kInpatients && listing != kOutpatients)
    throw db::DbError(QStringLiteral("The patient listing has no listing %1").arg(listing));
  if (!InitConnection) throw db::DbError(QStringLiteral("The patient listing is not connected"));
  db::Connection& conn = *InitConnection;
  const bool inpatients = listing == kInpatients;

  auto& window = ui::form<frmPatientListing>();
  window.Caption = inpatients ? QStringLiteral("In-Patients") : QStringLiteral("Out-Patients");
  window.SearchText = text.trimmed();
  // Only rows without a discharge date are listed. Typing "SMI" matches last names by 'SMI%',
  // while the two numbers must equal "SMI" exactly; empty text gives the pattern '%' and so lists
  // each open row that has a last name.
  window.Search = [&conn, inpatients](const QString& t) {
    return conn.Execute(
        db::Sql(QStringLiteral("SELECT P.IdNum AS [%1], P.HospNum AS [Hospital #], %2 AS [Patient Name], P.AdmDate AS [%3] "
                       "FROM %4 LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum "
                       "WHERE P.DcrDate IS NULL AND (M.LastName LIKE %5 OR P.IdNum = %6 OR P.HospNum = %6) "
                       "ORDER BY M.LastName, M.FirstName, P.AdmDate DESC, P.IdNum"),
        db::SqlText::Trusted(inpatients ? QStringLiteral("Adm. No.") : QStringLiteral("OPD No.")), patientsql::FullName(QStringLiteral("M")), db::SqlText::Trusted(inpatients ? QStringLiteral("Admission Date") : QStringLiteral("Registration Date")), db::SqlText::Trusted(source(inpatients)), t + QLatin1Char('%'), t));
  };
  window.ShowModal();
  if (!window.Valid) return false;

  // The chosen row is read again by its number, this time without the discharge test, so a
  // discharge entered while the list was open does not lose the choice.
  db::Recordset rs = conn.Execute(details(inpatients, db::Sql(QStringLiteral("P.IdNum = %1"),
        window.ResultCode)));
  if (rs.Eof()) return false;
  // Only the record of the requested kind is overwritten; the other keeps what an earlier listing
  // put there.
  clsListedPatient& record = inpatients ? Inpatient : Outpatient;
  record.IdNumber = rs["IdNum"].Text();
  record.HospitalNumber = rs["HospNum"].Text();
  record.LastName = rs["LastName"].Text();
  record.FirstName = rs["FirstName"].Text();
  record.MiddleName = rs["MiddleName"].Text();
  record.BirthDate = dayText(rs["BirthDate"].Value());
  record.Age = rs["Age"].Text();
  record.Sex = rs["Sex"].Text();
  record.CivilStatus = rs["CivilStatus"].Text();
  record.HouseStreet = rs["HouseStreet"].Text();
  record.Barangay = rs["Barangay"].Text();
  record.Town = rs["Town"].Text();
  record.Province = rs["Province"].Text();
  record.AccountNum = rs["AccountNum"].Text();
  record.Company = rs["Company"].Text();
  record.AdmDate = dayText(rs["AdmDate"].Value());
  record.AdmTime = timeText(rs["AdmDate"].Value());
  record.DcrDate = dayText(rs["DcrDate"].Value());
  record.DcrTime = timeText(rs["DcrDate"].Value());
  record.RoomID = rs["RoomID"].Text();
  record.RoomClassID = rs["RoomClassID"].Text();
  record.DoctorID = rs["DoctorID1"].Text();
  // The query returns the doctor's ID but no name, so a name left from an earlier patient must not
  // stay beside the new ID.
  record.DoctorName.clear();
  return true;
}
