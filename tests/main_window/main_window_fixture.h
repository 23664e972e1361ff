#pragma once
// The program started on the demo database with the main window up, and what the main-window
// tests share: reloading the window at another site, setting a user's rights, clicking the
// sub-menu buttons, and what a hand-over to another subsystem's form looks like.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/components/drug_list.h"
#include "platform/db/quote.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace mwtest {

// A hand-over to `formName`: its modal showing (closed at once; hidden, for the lock screen, which
// unloads only when unlocked) once the form exists, until then the message that the function is
// not available yet.
inline void expectHandOver(const QString& formName) {
  if (ui::registeredFormNames().contains(formName))
    ui::script().expectModal(formName, [](ui::Form& f) {
      if (!f.Unload()) f.Hide();
    });
  else
    ui::script().expectMsgBox(ui::NotAvailableText(formName), "Message", ui::vbOK);
}

inline void expectAccessDenied() { ui::script().expectMsgBox("Access denied", ui::AppTitle(), ui::vbOK, ui::vbCritical); }

class MainWindowTest : public testsupport::AppTest {
 protected:
  void TearDown() override {
    clsDrugList::SimulateConnectFailure() = false;
    testsupport::AppTest::TearDown();
  }

  static frmMainMenu& main() { return ui::form<frmMainMenu>(); }

  // The window loaded anew with `site` as the site code; the signed-in user stays.
  static frmMainMenu& reloadAt(const QString& site) {
    ui::resetForms();
    gClientName = site;
    main().Show();
    return main();
  }

  // Saves `rights` ("|1|5") as the employee's rights.
  void setRights(const QString& employee, const QString& rights) {
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoUserRights SET EmployeeRights = " + db::Quote(rights) +
                   " WHERE EmployeeID = " + db::Quote(employee));
  }

  static void clickSubMenu(int category, int position) {
    main().cmdMainMenu[category]->click();
    main().fltSubMenu[position]->click();
  }

  QString loginRemarks() const {
    return scalar("select Remarks from Clinical_Area..tbKVD_UserLogin where EmployeeID = '1001'").toString();
  }
  bool loginRowOpen() const {
    return scalar("select count(*) from Clinical_Area..tbKVD_UserLogin where EmployeeID = '1001' and LogOutDate is null")
               .toInt() == 1;
  }
};

}  // namespace mwtest
