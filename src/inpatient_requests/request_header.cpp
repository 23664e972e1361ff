/*
 * Fills the header's boxes from one of three sources: the shared patient-search object for an
 * admission, or a stored procedure for a visit or a walk-in. Each loader finishes its main look-up
 * before it writes to a box, so a patient not found leaves the header as it was. Boxes a loader
 * has no source for also keep their earlier text.
 */
#include "inpatient_requests/request_header.h"

#include <QLineEdit>
#include <QLocale>

#include "core/globals.h"
#include "platform/clock.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace {

// A date column as the header shows it ("" for Null or empty).
QString dateText(const db::Field& field) {
  // Text that does not parse as a date is shown trimmed but otherwise as stored, rather than
  // dropped. A value read as 5 March 2024 shows as 03/05/2024.
  const QString text = field.Text().trimmed();
  if (text.isEmpty()) return QString();
  const std::optional<QDateTime> at = db::ParseDateText(text);
  return at ? at->toString(QStringLiteral("MM/dd/yyyy")) : text;
}

}  // namespace

std::optional<RequestHeader::Admission> RequestHeader::LoadAdmission(const QString& idNum) const {
  clsAdmission* admission = gPatientSearch ? gPatientSearch->Admission.get() : nullptr;
  if (!admission || !admission->OpenAdmission(idNum.trimmed())) return std::nullopt;
  txtLname->setText(admission->Patient.LastName);
  txtFname->setText(admission->Patient.FirstName);
  txtMname->setText(admission->Patient.MiddleName);
  txtBdate->setText(admission->Patient.BirthDate);
  // Reads the box just filled, so the birth date has to be written first.
  txtAge->setText(ageOf(txtBdate->text()));
  txtSex->setText(admission->Patient.Sex);
  txtHospNum->setText(admission->HospitalNumber);
  txtIdNum->setText(idNum);
  txtAdmDate->setText(admission->AdmissionDate);
  txtRoom->setText(admission->Room.Text());
  txtDoctorID->setText(admission->AttendingDoctor1.code);
  txtDoctor->setText(admission->AttendingDoctor1.CompleteName);
  // The comparison ignores case and outer blanks, so " personal " also becomes SELF-PAY; account
  // 123 then shows as "123 - SELF-PAY". Other company names go in untrimmed.
  const QString company = admission->Account.Company.trimmed().compare(QLatin1String("PERSONAL"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("SELF-PAY")
                              : admission->Account.Company;
  txtCompany->setText(admission->Account.AccountNumber + QStringLiteral(" - ") + company);
  txtWeight->setText(admission->History.Weight);
  txtHeight->setText(admission->History.Height);
  return Admission{admission->AttendingDoctor1.code, admission->Room.RoomClassID};
}

std::optional<RequestHeader::Visit> RequestHeader::LoadVisit(const QString& idNum) const {
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosearchoutpatient %1"), idNum));
  if (!rs.IsOpen() || rs.Eof()) return std::nullopt;
  // Copied out with the visit's codes before the recordset is closed, because the master record is
  // looked up by this number afterwards.
  const QString hospNum = rs[QStringLiteral("HospNum")].Text();
  Visit visit{rs[QStringLiteral("doctorid1")].Text(), rs[QStringLiteral("IsHmo")].Text()};
  txtIdNum->setText(idNum);
  txtHospNum->setText(hospNum);
  txtAdmDate->setText(dateText(rs[QStringLiteral("AdmDate")]));
  txtDoctorID->setText(visit.doctorId);
  txtDoctor->setText(rs[QStringLiteral("Doctor")].Text());
  txtCompany->setText(rs[QStringLiteral("Company")].Text());
  rs.Close();
  clsPatientMaster* master = gPatientSearch ? gPatientSearch->PatientMaster.get() : nullptr;
  // The visit counts as found even without a master record; the name, birth date, age, sex and
  // blood type boxes are then not written.
  if (master && master->LoadPatient(hospNum)) {
    txtLname->setText(master->LastName);
    txtFname->setText(master->FirstName);
    txtMname->setText(master->MiddleName);
    txtBdate->setText(master->BirthDate);
    txtAge->setText(ageOf(txtBdate->text()));
    txtSex->setText(master->Sex);
    txtBloodType->setText(master->BloodType);
  }
  txtRoom->setText(QStringLiteral("OPD"));
  return visit;
}

bool RequestHeader::LoadWalkIn(const QString& idNum) const {
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosearchcashpatient %1"), idNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  txtIdNum->setText(idNum);
  txtHospNum->setText(rs[QStringLiteral("HospNum")].Text());
  // A walk-in gets today's workstation date in the locale's short format, not the fixed MM/dd/yyyy
  // of dateText.
  txtAdmDate->setText(QLocale().toString(clk::workstationNow().date(), QLocale::ShortFormat));
  txtLname->setText(rs[QStringLiteral("LastName")].Text());
  txtFname->setText(rs[QStringLiteral("FirstName")].Text());
  txtMname->setText(rs[QStringLiteral("MiddleName")].Text());
  // The age comes from the row itself, not from ageOf, so it does not depend on the birth date.
  txtAge->setText(rs[QStringLiteral("Age")].Text());
  txtSex->setText(rs[QStringLiteral("Sex")].Text());
  txtBdate->setText(dateText(rs[QStringLiteral("BirthDate")]));
  txtRoom->setText(QStringLiteral("OPD"));
  return true;
}
