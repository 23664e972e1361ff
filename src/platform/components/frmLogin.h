#pragma once
// The login component's own sign-in dialog.
#include <QLineEdit>
#include <QPushButton>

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

  // Set by clsCurrentUser::showmain before each showing.
  clsCurrentUser* Component = nullptr;

  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdBrowse_Click();

 protected:
  void Form_Load() override;
};
