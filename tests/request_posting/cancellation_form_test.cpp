// The cancellation form: what it loads for each kind of request and patient, its quantity rules,
// and the revokes that are refused, fail, meet a closed account or find the request gone.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "charge_records/frmCancel.h"
#include "core/clsCheckAccess.h"
#include "core/request_revocation.h"
#include "platform/db/registry.h"
#include "platform/db/unstorable_text.h"
#include "platform/db/values.h"
#include "platform/ui/handler.h"
#include "posting_fixture.h"
#include "support/pg_support.h"
#include "support/table_snapshot.h"
#include "support/test_database.h"

extern bool gIsCancelMode;

namespace {

using postingtest::line;

const QString kMessage = QStringLiteral("Message");
const QString kHigher = QStringLiteral("You cannot post a quantity higher than what is originally charged.");
const QString kZero = QStringLiteral("You cannot post a zero quantity.");

// Everything a revoke may write.
const QStringList kEverything = {
    "SELECT * FROM BILLING..tbBillDailyBill",
    "SELECT * FROM INVENTORY..tbInvStockCard",
    "SELECT * FROM INVENTORY..tbinvent",
    "SELECT RequestNum, RequestStatus, ReasonCancellation FROM CLINICAL_AREA..tbPulmoMaster",
    "SELECT RequestNum, RecordStatus FROM STATION..tbNurseLogBook",
    "SELECT IdNum, RequestNum, RecordStatus FROM STATION..tbNurseCommunicationFile",
    "SELECT * FROM BILLING..tbCashCancelled",
    "SELECT count(*) FROM Clinical_Area..tbUserLogs",
    "SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog",
};

class CancellationForm : public postingtest::PostingTest {
 protected:
  void TearDown() override {
    gIsCancelMode = false;
    PostingTest::TearDown();
  }

  // Posts one line for DELA CRUZ (admission 240101), or for the patient named, and returns its
  // request number.
  QString postAdmitted(posting::Line l, const QString& hospNum = QStringLiteral("100231"), const QString& idNum = QStringLiteral("240101")) {
    const QString requestNum = text(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"));
    std::vector<posting::Line> lines = {std::move(l)};
    posting::CheckRevenues(lines);
    posting::Request r = request();
    r.hospNum = hospNum;
    r.patIdNum = r.idNum = idNum;
    ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), kMessage, ui::vbOK);
    EXPECT_TRUE(posting::Post(r, lines, QStringLiteral("1001")).saved);
    return requestNum;
  }
  QString postExam(const QString& hospNum = QStringLiteral("100231"), const QString& idNum = QStringLiteral("240101")) {
    return postAdmitted(line(1, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "1560.00"), hospNum, idNum);
  }

  static frmCancel& open(const QString& hospNum, const QString& idNum, const QString& requestNum) {
    return postingtest::OpenCancellation(hospNum, idNum, requestNum);
  }
  static frmCancel& openAdmitted(const QString& requestNum) { return open(QStringLiteral("100231"), QStringLiteral("240101"), requestNum); }

  static void leave(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
  }
  static void retype(QLineEdit* box, const QString& typed) {
    box->clear();
    QTest::keyClicks(box, typed);
  }
};

TEST_F(CancellationForm, LoadsAnAdmittedPatientsExam) {
  frmCancel& f = openAdmitted(postExam());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Request Cancellation"));
  EXPECT_EQ(f.txtLname->text(), QStringLiteral("DELA CRUZ"));
  EXPECT_EQ(f.txtRoom->text(), QStringLiteral("305"));
  EXPECT_FALSE(f.txtAdmDate->text().isEmpty());
  EXPECT_EQ(f.txtDesc->text(), QStringLiteral("ARTERIAL BLOOD GAS (ABG)"));
  EXPECT_EQ(f.txtPrice->text(), QStringLiteral("1,560.00"));
  EXPECT_EQ(f.txtQuantity->text(), QStringLiteral("1"));
  EXPECT_EQ(f.ChargeRevenueID, QStringLiteral("PA"));
  EXPECT_EQ(f.ItemType, QStringLiteral("D"));
  EXPECT_TRUE(f.txtCslip->text().startsWith(QLatin1Char('C')));
}

// The rights check the cancellation window runs as it opens only reads (its work table is refilled
// only where the saved rights changed). When the connection to the server is lost under its reading,
// the reading runs once more on a new connection and the window opens; lost again, the window is not
// opened and the user reads why, with no word of a save not made nor of a later answer.
TEST_F(CancellationForm, ARightsCheckThatLosesItsConnectionRunsAgainOrTheWindowIsNotOpened) {
  if (!testsupport::OnServer()) GTEST_SKIP() << "a lost connection is the department server's";
  const QString requestNum = postExam();
  // the work table holds the saved rights from here on: each check only reads
  ASSERT_TRUE(clsCheckAccess().WithRights(QStringLiteral("1001"), QStringLiteral("8")));
  const struct {
    const char* name;
    int losses;
    bool opens;
  } cases[] = {{"lost once", 1, true}, {"lost at every try", 1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    db::ProcedureOverride losing(QStringLiteral("CLINICAL_AREA"), QStringLiteral("spPulmo_GetSavedUserRights"),
                                 [&](db::Connection& conn, const db::Args& a) {
                                   // the server ends the workstation's session as the check reads
                                   if (++calls <= c.losses) {
                                     pgtest::PgConnection server(databasePath());
                                     const pgtest::Outcome ended = server.run(QStringLiteral(
                                         "SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND pid <> pg_backend_pid() AND backend_type = 'client backend' AND usename = current_user"));
                                     EXPECT_FALSE(ended.error) << ended.text.toStdString();
                                   }
                                   return losing.original()(conn, a);
                                 });
    frmCancel& f = ui::form<frmCancel>();
    f.Unload();
    f.PatHospNum = QStringLiteral("100231");
    f.PatIdNum = QStringLiteral("240101");
    f.PatRequestNum = requestNum;
    if (!c.opens) ui::script().expectMsgBox(clsCheckAccess::LostConnectionText(), ui::AppTitle(), ui::vbOK, ui::vbCritical);
    ui::RunHandler([&] { f.Load(); });
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.IsLoaded(), c.opens);
    if (c.opens) {
      EXPECT_EQ(f.txtRequestNum->text(), requestNum);
    }
    f.Unload();
  }
}

TEST_F(CancellationForm, CloseLogsTheExitTwice) {
  const QString remarks = QStringLiteral("SELECT top 1 Remarks FROM Clinical_Area..tbKVD_Userlogin WHERE EmployeeID = '1001' "
                                         "AND LogOutDate IS NULL ORDER BY logsequence DESC");
  frmCancel& f = openAdmitted(postExam());
  EXPECT_TRUE(text(remarks).endsWith(QStringLiteral("Open Request Cancellation Form; ")));
  f.cmdCancel->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_TRUE(text(remarks).endsWith(QStringLiteral("Exit Request Cancellation Form; Exit Request Cancellation Form; ")));
}

struct KindCase {
  const char *name, *dept, *code, *description;
  const char *chargeRevenue, *itemType, *shown;
};
class CancellationFormKinds : public CancellationForm, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CancellationFormKinds, NameAndChargeKindFromTheRevenueCode) {
  const KindCase& c = GetParam();
  frmCancel& f = openAdmitted(postAdmitted(line(1, c.dept, c.code, c.description, "1", "100.00")));
  EXPECT_EQ(f.ChargeRevenueID, QString::fromLatin1(c.chargeRevenue));
  EXPECT_EQ(f.ItemType, QString::fromLatin1(c.itemType));
  EXPECT_EQ(f.txtDesc->text(), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CancellationFormKinds,
                         ::testing::Values(KindCase{"Exam", "PA", "1001", "ABG", "PA", "D", "ARTERIAL BLOOD GAS (ABG)"},
                                           KindCase{"DoctorsFee", "MD", "D0101", "RAMIREZ", "MD", "", "RAMIREZ, JOSE"},
                                           KindCase{"Medicine", "PH", "10001", "VENTOLIN", "PH", "", "VENTOLIN 2.5MG/2.5ML NEBULE"},
                                           KindCase{"Oxygen", "OX", "OX02", "OXYGEN", "OX", "", ""}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(CancellationForm, OutPatientsShowOpdAndTheirDate) {
  const QString requestNum = postExam();
  frmCancel& visit = open(QStringLiteral("100243"), QStringLiteral("56007B"), requestNum);
  EXPECT_EQ(visit.txtRoom->text(), QStringLiteral("OPD"));
  EXPECT_FALSE(visit.txtAdmDate->text().isEmpty());
  frmCancel& walkIn = open(QStringLiteral("W1002"), QStringLiteral("W1002"), requestNum);
  EXPECT_EQ(walkIn.txtLname->text(), QStringLiteral("CRUZ"));
  EXPECT_EQ(walkIn.txtRoom->text(), QStringLiteral("OPD"));
  EXPECT_EQ(walkIn.txtAdmDate->text(), db::UsDateText(clk::workstationNow().date()));
}

// 4 charged at 1,000.00: a unit price of 250.
struct QuantityCase {
  const char* name;
  const char* typed;
  const char* message;  // nullptr: none
  const char* quantityAfter;
  const char* priceAfter;
};
class QuantityRules : public CancellationForm, public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(QuantityRules, LeavingTheBox) {
  const QuantityCase& c = GetParam();
  frmCancel& f = openAdmitted(postAdmitted(line(1, "PH", "10001", "VENTOLIN", "4", "1000.00")));
  EXPECT_EQ(f.txtPrice->text(), QStringLiteral("1,000.00"));
  f.cmdCM->click();
  // Typing only checks the upper bound, on the text the key produces.
  if (db::PlainNumber(QString::fromLatin1(c.typed)).value_or(0) > 4) ui::script().expectMsgBox(kHigher, kMessage, ui::vbOK);
  retype(f.txtQuantity, QString::fromLatin1(c.typed));
  if (c.message) ui::script().expectMsgBox(QString::fromLatin1(c.message), kMessage, ui::vbOK);
  leave(f.txtQuantity);
  EXPECT_EQ(f.txtQuantity->text(), QString::fromLatin1(c.quantityAfter));
  EXPECT_EQ(f.txtPrice->text(), QString::fromLatin1(c.priceAfter));
}

INSTANTIATE_TEST_SUITE_P(Typed, QuantityRules,
                         ::testing::Values(QuantityCase{"Less", "3", nullptr, "3", "750"},
                                           QuantityCase{"Fraction", "2.5", nullptr, "2.5", "625"},
                                           QuantityCase{"Whole", "4", nullptr, "4", "1000"},
                                           QuantityCase{"Higher", "5", nullptr, "4", "1000"},
                                           QuantityCase{"Zero", "0", "You cannot post a zero quantity.", "4", "1000"},
                                           QuantityCase{"Negative", "-1", "You cannot post a negative quantity.", "4", "1000"},
                                           QuantityCase{"Empty", "", "You cannot post a zero quantity.", "4", "1000"},
                                           QuantityCase{"NotANumber", "abc", "The quantity must be a number.", "4", "1000"},
                                           QuantityCase{"Exponent", "1e308", "The quantity must be a number.", "4", "1000"},
                                           QuantityCase{"NumberAndWord", "2 TABS", "The quantity must be a number.", "4", "1000"},
                                           QuantityCase{"Infinity", "inf", "The quantity must be a number.", "4", "1000"}),
                         [](const ::testing::TestParamInfo<QuantityCase>& info) { return std::string(info.param.name); });

// Cancel refuses what leaving the box refuses, before anything is written.
class CancelQuantity : public CancellationForm, public ::testing::WithParamInterface<const char*> {};

TEST_P(CancelQuantity, RefusedBeforeAnythingIsWritten) {
  frmCancel& f = openAdmitted(postAdmitted(line(1, "PH", "10001", "VENTOLIN", "4", "1000.00")));
  const testsupport::Snapshot before(*gConn, kEverything);
  f.txtQuantity->setText(QString::fromLatin1(GetParam()));
  f.txtReason->setText(QStringLiteral("wrong item"));
  const QString typed = QString::fromLatin1(GetParam());
  const QString expected = typed == QLatin1String("5")    ? kHigher
                           : typed == QLatin1String("-2") ? QStringLiteral("You cannot post a negative quantity.")
                           : typed == QLatin1String("abc") || typed == QLatin1String("1e308") || typed == QLatin1String("nan")
                               ? QStringLiteral("The quantity must be a number.")
                               : kZero;
  ui::script().expectMsgBox(expected, kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.txtQuantity->text(), QStringLiteral("4"));
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
}
INSTANTIATE_TEST_SUITE_P(Typed, CancelQuantity, ::testing::Values("0", "-2", "", "abc", "5", "1e308", "nan"));

TEST_F(CancellationForm, AStoredQuantityOfNothingOpensAndIsRefusedAtCancel) {
  const QString requestNum = postExam();
  testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET Quantity = NULL WHERE RequestNum = ") + db::Quote(requestNum));
  frmCancel& f = openAdmitted(requestNum);
  EXPECT_EQ(f.ChargedQuantity, 0);
  const testsupport::Snapshot before(*gConn, kEverything);
  f.txtReason->setText(QStringLiteral("no quantity"));
  ui::script().expectMsgBox(kZero, kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
}

TEST_F(CancellationForm, AClearedPatientOrNoReasonWritesNothing) {
  // ARCE's admission 240111 has been cleared by the department.
  const QString clearedRequest = postExam(QStringLiteral("100245"), QStringLiteral("240111"));
  const QString requestNum = postExam();
  const testsupport::Snapshot before(*gConn, kEverything);
  frmCancel& cleared = open(QStringLiteral("100245"), QStringLiteral("240111"), clearedRequest);
  cleared.txtReason->setText(QStringLiteral("x"));
  ui::script().expectMsgBox(
      QStringLiteral("Patient is already cleared in your department. \nPlease refer to Billing department for further instructions"),
      kMessage, ui::vbOK);
  cleared.cmdRevoke->click();
  EXPECT_TRUE(cleared.IsLoaded());

  frmCancel& f = openAdmitted(requestNum);
  ui::script().expectMsgBox(QStringLiteral("Please Enter Reason for Cancellation."), kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(gIsCancelMode);
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
}

// Nothing was cancelled, so no record says a request was: no audit line, no user-update row.
TEST_F(CancellationForm, AClosedAccountReversesNothingAndWritesNothing) {
  const QString requestNum = postExam(QStringLiteral("100244"), QStringLiteral("240110"));
  const testsupport::Snapshot before(*gConn, kEverything);
  // Admission 240110 has been billed.
  frmCancel& f = open(QStringLiteral("100244"), QStringLiteral("240110"), requestNum);
  f.txtReason->setText(QStringLiteral("late"));
  ui::script().expectMsgBox(QStringLiteral("Patient`s account has already been closed.\nIf you have charges to adjust, pls. notify the "
                                           "billing for further instructions."),
                            kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_TRUE(gIsCancelMode);
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
  EXPECT_EQ(text(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") + db::Quote(requestNum)),
            QStringLiteral("X"));
}

TEST_F(CancellationForm, ATNumberRevokesTheRequestAndReversesNoCharge) {
  const QString requestNum = postExam(QStringLiteral("W1002"), QStringLiteral("T1002"));
  const testsupport::Snapshot before(*gConn, {"SELECT * FROM BILLING..tbBillDailyBill", "SELECT * FROM INVENTORY..tbInvStockCard"});
  frmCancel& f = open(QStringLiteral("W1002"), QStringLiteral("T1002"), requestNum);
  f.txtReason->setText(QStringLiteral("x"));
  ui::script().expectMsgBox(QStringLiteral("Data Successfully Revoked."), kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_EQ(text(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") + db::Quote(requestNum)),
            QStringLiteral("R"));
  EXPECT_EQ(testsupport::Snapshot(*gConn, {"SELECT * FROM BILLING..tbBillDailyBill", "SELECT * FROM INVENTORY..tbInvStockCard"})
                .DifferencesFrom(before),
            QStringList());
}

// A failure at any write leaves the database as after the posting and the form open.
struct FailureCase {
  const char *database, *procedure;
  bool walkIn;
};
class FailingWrite : public CancellationForm, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingWrite, RollsEverythingBack) {
  const FailureCase& c = GetParam();
  const QString requestNum = c.walkIn ? postExam(QStringLiteral("W1002"), QStringLiteral("W1002")) : postExam();
  const testsupport::Snapshot before(*gConn, kEverything);
  db::ProcedureOverride failing(QString::fromLatin1(c.database), QString::fromLatin1(c.procedure),
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError(QStringLiteral("disk full")); });
  frmCancel& f = c.walkIn ? open(QStringLiteral("W1002"), QStringLiteral("W1002"), requestNum) : openAdmitted(requestNum);
  f.txtReason->setText(QStringLiteral("x"));
  ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Revoked!disk full"), QStringLiteral("Warning"), ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(gIsCancelMode);
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Writes, FailingWrite,
                         ::testing::Values(FailureCase{"CLINICAL_AREA", "sp_pulmochecknursecommunicationfile", false},
                                           FailureCase{"CLINICAL_AREA", "sp_pulmochecknurselogbook", false},
                                           FailureCase{"CLINICAL_AREA", "sp_pulmoaddbill", false},
                                           FailureCase{"Clinical_Area", "spSaveUserLogs", false},
                                           FailureCase{"BUILD_FILE", "spBuild_LogUserUpdate", false},
                                           FailureCase{"BILLING", "spGlobal_CashUpdate", true}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.procedure); });

TEST_F(CancellationForm, TwoWorkstationsRevokingOneRequestMakeOneReversal) {
  const QString requestNum = postExam();
  const QStringList bills = {"SELECT count(*) FROM BILLING..tbBillDailyBill", "SELECT count(*) FROM Clinical_Area..tbUserLogs"};
  const testsupport::Snapshot before(*gConn, bills);
  frmCancel& f = openAdmitted(requestNum);
  f.txtReason->setText(QStringLiteral("twice"));
  // The other workstation, whose list showed the same request, revokes it first.
  db::ConnectionPtr mine = gConn;
  gConn = openSecondConnection();
  posting::ChargedRequest r;
  r.requestNum = requestNum, r.hospNum = f.txtHospNum->text(), r.idNum = r.shownIdNum = f.txtIdNum->text(), r.room = f.txtRoom->text();
  r.slip = f.txtCslip->text(), r.itemId = f.ItemID, r.nurseRequestNum = f.NurseRequestNum, r.revenueId = f.RevenueID;
  r.chargeRevenueId = f.ChargeRevenueID, r.itemType = f.ItemType, r.chargedQuantity = f.ChargedQuantity, r.amount = f.ChargedAmount;
  ui::script().expectMsgBox(QStringLiteral("Data Successfully Revoked."), kMessage, ui::vbOK);
  EXPECT_EQ(posting::Revoke(r, QStringLiteral("1"), QStringLiteral("first")), posting::Revocation::Revoked);
  gConn = mine;

  ui::script().expectMsgBox(QStringLiteral("No data found."), kMessage, ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  // One reversal bill row and one audit row, the other workstation's.
  EXPECT_EQ(testsupport::Snapshot(*gConn, bills).DifferencesFrom(before).size(), 4);
  EXPECT_EQ(rows(QStringLiteral("SELECT RequestStatus, ReasonCancellation FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") +
                 db::Quote(requestNum)),
            QStringList{QStringLiteral("R|first")});
}

// A reason holding a NUL would be cut at it on the server: the revoke is refused on both engines,
// the message names the box, and nothing is written.
TEST_F(CancellationForm, AReasonHoldingANulIsRefusedNamingItsBox) {
  const QString requestNum = postExam();
  frmCancel& f = openAdmitted(requestNum);
  f.Show();  // the box is named as the window on screen shows it
  const testsupport::Snapshot before(*gConn, kEverything);
  f.txtReason->setText(QStringLiteral("double") + QChar(0) + QStringLiteral("entry"));
  ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Revoked!") + db::UnstorableTextError::Text(QStringLiteral("Reason for Cancellation")),
                            QStringLiteral("Warning"), ui::vbOK);
  f.cmdRevoke->click();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, kEverything).DifferencesFrom(before), QStringList());
  EXPECT_EQ(gConn->TransactionLevel(), 0);
}

}  // namespace
