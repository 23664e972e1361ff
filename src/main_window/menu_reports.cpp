// The report launchers of the menu bar. Not built yet: every report item says so.
#include "main_window/frmMainMenu.h"
#include "main_window/hand_over.h"

void frmMainMenu::Run_MenuReport(QAction* item) { mainwindow::NotAvailableYet(item->objectName()); }
