#pragma once
// The program's main window.
#include <QLabel>
#include <QStatusBar>

#include "platform/ui/form.h"

class frmMainMenu : public ui::Form {
  Q_OBJECT
 public:
  frmMainMenu();
  QStatusBar* StatusBar1;
  QLabel* lblUser;
  QLabel* lblServer;

  static QString VersionCaption();

 protected:
  void Form_Load() override;
};
