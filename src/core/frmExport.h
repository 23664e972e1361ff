#pragma once
// A date-range dialog that runs the monthly report for a period that does not lie in the future.
// No form of the program opens it.
#include "platform/ui/form.h"

class QDateEdit;
class QPushButton;

class frmExport : public ui::Form {
  Q_OBJECT
 public:
  frmExport();

  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  void cmdOK_Click();

 protected:
  void Form_Load() override;
};
