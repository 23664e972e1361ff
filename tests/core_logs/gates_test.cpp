// The three user-validation gates: a user ID and a secret, sent enciphered and checked by the
// server against the user's salted secret.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "core/frmDeletePassword.h"
#include "core/frmPassCode.h"
#include "core/frmTransaction_UserValidation.h"
#include "core/globals.h"
#include "core/modEncryption.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace {

// One attempt at a gate: the user ID and secret put into the boxes, Enter in the secret's box;
// a refusal must show `refusal`, after which the gate is left with Esc. Returns the user the
// gate accepted ("" when none).
struct Gate {
  const char* name;
  std::function<QString(const QString& user, const QString& code, bool refuse)> attempt;
};

QString validationGate(const QString& user, const QString& code, bool refuse) {
  ui::script().expectModal("frmTransaction_UserValidation", [&](ui::Form& f) {
    auto& gate = static_cast<frmTransaction_UserValidation&>(f);
    gate.txtUserID->setText(user);
    QTest::keyClick(gate.txtUserID, Qt::Key_Return);
    gate.txtAccessCode->setText(code);
    if (refuse) ui::script().expectMsgBox("Unauthorized User for this department", "Message", ui::vbOK, ui::vbInformation);
    QTest::keyClick(gate.txtAccessCode, Qt::Key_Return);
    if (refuse) {
      EXPECT_TRUE(gate.IsLoaded());  // stays open with what was typed
      EXPECT_EQ(gate.txtUserID->text(), user);
      EXPECT_EQ(gate.txtAccessCode->text(), code);
      QTest::keyClick(gate.txtAccessCode, Qt::Key_Escape);
    }
  });
  ui::form<frmTransaction_UserValidation>().ShowModal();
  EXPECT_FALSE(ui::form<frmTransaction_UserValidation>().IsLoaded());
  return gValidatedUserID;
}

QString passCodeGate(const QString& user, const QString& code, bool refuse) {
  auto& gate = ui::form<frmPassCode>();
  gate.Show();
  gate.txtUserID->setText(user);
  QTest::keyClick(gate.txtUserID, Qt::Key_Return);
  gate.txtAccessCode->setText(code);
  if (refuse) ui::script().expectMsgBox("Invalid Password! (" + user.trimmed() + "-29)", "Message", ui::vbOK, ui::vbInformation);
  if (ui::Form* clearance = ui::formByName("frmClearPatient")) clearance->setProperty("UserID", QString());
  QTest::keyClick(gate.txtAccessCode, Qt::Key_Return);
  EXPECT_EQ(gate.IsLoaded(), refuse);
  // The accepted user is handed to the clearance form, which its opener shows afterwards; without
  // one the clearance records the signed-in user.
  if (ui::Form* clearance = ui::formByName("frmClearPatient")) {
    EXPECT_EQ(clearance->property("UserID").toString(), refuse ? gCurrentUser->employeecode() : user.trimmed());
  }
  if (refuse) QTest::keyClick(gate.txtAccessCode, Qt::Key_Escape);
  EXPECT_FALSE(gate.IsLoaded());
  return gValidatedUserID;
}

QString deletePasswordGate(const QString& user, const QString& code, bool refuse) {
  auto& gate = ui::form<frmDeletePassword>();
  gate.OKProceed = true;  // whatever the caller left, each showing starts refused
  ui::script().expectModal("frmDeletePassword", [&](ui::Form&) {
    gate.txtUserID->setText(user);
    QTest::keyClick(gate.txtUserID, Qt::Key_Return);
    gate.txtPassword->setText(code);
    if (refuse) ui::script().expectMsgBox("Password not valid!", ui::AppTitle(), ui::vbOK, ui::vbInformation);
    QTest::keyClick(gate.txtPassword, Qt::Key_Return);
    if (refuse) QTest::keyClick(gate.txtPassword, Qt::Key_Escape);
  });
  gate.ShowModal();
  EXPECT_FALSE(gate.IsLoaded());
  return gate.OKProceed ? gate.VerifyID : QString();
}

const Gate kGates[] = {
    {"frmTransaction_UserValidation", validationGate},
    {"frmPassCode", passCodeGate},
    {"frmDeletePassword", deletePasswordGate},
};

class Gates : public testsupport::AppTest {};

TEST_F(Gates, EachAcceptsAValidUserAndRefusesAWrongCodeOrAnInjectedUserID) {
  struct Case { const char* user; const char* code; const char* accepted; };
  const Case cases[] = {
      {"ADMIN", "admin", "ADMIN"},
      {"  therapist  ", "therapist", "therapist"},  // trimmed; user IDs ignore case
      {"1002", "therapist", "1002"},                 // the employee code serves as user code too
      {"ADMIN", "ADMIN", nullptr},                   // secrets keep their case
      {"ADMIN", "therapist", nullptr},
      {"ADMIN", "", nullptr},
      {"NOBODY", "admin", nullptr},
      {"X' OR '1'='1", "admin", nullptr},
      {"ADMIN' --", "wrong", nullptr},
  };
  for (const Gate& gate : kGates) {
    for (const Case& c : cases) {
      const bool refuse = c.accepted == nullptr;
      EXPECT_EQ(gate.attempt(c.user, c.code, refuse), refuse ? QString() : QString(c.accepted))
          << gate.name << ": '" << c.user << "' / '" << c.code << "'";
    }
  }
}

TEST_F(Gates, TheAcceptedUsersNameIsKept) {
  ASSERT_EQ(validationGate("THERAPIST", "therapist", false), "THERAPIST");
  EXPECT_EQ(gValidatedUserName, "D'ANGELO, JOSE CRUZ");
  ASSERT_EQ(passCodeGate("ADMIN", "admin", false), "ADMIN");
  EXPECT_EQ(gValidatedUserName, "SANTOS, MARIA REYES");
  ASSERT_EQ(deletePasswordGate("THERAPIST", "therapist", false), "THERAPIST");
  EXPECT_EQ(ui::form<frmDeletePassword>().VerifyName, "D'ANGELO, JOSE CRUZ");
}

TEST_F(Gates, LeavingTheValidationGateWithEscValidatesNobody) {
  ASSERT_EQ(validationGate("ADMIN", "admin", false), "ADMIN");
  ui::script().expectModal("frmTransaction_UserValidation", [](ui::Form& f) {
    auto& gate = static_cast<frmTransaction_UserValidation&>(f);
    EXPECT_EQ(gate.txtUserID->text(), "");
    QTest::keyClick(gate.txtUserID, Qt::Key_Escape);
  });
  ui::form<frmTransaction_UserValidation>().ShowModal();
  EXPECT_EQ(gValidatedUserID, "");
  EXPECT_EQ(gValidatedUserName, "");
}

TEST_F(Gates, AnApostropheTypedInTheValidationGateNeverArrives) {
  auto& gate = ui::form<frmTransaction_UserValidation>();
  gate.Load();
  QTest::keyClicks(gate.txtUserID, "AD'MIN");
  QTest::keyClicks(gate.txtAccessCode, "ad'min");
  EXPECT_EQ(gate.txtUserID->text(), "ADMIN");
  EXPECT_EQ(gate.txtAccessCode->text(), "admin");
  gate.Unload();
}

TEST_F(Gates, TheDepartmentGateRefusesAUserWithoutAccessToTheDepartment) {
  EXPECT_EQ(passCodeGate("CLERK", "clerk", true), "");
  EXPECT_EQ(validationGate("CLERK", "clerk", false), "CLERK");
}

TEST_F(Gates, TheServerTakesOnlyTheCipherText) {
  const auto rows = [this](const QString& code) {
    return gConn->Execute("Clinical_area..spPulmo_CheckUserAccess 'ADMIN'," + db::Quote(code)).RecordCount();
  };
  EXPECT_EQ(rows(modEncryption::Cipher_Text("E", modEncryption::CipherKey(), "admin")), 1);
  EXPECT_EQ(rows("admin"), 0);
  EXPECT_EQ(rows(""), 0);
  // nothing like the secret is kept in the user master
  EXPECT_EQ(scalar("SELECT count(*) FROM Password..tbPasswordMaster WHERE PasswordHash LIKE '%admin%'").toInt(), 0);
}

}  // namespace
