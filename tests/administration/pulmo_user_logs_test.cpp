// The department user-log viewer: the days and user it lists, the dates it sends, and dates that
// are not whole refused before any query.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>

#include "administration/frmPulmoUserLogs.h"
#include "admin_fixture.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/test_database.h"

namespace {

// Checks which login rows the viewer lists, against a workstation clock held at 12 December 2026,
// 15:00. The setup leaves known logins on four consecutive days, and each test opens the form,
// fills in dates and user, starts a search and reads the grid back as "user@date" texts. A
// recorder on the search procedure shows which queries were sent, so where it is created relative
// to open() decides whether the opening search is counted.
class PulmoUserLogs : public admintest::AdminTest {
 protected:
  void SetUp() override {
    // The base setup comes first, since the statements below need the signed-in connection it
    // provides.
    AdminTest::SetUp();
    clk::setWorkstationNow(db::WallClock(QDate(2026, 12, 12), QTime(15, 0)));
    // Every login row already present, the test's own sign-in included, moves to the fixed day.
    // That is why ADMIN shows up in a search for 12/12/2026.
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE Clinical_Area..tbKVD_UserLogin SET LogInDate = '2026-12-12 07:30:00'");
    // The new rows continue from the highest sequence number; the increment comes before use, so
    // the first one gets max + 1.
    int seq = scalar("SELECT max(logsequence) FROM Clinical_Area..tbKVD_UserLogin").toInt();
    // Two users alternate over four days, so narrowing by days and narrowing by user give
    // different lists. The row of the 13th lies after "today" and tests the upper end of a range.
    const std::pair<const char*, QDate> rows[] = {
        {"1002", QDate(2026, 12, 10)}, {"1003", QDate(2026, 12, 11)}, {"1002", QDate(2026, 12, 12)}, {"1003", QDate(2026, 12, 13)}};
    for (const auto& [employee, day] : rows)
      gConn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, LogInDate, Remarks) "
                                    "VALUES (%1, %2, 'LogIn:', %3, 'Open Request Entry Form; ')")
                         .arg(++seq)
                         .arg(db::Quote(employee), db::QuoteDate(db::WallClock(day, QTime(9, 15)))));
  }
  frmPulmoUserLogs& open() {
    ui::OpenForm(QStringLiteral("frmPulmoUserLogs"), ui::Showing::Modeless);
    return ui::form<frmPulmoUserLogs>();
  }
  // "user@date" of every listed row.
  static QStringList listed(const frmPulmoUserLogs& f) {
    QStringList out;
    // A row with an empty first column is skipped, so a grid showing just a blank line counts as
    // an empty list.
    for (int r = 1; r < f.gridLog->Rows(); ++r)
      if (!f.gridLog->TextMatrix(r, 0).isEmpty()) out << f.gridLog->TextMatrix(r, 2) + "@" + f.gridLog->TextMatrix(r, 3);
    return out;
  }
};

TEST_F(PulmoUserLogs, OpensOnTodayAndSearchesTheDaysAndUserTyped) {
  // Created before the form opens, so the search made on opening is recorded as call 0.
  admintest::CallRecorder calls("Clinical_Area", "sp_Load_Pulmo_UserLogs");
  frmPulmoUserLogs& f = open();
  EXPECT_EQ(f.txtStartDate->text(), "12/12/2026");
  EXPECT_EQ(listed(f), QStringList({"ADMIN@12/12/2026", "THERAPIST@12/12/2026"}));
  EXPECT_EQ(f.gridLog->TextMatrix(0, 1), "Name");
  struct Case {
    const char* from;
    const char* to;
    const char* user;
    QStringList rows;
  };
  // The user may be given as a sign-in ID in either case or as an employee code. A range whose
  // start lies after its end finds nothing and raises no message.
  const Case cases[] = {
      {"12/10/2026", "12/11/2026", "", {"THERAPIST@12/10/2026", "CLERK@12/11/2026"}},
      {"12/10/2026", "12/13/2026", "therapist", {"THERAPIST@12/10/2026", "THERAPIST@12/12/2026"}},
      {"12/10/2026", "12/13/2026", "1003", {"CLERK@12/11/2026", "CLERK@12/13/2026"}},
      {"12/13/2026", "12/10/2026", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    f.txtStartDate->setText(c.from);
    f.txtEndDate->setText(c.to);
    f.txtSearch->setText(c.user);
    QTest::keyClick(f.txtSearch, Qt::Key_Return);
    EXPECT_EQ(listed(f), c.rows);
    // A search without rows disables the grid.
    EXPECT_EQ(f.gridLog->isEnabled(), !c.rows.isEmpty());
  }
  // One call on opening plus one for each of the four cases makes five.
  ASSERT_EQ(calls.calls().size(), 1 + std::size(cases));
  EXPECT_EQ(calls.calls()[0], QStringList({"12/12/2026", "12/12/2026", ""}));
  EXPECT_EQ(calls.calls()[1], QStringList({"12/10/2026", "12/11/2026", ""}));
  // The next search that finds rows enables the grid again.
  f.txtStartDate->setText("12/12/2026");
  f.txtEndDate->setText("12/12/2026");
  f.txtSearch->clear();
  f.cmdDate->click();
  EXPECT_TRUE(f.gridLog->isEnabled());
  EXPECT_EQ(listed(f).size(), 2);
}

TEST_F(PulmoUserLogs, ADateThatIsNotWholeIsRefusedBeforeAnyQuery) {
  frmPulmoUserLogs& f = open();
  const QStringList before = listed(f);
  // Created after the form has opened, so the opening search is not counted and the list of calls
  // must stay empty.
  admintest::CallRecorder calls("Clinical_Area", "sp_Load_Pulmo_UserLogs");
  struct Case {
    const char* from;
    const char* to;
  };
  // In turn: a day with one digit, a day February does not have, a month 13, and an empty start
  // date. One wrong date is enough, whichever box holds it.
  const Case cases[] = {{"12/1/2026", "12/12/2026"}, {"12/12/2026", "02/30/2026"}, {"13/01/2026", "12/12/2026"}, {"", "12/12/2026"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + std::string(" ") + c.to);
    f.txtStartDate->setText(c.from);
    f.txtEndDate->setText(c.to);
    ui::script().expectMsgBox("Please enter a complete and valid date (mm/dd/yyyy).", "Message", ui::vbOK, ui::vbExclamation);
    f.cmdDate->click();
    ui::script().finish();
    EXPECT_EQ(listed(f), before);
  }
  EXPECT_TRUE(calls.calls().empty());
}

}  // namespace

namespace {

TEST_F(PulmoUserLogs, ComingBackToTheWindowPutsTodayBackAndSearchesWithTheUserTyped) {
  frmPulmoUserLogs& f = open();
  f.txtStartDate->setText("12/10/2026");
  f.txtSearch->setText("CLERK");
  f.cmdDate->click();
  // The end date still stands at 12/12/2026 from the opening, so the clerk's login of the 13th is
  // left out.
  EXPECT_EQ(listed(f), QStringList({"CLERK@12/11/2026"}));
  QEvent left(QEvent::WindowDeactivate), back(QEvent::WindowActivate);
  // sendEvent() delivers straight to the form and returns when it is handled, so the test does not
  // depend on the desktop really moving the focus.
  QApplication::sendEvent(&f, &left);
  QApplication::sendEvent(&f, &back);
  EXPECT_EQ(f.txtStartDate->text(), "12/12/2026");
  // nothing of the clerk's today: the list stays as it was
  EXPECT_EQ(listed(f), QStringList({"CLERK@12/11/2026"}));
  // With the user box empty the same return to the window finds both of today's logins, which
  // shows that the search reads the box each time.
  f.txtSearch->clear();
  QApplication::sendEvent(&f, &left);
  QApplication::sendEvent(&f, &back);
  EXPECT_EQ(listed(f), QStringList({"ADMIN@12/12/2026", "THERAPIST@12/12/2026"}));
}

}  // namespace
