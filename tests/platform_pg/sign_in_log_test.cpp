// The sign-in log on a department server, with the program signed in on one workstation and a
// session opened elsewhere with the workstation password: the program adds its activity lines and
// closes its row as before, and the other session cannot make that row's lines slow (or rewrite
// them) by what it writes there.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>

#include "core/globals.h"
#include "core/modMain.h"
#include "patients/clsCashPatientSearch.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

class SignInLog : public testsupport::AppTest {
 protected:
  SignInLog() { startOnSetUp = false; }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    AppTest::SetUp();
    ASSERT_TRUE(start());
    desk_ = std::make_unique<PgConnection>(pgtest::WorkstationUri(databasePath()));
    ASSERT_TRUE(desk_->ok()) << desk_->error().toStdString();
  }
  // The signed-in user's open row, as the server holds it.
  QString openRow(const char* column) const {
    return desk_->run(QStringLiteral("SELECT %1 FROM clinical_area.tbkvd_userlogin WHERE employeeid = '%2' AND logoutdate IS NULL")
                          .arg(QLatin1String(column), gEmployeeCode))
        .text;
  }
  // One activity line of the program; how long it took, in milliseconds.
  static qint64 activityLine(const QString& text) {
    QElapsedTimer clock;
    clock.start();
    gLogFile().Update_LogFile(gEmployeeCode, text);
    return clock.elapsed();
  }

  std::unique_ptr<PgConnection> desk_;
};

TEST_F(SignInLog, AnotherSessionCannotSlowOrRewriteTheProgramsActivityLines) {
  activityLine(QStringLiteral("Open Request Entry Form; "));
  const qint64 before = activityLine(QStringLiteral("Click Save; "));
  const QString written = QStringLiteral("Open Request Entry Form; Click Save; ");
  ASSERT_EQ(openRow("remarks"), written);
  const char* attempts[] = {
      "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || repeat('x', 50000000) WHERE employeeid = '%1' AND logoutdate IS NULL",
      "UPDATE clinical_area.tbkvd_userlogin SET remarks = 'Open Form; ' WHERE employeeid = '%1' AND logoutdate IS NULL",
      "INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction, remarks) VALUES (0, '%1', 'LogIn:', repeat('x', 50000000))",
  };
  for (const char* sql : attempts) {
    const pgtest::Outcome tried = desk_->run(QString::fromLatin1(sql).arg(gEmployeeCode));
    EXPECT_TRUE(tried.error) << sql;
  }
  EXPECT_EQ(openRow("remarks"), written);
  // the next line as quick as the ones before (with 50 MB there, it took seconds)
  const qint64 after = activityLine(QStringLiteral("Exit program;"));
  EXPECT_LT(after, 1000 + 3 * before) << "before: " << before << " ms";
  EXPECT_EQ(openRow("remarks"), written + QStringLiteral("Exit program;"));
  // the program closes its row, once; who closed it is recorded
  modMain::Close_LoginRow(gEmployeeCode);
  EXPECT_EQ(openRow("count(*)"), QStringLiteral("0"));
  EXPECT_EQ(PgConnection(pgtest::OwnerUri(databasePath()))
                .run(QStringLiteral("SELECT string_agg(concat_ws(' ', sessionrole, programuser, operation, (SELECT string_agg(k, ',') FROM "
                                    "jsonb_object_keys(changed) k)), '; ') FROM clinical_area.tbkvd_rowchanges "
                                    "WHERE tablename = 'clinical_area.tbkvd_userlogin'"))
                .text,
            QStringLiteral("kavdell_workstation ADMIN UPDATE logoutdate"));
  EXPECT_EQ(desk_->run(QStringLiteral("SELECT remarks FROM clinical_area.tbkvd_userlogin WHERE employeeid = '%1' AND logoutdate IS NOT NULL")
                           .arg(gEmployeeCode))
                .text,
            written + QStringLiteral("Exit program;"));
}

}  // namespace
