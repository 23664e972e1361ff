#pragma once
// "List of Cash Patients": the department's assessed items of cash patients; the chosen row goes
// to the cash patient listing (frmCashPatient).
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}

class frmListCashComm : public ui::Form {
  Q_OBJECT
 public:
  frmListCashComm();

  QLineEdit* txtName;
  ui::FlexGrid* grdCashList;
  QPushButton* cmdSearch;
  QPushButton* cmdChoose;
  QPushButton* cmdClose;

  void cmdSearch_Click();
  void cmdChoose_Click();

 protected:
  void Form_Load() override;
};
