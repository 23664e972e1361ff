// How the launchers treat the date prompt and a missing report file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/frmDailyReport.h"
#include "core/report_globals.h"
#include "menu_reports_fixture.h"

namespace {

using menureportstest::MenuReportsTest;

// A prompt that goes away without handing back a range (neither OK nor Cancel pressed).
void closeUnanswered(const QString& prompt) {
  ui::script().expectModal(prompt, [](ui::Form& f) { f.Hide(); });
}

void clickSubMenu(int category, int position) {
  ui::form<frmMainMenu>().cmdMainMenu[category]->click();
  ui::form<frmMainMenu>().fltSubMenu[position]->click();
}

TEST_F(MenuReportsTest, OnlyARangeThePromptHandedBackRunsTheReport) {
  // A range confirmed first, so that an earlier range is there to be misused.
  menureportstest::confirmDates(QDate(2026, 1, 1), QDate(2026, 1, 31));
  expectViewer("Daily Requests from Stations Report");
  click("mnuStation");
  const QString earlierEnd = gDateTo;

  menureportstest::cancelDates();
  click("mnuStation");
  EXPECT_EQ(gDateFrom, "CANCEL");
  EXPECT_EQ(gDateTo, earlierEnd);  // a cancel leaves the end date

  // Confirmed again, then a prompt that closes unanswered: nothing runs.
  menureportstest::confirmDates(QDate(2026, 1, 1), QDate(2026, 1, 31));
  expectViewer("Daily Requests from Stations Report");
  click("mnuStation");
  closeUnanswered("frmDateEntry");
  click("menuRental", "ZELT");
  EXPECT_EQ(gDateFrom, "CANCEL");

  // The dispatcher's own reports read the prompts the same way.
  menureportstest::confirmDates(QDate(2026, 1, 1), QDate(2026, 1, 31));
  expectViewer("Daily Requests from Stations Report");
  click("mnuStation");
  closeUnanswered("frmDateEntry");
  clickSubMenu(3, 1);  // Statistical Report
  closeUnanswered("frmDailyReport");
  clickSubMenu(3, 0);  // Audit Report
  EXPECT_EQ(ui::script().pending(), 0);
}

TEST_F(MenuReportsTest, ChargeAndCashOutsideDuvFollowTheLastPrompt) {
  // After a cancelled prompt anywhere they do nothing, without a prompt of their own.
  menureportstest::cancelDates();
  click("mnuStation");
  click("mnuCharge");
  click("mnuCash", "ZANOK");
  EXPECT_EQ(ui::script().pending(), 0);

  // Once a prompt is confirmed they open the daily income report with the letter alone.
  menureportstest::confirmDates();
  expectViewer("Daily Requests from Stations Report");
  click("mnuStation");
  for (const char* item : {"mnuCharge", "mnuCash"}) {
    expectViewer("Daily Income Report (CHARGE PATIENTS)", [item](ui::Form&) {
      EXPECT_EQ(menureportstest::receivedFields().values, QStringList{QString(item) == "mnuCharge" ? "A" : "B"});
    });
    click(item);
  }
  EXPECT_EQ(ui::script().pending(), 0);
}

class MissingReportFile : public MenuReportsTest {
 protected:
  void SetUp() override {
    MenuReportsTest::SetUp();
    previous_ = qgetenv("KAVDELL_REPORTS_DIR");
    const QDir source(QString::fromLocal8Bit(previous_));
    for (const QString& name : source.entryList(QDir::Files)) QFile::copy(source.filePath(name), folder_.filePath(name));
    qputenv("KAVDELL_REPORTS_DIR", folder_.path().toUtf8());
  }
  void TearDown() override {
    qputenv("KAVDELL_REPORTS_DIR", previous_);
    MenuReportsTest::TearDown();
  }
  QTemporaryDir folder_;
  QByteArray previous_;
};

TEST_F(MissingReportFile, IsNamedAfterThePromptAndNothingOpens) {
  ASSERT_FALSE(previous_.isEmpty());
  const QString title = QStringLiteral("%1 %2.%3").arg(ui::AppTitle()).arg(KAVDELL_VERSION_MAJOR).arg(KAVDELL_VERSION_MINOR);
  struct Case {
    const char *item, *site, *file;
  };
  const Case cases[] = {{"mnuStation", "KOV", "DailyRequestByStations.rpt"},
                        {"mnuMonthRepMonth", "KOV", "PulmoMonthly.rpt"},
                        {"menuIncomeReportDetailed", "ZELT", "ReportIncome.rpt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(QFile::remove(folder_.filePath(c.file)));
    menureportstest::confirmDates();
    ui::script().expectMsgBox("The file " + QDir(folder_.path()).filePath(c.file) + " does not exists. Please inform Technical Support.",
                              title, ui::vbOK, ui::vbCritical);
    click(c.item, c.site);
    EXPECT_EQ(ui::script().pending(), 0);
  }
  // Without the file check the runner is handed the path and says itself that it cannot open it.
  ASSERT_TRUE(QFile::remove(folder_.filePath("RentalReport.rpt")));
  menureportstest::confirmDates();
  ui::script().expectMsgBoxPrefix("The report RentalReport.rpt cannot be shown.", "Message", ui::vbOK);
  click("menuRental", "ZELT");
  EXPECT_EQ(ui::script().pending(), 0);
}

}  // namespace

namespace {

// Real key presses into whatever holds the keyboard focus in the prompt.
void typeIntoFocus(ui::Form& prompt, const QString& keys) {
  QWidget* focus = prompt.focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClicks(focus, keys);
}
void pressEnter(ui::Form& prompt) {
  QWidget* focus = prompt.focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Return);
}

TEST_F(MenuReportsTest, DatePromptTakesTypedDatesAtEveryShowing) {
  // Each showing starts in Start Date, whatever the showing before left focused; Enter goes on to
  // End Date, and Enter there accepts. The second showing follows one ended on Cancel by Enter.
  struct Showing {
    const char* start;
    const char* end;
    const char* from;
    const char* to;
  };
  const Showing showings[] = {{"11012026", "11302026", "11/1/2026", "11/30/2026"},
                              {"10052026", "10062026", "10/5/2026", "10/6/2026"}};
  for (const Showing& s : showings) {
    SCOPED_TRACE(s.start);
    ui::script().expectModal(QStringLiteral("frmDateEntry"), [&](ui::Form& f) {
      auto& prompt = static_cast<frmDateEntry&>(f);
      QApplication::setActiveWindow(&f);  // as a modal prompt is on the screen
      EXPECT_EQ(prompt.focusWidget(), prompt.dtStart);
      EXPECT_EQ(prompt.dtStart->currentSectionIndex(), 0);
      typeIntoFocus(f, QString::fromLatin1(s.start));
      pressEnter(f);
      EXPECT_EQ(prompt.focusWidget(), prompt.dtEnd);
      typeIntoFocus(f, QString::fromLatin1(s.end));
      pressEnter(f);
      EXPECT_FALSE(f.isVisible());
    });
    expectViewer("Daily Requests from Stations Report");
    click("mnuStation");
    EXPECT_EQ(gDateFrom, QString::fromLatin1(s.from));
    EXPECT_EQ(gDateTo, QString::fromLatin1(s.to));

    // Then a showing left by Enter on the focused Cancel button: a cancel, though OK is the
    // default button; the next showing starts afresh all the same.
    ui::script().expectModal(QStringLiteral("frmDateEntry"), [](ui::Form& f) {
      auto& prompt = static_cast<frmDateEntry&>(f);
      QApplication::setActiveWindow(&f);
      EXPECT_TRUE(prompt.cmdDate[0]->isDefault());
      prompt.cmdDate[1]->setFocus(Qt::TabFocusReason);
      pressEnter(f);
      EXPECT_FALSE(f.isVisible());
    });
    click("mnuStation");
    EXPECT_EQ(gDateFrom, "CANCEL");
  }
  EXPECT_EQ(ui::script().pending(), 0);
}

}  // namespace
