// Numbers the program hands out: four workstations (four processes of this test program) saving
// at once, each drawing from every counter many times, get every number once and leave none out.
// The one way to take a number (db::AdvanceCounter) on its own: what it returns, what a failed save
// gives back, a missing counter row.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "hospital_db/counters.h"
#include "patients/walk_in_registration.h"
#include "platform/db/connection.h"
#include "platform/db/counter.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"
#include "support/db_fixture.h"
#include "support/query_plan.h"
#include "support/worker_process.h"
#include "support/workstation_grant.h"

namespace {

// Every number a worker drew, written in the transaction that drew it, as a save writes the rows
// that carry its number.
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbTestNumberDrawn (Counter varchar(20) NOT NULL, Number int NOT NULL, Worker int NOT NULL)");
KAVDELL_TEST_GRANT("CLINICAL_AREA", "tbTestNumberDrawn", "DELETE");

// ---- The database the workstations share -------------------------------------------------------

// The worker's settings, handed down by the test that starts it.
constexpr char kWorkerDatabase[] = "KAVDELL_COUNTER_DATABASE";
constexpr char kWorkerId[] = "KAVDELL_COUNTER_WORKER";
// Rounds per worker (each round draws once from every counter); more than the default gives a
// longer run that a rare interleaving is less likely to slip through.
constexpr char kRoundsVariable[] = "KAVDELL_COUNTER_ROUNDS";
constexpr int kDefaultRounds = 250;
constexpr int kWorkers = 4;

// Opens the shared database, as each workstation does. The one place that knows the two engines.
db::ConnectionPtr openShared(const QString& target) {
  if (target.contains(QLatin1String("://"))) return db::Connection::Open(target);
  return db::Connection::OpenFile(target, QStringLiteral("CLINICAL_AREA"), db::IfMissing::Fail);
}

// ---- The counters, each drawn the way the program's saves draw it --------------------------------

// The first number a run hands out of each counter.
struct CounterCase {
  const char* name;
  qlonglong first;
  std::function<QString(db::Connection&, int round)> draw;
};

// The counter rows a run starts from, and the row each draw reads the number back from.
void seedCounters(db::Connection& conn) {
  const char* seeds[] = {
      "DELETE FROM CLINICAL_AREA..tbPulmoSlip",          "INSERT INTO CLINICAL_AREA..tbPulmoSlip (ChargeSlip) VALUES (1050)",
      "DELETE FROM CLINICAL_AREA..tbPulmoRequestNum",    "INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (30044)",
      "DELETE FROM CLINICAL_AREA..tbPulmoPHSlip",        "INSERT INTO CLINICAL_AREA..tbPulmoPHSlip (ChargeSlip) VALUES (5001)",
      "DELETE FROM CLINICAL_AREA..tbChargeSlipSetUp",
      "INSERT INTO CLINICAL_AREA..tbChargeSlipSetUp (DepartmentCode, IPDSlip, OPDSlip) VALUES ('PA', 120, 85)",
      "DELETE FROM STATION..tbNurseWardRequestNum",      "INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)",
      "DELETE FROM BILLING..tbAssessmentNum",            "INSERT INTO BILLING..tbAssessmentNum (AssessmentNum) VALUES (1052)",
      "DELETE FROM PATIENT_DATA..tbLastWalkInNum",       "INSERT INTO PATIENT_DATA..tbLastWalkInNum (lastopd, transnum) VALUES ('W1003', '1003')",
      "DELETE FROM Clinical_Area..tbKVD_UserLogin",      "DELETE FROM Clinical_Area..tbKVD_UserLoginNum",
      "INSERT INTO Clinical_Area..tbKVD_UserLoginNum (LastSequence) VALUES (0)",
      "DELETE FROM CLINICAL_AREA..tbTestNumberDrawn"};
  // the rows a run starts from are the owner's to write on a server
  const db::ConnectionPtr owner = testsupport::OwnerConnection(conn);
  owner->BeginTrans();
  for (const char* s : seeds) owner->Execute(QString::fromLatin1(s));
  owner->CommitTrans();
  // a server numbers the sign-in rows from its own sequence, which starts again with the rows
  if (testsupport::OnServer()) owner->ExecEngine(QStringLiteral("SELECT setval('clinical_area.tbkvd_userlogin_numbers', 1, false)"));
}

QString slipFormat(db::Connection& conn, const char* kind) {
  if (!modGlobals::Draw_ChargeSlipFormat(conn, QStringLiteral("PA"), QString::fromLatin1(kind)))
    throw db::DbError(QStringLiteral("No server-made slip number"));
  return gChargeSlipFormat;
}

QString wardRequest(db::Connection& conn) {
  const QStringList args{QStringLiteral("100231"), QStringLiteral("240101"), QStringLiteral("I"), QStringLiteral("ITEM1"),
                         QStringLiteral("10"),     QStringLiteral("1"),      QString(),            QString(),
                         QStringLiteral("12/10/2026 7:20:15 AM"), QStringLiteral("PH"), QString(), QString(),
                         QStringLiteral("1001"),   QString(),              QStringLiteral("Item"),  QStringLiteral("PA")};
  return conn.Execute(db::CallText(QStringLiteral("STATION..Nurse_AppendNurseLogBook"), args))[QStringLiteral("RequestNum")].Text();
}

// A sign-in as the program makes one: the number the workstation computed from the rows it saw,
// then the login row, whose number is read back by the worker's own employee code.
int gWorker = 0;
QString signIn(db::Connection& conn) {
  const QString employee = QStringLiteral("W%1").arg(gWorker);
  const QString seen = conn.Execute("Select Max(logsequence) + 1  as LogSequence from Clinical_Area..tbKVD_UserLogin").Fields(0).Text();
  conn.Execute(db::Sql(u"Clinical_Area..SP_KVD_UserLogin %1,%2, 'LogIn:', '12/10/2026 7:20:15 AM', ''", seen, employee));
  return conn.Execute(db::Sql(u"SELECT Max(logsequence) FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = %1", employee)).Fields(0).Text();
}

const std::vector<CounterCase>& counterCases() {
  static const std::vector<CounterCase> cases = {
      // The department's slip counter has two ways in; both must hand out one series.
      {"DepartmentSlip", 1050,
       [](db::Connection& c, int round) { return round % 2 ? posting::NextDepartmentSlip(c) : modStoredProcs::Next_ChargeSlip(c); }},
      {"RequestNum", 30044, [](db::Connection& c, int) { return posting::NextRequestNumber(c); }},
      {"PharmacySlip", 5001, [](db::Connection& c, int) { return posting::NextPharmacySlip(c); }},
      {"InPatientSlip", 120, [](db::Connection& c, int) { return slipFormat(c, "I"); }},
      {"OutPatientSlip", 85, [](db::Connection& c, int) { return slipFormat(c, "O"); }},
      {"WardRequest", 1, [](db::Connection& c, int) { return wardRequest(c); }},
      {"Assessment", 1052, [](db::Connection& c, int) { return QString::number(db::AdvanceCounter(c, hospital_db::kAssessmentCounter)); }},
      {"WalkIn", 1004,
       [](db::Connection& c, int) { return walkin::NextNumber(c, QStringLiteral("SELECT * FROM PATIENT_DATA..tbLastWalkInNum")); }},
      {"SignIn", 1, [](db::Connection& c, int) { return signIn(c); }},
  };
  return cases;
}

// The number in a slip or request text ("PAI-0000120", "C1050PA", "WR-0000001", "W1004").
qlonglong numberIn(const QString& text) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(text);
  if (!m.hasMatch()) throw db::DbError(QStringLiteral("No number in '%1'").arg(text));
  return m.captured().toLongLong();
}

int rounds() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue(kRoundsVariable, &ok);
  return ok && n > 0 ? n : kDefaultRounds;
}

// ---- One workstation -----------------------------------------------------------------------------

// Runs only in a worker process (the test below starts it with the flag that runs disabled tests):
// draws every counter, one save per number. A save that met another workstation's lock for too
// long is rolled back and made again, as the user would; its number went back with it.
TEST(CounterWorker, DISABLED_DrawEveryCounter) {
  const QString target = qEnvironmentVariable(kWorkerDatabase);
  if (target.isEmpty()) GTEST_SKIP() << "started by Counters.FourWorkstationsNeverShareANumber";
  const int worker = gWorker = qEnvironmentVariableIntValue(kWorkerId);
  db::ConnectionPtr conn = openShared(target);
  const int n = rounds();
  int retried = 0;
  for (int round = 0; round < n; ++round) {
    for (const CounterCase& c : counterCases()) {
      for (;;) {
        try {
          conn->BeginTrans();
        } catch (const db::BusyError&) {
          ASSERT_LT(++retried, 50) << "the database stayed busy";
          continue;
        }
        try {
          const qlonglong number = numberIn(c.draw(*conn, round));
          conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbTestNumberDrawn (Counter, Number, Worker) VALUES (%1, %2, %3)",
                                c.name, number, worker));
          conn->CommitTrans();
          break;
        } catch (const db::BusyError&) {
          conn->RollbackTrans();
          ASSERT_LT(++retried, 50) << "the database stayed busy";
        } catch (const std::exception& e) {
          conn->RollbackTrans();
          FAIL() << c.name << ": " << e.what();
        }
      }
    }
  }
}

// ---- The run ---------------------------------------------------------------------------------------

TEST(Counters, FourWorkstationsNeverShareANumber) {
  // a file in the test's folder, or a database on the test cluster when the run is on a server
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const testsupport::TestDatabase database(dir.filePath(QStringLiteral("shared.db")));
  const QString target = database.dataSource();
  seedCounters(*openShared(target));

  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.push_back(testsupport::StartWorker(QStringLiteral("CounterWorker.DISABLED_DrawEveryCounter"),
                                               {{QString::fromLatin1(kWorkerDatabase), target},
                                                {QString::fromLatin1(kWorkerId), QString::number(w)},
                                                {QString::fromLatin1(kRoundsVariable), QString::number(rounds())}}));
  for (auto& p : workers) {
    const QString failure = testsupport::WorkerFailure(*p);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  }
  const qint64 elapsed = clock.elapsed();

  db::ConnectionPtr conn = openShared(target);
  const int each = kWorkers * rounds();
  for (const CounterCase& c : counterCases()) {
    SCOPED_TRACE(c.name);
    db::Recordset rs = conn->Execute(db::Sql(u"SELECT count(*) AS n, count(DISTINCT Number) AS distinctNumbers, min(Number) AS lowest, "
                                             u"max(Number) AS highest FROM CLINICAL_AREA..tbTestNumberDrawn WHERE Counter = %1",
                                             c.name));
    EXPECT_EQ(rs["n"].Value().toInt(), each);
    EXPECT_EQ(rs["distinctNumbers"].Value().toInt(), each) << "numbers handed out twice";
    EXPECT_EQ(rs["lowest"].Value().toLongLong(), c.first);
    EXPECT_EQ(rs["highest"].Value().toLongLong(), c.first + each - 1) << "numbers left out";
  }
  // The counters stand at the next number (the ward counter keeps the last one given).
  EXPECT_EQ(db::Number(conn->Execute("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").Fields(0).Value()), 1050 + each);
  EXPECT_EQ(db::Number(conn->Execute("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").Fields(0).Value()), 30044 + each);
  EXPECT_EQ(db::Number(conn->Execute("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoPHSlip").Fields(0).Value()), 5001 + each);
  db::Recordset setUp = conn->Execute("SELECT IPDSlip, OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'");
  EXPECT_EQ(db::Number(setUp["IPDSlip"].Value()), 120 + each);
  EXPECT_EQ(db::Number(setUp["OPDSlip"].Value()), 85 + each);
  EXPECT_EQ(db::Number(conn->Execute("SELECT RequestNum FROM STATION..tbNurseWardRequestNum").Fields(0).Value()), each);
  EXPECT_EQ(db::Number(conn->Execute("SELECT AssessmentNum FROM BILLING..tbAssessmentNum").Fields(0).Value()), 1052 + each);
  EXPECT_EQ(conn->Execute("SELECT lastopd FROM PATIENT_DATA..tbLastWalkInNum")["lastopd"].Text(), QStringLiteral("W%1").arg(1003 + each));
  // (a server numbers them from a sequence of its own, the file from this counter)
  if (!testsupport::OnServer()) {
    EXPECT_EQ(db::Number(conn->Execute("SELECT LastSequence FROM Clinical_Area..tbKVD_UserLoginNum").Fields(0).Value()), each);
  }
  EXPECT_EQ(db::Number(conn->Execute("SELECT count(*) FROM Clinical_Area..tbKVD_UserLogin").Fields(0).Value()), each);
  RecordProperty("numbersPerCounter", each);
  RecordProperty("milliseconds", int(elapsed));
}

// ---- The one way to take a number -------------------------------------------------------------------

KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbTestCounter (Kind varchar(5) NOT NULL, Number int)");
KAVDELL_TEST_GRANT("CLINICAL_AREA", "tbTestCounter", "UPDATE");

class TakeNumber : public testsupport::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    conn->Execute("INSERT INTO CLINICAL_AREA..tbTestCounter (Kind, Number) VALUES ('A', 10)");
    conn->Execute("INSERT INTO CLINICAL_AREA..tbTestCounter (Kind, Number) VALUES ('B', 700)");
  }
  db::Counter counter(const char* kind) { return {"CLINICAL_AREA..tbTestCounter", "Number", db::Sql(u"Kind = %1", kind)}; }
  int number(const char* kind) { return scalar(db::Sql(u"SELECT Number FROM CLINICAL_AREA..tbTestCounter WHERE Kind = %1", kind)).toInt(); }
};

TEST_F(TakeNumber, GivesTheNumberBeforeTheStepAndMovesOnlyItsRow) {
  struct Case {
    qlonglong step, returned, after;
  };
  for (const Case& c : {Case{1, 10, 11}, Case{0, 11, 11}, Case{5, 11, 16}, Case{0, 16, 16}}) {
    EXPECT_EQ(db::AdvanceCounter(*conn, counter("A"), c.step), c.returned) << "step " << c.step;
    EXPECT_EQ(number("A"), c.after);
  }
  EXPECT_EQ(number("B"), 700);
  EXPECT_EQ(conn->TransactionLevel(), 0);
}

TEST_F(TakeNumber, AFailedSaveGivesItsNumberBack) {
  conn->BeginTrans();
  EXPECT_EQ(db::AdvanceCounter(*conn, counter("B")), 700);
  conn->RollbackTrans();
  EXPECT_EQ(number("B"), 700);
  EXPECT_EQ(db::AdvanceCounter(*conn, counter("B")), 700);
}

TEST_F(TakeNumber, AMissingRowFailsOrIsMadeWhenTheCounterSaysHow) {
  db::Counter missing = counter("C");
  EXPECT_THROW(db::AdvanceCounter(*conn, missing), db::DbError);
  EXPECT_EQ(conn->TransactionLevel(), 0);
  missing.createRow = "INSERT INTO CLINICAL_AREA..tbTestCounter (Kind, Number) VALUES ('C', 0)";
  EXPECT_EQ(db::AdvanceCounter(*conn, missing), 0);
  EXPECT_EQ(db::AdvanceCounter(*conn, missing), 1);
  EXPECT_EQ(number("C"), 2);
}

// A counter carries on up to the largest number its int column holds and is then refused in its
// own words, the number left as it was, on both engines (the server never says "integer out of
// range", the file never hands out a number the server could not hold).
TEST_F(TakeNumber, AtItsLargestNumberTheCounterRefusesAndStaysPut) {
  conn->Execute("UPDATE CLINICAL_AREA..tbTestCounter SET Number = 2147483645 WHERE Kind = 'A'");
  EXPECT_EQ(db::AdvanceCounter(*conn, counter("A")), 2147483645);
  EXPECT_THROW(db::AdvanceCounter(*conn, counter("A"), 2), db::FullCounterError);
  EXPECT_EQ(db::AdvanceCounter(*conn, counter("A")), 2147483646);
  EXPECT_EQ(number("A"), 2147483647);
  EXPECT_EQ(db::AdvanceCounter(*conn, counter("A"), 0), 2147483647);
  try {
    db::AdvanceCounter(*conn, counter("A"));
    ADD_FAILURE() << "advanced past the largest number";
  } catch (const db::FullCounterError& e) {
    EXPECT_EQ(e.message, "The counter CLINICAL_AREA..tbTestCounter (Number) has reached its largest number, 2147483647: "
                         "no number was handed out.");
  }
  EXPECT_EQ(number("A"), 2147483647);
  EXPECT_EQ(number("B"), 700);
  EXPECT_EQ(conn->TransactionLevel(), 0);
  // a missing row is still missing, not full
  EXPECT_THROW(db::AdvanceCounter(*conn, counter("C")), db::DbError);
  try {
    db::AdvanceCounter(*conn, counter("C"));
  } catch (const db::FullCounterError&) {
    ADD_FAILURE() << "a missing row taken for a full counter";
  } catch (const db::DbError&) {
  }
}

// A get and its advance in two transactions no longer hold the number between them: the program's
// draws refuse to run outside the save's transaction.
TEST_F(TakeNumber, ADrawOutsideTheSavesTransactionIsRefused) {
  testsupport::OwnerConnection(*conn)->Execute("INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (30044)");
  EXPECT_THROW(posting::NextRequestNumber(*conn), db::DbError);
  EXPECT_EQ(scalar("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").toInt(), 30044);
  conn->BeginTrans();
  EXPECT_EQ(posting::NextRequestNumber(*conn), QStringLiteral("30044"));
  conn->CommitTrans();
  EXPECT_EQ(scalar("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum").toInt(), 30045);
}

// ---- Numbers issued, and the way back ----------------------------------------------------------------

// Where the test counter's numbers end up: "T<n>".
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbTestIssued (Num varchar(20) NOT NULL)");
KAVDELL_TEST_GRANT("CLINICAL_AREA", "tbTestIssued", "DELETE");

// The counter at `start` (and its largest number), the numbers issued already: the next `count`
// numbers it hands out begin at `next`; 0 when it has no room left (FullCounterError).
struct IssuedCase {
  const char* name;
  qlonglong start;
  std::vector<qlonglong> issued;
  qlonglong count;
  qlonglong next;
  bool holdsLast = false;
  qlonglong largest = 2147483647;
};

TEST_F(TakeNumber, PassesOverNumbersIssuedAndGoesBackFromItsEnd) {
  const IssuedCase cases[] = {
      {"passes over numbers issued", 10, {10, 11, 13}, 1, 12},
      {"a run needs every number of it free", 10, {12}, 3, 13},
      {"set back below numbers issued", 5, {5, 6, 7, 8, 9}, 1, 10},
      {"pushed to its largest number, back above the highest issued", 2147483647, {10, 11, 20}, 1, 21},
      {"a run that no longer fits goes back too", 2147483640, {10, 20}, 10, 21},
      {"past a number added at the top that leaves no room above it", 2147483647, {20, 2147483000}, 1, 21},
      {"nothing issued: from the first number", 2147483647, {}, 1, 1},
      {"a counter of the last number given", 2147483647, {1, 2, 3}, 1, 4, true},
      {"no room left anywhere", 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1, 0, false, 20},
      {"only a small room left: the highest", 25, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1, 4, false, 20},
  };
  for (const IssuedCase& c : cases) {
    SCOPED_TRACE(c.name);
    conn->Execute("DELETE FROM CLINICAL_AREA..tbTestIssued");
    for (const qlonglong n : c.issued) conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbTestIssued (Num) VALUES (%1)", QStringLiteral("T%1").arg(n)));
    conn->Execute(db::Sql(u"UPDATE CLINICAL_AREA..tbTestCounter SET Number = %1 WHERE Kind = 'A'", c.start));
    db::Counter issuedCounter = counter("A");
    issuedCounter.issued = {{"CLINICAL_AREA..tbTestIssued", "Num", QStringLiteral("T")}};
    issuedCounter.holdsLast = c.holdsLast;
    issuedCounter.largest = c.largest;
    if (c.next == 0) {
      EXPECT_THROW(db::DrawCounter(*conn, issuedCounter, c.count), db::FullCounterError);
      EXPECT_EQ(number("A"), c.start);
      continue;
    }
    EXPECT_EQ(db::DrawCounter(*conn, issuedCounter, c.count), c.next);
    // the counter stands past the numbers taken (or at the last one given)
    EXPECT_EQ(number("A"), c.next + c.count - (c.holdsLast ? 1 : 0));
    EXPECT_EQ(number("B"), 700);
    EXPECT_EQ(conn->TransactionLevel(), 0);
  }
}

// Each counter the program draws from, pushed to its largest number (by hand, with the workstation
// password), hands out the number after the highest one issued, in its own form: no counter stops
// the department for good.
struct PushedCounter {
  const char* name;
  const char* issue;  // a number issued already, where the program keeps it
  const char* push;
  std::function<QString(db::Connection&)> draw;
  const char* next;
};

TEST_F(TakeNumber, EveryCounterPushedToItsEndGoesBackByItself) {
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  for (const char* s : {"INSERT INTO CLINICAL_AREA..tbPulmoSlip (ChargeSlip) VALUES (1050)",
                        "INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (30044)",
                        "INSERT INTO CLINICAL_AREA..tbPulmoPHSlip (ChargeSlip) VALUES (5001)",
                        "INSERT INTO CLINICAL_AREA..tbChargeSlipSetUp (DepartmentCode, IPDSlip, OPDSlip) VALUES ('PA', 120, 85)",
                        "INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)",
                        "INSERT INTO BILLING..tbAssessmentNum (AssessmentNum) VALUES (1052)",
                        "INSERT INTO PATIENT_DATA..tbLastWalkInNum (lastopd, transnum) VALUES ('W1003', '1003')"})
    owner->Execute(QString::fromLatin1(s));
  const PushedCounter cases[] = {
      {"department slip", "INSERT INTO BILLING..tbBillDailyBill (RefNum) VALUES ('C1060R')", "UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = 2147483647",
       [](db::Connection& c) { return posting::NextDepartmentSlip(c); }, "C1061PA"},
      {"request number", "INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum) VALUES ('30050')",
       "UPDATE CLINICAL_AREA..tbPulmoRequestNum SET RequestNum = 2147483647", [](db::Connection& c) { return posting::NextRequestNumber(c); },
       "30051"},
      {"request number under a result", "INSERT INTO CLINICAL_AREA..tbPulmoResult (RequestNum) VALUES ('30060')",
       "UPDATE CLINICAL_AREA..tbPulmoRequestNum SET RequestNum = 2147483647", [](db::Connection& c) { return posting::NextRequestNumber(c); },
       "30061"},
      {"pharmacy slip", "INSERT INTO STATION..tbNurseLogBook (RequestNum) VALUES ('PH5010')",
       "UPDATE CLINICAL_AREA..tbPulmoPHSlip SET ChargeSlip = 2147483647", [](db::Connection& c) { return posting::NextPharmacySlip(c); },
       "PH5011"},
      {"ward request", "INSERT INTO STATION..tbNurseLogBook (RequestNum) VALUES ('WR-0000040')",
       "UPDATE STATION..tbNurseWardRequestNum SET RequestNum = 2147483647", [](db::Connection& c) { return wardRequest(c); }, "WR-0000041"},
      {"assessment", "INSERT INTO BILLING..tbCashAssessment (RefNum) VALUES ('PA1100')",
       "UPDATE BILLING..tbAssessmentNum SET AssessmentNum = 2147483647",
       [](db::Connection& c) { return QStringLiteral("PA%1").arg(db::DrawCounter(c, hospital_db::kAssessmentCounter)); }, "PA1101"},
      {"assessment number kept only in the register of those issued",
       "INSERT INTO BILLING..tbKVD_IssuedAssessment (RefNum) VALUES ('PA1200')",
       "UPDATE BILLING..tbAssessmentNum SET AssessmentNum = 2147483647",
       [](db::Connection& c) { return QStringLiteral("PA%1").arg(db::DrawCounter(c, hospital_db::kAssessmentCounter)); }, "PA1201"},
      {"in-patient slip of the server's form", "INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, RefNum) VALUES ('1', 'PAI-0000130')",
       "UPDATE CLINICAL_AREA..tbChargeSlipSetUp SET IPDSlip = 2147483647", [](db::Connection& c) { return slipFormat(c, "I"); },
       "PAI-0000131"},
      {"walk-in number", "INSERT INTO PATIENT_DATA..tbCashPatient (HospNum) VALUES ('W1010')",
       "UPDATE PATIENT_DATA..tbLastWalkInNum SET lastopd = 'W999999999', transnum = '999999999'",
       [](db::Connection& c) { return walkin::NextNumber(c, QStringLiteral("SELECT * FROM PATIENT_DATA..tbLastWalkInNum")); }, "W1011"},
  };
  for (const PushedCounter& c : cases) {
    SCOPED_TRACE(c.name);
    owner->Execute(QString::fromLatin1(c.issue));
    conn->Execute(QString::fromLatin1(c.push));
    conn->BeginTrans();
    try {
      EXPECT_EQ(c.draw(*conn), QString::fromLatin1(c.next));
      conn->CommitTrans();
    } catch (const std::exception& e) {
      conn->RollbackTrans();
      ADD_FAILURE() << e.what();
    }
  }
}

// ---- Numbers issued ahead of a counter ----------------------------------------------------------------

// The forms the program writes its numbers in, among texts that are no number of the counter's: the
// first number from `from` that begins `count` numbers up to `last` none of which is issued; 0 when
// there is none.
struct FormCase {
  const char* name;
  const char* prefix;
  QStringList suffixes;
  int width;
  std::vector<const char*> texts;  // in tbTestIssued
  qlonglong from, count, next;
  qlonglong last = 2147483647;
};

TEST_F(TakeNumber, FindsTheNumbersIssuedInEveryFormTheProgramWritesThem) {
  const QStringList slip = {QStringLiteral("R"), QStringLiteral("PA"), QStringLiteral("W")};
  const FormCase cases[] = {
      {"a slip under each of its letters", "C", slip, 0, {"C10R", "C11PA", "C12W", "C14PA"}, 10, 1, 13},
      {"in other letters, blanks after", "C", slip, 0, {"c10pa", "C11PA  "}, 10, 1, 12},
      {"numbers of other heads are not the counter's", "C", slip, 0, {"CX10PA", "PAC10", "RM-10", "10", "C-10", "PAI-0000010"}, 10, 1, 10},
      {"a fixed width", "PAI-", {QString()}, 7, {"PAI-0000120", "PAI-0000121", "PAO-0000122"}, 120, 1, 122},
      {"past its width", "PAI-", {QString()}, 7, {"PAI-9999999", "PAI-10000000"}, 9999999, 1, 10000001},
      {"numbers alone", "", {QString()}, 0, {"30044", "30045", "W30046"}, 30044, 1, 30046},
      {"a run needs room for all its numbers", "T", {QString()}, 0, {"T12", "T15", "T19"}, 10, 3, 16},
      {"numbers below it are not in its way", "T", {QString()}, 0, {"T1", "T2", "T9"}, 10, 1, 10},
      {"too many digits for any counter: no number", "T", {QString()}, 0, {"T1234567890123456789", "T10"}, 10, 1, 11},
      {"no room left up to the last number", "T", {QString()}, 0, {"T19", "T20"}, 18, 2, 0, 20},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    conn->Execute("DELETE FROM CLINICAL_AREA..tbTestIssued");
    for (const char* t : c.texts) conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbTestIssued (Num) VALUES (%1)", t));
    const db::IssuedAt at{"CLINICAL_AREA..tbTestIssued", "Num", QString::fromLatin1(c.prefix), c.suffixes, c.width};
    EXPECT_EQ(db::FirstFreeRun(*conn, {at}, c.from, c.count, c.last).value_or(0), c.next);
  }
}

// Thousands of numbers written ahead of each counter by hand, where the program keeps its numbers:
// the next draw passes over them in one statement, which reads each place through its index of
// issued numbers.
struct Ahead {
  const char* name;
  const char* counterRow;
  std::function<QString(qlonglong n)> text;  // the issued number n as kept
  const char* table;                         // where it is written, in the column of `text`
  const char* column;
  qlonglong first;
  std::function<QString(db::Connection&)> draw;
};

TEST_F(TakeNumber, PassesOverThousandsOfNumbersWrittenAheadInOneStatement) {
  constexpr int kAhead = 2000;
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
  const Ahead cases[] = {
      {"assessment", "INSERT INTO BILLING..tbAssessmentNum (AssessmentNum) VALUES (1052)", [](qlonglong n) { return QStringLiteral("PA%1").arg(n); },
       "BILLING..tbKVD_IssuedAssessment", "RefNum", 1052,
       [](db::Connection& c) { return QStringLiteral("PA%1").arg(db::DrawCounter(c, hospital_db::kAssessmentCounter)); }},
      {"department slip", "INSERT INTO CLINICAL_AREA..tbPulmoSlip (ChargeSlip) VALUES (1050)", [](qlonglong n) { return QStringLiteral("C%1PA").arg(n); },
       "BILLING..tbBillDailyBill", "RefNum", 1050, [](db::Connection& c) { return posting::NextDepartmentSlip(c); }},
      {"server-made slip", "INSERT INTO CLINICAL_AREA..tbChargeSlipSetUp (DepartmentCode, IPDSlip, OPDSlip) VALUES ('PA', 120, 85)",
       [](qlonglong n) { return QStringLiteral("PAO-%1").arg(n, 7, 10, QLatin1Char('0')); }, "BILLING..tbCashAssessment", "RefNum", 85,
       [](db::Connection& c) { return slipFormat(c, "O"); }},
      {"request number", "INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (30044)", [](qlonglong n) { return QString::number(n); },
       "CLINICAL_AREA..tbPulmoResult", "RequestNum", 30044, [](db::Connection& c) { return posting::NextRequestNumber(c); }},
      {"pharmacy slip", "INSERT INTO CLINICAL_AREA..tbPulmoPHSlip (ChargeSlip) VALUES (5001)", [](qlonglong n) { return QStringLiteral("PH%1").arg(n); },
       "STATION..tbNurseLogBook", "RequestNum", 5001, [](db::Connection& c) { return posting::NextPharmacySlip(c); }},
      {"ward request", "INSERT INTO STATION..tbNurseWardRequestNum (RequestNum) VALUES (0)",
       [](qlonglong n) { return QStringLiteral("WR-%1").arg(n, 7, 10, QLatin1Char('0')); }, "STATION..tbNurseLogBook", "RequestNum", 1,
       [](db::Connection& c) { return wardRequest(c); }},
      {"walk-in number", "INSERT INTO PATIENT_DATA..tbLastWalkInNum (lastopd, transnum) VALUES ('W1003', '1003')",
       [](qlonglong n) { return QStringLiteral("W%1").arg(n); }, "PATIENT_DATA..tbCashPatient", "HospNum", 1004,
       [](db::Connection& c) { return walkin::NextNumber(c, QStringLiteral("SELECT * FROM PATIENT_DATA..tbLastWalkInNum")); }},
  };
  for (const Ahead& c : cases) {
    SCOPED_TRACE(c.name);
    owner->Execute(QString::fromLatin1(c.counterRow));
    owner->BeginTrans();
    for (qlonglong n = c.first; n < c.first + kAhead; n += 250) {
      QStringList rows;
      for (qlonglong k = n; k < n + 250; ++k) rows << db::Sql(u"(%1)", c.text(k)).text();
      owner->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(QLatin1String(c.table), QLatin1String(c.column), rows.join(QLatin1Char(','))));
    }
    owner->CommitTrans();
    // a fresh workstation prepares the draw's statements, so that each is seen
    const db::ConnectionPtr desk = secondConnection();
    QStringList reads;
    db::Connection::WatchStatements([&](db::Connection&, const QString& sql, const QString&) {
      if (sql.contains(QLatin1String("kvd_issued_number"))) reads << sql;
    });
    std::optional<testsupport::EngineWork> work;
    if (!testsupport::OnServer()) work.emplace(*desk);
    desk->BeginTrans();
    try {
      EXPECT_EQ(c.draw(*desk), c.text(c.first + kAhead));
      desk->CommitTrans();
    } catch (const std::exception& e) {
      desk->RollbackTrans();
      ADD_FAILURE() << e.what();
    }
    db::Connection::WatchStatements({});
    ASSERT_EQ(reads.size(), 1) << reads.join(QLatin1Char('\n')).toStdString();
    if (work) {
      EXPECT_EQ(work->statements().at(reads.front()).runs, 1);
      // the save's own few around it, however many numbers stand ahead: no walk of one per number
      EXPECT_LT(work->runs(), 40) << "statements the draw ran";
    }
    if (testsupport::OnServer()) {
      for (const testsupport::PlanNode& node : testsupport::ServerPlanNodes(*desk, reads.front()))
        EXPECT_TRUE(node.index.contains(QLatin1String("issued")) && !node.wholeIndex) << node.type.toStdString() << " " << node.table.toStdString();
    } else {
      // each place is searched through its index of issued numbers; the rest are the statement's own rows
      for (const QString& line : testsupport::QueryPlan(*desk, reads.front())) {
        if (line.startsWith(QLatin1String("SCAN tb")) || line.startsWith(QLatin1String("SEARCH tb"))) {
          EXPECT_TRUE(line.contains(QLatin1String("COVERING INDEX")) && line.contains(QLatin1String("_Issued"))) << line.toStdString();
        }
      }
    }
  }
}

}  // namespace
