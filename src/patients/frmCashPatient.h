#pragma once
// "Cash Patient Listing": takes one assessed item of the cash-link list, finds the patient among
// walk-in, out-patient or in-patient records and hands the patient with the assessment's exams to
// the out-patient cash request form (frmOutPatient) as a cash request.
//
// The cash-link list sets PatientName, loads the window, fills txtAssessNum, txtItemID,
// txtDescription and txtAmount and shows it modally.
#include <QString>

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct clsListedPatient;
namespace ui {
class FlexGrid;
}

class frmCashPatient : public ui::Form {
  Q_OBJECT
 public:
  frmCashPatient();

  QString PatientName;  // write: "LAST, FIRST MIDDLE" of the assessed patient

  QLabel* lblPatientName;
  QLineEdit* txtName;
  QComboBox* cboSearchBy;
  QLineEdit* txtAssessNum;
  QLineEdit* txtItemID;
  QLineEdit* txtDescription;
  QLineEdit* txtAmount;
  ui::FlexGrid* grdOutPatient;
  QPushButton* cmdSearch;
  QPushButton* cmdDisplay;
  QPushButton* cmdAddNew;
  QPushButton* cmdClose;

  void cmdSearch_Click();
  void cmdDisplay_Click();
  void cmdAddNew_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool walkIn() const;
  // Fills the request form from a listed admission or visit and shows it.
  void handOverListed(const clsListedPatient& patient, bool inpatient);
  // The assessment's exams into the request form's grid, and its flags.
  void writeExams(ui::Form& request, bool inpatient, bool outpatientRecord);
};
