// A workstation signed in on a department server is told the cause of a refusal: a right the
// program's role lacks (which right, which role), and a server brought to another schema version
// while the workstation was cut off from it (found when it connects again, before its next save).
#include <gtest/gtest.h>

#include <memory>

#include "hospital_db/schema_version.h"
#include "hospital_db/server_access.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/server_address.h"
#include "support/pg_support.h"

namespace {

class ServerMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!pgtest::TestUri()) return;
    scratch_ =
        std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_messages_"), pgtest::ScratchDatabase::Contents::SetUpWithDemo);
    setupError_ = scratch_->error;
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
  }
  static void run(const QString& sql) {
    pgtest::PgConnection admin(scratch_->uri);
    ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
    const pgtest::Outcome r = admin.run(sql);
    ASSERT_FALSE(r.error) << r.text.toStdString();
  }
  static QString role() {
    pgtest::PgConnection admin(scratch_->uri);
    return admin.run(QStringLiteral("SELECT current_user")).text;
  }
  // Every other session of the program's role on the database ends, as when the server restarts.
  static void loseTheServer() { ASSERT_EQ(pgtest::EndOtherSessions(scratch_->uri), QString()); }
  static QString signInRefusal() {
    clsCurrentUser user;
    user.PasswordDeptcode = QStringLiteral("PA");
    try {
      const QString refusal = user.SignIn(scratch_->uri, QStringLiteral("ADMIN"), QStringLiteral("admin"));
      return refusal.isEmpty() ? QStringLiteral("(signed in)") : refusal;
    } catch (const db::DbError& e) {
      return e.message;
    }
  }

  static inline std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  static inline QString setupError_;
};

// The role may not use the program's schema, or read its version table: the message names the
// right and the role, not a database that "has not been set up".
TEST_F(ServerMessages, AMissingRightNamesTheRightAndTheRole) {
  struct Case {
    const char* revoke;
    const char* grant;
    const char* denied;
  } cases[] = {
      {"REVOKE USAGE ON SCHEMA clinical_area FROM CURRENT_USER", "GRANT USAGE ON SCHEMA clinical_area TO CURRENT_USER",
       "permission denied for schema clinical_area"},
      {"REVOKE SELECT ON clinical_area.tbkvd_schemaversion FROM CURRENT_USER",
       "GRANT SELECT ON clinical_area.tbkvd_schemaversion TO CURRENT_USER", "permission denied for table tbkvd_schemaversion"},
  };
  // the test cluster's owner is a member of the workstation role (to end its sessions): the right
  // goes from both, or the owner would keep it through the workstation's
  const QString both = QStringLiteral(" CURRENT_USER, ") + QLatin1String(hospital_db::kWorkstationRole);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revoke);
    run(QString::fromLatin1(c.revoke).replace(QLatin1String(" CURRENT_USER"), both));
    const QString refusal = signInRefusal();
    run(QString::fromLatin1(c.grant).replace(QLatin1String(" CURRENT_USER"), both));
    EXPECT_EQ(refusal, db::MissingPermissionText(role(), QString::fromLatin1(c.denied)));
  }
  EXPECT_EQ(signInRefusal(), QStringLiteral("(signed in)"));
}

// A workstation signed in before the server was brought to another version, and cut off from it
// meanwhile, saves no more: its next save, on the new connection, is refused with the reason and
// the command that brings the server up, and so is every save after it.
TEST_F(ServerMessages, TheSchemaVersionIsCheckedAgainWhenAWorkstationConnectsAgain) {
  clsCurrentUser user;
  user.PasswordDeptcode = QStringLiteral("PA");
  ASSERT_EQ(user.SignIn(scratch_->uri, QStringLiteral("ADMIN"), QStringLiteral("admin")), QString());
  db::Connection& conn = *user.sqlconnection();
  const auto save = [&] {
    conn.BeginTrans();
    conn.Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (7)"));
    conn.CommitTrans();
  };
  ASSERT_NO_THROW(save());
  run(QStringLiteral("UPDATE clinical_area.tbkvd_schemaversion SET schemaversion = %1").arg(hospital_db::kSchemaVersion - 1));
  // connected all along: nothing to check
  ASSERT_NO_THROW(save());
  loseTheServer();
  const QString expected = hospital_db::SchemaVersionRefusal(*db::Connection::Open(scratch_->uri), scratch_->uri);
  EXPECT_TRUE(expected.contains(QStringLiteral("kavdell --init-server ") + scratch_->uri)) << expected.toStdString();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      save();
      ADD_FAILURE() << "saved on a server of another version";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, expected);
    }
    EXPECT_EQ(conn.TransactionLevel(), 0);
  }
  run(QStringLiteral("UPDATE clinical_area.tbkvd_schemaversion SET schemaversion = %1").arg(hospital_db::kSchemaVersion));
  run(QStringLiteral("DELETE FROM clinical_area.tbkvd_userloginnum"));
}

}  // namespace
