// The department's slip counter and the charge-slip work table, with two workstations on one
// database.
#include <QLabel>

#include "core/modStoredProcs.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "lookups_fixture.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/form.h"

namespace {

using testsupport::LookupsTest;

// Works on the counter row directly, so that a test can start from a known number and see what is
// stored after a call.
class ChargeSlipTest : public LookupsTest {
 protected:
  // There is no WHERE because the counter table is treated as holding a single row.
  void setCounter(int value) { exec(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = %1").arg(value)); }
  int counter() const { return scalar("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").toInt(); }
  // The quantity is 1, so the routine price and the amount are the same figure. Tests change only
  // the fields they are about.
  static hospital_db::ChargeSlipLine line(const char* code, double amount) {
    hospital_db::ChargeSlipLine l;
    l.code = code;
    l.description = "ARTERIAL BLOOD GAS (ABG)";
    l.quantity = 1;
    l.routinePrice = amount;
    l.amount = amount;
    l.processedBy = "1001";
    return l;
  }
};

// The number handed out is the one stored before the call: with 1221 stored, the slip is C1221R
// and 1222 is left for the next caller.
TEST_F(ChargeSlipTest, CounterHandsOutTheNumberReadAndAdvances) {
  setCounter(1221);
  EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), "C1221R");
  EXPECT_EQ(counter(), 1222);
  EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), "C1222R");
  EXPECT_EQ(counter(), 1223);
}

// The call must join the open transaction instead of committing on its own. Otherwise the counter
// would stay at 301 after the rollback.
TEST_F(ChargeSlipTest, CounterInsideTheCallersTransaction) {
  setCounter(300);
  gConn->BeginTrans();
  EXPECT_EQ(modStoredProcs::Get_NextChargeSlip(), "C300R");
  gConn->RollbackTrans();  // the save failed: its number goes back with it
  EXPECT_EQ(counter(), 300);
}

// The failure must also leave no transaction open on the shared connection, hence the check of the
// level after the throw.
TEST_F(ChargeSlipTest, CounterWithoutItsRowFails) {
  exec("DELETE FROM CLINICAL_AREA..tbPulmoSlip");
  EXPECT_THROW(modStoredProcs::Get_NextChargeSlip(), db::DbError);
  EXPECT_EQ(gConn->TransactionLevel(), 0);
}

TEST_F(ChargeSlipTest, TwoWorkstationsNeverGetOneNumber) {
  setCounter(1221);
  auto other = openSecondConnection();
  QStringList numbers;
  // The two connections take turns, so three rounds use up 1221 to 1226 and leave the counter at
  // 1227.
  for (int i = 0; i < 3; ++i) {
    numbers << modStoredProcs::Next_ChargeSlip(*gConn) << modStoredProcs::Next_ChargeSlip(*other);
  }
  EXPECT_EQ(numbers, QStringList({"C1221R", "C1222R", "C1223R", "C1224R", "C1225R", "C1226R"}));

  // While the other workstation is between reading and advancing, this one cannot read the
  // counter: it waits (here: gives up quickly) instead of taking the same number.
  gConn->setBusyTimeout(50);
  // The read happens inside a transaction, which keeps the counter held until the commit below.
  other->BeginTrans();
  db::Recordset held = other->Execute("SELECT chargeslip FROM CLINICAL_AREA..tbPulmoSlip");
  EXPECT_EQ(held["ChargeSlip"].Value().toInt(), 1227);
  EXPECT_THROW(modStoredProcs::Next_ChargeSlip(*gConn), db::DbError);
  // Finishes by hand what a slip call does: 1227 is taken and 1228 stored.
  held["ChargeSlip"] = 1228;
  held.Update();
  other->CommitTrans();
  // Once the commit has released the counter, the connection that failed before succeeds and gets
  // 1228, not the 1227 it was refused.
  EXPECT_EQ(modStoredProcs::Next_ChargeSlip(*gConn), "C1228R");
  EXPECT_EQ(counter(), 1229);
}

// The label is looked up by object name, and one is added if the window has none. Showing the
// number only displays the bare counter, without the C and R of a slip number.
TEST_F(ChargeSlipTest, CounterShownInTheMainWindowsHiddenLabel) {
  frmMainMenu& main = ui::form<frmMainMenu>();
  auto* label = main.findChild<QLabel*>("lblChargeslip");
  if (!label) {
    label = new QLabel(&main);
    label->setObjectName("lblChargeslip");
  }
  setCounter(5000);
  modStoredProcs::Show_NextChargeSlip();
  EXPECT_EQ(label->text(), "5000");
  exec("DELETE FROM CLINICAL_AREA..tbPulmoSlip");
  modStoredProcs::Show_NextChargeSlip();
  EXPECT_EQ(label->text(), "5000");  // no row: the caption stays
}

// Lines of both workstations share one table and are told apart by the ID set on each connection,
// so that ID must be set before lines are added or cleared.
TEST_F(ChargeSlipTest, ClearingRemovesOnlyThisWorkstationsLines) {
  auto other = openSecondConnection();
  hospital_db::SetWorkstationID(*gConn, "PULMO-WS1");
  hospital_db::SetWorkstationID(*other, "PULMO-WS2");
  EXPECT_EQ(scalar("SELECT Clinical_Area.dbo.fn_WorkstationID()").toString(), "PULMO-WS1");

  modStoredProcs::Clear_ChargeSlipTable();  // an empty table is no error
  hospital_db::AddChargeSlipLine(*gConn, line("1001", 1560));
  hospital_db::AddChargeSlipLine(*gConn, line("1009", 325));
  hospital_db::AddChargeSlipLine(*other, line("1004", 2610));

  // Each workstation's slip shows its own lines.
  const QString slip = "SELECT Code FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID() ORDER BY LineID";
  // Rows come in LineID order, which is the order they were added in.
  db::Recordset mine = gConn->Execute(slip);
  ASSERT_EQ(mine.RecordCount(), 2);
  EXPECT_EQ(mine.Cell(0, 0).toString(), "1001");
  EXPECT_EQ(mine.Cell(1, 0).toString(), "1009");
  EXPECT_EQ(other->Execute(slip).RecordCount(), 1);

  modStoredProcs::Clear_ChargeSlipTable();
  EXPECT_EQ(gConn->Execute(slip).RecordCount(), 0);
  // Read through the other connection, because the query filters on the ID of the connection that
  // runs it.
  db::Recordset theirs = other->Execute(slip);
  ASSERT_EQ(theirs.RecordCount(), 1);
  EXPECT_EQ(theirs.Cell(0, 0).toString(), "1004");
}

// Apostrophes in both free-text fields must come back single, neither ending the SQL text early
// nor being stored doubled.
TEST_F(ChargeSlipTest, WorkTableLinesKeepApostrophes) {
  hospital_db::ChargeSlipLine l = line("1012", 350);
  l.description = "POSTURAL DRAINAGE (PATIENT'S BEDSIDE)";
  l.remarks = "D'ANGELO";
  hospital_db::AddChargeSlipLine(*gConn, l);
  db::Recordset rs = gConn->Execute("SELECT * FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Code = '1012'");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs["Description"].Text(), "POSTURAL DRAINAGE (PATIENT'S BEDSIDE)");
  EXPECT_EQ(rs["Remarks"].Text(), "D'ANGELO");
  EXPECT_DOUBLE_EQ(rs["Amount"].Value().toDouble(), 350);
}

}  // namespace
