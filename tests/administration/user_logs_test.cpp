// The login-log viewer: the search box as a user types into it (filters, a query per key, the
// first matching row), the details of a clicked row, and the three print options with the report
// they print.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include "administration/frmUserLogs.h"
#include "admin_fixture.h"
#include "core/report_runner.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/test_database.h"

namespace {

class UserLogs : public admintest::AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    clk::setWorkstationNow(db::WallClock(QDate(2026, 12, 12), QTime(15, 0)));
    const int next = scalar("SELECT max(logsequence) FROM Clinical_Area..tbKVD_UserLogin").toInt() + 1;
    struct Row {
      const char* employee;
      int day;
      const char* remarks;
    };
    const Row rows[] = {
        {"1002", 9, "Open Result Entry Form; Click Save; Exit program;"},
        {"1003", 10, "Open Patient Ledger; Exit program;"},
        {"1002", 11, "Open Request Entry Form; Click Save and Print; Exit program;"},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
      const Row& r = rows[i];
      keys << QString::number(next + i);
      gConn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, LogInDate, Remarks, "
                                    "LogOutDate) VALUES (%1, %2, 'LogIn:', %3, %4, %5)")
                         .arg(next + i)
                         .arg(db::Quote(r.employee), db::QuoteDate(db::WallClock(QDate(2026, 12, r.day), QTime(8, 0))), db::Quote(r.remarks),
                              db::QuoteDate(db::WallClock(QDate(2026, 12, r.day), QTime(17, 0)))));
    }
  }
  frmUserLogs& open() {
    ui::OpenForm(QStringLiteral("frmUserLogs"), ui::Showing::Modeless);
    return ui::form<frmUserLogs>();
  }
  static QStringList column(const frmUserLogs& f, int col) {
    QStringList out;
    for (int r = 1; r < f.gridLog->Rows(); ++r) out << f.gridLog->TextMatrix(r, col);
    return out;
  }
  static void clickRow(frmUserLogs& f, const QString& key) {
    for (int r = 1; r < f.gridLog->Rows(); ++r) {
      if (f.gridLog->TextMatrix(r, frmUserLogs::kKey) == key) {
        const QRect cell = f.gridLog->visualRect(f.gridLog->model()->index(r - 1, frmUserLogs::kUserID));
        QTest::mouseClick(f.gridLog->viewport(), Qt::LeftButton, {}, cell.center());
        return;
      }
    }
    ADD_FAILURE() << "login " << key.toStdString() << " is not listed";
  }
  // Prints with the option; the report's parameters and every cell of its pages.
  static void print(frmUserLogs& f, QRadioButton* option, QStringList* params, QString* text) {
    f.cmdPrint->click();
    option->setChecked(true);
    ui::script().expectModal("frmReportViewer", [params, text](ui::Form& viewer) {
      EXPECT_EQ(viewer.windowTitle(), "User Logs");
      if (gReport) {
        for (auto& field : gReport->ParameterFields()) *params << field.CurrentValue().toString();
        for (const reports::SheetRow& row : gReport->document().SheetRows())
          for (const reports::SheetCell& c : row) *text += c.value.toString() + QLatin1Char('\n');
      }
      viewer.Unload();
    });
    f.cmdPrint1->click();
    ui::script().finish();
  }
  QStringList keys;  // the three logins above, oldest first
};

TEST_F(UserLogs, OpensWithTheNewestLoginsAndTodaysDates) {
  frmUserLogs& f = open();
  EXPECT_EQ(f.windowTitle(), "User Logs Viewer");
  ASSERT_GE(f.gridLog->Rows(), 5);
  EXPECT_EQ(column(f, frmUserLogs::kKey).mid(0, 3), QStringList({keys[2], keys[1], keys[0]}));
  EXPECT_EQ(column(f, frmUserLogs::kUserID).mid(0, 3), QStringList({"THERAPIST", "CLERK", "THERAPIST"}));
  EXPECT_EQ(f.gridLog->TextMatrix(1, 2), "D'ANGELO, JOSE CRUZ");
  EXPECT_TRUE(f.gridLog->isColumnHidden(frmUserLogs::kKey));
  EXPECT_FALSE(f.gridLog->isColumnHidden(frmUserLogs::kUserID));
  EXPECT_EQ(f.txtStartDate->text(), "12/12/2026");
  EXPECT_EQ(f.txtEndDate->text(), "12/12/2026");
  EXPECT_FALSE(f.frPrint->isVisibleTo(&f));
  EXPECT_TRUE(activityLog().endsWith("Open User Logs;")) << activityLog().toStdString();
}

TEST_F(UserLogs, TypedKeysAreFilteredEachRunsTheSearchAndTheFirstMatchBecomesCurrent) {
  struct Case {
    const char* keys;
    const char* box;
    const char* currentUser;  // "" when the key leaves the current row alone
  };
  const Case cases[] = {
      {"th", "TH", "THERAPIST"},           // lower case arrives upper case
      {" ,c", "C", "CLERK"},               // no blank or comma at the start
      {"t,h,e", "T,HE", ""},               // one comma only
      {"a*'b#", "AB", ""},                 // the characters a user ID cannot hold
      {"cl\b", "C", "CLERK"},              // Backspace goes through, and searches too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    frmUserLogs& f = open();
    f.txtSearch->setFocus();
    f.txtSearch->clear();
    f.gridLog->setRow(1);
    admintest::CallRecorder searches("Clinical_Area", "sp_KVD_Search_User");
    QStringList sent;
    const QString typed = QString::fromLatin1(c.keys);
    for (QChar k : typed) {
      if (k == QLatin1Char('\b'))
        QTest::keyClick(f.txtSearch, Qt::Key_Backspace);
      else
        QTest::keyClicks(f.txtSearch, QString(k));
    }
    EXPECT_EQ(f.txtSearch->text(), QString::fromLatin1(c.box));
    // a query for every key, with the box as it stood before the key
    ASSERT_EQ(searches.calls().size(), size_t(typed.size()));
    EXPECT_EQ(searches.calls().front(), QStringList({"1", "", ""}));
    if (*c.currentUser) {
      EXPECT_EQ(f.gridLog->TextMatrix(f.gridLog->Row(), frmUserLogs::kUserID), QString::fromLatin1(c.currentUser));
    }
    f.Unload();
  }
}

TEST_F(UserLogs, TheSearchBoxTakesTheFocusColoursAndCancelEmptiesIt) {
  frmUserLogs& f = open();
  EXPECT_TRUE(f.cmdDate->isEnabled());
  QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);  // offscreen windows get no real focus
  QApplication::sendEvent(f.txtSearch, &tabbedIn);
  QTest::keyClicks(f.txtSearch, "cl");
  EXPECT_FALSE(f.cmdDate->isEnabled());
  EXPECT_EQ(f.txtSearch->palette().color(QPalette::Base), QColor(255, 255, 192));
  EXPECT_EQ(column(f, frmUserLogs::kUserID).front(), "CLERK");
  f.cmdNo->click();
  EXPECT_TRUE(f.txtSearch->text().isEmpty());
  EXPECT_EQ(f.txtSearch->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(UserLogs, AClickShowsTheLoginsDetails) {
  frmUserLogs& f = open();
  clickRow(f, keys[0]);
  EXPECT_EQ(f.txtUserID->text(), "1002");
  EXPECT_EQ(f.txtName->text(), "D'ANGELO, JOSE CRUZ");
  EXPECT_TRUE(f.txtLogin->text().startsWith("12/9/2026 8:00")) << f.txtLogin->text().toStdString();
  EXPECT_TRUE(f.txtLogout->text().startsWith("12/9/2026 5:00")) << f.txtLogout->text().toStdString();
  EXPECT_EQ(f.txtActivities->toPlainText(), "Open Result Entry Form; Click Save; Exit program;");
  f.cmdClear->click();
  EXPECT_TRUE(f.txtUserID->text().isEmpty());
  EXPECT_TRUE(f.txtActivities->toPlainText().isEmpty());
}

TEST_F(UserLogs, PrintSelectedPrintsTheLoginWhoseDetailsAreShown) {
  frmUserLogs& f = open();
  clickRow(f, keys[1]);
  EXPECT_EQ(f.txtUserID->text(), "1003");
  // The type-ahead moves the current row to a therapist's login; the clerk's is still shown.
  f.txtSearch->setFocus();
  QTest::keyClicks(f.txtSearch, "th");
  EXPECT_EQ(f.gridLog->TextMatrix(f.gridLog->Row(), frmUserLogs::kUserID), "THERAPIST");
  QStringList params;
  QString text;
  print(f, f.optSelect, &params, &text);
  EXPECT_EQ(params, QStringList({"2", keys[1], "", gCompany, gAddress}));
  EXPECT_TRUE(text.contains("Open Patient Ledger; Exit program;")) << text.toStdString();
  EXPECT_FALSE(text.contains("Open Result Entry Form")) << text.toStdString();
  EXPECT_FALSE(f.frPrint->isVisibleTo(&f));
  // back from the viewer, the list is the newest logins again
  EXPECT_EQ(column(f, frmUserLogs::kUserID).mid(0, 2), QStringList({"THERAPIST", "CLERK"}));
  EXPECT_TRUE(activityLog().endsWith(" Print User Logs;Click print User Logs;")) << activityLog().toStdString();
}

TEST_F(UserLogs, PrintAllAndPrintUserLogs) {
  frmUserLogs& f = open();
  QStringList params;
  QString text;
  print(f, f.optAll, &params, &text);
  EXPECT_EQ(params, QStringList({"3", "", "", gCompany, gAddress}));
  for (const char* remarks : {"Open Result Entry Form", "Open Patient Ledger", "Click Save and Print"})
    EXPECT_TRUE(text.contains(remarks)) << remarks;

  params.clear();
  text.clear();
  f.txtSearch->setText("CLE");
  print(f, f.optUser, &params, &text);
  EXPECT_EQ(params, QStringList({"1", "CLE", "", gCompany, gAddress}));
  EXPECT_TRUE(text.contains("Open Patient Ledger"));
  EXPECT_FALSE(text.contains("Open Result Entry Form"));
}

TEST_F(UserLogs, APrintWithoutWhatItNeedsSaysSoAndPrintsNothing) {
  struct Case {
    QRadioButton* frmUserLogs::*option;
    const char* message;
  };
  const Case cases[] = {
      {&frmUserLogs::optUser, "Cannot Print Your Request because the User ID is blank."},
      {&frmUserLogs::optSelect, "Cannot Print Your Request because you did not choose any user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    frmUserLogs& f = open();
    f.cmdPrint->click();
    (f.*c.option)->setChecked(true);
    ui::script().expectMsgBox(c.message, "Message", ui::vbOK, ui::vbOKOnly);
    f.cmdPrint1->click();
    ui::script().finish();
    EXPECT_FALSE(f.frPrint->isVisibleTo(&f));
    EXPECT_FALSE(gReport);
    f.Unload();
  }
  // No option chosen: nothing happens and the options stay.
  frmUserLogs& f = open();
  f.cmdPrint->click();
  f.cmdPrint1->click();
  EXPECT_TRUE(f.frPrint->isVisibleTo(&f));
}

// A search by user lists the matching users' sign-ins by user, each user's newest first, and stops
// at the list's 1,000 rows: a user with more sign-ins than that fills the list alone, and one with
// fewer is followed by the next user's newest.
TEST_F(UserLogs, ASearchByUserListsEachUsersNewestSignInsUpToTheListsLength) {
  // a second user whose sign-in ID starts like the therapist's, after it in order; the owner
  // arranges the users and their sign-ins
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  owner->Execute(QStringLiteral("INSERT INTO Password..tbPasswordMaster (EmployeeID, UserID, LastName, FirstName, MiddleName, Position, "
                                "PasswordHash) VALUES ('1009', 'THERAPY', 'REYES', 'LUZ', 'ONG', 'Therapy Aide', 'x')"));
  struct Case {
    const char* name;
    int therapist;  // sign-ins added for each user
    int therapy;
  };
  const Case cases[] = {
      {"the first user has more than the list holds", 1003, 4},
      {"the first user has fewer: the next user's newest follow", 3, 1002},
  };
  int next = scalar("SELECT max(logsequence) FROM Clinical_Area..tbKVD_UserLogin").toInt() + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->Execute(QStringLiteral("DELETE FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID IN ('1002', '1009')"));
    // the two users' sign-ins interleaved, so that neither user's are one run of keys
    QStringList rows;
    for (int i = 0; i < std::max(c.therapist, c.therapy); ++i)
      for (const auto& [employee, count] : {std::pair{"1002", c.therapist}, std::pair{"1009", c.therapy}})
        if (i < count) rows << db::Sql(u"(%1, %2, 'LogIn:', '2026-12-01', 'S')", next++, QString::fromLatin1(employee)).text();
    owner->BeginTrans();
    for (int at = 0; at < rows.size(); at += 200)
      owner->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbKVD_UserLogin (logsequence, EmployeeID, LogAction, LogInDate, Remarks) VALUES ") +
                     rows.mid(at, 200).join(QLatin1Char(',')));
    owner->CommitTrans();
    const QStringList expected = AdminTest::column(QStringLiteral(
        "SELECT TOP 1000 L.logsequence FROM Password..tbPasswordMaster P JOIN Clinical_Area..tbKVD_UserLogin L ON L.EmployeeID = P.EmployeeID "
        "WHERE P.UserID LIKE 'THERAP%' ORDER BY P.UserID, L.logsequence DESC"));
    ASSERT_EQ(expected.size(), 1000);
    QStringList listed;
    for (db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_KVD_Search_User '1','THERAP',''")); !rs.Eof(); rs.MoveNext())
      listed << rs["LogNo"].Text();
    EXPECT_EQ(listed, expected);
  }
}

}  // namespace

namespace {

// What a return to the window from another one brings: the newest logins and today's dates again.
TEST_F(UserLogs, ComingBackToTheWindowListsTheNewestLoginsAgain) {
  frmUserLogs& f = open();
  f.txtSearch->setText("CLE");
  f.cmdSearch->click();
  ASSERT_EQ(column(f, frmUserLogs::kUserID), QStringList({"CLERK"}));
  f.txtStartDate->setText("01/01/2026");
  admintest::CallRecorder listings("Clinical_Area", "sp_KVD_Search_User");
  QEvent left(QEvent::WindowDeactivate), back(QEvent::WindowActivate);
  QApplication::sendEvent(&f, &back);  // active all along: nothing to list again
  EXPECT_TRUE(listings.calls().empty());
  QApplication::sendEvent(&f, &left);
  QApplication::sendEvent(&f, &back);
  ASSERT_EQ(listings.calls().size(), 1u);
  EXPECT_EQ(listings.calls()[0], QStringList({"3", "", ""}));
  EXPECT_EQ(column(f, frmUserLogs::kUserID).mid(0, 2), QStringList({"THERAPIST", "CLERK"}));
  EXPECT_EQ(f.txtStartDate->text(), "12/12/2026");
}

}  // namespace
