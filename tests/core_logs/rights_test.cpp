// The rights check against the rights the user-rights editor saves (|1|3|12 per employee).
#include <gtest/gtest.h>

#include "core/clsCheckAccess.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace {

class RightsCheck : public testsupport::AppTest {
 protected:
  void saveRights(const QString& employee, const QString& rights) {
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = " + db::Quote(employee));
    gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoUserRights (EmployeeID, EmployeeRights) VALUES (" + db::Quote(employee) + ", " +
                   db::Quote(rights) + ")");
  }
  clsCheckAccess access;
};

TEST_F(RightsCheck, DemoUsersHoldTheirRights) {
  for (int right = 1; right <= 20; ++right)
    EXPECT_TRUE(access.WithRights("1001", QString::number(right))) << "admin, right " << right;

  struct Case { const char* employee; const char* right; bool held; };
  const Case cases[] = {
      {"1002", "3", true},  {"1002", "6", true},   {"1002", "1", false},  {"1002", "13", false},
      {"1002", " 7 ", true},  // the number is trimmed
      {"1003", "10", true}, {"1003", "1", false},  {"1003", "0", false},
      {"9999", "1", false},   // no saved rights at all
      {" 1001", "1", false},  // the employee code is used as passed
  };
  for (const Case& c : cases)
    EXPECT_EQ(access.WithRights(c.employee, c.right), c.held) << c.employee << " right '" << c.right << "'";
}

TEST_F(RightsCheck, FollowsTheSavedRightsAtEachCall) {
  EXPECT_TRUE(access.WithRights("1002", "3"));
  saveRights("1002", "|12|1");
  EXPECT_FALSE(access.WithRights("1002", "3"));
  EXPECT_TRUE(access.WithRights("1002", "12"));
  EXPECT_TRUE(access.WithRights("1002", "1"));
  EXPECT_FALSE(access.WithRights("1002", "2"));  // "1" and "12" are no prefix of "2"
  saveRights("1002", "");
  EXPECT_FALSE(access.WithRights("1002", "12"));
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE EmployeeID = '1002'").toInt(), 0);
}

// Opening a window checks a right: that writes nothing and so never waits for, or takes, the save
// lock, here held by another workstation in the middle of a save. Only rights saved since the last
// check are expanded again, as a save of their own.
TEST_F(RightsCheck, ACheckOfUnchangedRightsTakesNoSaveLock) {
  EXPECT_TRUE(access.WithRights("1002", "3"));
  saveRights("1003", "|10|11");
  db::ConnectionPtr other = openSecondConnection();
  other->BeginTrans();
  {
    db::NoWaiting noWaiting(*gConn);
    EXPECT_TRUE(access.WithRights("1002", "3"));
    EXPECT_FALSE(access.WithRights("1002", "1"));
    EXPECT_FALSE(access.WithRights("9999", "1"));  // nothing saved, nothing to expand
    EXPECT_THROW(access.WithRights("1003", "11"), db::BusyError) << "rights saved since need their rows";
  }
  other->RollbackTrans();
  EXPECT_TRUE(access.WithRights("1003", "11"));
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoDumpUserRights WHERE EmployeeID = '1003'").toInt(), 2);
}

TEST_F(RightsCheck, ThePieceBeforeTheFirstBarIsNoRight) {
  saveRights("1002", "5|6");
  EXPECT_FALSE(access.WithRights("1002", "5"));
  EXPECT_TRUE(access.WithRights("1002", "6"));
}

TEST_F(RightsCheck, AnInjectedEmployeeCodeIsJustAnUnknownEmployee) {
  EXPECT_FALSE(access.WithRights("X' OR '1'='1", "1"));
  EXPECT_FALSE(access.WithRights("1002", "1' OR '1'='1"));
  saveRights("O'NEIL", "|4");
  EXPECT_TRUE(access.WithRights("O'NEIL", "4"));
  // the dump rows of other employees are left alone
  EXPECT_TRUE(access.WithRights("1001", "20"));
}

}  // namespace
