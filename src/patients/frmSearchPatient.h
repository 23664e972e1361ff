#pragma once
// "Patient List": in-patients or out-patients searched by last name, first name and number as the
// user types. Choosing a row marks it and looks the patient up; the rate class of the patient
// goes into gRoomClassID ("A" for an out-patient).
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class FlexGrid;
}

class frmSearchPatient : public ui::Form {
  Q_OBJECT
 public:
  frmSearchPatient();

  QRadioButton* optPatientType[2];  // "In Patient", "Out Patient"
  QLineEdit* txtSearch[3];          // last name, first name, number
  QPushButton* cmdSearch;
  ui::FlexGrid* MSHFlexList;
  QLabel* lblLinks[3];

  void cmdSearch_Click();
  // Marks the row and looks its patient up; `doubleClick` also refuses a closed out-patient bill.
  void ChooseRow(int row, bool doubleClick);

 protected:
  void Form_Load() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool inpatients() const;
};
