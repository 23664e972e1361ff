/*
 * clsPatient creates both objects with itself and hands them out as shared pointers. Their conn is
 * null until OpenConnection succeeds.
 */
#pragma once
// The patient library: an admission object and a patient-master object over one connection.
#include <QString>
#include <memory>

#include "platform/db/connection.h"

class clsAdmission {
 public:
  db::ConnectionPtr conn;
};

class clsPatientMaster {
 public:
  db::ConnectionPtr conn;
};

class clsPatient {
 public:
  // The leading :: is needed because inside clsPatient the accessors of the same names hide the
  // global classes.
  clsPatient() : admission_(std::make_shared<::clsAdmission>()), master_(std::make_shared<::clsPatientMaster>()) {}
  void OpenConnection(const QString& connectionString);
  std::shared_ptr<::clsAdmission> clsAdmission() const { return admission_; }
  std::shared_ptr<::clsPatientMaster> clsPatientMaster() const { return master_; }

 private:
  std::shared_ptr<::clsAdmission> admission_;
  std::shared_ptr<::clsPatientMaster> master_;
};
