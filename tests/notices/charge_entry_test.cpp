// The out-patient charge entry of the dispatcher: a registered visit picked, the closed-bill check
// against the workstation's date, and the hand-over to the out-patient request form. Until that
// form exists these tests stand in for it in the form table.
#include <QPushButton>

#include "notices_fixture.h"
#include "patients/frmRegisteredOPD.h"
#include "platform/clock.h"
#include "support/test_database.h"

namespace {

using noticetest::NoticeTest;

class OutRequestStandIn : public ui::Form {
 public:
  OutRequestStandIn() : ui::Form("frmOutRequest") {}
};

const QString kClosedBill = "Cannot post charges because the patient's account has already been closed. \r\n"
                            "Please contact BILLING DEPARTMENT for further instructions.";

class ChargeEntry : public NoticeTest {
 protected:
  void SetUp() override {
    if (!ui::registeredFormNames().contains("frmOutRequest"))
      ui::detail::registerForm("frmOutRequest", typeid(OutRequestStandIn), []() -> ui::Form* { return new OutRequestStandIn; });
    NoticeTest::SetUp();
    if (HasFatalFailure()) return;
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 4), QTime(10, 15)));
    // One open registration, so that the look-up takes it without its pick list.
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbOutPatient SET OPDStatus = 'R'");
  }

  void registerVisit(const QString& idNum, const QString& admitted, const QString& billed) {
    testsupport::OwnerConnection(*gConn)->Execute("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, BillingDate, AccountNum) VALUES (" +
                   db::Quote(idNum) + ", '100233', " + db::Quote(admitted) + ", " +
                   (billed.isEmpty() ? QString("NULL") : db::Quote(billed)) + ", 'C0102')");
  }

  static void clickChargeEntry() {
    main().cmdMainMenu[0]->click();
    main().fltSubMenu[1]->click();
  }

  // The request form, with what it was handed.
  void expectChargeForm() {
    ui::script().expectModal("frmOutRequest", [this](ui::Form& f) {
      handed = QStringList{f.property("IdNumber").toString(), f.property("CashBasis").toString(),
                           f.property("CashOrNum").toString(), f.property("CashPrice").toString(),
                           f.property("NurseCommnunication").toString(), f.property("ShowListPatient").toString()};
      f.Unload();
    });
  }
  QStringList handed;
};

TEST_F(ChargeEntry, OpenOrClosedBillDecidesByTheAdmissionDate) {
  struct Case {
    const char* what;
    const char* admitted;
    const char* billed;
    bool opens;
  };
  const Case cases[] = {
      {"bill not run", "2026-03-04 08:00:00", "", true},
      {"billed, admitted today", "2026-03-04 08:00:00", "2026-03-04 09:00:00", false},
      {"billed, admitted earlier", "2026-03-03 08:00:00", "2026-03-04 09:00:00", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString idNum = QString("7710%1B").arg(++n);
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE PATIENT_DATA..tbOutPatient SET OPDStatus = 'R'");
    registerVisit(idNum, c.admitted, c.billed);
    handed.clear();
    if (c.opens)
      expectChargeForm();
    else
      ui::script().expectMsgBox(kClosedBill, "Closed Bill", ui::vbOK, ui::vbExclamation);
    clickChargeEntry();
    EXPECT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(handed, c.opens ? QStringList({idNum, "false", "", "0", "false", "true"}) : QStringList());
  }
}

TEST_F(ChargeEntry, NoVisitPickedOpensNothing) {
  // Nothing registered: the pick list comes up empty and is closed.
  ui::script().expectModal("frmRegisteredOPD", [](ui::Form& f) { static_cast<frmRegisteredOPD&>(f).cmdClose->click(); });
  clickChargeEntry();
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_TRUE(ui::script().messages().isEmpty());
}

}  // namespace
