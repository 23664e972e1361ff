// A save or revocation whose outcome the server could not be asked (its COMMIT lost the connection
// and the server stayed out of reach) is told by every screen as not confirmed, naming what to look
// up, never under the screen's "not saved" headline; any other failure keeps the screen's own
// message. What to look up is what stays whether or not the save was made (the patient, the items,
// the time), never a number the save drew: the next save draws it again when this one was not made.
// A revocation is told as a revocation. Screens of the libraries that save (the receivable entry's
// test is with its own); the failure is thrown by a statement of the save.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include "charge_records/frmCancel.h"
#include "platform/db/pg_engine.h"
#include "platform/db/registry.h"
#include "platform/db/server_address.h"
#include "posting_fixture.h"
#include "support/ward_supply_request.h"
#include "results/frmResult.h"

extern bool gIsCancelMode;

namespace {

class SaveNotConfirmedTest : public postingtest::PostingTest {
 public:
  using PostingTest::request;
  using PostingTest::text;

 protected:
  void TearDown() override {
    gIsCancelMode = false;
    PostingTest::TearDown();
  }
};

enum class Failure { Ordinary, ConnectionLost, OutcomeUnknown };

const QString kSaveNotConfirmed = QStringLiteral(
    "It may have been saved: do not save it again before the program tells you whether it was, which it does as soon as the server "
    "answers, or before you have looked it up.");

struct Screen {
  const char* name;
  const char* database;
  const char* procedure;  // a statement of the save, made to fail
  QString headline;       // the screen's own, for any other failure
  QString title;
  // Opens the screen, fills it and saves; returns what the user is told when the outcome is unknown.
  std::function<QString(SaveNotConfirmedTest&, const std::function<void()>& expect)> save;
};

// The result entry of the ABG request 30038 (SANTOS, admission 240103).
QString result(SaveNotConfirmedTest&, const std::function<void()>& expect) {
  ui::Form* form = ui::formByName(QStringLiteral("frmResult"));
  form->setProperty("PatHospNum", QStringLiteral("100233"));
  form->setProperty("PatIdNum", QStringLiteral("240103"));
  form->setProperty("PatRequestNum", QStringLiteral("30038"));
  form->setProperty("ShowRecord", false);
  ui::script().expectModal(QStringLiteral("frmResult"), [&](ui::Form& shown) {
    auto& f = static_cast<frmResult&>(shown);
    QTest::keyClicks(f.txtEntry[4], "7.30");
    f.txtResult->setPlainText(QStringLiteral("ACIDOSIS"));
    expect();
    f.cmdSave->click();
    f.txtResult->clear();
    f.Unload();
  });
  form->ShowModal();
  return QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: the result of request 30038. ") +
         kSaveNotConfirmed;
}

// The ward's central-supply request of the confined DELA CRUZ, JUAN: one nasal cannula.
QString wardRequest(SaveNotConfirmedTest&, const std::function<void()>& expect) {
  WardRequestEntry& f = testsupport::EnterSupplyRequest();
  expect();
  f.cmdMedOption[0]->click();
  if (f.IsLoaded()) f.Unload();
  return QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: the request entry of DELA CRUZ, "
                        "JUANSANTOS (240101): 20003, entered at 05/06/2031 02:05:30 PM. ") +
         kSaveNotConfirmed;
}

// The cancellation form revokes a posted exam of DELA CRUZ, JUAN.
QString revocation(SaveNotConfirmedTest& t, const std::function<void()>& expect) {
  const QString requestNum = t.text(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum"));
  std::vector<posting::Line> lines = {postingtest::line(1, "PA", "1001", "", "1", "1560.00")};
  posting::CheckRevenues(lines);
  ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
  const posting::Outcome posted = posting::Post(SaveNotConfirmedTest::request(), lines, QStringLiteral("1001"));
  EXPECT_TRUE(posted.saved) << posted.error.toStdString();
  frmCancel& f = postingtest::OpenCancellation(QStringLiteral("100231"), QStringLiteral("240101"), requestNum);
  f.txtReason->setText(QStringLiteral("double entry"));
  expect();
  f.cmdRevoke->click();
  if (f.IsLoaded()) f.Unload();
  return QStringLiteral("Save Not Confirmed! The server could not be asked whether request %1 (charge slip %2) was revoked. It may have "
                        "been revoked: do not revoke it again before the program tells you whether it was, which it does as soon as the "
                        "server answers, or before you have looked it up.")
      .arg(requestNum, posted.chargeSlipNum);
}

// The request screen's save of DELA CRUZ, JUAN: the slip it drew is not named.
QString charges(SaveNotConfirmedTest& t, const std::function<void()>& expect) {
  std::vector<posting::Line> lines = {postingtest::line(1, "PA", "1001", "", "1", "1560.00"), postingtest::line(2, "CS", "20001", "", "1", "185.00")};
  posting::CheckRevenues(lines);
  expect();
  const posting::Outcome out = posting::Post(SaveNotConfirmedTest::request(), lines, QStringLiteral("1001"));
  EXPECT_FALSE(out.saved);
  EXPECT_FALSE(out.error.isEmpty());
  (void)t;
  return QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: the charges of DELA CRUZ, JUAN "
                        "(240101): 1001, 20001, entered at 05/06/2031 02:05:30 PM. ") +
         kSaveNotConfirmed;
}

TEST_F(SaveNotConfirmedTest, EachScreenTellsAnUnknownOutcomeAsNotConfirmedAndOtherFailuresAsBefore) {
  const Screen screens[] = {
      {"results", "Clinical_Area", "sp_PulmoSaveEntry", "Data Not Successfully Saved! ", "Message", result},
      {"ward requests", "STATION", "Nurse_AppendNurseLogBook", "Error While Saving Pharmacy Requests  ", ui::AppTitle(), wardRequest},
      {"request revocation", "CLINICAL_AREA", "sp_PulmoCheckNurseLogbook", "Data Not Successfully Revoked!", "Warning", revocation},
      {"charges", "CLINICAL_AREA", "sp_pulmoaddbill", "Data Not Successfully Saved! ", "Message", charges},
  };
  for (const Screen& s : screens) {
    for (const Failure failure : {Failure::Ordinary, Failure::ConnectionLost, Failure::OutcomeUnknown}) {
      SCOPED_TRACE(std::string(s.name) + (failure == Failure::Ordinary         ? ", an ordinary failure"
                                          : failure == Failure::ConnectionLost ? ", the connection lost"
                                                                               : ", the outcome unknown"));
      const bool revocation = std::string(s.name) == "request revocation";
      int thrown = 0;
      db::ProcedureOverride failing(QLatin1String(s.database), QLatin1String(s.procedure),
                                    [&](db::Connection&, const db::Args&) -> db::Recordset {
                                      ++thrown;
                                      if (failure == Failure::Ordinary) throw db::DbError(QStringLiteral("disk full"));
                                      if (failure == Failure::ConnectionLost) throw db::DbError(db::LostServerText());
                                      throw db::UnknownOutcomeError("7261", QStringLiteral("COMMIT"));
                                    });
      const QString notConfirmed = s.save(*this, [&] {
        ui::script().expectMsgBoxPrefix(failure == Failure::OutcomeUnknown ? QStringLiteral("Save Not Confirmed!") : s.headline, s.title, ui::vbOK);
      });
      ASSERT_EQ(ui::script().pending(), 0);
      ASSERT_FALSE(ui::script().messages().isEmpty());
      const QString told = ui::script().messages().last().text;
      EXPECT_EQ(thrown, 1);
      if (failure == Failure::Ordinary) {
        EXPECT_TRUE(told.contains(QStringLiteral("disk full"))) << told.toStdString();
      } else if (failure == Failure::ConnectionLost && revocation) {
        // told as a revocation, apart from its headline
        EXPECT_EQ(told, QStringLiteral("Data Not Successfully Revoked! The connection to the department server was lost: what was being "
                                       "revoked was not revoked, nothing of it was written. Try it again: the program connects to the "
                                       "server again by itself once it can be reached."));
      } else if (failure == Failure::ConnectionLost) {
        EXPECT_TRUE(told.contains(db::LostServerText())) << told.toStdString();
      } else {
        EXPECT_EQ(told, notConfirmed);
        // no number the save drew (a revocation names the slip it takes back, which stays)
        if (!revocation) {
          EXPECT_FALSE(told.contains(QRegularExpression(QStringLiteral("\\bC\\d+PA\\b")))) << told.toStdString();
        }
      }
      EXPECT_EQ(gConn->TransactionLevel(), 0);
    }
  }
}

}  // namespace
