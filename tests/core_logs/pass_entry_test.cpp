// The site password gate: the site code followed directly by the stored OPD password.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "core/frmPassEntry.h"
#include "core/globals.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

// The demo site code is KOV and the stored password PULMO, so KOVPULMO is the one text accepted
// here.
class PassEntry : public testsupport::AppTest {
 protected:
  // Shows the gate modally, lets `act` work it, and answers what the gate then reports.
  bool show(std::function<void(frmPassEntry&)> act) {
    // The handler has to be registered before ShowModal, which returns only once the gate is
    // closed. CanAccess is read after that, as a caller would do.
    ui::script().expectModal("frmPassEntry", [act](ui::Form& f) { act(static_cast<frmPassEntry&>(f)); });
    ui::form<frmPassEntry>().ShowModal();
    EXPECT_FALSE(ui::form<frmPassEntry>().IsLoaded());
    return ui::form<frmPassEntry>().CanAccess();
  }
  bool typeAndOk(const QString& password) {
    return show([password](frmPassEntry& gate) {
      gate.txtPassword->setText(password);
      gate.cmdOK->click();
    });
  }
  // True means the gate reported no access; the handler also checks that the message came and that
  // the rejected text was cleared from the box.
  bool refused(const QString& password) {
    return !show([password](frmPassEntry& gate) {
      ui::script().expectMsgBox("Invalid Password!", "Critical Error", ui::vbOK, 96);
      gate.txtPassword->setText(password);
      gate.cmdOK->click();
      EXPECT_EQ(gate.txtPassword->text(), "");
    });
  }
};

TEST_F(PassEntry, AcceptsTheSiteCodeFollowedByThePassword) {
  EXPECT_TRUE(typeAndOk("KOVPULMO"));
  EXPECT_EQ(ui::form<frmPassEntry>().txtPassword->text(), "");
  EXPECT_EQ(ui::form<frmPassEntry>().windowTitle(), "Password Entry");
}

TEST_F(PassEntry, RefusesEveryOtherText) {
  // The comparison is exact: the site code may not be missing, case counts, and a space inside or
  // at the end is not trimmed away.
  for (const char* wrong : {"PULMO", "kovpulmo", "KOV PULMO", "KOVPULMO ", "", "KOVPULMO' OR '1'='1"})
    EXPECT_TRUE(refused(wrong)) << wrong;
}

TEST_F(PassEntry, EnterInThePasswordBoxIsOk) {
  EXPECT_TRUE(show([](frmPassEntry& gate) {
    // Typed key by key rather than set, so the box's own key handling is tested along with Enter.
    QTest::keyClicks(gate.txtPassword, "KOVPULMO");
    QTest::keyClick(gate.txtPassword, Qt::Key_Return);
  }));
  EXPECT_FALSE(show([](frmPassEntry& gate) {
    ui::script().expectMsgBox("Invalid Password!", "Critical Error", ui::vbOK);
    QTest::keyClicks(gate.txtPassword, "KOV");
    QTest::keyClick(gate.txtPassword, Qt::Key_Return);
  }));
}

// Each showing that must fail follows an accepted one, because the same form object is shown again
// and a leftover CanAccess would let the next user through.
TEST_F(PassEntry, NoEarlierAcceptancePassesThroughALaterShowing) {
  ASSERT_TRUE(typeAndOk("KOVPULMO"));
  EXPECT_FALSE(show([](frmPassEntry& gate) { gate.close(); }));  // the close box
  ASSERT_TRUE(typeAndOk("KOVPULMO"));
  EXPECT_FALSE(show([](frmPassEntry& gate) {
    gate.txtPassword->setText("KOVPULMO");
    gate.cmdCancel->click();
  }));
  ASSERT_TRUE(typeAndOk("KOVPULMO"));
  // The settings row goes after an acceptance, so this also shows that the password is not
  // remembered from the earlier check.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM PATIENT_DATA..tbHospitalInfo");
  EXPECT_FALSE(typeAndOk("KOVPULMO"));  // no settings row: nothing to accept against
}

TEST_F(PassEntry, ANullStoredPasswordRefusesEveryText) {
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbHospitalInfo SET OPDPassword = NULL");
  // If NULL were read as an empty password, the site code alone would be the right answer.
  EXPECT_TRUE(refused("KOV"));
  EXPECT_TRUE(refused(""));
}

}  // namespace
