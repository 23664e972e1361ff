/*
 * Finds one out-patient visit in up to three steps: the typed text as a direct match, the modal
 * pick list, then a second query for the chosen visit number. The closed-account and
 * personal-account rules apply only to a visit chosen in the list. Properties are written by
 * fill() alone, as the last step before success, so a failed look-up keeps the previous visit.
 * m_refused is cleared at the start of each look-up and tells a rejected choice from no choice.
 */
#include "patients/clsOutpatientSearch.h"

#include <QLocale>

#include "core/globals.h"
#include "patients/frmRegisteredOPD.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace {

db::Connection& sharedConnection() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  return *gConn;
}

QString dayText(const QVariant& v) { return v.isNull() ? QString() : db::UsDateText(v.toDateTime().date()); }
// The C locale keeps AM and PM the same on every workstation: 14:05 becomes "02:05PM".
QString timeText(const QVariant& v) {
  return v.isNull() ? QString() : QLocale::c().toString(v.toDateTime().time(), QStringLiteral("hh:mmAP"));
}

// Keys may differ in padding or case between sources: " 56001b" equals "56001B".
bool sameKey(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

}  // namespace

bool clsOutpatientSearch::ValidatePatient(const QString& SearchText) {
  m_refused = false;
  db::Connection& conn = sharedConnection();
  db::Recordset rs = conn.Execute(frmRegisteredOPD::spOutpatient(QStringLiteral("0"), QStringLiteral("1"), SearchText));
  // No row and several rows both lead to the pick list.
  if (rs.RecordCount() == 1) {
    fill(rs);
    return true;
  }
  rs.Close();

  auto& list = ui::form<frmRegisteredOPD>();
  list.PatientRecord = SearchText;
  list.ShowModal();
  if (!list.Valid) return false;
  const QString chosen = list.ResultCode;

  // The chosen visit may have been listed with "Current Registration Only" cleared: look it up
  // among all registrations.
  rs = conn.Execute(frmRegisteredOPD::spOutpatient(QStringLiteral("1"), QStringLiteral("1"), chosen));
  while (!rs.Eof() && !sameKey(rs["IDNum"].Text(), chosen)) rs.MoveNext();
  // The loop compares visit numbers, so a row that is not the chosen visit is never taken. Running
  // out of rows leaves m_refused false, which the caller sees as no choice made.
  if (rs.Eof()) return false;

  const bool billed = !rs["BillingDate"].Text().isEmpty();
  // An account number equal to the hospital number means the patient pays personally: account
  // "1234 " with hospital number "1234" counts, a Null account does not.
  const bool personal = !rs["AccountNum"].IsNull() && sameKey(rs["AccountNum"].Text(), rs["HospNum"].Text());
  const QString closedText = QStringLiteral("Cannot post charges because the patient's account has already been closed.\r\n"
                                            "Please contact BILLING DEPARTMENT for further instructions.");
  const QString personalText = QStringLiteral("Patient`s with Personal Account is Not Allowed.\r\n"
                                              "Please Use Cash Assessment Entry Option for this Patient.");
  const QString title = QStringLiteral("Message");
  if (gIsCorvida) {
    // A sponsored visit skips both rules. For the others the first broken rule ends the check, so
    // one message appears at most.
    if (!isCorvidaPatient(chosen.trimmed())) {
      if (billed) {
        ui::MsgBox(closedText, ui::vbExclamation, title);
        m_refused = true;
        return false;
      }
      if (personal) {
        ui::MsgBox(personalText, ui::vbInformation, title);
        m_refused = true;
        return false;
      }
    }
  } else {
    // Here both rules are tested before returning, so a billed personal account brings up two
    // messages. gIsAllowChargeCashBasis lifts the personal rule only; a closed account is still
    // turned away.
    bool accepted = true;
    if (billed) {
      ui::MsgBox(closedText, ui::vbExclamation, title);
      accepted = false;
    }
    if (!gIsAllowChargeCashBasis && personal) {
      ui::MsgBox(personalText, ui::vbInformation, title);
      accepted = false;
    }
    if (!accepted) {
      m_refused = true;
      return false;
    }
  }
  fill(rs);
  return true;
}

bool clsOutpatientSearch::isCorvidaPatient(const QString& IdNum) {
  db::Recordset rs = CurrentUserConnection().Execute(
      db::Sql(QStringLiteral("Select isnull(Corvida,0) as Corvida  From Patient_Data..tbOutPatient  Where Idnum = %1"), IdNum));
  // A visit without a row counts as not sponsored, and the query turns a Null flag into 0.
  return !rs.Eof() && db::Bool(rs["Corvida"].Value());
}

void clsOutpatientSearch::fill(const db::Recordset& row) {
  m_idNumber = row["IDNum"].Text();
  m_hospitalNumber = row["HospNum"].Text();
  m_lastName = row["LastName"].Text();
  m_firstName = row["FirstName"].Text();
  m_middleName = row["MiddleName"].Text();
  m_accountNum = row["AccountNum"].Text();
  m_company = row["Company"].Text();
  // AdmDate and DcrDate each feed two properties, a day and a time; a Null leaves both empty.
  m_admDate = dayText(row["AdmDate"].Value());
  m_admTime = timeText(row["AdmDate"].Value());
  m_dcrDate = dayText(row["DcrDate"].Value());
  m_dcrTime = timeText(row["DcrDate"].Value());
  m_billingDate = dayText(row["BillingDate"].Value());
  m_sex = row["Sex"].Text();
  m_birthDate = row["BirthDate"].Text();
  m_age = row["Age"].Text();
  m_houseStreet = row["HouseStreet"].Text();
  m_barangay = row["Barangay"].Text();
  m_town = row["Town"].Text();
  m_province = row["Province"].Text();
  m_civilStatus = row["CivilStatus"].Text();
  if (m_civilStatus.isEmpty()) m_civilStatus = QStringLiteral("1");
}
