#pragma once
// The password check ("Password Verification") before result processing at one site. Show it
// modally, then read OKProceed (and VerifyID, VerifyName of the accepted user).
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/form.h"

class frmDeletePassword : public ui::Form {
  Q_OBJECT
 public:
  frmDeletePassword();

  bool OKProceed = false;
  QString VerifyID;
  QString VerifyName;

  QLineEdit* txtUserID;
  QLineEdit* txtPassword;
  QPushButton* cmdEnter;

  // True when the server accepts the user and password for the department (gDeptCode); sets
  // VerifyName from the accepted row.
  bool GetPassword(const QString& EmployeeID, const QString& Password);
  void cmdEnter_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
