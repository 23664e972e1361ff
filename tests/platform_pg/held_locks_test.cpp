// A lock taken and left by a session of the department server (with the workstation password in
// psql, or the owner's): whatever a workstation waits for in vain, its message names the session
// that holds it (program, address, role, server process, for how long) and says what the
// workstation was doing: a sign-in, a window's rights check, a save.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextStream>
#include <functional>
#include <memory>

#include "core/clsCheckAccess.h"
#include "core/globals.h"
#include "core/modMain.h"
#include "core/request_posting.h"
#include "hospital_db/init_server.h"
#include "platform/db/connection.h"
#include "platform/db/pg_engine.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/pg_support.h"
#include "support/test_database.h"

namespace {

using pgtest::PgConnection;

// A session of psql, left as its user left it: signed in as the workstation role or the owner.
struct Holder {
  bool asOwner;
  const char* statements;  // run and left open
  const char* keepBusy = nullptr;  // then sent and left running: the session keeps itself busy
};

class HeldLocks : public testsupport::AppTest {
 protected:
  HeldLocks() { startOnSetUp = false; }
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    AppTest::SetUp();
    busy_ = db::Connection::defaultBusyTimeout();
    idle_ = db::IdleSaveTimeout();
    // a wait of a tenth of a second stands for the workstation's five
    db::Connection::setDefaultBusyTimeout(100);
  }
  void TearDown() override {
    release();
    db::Connection::setDefaultBusyTimeout(busy_);
    db::SetIdleSaveTimeout(idle_);
    AppTest::TearDown();
  }
  // Opens the holder's session and takes its lock; the server process's number.
  QString hold(const Holder& h) {
    const QString uri = databasePath();
    holder_ = std::make_unique<PgConnection>(h.asOwner ? pgtest::OwnerUri(uri) : uri);
    EXPECT_TRUE(holder_->ok()) << holder_->error().toStdString();
    const QString pid = holder_->run(QStringLiteral("SET application_name = 'psql'; SELECT pg_backend_pid()")).text;
    // the lock is held once its statements have answered, before the workstation tries
    const pgtest::Outcome held = holder_->run(QString::fromLatin1(h.statements));
    EXPECT_FALSE(held.error) << held.text.toStdString();
    if (h.keepBusy) {
      EXPECT_EQ(PQsendQuery(holder_->handle(), h.keepBusy), 1);
    }
    return pid;
  }
  // Ends the holder's session, a statement it still runs first.
  void release() {
    if (!holder_) return;
    if (PGcancel* cancel = PQgetCancel(holder_->handle())) {
      char why[256];
      PQcancel(cancel, why, sizeof why);
      PQfreeCancel(cancel);
    }
    holder_.reset();
  }
  // The message with the seconds held made "N" and the holder's process "PID".
  static QString general(QString message, const QString& pid) {
    message.replace(QRegularExpression(QStringLiteral(" for \\d+ s ")), QStringLiteral(" for N s "));
    return message.replace(QStringLiteral("(server process %1)").arg(pid), QStringLiteral("(server process PID)"));
  }

  std::unique_ptr<PgConnection> holder_;
  int busy_ = 0, idle_ = 0;
};

const QString kOwner = QStringLiteral("%OWNER%");

// What a workstation does while the lock is held, and what it is told: the busy message, then the
// sentence naming the holder (%OWNER% the database owner's role).
struct Case {
  const char* name;
  Holder holder;
  std::function<void(db::Connection&)> act;  // on the signed-in workstation's connection
  const char* told;
  // A holder counts as busy too long once it has run past the idle-save timeout, and so does a
  // save of the workstation's own left idle: only the busy holder's case shortens it, to a second,
  // and waits longer than that for the lock, so that a loaded machine's pause between two
  // statements of the workstation's save never ends it.
  int idleSaveMs = 10000, lockWaitMs = 100;
};

TEST_F(HeldLocks, AWaitInVainNamesTheHolderAndWhatTheWorkstationWasDoing) {
  ASSERT_TRUE(start());
  const Case cases[] = {
      {"a row of the slip counter, for a posting",
       {false, "BEGIN; SELECT * FROM clinical_area.tbpulmoslip FOR UPDATE"},
       [](db::Connection& c) {
         c.BeginTrans();
         try {
           posting::NextDepartmentSlip(c);
         } catch (...) {
           c.RollbackTrans();
           throw;
         }
         c.RollbackTrans();
       },
       "The database is busy; another workstation is saving. Try again. A row of clinical_area.tbpulmoslip is held for N s by the "
       "program \"psql\" from the server itself signed in as kavdell_workstation (server process PID), which is not saving: the save "
       "cannot be made until it lets the lock go or the server's administrator ends it."},
      {"a request's row changed and not committed, for a revocation",
       {false, "BEGIN; UPDATE clinical_area.tbpulmomaster SET printed = printed WHERE requestnum = '30001'"},
       [](db::Connection& c) { c.Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = 'R' WHERE RequestNum = '30001'")); },
       "The database is busy; another workstation is saving. Try again. A row of clinical_area.tbpulmomaster is held for N s by the "
       "program \"psql\" from the server itself signed in as kavdell_workstation (server process PID), which is not saving: the save "
       "cannot be made until it lets the lock go or the server's administrator ends it."},
      {"the rights work table locked whole by the owner, for a window's rights check",
       {true, "BEGIN; LOCK TABLE clinical_area.tbpulmodumpuserrights IN ACCESS EXCLUSIVE MODE"},
       [](db::Connection&) { clsCheckAccess().WithRights(QStringLiteral("1001"), QStringLiteral("3")); },
       // (what the server shows the workstation role of another role's session: its program and role)
       "The database is busy: the window's rights check could not be made. Try again. The table clinical_area.tbpulmodumpuserrights "
       "is held by the program \"psql\" signed in as %OWNER% (server process PID): the window's rights check cannot be made until "
       "it lets the lock go or the server's administrator ends it."},
      {"the save lock taken by a session that keeps itself busy, for a save",
       {false, "BEGIN; SELECT kvd_mark_save(gen_random_uuid())", "SELECT pg_sleep(30)"},
       [](db::Connection& c) { c.Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET Printed = 'Y' WHERE RequestNum = '30001'")); },
       "The database is busy; another workstation is saving. Try again. The save lock is held for N s by the program \"psql\" from "
       "the server itself signed in as kavdell_workstation (server process PID), which keeps itself busy without ending its work: "
       "nothing can be saved until it lets the lock go or the server's administrator ends it.",
       1000, 1500},
  };
  const QString owner = pgtest::PgConnection(pgtest::OwnerUri(databasePath())).run(QStringLiteral("SELECT session_user")).text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::SetIdleSaveTimeout(c.idleSaveMs);
    gConn->setBusyTimeout(c.lockWaitMs);
    const QString pid = hold(c.holder);
    try {
      c.act(*gConn);
      ADD_FAILURE() << "went through the held lock";
    } catch (const db::BusyError& e) {
      EXPECT_EQ(general(e.message, pid).toStdString(), QString::fromLatin1(c.told).replace(kOwner, owner).toStdString());
    }
    release();
  }
  // and once the holder is gone, the same goes through
  cases[1].act(*gConn);
  EXPECT_EQ(scalar(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = '30001'")).toString(),
            QStringLiteral("R"));
}

// The start of the program is a sign-in, not a save: the message says so, and names the session
// that holds the save lock outside any save of the program's (a transaction of its own, left idle
// past the idle-save timeout, here a twentieth of a second, with no timeout of its own).
TEST_F(HeldLocks, ASignInThatWaitsInVainSaysSoAndNamesTheHolder) {
  db::SetIdleSaveTimeout(50);
  const QString pid = hold({false, "SET idle_in_transaction_session_timeout = 0; BEGIN; SELECT kvd_mark_save(gen_random_uuid())"});
  expectSignIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
  const QString told = QStringLiteral("The program cannot start: The database is busy: the sign-in could not be made. Try again. ");
  ui::script().expectMsgBoxPrefix(told, QStringLiteral("Critical Error"), ui::vbOK);
  EXPECT_FALSE(modMain::Main());
  ASSERT_FALSE(ui::script().messages().isEmpty());
  EXPECT_EQ(general(ui::script().messages().last().text, pid).toStdString(),
            (told + QStringLiteral("The save lock is held for N s by the program \"psql\" from the server itself signed in as "
                                   "kavdell_workstation (server process PID), which is not saving: the sign-in cannot be made until "
                                   "it lets the lock go or the server's administrator ends it."))
                .toStdString());
  release();
  ASSERT_TRUE(start());
}

// The set-up, run again while a session holds a table it changes (a lock left open in psql, a
// reading never ended): it gives up naming that session and the table, not a workstation's save.
TEST_F(HeldLocks, TheSetUpThatWaitsInVainNamesTheHolderOfTheTable) {
  struct SetUpCase {
    const char* name;
    Holder holder;
    const char* table;
  };
  const SetUpCase cases[] = {
      {"a request table locked by hand", {false, "BEGIN; LOCK TABLE clinical_area.tbpulmomaster IN ROW EXCLUSIVE MODE"},
       "clinical_area.tbpulmomaster"},
      {"the sign-in log read and never ended", {false, "BEGIN; SELECT count(*) FROM clinical_area.tbkvd_userlogin"},
       "clinical_area.tbkvd_userlogin"},
  };
  const QString owner = pgtest::OwnerUri(databasePath());
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pid = hold(c.holder);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_FALSE(hospital_db::InitServer(owner, false, outStream, errStream)) << out.toStdString();
    EXPECT_EQ(general(err, pid).toStdString(),
              QStringLiteral("The department server's database was not set up; it is left as it was.\n"
                             "The database is busy: the set-up could not be made. Try again. The table %1 is held for N s by the "
                             "program \"psql\" from the server itself signed in as kavdell_workstation (server process PID), which "
                             "is not saving: the set-up cannot be made until it lets the lock go or the server's administrator ends "
                             "it.\n")
                  .arg(QLatin1String(c.table))
                  .toStdString());
    release();
  }
  // and once the holder is gone, the set-up goes through
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  EXPECT_TRUE(hospital_db::InitServer(owner, false, outStream, errStream)) << err.toStdString();
}

}  // namespace
