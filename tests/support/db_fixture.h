#pragma once
// A fresh hospital database per test: every registered table, no demo rows (a test adds the few
// rows it needs), in a temporary folder that goes with the fixture, or on the test cluster when
// the run is on a server (test_database.h).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "support/test_database.h"

// A value as a failure shows it: its type and text, not its bytes.
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isNull() ? "NULL" : QString::fromLatin1(v.typeName()).toStdString() + " " + v.toString().toStdString());
}

namespace testsupport {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    database_ = std::make_unique<TestDatabase>(dir_.filePath(QStringLiteral("hospital.db")));
    conn = database_->open();
  }
  void TearDown() override {
    conn.reset();
    database_.reset();
    clk::resetClocks();
  }

  // A table's name in statements written for the engine itself (ExecEngine).
  static QString engineTable(const QString& database, const QString& table) {
    const QString name = db::EngineName(database, table);
    return OnServer() ? db::ServerTableName(name) : QLatin1Char('"') + name + QLatin1Char('"');
  }
  // The database's file, or its server URI.
  QString path() const { return database_->dataSource(); }
  // A second workstation on the same database.
  db::ConnectionPtr secondConnection() const { return database_->open(); }
  // The first column of the first row, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql) const {
    db::Recordset rs = conn->Execute(sql);
    if (!rs.IsOpen() || rs.Eof()) return QVariant();
    return rs.Fields(0).Value();
  }

  // The first value `sql` gives is `expected` (a null QVariant: Null); a failure names the statement.
  void expectScalar(const QString& sql, const QVariant& expected) const {
    SCOPED_TRACE(sql.toStdString());
    QVariant got;
    try {
      got = scalar(sql);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return;
    }
    if (expected.isNull()) {
      EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
    } else {
      EXPECT_EQ(got, expected) << got.toString().toStdString();
    }
  }

  db::ConnectionPtr conn;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TestDatabase> database_;
};

}  // namespace testsupport
