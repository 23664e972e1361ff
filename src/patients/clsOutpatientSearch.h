#pragma once
// Turns a typed text into one registered out-patient visit. A text that matches exactly one
// current registration by visit number is taken at once; otherwise the pick list
// frmRegisteredOPD lets the user search and choose, and the chosen visit is refused when its
// account is closed or is a personal account. Each caller makes a new instance per look-up.
//
//   clsOutpatientSearch search;
//   if (search.ValidatePatient(text)) ... search.IdNumber(), search.HospitalNumber(), search.BillingDate() ...
#include <QString>

namespace db {
class Recordset;
}

class clsOutpatientSearch {
 public:
  // True when a visit was found and accepted; the properties then hold it. False leaves them as
  // they were.
  bool ValidatePatient(const QString& SearchText);
  // After a False: whether a visit was chosen and turned away with a message (a closed or
  // personal account), rather than none chosen.
  bool Refused() const { return m_refused; }

  QString IdNumber() const { return m_idNumber; }
  QString HospitalNumber() const { return m_hospitalNumber; }
  QString LastName() const { return m_lastName; }
  QString FirstName() const { return m_firstName; }
  QString MiddleName() const { return m_middleName; }
  QString AccountNum() const { return m_accountNum; }
  QString Company() const { return m_company; }
  QString AdmDate() const { return m_admDate; }          // "mm/dd/yyyy"
  QString AdmTime() const { return m_admTime; }          // "hh:mmAM"
  QString DcrDate() const { return m_dcrDate; }          // "" while the visit is open
  QString DcrTime() const { return m_dcrTime; }
  QString BillingDate() const { return m_billingDate; }  // "" while the account is open
  QString Sex() const { return m_sex; }
  QString BirthDate() const { return m_birthDate; }
  QString Age() const { return m_age; }
  QString HouseStreet() const { return m_houseStreet; }
  QString Barangay() const { return m_barangay; }
  QString Town() const { return m_town; }
  QString Province() const { return m_province; }
  QString CivilStatus() const { return m_civilStatus; }  // "0" to "5"; "1" when none is recorded

  // True when the visit belongs to the sponsored (Corvida) category.
  bool isCorvidaPatient(const QString& IdNum);

 private:
  void fill(const db::Recordset& row);

  QString m_idNumber, m_hospitalNumber, m_lastName, m_firstName, m_middleName, m_accountNum, m_company;
  QString m_admDate, m_admTime, m_dcrDate, m_dcrTime, m_billingDate, m_sex, m_birthDate, m_age;
  QString m_houseStreet, m_barangay, m_town, m_province, m_civilStatus;
  bool m_refused = false;
};
