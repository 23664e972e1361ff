// Revoking a posted request line through the cancellation form: the reversal nets every table back
// to before the posting (less a credit memo's uncredited part), each case of patient and line.
#include <QLineEdit>
#include <QPushButton>

#include "charge_records/frmCancel.h"
#include "core/request_revocation.h"
#include "platform/db/registry.h"
#include "posting_fixture.h"
#include "support/table_snapshot.h"

extern bool gIsCancelMode;

namespace {

using postingtest::line;

enum class Patient { Admitted, RegisteredOpd, WalkIn, CashReceipt };

const QString kRevoked = QStringLiteral("Data Successfully Revoked.");
const QString kReason = QStringLiteral("patient's refusal");

// What a reversal must net back: every bill and stock-card movement summed by what they charge
// (groups that net to zero vanish), stock on hand, the requests still waiting, the stations'
// orders and the cashier's lines.
const QStringList kNetted = {
    "SELECT IdNum, RevenueID, ItemID, DrCr, LGRP, round(sum(Quantity), 4), round(sum(Amount), 2) FROM BILLING..tbBillDailyBill "
    "GROUP BY IdNum, RevenueID, ItemID, DrCr, LGRP HAVING round(sum(Amount), 2) <> 0 OR round(sum(Quantity), 4) <> 0",
    "SELECT IdNum, ItemID, LocationID, StockCardRevenueID, round(sum(Quantity), 4), round(sum(Amount), 2) FROM INVENTORY..tbInvStockCard "
    "GROUP BY IdNum, ItemID, LocationID, StockCardRevenueID HAVING round(sum(Amount), 2) <> 0 OR round(sum(Quantity), 4) <> 0",
    // A stock row the posting opened stays, at nothing on hand.
    "SELECT ItemID, LocationID, round(OnHand, 4) FROM INVENTORY..tbinvent WHERE OnHand <> 0",
    "SELECT RequestNum, RequestStatus, ReasonCancellation FROM CLINICAL_AREA..tbPulmoMaster WHERE isnull(RequestStatus, '') <> 'R'",
    "SELECT IdNum, RequestNum, RecordStatus FROM STATION..tbNurseCommunicationFile",
    "SELECT RefNum, ORNumber, ItemID, Printed FROM BILLING..tbCashAssessment",
};
// What the posting leaves and the reversal must not step back.
const QStringList kCounters = {
    "SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip",
    "SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum",
    "SELECT IPDSlip, OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp",
};
// The record of each attempt.
const QStringList kLogs = {
    "SELECT count(*) FROM Clinical_Area..tbUserLogs",
    "SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog",
};

class RevocationTest : public postingtest::PostingTest {
 protected:
  void TearDown() override {
    gIsCancelMode = false;
    PostingTest::TearDown();
  }

  struct Posted {
    QString requestNum, hospNum, idNum;
  };

  // Posts one line for the patient, as the patient's request screen does.
  Posted post(Patient patient, posting::Line l) {
    posting::Request r = request();
    if (patient != Patient::Admitted) {
      r.patientKind = QStringLiteral("O");
      r.slipKind = QStringLiteral("O");
      r.userLogAction = QStringLiteral("SAVE OPD CHARGES ");
      r.userLogNamesSlip = true;
      r.billsUnitPrice = true;
      r.room = QString();
      if (patient == Patient::RegisteredOpd) {
        r.patIdNum = r.idNum = QStringLiteral("56007B");
        r.hospNum = QStringLiteral("100243");
      } else {
        r.patIdNum = r.idNum = r.hospNum = QStringLiteral("W1002");
      }
      if (patient == Patient::CashReceipt) {
        r.cashBasis = true;
        r.cashOrNum = QStringLiteral("OR-50211");
      }
    }
    const QString requestNum = text(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"));
    std::vector<posting::Line> lines = {std::move(l)};
    posting::CheckRevenues(lines);
    ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    EXPECT_TRUE(posting::Post(r, lines, QStringLiteral("1001")).saved);
    return {requestNum, r.hospNum, r.idNum};
  }

  // The work list's hand-over: the three numbers, then the modal showing (loaded here).
  static frmCancel& open(const QString& hospNum, const QString& idNum, const QString& requestNum) {
    return postingtest::OpenCancellation(hospNum, idNum, requestNum);
  }
  static frmCancel& open(const Posted& p) { return open(p.hospNum, p.idNum, p.requestNum); }

  QStringList values(const QStringList& statements) const {
    QStringList out;
    for (const QString& sql : statements) out << rows(sql).join(QLatin1Char(';'));
    return out;
  }
  QString status(const QString& requestNum) const {
    return text(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") + db::Quote(requestNum));
  }
};

struct ReversalCase {
  const char* name;
  Patient patient;
  const char *dept, *code, *description, *quantity, *amount;
  const char* revoked;  // the quantity typed for a credit memo; nullptr: the whole line
  // What stays of the line after the reversal: the uncredited part of a credit memo, and a
  // department exam's log-book row that only an admitted patient's revoke closes.
  QStringList left;
  const char* nurseStatus;  // the log-book row of the request afterwards; nullptr: none
  int cashLinesCancelled;
};

class Reversals : public RevocationTest, public ::testing::WithParamInterface<ReversalCase> {};

TEST_P(Reversals, NetBackToBeforeThePosting) {
  const ReversalCase& c = GetParam();
  const testsupport::Snapshot before(*gConn, kNetted);
  const Posted p = post(c.patient, line(1, c.dept, c.code, c.description, c.quantity, c.amount));
  const QStringList countersPosted = values(kCounters);
  const QStringList logsPosted = values(kLogs);

  frmCancel& f = open(p);
  ASSERT_EQ(f.txtRequestNum->text(), p.requestNum);
  if (c.revoked) {
    f.cmdCM->click();
    f.txtQuantity->setText(QString::fromLatin1(c.revoked));
  }
  f.txtReason->setText(kReason);
  ui::script().expectMsgBox(kRevoked, QStringLiteral("Message"), ui::vbOK);
  f.cmdRevoke->click();

  EXPECT_FALSE(f.IsLoaded());
  EXPECT_TRUE(gIsCancelMode);
  EXPECT_EQ(testsupport::Snapshot(*gConn, kNetted).DifferencesFrom(before), c.left);
  EXPECT_EQ(rows(QStringLiteral("SELECT RequestStatus, ReasonCancellation FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") +
                 db::Quote(p.requestNum)),
            QStringList{QStringLiteral("R|") + kReason});
  EXPECT_EQ(text(QStringLiteral("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = ") + db::Quote(p.requestNum)),
            c.nurseStatus ? QString::fromLatin1(c.nurseStatus) : QString());
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BILLING..tbCashCancelled")), c.cashLinesCancelled);
  EXPECT_EQ(values(kCounters), countersPosted);
  const QStringList logsRevoked = values(kLogs);
  for (int i = 0; i < kLogs.size(); ++i) EXPECT_EQ(logsRevoked.at(i).toInt(), logsPosted.at(i).toInt() + 1) << kLogs.at(i).toStdString();
}

// The credit goes to the account the charge was posted to, and only with that patient on screen:
// a hospital number that loads nobody, or another admission, revokes nothing.
TEST_F(RevocationTest, NothingIsRevokedWithoutTheChargedPatientLoaded) {
  const Posted p = post(Patient::Admitted, line(1, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "1560.00"));
  const testsupport::Snapshot before(*gConn, kNetted);
  const struct {
    const char* hospNum;
    const char* idNum;
  } refused[] = {{"999999", "240101"}, {"100232", "240102"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.idNum);
    frmCancel& f = open(QLatin1String(c.hospNum), QLatin1String(c.idNum), p.requestNum);
    ASSERT_EQ(f.txtRequestNum->text(), p.requestNum);
    f.txtReason->setText(kReason);
    ui::script().expectMsgBox(posting::PatientNotLoadedText(), QStringLiteral("Message"), ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    f.cmdRevoke->click();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(status(p.requestNum), "X");
    EXPECT_EQ(testsupport::Snapshot(*gConn, kNetted).DifferencesFrom(before), QStringList());
    f.Unload();
  }

  frmCancel& f = open(p);
  f.txtReason->setText(kReason);
  ui::script().expectMsgBox(kRevoked, QStringLiteral("Message"), ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_EQ(status(p.requestNum), "R");
  EXPECT_EQ(count("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE ItemID = '1001' AND Amount = -1560 AND IdNum = '240101'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE isnull(IdNum, '') = ''"), 0);
}

// The uncredited part of a credit memo of 1 of 2 VENTOLIN at 77.00: 1 and 38.50 stay charged.
INSTANTIATE_TEST_SUITE_P(
    Lines, Reversals,
    ::testing::Values(
        ReversalCase{"AdmittedExam", Patient::Admitted, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "1560.00", nullptr, {}, "R", 0},
        ReversalCase{"AdmittedDoctorsFee", Patient::Admitted, "MD", "D0101", "RAMIREZ,JOSE M.", "1", "3000.00", nullptr, {}, nullptr, 0},
        ReversalCase{"AdmittedMedicine", Patient::Admitted, "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE", "2", "77.00", nullptr, {}, nullptr, 0},
        ReversalCase{"AdmittedSupply", Patient::Admitted, "CS", "20001", "NEBULIZER KIT, ADULT", "1", "185.00", nullptr, {}, nullptr, 0},
        ReversalCase{"AdmittedOxygen", Patient::Admitted, "OX", "OX02", "OXYGEN PER TANK (FULL)", "1", "1380.00", nullptr, {}, nullptr, 0},
        ReversalCase{"AdmittedMedicineCreditMemo", Patient::Admitted, "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE", "2", "77.00", "1",
                     {"INVENTORY..tbInvStockCard + 240101|10001|20|PH|1|38.5", "INVENTORY..tbinvent + 10001|20|479", "INVENTORY..tbinvent - 10001|20|480"}, nullptr, 0},
        ReversalCase{"RegisteredOpdExam", Patient::RegisteredOpd, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "1560.00", nullptr, {}, "X", 0},
        ReversalCase{"RegisteredOpdDoctorsFee", Patient::RegisteredOpd, "MD", "D0101", "RAMIREZ,JOSE M.", "1", "3000.00", nullptr, {}, nullptr, 0},
        ReversalCase{"RegisteredOpdMedicineCreditMemo", Patient::RegisteredOpd, "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE", "2", "77.00", "1",
                     {"INVENTORY..tbInvStockCard + 56007B|10001|20|PH|1|38.5", "INVENTORY..tbinvent + 10001|20|479", "INVENTORY..tbinvent - 10001|20|480"}, nullptr, 0},
        ReversalCase{"WalkInExam", Patient::WalkIn, "PA", "1003", "SPIROMETRY", "1", "350.00", nullptr, {}, "X", 0},
        ReversalCase{"WalkInSupply", Patient::WalkIn, "CS", "20001", "NEBULIZER KIT, ADULT", "1", "185.00", nullptr, {}, nullptr, 0},
        ReversalCase{"CashReceiptExam", Patient::CashReceipt, "PA", "1008", "EXAM", "2", "300.00", nullptr, {}, "X", 1},
        ReversalCase{"CashReceiptExamCreditMemo", Patient::CashReceipt, "PA", "1008", "EXAM", "2", "300.00", "1", {}, "X", 1}),
    [](const ::testing::TestParamInfo<ReversalCase>& info) { return std::string(info.param.name); });

}  // namespace
