// Settings the workstation role carries of its own (anyone holding its password can ALTER ROLE
// ... SET): the program's sessions are as they would be without them, a workstation signs in,
// saves and reads the server's time as before, and the set-up command names them and how to clear
// them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTextStream>
#include <memory>

#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "components/current_user.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/pg_engine.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;
using pgtest::ScratchDatabase;

// What a holder of the workstation password might set, each of which stopped or skewed the
// department: no sign-in (the "tsql" collation not found), server times 14 hours off, dates read
// as texts, numbers cut short, saves refused, statements cut off, a session ended at an error, every
// start refused by the sign-in log's row security.
const char* const kRoleSettings[] = {
    "search_path = pg_catalog",
    "\"TimeZone\" = 'Pacific/Kiritimati'",
    "DateStyle = 'SQL, DMY'",
    "IntervalStyle = 'sql_standard'",
    "extra_float_digits = -15",
    "default_transaction_read_only = on",
    "transform_null_equals = on",
    "statement_timeout = '20s'",
    "idle_session_timeout = '20s'",
    "exit_on_error = on",
    "row_security = off",
};

// The settings of a program's session on the server.
QString sessionSettings(db::Connection& conn) {
  PGconn* pg = db::ServerHandle(conn.engine());
  PGresult* r = PQexec(pg, "SELECT string_agg(name || '=' || setting, E'\\n' ORDER BY name) FROM pg_settings WHERE name IN ("
                           "'search_path', 'TimeZone', 'DateStyle', 'IntervalStyle', 'extra_float_digits', "
                           "'default_transaction_read_only', 'transform_null_equals', 'statement_timeout', 'idle_session_timeout', "
                           "'exit_on_error', 'synchronous_commit', 'jit', 'row_security')");
  const QString text = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString::fromUtf8(PQerrorMessage(pg));
  PQclear(r);
  return text;
}

class RoleSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    scratch_ = std::make_unique<ScratchDatabase>(QStringLiteral("kavdell_rolesettings_"), ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_TRUE(hospital_db::InitServer(scratch_->uri, true, outStream, errStream)) << err.toStdString();
    ASSERT_EQ(pgtest::AllowTestClock(scratch_->uri), QString());
    owner_ = std::make_unique<PgConnection>(scratch_->uri);
    ASSERT_TRUE(owner_->ok()) << owner_->error().toStdString();
    role_ = std::make_unique<PgConnection>(pgtest::WorkstationUri(scratch_->uri));
    ASSERT_TRUE(role_->ok()) << role_->error().toStdString();
  }
  // Set by the role itself, as a holder of its password can; only in this test's database: the
  // role is the whole test cluster's.
  void TearDown() override {
    if (role_) role_->run(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 RESET ALL").arg(QLatin1String(hospital_db::kWorkstationRole), scratch_->name));
  }
  void setOnRole(const QString& setting) {
    const pgtest::Outcome set =
        role_->run(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET %3").arg(QLatin1String(hospital_db::kWorkstationRole), scratch_->name, setting));
    ASSERT_FALSE(set.error) << setting.toStdString() << ": " << set.text.toStdString();
  }
  QString initServerOutput() {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_TRUE(hospital_db::InitServer(scratch_->uri, false, outStream, errStream)) << err.toStdString();
    return out;
  }

  std::unique_ptr<ScratchDatabase> scratch_;
  std::unique_ptr<PgConnection> owner_, role_;
};

TEST_F(RoleSettings, ChangeNothingOfWhatTheProgramDoes) {
  const QString workstation = pgtest::WorkstationUri(scratch_->uri);
  const QString before = sessionSettings(*db::Connection::Open(workstation));
  EXPECT_FALSE(initServerOutput().contains(QStringLiteral("carries settings")));
  for (const char* setting : kRoleSettings) setOnRole(QString::fromLatin1(setting));

  clsCurrentUser user;
  user.PasswordDeptcode = QStringLiteral("PA");
  ASSERT_EQ(user.SignIn(workstation, QStringLiteral("ADMIN"), QStringLiteral("admin")).toStdString(), "");
  EXPECT_EQ(sessionSettings(*user.sqlconnection()).toStdString(), before.toStdString());
  // the sign-in log, under row security, opened and read as every start does
  user.sqlconnection()->Execute(QStringLiteral("Clinical_Area..SP_KVD_UserLogin '','1001', 'LogIn:', '12/10/2026 7:20:15 AM', ''"));
  EXPECT_EQ(user.sqlconnection()->Execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' "
                                                         "AND LogOutDate IS NULL")).Fields(0).Value().toInt(),
            1);

  // a save stamped with the server's time, read back as the owner (no settings of its own) reads it
  user.sqlconnection()->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) "
                                               "VALUES ('PA', '1001', 'role settings', getdate())"));
  // (against the program's own clock: the tests run it hours ahead in the small hours)
  EXPECT_EQ(owner_->run(QStringLiteral("SELECT abs(extract(epoch FROM transdate - '%1'::timestamp)) < 600 FROM clinical_area.tbuserlogs "
                                       "WHERE remarks = 'role settings'")
                            .arg(db::StorageText(clk::serverNow())))
                .text,
            QStringLiteral("t"));
  // read by the program: a date, and a double to its last digit
  db::Recordset rs = user.sqlconnection()->Execute(
      QStringLiteral("SELECT TransDate, CAST(0.1 AS float) + CAST(0.2 AS float) FROM CLINICAL_AREA..tbUserLogs WHERE Remarks = 'role settings'"));
  const QVariant stamp = rs.Fields(0).Value();
  EXPECT_EQ(stamp.typeId(), QMetaType::QDateTime) << stamp.toString().toStdString();
  EXPECT_EQ(stamp.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
            owner_->run(QStringLiteral("SELECT to_char(transdate, 'YYYY-MM-DD HH24:MI:SS.MS') FROM clinical_area.tbuserlogs WHERE remarks = 'role settings'")).text);
  EXPECT_EQ(rs.Fields(1).Value().toDouble(), 0.1 + 0.2);

  // the set-up command names them, and the statement that clears them
  const QString out = initServerOutput();
  EXPECT_TRUE(out.contains(QStringLiteral("The workstation role kavdell_workstation carries settings of its own in this database: "))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("TimeZone=Pacific/Kiritimati"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("search_path=pg_catalog"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("sudo -u postgres psql -d %1 -c 'SET ROLE kavdell_workstation; ALTER ROLE kavdell_workstation IN "
                                          "DATABASE %1 RESET ALL'")
                               .arg(scratch_->name)))
      << out.toStdString();
}

// Timeouts of a millisecond cut the session off before the program's first statement could set its
// own: the sign-in's statements, or the session idle between the connection and its first one.
TEST_F(RoleSettings, TimeoutsOfAMillisecondStopNoSignIn) {
  const QString workstation = pgtest::WorkstationUri(scratch_->uri);
  const QString before = sessionSettings(*db::Connection::Open(workstation));
  for (const char* setting : {"statement_timeout = 1", "idle_session_timeout = 1", "idle_in_transaction_session_timeout = 1"}) {
    SCOPED_TRACE(setting);
    setOnRole(QString::fromLatin1(setting));
    clsCurrentUser user;
    user.PasswordDeptcode = QStringLiteral("PA");
    ASSERT_EQ(user.SignIn(workstation, QStringLiteral("ADMIN"), QStringLiteral("admin")).toStdString(), "");
    EXPECT_EQ(sessionSettings(*user.sqlconnection()).toStdString(), before.toStdString());
    user.sqlconnection()->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) "
                                                 "VALUES ('PA', '1001', 'short timeouts', getdate())"));
  }
  EXPECT_EQ(owner_->run(QStringLiteral("SELECT count(*) FROM clinical_area.tbuserlogs WHERE remarks = 'short timeouts'")).text, QStringLiteral("3"));
}

}  // namespace
