// The hand-over to other subsystems' forms: the forms the main window opens that do not exist
// yet, and what a click shows meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "main_window_fixture.h"

namespace {

using mwtest::expectHandOver;
using mwtest::MainWindowTest;

// Every form the main window opens, by its sub-menu buttons, menu bar, top strip and notices.
const QStringList kTargets{
    "frmAssessment",    "frmListPatient",   "frmPHEntry",          "frmCSEntry",         "frmResultEntry",
    "frmResultInquiry", "frmRePrinting",    "frmPatientLedger",    "frmReceivableSearch", "frmListAssessment",
    "frmPHStatus",      "frmCSRStatus",     "frmUserRights",       "frmPassEntry",       "frmDateEntry",
    "frmDailyReport",   "frmCommunication", "frmListOfPackage",    "frmTransaction",     "frmNebulization",
    "frmCancelResult",  "frmStandBy",       "frmTrails",           "frmOutRequest",      "frmDischargeNotice",
    "frmClearPatient",
};

// Shrinks as the subsystems land: a form that now exists is taken off this list.
const QStringList kStillMissing{};

TEST(HandOver, FormsNotBuiltYet) {
  QStringList missing;
  for (const QString& name : kTargets)
    if (!ui::registeredFormNames().contains(name)) missing << name;
  EXPECT_EQ(missing, kStillMissing);
}

TEST(HandOver, AMissingFormSaysSoAndOpensNothing) {
  ui::script().expectMsgBox("This function is not available yet (frmNoSuchForm).", "Message", ui::vbOK, ui::vbInformation);
  bool prepared = false;
  EXPECT_EQ(ui::OpenForm("frmNoSuchForm", ui::Showing::Modal, [&](ui::Form&) { prepared = true; }), nullptr);
  EXPECT_FALSE(prepared);
}

TEST(HandOver, AnExistingFormIsPreparedAfterItsLoadThenShown) {
  bool loadedWhenPrepared = false;
  ui::script().expectModal("frmStandBy", [](ui::Form& f) { f.Hide(); });  // it unloads only when unlocked
  ui::Form* shown = ui::OpenForm("frmStandBy", ui::Showing::Modal,
                                         [&](ui::Form& f) { loadedWhenPrepared = f.IsLoaded() && !f.isVisible(); });
  EXPECT_TRUE(loadedWhenPrepared);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Name(), "frmStandBy");
}

TEST(HandOver, ControlArrayElementsByEitherNaming) {
  QWidget form;
  auto* a0 = new QWidget(&form);
  a0->setObjectName("lblCashPatient_0");
  auto* a1 = new QWidget(&form);
  a1->setObjectName("lblCashPatient(1)");
  auto* b0 = new QWidget(&form);
  b0->setObjectName("txtRequestEntry");
  auto* b1 = new QWidget(&form);
  b1->setObjectName("txtRequestEntry");
  EXPECT_EQ(ui::ControlArrayElement(form, "lblCashPatient", 0), a0);
  EXPECT_EQ(ui::ControlArrayElement(form, "lblCashPatient", 1), a1);
  EXPECT_EQ(ui::ControlArrayElement(form, "txtRequestEntry", 1), b1);
  EXPECT_EQ(ui::ControlArrayElement(form, "txtRequestEntry", 2), nullptr);
}

TEST_F(MainWindowTest, PendingRequestButtonsWaitForTheRequestList) {
  if (ui::registeredFormNames().contains("frmCommunication")) GTEST_SKIP() << "the request list exists";
  frmMainMenu& w = reloadAt("DUV");
  for (QWidget* strip : std::initializer_list<QWidget*>{w.cmdCommunication, w.cmdPending}) {
    expectHandOver("frmCommunication");
    static_cast<QAbstractButton*>(strip)->click();
  }
  expectHandOver("frmCommunication");
  QTest::mouseClick(w.Label1, Qt::LeftButton);
  // F2 is the menu's In-Patient Request Entry, whose shortcut the window's own key handling yields to
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  expectHandOver("frmListPatient");
  QTest::keyClick(&w, Qt::Key_F2);
}

TEST_F(MainWindowTest, PackageButtonOpensThePackageList) {
  expectHandOver("frmListOfPackage");
  main().cmdPackage->click();
}

}  // namespace
