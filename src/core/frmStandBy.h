#pragma once
// The lock screen: the workstation stays locked until a user signs in again to the database it
// works on. Nothing else closes it (close box, Alt+F4, Esc), and a refused attempt changes
// nothing: the signed-in user, and with it the rights and the logs, stay as they were.
// Another user's sign-in takes the workstation over: the one signing in is told which windows are
// open and that their unsaved work will be lost, and may go back (still locked); going on closes
// them as on quitting (one kept open keeps it locked), closes the first user's login row and opens
// one for the new user, in whose name the rights, logs and saves go on.
#include <QLabel>
#include <QPushButton>
#include <QStringList>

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
  // Closes the first user's windows and login row and opens the new user's; false when the one
  // signing in chose to leave the windows open, or a window stayed open.
  bool Hand_Over(const clsCurrentUser& newUser);
  // Names the windows that would close and the saves still owed their word (kept for whoever signs
  // in), and asks whether to close them and sign in; true on Yes.
  static bool Confirm_Closing(const QStringList& windowTitles);

  bool m_unlocked = false;
};
