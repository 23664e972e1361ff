#pragma once
// The patient header of a charge screen: one loader per kind of patient fills the boxes the screen
// hands over and returns false (nothing to charge) when the patient is not found. A screen laid
// out with the request screen's control names hands its boxes over with Of:
//
//   const RequestHeader header = RequestHeader::Of(*this);
//   if (const std::optional<RequestHeader::Admission> a = header.LoadAdmission(PatIdNum)) ...
#include <QString>

#include <optional>

class QLineEdit;

struct RequestHeader {
  QLineEdit *txtLname, *txtFname, *txtMname, *txtBdate, *txtAge, *txtSex, *txtHeight, *txtWeight, *txtBloodType;
  QLineEdit *txtHospNum, *txtIdNum, *txtAdmDate, *txtRoom, *txtCompany, *txtDoctorID, *txtDoctor;
  // The screen's age text of a birth date.
  QString (*ageOf)(const QString& birthDate);

  template <class Screen>
  static RequestHeader Of(Screen& s) {
    return {s.txtLname,   s.txtFname,  s.txtMname,  s.txtBdate,   s.txtAge,     s.txtSex,     s.txtHeight,  s.txtWeight,
            s.txtBloodType, s.txtHospNum, s.txtIdNum, s.txtAdmDate, s.txtRoom, s.txtCompany, s.txtDoctorID, s.txtDoctor,
            &Screen::ComputeAge};
  }

  struct Admission {
    QString attendingDoctor;  // code, also shown as the requesting doctor
    QString roomClassID;
  };
  std::optional<Admission> LoadAdmission(const QString& idNum) const;

  struct Visit {
    QString doctorId;  // the visit's doctor, also shown as the requesting doctor
    QString hmoFlag;
  };
  std::optional<Visit> LoadVisit(const QString& idNum) const;

  // A walk-in, by the number the cash-patient search knows.
  bool LoadWalkIn(const QString& idNum) const;
};
