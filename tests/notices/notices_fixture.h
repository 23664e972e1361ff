#pragma once
// The program started on the demo database with the main window up, its timers stopped so that
// only the test drives them (by calling their handlers), and the three kinds of waiting work
// emptied: each test inserts the rows it needs and removes them again.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "platform/agent/agent.h"
#include "platform/clock.h"
#include "platform/db/quote.h"
#include "platform/db/translator.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(", ").toStdString() << '}'; }

namespace noticetest {

// The back colour a style sheet gives, as "#rrggbb" ("" when none).
inline QString backColour(const QWidget* w) {
  const auto m = QRegularExpression(QStringLiteral("background-color:\\s*(#[0-9a-f]{6})")).match(w->styleSheet());
  return m.hasMatch() ? m.captured(1) : QString();
}

// Shown within the main window (the window itself is shown offscreen).
inline bool shown(const QWidget* w) { return !w->isHidden(); }

// A hand-over to `formName`: the form's modal showing once it exists, until then the message
// that the function is not available yet.
inline void expectHandOver(const QString& formName, std::function<void(ui::Form&)> answer = {}) {
  if (ui::registeredFormNames().contains(formName))
    ui::script().expectModal(formName, [answer](ui::Form& f) {
      if (answer) answer(f);
      f.Unload();
    });
  else
    ui::script().expectMsgBox(ui::NotAvailableText(formName), "Message", ui::vbOK);
}

class NoticeTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    testsupport::AppTest::SetUp();
    if (HasFatalFailure()) return;
    clk::setServerNow(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    frmMainMenu& w = main();
    for (QTimer* t : {w.Timer1, w.Timer2, w.Timer7, w.Timer8, w.tmrNotice, w.tmrMerlin, w.tmrLight}) t->stop();
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseCommunicationFile");
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseLogBook");
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM STATION..tbNurseDischargeNotice");
    for (agent::Character* c : {merlin(), bonzi()}) {
      c->Stop();
      c->Hide();
      c->FinishAll();
      c->ClearRequestLog();
    }
  }

  static frmMainMenu& main() { return ui::form<frmMainMenu>(); }
  static agent::Character* merlin() { return main().Agent1->Characters("merlin"); }
  static agent::Character* bonzi() { return main().BonziCharacter; }

  // A request a nurse station sent to the department, not yet taken up.
  void addPendingRequest(const QString& requestNum, const QString& remarks = "FOR ABG") {
    gConn->Execute("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                   "ItemID, Description, Quantity, RequestDate, RequestBy, StationID, Remarks) VALUES (" +
                   db::Quote(requestNum) + ", '100233', '240103', 'I', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, "
                   "getdate(), 'RN SALAZAR', 'ICU', " + db::Quote(remarks) + ")");
  }
  // A nurse log-book row; a package request of the department when `packageId` is given.
  void addLogBookRow(const QString& requestNum, const QString& packageId, const QString& revenueId = "PA",
                     const QString& status = "X", bool printed = false) {
    gConn->Execute("INSERT INTO STATION..tbNurseLogBook (RequestNum, IdNum, RevenueID, ItemID, PackageID, RecordStatus, "
                   "RequestPrintDate) VALUES (" + db::Quote(requestNum) + ", '240106', " + db::Quote(revenueId) +
                   ", '1004', " + (packageId.isNull() ? QString("NULL") : db::Quote(packageId)) + ", " +
                   db::Quote(status) + ", " + (printed ? QString("getdate()") : QString("NULL")) + ")");
  }
  void addDischargeNotice(const QString& idNum) {
    // the notices are the stations': only the owner adds them
    testsupport::OwnerConnection(*gConn)->Execute("INSERT INTO STATION..tbNurseDischargeNotice (IdNum, HospNum, NoticeDate, DischargeNurse, Remarks) "
                   "VALUES (" + db::Quote(idNum) + ", '100232', getdate(), 'RN JOSEFINA BAYANI', 'MAY GO HOME')");
  }
  // Takes a table of the nurse stations out of every statement's reach (`away`), or puts it back
  // under its own name, on either engine.
  static void setStationTableAway(const QString& table, bool away) {
    const QString engineName = db::EngineName("STATION", table);
    QString named = "\"" + engineName + "\"", hidden = "\"kv_unavailable\"", bare = named;
    if (testsupport::OnServer()) {
      named = db::ServerTableName(engineName);
      hidden = db::ServerTableName(db::EngineName("STATION", "kv_unavailable"));
      bare = "\"" + table.toLower() + "\"";  // the server renames within the table's own schema
    }
    // a schema change is the owner's; the workstation's reading lets go of the table first (as
    // anything the connection runs does)
    gConn->ExecEngine("SELECT 1");
    testsupport::OwnerConnection(*gConn)->ExecEngine("ALTER TABLE " + (away ? named : hidden) + " RENAME TO " +
                                                     (away ? QString("\"kv_unavailable\"") : bare));
  }
  void clearNotice(const QString& idNum) {
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE STATION..tbNurseDischargeNotice SET PAClearDate = getdate(), PAClearBy = '1001' WHERE IdNum = " +
                   db::Quote(idNum));
  }
};

}  // namespace noticetest
