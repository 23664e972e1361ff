#pragma once
// The patient library: an admission object and a patient-master object over one connection.
// The patient-search component (patient_search.h) offers the same two objects for its own
// look-ups.
//
//   if (gAdmission->OpenAdmission("240101")) ... gAdmission->Patient.LastName, gAdmission->Room.RoomClassID ...
//   if (gPatientMaster->LoadPatient("100231")) ... gPatientMaster->Age ...
#include <QDateTime>
#include <QString>
#include <memory>

#include "platform/db/connection.h"

// The room of the current admission; its text is the room's code.
struct clsRoom {
  QString RoomID;
  QString RoomClassID;
  QString Text() const { return RoomID; }
};

// The patient of the current admission.
struct clsAdmittedPatient {
  QString LastName, FirstName, MiddleName;
  QString BirthDate;  // "mm/dd/yyyy", "" when unknown
  QString Sex;
};

struct clsAccount {
  QString AccountNumber;
  QString Company;  // "PERSONAL" for a personal account
};

struct clsAttendingDoctor {
  QString code;
  QString CompleteName;
};

struct clsHistory {
  QString Weight, Height;
};

// One in-patient admission (numeric admission number).
class clsAdmission {
 public:
  virtual ~clsAdmission() = default;

  // Makes the admission current; false (and nothing changed) when there is no such admission.
  virtual bool OpenAdmission(const QString& IdNum);

  QString IdNumber;
  QString HospitalNumber;
  QString AdmissionDate;  // "mm/dd/yyyy hh:mm AMPM"
  QString DischargeDate;  // "" while confined
  // Invalid while no bill has been run for the account.
  QDateTime BillingDate;
  QString Age;  // whole years, as text
  clsAdmittedPatient Patient;
  clsRoom Room;
  clsAccount Account;
  clsAttendingDoctor AttendingDoctor1;
  clsHistory History;

  db::ConnectionPtr conn;
};

// One patient of the patient master.
class clsPatientMaster {
 public:
  virtual ~clsPatientMaster() = default;

  // Makes the patient current; false (and nothing changed) when the hospital number is unknown.
  virtual bool LoadPatient(const QString& HospNum);

  QString HospitalNumber;
  QString LastName, FirstName, MiddleName;
  QString BirthDate;  // "mm/dd/yyyy", "" when unknown
  QString Age;        // whole years, as text; "" without a birth date
  QString Sex;
  QString BloodType;

  db::ConnectionPtr conn;
};

class clsPatient {
 public:
  clsPatient() : admission_(std::make_shared<::clsAdmission>()), master_(std::make_shared<::clsPatientMaster>()) {}
  void OpenConnection(const QString& connectionString);
  std::shared_ptr<::clsAdmission> clsAdmission() const { return admission_; }
  std::shared_ptr<::clsPatientMaster> clsPatientMaster() const { return master_; }

 private:
  std::shared_ptr<::clsAdmission> admission_;
  std::shared_ptr<::clsPatientMaster> master_;
};
