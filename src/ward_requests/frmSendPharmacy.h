#pragma once
// "Send Request to Pharmacy": medicines requested for one confined patient, one per grid row,
// each row under its own pharmacy reference number ("PH" and the department's counter), written
// to the station's nurse communication file and nurse log book in one transaction.
//
// The opener sets PatIdNum and PatientType, then shows the form modally.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
namespace ui {
class ChargeGrid;
}
namespace Ui {
class frmSendPharmacy;
}

class frmSendPharmacy : public ui::Form {
  Q_OBJECT
 public:
  frmSendPharmacy();
  ~frmSendPharmacy() override;

  enum Column { kCode = 1, kDescription = 2, kDosage = 3, kQuantity = 4, kRemark = 5, kGeneric = 6 };

  // Set by the opener before the form is shown: "I", "O" or "W", and the admission or visit number.
  QString PatientType;
  QString PatIdNum;

  QLineEdit* txtLname;
  QLineEdit* txtFname;
  QLineEdit* txtMname;
  QLineEdit* txtBdate;
  QLineEdit* txtAge;
  QLineEdit* txtSex;
  QLineEdit* txtWeight;
  QLineEdit* txtHeight;
  QLineEdit* txtHospNum;
  QLineEdit* txtIdNum;
  QLineEdit* txtAdmDate;
  QLineEdit* txtRoom;
  QLineEdit* txtDoctor;
  QPushButton* cmdDoctor;
  QLineEdit* txtOrNo;
  QLineEdit* txtAmount;
  ui::ChargeGrid* grdInput;
  QPushButton* cmdSave;
  QPushButton* cmdClose;

  QString DoctorCode() const { return doctorCode_; }
  bool DataChanged() const { return dataChanged_; }

  void Initialize_TableInput();
  void cmdSave_Click();
  void cmdClose_Click();
  void cmdDoctor_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Search_Drug(const QString& SearchText);
  // True when the rows were written; false after the message.
  bool Save_PharmacyRequest();
  void grdInput_EnterCell();
  void grdInput_ValidateCell(int key);
  void lookUpDosage();
  bool lookUpDoctor(const QString& text);

  std::unique_ptr<Ui::frmSendPharmacy> ui_;
  QString doctorCode_;
  bool patientFound_ = false;
  bool drugNotFound_ = false;
  bool dataChanged_ = false;
};
