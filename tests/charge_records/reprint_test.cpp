// The charge-slip reprint: the slip as first printed, marked as a reprint copy; only this
// workstation's lines of the work table replaced, all or none; stored texts as stored; and a
// patient without slips leaving nothing of the previous patient to reprint.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "charge_records/charge_records_fixture.h"
#include "charge_records/frmRePrinting.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"

namespace {

class RePrintTest : public crtest::ChargeRecordsTest {
 protected:
  void SetUp() override {
    ChargeRecordsTest::SetUp();
    modMain::Load_StockCardRevenueIDs();
    clk::setServerNow(db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30)));
    clk::setWorkstationNow(db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30)));
  }

  static frmRePrinting& open() {
    auto& f = ui::form<frmRePrinting>();
    f.Load();
    return f;
  }
  // Makes the row of the slip current in the list.
  static void select(frmRePrinting& f, const QString& slip) {
    for (int r = f.grdInput->FixedRows(); r < f.grdInput->Rows(); ++r) {
      if (f.grdInput->TextMatrix(r, 1) == slip) {
        f.grdInput->setRow(r);
        return;
      }
    }
    ADD_FAILURE() << slip.toStdString() << " is not in the list";
  }
  QStringList myWorkTable() const {
    return rows("SELECT Code, Description, Quantity, Amount, Remarks FROM CLINICAL_AREA..tbPulmoChargeSlip "
                "WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID() ORDER BY LineID");
  }
};

posting::Line line(int row, const char* dept, const char* code, const char* quantity, const char* amount) {
  posting::Line l;
  l.row = row;
  l.dept = QString::fromLatin1(dept);
  l.code = QString::fromLatin1(code);
  l.type = QStringLiteral("ROUTINE");
  l.quantity = QString::fromLatin1(quantity);
  l.amount = QString::fromLatin1(amount);
  return l;
}

TEST_F(RePrintTest, ReprintShowsTheSlipAsFirstPrintedMarkedAsACopy) {
  // A save of three lines for DELA CRUZ, JUAN and its first print.
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "PA", "1009", "4", "1300.00"),
                                      line(3, "MD", "D0101", "1", "3000.00")};
  posting::CheckRevenues(lines);
  posting::Request request;
  request.patIdNum = request.idNum = QStringLiteral("240101");
  request.hospNum = QStringLiteral("100231");
  request.lastName = QStringLiteral("DELA CRUZ");
  request.firstName = QStringLiteral("JUAN");
  request.room = QStringLiteral("305");
  request.doctorId = request.attendingDoctorCode = QStringLiteral("D0101");
  const QString slip = QStringLiteral("C%1PA").arg(text("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"));
  ui::script().expectMsgBox(QStringLiteral("Data Successfully Saved! ChargesLip No.:  ") + slip, QStringLiteral("Message"), ui::vbOK);
  ASSERT_TRUE(posting::Post(request, lines, QStringLiteral("1001")).saved);
  testsupport::ShownReport first;
  testsupport::expectReportViewer(first);
  ASSERT_TRUE(posting::PrintChargeSlip({slip, "DELA CRUZ", "JUAN", "240101", gCurrentUser->employeecode(), gCurrentUser->employeename()},
                                       lines));
  const QStringList firstLines = myWorkTable();

  // The reprint, from the patient's list of slips.
  frmRePrinting& f = open();
  enter(f.txtRequestEntry_0, QStringLiteral("240101"));
  EXPECT_EQ(f.lblRequestEntry_0->text(), "100231");
  EXPECT_EQ(f.lblRequestEntry_5->text(), "DELA CRUZ, JUAN");
  EXPECT_EQ(f.grdInput->TextMatrix(1, 1), slip);  // newest first
  EXPECT_EQ(f.grdInput->TextMatrix(1, 5), "5,860.00");
  select(f, slip);
  testsupport::ShownReport again;
  testsupport::expectReportViewer(again);
  f.cmdRePrint->click();

  EXPECT_EQ(again.title, "KVD Charge Slip");
  EXPECT_EQ(again.file.toLower(), "chargeslipnew.rpt");
  EXPECT_EQ(again.params, QStringList({gCompany, gAddress, gCurrentUser->employeename(), slip, "240101", "PA", "REPRINT COPY"}));
  EXPECT_EQ(myWorkTable(), firstLines);
  ASSERT_TRUE(first.text.contains("ORIGINAL COPY"));
  EXPECT_EQ(again.text, QString(first.text).replace("ORIGINAL COPY", "REPRINT COPY"));
  // The hospital-wide log names the slip; the activity log and the audit trail are not written.
  EXPECT_EQ(rows("SELECT Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'REPRINT%'"),
            QStringList({"REPRINT CHARGESLIP " + slip}));
  EXPECT_EQ(text("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE '%REPRINT%'").toInt(), 0);
}

TEST_F(RePrintTest, AFailureMidwayLeavesTheWorkTableAsItWas) {
  db::ConnectionPtr other = openSecondConnection();
  hospital_db::SetWorkstationID(*other, "WARD-3");
  hospital_db::AddChargeSlipLine(*other, {"9999", "ANOTHER WARD'S SLIP", 1, 10, 10, "1003", ""});
  hospital_db::AddChargeSlipLine(*gConn, {"1003", "PRINTED LAST HERE", 1, 350, 350, "1001", ""});
  const QStringList before = myWorkTable();

  int calls = 0;
  db::ProcedureOverride failing("CLINICAL_AREA", "sp_pulmosavechargeslip", [&](db::Connection& conn, const db::Args& a) {
    if (++calls == 2) throw db::DbError("disk full");
    return failing.original()(conn, a);
  });
  frmRePrinting& f = open();
  enter(f.txtRequestEntry_0, QStringLiteral("240101"));
  select(f, QStringLiteral("C1041PA"));  // two lines
  ui::script().expectMsgBoxPrefix(QStringLiteral("disk full"), ui::AppTitle(), ui::vbOK);
  f.cmdRePrint->click();

  EXPECT_EQ(calls, 2);
  EXPECT_EQ(myWorkTable(), before);
  EXPECT_EQ(rows("SELECT Code, Description FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = 'WARD-3'"),
            QStringList({"9999|ANOTHER WARD'S SLIP"}));
  EXPECT_EQ(text("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'REPRINT%'").toInt(), 0);

  // The next reprint of the same slip goes through, and still leaves the other ward's slip alone.
  calls = 10;
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  f.cmdRePrint->click();
  EXPECT_EQ(rows("SELECT Code, Description, Quantity FROM CLINICAL_AREA..tbPulmoChargeSlip "
                 "WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID() ORDER BY LineID"),
            QStringList({"1001|PULMONARY / RESPIRATORY THERAPY|1", "1009|PULMONARY / RESPIRATORY THERAPY|4"}));
  EXPECT_EQ(text("SELECT count(*) FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = 'WARD-3'").toInt(), 1);
}

// The slip number as stored, trailing blanks and all, goes to the report; the log has it trimmed.
TEST_F(RePrintTest, StoredTextsAreReprintedUnchanged) {
  exec("INSERT INTO BUILD_FILE..tbCoRevenueCode (RevenueID, Revenue, paactive) VALUES ('DO', 'DOCTOR''S ORDERS', 'Y')");
  exec("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, UserID, Quantity, "
       "RevenueID, Remarks, TransDate, RequestStatus) VALUES ('99001', '100231', '240101', 'O''2', 80, 'I', 'C9001PA', '1001', 2, "
       "'DO', 'PATIENT''S OWN TANK', getdate(), 'X')");
  exec("UPDATE CLINICAL_AREA..tbPulmoMaster SET RefNum = 'C9001PA  ' WHERE RequestNum = '99001'");
  frmRePrinting& f = open();
  enter(f.txtRequestEntry_0, QStringLiteral("240101"));
  select(f, QStringLiteral("C9001PA"));
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  f.cmdRePrint->click();
  EXPECT_EQ(myWorkTable(), QStringList({"O'2|DOCTOR'S ORDERS|2|80|PATIENT'S OWN TANK"}));
  EXPECT_TRUE(shown.text.contains("DOCTOR'S ORDERS")) << shown.text.toStdString();
  ASSERT_EQ(shown.params.size(), 7);
  // the server keeps no trailing blank in a varchar column: it holds the number without them
  EXPECT_EQ(shown.params[3], testsupport::OnServer() ? "C9001PA" : "C9001PA  ");
  EXPECT_EQ(rows("SELECT Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'REPRINT%'"),
            QStringList({"REPRINT CHARGESLIP C9001PA"}));
}

// A patient without slips empties the list, whichever kind: nothing of the patient before can be
// reprinted for the one now shown.
TEST_F(RePrintTest, NoChargesEmptiesThePatientAndTheList) {
  exec("DELETE FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum IN ('240102', '56004B')");
  struct Case {
    int type;
    const char* search;  // the patient with slips
    const char* empty;   // then one without
  };
  const Case cases[] = {{0, "240101", "240102"}, {1, "56002B", "56004B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.empty);
    frmRePrinting& f = open();
    chooseType(f.cboPatientType, c.type);
    EXPECT_FALSE(f.cboPatientType->isEnabled());
    if (c.type == 1) expectPick(QString::fromLatin1(c.search));
    enter(f.txtRequestEntry_0, QString::fromLatin1(c.search));
    ASSERT_FALSE(f.grdInput->TextMatrix(1, 1).isEmpty());
    if (c.type == 1) expectPick(QString::fromLatin1(c.empty));
    ui::script().expectMsgBox(QStringLiteral("No Charges."), QStringLiteral("Message"), ui::vbOK);
    enter(f.txtRequestEntry_0, QString::fromLatin1(c.empty));
    EXPECT_EQ(f.txtRequestEntry_0->text(), "");
    for (QLabel* label : {f.lblRequestEntry_0, f.lblRequestEntry_4, f.lblRequestEntry_5, f.lblRequestEntry_6})
      EXPECT_EQ(label->text(), "");
    for (int r = f.grdInput->FixedRows(); r < f.grdInput->Rows(); ++r) EXPECT_EQ(f.grdInput->TextMatrix(r, 1), "");
    // Re-print finds nothing to print: no viewer, no message, no log.
    f.grdInput->setRow(1);
    f.cmdRePrint->click();
    EXPECT_EQ(text("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action LIKE 'REPRINT%'").toInt(), 0);
    f.Unload();
  }
}

TEST_F(RePrintTest, InPatientWithoutCompanyIsSelfPayAndTheTypeReturnsOnReopening) {
  exec("UPDATE PATIENT_DATA..tbPatient SET AccountNum = 'X0001' WHERE IdNum = '240101'");
  frmRePrinting& f = open();
  EXPECT_TRUE(f.cboPatientType->isEnabled());
  enter(f.txtRequestEntry_0, QStringLiteral("240101"));
  EXPECT_EQ(f.lblRequestEntry_6->text(), "X0001 - SELF-PAY");
  EXPECT_EQ(f.lblRequestEntry_4->text(), "305");
  chooseType(f.cboPatientType, 1);
  EXPECT_FALSE(f.cboPatientType->isEnabled());
  f.Unload();
  open();
  EXPECT_EQ(f.cboPatientType->currentText(), "Inpatient");
  EXPECT_TRUE(f.cboPatientType->isEnabled());
  EXPECT_EQ(f.grdInput->TextMatrix(1, 1), "");
}

// The patient box takes what is typed; an Alt key that no control answers (Alt+C: Close is Alt+L)
// types nothing into it, and the button's own Alt key still closes the form.
TEST_F(RePrintTest, AnAltKeyThatNoButtonAnswersTypesNothingIntoThePatientBox) {
  frmRePrinting& f = open();
  f.Show();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.txtRequestEntry_0->setFocus();
  QTest::keyClicks(f.txtRequestEntry_0, "56002b");
  QTest::keyClick(f.txtRequestEntry_0, 'c', Qt::AltModifier);
  EXPECT_EQ(f.txtRequestEntry_0->text(), "56002B");
  QTest::keyClick(f.txtRequestEntry_0, 'l', Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.IsLoaded(); }));
}

}  // namespace
