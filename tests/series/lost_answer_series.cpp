// The lost-answer series, run by hand (not by ctest: it takes minutes and stops a real server
// dozens of times):
//
//   build/tests/lost_answer_series [--gtest_filter=LostAnswerSeries.DownFor1To5Seconds]
//
// A throwaway cluster of scripts/pg-cluster.sh, made durable as a department's server is (fsync,
// synchronous commit and full-page writes on), with the demo hospital set up by --init-server. A
// workstation signed in through a relay saves through the program's own save units (a charge slip
// of the request screen, a revocation on the cancellation form, a ward's supply request); the relay
// sees the save's COMMIT go to the server, which is then stopped at once (as `pg_ctl stop -m
// immediate` does): as the COMMIT goes (before its commit record can reach the disk), 0-3 ms after
// it went (some land, some not), or once the server has answered it (its commit record on disk),
// and started again after 1-5 s, while the program waits for the outcome its own bounded way.
// After each restart a second program desk (a process of its own, another user) signs in and saves
// a charge slip first, before the first desk can ask: the server hands out again the transaction
// ids a crash took before they reached its disk, so the second desk's sign-in or save may carry the
// lost save's id, and its slip the number the lost save had drawn. Each run notes what the user was
// told, reads back what the server holds, and does what the user would: told "not saved", saves
// again. The table at the end counts false "saved" and "not saved", lost saves (not on the server,
// the user not told to save again), double charges and slip numbers on two desks' charges; all must
// be 0. Runs with the server down past the wait show "Save Not Confirmed!" and the outcome told later.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "charge_records/frmCancel.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "hospital_db/init_server.h"
#include "platform/db/connection.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/ui/script.h"
#include "request_posting/posting_fixture.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"
#include "support/socket_relay.h"
#include "support/ward_supply_request.h"
#include "support/worker_process.h"

namespace {

enum class Told { Saved, NotSaved, Unknown, Nothing };
const char* toldName(Told t) {
  switch (t) {
    case Told::Saved: return "saved";
    case Told::NotSaved: return "not saved";
    case Told::Unknown: return "unknown";
    default: return "nothing";
  }
}

// What a message box's headline says of the save.
Told headline(const QString& text) {
  if (text.startsWith(QLatin1String("Save Not Confirmed!"))) return Told::Unknown;
  if (text.startsWith(QLatin1String("Data Successfully"))) return Told::Saved;
  if (text.startsWith(QLatin1String("Data Not Successfully")) || text.startsWith(QLatin1String("Error While Saving"))) return Told::NotSaved;
  return Told::Nothing;
}

enum class Kind { ChargeSlip, Revocation, WardRequest };
const char* kindName(Kind k) {
  switch (k) {
    case Kind::ChargeSlip: return "charge slip";
    case Kind::Revocation: return "revocation";
    default: return "ward request";
  }
}

// When the server is stopped under the save's COMMIT.
enum class Stop { AfterTheCommit, AfterTheCommitAnswerLost, AsTheCommitGoes, AfterTheCommitRecordReachedDisk };
const char* stopName(Stop s) {
  switch (s) {
    case Stop::AfterTheCommit: return "stopped 0-3 ms after the COMMIT went";
    case Stop::AfterTheCommitAnswerLost: return "stopped 0-3 ms after the COMMIT went, its answer lost";
    case Stop::AfterTheCommitRecordReachedDisk: return "stopped once the server answered the COMMIT (on disk), the answer lost";
    default: return "stopped as the COMMIT went, gone before it arrived";
  }
}

// The second desk: what it is handed, and the user it signs in as.
constexpr char kDeskVar[] = "KAVDELL_SERIES_DESK_DATABASE";

// The charge slips a text names ("C123PA").
QStringList slipsIn(const QString& text) {
  QStringList out;
  for (auto it = QRegularExpression(QStringLiteral("\\bC\\d+PA\\b")).globalMatch(text); it.hasNext();) out << it.next().captured();
  return out;
}

constexpr char kBin[] = "/usr/lib/postgresql/15/bin";

// The cluster, its server stopped at once and started again under the workstation.
class Cluster {
 public:
  bool start(QString* error) {
    QFile::setPermissions(parent_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
    dir_ = parent_.filePath(QStringLiteral("cluster"));
    if (!script(QStringLiteral("start"), &uri_)) {
      *error = uri_;
      return false;
    }
    uri_ = uri_.trimmed();
    // a department's server keeps what it committed across a crash; the tests' clusters need not
    const QString superuser = ::getuid() == 0 ? QStringLiteral("postgres") : qEnvironmentVariable("USER");
    const QString adminUri = pgtest::UriOfDatabase(uri_, QStringLiteral("postgres"))
                                 .replace(QRegularExpression(QStringLiteral("user=[^&]*")), QStringLiteral("user=") + superuser);
    pgtest::PgConnection admin(adminUri);
    if (!admin.ok()) {
      *error = admin.error();
      return false;
    }
    for (const char* sql : {"ALTER SYSTEM SET fsync = on", "ALTER SYSTEM SET synchronous_commit = on",
                            "ALTER SYSTEM SET full_page_writes = on"})
      if (const auto r = admin.run(QString::fromLatin1(sql)); r.error) {
        *error = r.text;
        return false;
      }
    if (!script(QStringLiteral("restart"), error)) return false;
    pgtest::PgConnection check(adminUri);
    const auto shown = check.run(QStringLiteral("SELECT current_setting('fsync') || ' ' || current_setting('synchronous_commit') || ' ' || "
                                                "current_setting('full_page_writes')"));
    durability_ = shown.text;
    return true;
  }
  ~Cluster() {
    if (!uri_.isEmpty()) script(QStringLiteral("stop"));
  }

  QString uri() const { return uri_; }
  QString durability() const { return durability_; }

  // The postmaster and its sessions go at once, as with `pg_ctl stop -m immediate`: the signal,
  // and the wait until the postmaster is gone.
  pid_t signalStop() {
    QFile pidFile(dir_ + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return 0;
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toInt());
    return pid > 0 && ::kill(pid, SIGQUIT) == 0 ? pid : 0;
  }
  static void waitGone(pid_t pid) {
    while (pid > 0 && ::kill(pid, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool startAgain() {
    const QString as = ::getuid() == 0 ? QStringLiteral("runuser -u postgres -- ") : QString();
    const QString command = as + QStringLiteral("%1/pg_ctl -D '%2/data' -l '%2/server.log' -w -t 60 start >/dev/null 2>&1").arg(QLatin1String(kBin), dir_);
    return std::system(command.toLocal8Bit().constData()) == 0;
  }

 private:
  bool script(const QString& command, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral(KAVDELL_SOURCE_DIR "/scripts/pg-cluster.sh"), {command, dir_});
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out) *out = QString::fromUtf8(ok ? p.readAllStandardOutput() : p.readAllStandardError());
    return ok;
  }

  QTemporaryDir parent_{QDir::tempPath() + QStringLiteral("/s4-lost-series-XXXXXX")};
  QString dir_, uri_, durability_;
};

// One line of the table.
struct Tally {
  int runs = 0, toldSaved = 0, toldNotSaved = 0, toldUnknown = 0, truthSaved = 0, falseSaved = 0, falseNotSaved = 0, lost = 0, doubles = 0,
      slipsOnTwo = 0;
  void add(const Tally& t) {
    runs += t.runs;
    toldSaved += t.toldSaved;
    toldNotSaved += t.toldNotSaved;
    toldUnknown += t.toldUnknown;
    truthSaved += t.truthSaved;
    falseSaved += t.falseSaved;
    falseNotSaved += t.falseNotSaved;
    lost += t.lost;
    doubles += t.doubles;
    slipsOnTwo += t.slipsOnTwo;
  }
};

class LostAnswerSeries : public testsupport::AppTest {
 protected:
  LostAnswerSeries() { startOnSetUp = false; }

  static void SetUpTestSuite() {
    cluster_ = std::make_unique<Cluster>();
    if (!cluster_->start(&error_)) return;
    // the tests' own fixtures find the owner through the test cluster's address
    qputenv("KAVDELL_TEST_PG_URI", cluster_->uri().toUtf8());
    QString said, err;
    QTextStream o(&said), e(&err);
    if (!hospital_db::InitServer(cluster_->uri(), true, o, e)) error_ = err;
    else if (const QString refused = pgtest::AllowTestClock(cluster_->uri()); !refused.isEmpty()) error_ = refused;
  }
  static void TearDownTestSuite() {
    cluster_.reset();
    qunsetenv("KAVDELL_TEST_PG_URI");
  }

  void SetUp() override {
    ASSERT_TRUE(error_.isEmpty()) << error_.toStdString();
    const QUrlQuery query(QUrl(cluster_->uri()).query());
    const QString host = query.queryItemValue(QStringLiteral("host")), port = query.queryItemValue(QStringLiteral("port"));
    relay_ = std::make_unique<testsupport::SocketRelay>(relayDir_.path(), port.toInt(), host + QStringLiteral("/.s.PGSQL.") + port);
    ASSERT_TRUE(relay_->ok());
    QUrl url(pgtest::WorkstationUri(cluster_->uri()));
    QUrlQuery ws(url.query());
    ws.removeQueryItem(QStringLiteral("host"));
    ws.addQueryItem(QStringLiteral("host"), relayDir_.path());
    url.setQuery(ws);
    sharedDatabase = url.toString();
    AppTest::SetUp();
    ASSERT_TRUE(start(testsupport::kAdmin));
    modMain::Load_StockCardRevenueIDs();
    std::cout << "[ series ] server durability (fsync, synchronous_commit, full_page_writes): "
              << cluster_->durability().toStdString() << std::endl;
    // the program's own wait, watched: how long it asked; once the server is back, the second desk
    // saves before the first may ask
    db::SetOutcomeWait([this](int waited) {
      waitedMsecs_ = waited;
      if (restarted_ && !secondDone_) {
        secondDeskSaves();
        relay_->setRefusing(false);
      }
      return db::PauseForOutcome(waited);
    });
  }
  void TearDown() override {
    db::SetOutcomeWait({});
    if (downer_.joinable()) downer_.join();
    AppTest::TearDown();
    relay_.reset();
  }

  // Arms the stop of the server under the next save's COMMIT, for `downSecs`.
  void stopUnderTheNextCommit(Stop stop, int downSecs) {
    if (downer_.joinable()) downer_.join();
    restarted_ = false;
    const int delayMicros =
        stop == Stop::AsTheCommitGoes || stop == Stop::AfterTheCommitRecordReachedDisk ? 0 : std::uniform_int_distribution<int>(0, 3000)(random_);
    const auto how = stop == Stop::AfterTheCommitAnswerLost          ? testsupport::SocketRelay::Cut::PassAnswerLost
                     : stop == Stop::AfterTheCommitRecordReachedDisk ? testsupport::SocketRelay::Cut::Answer
                                                                      : testsupport::SocketRelay::Cut::Pass;
    relay_->cutNextCommit(how, [this, stop, delayMicros, downSecs] {
      // from the save's COMMIT on, this desk reaches the server again only once the second desk
      // has saved (its other connections, idle through the last restart, connect again before)
      relay_->refuseNewConnections();
      // as the COMMIT goes: gone before the relay passes it on (a stop signalled as the COMMIT
      // goes still lets it land here: the commit is quicker than the stop)
      const bool gone = stop == Stop::AsTheCommitGoes;
      if (gone) Cluster::waitGone(cluster_->signalStop());
      downer_ = std::thread([this, gone, delayMicros, downSecs] {
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        if (!gone) Cluster::waitGone(cluster_->signalStop());
        std::this_thread::sleep_for(std::chrono::seconds(downSecs));
        if (!cluster_->startAgain()) std::cerr << "the server did not start again" << std::endl;
        restarted_ = true;
      });
    });
  }
  void serverBack() {
    if (downer_.joinable()) downer_.join();
  }

  // The second desk signs in (a program of its own, as THERAPIST, straight to the server) and saves a
  // charge slip for DELA CRUZ, JUAN; its slip is noted. Once per run, after the restart.
  void secondDeskSaves() {
    if (secondDone_) return;
    secondDone_ = true;
    auto desk = testsupport::StartWorker(QStringLiteral("SecondDesk.DISABLED_SignInAndSave"),
                                         {{QString::fromLatin1(kDeskVar), pgtest::WorkstationUri(cluster_->uri())}});
    QByteArray output;
    const QString failure = testsupport::WorkerFailure(*desk, &output, 60000);
    if (!failure.isEmpty()) {
      ADD_FAILURE() << "the second desk: " << failure.toStdString();
      return;
    }
    for (const QString& l : QString::fromUtf8(output).split(QLatin1Char('\n')))
      if (l.startsWith(QLatin1String("SLIP "))) secondSlip_ = l.mid(5).trimmed();
  }
  // The users whose request rows carry `slip`.
  QStringList usersOf(const QString& slip) {
    return column(db::Sql(u"SELECT DISTINCT UserID FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1", slip));
  }

  // The messages `step` showed, answered with their default buttons.
  QList<ui::ShownMessage> shown(const std::function<void()>& step) {
    ui::script().clear();
    auto hook = ui::script().setFailureHook([](const QString&) {});
    step();
    ui::script().setFailureHook(std::move(hook));
    const QList<ui::ShownMessage> out = ui::script().messages();
    ui::script().clear();
    return out;
  }
  static Told toldIn(const QList<ui::ShownMessage>& messages) {
    for (const ui::ShownMessage& m : messages)
      if (const Told t = headline(m.text); t != Told::Nothing) return t;
    return Told::Nothing;
  }

  // The request screen's save of DELA CRUZ, JUAN: an exam and a supply.
  QList<ui::ShownMessage> postSlip() {
    std::vector<posting::Line> lines = {postingtest::line(1, QStringLiteral("PA"), QStringLiteral("1001"), QString(), QStringLiteral("1"),
                                                          QStringLiteral("1560.00")),
                                        postingtest::line(2, QStringLiteral("CS"), QStringLiteral("20001"), QString(), QStringLiteral("1"),
                                                          QStringLiteral("185.00"))};
    posting::CheckRevenues(lines);
    return shown([&] { posting::Post(postingtest::AdmittedPatient(), lines, QString::fromLatin1(testsupport::kAdmin.employeeCode)); });
  }
  // The cancellation form opened on a request, its reason typed: the click on Revoke to come.
  std::function<QList<ui::ShownMessage>()> openRevocation(const QString& requestNum) {
    frmCancel& f = postingtest::OpenCancellation(QStringLiteral("100231"), QStringLiteral("240101"), requestNum);
    f.txtReason->setText(QStringLiteral("double entry"));
    return [this, &f] { return shown([&] { f.cmdRevoke->click(); }); };
  }
  // The ward's supply request entered: the click on Save to come.
  std::function<QList<ui::ShownMessage>()> openWardRequest() {
    WardRequestEntry& f = testsupport::EnterSupplyRequest();
    return [this, &f] {
      return shown([&] {
        f.cmdMedOption[0]->click();
        if (f.IsLoaded()) f.Unload();
      });
    };
  }
  // The screen of `kind` opened (a window opens before the server goes down under its save), and
  // its save.
  std::function<QList<ui::ShownMessage>()> open(Kind kind, const QString& revoked) {
    switch (kind) {
      case Kind::ChargeSlip: return [this] { return postSlip(); };
      case Kind::Revocation: return openRevocation(revoked);
      default: return openWardRequest();
    }
  }

  QStringList column(const QString& sql) {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text().trimmed();
    return out;
  }
  QStringList requestNums() { return column(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster")); }
  QStringList wardRows() {
    return column(QStringLiteral("SELECT RequestNum FROM STATION..tbNurseLogBook WHERE ItemID = '20003' AND IdNum = '240101'"));
  }
  // The slips among the request rows not in `before`: one per save of the same charge.
  // This desk's (the second desk saves for the same patient, as another user).
  int slipsSince(const QStringList& before) {
    const std::set<QString> old(before.begin(), before.end());
    std::set<QString> slips;
    for (db::Recordset rs = gConn->Execute(db::Sql(u"SELECT RequestNum, RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE UserID = %1",
                                                   QString::fromLatin1(testsupport::kAdmin.employeeCode)));
         !rs.Eof(); rs.MoveNext())
      if (!old.count(rs.Fields(0).Text().trimmed())) slips.insert(rs.Fields(1).Text().trimmed());
    return int(slips.size());
  }
  int newRows(const QStringList& before, const QStringList& now) {
    const std::set<QString> old(before.begin(), before.end());
    int n = 0;
    for (const QString& r : now) n += old.count(r) ? 0 : 1;
    return n;
  }
  // How many times a request's charge was taken back on the account or the stock card.
  int reversals(const QString& requestNum) {
    const db::Recordset rs = gConn->Execute(db::Sql(u"SELECT RefNum, ItemID FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = %1", requestNum));
    const QString slip = rs.Fields(0).Text(), item = rs.Fields(1).Text();
    return gConn->Execute(db::Sql(u"SELECT (SELECT count(*) FROM BILLING..tbBillDailyBill WHERE RefNum = %1 AND ItemID = %2 AND Amount < 0) + "
                                  u"(SELECT count(*) FROM INVENTORY..tbInvStockCard WHERE RefNum = %1 AND ItemID = %2 AND Amount < 0)",
                                  slip, item))
        .Fields(0)
        .Value()
        .toInt();
  }

  // One run: the save, the server down under its COMMIT, the truth, and the user's saving again.
  Tally run(Kind kind, Stop stop, int downSecs) {
    Tally t;
    t.runs = 1;
    QString revoked;
    if (kind == Kind::Revocation) {
      // a slip of its own to take back, saved while the server stays up
      const QStringList before = requestNums();
      if (toldIn(postSlip()) != Told::Saved) ADD_FAILURE() << "the slip to revoke was not saved";
      const std::set<QString> old(before.begin(), before.end());
      for (const QString& r : column(db::Sql(u"SELECT RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE UserID = %1",
                                             QString::fromLatin1(testsupport::kAdmin.employeeCode))))
        if (!old.count(r)) revoked = r;
    }
    const QStringList requestsBefore = requestNums(), wardBefore = wardRows();
    const auto truth = [&] {
      switch (kind) {
        case Kind::ChargeSlip: return slipsSince(requestsBefore);
        case Kind::Revocation: return reversals(revoked);
        default: return newRows(wardBefore, wardRows());
      }
    };
    std::function<QList<ui::ShownMessage>()> save;
    try {
      save = open(kind, revoked);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "opening the " << kindName(kind) << " failed: " << e.what();
      return t;
    }
    waitedMsecs_ = 0;
    secondDone_ = false;
    secondSlip_.clear();
    stopUnderTheNextCommit(stop, downSecs);
    QList<ui::ShownMessage> messages = save();
    const bool cut = relay_->cutDone();
    Told told = toldIn(messages);
    const int waited = waitedMsecs_;
    serverBack();
    secondDeskSaves();
    relay_->setRefusing(false);
    Told later = Told::Nothing;
    if (told == Told::Unknown) {
      // the next statement that reaches the server tells the outcome by itself
      const QList<ui::ShownMessage> after = shown([&] {
        gConn->Execute(QStringLiteral("SELECT count(*) FROM CLINICAL_AREA..tbPulmoSlip"));
        QCoreApplication::processEvents();
      });
      messages += after;
      later = toldIn(after);
    }
    const int saved = truth();
    const bool inThere = saved > 0;
    t.toldSaved = told == Told::Saved;
    t.toldNotSaved = told == Told::NotSaved;
    t.toldUnknown = told == Told::Unknown;
    t.truthSaved = inThere;
    t.falseSaved = ((told == Told::Saved || later == Told::Saved) && !inThere) ? 1 : 0;
    t.falseNotSaved = ((told == Told::NotSaved || later == Told::NotSaved) && inThere) ? 1 : 0;
    // the user goes by what was said last
    const Told final = told == Told::Unknown ? later : told;
    // not on the server, and the user not told to save it again
    t.lost = (!inThere && final != Told::NotSaved) ? 1 : 0;
    // a slip the first desk was told is its own charge, not the second desk's
    std::set<QString> slipsTold;
    for (const ui::ShownMessage& m : messages)
      if (headline(m.text) == Told::Saved && kind == Kind::ChargeSlip)
        for (const QString& slip : slipsIn(m.text)) slipsTold.insert(slip);
    for (const QString& slip : slipsTold)
      if (slip == secondSlip_ || usersOf(slip) != QStringList{QString::fromLatin1(testsupport::kAdmin.employeeCode)}) t.slipsOnTwo = 1;
    if (!secondSlip_.isEmpty() && usersOf(secondSlip_) != QStringList{QString::fromLatin1(testsupport::kTherapist.employeeCode)}) t.slipsOnTwo = 1;
    if (final == Told::NotSaved) {
      try {
        const Told again = toldIn(open(kind, revoked)());
        if (again != Told::Saved) ADD_FAILURE() << "saving again was not saved";
      } catch (const std::exception& e) {
        ADD_FAILURE() << "saving again failed: " << e.what();
      }
    }
    t.doubles = std::max(0, truth() - 1);
    std::cout << "[ run ] " << kindName(kind) << ", " << stopName(stop) << ", down " << downSecs << " s" << (cut ? "" : " (no COMMIT seen)")
              << ": told "
              << toldName(told);
    if (told == Told::Unknown) std::cout << ", later " << toldName(later);
    std::cout << " after " << waited << " ms of asking; on the server: " << (inThere ? "saved" : "not saved") << "; second desk "
              << (secondSlip_.isEmpty() ? std::string("-") : secondSlip_.toStdString()) << (t.falseSaved ? "  FALSE SAVED" : "")
              << (t.falseNotSaved ? "  FALSE NOT SAVED" : "") << (t.lost ? "  LOST" : "") << (t.doubles ? "  DOUBLE CHARGE" : "")
              << (t.slipsOnTwo ? "  SLIP ON TWO CHARGES" : "") << (final == Told::Nothing ? "  NOTHING TOLD" : "") << std::endl;
    if (t.falseSaved || t.falseNotSaved || t.lost || t.doubles || t.slipsOnTwo || told == Told::Unknown)
      for (const ui::ShownMessage& m : messages) std::cout << "    " << m.text.toStdString() << std::endl;
    EXPECT_NE(final, Told::Nothing) << "the user was told nothing of the save";
    EXPECT_EQ(t.falseSaved, 0);
    EXPECT_EQ(t.falseNotSaved, 0);
    EXPECT_EQ(t.lost, 0);
    EXPECT_EQ(t.doubles, 0);
    EXPECT_EQ(t.slipsOnTwo, 0);
    return t;
  }

  static void print(const std::map<int, Tally>& rows) {
    const char* head = "\n%-9s %5s %11s %15s %13s %12s %12s %16s %5s %15s %13s\n";
    const char* line = "%-9s %5d %11d %15d %13d %12d %12d %16d %5d %15d %13d\n";
    std::printf(head, "down (s)", "runs", "told saved", "told not saved", "told unknown", "truth saved", "false saved", "false not saved", "lost",
                "double charges", "slips on two");
    Tally all;
    for (const auto& [down, t] : rows) {
      std::printf(line, std::to_string(down).c_str(), t.runs, t.toldSaved, t.toldNotSaved, t.toldUnknown, t.truthSaved, t.falseSaved,
                  t.falseNotSaved, t.lost, t.doubles, t.slipsOnTwo);
      all.add(t);
    }
    std::printf(line, "all", all.runs, all.toldSaved, all.toldNotSaved, all.toldUnknown, all.truthSaved, all.falseSaved, all.falseNotSaved,
                all.lost, all.doubles, all.slipsOnTwo);
    std::printf("\n");
    std::fflush(stdout);
  }

  static inline std::unique_ptr<Cluster> cluster_;
  static inline QString error_;
  QTemporaryDir relayDir_;
  std::unique_ptr<testsupport::SocketRelay> relay_;
  std::thread downer_;
  std::mt19937 random_{std::random_device{}()};
  int waitedMsecs_ = 0;
  std::atomic<bool> restarted_{false};  // the server is up again after the run's stop
  bool secondDone_ = false;
  QString secondSlip_;
};

constexpr Kind kKinds[] = {Kind::ChargeSlip, Kind::Revocation, Kind::WardRequest};
constexpr Stop kStops[] = {Stop::AfterTheCommit, Stop::AfterTheCommitAnswerLost, Stop::AsTheCommitGoes, Stop::AfterTheCommitRecordReachedDisk};

int runsPerDownTime() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("KAVDELL_SERIES_RUNS", &ok);
  return ok && n > 0 ? n : 6;
}

// Down 1-5 s, within the program's wait: every save told saved or not saved, as it ended.
TEST_F(LostAnswerSeries, DownFor1To5Seconds) {
  std::map<int, Tally> rows;
  for (int down = 1; down <= 5; ++down)
    for (int i = 0; i < runsPerDownTime(); ++i) rows[down].add(run(kKinds[i % 3], kStops[(i + down) % 4], down));
  print(rows);
}

// Down 25 s, past the wait: "Save Not Confirmed!", and the outcome told once the server answers.
TEST_F(LostAnswerSeries, DownPastTheWait) {
  std::map<int, Tally> rows;
  for (int i = 0; i < 4; ++i) rows[25].add(run(kKinds[i % 3], i % 2 ? Stop::AsTheCommitGoes : Stop::AfterTheCommitAnswerLost, 25));
  print(rows);
}

// The second desk, a program of its own (started by the series, never by itself): signs in as
// THERAPIST straight to the server and saves a charge slip for DELA CRUZ, JUAN; prints its slip.
class SecondDesk : public testsupport::AppTest {
 protected:
  SecondDesk() { startOnSetUp = false; }
  void SetUp() override {
    sharedDatabase = qEnvironmentVariable(kDeskVar);
    if (sharedDatabase.isEmpty()) GTEST_SKIP() << "the series' second desk, started by it";
    AppTest::SetUp();
    ASSERT_TRUE(start(testsupport::kTherapist));
    modMain::Load_StockCardRevenueIDs();
  }
};

TEST_F(SecondDesk, DISABLED_SignInAndSave) {
  std::vector<posting::Line> lines = {postingtest::line(1, QStringLiteral("PA"), QStringLiteral("1001"), QString(), QStringLiteral("1"),
                                                        QStringLiteral("1560.00"))};
  posting::CheckRevenues(lines);
  ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
  const posting::Outcome out = posting::Post(postingtest::AdmittedPatient(), lines, QString::fromLatin1(testsupport::kTherapist.employeeCode));
  ASSERT_TRUE(out.saved) << out.error.toStdString();
  std::printf("SLIP %s\n", qPrintable(out.chargeSlipNum));
  std::fflush(stdout);
}

}  // namespace
