// The charge-slip setting against the postings: four workstations post request slips while a fifth
// moves the slip counter ahead through the setting, again and again. No slip number is issued
// twice, and every slip holds the rows of its one save.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <map>

#include "charge_records/frmChargeslipsetting.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "request_posting/posting_fixture.h"
#include "support/app_fixture.h"
#include "support/test_database.h"
#include "support/worker_process.h"

namespace {

constexpr char kDatabaseVar[] = "KAVDELL_RACE_DATABASE";
constexpr char kRoundsVar[] = "KAVDELL_RACE_ROUNDS";
constexpr int kPosters = 4;
constexpr int kLinesPerSlip = 2;

int rounds() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue(kRoundsVar, &ok);
  return ok && n > 0 ? n : 100;
}

// The request screen of the posting tests, opened for DELA CRUZ, JUAN.
struct DelaCruz : postingtest::PostingTest {
  using PostingTest::request;
};

class RaceStation : public testsupport::AppTest {
 protected:
  RaceStation() { startOnSetUp = false; }
  void SetUp() override {
    sharedDatabase = qEnvironmentVariable(kDatabaseVar);
    if (sharedDatabase.isEmpty()) GTEST_SKIP() << "a workstation of SlipSettingRace, started by it";
    AppTest::SetUp();
    ASSERT_TRUE(start(testsupport::kAdmin));
  }
};

// Posts slips of two lines for DELA CRUZ, JUAN and prints each slip number it was told.
TEST_F(RaceStation, DISABLED_Post) {
  const posting::Request r = DelaCruz::request();
  for (int round = 0; round < rounds() && !HasFatalFailure(); ++round) {
    std::vector<posting::Line> lines = {postingtest::line(1, "PA", "1001", QString(), "1", "1560.00"),
                                        postingtest::line(2, "CS", "20001", QString(), "1", "185.00")};
    posting::CheckRevenues(lines);
    ui::script().expectMsgBoxPrefix(QStringLiteral("Data Successfully Saved!"), QStringLiteral("Message"), ui::vbOK);
    const posting::Outcome out = posting::Post(r, lines, QStringLiteral("1001"));
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    std::printf("SLIP %s\n", qPrintable(out.chargeSlipNum));
    std::fflush(stdout);
  }
}

// Moves the counter some numbers ahead through the setting, as often as the posters post. A number
// a poster took first is refused as used; either way the form tells the truth.
TEST_F(RaceStation, DISABLED_MoveTheCounterAhead) {
  int moved = 0, refused = 0;
  for (int round = 0; round < rounds() && !HasFatalFailure(); ++round) {
    const qlonglong current = gConn->Execute("SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip").Fields(0).Value().toLongLong();
    auto& f = ui::form<frmChargeslipsetting>();
    f.Show();
    f.txtChargeslip->setText(QString::number(current + 25));
    ui::script().clear();
    ui::script().expectMsgBoxPrefix(QString(), QStringLiteral("Message"), ui::vbOK);  // a refusal, if one comes
    f.Label2_Click();
    const auto shown = ui::script().messages();
    ui::script().clear();
    if (shown.isEmpty()) {
      ++moved;
      EXPECT_FALSE(f.IsLoaded());
    } else {
      ++refused;
      EXPECT_EQ(shown.front().text, QStringLiteral("Charge Slip Number Already Exist, Try Another One."));
      f.Unload();
    }
  }
  std::printf("MOVED %d REFUSED %d\n", moved, refused);
  std::fflush(stdout);
}

TEST(SlipSettingRace, NoSlipNumberIsIssuedTwice) {
  QTemporaryDir dir;
  const testsupport::TestDatabase shared(dir.filePath(QStringLiteral("shared.db")), testsupport::TestDatabase::Contents::Demo);
  db::ConnectionPtr conn = shared.open();
  const QMap<QString, QString> settings = {{QString::fromLatin1(kDatabaseVar), shared.dataSource()},
                                           {QString::fromLatin1(kRoundsVar), QString::number(rounds())}};
  std::vector<std::unique_ptr<QProcess>> posters;
  for (int i = 0; i < kPosters; ++i) posters.push_back(testsupport::StartWorker(QStringLiteral("RaceStation.DISABLED_Post"), settings));
  auto setter = testsupport::StartWorker(QStringLiteral("RaceStation.DISABLED_MoveTheCounterAhead"), settings);

  std::map<QString, int> told;  // slip number: how many saves were told it
  for (auto& p : posters) {
    QByteArray output;
    EXPECT_EQ(testsupport::WorkerFailure(*p, &output, 600000), "");
    for (const QString& l : QString::fromUtf8(output).split(QLatin1Char('\n')))
      if (l.startsWith(QLatin1String("SLIP "))) ++told[l.mid(5).trimmed()];
  }
  QByteArray setterOutput;
  EXPECT_EQ(testsupport::WorkerFailure(*setter, &setterOutput, 600000), "");
  EXPECT_TRUE(setterOutput.contains("MOVED ")) << setterOutput.toStdString();

  int duplicates = 0;
  for (const auto& [slip, saves] : told) duplicates += saves > 1 ? 1 : 0;
  EXPECT_EQ(int(told.size()) + duplicates, kPosters * rounds()) << "every save was told a slip";
  // every slip holds the rows of its one save
  for (const auto& [slip, saves] : told)
    EXPECT_EQ(conn->Execute(db::Sql(u"SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1", slip)).Fields(0).Value().toInt(),
              kLinesPerSlip * saves)
        << slip.toStdString();
  EXPECT_EQ(duplicates, 0);
  std::cout << "[ race ] " << kPosters << " x " << rounds() << " slips against " << rounds() << " settings: " << duplicates
            << " slip numbers issued twice; setter " << setterOutput.mid(setterOutput.indexOf("MOVED")).trimmed().toStdString() << std::endl;
  RecordProperty("duplicates", duplicates);
}

}  // namespace
