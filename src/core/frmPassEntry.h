#pragma once
// The site password gate ("Password Entry") in front of the user-rights editor and the user-log
// viewer. Show it modally, then read CanAccess:
//
//   auto& gate = ui::form<frmPassEntry>();
//   gate.ShowModal();
//   if (!gate.CanAccess()) { ...refuse... }
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/form.h"

class frmPassEntry : public ui::Form {
  Q_OBJECT
 public:
  frmPassEntry();

  // True when the password of this showing was accepted; every showing starts False, so a gate
  // left by its close box never passes an earlier acceptance on.
  bool CanAccess() const { return m_canAccess; }

  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  void cmdOK_Click();
  void cmdCancel_Click();

 protected:
  void Form_Load() override;

 private:
  bool m_canAccess = false;
};
