#pragma once
// The lock screen: the workstation stays locked until the user who signed in at start-up signs
// in again. Nothing else closes it (close box, Alt+F4, Esc), and a refused attempt changes
// nothing: the signed-in user, and with it the rights and the logs, stay as they were.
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

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  bool m_unlocked = false;
};
