#pragma once
// The login component's own sign-in dialog.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/form.h"

class clsCurrentUser;

class frmLogin : public ui::Form {
  Q_OBJECT
 public:
  frmLogin();
  QLineEdit* txtDatabase;
  QPushButton* cmdBrowse;
  QLineEdit* txtUserID;
  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  // Runs out when the dialog takes the next attempt after a refused one.
  QTimer* tmrRetry;

  // Set by clsCurrentUser::showmain before each showing.
  clsCurrentUser* Component = nullptr;

  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdBrowse_Click();
  void tmrRetry_Timer();

 protected:
  void Form_Load() override;

 private:
  // How long the dialog waits after the n-th refused sign-in in a row: longer each time, a few
  // seconds at most, so that guessing at the keyboard is slow.
  static int RetryDelay(int failures);

  // Refused sign-ins since the last one that succeeded, over every showing (the lock screen
  // shows the dialog anew for each attempt).
  int m_failures = 0;
};
