// Bringing an existing database up to the registered tables leaves the connection as it was: the
// auto-numbering the engine reads is still the database's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>

#include "platform/db/engine.h"
#include "platform/db/registry.h"
#include "platform/db/translator.h"
#include "support/db_fixture.h"
#include "support/test_database.h"

using testsupport::DbTest;

namespace {

TEST_F(DbTest, SchemaOnAnExistingDatabaseKeepsItsOwnNumbering) {
  db::ApplySchema(*testsupport::OwnerConnection(*conn));  // the fixture made the tables: this time they exist
  conn->Execute("INSERT INTO Clinical_Area..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) "
                "VALUES ('KVD', '1001', 'FIRST', '2026-12-12 08:00:00')");
  EXPECT_EQ(scalar("SELECT LogID FROM Clinical_Area..tbUserLogs"), QVariant(qlonglong(1)));
  if (testsupport::OnServer()) return;  // the rest reads the embedded engine's own number table
  const QByteArray sql = QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'")
                             .arg(db::EngineName(QStringLiteral("Clinical_Area"), QStringLiteral("tbUserLogs")))
                             .toUtf8();
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn->handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "the number table read is not the database's";
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
}

// An index is created only if its name is free: a second declaration under a taken name would
// silently leave its statements without the index they were written for.
TEST(Schema, EveryIndexHasANameOfItsOwn) {
  static const QRegularExpression kIndex(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  QSet<QString> seen;
  QStringList twice;
  for (const QString& ddl : db::Registry::schema()) {
    const QRegularExpressionMatch m = kIndex.match(ddl.trimmed());
    if (!m.hasMatch()) continue;
    const QString name = m.captured(1).toLower();
    if (seen.contains(name)) twice << name;
    seen.insert(name);
  }
  EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(", ")).toStdString();
  EXPECT_GT(seen.size(), 20);
}

// A database made before an index was replaced still holds the old one beside its successor: the
// schema step drops it (on the server with the folded twin made beside it), and keeps the new one.
TEST_F(DbTest, TheSchemaStepDropsTheIndexesOthersReplaced) {
  auto count = [&](const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) quoted << QLatin1Char('\'') + (testsupport::OnServer() ? n.toLower() : n) + QLatin1Char('\'');
    auto st = conn->engine().prepare(
        (testsupport::OnServer() ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname IN (%1)")
                                 : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (%1)"))
            .arg(quoted.join(QLatin1Char(','))));
    EXPECT_EQ(st->step(), db::EngineStatement::Step::Row);
    return st->value(0, db::ColKind::Text).toInt();
  };
  const QStringList old = {"ixMaster_Name",     "ixMaster_Name_folded",    "ixNurseLogBook_Ward", "ixNurseLogBook_Ward_folded",
                           "ixPatient_HospNum", "ixPatient_HospNum_folded"};
  // indexes and the schema step are the owner's
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  owner->Execute("CREATE INDEX ixMaster_Name ON PATIENT_DATA..tbMaster (LastName, FirstName)");
  owner->Execute("CREATE INDEX ixNurseLogBook_Ward ON STATION..tbNurseLogBook (DepartmentID, RevenueID, RequestDate)");
  owner->Execute("CREATE INDEX ixPatient_HospNum ON PATIENT_DATA..tbPatient (HospNum)");
  ASSERT_EQ(count(old), testsupport::OnServer() ? 6 : 3);
  db::ApplySchema(*owner);
  EXPECT_EQ(count(old), 0);
  EXPECT_EQ(count({"ixMaster_NamePatient", "ixNurseLogBook_WardPatient", "ixPatient_HospNumOpen"}), 3);
}

}  // namespace
