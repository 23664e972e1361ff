// The charge-slip counter setting: which numbers it stores and which it refuses, and that the
// next slip of the counter takes the number stored.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>

#include "charge_records/frmChargeslipsetting.h"
#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "main_window/frmMainMenu.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/query_plan.h"
#include "support/test_database.h"

namespace {

const char* const kUsed = "Charge Slip Number Already Exist, Try Another One.";
const char* const kNotWhole = "The charge slip number must be a whole number.";
const char* const kTooLarge = "The charge slip number must be at most 999999999: the counter could not carry on from a larger one.";

struct CounterCase {
  const char* name;
  std::vector<const char*> issued;  // slip numbers already on the department's requests
  const char* typed;
  const char* refusal;  // nullptr: stored
  qlonglong counterAfter;
  qlonglong counterBefore = 1050;
};

const CounterCase kCases[] = {
    {"Unchanged", {"C1049R"}, "1050", nullptr, 1050},
    {"UnchangedPassesEvenBelowAnIssuedSlip", {"C1060R"}, "1050", nullptr, 1050},
    {"Higher", {"C1049R", "C1050PA"}, "1200", nullptr, 1200},
    {"BlanksAroundAWholeNumber", {}, " 1300 ", nullptr, 1300},
    {"AtAnIssuedSlip", {"C1060R"}, "1060", kUsed, 1050},
    // A free number below issued slips is stored: the counter passes over them when it meets them.
    {"BelowAnIssuedSlip", {"C1060R"}, "1055", nullptr, 1055},
    {"BelowAnIssuedSlipWithMoreDigits", {"C10000R"}, "9999", nullptr, 9999},
    {"NumbersCompareAsNumbersNotTexts", {"C999R", "C999PA"}, "1000", nullptr, 1000},
    // The request screens draw "C<n>PA" from the same counter: such a slip is issued too.
    {"BackToARequestSlip", {"C1041PA"}, "1041", kUsed, 1050},
    {"BelowARequestSlip", {"C5000PA"}, "4000", nullptr, 4000},
    {"ARequestSlipWithMoreDigits", {"C10000PA"}, "10000", kUsed, 1050},
    // A counter set far ahead (past what this window stores, by an earlier one) and run to the
    // end of its column: every free number it can be set back to is taken.
    {"BackFromTheCountersLargest", {"C1049R", "C2147483640R", "C2147483646PA"}, "1050", nullptr, 1050, 2147483647},
    {"BackFromTheCountersLargestBelowIssuedSlips", {"C5000R", "C2147483646PA"}, "4000", nullptr, 4000, 2147483647},
    {"BackFromTheLargestStored", {"C999999998PA", "C999999999R"}, "1100", nullptr, 1100, 1000000000},
    {"TheCountersLargestWrittenBackUnchanged", {}, "2147483647", nullptr, 2147483647, 2147483647},
    {"NotToAnIssuedSlipOfTheLargest", {"C999999999R"}, "999999999", kUsed, 1000000000, 1000000000},
    {"AboveEveryIssuedSlip", {"C1041PA", "C1042R", "C1043W"}, "1044", nullptr, 1044},
    {"OtherSeriesDoNotCount", {"C5000W1", "OR5000", "C5000PH", "C50A0PA"}, "4000", nullptr, 4000},
    {"NotANumber", {}, "12A", kNotWhole, 1050},
    {"Fraction", {}, "1100.5", kNotWhole, 1050},
    {"Empty", {}, "", kNotWhole, 1050},
    {"Negative", {}, "-5", kNotWhole, 1050},
    // The counter carries on from the largest number stored for over a billion slips.
    {"TheLargestNumber", {}, "999999999", nullptr, 999999999},
    {"AboveTheLargestNumber", {}, "1000000000", kTooLarge, 1050},
    {"TheCountersOwnLargest", {}, "2147483647", kTooLarge, 1050},
    {"TooLargeForTheCounter", {}, "2147483648", kTooLarge, 1050},
    {"MoreDigitsThanAnyCounter", {}, "99999999999", kNotWhole, 1050},
    {"AnApostropheReachesTheCheckQuoted", {}, "1'2", kNotWhole, 1050},
    {"VerificationHit", {"C2000W"}, "2000", kUsed, 1050},
};

class ChargeslipSetting : public testsupport::AppTest, public ::testing::WithParamInterface<CounterCase> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    setCounter(GetParam().counterBefore);
  }
  void setCounter(qlonglong n) {
    testsupport::OwnerConnection(*gConn)->Execute(db::Sql(u"UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = %1", n));
  }
  void issue(const char* slip) {
    static int n = 0;
    gConn->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, RefNum, RequestStatus) "
                                  "VALUES (%1, '100231', '240101', %2, 'X')")
                       .arg(db::Quote(QStringLiteral("T%1").arg(++n)), db::Quote(QString::fromLatin1(slip))));
  }
  qlonglong counter() { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toLongLong(); }
};

TEST_P(ChargeslipSetting, StoresOrRefusesTheTypedNumber) {
  const CounterCase& c = GetParam();
  // Only the case's slips are issued.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum LIKE 'C[0-9]%'");
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbBillDailyBill WHERE RefNum LIKE 'C[0-9]%'");
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CARDIO..tbHrtMaster WHERE RefNum LIKE 'C[0-9]%'");
  for (const char* slip : c.issued) issue(slip);
  auto& f = ui::form<frmChargeslipsetting>();
  f.Show();
  EXPECT_EQ(f.txtChargeslip->text(), QString::number(c.counterBefore));
  f.txtChargeslip->setText(QString::fromLatin1(c.typed));
  if (c.refusal) ui::script().expectMsgBox(c.refusal, "Message", ui::vbOK, ui::vbInformation);
  QTest::keyClick(f.txtChargeslip, Qt::Key_Return);
  EXPECT_EQ(counter(), c.counterAfter);
  if (c.refusal) {
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.txtChargeslip->text(), QString::fromLatin1(c.typed));
    f.Unload();
  } else {
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(ui::form<frmMainMenu>().lblChargeslip->text(), QString::number(c.counterAfter));
    // a counter at the end of its column hands out nothing more
    if (c.counterAfter < 2147483647) {
      EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), QStringLiteral("C%1R").arg(c.counterAfter));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChargeslipSetting, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

class ChargeslipSettingAlone : public testsupport::AppTest {};

// The check of an issued slip reads only the index of slip numbers.
TEST_F(ChargeslipSettingAlone, TheIssuedCheckReadsTheIndex) {
  testsupport::StatementLog log;
  EXPECT_TRUE(hospital_db::DepartmentSlipIssued(*gConn, 1041));  // a demo request slip
  EXPECT_FALSE(hospital_db::DepartmentSlipIssued(*gConn, 1048));
  int checked = 0;
  for (const auto& [engineSql, original] : log.statements()) {
    if (!original.contains(QLatin1String("RefNum IN"))) continue;
    ++checked;
    for (const QString& line : testsupport::QueryPlan(*gConn, engineSql)) EXPECT_FALSE(line.startsWith(QLatin1String("SCAN"))) << line.toStdString();
  }
  EXPECT_GE(checked, 1);
}

// A slip whose rows are only bills (a doctor's fee) or heart-station requests is issued as well.
TEST_F(ChargeslipSettingAlone, SlipsOnBillsAndHeartStationRequestsCount) {
  gConn->Execute("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, RefNum, RevenueID, ItemID, Amount) "
                 "VALUES ('I', '240103', 'C7001PA', 'MD', 'D1', 500)");
  gConn->Execute("INSERT INTO CARDIO..tbHrtMaster (RequestNum, IdNum, RefNum) VALUES ('H1', '240103', 'C7005PA')");
  EXPECT_TRUE(hospital_db::DepartmentSlipIssued(*gConn, 7001));
  EXPECT_TRUE(hospital_db::DepartmentSlipIssued(*gConn, 7005));
  EXPECT_FALSE(hospital_db::DepartmentSlipIssued(*gConn, 7002));
  EXPECT_FALSE(hospital_db::DepartmentSlipIssued(*gConn, 700));
}

// Set back below issued slips, the counter hands out the free numbers and passes over the issued
// ones, whichever screen draws ("C<n>R" or "C<n>PA"), and whatever form the issued slip has.
TEST_F(ChargeslipSettingAlone, TheCounterSetBackPassesOverIssuedSlips) {
  gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, RefNum, RequestStatus) "
                 "VALUES ('T1', '100231', '240101', 'C1056R', 'X')");
  gConn->Execute("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, RefNum, RevenueID, ItemID, Amount) "
                 "VALUES ('I', '240103', 'C1057PA', 'MD', 'D1', 500)");
  gConn->Execute("INSERT INTO CARDIO..tbHrtMaster (RequestNum, IdNum, RefNum) VALUES ('H1', '240103', 'C1059W')");
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = 2000000000");
  auto& f = ui::form<frmChargeslipsetting>();
  f.Show();
  f.txtChargeslip->setText("1055");
  QTest::keyClick(f.txtChargeslip, Qt::Key_Return);
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), "C1055R");
  gConn->BeginTrans();
  EXPECT_EQ(posting::NextDepartmentSlip(*gConn), "C1058PA");
  gConn->CommitTrans();
  EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), "C1060R");
  EXPECT_EQ(scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(), 1061);
}

// Clicking the label is Proceed; the mouse over it swaps its colour between navy and purple.
TEST_F(ChargeslipSettingAlone, TheProceedLabelActsAsAButton) {
  auto& f = ui::form<frmChargeslipsetting>();
  f.Show();
  const QColor navy(0, 0, 128), purple(128, 0, 128);
  EXPECT_EQ(f.Label2->palette().color(QPalette::WindowText), navy);
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), f.Label2->mapToGlobal(QPointF(4, 4)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(f.Label2, &move);
  EXPECT_EQ(f.Label2->palette().color(QPalette::WindowText), purple);
  QApplication::sendEvent(f.Label2, &move);
  EXPECT_EQ(f.Label2->palette().color(QPalette::WindowText), navy);
  f.txtChargeslip->setText("1400");
  QTest::mouseClick(f.Label2, Qt::LeftButton);
  EXPECT_EQ(scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(), 1400);
  EXPECT_FALSE(f.IsLoaded());
}

}  // namespace
