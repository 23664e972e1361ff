/*
 * Drives the date, daily report and export prompts as a user would and checks what they leave
 * behind. The first two hand their answers on through global strings, with CANCEL in gDateFrom as
 * the sign that the user backed out; the export prompt opens the report viewer itself. Each test
 * scripts what to do with a modal form before showing it, then reads the globals once the form has
 * closed. The globals outlive a showing, so the fixture fills them with old values that a test can
 * tell from new ones.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/frmDailyReport.h"
#include "core/frmDateEntry.h"
#include "core/frmExport.h"
#include "platform/clock.h"
#include "platform/reports/document.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "reports/report_fixture.h"
#include "support/test_database.h"
#include "support/workstation_grant.h"

namespace {

// Base for the prompt tests: it pins the clock and seeds the globals, so that "today" is known and
// an untouched global can be recognised.
class PromptTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The date fields start from this day, and the export prompt judges a future period against
    // it.
    clk::setWorkstationNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    // What an earlier prompt left behind.
    gDateFrom = QStringLiteral("1/1/2024");
    gDateTo = QStringLiteral("1/31/2024");
    gReportIndex = QStringLiteral("3");
    gReportExamCode = QStringLiteral("OLD ");
    gReportPerExam = QStringLiteral("OK");
  }

  // Shows the prompt modally and hands it to `body`, which must close it.
  template <class T>
  void prompt(const std::function<void(T&)>& body) {
    // The script has to know of the form before ShowModal, because the body runs while that call
    // is still waiting for the form to close.
    ui::script().expectModal(ui::form<T>().Name(), [&](ui::Form& f) { body(static_cast<T&>(f)); });
    ui::form<T>().ShowModal();
  }
};

TEST_F(PromptTest, DateEntryAcceptsTheRangeAsChosen) {
  prompt<frmDateEntry>([](frmDateEntry& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Date Entry"));
    EXPECT_EQ(d.dtStart->date(), QDate(2024, 3, 15));  // today
    EXPECT_EQ(d.dtEnd->date(), QDate(2024, 3, 15));
    d.dtStart->setDate(QDate(2024, 3, 10));
    d.dtEnd->setDate(QDate(2024, 2, 1));  // before the start: handed on unchanged
    d.cmdDate[0]->click();
    EXPECT_FALSE(d.IsLoaded());
  });
  // Dates are handed on without leading zeros, month first.
  EXPECT_EQ(gDateFrom, QStringLiteral("3/10/2024"));
  EXPECT_EQ(gDateTo, QStringLiteral("2/1/2024"));
}

TEST_F(PromptTest, DateEntryCancelEscAndCloseBoxAllCancel) {
  const std::vector<std::pair<const char*, std::function<void(frmDateEntry&)>>> ways = {
      {"Cancel", [](frmDateEntry& d) { d.cmdDate[1]->click(); }},
      {"Esc", [](frmDateEntry& d) { QTest::keyClick(d.dtStart, Qt::Key_Escape); }},
      {"close box", [](frmDateEntry& d) { d.close(); }},
  };
  for (const auto& [name, how] : ways) {
    SCOPED_TRACE(name);
    // The previous way left CANCEL here; without the reset, a later way that did nothing would
    // still pass.
    gDateFrom = QStringLiteral("1/1/2024");
    prompt<frmDateEntry>([&](frmDateEntry& d) {
      d.dtStart->setDate(QDate(2024, 3, 1));
      how(d);
      EXPECT_FALSE(d.IsLoaded());
    });
    // Cancelling is told through gDateFrom alone, so the date picked above reaches neither global.
    EXPECT_EQ(gDateFrom, QStringLiteral("CANCEL"));
    EXPECT_EQ(gDateTo, QStringLiteral("1/31/2024"));  // left as it was
  }
  // The next showing starts again from today and can be accepted.
  prompt<frmDateEntry>([](frmDateEntry& d) {
    // The March 1 picked in the cancelled showings is gone.
    EXPECT_EQ(d.dtStart->date(), QDate(2024, 3, 15));
    d.cmdDate[0]->click();
  });
  EXPECT_EQ(gDateFrom, QStringLiteral("3/15/2024"));
}

// Adds an exam catalogue of two rows whose order by name is the reverse of their order by code, so
// a list position shows which order was used.
class DailyReportTest : public PromptTest {
 protected:
  void SetUp() override {
    PromptTest::SetUp();
    // The exam catalogue, with only the columns the list reads when the table is not there yet.
    try {
      // Serves as a probe: the query throws when the table does not exist, and the handler then
      // creates it.
      conn->Execute("SELECT count(*) FROM BUILD_FILE..tbCoKVDExam");
    } catch (const db::DbError&) {
      // The table is made through the owner's connection, and the workstation is then granted just
      // SELECT and INSERT on it.
      testsupport::OwnerConnection(*conn)->Execute("CREATE TABLE BUILD_FILE..tbCoKVDExam (KVDExamID varchar(10), KVDExam varchar(100))");
      testsupport::GrantWorkstation(*conn, QStringLiteral("SELECT, INSERT"), QStringLiteral("BUILD_FILE"), QStringLiteral("tbCoKVDExam"));
    }
    testsupport::OwnerConnection(*conn)->Execute("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam) VALUES ('12', 'X')");
    testsupport::OwnerConnection(*conn)->Execute("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam) VALUES ('PA001', 'ARTERIAL BLOOD GAS')");
  }
};

TEST_F(DailyReportTest, EachPatientKindSetsItsIndex) {
  struct Case {
    int button;
    bool perExam;
    const char* index;
    const char* perExamText;
  };
  // Buttons 0 to 3 each report their own position as the index. The per-exam text follows the
  // check box, which the test ticks for buttons 1 and 3.
  const Case cases[] = {{0, false, "0", "NO"}, {1, true, "1", "OK"}, {2, false, "2", "NO"}, {3, true, "3", "OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    prompt<frmDailyReport>([&](frmDailyReport& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Daily Transaction Report"));
      EXPECT_FALSE(d.chkOption->isChecked());
      EXPECT_FALSE(d.fraProcedure->isVisible());
      d.dtpReportDate->setDate(QDate(2024, 3, 1));
      d.dtpEndDate->setDate(QDate(2024, 3, 31));
      if (c.perExam) {
        d.chkOption->click();
        d.cboProcedure->setCurrentIndex(0);  // by name: ARTERIAL BLOOD GAS first
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends
        // the signal itself.
        emit d.cboProcedure->activated(0);
      }
      d.cmdOptions[size_t(c.button)]->click();
      EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(gDateFrom, QStringLiteral("3/1/2024"));
    EXPECT_EQ(gDateTo, QStringLiteral("3/31/2024"));
    EXPECT_EQ(gReportIndex, QString::fromLatin1(c.index));
    EXPECT_EQ(gReportPerExam, QString::fromLatin1(c.perExamText));
    // With no exam chosen the code becomes empty, replacing the "OLD " set up beforehand.
    EXPECT_EQ(gReportExamCode, c.perExam ? QStringLiteral("PA001 ") : QString());
  }
}

TEST_F(DailyReportTest, ExamListItemGivesTheCodeWithItsTrailingBlank) {
  prompt<frmDailyReport>([](frmDailyReport& d) {
    EXPECT_EQ(d.cboProcedure->currentIndex(), -1);
    EXPECT_EQ(d.cboProcedure->placeholderText(), QStringLiteral("List of Exams/Procedure"));
    ASSERT_EQ(d.cboProcedure->count(), 2);
    // The item is the code with its trailing blank, then " - " and the name, hence two blanks
    // after 12.
    EXPECT_EQ(d.cboProcedure->itemText(1), QStringLiteral("12  - X"));
    d.chkOption->click();
    EXPECT_TRUE(d.fraProcedure->isVisible());
    // The check box writes this global as soon as it is clicked, before any button closes the
    // form.
    EXPECT_EQ(gReportPerExam, QStringLiteral("OK"));
    d.cboProcedure->setCurrentIndex(1);
    emit d.cboProcedure->activated(1);
    EXPECT_EQ(d.txtCode->text(), QStringLiteral("12 "));
    d.chkOption->click();
    EXPECT_FALSE(d.fraProcedure->isVisible());
    EXPECT_EQ(gReportPerExam, QStringLiteral("NO"));
    d.cmdOptions[2]->click();
  });
  EXPECT_EQ(gReportIndex, QStringLiteral("2"));
  EXPECT_EQ(gReportPerExam, QStringLiteral("NO"));
  // Unticking the box hid the list and set NO, yet the code already chosen is still handed on.
  EXPECT_EQ(gReportExamCode, QStringLiteral("12 "));
}

TEST_F(DailyReportTest, ExitEscAndCloseBoxCancelAndLeaveTheRest) {
  const std::vector<std::pair<const char*, std::function<void(frmDailyReport&)>>> ways = {
      {"Exit", [](frmDailyReport& d) { d.cmdOptions[4]->click(); }},
      {"Esc", [](frmDailyReport& d) { QTest::keyClick(d.dtpReportDate, Qt::Key_Escape); }},
      {"close box", [](frmDailyReport& d) { d.close(); }},
  };
  for (const auto& [name, how] : ways) {
    SCOPED_TRACE(name);
    // Reset for each way, as the one before it left CANCEL here.
    gDateFrom = QStringLiteral("1/1/2024");
    prompt<frmDailyReport>([&](frmDailyReport& d) {
      EXPECT_EQ(d.cmdOptions[4]->text(), QStringLiteral("E&xit"));
      how(d);
      EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(gDateFrom, QStringLiteral("CANCEL"));
    EXPECT_EQ(gDateTo, QStringLiteral("1/31/2024"));
    EXPECT_EQ(gReportIndex, QStringLiteral("3"));
    EXPECT_EQ(gReportExamCode, QStringLiteral("OLD "));
    // No way here clicks the check box, so the seeded OK must survive.
    EXPECT_EQ(gReportPerExam, QStringLiteral("OK"));
  }
}

TEST_F(DailyReportTest, ReloadStartsClearAndReadsTheListAgain) {
  prompt<frmDailyReport>([](frmDailyReport& d) {
    d.chkOption->click();
    d.dtpReportDate->setDate(QDate(2020, 1, 1));
    d.cmdOptions[4]->click();
  });
  // Added between two showings, so the count of 3 below proves the list is read anew on loading.
  testsupport::OwnerConnection(*conn)->Execute("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam) VALUES ('PA002', 'SPIROMETRY')");
  prompt<frmDailyReport>([](frmDailyReport& d) {
    EXPECT_FALSE(d.chkOption->isChecked());
    EXPECT_FALSE(d.fraProcedure->isVisible());
    EXPECT_EQ(d.dtpReportDate->date(), QDate(2024, 3, 15));
    EXPECT_EQ(d.cboProcedure->count(), 3);
    EXPECT_TRUE(d.txtCode->text().isEmpty());
    d.cmdOptions[4]->click();
  });
  // The first showing's click set OK. The second starts with the box clear, and clearing it that
  // way must not write NO.
  EXPECT_EQ(gReportPerExam, QStringLiteral("OK"));  // reloading touched no global
}

TEST_F(PromptTest, ExportPromptRefusesAFuturePeriodThenRunsTheMonthlyReport) {
  insertStandard();
  prompt<frmExport>([&](frmExport& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Date Entry"));
    d.dtStart->setDate(QDate(2024, 3, 1));
    d.dtEnd->setDate(QDate(2024, 3, 16));  // tomorrow
    // The message box is scripted before the click, since it opens and is answered during it.
    ui::script().expectMsgBox(QStringLiteral("Invalid Report Period..."), QStringLiteral("Message"), ui::vbOK);
    d.cmdOK->click();
    // A refused period leaves the prompt open, so the dates can be corrected.
    EXPECT_TRUE(d.IsLoaded());
    // Today itself is accepted as the end; the limit lies between March 15 and 16.
    d.dtEnd->setDate(QDate(2024, 3, 15));
    // The viewer opens inside the OK click, so it too is scripted first, and its handler unloads
    // it to let the click return.
    ui::script().expectModal(QStringLiteral("frmReportViewer"), [](ui::Form& viewer) {
      EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Monthly Report"));
      ASSERT_TRUE(gReport);
      // The report's parameter carries leading zeros, unlike the globals of the other prompts.
      EXPECT_EQ(gReport->ParameterFields()[0].CurrentValue().toString(), QStringLiteral("03/01/2024"));
      EXPECT_EQ(gReport->document().DetailCount(), 4);
      viewer.Unload();
    });
    d.cmdOK->click();
    EXPECT_FALSE(d.IsLoaded());
  });
}

}  // namespace
