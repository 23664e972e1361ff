#pragma once
// The exam and patient listing component. PatientListing shows the component's own list of
// in-patient admissions (listing 205) or out-patient visits (listing 204) matching a name or a
// number; after a choice the Inpatient or Outpatient record describes it.
//
//   if (gExamSearch->PatientListing(name, clsSivrane::kOutpatients, true)) ... gExamSearch->Outpatient.IdNumber ...
#include <QString>

#include "platform/db/connection.h"

// A listed admission or visit. Dates "mm/dd/yyyy", times "hh:mmAM/PM"; "" when missing.
struct clsListedPatient {
  QString IdNumber, HospitalNumber;
  QString LastName, FirstName, MiddleName;
  QString BirthDate, Age, Sex, CivilStatus;
  QString HouseStreet, Barangay, Town, Province;
  QString AccountNum, Company;
  QString AdmDate, AdmTime, DcrDate, DcrTime;
  QString RoomID, RoomClassID;  // admissions only
  QString DoctorID, DoctorName;
};

class clsSivrane {
 public:
  virtual ~clsSivrane() = default;
  explicit clsSivrane(const QString& serverName = QString()) : ServerName(serverName) {}

  static constexpr int kOutpatients = 204;
  static constexpr int kInpatients = 205;

  QString ServerName;
  db::ConnectionPtr InitConnection;
  QString Hospital;
  QString RevenueID;
  void Initialize_Classes() {}

  // Lists the admissions (205) or visits (204) whose patient's last name starts with the text,
  // or whose admission, visit or hospital number is the text, and lets the user choose one. True
  // when one was chosen; it then fills Inpatient (205) or Outpatient (204). The third argument
  // (show the list) is always taken as True.
  virtual bool PatientListing(const QString& text, int listing, bool showList = true);

  clsListedPatient Inpatient;
  clsListedPatient Outpatient;
};
