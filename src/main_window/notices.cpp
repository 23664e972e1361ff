// The polling timers and the notices of the main window: pending nurse requests, discharge
// notices and package requests, with their characters. Not built yet: the handlers do nothing.
#include "main_window/frmMainMenu.h"
#include "main_window/hand_over.h"

void frmMainMenu::Timer1_Timer() {}
void frmMainMenu::Timer2_Timer() {}
void frmMainMenu::tmrNotice_Timer() {}
void frmMainMenu::tmrMerlin_Timer() {}
void frmMainMenu::Timer7_Timer() {}
void frmMainMenu::Timer8_Timer() {}
void frmMainMenu::tmrLight_Timer() {}
void frmMainMenu::Play_BonziNotice() {}
void frmMainMenu::Play_MerlinNotice() {}
void frmMainMenu::Show_PendingRequests() {}

// Stops Bonzi and hides it, when it is loaded.
void frmMainMenu::Hide_Bonzi() {}

void frmMainMenu::Open_ChargeEntry() { mainwindow::NotAvailableYet(QStringLiteral("frmOutRequest")); }

void frmMainMenu::Open_DischargeNotice() { mainwindow::NotAvailableYet(QStringLiteral("frmDischargeNotice")); }
