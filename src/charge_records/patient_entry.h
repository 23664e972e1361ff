#pragma once
// The patient type and entry box of the forms that find a patient by admission number or through
// the registered-OPD pick (the charge-slip reprint, the patient ledger, the nebulization log):
// a choice of type, or Enter in the type box, switches to typing; every letter typed arrives in
// upper case; Enter in the entry box loads the patient.
//
//   new charge_records::PatientEntry(cboPatientType, txtRequestEntry, [this] { Enable_Entry(); },
//                                    [this] { Load_PatientCharges(txtRequestEntry->text()); });
#include <QObject>

#include <functional>

class QComboBox;
class QLineEdit;

namespace charge_records {

class PatientEntry : public QObject {
 public:
  // Owned by the type box; both handlers run through ui::RunHandler.
  PatientEntry(QComboBox* type, QLineEdit* entry, std::function<void()> enableEntry, std::function<void()> load);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* type_;
  QLineEdit* entry_;
  std::function<void()> enableEntry_, load_;
};

}  // namespace charge_records
