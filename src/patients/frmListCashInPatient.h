#pragma once
// "List of Patients": confined patients whose account is under cash basis; the chosen one is
// charged in in-patient request entry (frmRequest) on cash basis, against the official receipt
// PatOrNum for PatAmount.
#include <QString>

#include "platform/db/values.h"
#include "platform/ui/form.h"

class QPushButton;
namespace ui {
class FlexGrid;
}

class frmListCashInPatient : public ui::Form {
  Q_OBJECT
 public:
  frmListCashInPatient();

  QString PatOrNum;        // write: the official-receipt number
  db::Currency PatAmount;  // write: the amount paid on it

  ui::FlexGrid* grdPatient;
  QPushButton* cmdChoose;
  QPushButton* cmdCancel;

  void cmdChoose_Click();

 protected:
  void Form_Load() override;
};
