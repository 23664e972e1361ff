// The report launchers of the menu bar: each report item runs its row of the launcher table.
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "main_window/report_launchers.h"

void frmMainMenu::Run_MenuReport(QAction* item) {
  if (!reportlaunchers::Run(item->objectName(), [this](const QString& right) { return WithRights(right); }))
    ui::NotAvailableYet(item->objectName());
}
