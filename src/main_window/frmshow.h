#pragma once
// The splash window, shown for one second while the main window loads.
#include <QLabel>
#include <QTimer>

#include "platform/ui/form.h"

class frmshow : public ui::Form {
  Q_OBJECT
 public:
  frmshow();
  QLabel* Image1;
  QTimer* Timer1;

  // Hides the main window's holiday label and closes the splash.
  void Timer1_Timer();

  // Shows the splash and returns when it has closed. Under a test script its timer fires at once.
  static void ShowSplash();

 protected:
  void Form_Load() override;
};
