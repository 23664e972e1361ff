#pragma once
// The patient master search component. Start-up connects it; the patient forms use its
// admission and patient-master look-ups, which work on the component's own connection.
//
//   if (gPatientSearch->Admission->OpenAdmission(idNum)) ... gPatientSearch->Admission->Room.RoomClassID ...
//   if (gPatientSearch->ValidateAdmission(text)) ... gPatientSearch->Admission->IdNumber ...
//   if (gPatientSearch->PatientMaster->LoadPatient(hospNum)) ... gPatientSearch->PatientMaster->Age ...
#include <QString>
#include <memory>

#include "components/patient.h"
#include "platform/db/connection.h"

class clsPatientSearch {
 public:
  clsPatientSearch() : Admission(std::make_shared<clsAdmission>()), PatientMaster(std::make_shared<clsPatientMaster>()) {}
  virtual ~clsPatientSearch() = default;
  // Opens the component's own connection from the connection string; False when it cannot.
  bool InitConnection(const QString& connectionString, const QString& serverName);
  db::ConnectionPtr connection() const { return conn_; }

  // True when the text names an admission, which becomes the current admission: an admission
  // number, or a hospital number whose patient is confined (the newest such admission).
  virtual bool ValidateAdmission(const QString& text);

  std::shared_ptr<clsAdmission> Admission;
  std::shared_ptr<clsPatientMaster> PatientMaster;

  // Tests stand in for a server the component cannot reach.
  static bool& SimulateConnectFailure();

 protected:
  db::ConnectionPtr conn_;
};
