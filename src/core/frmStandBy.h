#pragma once
// The lock screen: the workstation stays locked until the user who signed in at start-up signs
// in again.
#include <QLabel>
#include <QPushButton>

#include "platform/ui/form.h"

class frmStandBy : public ui::Form {
  Q_OBJECT
 public:
  frmStandBy();
  QLabel* lblStandBy;
  QPushButton* cmdOK;
  void cmdOK_Click();
};
