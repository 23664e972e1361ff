// The generated hospital holds what the benchmarks rely on: the figures of its scale, patients in
// the house, visit numbers ending in B, five years of dates written in time order, the
// shared-prefix surname families, rows that agree with each other, and the same hospital again
// for the same scale: on a department server (loaded with COPY) the same rows as in the file.
#include "generator/hospital_generator.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/db/translator.h"
#include "support/test_database.h"

namespace {

constexpr double kScale = 0.002;

bool onServer(db::Connection& conn) { return conn.engine().dialect() == db::Dialect::Server; }

// A table as engine text names it, and the column that numbers its rows in the order written.
QString engineTable(db::Connection& conn, const QString& engineName) {
  return onServer(conn) ? db::ServerTableName(engineName) : QLatin1Char('"') + engineName + QLatin1Char('"');
}
QString rowOrder(db::Connection& conn) { return onServer(conn) ? QStringLiteral("kv_row") : QStringLiteral("rowid"); }

// Runs engine text (its values ?1, ?2 … bound as texts), handing each row to `row`.
template <class F>
void engineRows(db::Connection& conn, const QString& sql, const QStringList& values, F&& row) {
  auto st = conn.engine().prepare(sql);
  for (int i = 0; i < values.size(); ++i) st->bindText(i + 1, values[i]);
  while (st->step() == db::EngineStatement::Step::Row) row(*st);
}
qlonglong engineCount(db::Connection& conn, const QString& sql, const QStringList& values = {}) {
  qlonglong n = -1;
  engineRows(conn, sql, values, [&](db::EngineStatement& st) { n = st.integer(0); });
  return n;
}

// One hospital for every test here: generating it is most of the time they take.
class HospitalGenerator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    now = QDateTime(QDate(2026, 3, 15), QTime(10, 30));
    clk::setServerNow(now);
    dir = new QTemporaryDir;
    // on the test cluster, a new server database (GenerateHospital sets it up and refuses a file
    // that exists), loaded by its owner and then read as a workstation reads it, so that a grant
    // the program lacks shows here
    const QString file = dir->filePath(QStringLiteral("hospital.db"));
    if (testsupport::OnServer()) database = new testsupport::TestDatabase(file);
    conn = generator::GenerateHospital(database ? database->ownerSource() : file, kScale, &made);
    if (database) conn = database->open();
  }
  static void TearDownTestSuite() {
    conn.reset();
    delete database;
    database = nullptr;
    delete dir;
    clk::resetClocks();
  }
  static QVariant scalar(const QString& sql) {
    db::Recordset rs = conn->Execute(sql);
    return rs.Eof() ? QVariant() : rs.Fields(0).Value();
  }
  static qlonglong count(const QString& sql) { return scalar(sql).toLongLong(); }

  static inline QDateTime now;
  static inline QTemporaryDir* dir = nullptr;
  static inline testsupport::TestDatabase* database = nullptr;
  static inline db::ConnectionPtr conn;
  static inline generator::Counts made;
};

TEST_F(HospitalGenerator, TablesHoldTheFiguresOfTheScale) {
  const struct {
    const char* table;
    double figure;  // at scale 1
    std::int64_t generator::Counts::*made;
  } cases[] = {
      {"PATIENT_DATA..tbMaster", 200000, &generator::Counts::patients},
      {"PATIENT_DATA..tbPatient", 150000, &generator::Counts::admissions},
      {"PATIENT_DATA..tbPatient2", 150000, &generator::Counts::admissions},
      {"PATIENT_DATA..tbOutPatient", 250000, &generator::Counts::visits},
      {"PATIENT_DATA..tbOutPatient2", 250000, &generator::Counts::visits},
      {"PATIENT_DATA..tbCashPatient", 30000, &generator::Counts::walkIns},
      {"BILLING..tbBillDailyBill", 5000000, &generator::Counts::bills},
      {"CLINICAL_AREA..tbPulmoMaster", 1000000, &generator::Counts::requests},
      {"STATION..tbNurseCommunicationFile", 1000000, &generator::Counts::nurseOrders},
      {"STATION..tbNurseLogBook", 2000000, &generator::Counts::logBook},
      {"Clinical_Area..tbKVD_UserLogin", 1000000, &generator::Counts::logins},
      {"Clinical_Area..tbUserLogs", 1000000, &generator::Counts::audits},
      // What the simulated hospital decides: only that the generator counted what it wrote.
      {"CLINICAL_AREA..tbPulmoResult", 0, &generator::Counts::results},
      {"PATIENT_DATA..tbAdmCensus", 0, &generator::Counts::census},
      {"STATION..tbNurseDischargeNotice", 0, &generator::Counts::dischargeNotices},
      {"BILLING..tbCashAssessment", 0, &generator::Counts::assessments},
      {"INVENTORY..tbInvStockCard", 0, &generator::Counts::stockCard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const qlonglong rows = count(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(c.table)));
    EXPECT_EQ(rows, made.*c.made);
    if (c.figure > 0)
      EXPECT_EQ(rows, std::llround(c.figure * kScale));
    else
      EXPECT_GT(rows, 0);
  }
  EXPECT_EQ(count("SELECT count(*) FROM PATIENT_DATA..tbPatient WHERE DcrDate IS NULL"), made.inHouse);
}

TEST_F(HospitalGenerator, RowsAgreeWithEachOther) {
  // Each statement counts rows that a real hospital would not have.
  const char* const nonsense[] = {
      // a few patients in the house, not a tenth of the admissions
      "SELECT CASE WHEN count(*) BETWEEN 5 AND 30 THEN 0 ELSE 1 END FROM PATIENT_DATA..tbPatient WHERE DcrDate IS NULL",
      "SELECT count(*) FROM PATIENT_DATA..tbOutPatient WHERE IdNum NOT LIKE '%B'",
      "SELECT count(*) FROM PATIENT_DATA..tbPatient WHERE isnumeric(IdNum) = 0",
      "SELECT count(*) FROM PATIENT_DATA..tbPatient WHERE DcrDate < AdmDate OR BillingDate > DcrDate",
      "SELECT count(*) FROM PATIENT_DATA..tbPatient P LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum WHERE M.HospNum IS NULL",
      "SELECT count(*) FROM PATIENT_DATA..tbPatient P LEFT JOIN BUILD_FILE..tbCoRoom R ON R.RoomID = P.RoomID WHERE R.RoomID IS NULL",
      // a few percent of the visits never closed, not none and not most
      "SELECT CASE WHEN count(*) * 100 BETWEEN 1 * (SELECT count(*) FROM PATIENT_DATA..tbOutPatient) "
      "AND 8 * (SELECT count(*) FROM PATIENT_DATA..tbOutPatient) THEN 0 ELSE 1 END FROM PATIENT_DATA..tbOutPatient WHERE DcrDate IS NULL",
      "SELECT count(*) FROM BILLING..tbBillDailyBill B WHERE B.IdNum NOT IN (SELECT IdNum FROM PATIENT_DATA..tbPatient) "
      "AND B.IdNum NOT IN (SELECT IdNum FROM PATIENT_DATA..tbOutPatient)",
      "SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult R LEFT JOIN CLINICAL_AREA..tbPulmoMaster M ON M.RequestNum = R.RequestNum "
      "WHERE isnull(M.RequestStatus, '') <> 'W' OR R.ResultDate < M.TransDate",
      "SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster M LEFT JOIN CLINICAL_AREA..tbPulmoResult R ON R.RequestNum = M.RequestNum "
      "WHERE M.RequestStatus = 'W' AND R.RequestNum IS NULL",
      // the department's requests mostly closed
      "SELECT CASE WHEN sum(CASE WHEN RequestStatus = 'W' THEN 1 ELSE 0 END) * 2 > count(*) THEN 0 ELSE 1 END "
      "FROM CLINICAL_AREA..tbPulmoMaster",
      "SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster M "
      "LEFT JOIN STATION..tbNurseCommunicationFile C ON C.RequestNum = M.NurseRequestNum "
      "WHERE M.NurseRequestNum IS NOT NULL AND (C.RequestNum IS NULL OR C.RequestDate > M.TransDate)",
      "SELECT count(*) FROM STATION..tbNurseDischargeNotice N JOIN PATIENT_DATA..tbPatient P ON P.IdNum = N.IdNum "
      "WHERE N.NoticeDate < P.AdmDate OR N.PAClearDate > P.DcrDate",
      "SELECT count(*) FROM PATIENT_DATA..tbAdmCensus C JOIN PATIENT_DATA..tbPatient P ON P.IdNum = C.IdNum "
      "WHERE P.AdmDate >= dateadd(day, 1, C.CensusDate) OR P.DcrDate < dateadd(day, 1, C.CensusDate)",
  };
  for (const char* sql : nonsense) EXPECT_EQ(count(QString::fromLatin1(sql)), 0) << sql;
}

TEST_F(HospitalGenerator, DatesSpanFiveYearsInTheOrderWritten) {
  const struct {
    const char *database, *table, *date;
  } cases[] = {
      {"PATIENT_DATA", "tbPatient", "AdmDate"},          {"PATIENT_DATA", "tbOutPatient", "AdmDate"},
      {"BILLING", "tbBillDailyBill", "TransDate"},       {"CLINICAL_AREA", "tbPulmoMaster", "TransDate"},
      {"CLINICAL_AREA", "tbPulmoResult", "ResultDate"},  {"STATION", "tbNurseCommunicationFile", "RequestDate"},
      {"STATION", "tbNurseLogBook", "RequestDate"},      {"INVENTORY", "tbInvStockCard", "TransDate"},
      {"CLINICAL_AREA", "tbKVD_UserLogin", "LogInDate"}, {"CLINICAL_AREA", "tbUserLogs", "TransDate"},
      {"PATIENT_DATA", "tbCashPatient", "RegisterDate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const QString table = QStringLiteral("%1..%2").arg(QString::fromLatin1(c.database), QString::fromLatin1(c.table));
    const QString date = QString::fromLatin1(c.date);
    db::Recordset span = conn->Execute(QStringLiteral("SELECT min(%1) AS first, max(%1) AS last FROM %2").arg(date, table));
    const QDateTime first = span["first"].Value().toDateTime(), last = span["last"].Value().toDateTime();
    EXPECT_GE(first, now.addYears(-5).addDays(-1));
    EXPECT_LT(first, now.addYears(-5).addDays(180));
    EXPECT_LE(last, now);
    EXPECT_GT(last, now.addDays(-180));
    // Rows went in as the hospital wrote them: their row ids follow their dates.
    const QString engine = engineTable(*conn, db::EngineName(QString::fromLatin1(c.database), QString::fromLatin1(c.table)));
    EXPECT_EQ(engineCount(*conn, QStringLiteral("SELECT count(*) FROM %1 a JOIN %1 b ON b.%3 = a.%3 + 1 WHERE b.%2 < a.%2")
                                     .arg(engine, date.toLower(), rowOrder(*conn))),
              0);
  }
}

TEST_F(HospitalGenerator, NamesComeInSharedPrefixFamilies) {
  const char* const patterns[] = {"DE %", "DEL %", "DELA %", "DELOS %", "SAN %", "STA. %", "%''%", "%\xC3\x91%"};
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM PATIENT_DATA..tbMaster WHERE LastName LIKE '%1' OR MiddleName LIKE '%1'")
                        .arg(QString::fromUtf8(pattern))),
              0);
  }
  // A few surnames are very common: the most common is not one in a hundred, nor a third.
  const qlonglong top = count("SELECT TOP 1 count(*) AS n FROM PATIENT_DATA..tbMaster GROUP BY LastName ORDER BY n DESC");
  EXPECT_GT(top * 100, made.patients * 3);
  EXPECT_LT(top * 3, made.patients);
}

// Every row of the main tables, in the order written, hashed: each value as the statement layer
// reads it (a date, a number, a text without trailing blanks), so that the file and the server
// database of one hospital give the same digest.
QByteArray digest(db::Connection& conn) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const char* const tables[][2] = {
      {"PATIENT_DATA", "tbMaster"},   {"PATIENT_DATA", "tbPatient"},      {"PATIENT_DATA", "tbOutPatient"},
      {"BILLING", "tbBillDailyBill"}, {"CLINICAL_AREA", "tbPulmoMaster"}, {"CLINICAL_AREA", "tbPulmoResult"},
      {"STATION", "tbNurseLogBook"},  {"PATIENT_DATA", "tbAdmCensus"},    {"CLINICAL_AREA", "tbKVD_UserLogin"}};
  qlonglong rows = 0;
  for (const auto& t : tables) {
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(engineTable(conn, db::EngineName(t[0], t[1])), rowOrder(conn));
    engineRows(conn, sql, {}, [&](db::EngineStatement& st) {
      ++rows;
      for (int i = 0; i < st.columnCount(); ++i) {
        const QVariant v = st.value(i, st.column(i).declared);
        QString text;
        bool number = false;
        if (v.isNull()) text = QStringLiteral("\x01");
        else if (v.typeId() == QMetaType::QDateTime) text = v.toDateTime().toString(Qt::ISODateWithMs);
        else if (const double d = v.toString().trimmed().toDouble(&number); number || v.typeId() == QMetaType::Bool)
          text = QString::number(v.typeId() == QMetaType::Bool ? double(v.toBool()) : d, 'g', 15);
        else {
          text = v.toString();
          while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        }
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x02", 1));
      }
    });
  }
  return rows > 0 ? hash.result() : QByteArray();
}

// As after any bulk load, the planner has the statistics of what was loaded.
TEST_F(HospitalGenerator, TheLoadLeavesThePlannersStatistics) {
  for (const char* table : {"PATIENT_DATA..tbMaster", "BILLING..tbBillDailyBill", "BILLING..tbCashAssessment", "PATIENT_DATA..tbOutPatient"}) {
    SCOPED_TRACE(table);
    const QString name = QString::fromLatin1(table);
    const QString engine = db::EngineName(name.section(QLatin1String(".."), 0, 0), name.section(QLatin1String(".."), 1));
    if (onServer(*conn))
      EXPECT_GT(engineCount(*conn, QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = ?1 AND tablename = ?2"),
                            {engine.section(QLatin1String("__"), 0, 0).toLower(), engine.section(QLatin1String("__"), 1).toLower()}),
                0);
    else
      EXPECT_GT(engineCount(*conn, QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = ?1"), {engine}), 0);
  }
}

TEST_F(HospitalGenerator, SameScaleSameHospital) {
  // This time into a database that has its tables already, as a test's own database has.
  db::ConnectionPtr again = db::Connection::OpenFile(dir->filePath(QStringLiteral("again.db")));
  db::ApplySchema(*again);
  generator::Generate(*again, kScale);
  // on the server: the file's hospital, row for row
  EXPECT_EQ(digest(*again), digest(*conn));
  EXPECT_FALSE(digest(*conn).isEmpty());
  // An existing file is never written into.
  EXPECT_THROW(generator::GenerateHospital(dir->filePath(QStringLiteral("again.db")), kScale), db::DbError);
}

// The server database is loaded as a department server is set up, and refused once it holds a
// hospital; its indexes and text triggers are all back after the load.
TEST_F(HospitalGenerator, OnTheServerTheLoadLeavesTheSchemaWhole) {
  if (!onServer(*conn)) GTEST_SKIP() << "the department server's own load";
  EXPECT_THROW(generator::GenerateHospital(database->ownerSource(), kScale), db::DbError);
  EXPECT_EQ(engineCount(*conn, QStringLiteral("SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                              "WHERE NOT t.tgisinternal AND t.tgenabled = 'D'")),
            0);
  // the folded twin of the surname index serves the type-ahead again
  EXPECT_GT(engineCount(*conn, QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = 'patient_data' AND tablename = 'tbmaster' "
                                              "AND indexdef LIKE '%tsql_fold%'")),
            0);
  // A text goes in trimmed, as the text trigger would have stored it.
  EXPECT_EQ(engineCount(*conn, QStringLiteral("SELECT count(*) FROM patient_data.tbmaster WHERE lastname LIKE '% ' COLLATE \"C\"")), 0);
}

}  // namespace
