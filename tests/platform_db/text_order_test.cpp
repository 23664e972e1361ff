// The order of texts: the server's collation on the file as on the server, its shortcut for ASCII
// held to ICU's own answer, and a file indexed in the earlier order brought up to it once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/database_file.h"
#include "platform/db/engine_functions.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "platform/db/text_order.h"
#include "support/db_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

namespace {

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

int compare(const std::string& a, const std::string& b) { return sign(db::CompareTexts(a.data(), int(a.size()), b.data(), int(b.size()))); }
int compareByIcu(const std::string& a, const std::string& b) {
  return sign(db::CompareTextsByIcu(a.data(), int(a.size()), b.data(), int(b.size())));
}

TEST(TextOrder, PlacesLettersAsTheServersCollation) {
  struct Case { const char* a; const char* b; int expected; };
  const Case cases[] = {
      {"peña", "PEÑA", 0},        {"ÁLVAREZ", "álvarez", 0},   {"ABC  ", "abc", 0},         // case and trailing blanks ignored
      {"a", "á", -1},             {"PENA", "PEÑA", -1},         {"MUNOZ", "MUÑOZ", -1},      // accents count, after the plain letter
      {"ÁLVAREZ", "AZUL", -1},    {"ÁLVAREZ", "ALVARADO", 1},   {"ÁLVAREZ", "BAUTISTA", -1},  // á beside a
      {"ÑANDU", "NZ", -1},        {"NUÑEZ", "ÑANDU", 1},        {"IBAÑEZ", "IBARRA", -1},    // Ñ beside N
      {"PEÑA", "PEREZ", -1},      {"MUÑOZ", "MURILLO", -1},     {"ÑANDU", "O", -1},
      {"DE LEON", "DE-LEON", -1}, {"DE_SOTO", "DE-LEON", -1},   {"DE~", "DE0", -1},          // punctuation before digits
      {"DE9", "DEA", -1},         {"D'ANGELO", "DA", -1},       {"A\x01" "B", "AB", 0},      // control characters ignored
      {"e\xCC\x81", "\xC3\xA9", 0},                                                             // é, composed or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(compare(c.a, c.b), c.expected);
    EXPECT_EQ(compare(c.b, c.a), -c.expected);
    EXPECT_EQ(compareByIcu(c.a, c.b), c.expected);
  }
}

// The shortcut for texts of ASCII alone gives ICU's answer: every pair of characters, then many
// random texts (a few with letters beyond ASCII and combining accents, which ICU answers).
TEST(TextOrder, AsciiShortcutGivesIcusAnswer) {
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) {
      const std::string a(1, char(x)), b(1, char(y));
      ASSERT_EQ(compare(a, b), compareByIcu(a, b)) << x << " " << y;
      ASSERT_EQ(compare("M" + a + "Z", "M" + b + "A"), compareByIcu("M" + a + "Z", "M" + b + "A")) << x << " " << y;
    }
  const std::vector<std::string> beyond = {"\xC3\xA1", "\xC3\x91", "\xC3\xB1", "\xCC\x81", "\xCC\x83", "\xC3\x9F", "\xC2\xB7", "\xEF\xBC\xA1"};
  const std::string names = "AEINOSZaeinoz -'._~,0129";
  std::mt19937 random(20261213);
  auto text = [&](bool wide) {
    std::string s;
    const int n = int(random() % 9);
    for (int i = 0; i < n; ++i) {
      const unsigned pick = random() % 100;
      if (wide && pick < 8) s += beyond[random() % beyond.size()];
      else if (pick < 70) s += names[random() % names.size()];
      else s += char(random() % 128);
    }
    return s;
  };
  for (int i = 0; i < 300000; ++i) {
    const bool wide = i % 10 == 0;
    const std::string a = text(wide);
    // half the pairs share a beginning, where the order is decided late
    const std::string b = i % 2 == 0 ? text(wide) : a.substr(0, random() % (a.size() + 1)) + text(wide);
    ASSERT_EQ(compare(a, b), compareByIcu(a, b)) << "'" << a << "' / '" << b << "'";
  }
}

TEST(TextOrder, LikeFoldsAsTheServerLowerCases) {
  struct Case { const char* text; std::u32string folded; };
  const Case cases[] = {
      {"PEÑA", U"peña"}, {"ÁLVAREZ", U"álvarez"}, {"ΟΔΟΣ", U"\u03bf\u03b4\u03bf\u03c2"},  // a final sigma lower-cases as one
      {"İ", U"i\u0307"}, {"abc-DEF", U"abc-def"},
  };
  std::u32string out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    db::FoldedCodePoints(reinterpret_cast<const unsigned char*>(c.text), int(strlen(c.text)), out);
    EXPECT_EQ(out, c.folded);
  }
}

// Surnames with letters beyond ASCII in lists, ranges, MIN/MAX, groups and LIKE: the same rows in
// the same order on the file as on the server.
class NameOrder : public testsupport::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);  // tables are the owner's to make
    owner->Execute("CREATE TABLE Clinical_Area..tbTestSurname (Last varchar(30), Visits int)");
    owner->Execute("CREATE INDEX ixTestSurname_Last ON Clinical_Area..tbTestSurname (Last)");
    testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT"), QStringLiteral("Clinical_Area"), QStringLiteral("tbTestSurname"));
    conn->SchemaChanged();
    const char* names[] = {"PEÑA",  "ZAMORA", "IBAÑEZ",   "PENA",   "ÁLVAREZ", "MUÑOZ",   "Peña",   "BAUTISTA", "ALVARADO",
                           "IBARRA", "NUÑEZ", "ÑANDU",    "MUNOZ",  "PEREZ",   "MURILLO", "álvarez", "DE-LEON", "DE LEON",
                           "DE_SOTO", "DE~",  "D'ANGELO", "AZUL"};
    int visits = 0;
    for (const char* n : names)
      conn->Execute(db::Sql(u"INSERT INTO tbTestSurname (Last, Visits) VALUES (%1, %2)", QString::fromUtf8(n), ++visits));
  }
  // Every row of the statement, its columns joined by ':', the rows by '|'.
  QString rows(const QString& sql) {
    QStringList out;
    for (db::Recordset rs = conn->Execute(sql); !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Fields(i).Text();
      out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char('|'));
  }
};

TEST_F(NameOrder, ListsRangesAndExtremesAreTheServers) {
  struct Case { const char* statement; const char* expected; };
  const Case cases[] = {
      {"SELECT Last FROM tbTestSurname WHERE Visits NOT IN (7, 16) ORDER BY Last",
       "ALVARADO|ÁLVAREZ|AZUL|BAUTISTA|D'ANGELO|DE LEON|DE_SOTO|DE-LEON|DE~|IBAÑEZ|IBARRA|MUNOZ|MUÑOZ|MURILLO|ÑANDU|NUÑEZ|PENA|PEÑA|PEREZ|ZAMORA"},
      {"SELECT TOP 5 Last FROM tbTestSurname WHERE Visits NOT IN (7, 16) ORDER BY Last DESC", "ZAMORA|PEREZ|PEÑA|PENA|NUÑEZ"},
      {"SELECT min(Last), max(Last) FROM tbTestSurname WHERE Last > 'ALVARADO' AND Visits <> 16", "ÁLVAREZ:ZAMORA"},
      {"SELECT min(Last) FROM tbTestSurname WHERE Last >= 'N'", "ÑANDU"},
      {"SELECT max(Last) FROM tbTestSurname WHERE Last < 'B'", "AZUL"},
      {"SELECT Last FROM tbTestSurname WHERE Last BETWEEN 'A' AND 'B' AND Visits <> 16 ORDER BY Last", "ALVARADO|ÁLVAREZ|AZUL"},
      {"SELECT Last FROM tbTestSurname WHERE Last >= 'N' AND Last < 'O' ORDER BY Last", "ÑANDU|NUÑEZ"},
      {"SELECT Last FROM tbTestSurname WHERE Last > 'MUN' AND Last < 'MUR' ORDER BY Last", "MUNOZ|MUÑOZ"},
      {"SELECT Last FROM tbTestSurname WHERE Last > 'ibañez' ORDER BY Last, Visits", "IBARRA|MUNOZ|MUÑOZ|MURILLO|ÑANDU|NUÑEZ|PENA|PEÑA|Peña|PEREZ|ZAMORA"},
      {"SELECT upper(Last), count(*), sum(Visits) FROM tbTestSurname WHERE Last LIKE '%ez' GROUP BY Last ORDER BY Last",
       "ÁLVAREZ:2:21|IBAÑEZ:1:3|NUÑEZ:1:11|PEREZ:1:14"},
      {"SELECT count(DISTINCT Last) FROM tbTestSurname WHERE Last LIKE 'p%'", "3"},
      {"SELECT Last FROM tbTestSurname WHERE Last LIKE 'mu%' ORDER BY Last", "MUNOZ|MUÑOZ|MURILLO"},
      {"SELECT Last FROM tbTestSurname WHERE Last LIKE 'Á%' ORDER BY Last, Visits", "ÁLVAREZ|álvarez"},
      {"SELECT Last FROM tbTestSurname WHERE Last LIKE 'ñ%' OR Last LIKE 'IBA_EZ' ORDER BY Last", "IBAÑEZ|ÑANDU"},
      {"SELECT Last FROM tbTestSurname WHERE Last LIKE 'DE%' ORDER BY Last", "DE LEON|DE_SOTO|DE-LEON|DE~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(rows(QString::fromUtf8(c.statement)), QString::fromUtf8(c.expected));
  }
}

// A search by first letters reads a slice of the name index in the new order: it finds what a scan
// of every row finds.
TEST_F(NameOrder, LikeOnTheIndexFindsWhatTheScanFinds) {
  const char* patterns[] = {"Á%", "á%", "ÁLV%", "AL%", "al_arez", "IBA%", "ib%", "IBAÑ%", "MU%", "mu_oz", "Ñ%", "N%", "PE%",
                            "peñ%", "DE%", "DE %", "DE-%", "DE[_]%", "DE~", "D'%", "%EZ", "Z%", "%"};
  for (const char* p : patterns) {
    SCOPED_TRACE(p);
    const QString sql = QStringLiteral("SELECT Last FROM tbTestSurname WHERE %1 LIKE %2 ORDER BY Last, Visits");
    const QString quoted = db::Quote(QString::fromUtf8(p));
    EXPECT_EQ(rows(sql.arg(QLatin1String("Last"), quoted)), rows(sql.arg(QLatin1String("Last + ''"), quoted)));
  }
}

// The order of texts of format 1: ASCII letters without case, every other character by its code.
int earlierOrder(void*, int na, const void* pa, int nb, const void* pb) {
  const auto* a = static_cast<const unsigned char*>(pa);
  const auto* b = static_cast<const unsigned char*>(pb);
  for (int i = 0; i < na && i < nb; ++i) {
    const int x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i], y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return x - y;
  }
  return na - nb;
}

int todaysOrder(void*, int na, const void* pa, int nb, const void* pb) {
  return db::CompareServerText(static_cast<const char*>(pa), na, static_cast<const char*>(pb), nb);
}

// Runs `sql` on the file as a release whose order of texts is `order` would (no marks checked).
void writeAsRelease(const QString& path, int (*order)(void*, int, const void*, int, const void*), const QString& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  sqlite3_create_collation(h, "TSQL", SQLITE_UTF8, nullptr, order);
  EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

QString engineText(db::Connection& conn, const char* sql) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn.handle(), sql, -1, &st, nullptr) != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(conn.handle()));
  while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out.join(QLatin1Char('|'));
}

// The statements the schema step runs on an open file.
QStringList schemaStepStatements(db::Connection& conn) {
  QStringList run;
  sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT,
                   [](unsigned, void* seen, void*, void* sql) {
                     static_cast<QStringList*>(seen)->append(QString::fromUtf8(static_cast<const char*>(sql)));
                     return 0;
                   },
                   &run);
  db::ApplySchema(conn);
  sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
  EXPECT_FALSE(run.isEmpty());  // the trace saw the schema step
  return run;
}

QString marks(db::Connection& conn) {
  return QStringLiteral("%1/%2").arg(engineText(conn, "PRAGMA application_id"), engineText(conn, "PRAGMA user_version"));
}
const QString kTodaysMarks = QStringLiteral("%1/%2").arg(db::kApplicationId).arg(db::kFormatVersion);

db::ConnectionPtr openExisting(const QString& path) { return db::Connection::OpenFile(path, QStringLiteral("CLINICAL_AREA"), db::IfMissing::Fail); }

// A file whose name index was built in the earlier order (letters beyond ASCII after Z) has it
// rebuilt at its schema step, once: the index then finds what the table holds.
TEST(FileFormat, IndexesOfTheEarlierOrderAreRebuiltOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hospital.db"));
  writeAsRelease(path, earlierOrder,
                 QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = 1; "
                                "CREATE TABLE names (Last varchar(30) COLLATE TSQL); CREATE INDEX names_last ON names (Last); "
                                "INSERT INTO names VALUES ('ZAMORA'), ('ÁLVAREZ'), ('ALVARADO'), ('ÑANDU'), ('NUÑEZ'), ('PEÑA');")
                     .arg(db::kEarlierApplicationId));
  const char* byIndex = "SELECT Last FROM names INDEXED BY names_last WHERE Last >= 'A' AND Last < 'O' ORDER BY Last";
  {
    db::ConnectionPtr conn = openExisting(path);
    ASSERT_NE(engineText(*conn, "PRAGMA integrity_check"), "ok");  // the index is out of today's order
    db::ApplySchema(*conn);
    EXPECT_EQ(engineText(*conn, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(engineText(*conn, byIndex), "ALVARADO|ÁLVAREZ|ÑANDU|NUÑEZ");
    EXPECT_EQ(marks(*conn), kTodaysMarks);
  }
  db::ConnectionPtr again = openExisting(path);
  const QStringList run = schemaStepStatements(*again);
  EXPECT_TRUE(run.filter(QStringLiteral("REINDEX"), Qt::CaseInsensitive).isEmpty()) << run.join('\n').toStdString();
  EXPECT_EQ(engineText(*again, byIndex), "ALVARADO|ÁLVAREZ|ÑANDU|NUÑEZ");
}

// A file of format 2; with `releaseOneSaved`, a release of format 1 then saved into it (it checked
// only the mark that format 2 left as it was) a patient and a code, where its own order has them;
// the wards it left alone.
void writeFormat2File(const QString& path, bool releaseOneSaved) {
  writeAsRelease(path, todaysOrder,
                 QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = 2; "
                                "CREATE TABLE names (Last varchar(30) COLLATE TSQL, First varchar(30) COLLATE TSQL); "
                                "CREATE INDEX names_last ON names (Last, First); "
                                "CREATE TABLE codes (Code varchar(10) COLLATE TSQL PRIMARY KEY, Seq int); "
                                "CREATE INDEX codes_seq_code ON codes (Seq, Code DESC); CREATE INDEX codes_seq ON codes (Seq); "
                                "INSERT INTO names VALUES ('ALVARADO', 'ANA'), ('PAZ', 'JUAN'), ('PEÑA', 'LUZ'), ('PEREZ', 'ANA'), "
                                "('PÉREZ', 'JOSE'), ('PÉREZA', 'RITA'), ('ZAMORA', 'LUIS'); "
                                "INSERT INTO codes VALUES ('ÑA', 1), ('NA', 1), ('OA', 1), ('ÁB', 2); "
                                "CREATE TABLE wards (Name varchar(20) COLLATE TSQL); CREATE INDEX wards_name ON wards (Name); "
                                "INSERT INTO wards VALUES ('ÑUÑOA'), ('NORTE'), ('ÁREA B'), ('AREA A'), ('PEÑA');")
                     .arg(db::kEarlierApplicationId));
  if (releaseOneSaved)
    writeAsRelease(path, earlierOrder, QStringLiteral("INSERT INTO names VALUES ('PÁEZ', 'EVA'); INSERT INTO codes VALUES ('NZ', 1);"));
}

// Such a file has the search by the first letters of a name return a name it should not. The
// schema step finds the indexes that release wrote into, rebuilds those alone and marks the file;
// later starts neither read nor rebuild an index.
TEST(FileFormat, IndexesAnEarlierReleaseWroteIntoAreFoundAndRebuiltOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hospital.db"));
  writeFormat2File(path, true);
  const char* names = "SELECT Last FROM names WHERE Last >= 'PE' AND Last < 'PF' ORDER BY Last";
  {
    db::ConnectionPtr conn = openExisting(path);
    ASSERT_EQ(engineText(*conn, names), "PEÑA|PEREZ|PÁEZ|PÉREZ|PÉREZA");  // the fault
    const QStringList run = schemaStepStatements(*conn);
    // (the program's own tables, made by the step, are empty)
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^REINDEX (?!.*(names|codes|wards))"))), QStringList());
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^REINDEX .*(names|codes|wards)"))),
              QStringList({"REINDEX \"codes_seq_code\"", "REINDEX \"names_last\"", "REINDEX \"sqlite_autoindex_codes_1\""}))
        << run.filter(QStringLiteral("REINDEX")).join('\n').toStdString();
    EXPECT_EQ(engineText(*conn, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(engineText(*conn, names), "PEÑA|PEREZ|PÉREZ|PÉREZA");
    EXPECT_EQ(engineText(*conn, "SELECT Code FROM codes WHERE Code >= 'N' AND Code < 'O' ORDER BY Code"), "NA|ÑA|NZ");
    EXPECT_EQ(marks(*conn), kTodaysMarks);
  }
  db::ConnectionPtr again = openExisting(path);
  const QStringList run = schemaStepStatements(*again);
  EXPECT_TRUE(run.filter(QRegularExpression(QStringLiteral("REINDEX|INDEXED BY|index_xinfo"))).isEmpty()) << run.join('\n').toStdString();
  EXPECT_EQ(engineText(*again, names), "PEÑA|PEREZ|PÉREZ|PÉREZA");
}

// What the step tells a window, pass by pass: each starts with nothing done, counts up and ends at
// its total with its last index; the file's write comes last, told before the commit. A file of
// format 1 has every index on texts rebuilt; one of format 2 has them read first, and only those
// found out of order rebuilt.
TEST(FileFormat, EachPassCountsUpToItsTotal) {
  const QString checking = QStringLiteral("Checking the order of the indexes"), rebuilding = QStringLiteral("Rebuilding the indexes");
  const struct {
    const char* name;
    int format;
    bool releaseOneSaved;
    QStringList passes;
    int rebuilt;  // -1: every index on texts
  } cases[] = {
      {"format 1", 1, false, {rebuilding}, -1},
      {"format 2", 2, false, {checking}, 0},
      {"format 2 a release of format 1 saved into", 2, true, {checking, rebuilding}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hospital.db"));
    writeFormat2File(path, c.releaseOneSaved);
    if (c.format == 1) writeAsRelease(path, earlierOrder, QStringLiteral("PRAGMA user_version = 1"));
    db::ConnectionPtr conn = openExisting(path);
    std::vector<db::FormatStepProgress> heard;
    bool writeToldBeforeCommit = false;
    db::ApplySchema(*conn, [&](const db::FormatStepProgress& now) {
      if (now.step == QLatin1String("Writing the file") && (heard.empty() || heard.back().step != now.step))
        writeToldBeforeCommit = sqlite3_get_autocommit(conn->handle()) == 0;
      heard.push_back(now);
    });
    EXPECT_TRUE(writeToldBeforeCommit);
    const int onTexts = engineText(*conn,
                                   "SELECT count(DISTINCT m.name) FROM sqlite_master m, pragma_index_xinfo(m.name) x "
                                   "WHERE m.type = 'index' AND x.coll = 'TSQL'")
                            .toInt();
    // the file's write closes the step, counting nothing
    int writes = 0;
    for (; !heard.empty() && heard.back().step == QLatin1String("Writing the file"); heard.pop_back(), ++writes)
      EXPECT_EQ(std::tie(heard.back().index, heard.back().indexes, heard.back().done, heard.back().total), std::make_tuple(0, 0, 0LL, 0LL));
    EXPECT_GE(writes, 1);
    QStringList passes;
    for (size_t i = 0; i < heard.size(); ++i) {
      const db::FormatStepProgress& now = heard[i];
      if (i == 0 || now.step != heard[i - 1].step) {
        passes << now.step;
        EXPECT_EQ(now.index, 0) << now.step.toStdString();
        EXPECT_EQ(now.done, 0) << now.step.toStdString();
        EXPECT_GT(now.total, 0) << now.step.toStdString();
        EXPECT_EQ(now.indexes, now.step == checking || c.rebuilt < 0 ? onTexts : c.rebuilt) << now.step.toStdString();
        continue;
      }
      const db::FormatStepProgress& before = heard[i - 1];
      EXPECT_EQ(std::tie(now.indexes, now.total), std::tie(before.indexes, before.total));
      EXPECT_GE(now.index, before.index);
      EXPECT_GE(now.done, before.done);
      EXPECT_LE(now.done, now.total);
      if (i + 1 == heard.size() || heard[i + 1].step != now.step) {
        EXPECT_EQ(now.index, now.indexes) << now.step.toStdString();
        EXPECT_EQ(now.done, now.total) << now.step.toStdString();
      }
    }
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(marks(*conn), kTodaysMarks);
    EXPECT_EQ(engineText(*conn, "PRAGMA integrity_check"), "ok");
  }
}

// The step's memory does not grow with the file: on a file whose name index is larger than the
// program's page cache, the engine holds a bounded share of it while the step reads every entry
// (format 2) and while it sorts every entry again (format 1), and lets it go at the end; the
// program's cache is back after.
TEST(FileFormat, TheStepHoldsLittleMemoryWhateverTheSizeOfTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hospital.db"));
  // 300,000 names of 250 letters: 75 MB in the table, as much again in its index
  writeAsRelease(path, todaysOrder,
                 QStringLiteral("CREATE TABLE names (Last varchar(250) COLLATE TSQL); "
                                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                                "INSERT INTO names SELECT printf('%08d', i * 7919 % 300000) || substr(hex(zeroblob(121)), 1, 242) FROM n; "
                                "CREATE INDEX names_last ON names (Last);"));
  for (const int format : {2, 1}) {
    SCOPED_TRACE(format);
    writeAsRelease(path, todaysOrder,
                   QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2").arg(QString::number(db::kEarlierApplicationId), QString::number(format)));
    db::ConnectionPtr conn = openExisting(path);
    const QString programsCache = engineText(*conn, "PRAGMA cache_size");
    sqlite3_int64 before = 0, after = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);
    qint64 entries = 0;
    db::ApplySchema(*conn, [&](const db::FormatStepProgress& now) { entries = qMax(entries, now.done); });
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &after, &peak, 0);
    EXPECT_GE(entries, 300000);  // the names were read
    EXPECT_LT(peak - before, 48 << 20) << (peak - before) / 1024 << " KiB";
    EXPECT_LT(after - before, 4 << 20) << (after - before) / 1024 << " KiB";  // the step's pages are let go
    EXPECT_EQ(engineText(*conn, "PRAGMA cache_size"), programsCache);
    EXPECT_EQ(marks(*conn), kTodaysMarks);
  }
}

// Another workstation that meets the step's hold on the file, starting or saving, is told that the
// file is being brought up to date, not that someone is saving. Meanwhile the step sorts through
// files, not in memory. Once it is through, the note is gone: a save that meets another save hears
// that again.
TEST(FileFormat, OtherWorkstationsAreToldTheFileIsBeingBroughtUpToDate) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hospital.db"));
  writeFormat2File(path, true);
  writeAsRelease(path, todaysOrder, QStringLiteral("CREATE TABLE CLINICAL_AREA__tbTestWard (Name varchar(20) COLLATE TSQL)"));
  const int wait = db::Connection::defaultBusyTimeout();
  db::Connection::setDefaultBusyTimeout(20);
  const QString save = QStringLiteral("INSERT INTO Clinical_Area..tbTestWard (Name) VALUES ('SUR')");
  db::ConnectionPtr step = openExisting(path), other;
  QStringList told;
  auto attempt = [&](const std::function<void()>& work) {
    try {
      work();
      told << QStringLiteral("went through");
    } catch (const db::DbError& e) {
      told << e.message;
    }
  };
  QString sortsDuringStep;
  db::ApplySchema(*step, [&](const db::FormatStepProgress&) {
    if (other) return;
    sortsDuringStep = engineText(*step, "PRAGMA temp_store");
    attempt([&] {
      other = openExisting(path);
      db::ApplySchema(*other);
    });
    attempt([&] { other->Execute(save); });
    attempt([&] {
      other->BeginTrans();
      other->RollbackTrans();
    });
  });
  EXPECT_EQ(told, QStringList(3, db::FormatStepUnderWayText()));
  EXPECT_EQ(sortsDuringStep, "1");  // files
  EXPECT_EQ(engineText(*step, "PRAGMA temp_store"), "2");  // memory again

  EXPECT_FALSE(db::FormatStepUnderWay(step->handle()));
  told.clear();
  attempt([&] { db::ApplySchema(*other); });
  step->BeginTrans();
  attempt([&] { other->Execute(save); });
  step->RollbackTrans();
  EXPECT_EQ(told, QStringList({"went through", db::BusyError::Text()}));
  db::Connection::setDefaultBusyTimeout(wait);
}

// What each release makes of each kind of file: a file this release wrote carries a mark no
// earlier release accepts; this release brings up files of formats 1 and 2 and refuses one of a
// later format, saying so, and leaves it as it was.
TEST(FileFormat, EachKindOfFileIsOpenedOrRefusedByItsMarks) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    int applicationId, userVersion;
    QString refusal;  // "" when this release opens it
  };
  const QString later = dir.filePath(QStringLiteral("later.db")), laterOld = dir.filePath(QStringLiteral("later-old-marks.db"));
  const Case cases[] = {
      {"format1.db", db::kEarlierApplicationId, 1, {}},
      {"format2.db", db::kEarlierApplicationId, 2, {}},
      {"today.db", db::kApplicationId, db::kFormatVersion, {}},
      {"later.db", db::ApplicationIdOf(db::kFormatVersion + 1), db::kFormatVersion + 1,
       "The database file " + later + " was written by a later version of Kavdell (file format 4; this version reads formats up to 3). "
       "Open it with that version or a later one."},
      {"later-old-marks.db", db::kEarlierApplicationId, db::kFormatVersion + 1,
       "The database file " + laterOld + " was written by a later version of Kavdell (file format 4; this version reads formats up to 3). "
       "Open it with that version or a later one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    writeAsRelease(path, todaysOrder,
                   QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2; CREATE TABLE t (x varchar(5) COLLATE TSQL);")
                       .arg(c.applicationId)
                       .arg(c.userVersion));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    try {
      db::ConnectionPtr conn = openExisting(path);
      db::ApplySchema(*conn);
      EXPECT_TRUE(c.refusal.isEmpty()) << "opened";
      EXPECT_EQ(marks(*conn), kTodaysMarks);
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.message, c.refusal);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), before);
    }
  }
  // the one mark the releases of formats 1 and 2 check
  EXPECT_NE(db::kApplicationId, db::kEarlierApplicationId);
  EXPECT_EQ(db::FormatOf(db::kApplicationId, 0), db::kFormatVersion);
  EXPECT_EQ(db::FormatOf(0x12345678, db::kFormatVersion), 0);
}

}  // namespace
