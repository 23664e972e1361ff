// What one holder of the workstation password cannot do to the others any more: use up the sign-in
// numbers with a row of its own, or fill the server's connections so that the database's owner and
// the administrator are locked out.
#include <gtest/gtest.h>

#include <QTextStream>
#include <memory>

#include "core/globals.h"
#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

class ForgedSignInRow : public testsupport::AppTest {
 protected:
  ForgedSignInRow() { startOnSetUp = false; }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    AppTest::SetUp();
  }
};

// The row psql added with the largest number (and one at the largest number from before the
// server numbered the rows itself): every start goes on, numbered below them.
TEST_F(ForgedSignInRow, StopsNoStart) {
  PgConnection psql(databasePath());
  ASSERT_TRUE(psql.ok()) << psql.error().toStdString();
  const pgtest::Outcome forged = psql.run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) "
                                                         "VALUES (2147483647, '9999', 'x') RETURNING logsequence"));
  ASSERT_FALSE(forged.error) << forged.text.toStdString();
  EXPECT_NE(forged.text, QStringLiteral("2147483647"));
  PgConnection owner(pgtest::OwnerUri(databasePath()));
  ASSERT_FALSE(owner.run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) "
                                        "VALUES (2147483647, '9998', 'x')"))
                   .error);
  for (int start = 1; start <= 2; ++start) {
    ASSERT_TRUE(start == 1 ? this->start() : restart());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' AND logsequence < 2147483647"))
                  .toInt(),
              start);
  }
  EXPECT_EQ(owner.run(QStringLiteral("SELECT count(*) = count(DISTINCT logsequence) FROM clinical_area.tbkvd_userlogin")).text, QStringLiteral("t"));
}

class ConnectionLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_connlimit_"), pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
  }
  QString initServer(const QString& uri) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_TRUE(hospital_db::InitServer(uri, false, outStream, errStream)) << err.toStdString();
    return out;
  }
  std::unique_ptr<pgtest::ScratchDatabase> scratch_;
};

// The workstation role may hold what the server lets roles that are no superuser hold, less five
// for the owner and the administrator. The owner cannot set that on another role: it names the
// administrator's line; a superuser's set-up sets it.
TEST_F(ConnectionLimit, TheSetUpKeepsRoomForTheOwnerAndTheAdministrator) {
  PgConnection owner(scratch_->uri);
  const QString server = owner.run(QStringLiteral("SELECT current_setting('max_connections')")).text;
  const QString limit = owner.run(QStringLiteral("SELECT current_setting('max_connections')::int - "
                                                 "current_setting('superuser_reserved_connections')::int - 5"))
                            .text;
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  ASSERT_EQ(owner.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role)).text, QStringLiteral("-1"));
  const QString out = initServer(scratch_->uri);
  EXPECT_TRUE(out.contains(QStringLiteral("The workstation role %1 may hold every one of the server's %2 connections: workstations left "
                                          "open, or sessions opened with its password, can leave none to the database's owner and the "
                                          "server's administrator. Only the administrator can limit it: sudo -u postgres psql -c "
                                          "'ALTER ROLE %1 CONNECTION LIMIT %3'\n")
                              .arg(role, server, limit)))
      << out.toStdString();
  EXPECT_EQ(owner.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role)).text, QStringLiteral("-1"));

  const QString superUri = pgtest::SuperuserUri(scratch_->uri);
  PgConnection super(superUri);
  ASSERT_TRUE(super.ok()) << super.error().toStdString();
  const QString set = initServer(superUri);
  const pgtest::Outcome limited = super.run(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(role));
  // the role is the whole cluster's: as it was for the other tests
  super.run(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT -1").arg(role));
  EXPECT_EQ(limited.text, limit);
  EXPECT_TRUE(set.contains(QStringLiteral("The workstation role %1 may hold at most %2 of the server's %3 connections: the others are kept "
                                          "for the database's owner and the server's administrator.\n")
                              .arg(role, limit, server)))
      << set.toStdString();
}

}  // namespace
