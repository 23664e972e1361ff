// The activity log, the audit trail and the user-update log on a started demo program.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/user_update_log.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/clock.h"
#include "platform/db/quote.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

// Two kinds of login row meet in these tests: the one the started program holds open for employee
// 1001, found with openSequence, and rows 500 and 501, which a test adds for another employee.
// Remarks are read back by sequence number, so a test can check the row that should change and one
// that should not.
class ActivityLog : public testsupport::AppTest {
 protected:
  // A login row of its own, for an employee not signed in. Added as the database's owner: a
  // department server numbers a workstation's rows itself, whatever number it sends.
  void addLoginRow(int sequence, const QString& employee, const QVariant& remarks, bool open) {
    // The sequence is filled in first and the three texts then go in with one arg call, which does
    // not search inserted text for further markers. Remarks holding "10%2" therefore reach the
    // table unchanged. A null QVariant is stored as NULL, not as empty text, and `open` leaves
    // LogOutDate NULL.
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, Remarks, LogOutDate) "
                                  "VALUES (%1, %2, 'LogIn:', %3, %4)")
                       .arg(sequence)
                       .arg(db::Quote(employee), remarks.isNull() ? QStringLiteral("NULL") : db::Quote(remarks.toString()),
                            open ? QStringLiteral("NULL") : QStringLiteral("getdate()")));
  }
  QVariant remarksOf(int sequence) {
    return scalar(QStringLiteral("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE logsequence = %1").arg(sequence));
  }
  int openSequence() {
    return scalar("SELECT logsequence FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' AND LogOutDate IS NULL").toInt();
  }
};

TEST_F(ActivityLog, TwoCallsJoinTheTextsWithNothingBetween) {
  // Starting the program may already have logged something in this row, so the expected text is
  // built on what was there before.
  const QString before = remarksOf(openSequence()).toString();
  gLogFile().Update_LogFile(gEmployeeCode, "Open Request Entry Form; ");
  gLogFile().Update_LogFile(gEmployeeCode, "Click Save; ");
  EXPECT_EQ(remarksOf(openSequence()).toString(), before + "Open Request Entry Form; Click Save; ");
}

TEST_F(ActivityLog, NullRemarksBecomeExactlyTheText) {
  // In SQL, NULL joined to a text gives NULL, so appending without regard to that would lose the
  // entry.
  addLoginRow(500, "1002", QVariant(), true);
  gLogFile().Update_LogFile("1002", "Open Result Entry Form; ");
  EXPECT_EQ(remarksOf(500).toString(), "Open Result Entry Form; ");
}

TEST_F(ActivityLog, NoOpenRowChangesNothing) {
  // The row has a LogOutDate and so counts as closed. The text must neither be added to it nor
  // land in the open row of the signed-in user.
  addLoginRow(500, "1003", "Exit program;", false);
  const QString admin = remarksOf(openSequence()).toString();
  gLogFile().Update_LogFile("1003", "Click Save; ");
  EXPECT_EQ(remarksOf(500).toString(), "Exit program;");
  EXPECT_EQ(remarksOf(openSequence()).toString(), admin);
}

TEST_F(ActivityLog, OnlyTheNewestOfTwoOpenRowsIsReadAndRewritten) {
  // The older row comes first in the table, as a query in table order would return it.
  addLoginRow(500, "1002", "Old run; ", true);
  // Both rows are open, and 501 is the later one by number as well as by insertion.
  addLoginRow(501, "1002", "New run; ", true);
  gLogFile().Update_LogFile("1002", "Click Save; ");
  EXPECT_EQ(remarksOf(501).toString(), "New run; Click Save; ");
  EXPECT_EQ(remarksOf(500).toString(), "Old run; ");
}

TEST_F(ActivityLog, ApostrophesInTextsAndInRemarksReadBackSurvive) {
  addLoginRow(500, "1002", "Open D'ANGELO's chart; ", true);
  gLogFile().Update_LogFile("1002", "Click Save for O'BRIEN; ");
  gLogFile().Update_LogFile("1002", "x' ; DELETE FROM Clinical_Area..tbKVD_UserLogin; --");
  EXPECT_EQ(remarksOf(500).toString(), "Open D'ANGELO's chart; Click Save for O'BRIEN; x' ; DELETE FROM Clinical_Area..tbKVD_UserLogin; --");
  // At least the signed-in user's row and row 500 must remain; had the DELETE inside the text been
  // run, the count would be 0.
  EXPECT_GE(scalar("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin").toInt(), 2);
}

// "%1" and "%2" are also QString::arg markers. Filling in the old remarks and the new text one
// after the other could put one inside the other.
TEST_F(ActivityLog, PercentSignsInTheTextsAreKeptAsTyped) {
  addLoginRow(500, "1002", "Mark-up 10%2; ", true);
  gLogFile().Update_LogFile("1002", "Discount 5%1; ");
  EXPECT_EQ(remarksOf(500).toString(), "Mark-up 10%2; Discount 5%1; ");
}

class AuditTrail : public testsupport::AppTest {};

TEST_F(AuditTrail, WritesDepartmentUserAndTextInThatOrder) {
  // With the server's clock set, TransDate can be compared to the second.
  clk::setServerNow(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 0)));
  gGlobal().SaveAuditTrail_UserLogFile("PA", "1002", "Save Charges for Patient: D'ANGELO, JOSE (C12PA); ");
  db::Recordset rs = gConn->Execute("SELECT DeptID, EmployeeCode, Remarks, TransDate FROM Clinical_Area..tbUserLogs");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs["DeptID"].Text(), "PA");
  EXPECT_EQ(rs["EmployeeCode"].Text(), "1002");
  EXPECT_EQ(rs["Remarks"].Text(), "Save Charges for Patient: D'ANGELO, JOSE (C12PA); ");
  EXPECT_EQ(rs["TransDate"].Value().toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 15, 0)));
}

TEST_F(AuditTrail, UserUpdateLogKeepsUserDepartmentAndAction) {
  LogUserUpdate(*gConn, "1001", "User Rights", "SAVE/EDIT USER RIGHTS; EmployeeCode:O'NEIL");
  db::Recordset rs = gConn->Execute("SELECT UserID, DeptCode, Action, TransDate FROM BUILD_FILE..tbBuild_UserUpdateLog");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs["UserID"].Text(), "1001");
  EXPECT_EQ(rs["DeptCode"].Text(), "User Rights");
  EXPECT_EQ(rs["Action"].Text(), "SAVE/EDIT USER RIGHTS; EmployeeCode:O'NEIL");
  // This test does not set the clock, so the date is checked only for being filled in.
  EXPECT_FALSE(rs["TransDate"].IsNull());
}

}  // namespace
