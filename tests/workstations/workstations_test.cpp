// Several workstations on one database, each a process of its own signed in as a different user,
// saving for the same admitted patient through the program's own save units: in-patient requests,
// out-patient charges, ward requests and revocations. Every number is handed out once, every save
// is whole, revocations net to nothing and the totals add up. A workstation killed in the middle
// of a save leaves it whole or absent and no lock behind. On the department server, a server that
// restarts while a workstation is idle or saving costs at most that save, never the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "charge_records/frmCancel.h"
#include "core/frmStandBy.h"
#include "core/globals.h"
#include "core/modMain.h"
#include "core/modMain_lookups.h"
#include "main_window/frmMainMenu.h"
#include "core/request_posting.h"
#include "core/request_revocation.h"
#include "hospital_db/init_server.h"
#include "hospital_db/password/credentials.h"
#include "outpatient_requests/frmOutRequest.h"
#include "patients/frmAddWalkIn.h"
#include "patients/walk_in_registration.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/components/listing_window.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/server_address.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "request_posting/posting_fixture.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"
#include "support/socket_relay.h"
#include "support/test_database.h"
#include "support/ward_supply_request.h"
#include "support/worker_process.h"
#include "ward_requests/WardRequestEntry.h"

extern bool gIsCancelMode;

namespace {

// ---- The users and the database they share ---------------------------------------------------------

// The fourth workstation's user, stored as the hospital's user master and the department's user
// administration store one. The department head gives the other workstations' users the rights of the
// request screens and the cancellation form.
constexpr testsupport::DemoUser kNurse{"NURSE", "nurse", "1004"};
const testsupport::DemoUser kUsers[] = {testsupport::kAdmin, testsupport::kTherapist, testsupport::kClerk, kNurse};
constexpr int kStations = 4;

void addUsers(db::Connection& conn) {
  // the user master is the owner's to write on a server; the rights are the department head's
  const db::ConnectionPtr owner = testsupport::OwnerConnection(conn);
  owner->BeginTrans();
  owner->Execute(db::Sql(u"INSERT INTO Password..tbPasswordMaster (EmployeeID, UserID, LastName, FirstName, MiddleName, Position, PasswordHash) "
                       u"VALUES (%1, %2, 'BAUTISTA', 'LIZA', 'GO', 'Ward Nurse', %3)",
                       kNurse.employeeCode, kNurse.userId, hospital_db::HashSecret(QString::fromLatin1(kNurse.password))));
  owner->Execute(db::Sql(u"INSERT INTO STATION..tbUserDepartmentAccess (EmployeeID, DepartmentID) VALUES (%1, 'PA')", kNurse.employeeCode));
  owner->CommitTrans();
  conn.BeginTrans();
  for (const testsupport::DemoUser* user : {&testsupport::kTherapist, &testsupport::kClerk, &kNurse})
    conn.Execute(db::Sql(u"CLINICAL_AREA..spPulmo_SaveUserRights %1,%2,%3", user->employeeCode, "|2|3|6|7|8|9|10", "1001"));
  conn.CommitTrans();
}

// What the parent hands each workstation.
constexpr char kDatabaseVar[] = "KAVDELL_STATION_DATABASE";
constexpr char kUserVar[] = "KAVDELL_STATION_USER";
constexpr char kRoundsVar[] = "KAVDELL_STATION_ROUNDS";
constexpr char kStopAtVar[] = "KAVDELL_STATION_STOP_AT";  // the audit row after which the save stops
constexpr char kStopKindVar[] = "KAVDELL_STATION_STOP_KIND";
constexpr char kIdleSaveVar[] = "KAVDELL_STATION_IDLE_SAVE_MS";  // the server's idle-save timeout
constexpr char kKeptVar[] = "KAVDELL_STATION_KEPT_FILE";        // where the saves owed a word are kept
constexpr char kAskAgainVar[] = "KAVDELL_STATION_ASK_AGAIN";    // the next start asks once more, at the test's word

// The server's time of the saves whose outcome is not confirmed, and what the user looks up for
// the request screen's save of DELA CRUZ, JUAN (an exam and a supply).
const QDateTime kSavedAt = db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30));
const QString kCharges = QStringLiteral("the charges of DELA CRUZ, JUAN (240101): 1001, 20001, entered at 05/06/2031 02:05:30 PM");

// Saves per workstation.
int rounds() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue(kRoundsVar, &ok);
  return ok && n > 0 ? n : 200;
}

// ---- One workstation --------------------------------------------------------------------------------

// What a save told its user, as the workstation reports it to the test.
struct Report {
  QString kind;  // IPD, OPD, WARD, REVOKED
  QString number;  // the slip, or the revoked request
  int lines = 0;
  double total = 0;
  QString line() const { return QStringLiteral("%1 %2 %3 %4").arg(kind, number).arg(lines).arg(total, 0, 'f', 2); }
  static Report parse(const QString& line) {
    const QStringList p = line.split(QLatin1Char(' '));
    return {p.value(0), p.value(1), p.value(2).toInt(), p.value(3).toDouble()};
  }
};

// A grid line as typed: the revenue check fills in its description.
posting::Line line(int row, const char* dept, const char* code, const char* quantity, const char* amount) {
  return postingtest::line(row, QString::fromLatin1(dept), QString::fromLatin1(code), QString(), QString::fromLatin1(quantity),
                           QString::fromLatin1(amount));
}

posting::Request admittedPatient() { return postingtest::AdmittedPatient(); }

// The out-patient screen states how its saves are posted; the workstation posts as it does.
struct OutPatientScreen : frmOutRequest {
  using frmOutRequest::fillRequest;
};

class Workstation : public testsupport::AppTest {
 protected:
  Workstation() { startOnSetUp = false; }
  // A workstation's process signs in on the database the test handed it.
  void SetUp() override {
    sharedDatabase = qEnvironmentVariable(kDatabaseVar);
    if (sharedDatabase.isEmpty()) GTEST_SKIP() << "a workstation of the Workstations tests, started by them";
    AppTest::SetUp();
    if (signInOnSetUp) {
      ASSERT_TRUE(signIn(kUsers[qEnvironmentVariableIntValue(kUserVar)]));
    }
  }
  void TearDown() override {
    gIsCancelMode = false;
    AppTest::TearDown();
  }

  bool signIn(const testsupport::DemoUser& user) {
    if (!start(user)) return false;
    // the request screen reads the stock cards' codes when it loads
    modMain::Load_StockCardRevenueIDs();
    return true;
  }

  // The request screen of the admitted patient saves one of two sets of lines.
  Report inPatientSave(int variant, int lineCount = 2) {
    std::vector<posting::Line> lines =
        variant % 2 ? std::vector<posting::Line>{line(1, "MD", "D0101", "1", "3000.00"), line(2, "CS", "20001", "1", "185.00"),
                                                 line(3, "OX", "OX02", "1", "1380.00")}
                    : std::vector<posting::Line>{line(1, "PA", "1001", "1", "1560.00"), line(2, "PH", "10001", "2", "77.00"),
                                                 line(3, "CS", "20001", "1", "185.00")};
    lines.resize(size_t(lineCount));
    return post(QStringLiteral("IPD"), admittedPatient(), lines);
  }

  // The out-patient screen of a registered out-patient (visit 56007B).
  Report outPatientSave() {
    posting::Request r;
    r.patIdNum = r.idNum = QStringLiteral("56007B");
    r.hospNum = QStringLiteral("100243");
    r.doctorId = r.attendingDoctorCode = QStringLiteral("D0101");
    r.doctorName = QStringLiteral("DR. RAMIREZ, JOSE M.");
    const auto fill = &OutPatientScreen::fillRequest;
    (ui::form<frmOutRequest>().*fill)(r);
    return post(QStringLiteral("OPD"), r, {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")});
  }

  Report post(const QString& kind, const posting::Request& r, std::vector<posting::Line> lines) {
    const std::optional<QString> user = posting::ProcessedBy();
    EXPECT_TRUE(user.has_value());
    if (!user) return {};
    posting::CheckRevenues(lines);
    ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    const posting::Outcome out = posting::Post(r, lines, *user);
    EXPECT_TRUE(out.saved) << out.error.toStdString();
    double total = 0;
    for (const posting::Line& l : lines) total += db::Number(l.amount);
    return {kind, out.chargeSlipNum, out.postedLines, total};
  }

  // The ward's central-supply request entry: the confined patient chosen from the listing, one
  // nasal cannula, saved.
  Report wardRequest() {
    WardRequestEntry& f = testsupport::EnterSupplyRequest();
    ui::script().expectMsgBox(QStringLiteral("Data Successfully Saved."), QStringLiteral("Message"), ui::vbOK, ui::vbOKOnly);
    f.cmdMedOption[0]->click();
    EXPECT_FALSE(f.IsLoaded());
    return {QStringLiteral("WARD"), QStringLiteral("240101"), 1, 65};
  }

  // The cancellation form revokes the whole of one request of DELA CRUZ, JUAN.
  Report revoke(const QString& requestNum) {
    frmCancel& f = postingtest::OpenCancellation(QStringLiteral("100231"), QStringLiteral("240101"), requestNum);
    EXPECT_EQ(f.txtRequestNum->text(), requestNum);
    f.txtReason->setText(QStringLiteral("double entry"));
    ui::script().expectMsgBox(QStringLiteral("Data Successfully Revoked."), QStringLiteral("Message"), ui::vbOK);
    f.cmdRevoke->click();
    const double amount = db::Number(
        gConn->Execute(db::Sql(u"SELECT Amount FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = %1", requestNum)).Fields(0).Value());
    return {QStringLiteral("REVOKED"), requestNum, 1, amount};
  }

  // The request numbers a slip's save wrote, in order.
  QStringList requestsOf(const QString& slip) {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(db::Sql(u"SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1 ORDER BY RequestNum", slip));
         !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).Text();
    return out;
  }

  static void tell(const Report& r) {
    std::printf("%s\n", qPrintable(r.line()));
    std::fflush(stdout);
  }

  // False: the workstation's test signs in itself.
  bool signInOnSetUp = true;
};

// Runs only in a workstation's process (the test below starts four): 200 saves for the same
// admitted patient, mixed as a department's day mixes them. Each save's report goes to the test.
TEST_F(Workstation, DISABLED_SaveAll) {
  QStringList revocable;
  const int n = rounds();
  for (int round = 0; round < n && !HasFatalFailure(); ++round) {
    Report r;
    switch (round % 8) {
      case 4: r = outPatientSave(); break;
      case 5: r = wardRequest(); break;
      case 7:
        if (!revocable.isEmpty()) {
          r = revoke(revocable.takeFirst());
          break;
        }
        [[fallthrough]];
      default:
        r = inPatientSave(round);
        // the first line of every other in-patient save is revoked later in the run
        if (round % 2 == 0) revocable << requestsOf(r.number).value(0);
    }
    tell(r);
    ASSERT_EQ(ui::script().pending(), 0);
  }
}

// Runs only in a workstation's process: one whole save, then a save that stops after its
// KAVDELL_STATION_STOP_AT-th audit row (inside its transaction) and tells the test so, to be
// killed there.
TEST_F(Workstation, DISABLED_SaveAndStopInside) {
  const Report whole = inPatientSave(0, 3);
  tell(whole);
  const int stopAt = qEnvironmentVariableIntValue(kStopAtVar);
  if (stopAt == 0) return;
  int audits = 0;
  db::ProcedureOverride stop(QStringLiteral("Clinical_Area"), QStringLiteral("spSaveUserLogs"), [&](db::Connection& c, const db::Args& a) {
    db::Recordset rs = stop.original()(c, a);
    if (++audits == stopAt) {
      // only a stop inside the save's transaction is told: the test waits for no other
      std::printf(c.TransactionLevel() > 0 ? "INSIDE\n" : "OUTSIDE THE SAVE\n");
      std::fflush(stdout);
      std::fgetc(stdin);  // the test kills the process here; its stdin stays open till then
    }
    return rs;
  });
  switch (qEnvironmentVariableIntValue(kStopKindVar)) {
    case 0: inPatientSave(1, 3); break;
    case 1: outPatientSave(); break;
    default: revoke(requestsOf(whole.number).value(1)); break;
  }
  ADD_FAILURE() << "the save was not stopped";
}

// Runs only in a workstation's process: a save that stops inside its transaction, tells the test
// so and waits there (the test freezes the process); when it goes on, it tells the user its save
// was not made.
TEST_F(Workstation, DISABLED_FreezeInsideASave) {
  db::SetIdleSaveTimeout(qEnvironmentVariableIntValue(kIdleSaveVar));
  db::ProcedureOverride stop(QStringLiteral("Clinical_Area"), QStringLiteral("spSaveUserLogs"), [&](db::Connection& c, const db::Args& a) {
    db::Recordset rs = stop.original()(c, a);
    std::printf("INSIDE\n");
    std::fflush(stdout);
    std::fgetc(stdin);
    return rs;
  });
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
  posting::CheckRevenues(lines);
  ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
  const posting::Outcome out = posting::Post(admittedPatient(), lines, QString::fromLatin1(kUsers[qEnvironmentVariableIntValue(kUserVar)].employeeCode));
  EXPECT_FALSE(out.saved);
  std::printf("NOT SAVED\n");
  std::fflush(stdout);
}

// Runs only in a workstation's process: the request screen's save, whose COMMIT the test cuts off
// with the server out of reach at once ("Save Not Confirmed!"); the exit question names it; the
// program ends.
TEST_F(Workstation, DISABLED_EndWithAWordOwed) {
  posting::KeepUnconfirmedSavesIn(qEnvironmentVariable(kKeptVar));
  clk::setServerNow(kSavedAt);
  db::SetOutcomeWait([](int) { return false; });
  std::printf("SIGNED IN\n");
  std::fflush(stdout);
  std::fgetc(stdin);  // the test cuts the next COMMIT off
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
  posting::CheckRevenues(lines);
  ui::script().expectMsgBoxPrefix(QStringLiteral("Save Not Confirmed!"), QStringLiteral("Message"), ui::vbOK);
  EXPECT_FALSE(posting::Post(admittedPatient(), lines, QString::fromLatin1(kNurse.employeeCode)).saved);
  ui::script().expectMsgBox(QStringLiteral("Are you sure you want to exit the program?\n\nThe department server has not yet told whether "
                                           "these saves were made:\n\n") +
                                kCharges + QStringLiteral("\n\nThe program asks the server at its next start on this workstation and tells you then."),
                            QStringLiteral("Message"), ui::vbYes, ui::vbYesNo | ui::vbQuestion);
  EXPECT_TRUE(frmMainMenu::ConfirmExit());
  db::SetOutcomeWait({});
  posting::KeepUnconfirmedSavesIn(QString());
}

// The program's next start on the workstation, signed in as the test says: each word it tells
// before its main window is shown goes to the test, a line each. At the test's word
// (KAVDELL_STATION_ASK_AGAIN) it asks once more, as its timer does, and tells what that brings.
class NextStart : public Workstation {
 protected:
  NextStart() { signInOnSetUp = false; }
  void SetUp() override {
    Workstation::SetUp();
    posting::KeepUnconfirmedSavesIn(qEnvironmentVariable(kKeptVar));
  }
  void TearDown() override {
    posting::KeepUnconfirmedSavesIn(QString());
    Workstation::TearDown();
  }
  static void tellTold(qsizetype from) {
    for (qsizetype i = from; i < ui::script().messages().size(); ++i) std::printf("TOLD %s\n", qPrintable(ui::script().messages()[i].text));
    std::fflush(stdout);
  }
};

TEST_F(NextStart, DISABLED_TellWhatIsOwed) {
  // what had been told when the main window came up
  struct MainShown : QObject {
    qsizetype told = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmMainMenu") && told < 0) told = ui::script().messages().size();
      return false;
    }
  } mainShown;
  qApp->installEventFilter(&mainShown);
  const testsupport::DemoUser& user = kUsers[qEnvironmentVariableIntValue(kUserVar)];
  expectSignIn(QString::fromLatin1(user.userId), QString::fromLatin1(user.password));
  ui::script().expectMsgBoxPrefix(QString(), QStringLiteral("Message"), ui::vbOK);
  ASSERT_TRUE(modMain::Main());
  qApp->removeEventFilter(&mainShown);
  EXPECT_EQ(mainShown.told, 1) << "the word came after the main window";
  tellTold(0);
  if (qEnvironmentVariableIntValue(kAskAgainVar) == 0) {
    EXPECT_FALSE(posting::AskingAgain());
    return;
  }
  // still unknown: kept, and asked again by the program's own timer
  EXPECT_EQ(posting::UnconfirmedSaves(), 1);
  EXPECT_TRUE(posting::AskingAgain());
  std::printf("ASKING\n");
  std::fflush(stdout);
  std::fgetc(stdin);
  const qsizetype told = ui::script().messages().size();
  ui::script().expectMsgBoxPrefix(QString(), QStringLiteral("Message"), ui::vbOK);
  posting::AskAgainForOutcomes();
  QCoreApplication::processEvents();
  tellTold(told);
  EXPECT_EQ(posting::UnconfirmedSaves(), 0);
  EXPECT_FALSE(posting::AskingAgain());
}

// ---- What the saves left ----------------------------------------------------------------------------

// Reads the rows every save writes and checks them against what the workstations reported.
class Ledger {
 public:
  // The request rows already there (the demo's) are left out of every check.
  explicit Ledger(db::Connection& conn) {
    for (db::Recordset rs = conn.Execute("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster"); !rs.Eof(); rs.MoveNext())
      before_.insert(rs.Fields(0).Text());
    for (db::Recordset rs = conn.Execute("SELECT RequestNum FROM STATION..tbNurseLogBook"); !rs.Eof(); rs.MoveNext())
      nurseBefore_.insert(rs.Fields(0).Text());
  }

  // Every report of a run: `expectWhole` those of saves that ended. Returns how many request rows
  // were checked.
  int check(db::Connection& conn, const std::vector<Report>& reports) {
    struct Request {
      QString slip, item, revenue, status;
      double amount;
    };
    std::map<QString, Request> requests;  // by request number
    int requestRows = 0;
    for (db::Recordset rs = conn.Execute("SELECT RequestNum, RefNum, ItemID, RevenueID, Amount, RequestStatus FROM CLINICAL_AREA..tbPulmoMaster");
         !rs.Eof(); rs.MoveNext()) {
      const QString num = rs["RequestNum"].Text();
      if (before_.count(num)) continue;
      ++requestRows;
      requests[num] = {rs["RefNum"].Text(), rs["ItemID"].Text().trimmed(), rs["RevenueID"].Text(), rs["RequestStatus"].Text(),
                       db::Number(rs["Amount"].Value())};
    }
    EXPECT_EQ(int(requests.size()), requestRows) << "a request number was handed out twice";

    // What each slip and item was charged, and how often, on the account and on the stock cards.
    std::map<std::pair<QString, QString>, std::pair<double, int>> bills, cards;
    const auto sums = [&](const char* sql, auto& into) {
      for (db::Recordset rs = conn.Execute(QString::fromLatin1(sql)); !rs.Eof(); rs.MoveNext()) {
        auto& s = into[{rs.Fields(0).Text(), rs.Fields(1).Text().trimmed()}];
        s.first += db::Number(rs.Fields(2).Value());
        s.second += db::Number(rs.Fields(2).Value()) > 0 ? 1 : 0;
      }
    };
    sums("SELECT RefNum, ItemID, Amount FROM BILLING..tbBillDailyBill", bills);
    sums("SELECT RefNum, ItemID, Amount FROM INVENTORY..tbInvStockCard", cards);
    std::set<QString> nurseRows;
    for (db::Recordset rs = conn.Execute("SELECT RequestNum FROM STATION..tbNurseLogBook"); !rs.Eof(); rs.MoveNext())
      nurseRows.insert(rs.Fields(0).Text());
    std::map<QString, int> audits;  // "slip - item"
    for (db::Recordset rs = conn.Execute("SELECT Remarks FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save Charges%'"); !rs.Eof();
         rs.MoveNext()) {
      const QString remarks = rs.Fields(0).Text();
      const int open = remarks.lastIndexOf(QLatin1String("( ")), close = remarks.lastIndexOf(QLatin1String(" )"));
      ++audits[remarks.mid(open + 2, close - open - 2)];
    }

    // The slips the workstations were told, each once, and nothing of any other save.
    std::map<QString, const Report*> slips;
    std::set<QString> revoked;
    double told = 0;
    int wardSaves = 0;
    for (const Report& r : reports) {
      if (r.kind == QLatin1String("IPD") || r.kind == QLatin1String("OPD")) {
        EXPECT_TRUE(slips.emplace(r.number, &r).second) << "slip " << r.number.toStdString() << " handed out twice";
        told += r.total;
      } else if (r.kind == QLatin1String("REVOKED")) {
        EXPECT_TRUE(revoked.insert(r.number).second) << "revoked twice: " << r.number.toStdString();
        told -= r.total;
      } else if (r.kind == QLatin1String("WARD")) {
        ++wardSaves;
      }
    }
    std::map<QString, std::pair<int, double>> perSlip;
    double charged = 0;
    for (const auto& [num, q] : requests) {
      SCOPED_TRACE((q.slip + QLatin1Char(' ') + num + QLatin1Char(' ') + q.item).toStdString());
      EXPECT_TRUE(slips.count(q.slip)) << "a request of a save nobody was told of";
      perSlip[q.slip].first += 1;
      perSlip[q.slip].second += q.amount;
      // Where the line's charge stands: the account for exams and fees, the stock cards for the rest.
      const bool billed = q.revenue == QLatin1String("PA") || q.revenue == QLatin1String("MD");
      const auto& where = billed ? bills : cards;
      const auto found = where.find({q.slip, q.item});
      if (found == where.end()) {
        ADD_FAILURE() << "a request without its " << (billed ? "bill line" : "stock card");
        continue;
      }
      EXPECT_EQ(found->second.second, 1) << "charged more than once";
      const bool isRevoked = q.status == QLatin1String("R");
      EXPECT_EQ(isRevoked, revoked.count(num) == 1) << "status " << q.status.toStdString();
      EXPECT_NEAR(found->second.first, isRevoked ? 0 : q.amount, 0.005) << (isRevoked ? "a revocation that does not net to nothing" : "");
      charged += found->second.first;
      if (q.revenue == QLatin1String("PA")) {
        EXPECT_TRUE(nurseRows.count(num)) << "an exam without its log-book row";
      }
      EXPECT_EQ(audits[q.slip + QStringLiteral(" - ") + q.item], 1) << "audit rows";
    }
    for (const auto& [slip, r] : slips) {
      SCOPED_TRACE(slip.toStdString());
      EXPECT_EQ(perSlip[slip].first, r->lines) << "request rows of the save";
      EXPECT_NEAR(perSlip[slip].second, r->total, 0.005) << "the save's total";
    }
    EXPECT_NEAR(charged, told, 0.005) << "what the account and stock cards hold against what the saves reported";

    // The ward's requests: one log-book row each, each with a number of its own.
    std::set<QString> wardNumbers;
    int wardRows = 0;
    for (db::Recordset rs = conn.Execute("SELECT RequestNum FROM STATION..tbNurseLogBook WHERE ItemID = '20003' AND IdNum = '240101'"); !rs.Eof();
         rs.MoveNext()) {
      if (nurseBefore_.count(rs.Fields(0).Text())) continue;
      ++wardRows;
      wardNumbers.insert(rs.Fields(0).Text());
    }
    EXPECT_EQ(wardRows, wardSaves);
    EXPECT_EQ(int(wardNumbers.size()), wardRows) << "a ward request number handed out twice";
    return requestRows;
  }

 private:
  std::set<QString> before_, nurseBefore_;
};

std::vector<Report> reportsIn(const QString& output) {
  std::vector<Report> out;
  for (const QString& l : output.split(QLatin1Char('\n'))) {
    const Report r = Report::parse(l.trimmed());
    if (r.kind == QLatin1String("IPD") || r.kind == QLatin1String("OPD") || r.kind == QLatin1String("WARD") || r.kind == QLatin1String("REVOKED"))
      out.push_back(r);
  }
  return out;
}

// The database the workstations share: the demo hospital with the fourth user.
class SharedDemo {
 public:
  SharedDemo() : database_(dir_.filePath(QStringLiteral("shared.db")), testsupport::TestDatabase::Contents::Demo) {
    addUsers(*database_.open());
  }
  QString source() const { return database_.dataSource(); }
  db::ConnectionPtr open() const { return database_.open(); }

 private:
  QTemporaryDir dir_;
  testsupport::TestDatabase database_;
};

TEST(Workstations, FourAtOnceOnOnePatient) {
  const SharedDemo shared;
  db::ConnectionPtr conn = shared.open();
  Ledger ledger(*conn);
  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<QProcess>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back(testsupport::StartWorker(QStringLiteral("Workstation.DISABLED_SaveAll"),
                                                {{QString::fromLatin1(kDatabaseVar), shared.source()},
                                                 {QString::fromLatin1(kUserVar), QString::number(s)},
                                                 {QString::fromLatin1(kRoundsVar), QString::number(rounds())}}));
  std::vector<Report> reports;
  for (auto& p : stations) {
    QByteArray output;
    const QString failure = testsupport::WorkerFailure(*p, &output);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    const std::vector<Report> own = reportsIn(QString::fromUtf8(output));
    EXPECT_EQ(int(own.size()), rounds()) << "every save reported as made";
    reports.insert(reports.end(), own.begin(), own.end());
  }
  const qint64 elapsed = clock.elapsed();
  const int requests = ledger.check(*conn, reports);
  EXPECT_GT(requests, kStations * rounds());
  // every workstation's user signed in
  EXPECT_EQ(conn->Execute("SELECT count(DISTINCT EmployeeID) FROM Clinical_Area..tbKVD_UserLogin").Fields(0).Value().toInt(), kStations);
  std::cout << "[ stations ] " << kStations << " x " << rounds() << " saves in " << elapsed << " ms" << std::endl;
  RecordProperty("milliseconds", int(elapsed));
}

// ---- Killed in the middle of a save ----------------------------------------------------------------------

TEST(Workstations, KilledInsideASaveLeavesItWholeOrAbsent) {
  const SharedDemo shared;
  db::ConnectionPtr conn = shared.open();
  Ledger ledger(*conn);
  std::vector<Report> reports;
  constexpr int kKills = 30;
  for (int k = 0; k <= kKills; ++k) {
    SCOPED_TRACE(k);
    // the last workstation only saves: the one after the last kill
    const int stopAt = k == kKills ? 0 : 1 + (k / 3) % 2, kind = k % 3;
    auto p = testsupport::StartWorker(QStringLiteral("Workstation.DISABLED_SaveAndStopInside"),
                                      {{QString::fromLatin1(kDatabaseVar), shared.source()},
                                       {QString::fromLatin1(kUserVar), QString::number(k % kStations)},
                                       {QString::fromLatin1(kStopAtVar), QString::number(kind == 2 ? 1 : stopAt)},
                                       {QString::fromLatin1(kStopKindVar), QString::number(kind)}});
    // the whole save before, made after the last workstation was killed inside its own
    const QString saved = testsupport::WaitForLine(*p, QStringLiteral("IPD "));
    ASSERT_FALSE(saved.isEmpty()) << testsupport::WorkerFailure(*p).toStdString();
    reports.push_back(Report::parse(saved));
    if (stopAt == 0) {
      const QString failure = testsupport::WorkerFailure(*p);
      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
      break;
    }
    ASSERT_EQ(testsupport::WaitForLine(*p, QStringLiteral("INSIDE")), QStringLiteral("INSIDE")) << testsupport::WorkerFailure(*p).toStdString();
    p->kill();
    ASSERT_TRUE(p->waitForFinished(30000));
  }
  ledger.check(*conn, reports);
  // nothing of a killed save is on the account: the revocations never happened
  EXPECT_EQ(conn->Execute("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestStatus = 'R' AND ReasonCancellation = 'double entry'")
                .Fields(0)
                .Value()
                .toInt(),
            0);
}

// ---- The department server restarts ---------------------------------------------------------------------

// A cluster of the test's own, restarted under a workstation signed in on it.
class ServerRestart : public Workstation {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::OnServer()) return;
    parent_ = std::make_unique<QTemporaryDir>();
    // the cluster's owner (postgres, when the tests run as root) must reach the folder
    QFile::setPermissions(parent_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther);
    dir_ = parent_->filePath(QStringLiteral("cluster"));
    QString out;
    if (!cluster(QStringLiteral("start"), &out)) {
      error_ = out;
      return;
    }
    uri_ = out.trimmed();
    QString said, err;
    QTextStream o(&said), e(&err);
    if (!hospital_db::InitServer(uri_, true, o, e)) error_ = err;
    else if (const QString refused = pgtest::AllowTestClock(uri_); !refused.isEmpty()) error_ = refused;
    else addUsers(*db::Connection::Open(pgtest::WorkstationUri(uri_)));
  }
  static void TearDownTestSuite() {
    if (!uri_.isEmpty()) cluster(QStringLiteral("stop"));
    parent_.reset();
  }
  void SetUp() override {
    if (!testsupport::OnServer()) GTEST_SKIP() << "a server restart means nothing for the embedded file";
    ASSERT_TRUE(error_.isEmpty()) << error_.toStdString();
    sharedDatabase = workstationAddress();
    AppTest::SetUp();
    ASSERT_TRUE(signIn(kNurse));
  }

  static bool cluster(const QString& command, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral(KAVDELL_SOURCE_DIR "/scripts/pg-cluster.sh"), {command, dir_});
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out) *out = QString::fromUtf8(ok ? p.readAllStandardOutput() : p.readAllStandardError());
    return ok;
  }
  static void restart() { ASSERT_TRUE(cluster(QStringLiteral("restart"))); }
  // The address the workstation signs in with.
  virtual QString workstationAddress() { return pgtest::WorkstationUri(uri_); }

  static inline std::unique_ptr<QTemporaryDir> parent_;
  static inline QString dir_, uri_, error_;
};

TEST_F(ServerRestart, AnIdleWorkstationSavesAfterTheRestart) {
  Ledger ledger(*gConn);
  std::vector<Report> reports = {inPatientSave(0)};
  restart();
  reports.push_back(inPatientSave(1));
  reports.push_back(revoke(requestsOf(reports[0].number).value(0)));
  ledger.check(*gConn, reports);
}

TEST_F(ServerRestart, ASaveCutOffByTheRestartIsNotWrittenAndTheNextOneIs) {
  Ledger ledger(*gConn);
  const QStringList counters = {QStringLiteral("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"),
                                QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum")};
  QStringList before;
  for (const QString& c : counters) before << scalar(c).toString();
  {
    // the server restarts after the save's first line is written
    bool restarted = false;
    db::ProcedureOverride cut(QStringLiteral("Clinical_Area"), QStringLiteral("spSaveUserLogs"), [&](db::Connection& c, const db::Args& a) {
      db::Recordset rs = cut.original()(c, a);
      if (!restarted) {
        restarted = true;
        restart();
      }
      return rs;
    });
    std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
    posting::CheckRevenues(lines);
    ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
    const posting::Outcome out = posting::Post(admittedPatient(), lines, QString::fromLatin1(kNurse.employeeCode));
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(out.saved);
  }
  QStringList after;
  for (const QString& c : counters) after << scalar(c).toString();
  EXPECT_EQ(after, before) << "the cut-off save took numbers";
  EXPECT_EQ(ledger.check(*gConn, {}), 0) << "rows of the cut-off save";
  // the same workstation, without a restart of the program
  const std::vector<Report> reports = {inPatientSave(0), wardRequest()};
  ledger.check(*gConn, reports);
}

// A workstation frozen inside a save (SIGSTOP) holds the save lock only until the server's
// idle-save timeout ends its session: another workstation's save waits for it and is made. The
// frozen one, woken, tells its user the save was not made, and nothing of it is written.
TEST_F(ServerRestart, AFrozenWorkstationFreesTheOthersAndItsSaveIsNotMade) {
  Ledger ledger(*gConn);
  constexpr int kIdleSaveMs = 1500;
  auto frozen = testsupport::StartWorker(QStringLiteral("Workstation.DISABLED_FreezeInsideASave"),
                                         {{QString::fromLatin1(kDatabaseVar), uri_},
                                          {QString::fromLatin1(kUserVar), QStringLiteral("1")},
                                          {QString::fromLatin1(kIdleSaveVar), QString::number(kIdleSaveMs)}});
  ASSERT_EQ(testsupport::WaitForLine(*frozen, QStringLiteral("INSIDE")), QStringLiteral("INSIDE"))
      << testsupport::WorkerFailure(*frozen).toStdString();
  ASSERT_EQ(::kill(pid_t(frozen->processId()), SIGSTOP), 0);
  QElapsedTimer waited;
  waited.start();
  const Report saved = inPatientSave(0);
  const qint64 msecs = waited.elapsed();
  EXPECT_LT(msecs, kIdleSaveMs + 5000) << "the others wait for the idle-save timeout, not longer";
  std::cout << "[ frozen ] another workstation saved " << msecs << " ms after one froze inside a save (idle-save timeout "
            << kIdleSaveMs << " ms)" << std::endl;
  ASSERT_EQ(::kill(pid_t(frozen->processId()), SIGCONT), 0);
  frozen->write("\n");
  EXPECT_EQ(testsupport::WaitForLine(*frozen, QStringLiteral("NOT SAVED")), QStringLiteral("NOT SAVED"));
  const QString failure = testsupport::WorkerFailure(*frozen);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  ledger.check(*gConn, {saved});
}

// The workstation reaches the server through a relay of the test's, which cuts it off at the
// test's word: under a save's COMMIT, or wholly (a server out of reach).
class RelayedServer : public ServerRestart {
 protected:
  void SetUp() override {
    if (!testsupport::OnServer()) GTEST_SKIP() << "a server connection means nothing for the embedded file";
    const QUrlQuery query(QUrl(uri_).query());
    const QString host = query.queryItemValue(QStringLiteral("host")), port = query.queryItemValue(QStringLiteral("port"));
    relay_ = std::make_unique<testsupport::SocketRelay>(relayDir_.path(), port.toInt(), host + QStringLiteral("/.s.PGSQL.") + port);
    ASSERT_TRUE(relay_->ok());
    // the time a save reads, and names when its outcome is not confirmed
    clk::setServerNow(kSavedAt);
    ServerRestart::SetUp();
  }
  void TearDown() override {
    db::SetOutcomeWait({});
    ServerRestart::TearDown();
    relay_.reset();
    clk::resetClocks();
  }

  // The request screen's save of DELA CRUZ, JUAN: an exam and a supply.
  posting::Outcome postCharges() {
    std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
    posting::CheckRevenues(lines);
    return posting::Post(admittedPatient(), lines, QString::fromLatin1(kNurse.employeeCode));
  }
  // ... timed, the test's pauses ended with it.
  posting::Outcome postChargesTimed(qint64* msecs) {
    QElapsedTimer clock;
    clock.start();
    const posting::Outcome out = postCharges();
    *msecs = clock.elapsed();
    db::SetOutcomeWait({});
    return out;
  }
  // What the user is told of it at once.
  enum class Told { Saved, NotSaved, NotConfirmed };
  static void expectTold(Told told) {
    if (told == Told::Saved) ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    else if (told == Told::NotSaved)
      ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
    else ui::script().expectMsgBox(notConfirmedCharges(), QStringLiteral("Message"), ui::vbOK);
  }
  // What its user reads when its outcome could not be asked: the patient, the items and the time,
  // never the slip it drew.
  static QString notConfirmedCharges() {
    return QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: ") + kCharges +
           QStringLiteral(". It may have been saved: do not save it again before the program tells you whether it was, which it does "
                          "as soon as the server answers, or before you have looked it up.");
  }
  // ... and the word that follows, once the server answers: the slip only when it was made.
  static void expectLaterWord(bool made) {
    if (made)
      ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved! The server now answers: this save was made (charge slip C"),
                                      QStringLiteral("Message"), ui::vbOK);
    else
      ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! The server now answers: this save was not made, nothing of "
                                               "it was written: ") + kCharges + QStringLiteral(". Save it again."),
                                QStringLiteral("Message"), ui::vbOK);
  }
  // The slip a "made" word names; its text checked whole.
  static QString slipIn(const QString& word) {
    const QString slip = word.section(QStringLiteral("(charge slip "), 1).section(QLatin1Char(')'), 0, 0);
    EXPECT_EQ(word, QStringLiteral("Data Successfully Saved! The server now answers: this save was made (charge slip %1): ").arg(slip) +
                        kCharges + QStringLiteral(". Do not save it again."));
    return slip;
  }
  QString workstationAddress() override {
    QUrl url(pgtest::WorkstationUri(uri_));
    QUrlQuery query(url.query());
    query.removeQueryItem(QStringLiteral("host"));
    query.addQueryItem(QStringLiteral("host"), relayDir_.path());
    url.setQuery(query);
    return url.toString();
  }

  QTemporaryDir relayDir_;
  std::unique_ptr<testsupport::SocketRelay> relay_;
};

// The answer to a save's COMMIT is lost with the connection, after the server committed (also when
// the server stops right after it): the workstation asks the server on a new connection and tells
// the truth: saved, with its slip, once. A COMMIT that never reached the server is not saved, and
// its session, left open on the server, is ended so that it frees the save lock.
TEST_F(RelayedServer, ASaveWhoseCommitAnswerIsLostIsToldAsItEnded) {
  const QStringList counters = {QStringLiteral("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip"),
                                QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum")};
  int saves = 0, falselyNotSaved = 0;
  const struct {
    const char* name;
    testsupport::SocketRelay::Cut cut;
    bool restart;
  } runs[] = {{"the answer lost", testsupport::SocketRelay::Cut::Answer, false},
              {"the answer lost", testsupport::SocketRelay::Cut::Answer, false},
              {"the server stopped right after the COMMIT", testsupport::SocketRelay::Cut::Answer, true},
              {"the answer lost", testsupport::SocketRelay::Cut::Answer, false},
              {"the COMMIT lost", testsupport::SocketRelay::Cut::Commit, false}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    Ledger ledger(*gConn);
    QStringList before;
    for (const QString& c : counters) before << scalar(c).toString();
    bool restarted = false;
    relay_->cutNextCommit(run.cut, [&] {
      if (run.restart) restarted = cluster(QStringLiteral("restart"));
    });
    std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
    posting::CheckRevenues(lines);
    const bool committed = run.cut == testsupport::SocketRelay::Cut::Answer;
    if (committed) ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    else ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
    const posting::Outcome out = posting::Post(admittedPatient(), lines, QString::fromLatin1(kNurse.employeeCode));
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_TRUE(relay_->cutDone());
    EXPECT_EQ(restarted, run.restart);
    EXPECT_EQ(out.saved, committed) << out.error.toStdString();
    if (!committed) {
      QStringList after;
      for (const QString& c : counters) after << scalar(c).toString();
      EXPECT_EQ(after, before) << "the save that was not made took numbers";
      EXPECT_EQ(ledger.check(*gConn, {}), 0);
      continue;
    }
    ++saves;
    if (!out.saved) ++falselyNotSaved;
    // the slip told is on the server with its lines, once
    EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), out.chargeSlipNum, out.postedLines, 1745}}), 2);
  }
  // the workstation saves on, without a restart of the program
  Ledger ledger(*gConn);
  ledger.check(*gConn, {inPatientSave(0)});
  std::cout << "[ lost answers ] " << saves << " saves whose COMMIT answer was lost, " << falselyNotSaved
            << " told \"not saved\", 0 double charges (every slip's rows checked once)" << std::endl;
}

// The server is out of reach when the answer to a save's COMMIT is lost (it restarts): the workstation
// keeps asking it, a bounded time, and tells the truth once it answers. Asked past the bound, the
// user reads no "not saved" headline but what to look up (the patient, the items, the time: never
// the slip the save drew), and is told the outcome by itself once the server answers again, the
// slip with it when the save was made. Pauses are the test's: the server comes back at the third.
TEST_F(RelayedServer, ASaveWhoseServerIsOutOfReachIsToldOnceItAnswers) {
  const struct {
    const char* name;
    testsupport::SocketRelay::Cut cut;
    int pausesUntilBack;  // -1: not within the wait
  } runs[] = {{"answer lost, server back within the wait", testsupport::SocketRelay::Cut::Answer, 3},
              {"COMMIT lost, server back within the wait", testsupport::SocketRelay::Cut::Commit, 3},
              {"answer lost, server back after the wait", testsupport::SocketRelay::Cut::Answer, -1},
              {"COMMIT lost, server back after the wait", testsupport::SocketRelay::Cut::Commit, -1}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    Ledger ledger(*gConn);
    int pauses = 0;
    db::SetOutcomeWait([&](int) {
      if (++pauses == run.pausesUntilBack) relay_->setRefusing(false);
      return run.pausesUntilBack > 0;
    });
    // the open connection stays; the server takes no new one until it is back
    relay_->refuseNewConnections();
    relay_->cutNextCommit(run.cut);
    std::vector<posting::Line> lines = {line(1, "PA", "1001", "1", "1560.00"), line(2, "CS", "20001", "1", "185.00")};
    posting::CheckRevenues(lines);
    const bool committed = run.cut == testsupport::SocketRelay::Cut::Answer;
    if (run.pausesUntilBack < 0) ui::script().expectMsgBox(notConfirmedCharges(), QStringLiteral("Message"), ui::vbOK);
    else if (committed) ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    else ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
    const posting::Outcome out = posting::Post(admittedPatient(), lines, QString::fromLatin1(kNurse.employeeCode));
    db::SetOutcomeWait({});
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_TRUE(relay_->cutDone());
    QString slip = out.chargeSlipNum;
    if (run.pausesUntilBack < 0) {
      EXPECT_EQ(pauses, 1);
      EXPECT_FALSE(out.saved);
      EXPECT_EQ(out.error, notConfirmedCharges());
      relay_->setRefusing(false);
      // the next statement reaches the server: the outcome is told by itself
      expectLaterWord(committed);
      scalar(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbPulmoSlip"));
      QCoreApplication::processEvents();
      ASSERT_EQ(ui::script().pending(), 0);
      if (committed) slip = slipIn(ui::script().messages().last().text);
    } else {
      EXPECT_EQ(pauses, 3);
      EXPECT_EQ(out.saved, committed) << out.error.toStdString();
    }
    if (committed) EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), slip, 2, 1745}}), 2);
    else EXPECT_EQ(ledger.check(*gConn, {}), 0);
  }
}

// The server stopped at once (an immediate stop, a crash) while the workstation was idle, and
// started again: the statement that meets the closed connection runs again on a new one, a reading
// as a save, as after any restart.
TEST_F(RelayedServer, AfterTheServerStoppedAtOnceTheNextStatementRunsOnANewConnection) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "a save" : "a reading");
    QFile pidFile(dir_ + QStringLiteral("/data/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    pidFile.close();
    // what `pg_ctl stop -m immediate` sends
    ASSERT_EQ(::kill(postmaster, SIGQUIT), 0);
    while (::kill(postmaster, 0) == 0) QThread::msleep(5);
    restart();
    if (save) {
      Ledger ledger(*gConn);
      ledger.check(*gConn, {inPatientSave(0)});
    } else {
      EXPECT_NO_THROW(scalar(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbPulmoSlip")));
    }
  }
}

// A restart while the workstation's poll (which waits for no lock) met the server out of reach:
// the workstation's saves still wait their turn for the save lock, here 1.5 s, and are made.
TEST_F(RelayedServer, AfterARestartASaveStillWaitsItsTurn) {
  relay_->setRefusing(true);
  restart();
  try {
    db::NoWaiting noWaiting(*gConn);
    gConn->Execute(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster"));
    ADD_FAILURE() << "the server was out of reach";
  } catch (const db::DbError&) {
  }
  relay_->setRefusing(false);
  EXPECT_EQ(gConn->busyTimeout(), db::Connection::defaultBusyTimeout());
  // another workstation holds the save lock; the server lets it go after 1.5 s
  pgtest::PgConnection other(uri_);
  ASSERT_TRUE(other.ok()) << other.error().toStdString();
  ASSERT_FALSE(other.run(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7266, 1)")).error);
  // timed from when the other's hold begins, so that what this workstation does before its save
  // does not shorten the wait measured
  QElapsedTimer waited;
  waited.start();
  ASSERT_EQ(PQsendQuery(other.handle(), "SELECT pg_sleep(1.5); COMMIT"), 1);
  Ledger ledger(*gConn);
  const Report saved = inPatientSave(0);
  EXPECT_GE(waited.elapsed(), 1400) << "the save waited for the lock";
  ledger.check(*gConn, {saved});
  while (PGresult* r = PQgetResult(other.handle())) {
    EXPECT_NE(PQresultStatus(r), PGRES_FATAL_ERROR) << PQresultErrorMessage(r);
    PQclear(r);
  }
}

// The answer to a save's COMMIT, or a revocation's, is lost and the server stays out of reach past
// the wait, while the program does nothing more on the server (the user reads the message and
// waits): the program's own timer asks again until the server answers, then tells the outcome, a
// revocation as a revocation. Asked while the server is still out of reach, it tells nothing and
// asks on. The timer's turns are the test's.
TEST_F(RelayedServer, TheOutcomeOfASaveNotConfirmedIsToldWithoutAnotherStatement) {
  const struct {
    const char* name;
    bool revocation;
    testsupport::SocketRelay::Cut cut;
  } runs[] = {{"a charge, its answer lost", false, testsupport::SocketRelay::Cut::Answer},
              {"a charge, its COMMIT lost", false, testsupport::SocketRelay::Cut::Commit},
              {"a revocation, its answer lost", true, testsupport::SocketRelay::Cut::Answer},
              {"a revocation, its COMMIT lost", true, testsupport::SocketRelay::Cut::Commit}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const bool made = run.cut == testsupport::SocketRelay::Cut::Answer;
    Ledger ledger(*gConn);
    std::vector<Report> reports;
    QString requestNum, slip;
    frmCancel* cancel = nullptr;
    if (run.revocation) {
      reports.push_back(inPatientSave(0));
      requestNum = requestsOf(reports[0].number).value(0);
      slip = reports[0].number;
      cancel = &postingtest::OpenCancellation(QStringLiteral("100231"), QStringLiteral("240101"), requestNum);
      cancel->txtReason->setText(QStringLiteral("double entry"));
    }
    int pauses = 0;
    db::SetOutcomeWait([&](int) {
      ++pauses;
      return false;
    });
    relay_->refuseNewConnections();
    relay_->cutNextCommit(run.cut);
    const QString revoked = QStringLiteral("request %1 (charge slip %2)").arg(requestNum, slip);
    posting::Outcome out;
    if (run.revocation) {
      ui::script().expectMsgBox(QStringLiteral("Save Not Confirmed! The server could not be asked whether %1 was revoked. It may have been "
                                               "revoked: do not revoke it again before the program tells you whether it was, which it does "
                                               "as soon as the server answers, or before you have looked it up.").arg(revoked),
                                QStringLiteral("Warning"), ui::vbOK);
      cancel->cmdRevoke->click();
    } else {
      ui::script().expectMsgBox(notConfirmedCharges(), QStringLiteral("Message"), ui::vbOK);
      out = postCharges();
    }
    db::SetOutcomeWait({});
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(posting::UnconfirmedSaves(), 1);
    EXPECT_TRUE(posting::AskingAgain());
    // the timer's turn while the server is still out of reach: nothing to tell yet
    posting::AskAgainForOutcomes();
    EXPECT_EQ(posting::UnconfirmedSaves(), 1);
    EXPECT_TRUE(posting::AskingAgain());
    relay_->setRefusing(false);
    // the next turn reaches it: the word comes, with no statement of the program's in between
    if (!run.revocation) expectLaterWord(made);
    else if (made)
      ui::script().expectMsgBox(QStringLiteral("Data Successfully Revoked! The server now answers: %1 was revoked. Do not revoke it again.").arg(revoked),
                                QStringLiteral("Message"), ui::vbOK);
    else
      ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Revoked! The server now answers: %1 was not revoked, nothing of it "
                                               "was written. Revoke it again.").arg(revoked),
                                QStringLiteral("Message"), ui::vbOK);
    posting::AskAgainForOutcomes();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(posting::UnconfirmedSaves(), 0);
    EXPECT_FALSE(posting::AskingAgain());
    if (run.revocation) {
      if (cancel->IsLoaded()) cancel->Unload();
      if (made) reports.push_back({QStringLiteral("REVOKED"), requestNum, 1, 1560});
      ledger.check(*gConn, reports);
    } else if (made) {
      EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), slipIn(ui::script().messages().last().text), 2, 1745}}), 2);
    } else {
      EXPECT_EQ(ledger.check(*gConn, {}), 0);
    }
  }
}

// A server that is up but silent under a save's COMMIT (it took the COMMIT and its answer does not
// come, or the COMMIT never reached it) is waited for as a server that went away: the same pauses
// (each shows the status line), the same bound. Then the workstation asks on a new connection before
// it tells anything: a server that answers there tells the truth at once (the held COMMIT's session
// is ended, which undoes it). One that also takes the new connections and never answers them gets
// "Save Not Confirmed!" naming what to look up, and its outcome told by the program's own asking
// once it speaks again. A second of silence is the most the workstation waits on its own before
// the pauses begin, and each new connection it tries. The pauses are the test's: the third is past
// the bound.
TEST_F(RelayedServer, ASilentServerIsWaitedForWithinTheBoundThenAskedOnANewConnection) {
  const struct {
    const char* name;
    testsupport::SocketRelay::Cut cut;
    bool newConnectionsSilent;
    Told told;
  } runs[] = {{"the server committed and is silent", testsupport::SocketRelay::Cut::PassAnswerLost, false, Told::Saved},
              {"the COMMIT is held in the silence", testsupport::SocketRelay::Cut::Hold, false, Told::NotSaved},
              {"the answer lost, new connections taken and never answered", testsupport::SocketRelay::Cut::Answer, true,
               Told::NotConfirmed}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const bool made = run.cut != testsupport::SocketRelay::Cut::Hold;
    Ledger ledger(*gConn);
    std::vector<int> waited;
    db::SetOutcomeWait([&](int msecs) {
      waited.push_back(msecs);
      return waited.size() < 3;
    });
    if (run.newConnectionsSilent) relay_->setSilent(true);
    relay_->cutNextCommit(run.cut);
    expectTold(run.told);
    qint64 msecs = 0;
    const posting::Outcome out = postChargesTimed(&msecs);
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_TRUE(relay_->cutDone());
    EXPECT_EQ(out.saved, run.told == Told::Saved) << out.error.toStdString();
    // every pause the same road's (each paints the status line), up to the bound
    ASSERT_EQ(waited.size(), 3u);
    EXPECT_GE(waited[0], 900);
    EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end()));
    EXPECT_LT(msecs, run.newConnectionsSilent ? 6000 : 4000) << "the silence was waited for without the bound";
    std::cout << "[ silent ] " << run.name << ": told after " << msecs << " ms of the test's pauses" << std::endl;
    relay_->setSilent(false);
    QString slip = out.chargeSlipNum;
    if (run.told == Told::NotConfirmed) {
      expectLaterWord(made);
      posting::AskAgainForOutcomes();
      QCoreApplication::processEvents();
      ASSERT_EQ(ui::script().pending(), 0);
      slip = slipIn(ui::script().messages().last().text);
    }
    EXPECT_EQ(posting::UnconfirmedSaves(), 0);
    if (made) {
      EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), slip, 2, 1745}}), 2);
    } else {
      EXPECT_EQ(ledger.check(*gConn, {}), 0);
    }
  }
}

// A save whose statements meet a silence after its BEGIN (the network takes them and passes
// nothing on) is waited for as its COMMIT is: the same pauses, the same bound, then told not saved,
// as when the connection is lost under it (no COMMIT went: the server ends the save itself). A
// statement the server is still running past the bound (here, waiting for a row another session
// holds) is waited for on, and the save is made. The pauses are the test's: the third is past the
// bound, or the first.
TEST_F(RelayedServer, AStatementOfASaveIsWaitedForWithinTheBound) {
  const int idleSave = db::IdleSaveTimeout();
  db::SetIdleSaveTimeout(1500);  // the held save's session ends soon after the workstation gives it up
  const auto restore = qScopeGuard([idleSave] { db::SetIdleSaveTimeout(idleSave); });
  const struct {
    const char* name;
    bool held;  // else the slip counter is held by another session for 2 s
    size_t pauses;
  } runs[] = {{"the statements after the BEGIN held in a silence", true, 3}, {"a row waited for past the bound", false, 1}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    Ledger ledger(*gConn);
    std::vector<int> waited;
    db::SetOutcomeWait([&](int msecs) {
      waited.push_back(msecs);
      return waited.size() < run.pauses;
    });
    pgtest::PgConnection other(uri_);
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    if (run.held) {
      relay_->holdNextSaveAfterBegin();
    } else {
      ASSERT_FALSE(other.run(QStringLiteral("BEGIN; SELECT * FROM clinical_area.tbpulmoslip FOR UPDATE")).error);
      ASSERT_EQ(PQsendQuery(other.handle(), "SELECT pg_sleep(2); COMMIT"), 1);
    }
    expectTold(run.held ? Told::NotSaved : Told::Saved);
    qint64 msecs = 0;
    const posting::Outcome out = postChargesTimed(&msecs);
    ASSERT_EQ(ui::script().pending(), 0);
    EXPECT_EQ(waited.size(), run.pauses);
    EXPECT_EQ(out.saved, !run.held) << out.error.toStdString();
    std::cout << "[ statement ] " << run.name << ": told after " << msecs << " ms" << std::endl;
    if (run.held) {
      EXPECT_TRUE(relay_->cutDone());
      EXPECT_LT(msecs, 4000) << "the silence was waited for without the bound";
      EXPECT_EQ(ledger.check(*gConn, {}), 0);
      // the workstation saves on: its next save waits for the held one's end, which the server makes
      ledger.check(*gConn, {inPatientSave(0)});
    } else {
      EXPECT_GE(msecs, 1900) << "the row was not waited for";
      EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), out.chargeSlipNum, 2, 1745}}), 2);
    }
    while (PGresult* r = PQgetResult(other.handle())) PQclear(r);
  }
}

// The program ends with a word owed ("Save Not Confirmed!" on screen, the server out of reach; its
// exit question names the save). The word is kept beside the user's own files, readable by that
// user alone, with the save's mark and database. The program's next start on the workstation, a
// new process, asks the server before its main window comes up and tells the word as the later
// word does: a save made with its slip, a save undone as not made. A save the server cannot tell at
// the start (here another role's session holds the save's mark) is told not confirmed again, kept,
// and asked for again: then told.
TEST_F(RelayedServer, AWordOwedWhenTheProgramEndsIsToldAtItsNextStart) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString kept = home.filePath(QStringLiteral("kavdell/unconfirmed-saves.json"));
  // what the file holds: mark, database, what to look up
  const auto entries = [&] {
    QFile file(kept);
    if (!file.open(QIODevice::ReadOnly)) return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("unconfirmed")).toArray();
  };
  const QMap<QString, QString> station = {{QString::fromLatin1(kDatabaseVar), workstationAddress()},
                                          {QString::fromLatin1(kUserVar), QStringLiteral("3")},
                                          {QString::fromLatin1(kKeptVar), kept}};
  const struct {
    const char* name;
    testsupport::SocketRelay::Cut cut;
    bool answeredAtStart;
  } runs[] = {{"a save made", testsupport::SocketRelay::Cut::Answer, true},
              {"a save undone", testsupport::SocketRelay::Cut::Commit, true},
              {"a save made, its mark held by another at the start", testsupport::SocketRelay::Cut::Answer, false}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const bool made = run.cut == testsupport::SocketRelay::Cut::Answer;
    Ledger ledger(*gConn);
    auto first = testsupport::StartWorker(QStringLiteral("Workstation.DISABLED_EndWithAWordOwed"), station);
    ASSERT_EQ(testsupport::WaitForLine(*first, QStringLiteral("SIGNED IN")), QStringLiteral("SIGNED IN"))
        << testsupport::WorkerFailure(*first).toStdString();
    relay_->refuseNewConnections();
    relay_->cutNextCommit(run.cut);
    first->write("\n");
    const QString firstFailure = testsupport::WorkerFailure(*first);
    ASSERT_TRUE(firstFailure.isEmpty()) << firstFailure.toStdString();
    EXPECT_TRUE(relay_->cutDone());
    relay_->setRefusing(false);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(entries().size(), 1);
    const QJsonObject owed = entries()[0].toObject();
    EXPECT_FALSE(QUuid::fromString(owed.value(QStringLiteral("mark")).toString()).isNull());
    EXPECT_EQ(owed.value(QStringLiteral("database")).toString(), workstationAddress());
    EXPECT_EQ(owed.value(QStringLiteral("what")).toString(), kCharges);

    pgtest::PgConnection holder(uri_);
    if (!run.answeredAtStart) {
      ASSERT_TRUE(holder.ok()) << holder.error().toStdString();
      ASSERT_FALSE(holder.run(QStringLiteral("SELECT pg_advisory_lock(kvd_mark_key('%1'::uuid))").arg(owed.value(QStringLiteral("mark")).toString())).error);
    }
    QMap<QString, QString> next = station;
    next.insert(QString::fromLatin1(kAskAgainVar), run.answeredAtStart ? QStringLiteral("0") : QStringLiteral("1"));
    auto second = testsupport::StartWorker(QStringLiteral("NextStart.DISABLED_TellWhatIsOwed"), next);
    QString word = testsupport::WaitForLine(*second, QStringLiteral("TOLD ")).mid(5);
    if (!run.answeredAtStart) {
      EXPECT_EQ(word, notConfirmedCharges());
      EXPECT_EQ(testsupport::WaitForLine(*second, QStringLiteral("ASKING")), QStringLiteral("ASKING"));
      EXPECT_EQ(entries().size(), 1) << "a word still unknown is kept";
      EXPECT_FALSE(holder.run(QStringLiteral("SELECT pg_advisory_unlock_all()")).error);
      second->write("\n");
      word = testsupport::WaitForLine(*second, QStringLiteral("TOLD ")).mid(5);
    }
    const QString secondFailure = testsupport::WorkerFailure(*second);
    EXPECT_TRUE(secondFailure.isEmpty()) << secondFailure.toStdString();
    EXPECT_EQ(entries().size(), 0) << "a word told is no longer kept";
    if (made) {
      EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), slipIn(word), 2, 1745}}), 2);
    } else {
      EXPECT_EQ(word, QStringLiteral("Data Not Successfully Saved! The server now answers: this save was not made, nothing of it was "
                                     "written: ") + kCharges + QStringLiteral(". Save it again."));
      EXPECT_EQ(ledger.check(*gConn, {}), 0);
    }
  }
}

// A word still owed is named as the user leaves: by the exit question, under its own lead, and by
// the question another user signing in at the lock screen is asked. The workstation keeps asking,
// and tells the word to the one signed in once the server answers.
TEST_F(RelayedServer, TheSavesStillOwedAreNamedOnLeavingAndToldToWhoSignsIn) {
  Ledger ledger(*gConn);
  db::SetOutcomeWait([](int) { return false; });
  relay_->refuseNewConnections();
  relay_->cutNextCommit(testsupport::SocketRelay::Cut::Answer);
  ui::script().expectMsgBox(notConfirmedCharges(), QStringLiteral("Message"), ui::vbOK);
  postCharges();
  db::SetOutcomeWait({});
  const QString owed = QStringLiteral("The department server has not yet told whether these saves were made:\n\n") + kCharges;
  ui::script().expectMsgBox(QStringLiteral("Are you sure you want to exit the program?\n\n") + owed +
                                QStringLiteral("\n\nThe program asks the server at its next start on this workstation and tells you then."),
                            QStringLiteral("Message"), ui::vbNo, ui::vbYesNo | ui::vbQuestion);
  EXPECT_FALSE(frmMainMenu::ConfirmExit());
  relay_->setRefusing(false);

  ui::script().expectModal(QStringLiteral("frmStandBy"), [&](ui::Form& f) {
    auto& screen = static_cast<frmStandBy&>(f);
    expectSignIn(QStringLiteral("THERAPIST"), QStringLiteral("therapist"));
    ui::script().expectMsgBox(owed + QStringLiteral("\n\nThe program keeps asking the server and tells whoever is signed in here.\n\n"
                                                    "Sign in? No keeps the workstation locked."),
                              QStringLiteral("Confirmation"), ui::vbYes, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    screen.cmdOK->click();
    EXPECT_FALSE(screen.IsLoaded());
  });
  // told as soon as the server is reached again, whoever is signed in by then
  expectLaterWord(true);
  ui::form<frmStandBy>().ShowModal();
  EXPECT_EQ(gEmployeeCode, "1002");
  posting::AskAgainForOutcomes();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(posting::UnconfirmedSaves(), 0);
  EXPECT_EQ(ledger.check(*gConn, {{QStringLiteral("IPD"), slipIn(ui::script().messages().last().text), 2, 1745}}), 2);
}

// A walk-in registration whose outcome could not be asked is looked up by the patient's name and
// the time; once the server says it was made, the word gives the hospital number it drew.
TEST_F(RelayedServer, AWalkInRegistrationMadeIsToldWithItsHospitalNumber) {
  clk::setWorkstationNow(kSavedAt);
  const QString next = walkin::Following(scalar(QStringLiteral("SELECT lastopd FROM PATIENT_DATA..tbLastWalkInNum")).toString()).hospNum;
  auto& f = ui::form<frmAddWalkIn>();
  f.Load();
  f.txtLastName->setText(QStringLiteral("PAREDES"));
  f.txtFirstName->setText(QStringLiteral("JOY"));
  db::SetOutcomeWait([](int) { return false; });
  relay_->refuseNewConnections();
  relay_->cutNextCommit(testsupport::SocketRelay::Cut::Answer);
  const QString what = QStringLiteral("the walk-in registration of PAREDES, JOY, entered at 05/06/2031 02:05:30 PM");
  ui::script().expectMsgBox(QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: ") + what +
                                QStringLiteral(". It may have been saved: do not save it again before the program tells you whether it "
                                               "was, which it does as soon as the server answers, or before you have looked it up."),
                            QStringLiteral("Warning"), ui::vbOK);
  f.cmdSave->click();
  db::SetOutcomeWait({});
  relay_->setRefusing(false);
  ui::script().expectMsgBox(QStringLiteral("Data Successfully Saved! The server now answers: this save was made (hospital number %1): %2. Do "
                                           "not save it again.")
                                .arg(next, what),
                            QStringLiteral("Message"), ui::vbOK);
  posting::AskAgainForOutcomes();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui::script().pending(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT LastName FROM PATIENT_DATA..tbCashPatient WHERE HospNum = '%1'").arg(next)).toString(),
            QStringLiteral("PAREDES"));
  ui::script().expectMsgBox(QStringLiteral("Are you sure you want to exit?"), QStringLiteral("Message"), ui::vbYes);
  f.close();
}

// The server crashes while a save's COMMIT is on its way and before anything of the save reaches
// its disk (here on purpose: the server's writers of its log stand still, and nothing else is
// written since its last checkpoint). After the restart the server hands the save's transaction id
// out again, and a second workstation's save takes it first: by that id the lost save would read
// "committed". The workstation learns the outcome from its save's own mark instead and is told "not
// saved"; the slip the lost save had drawn is the second workstation's, named to nobody else.
TEST_F(RelayedServer, ASaveACrashUndidIsToldNotSavedWhenItsTransactionIdIsHandedOutAgain) {
  const QString superuser = ::getuid() == 0 ? QStringLiteral("postgres") : qEnvironmentVariable("USER");
  const QString superUri = pgtest::UriOfDatabase(uri_, QStringLiteral("postgres"))
                               .replace(QRegularExpression(QStringLiteral("user=[^&]*")), QStringLiteral("user=") + superuser);
  const auto super = [&](const QString& sql) {
    pgtest::PgConnection c(superUri);
    if (!c.ok()) return pgtest::Outcome{true, false, c.error()};
    return c.run(sql);
  };
  ASSERT_FALSE(super(QStringLiteral("ALTER SYSTEM SET autovacuum = off")).error);
  ASSERT_FALSE(super(QStringLiteral("SELECT pg_reload_conf()")).error);
  Ledger ledger(*gConn);
  // what the run wrote so far is on disk; from here the server writes its log only when asked to
  ASSERT_FALSE(super(QStringLiteral("CHECKPOINT")).error);
  const pgtest::Outcome writers = super(QStringLiteral(
      "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE backend_type IN ('walwriter', 'background writer', 'checkpointer')"));
  ASSERT_FALSE(writers.error) << writers.text.toStdString();
  std::vector<pid_t> stopped;
  for (const QString& pid : writers.text.split(QLatin1Char(','))) stopped.push_back(pid_t(pid.toInt()));
  ASSERT_EQ(stopped.size(), 3u);
  for (const pid_t pid : stopped) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  struct Resume {
    std::vector<pid_t>& pids;
    ~Resume() {
      for (const pid_t pid : pids) ::kill(pid, SIGCONT);
    }
  } resume{stopped};

  // the slip the lost save draws, as the counter hands it out
  QString lostSlip;
  db::ProcedureOverride drawn(QStringLiteral("CLINICAL_AREA"), QStringLiteral("sp_pulmogetrefnum"), [&](db::Connection& c, const db::Args& a) {
    db::Recordset rs = drawn.original()(c, a);
    if (lostSlip.isEmpty()) lostSlip = QStringLiteral("C%1PA").arg(rs.Fields(0).Text());
    return rs;
  });
  QString lostXid, reusedAs, secondSlip;
  int pauses = 0;
  db::SetOutcomeWait([&](int) {
    if (++pauses > 1) return pauses < 5;
    // the lost save's session waits for its COMMIT; its transaction id is in the server's memory only
    lostXid = super(QStringLiteral("SELECT a.backend_xid FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = "
                                   "'advisory' AND l.classid = 7266 AND l.objid = 1 AND l.objsubid = 2 AND l.granted"))
                  .text;
    // the crash: the writers killed where they stood, the server stopped at once and started again
    for (const pid_t pid : stopped) ::kill(pid, SIGKILL);
    stopped.clear();
    const QString as = ::getuid() == 0 ? QStringLiteral("runuser -u postgres -- ") : QString();
    const int rc = std::system(QStringLiteral("%1/usr/lib/postgresql/15/bin/pg_ctl -D '%2/data' -m immediate -w stop >/dev/null 2>&1")
                                   .arg(as, dir_)
                                   .toLocal8Bit()
                                   .constData());
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(cluster(QStringLiteral("restart")));
    // a second workstation saves first: its number is drawn from where the crash left the counter
    db::ConnectionPtr second = db::Connection::Open(pgtest::WorkstationUri(uri_));
    second->BeginTrans();
    secondSlip = posting::NextDepartmentSlip(*second);
    second->CommitTrans();
    reusedAs = super(QStringLiteral("SELECT pg_xact_status('%1'::xid8)").arg(lostXid)).text;
    relay_->setRefusing(false);
    return true;
  });
  relay_->refuseNewConnections();
  relay_->cutNextCommit(testsupport::SocketRelay::Cut::Commit);
  ui::script().expectMsgBox(QStringLiteral("Data Not Successfully Saved! ") + db::LostServerText(), QStringLiteral("Message"), ui::vbOK);
  const posting::Outcome out = postCharges();
  db::SetOutcomeWait({});
  EXPECT_FALSE(super(QStringLiteral("ALTER SYSTEM RESET autovacuum")).error);
  EXPECT_FALSE(super(QStringLiteral("SELECT pg_reload_conf()")).error);
  ASSERT_EQ(ui::script().pending(), 0);
  EXPECT_FALSE(out.saved);
  ASSERT_FALSE(lostXid.isEmpty());
  EXPECT_EQ(reusedAs, QStringLiteral("committed")) << "transaction " << lostXid.toStdString() << " was not handed out again";
  EXPECT_EQ(secondSlip, lostSlip) << "the second workstation drew the lost save's slip";
  for (const ui::ShownMessage& m : ui::script().messages()) EXPECT_FALSE(m.text.contains(secondSlip)) << m.text.toStdString();
  EXPECT_EQ(ledger.check(*gConn, {}), 0) << "rows of the save the crash undid";
  std::cout << "[ crash ] transaction " << lostXid.toStdString() << " of the lost save was handed out again (" << reusedAs.toStdString()
            << " by the second workstation, slip " << secondSlip.toStdString() << "); the workstation was told \"not saved\"" << std::endl;
}

}  // namespace
