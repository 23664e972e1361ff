#include "patients/patient_lookup.h"

#include "patients/frmPatientList.h"
#include "platform/db/quote.h"
#include "platform/ui/form.h"
#include "platform/db/statement.h"

namespace patients {

std::optional<db::Recordset> TakePatient(db::Connection& conn, const LookUp& lookUp, const QString& text, bool viewList) {
  const QString call = lookUp.procedure + QLatin1Char(' ');
  // A number typed takes its patient at once; a name finds none by number and goes to the list,
  // which searches by last name.
  db::Recordset rs = conn.Execute(db::Sql(call + QStringLiteral("'','1', %1"), text));
  if (rs.RecordCount() == 1) return rs;
  rs.Close();
  if (!viewList) return std::nullopt;

  auto& list = ui::form<frmPatientList>();
  list.ListCaption = lookUp.caption;
  list.CurrentCaption.clear();
  list.PatientRecord = text;
  list.PatientQuery = call + QStringLiteral("'#1','#2','#3'");
  list.EnableAddPatient = lookUp.enableAdd;
  list.ShowModal();
  if (!list.Valid) return std::nullopt;
  rs = conn.Execute(db::Sql(call + QStringLiteral("'0','1', %1"), list.ResultCode));
  // The patient may have been removed since the list was read.
  if (rs.Eof()) return std::nullopt;
  return rs;
}

void PatientValues::fill(const db::Recordset& row) {
  HospitalNumber = row["HospNum"].Text();
  LastName = row["LastName"].Text();
  FirstName = row["FirstName"].Text();
  MiddleName = row["MiddleName"].Text();
  Sex = row["Sex"].Text();
  BirthDate = row["BirthDate"].Text();
  Age = row["Age"].Text();
  HouseStreet = row["HouseStreet"].Text();
  Barangay = row["Barangay"].Text();
  Town = row["Town"].Text();
  Province = row["Province"].Text();
  CivilStatus = row["CivilStatus"].Text();
  if (CivilStatus.isEmpty()) CivilStatus = QStringLiteral("1");
}

}  // namespace patients
