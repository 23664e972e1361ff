#pragma once
// "List of Patients": the in-patient list in front of request entry. The user searches admitted
// patients by last name ("LAST, FIRST" for both names), admission number or hospital number and
// processes one row: closed accounts, accounts under cash basis, admissions that cannot be opened
// and patients the department has already cleared for discharge are refused; any other opens
// in-patient request entry (frmRequest) for the admission. The list stays open under it.
//
// Openers load it, disable cboPatientType, hide cmdAddCashPatient, select "In-Patient", blank both
// lblCashPatient labels and show it modally.
#include <QString>

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui {
class FlexGrid;
}

class frmListPatient : public ui::Form {
  Q_OBJECT
 public:
  frmListPatient();

  QComboBox* cboPatientType;
  QComboBox* cboSearchBy;
  QLineEdit* txtTextSearch;
  QToolButton* tlbbtnSearch;
  ui::FlexGrid* mfgrdPatient;
  QPushButton* cmdProcess;
  QPushButton* cmdClose;
  QPushButton* cmdAddCashPatient;
  QLabel* lblCashPatient[2];

  // Lists the patients of the search box's text; `byEnter` marks the current cell afterwards.
  void Search(bool byEnter = false);
  // Hands the current row to request entry after the account and clearance gates.
  void cmdProcess_Click();
  void cmdClose_Click();
  // True when the department has already cleared the admission for discharge.
  static bool Check_PAClearance(const QString& IdNum);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHeader();
};
