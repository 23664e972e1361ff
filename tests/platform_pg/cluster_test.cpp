// The throwaway cluster the suite runs on: one command gives a usable database quickly, and one
// command takes it away again.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>

#include "support/pg_support.h"

namespace {

QProcess* runScript(QProcess& p, const QStringList& args) {
  p.start(QStringLiteral(KAVDELL_SOURCE_DIR "/scripts/pg-cluster.sh"), args);
  p.waitForFinished(120000);
  return &p;
}

TEST(TestCluster, StartsInAboutASecondAndGoesAwayWhenStopped) {
  if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
  QTemporaryDir parent;
  ASSERT_TRUE(parent.isValid());
  // the cluster's owner (postgres, when the tests run as root) must reach the folder
  QFile::setPermissions(parent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ExeGroup | QFileDevice::ExeOther);
  const QString dir = parent.filePath(QStringLiteral("cluster"));

  QElapsedTimer clock;
  clock.start();
  QProcess start;
  runScript(start, {QStringLiteral("start"), dir});
  const qint64 ms = clock.elapsed();
  ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
  const QString uri = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
  ASSERT_TRUE(uri.startsWith(QStringLiteral("postgresql:///"))) << uri.toStdString();
  ASSERT_TRUE(uri.contains(QStringLiteral("host=") + dir)) << uri.toStdString();
  std::cout << "[ cluster  ] started in " << ms << " ms" << std::endl;
  // A second on an idle machine; a loaded build machine gets room.
  EXPECT_LT(ms, 30000);

  {
    pgtest::PgConnection conn(uri);
    ASSERT_TRUE(conn.ok()) << conn.error().toStdString();
    EXPECT_EQ(conn.run(QStringLiteral("SELECT current_user")).text, QStringLiteral("kavdell"));
    EXPECT_EQ(conn.run(QStringLiteral("SHOW fsync")).text, QStringLiteral("off"));
    EXPECT_EQ(conn.run(QStringLiteral("SHOW listen_addresses")).text, QString());
    EXPECT_FALSE(conn.run(QStringLiteral("CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)")).error);
    EXPECT_EQ(conn.run(QStringLiteral("SELECT 'Abc' = 'aBC' COLLATE ci")).text, QStringLiteral("t"));
  }

  QProcess stop;
  runScript(stop, {QStringLiteral("stop"), dir});
  EXPECT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
  EXPECT_FALSE(QDir(dir).exists());
  pgtest::PgConnection gone(uri);
  EXPECT_FALSE(gone.ok());
}

}  // namespace
