#pragma once
// The lock screen: the workstation stays locked until a user signs in again to the database it
// works on. Nothing else closes it (close box, Alt+F4, Esc), and a refused attempt changes
// nothing: the signed-in user, and with it the rights and the logs, stay as they were.
// Another user's sign-in takes the workstation over: the first user's open windows close as on
// quitting (one kept open keeps it locked), the first user's login row is closed and one opened
// for the new user, in whose name the rights, logs and saves go on.
#include <QLabel>
#include <QPushButton>

#include "platform/ui/form.h"

class clsCurrentUser;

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
  // Closes the first user's windows and login row and opens the new user's; false when a window
  // stayed open.
  bool Hand_Over(const clsCurrentUser& newUser);

  bool m_unlocked = false;
};
