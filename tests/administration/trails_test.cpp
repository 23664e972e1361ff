// The audit-trail viewer: the days and user it asks for, the dates it sends, and the sorting of
// its columns (dates as dates).
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTest>

#include "administration/frmTrails.h"
#include "admin_fixture.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/hand_over.h"
#include "support/test_database.h"

namespace {

// Fills the audit table with entries at chosen times and checks which of them the viewer lists and
// in what order. The setup empties the table and holds the clock at 12 December 2026, so every row
// found comes from the test itself and the date pickers open on a known day. Most checks go
// through the form's pickers, user box and column headers; the last test calls the procedure
// directly. Remarks serve as the names of the entries, so each test gives every row a different
// one.
class Trails : public admintest::AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    clk::setWorkstationNow(db::WallClock(QDate(2026, 12, 12), QTime(15, 0)));
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM Clinical_Area..tbUserLogs");
  }
  // The caller sets the time, which lets a test place entries exactly on the edge of a day.
  static void audit(const char* dept, const char* employee, const char* remarks, const QDateTime& at) {
    gConn->Execute(QStringLiteral("INSERT INTO Clinical_Area..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) VALUES (%1, %2, %3, %4)")
                       .arg(db::Quote(dept), db::Quote(employee), db::Quote(remarks), db::QuoteDate(at)));
  }
  static QDateTime at(int month, int day, int hour, int minute = 0) { return db::WallClock(QDate(2026, month, day), QTime(hour, minute)); }
  frmTrails& open() {
    ui::OpenForm(QStringLiteral("frmTrails"), ui::Showing::Modeless);
    return ui::form<frmTrails>();
  }
  static QStringList remarks(const frmTrails& f) {
    QStringList out;
    // Read from top to bottom, so comparing the result checks the order as well as the content.
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i) out << f.ListView1->topLevelItem(i)->text(1);
    return out;
  }
  static void clickHeader(frmTrails& f, int column) {
    QHeaderView* header = f.ListView1->header();
    // The click lands five pixels inside the column's left edge at half height. The position is
    // taken from the header's viewport, so it also holds when the list is scrolled sideways.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
};

TEST_F(Trails, ListsTheDaysAndUserAskedFor) {
  // This entry and the next are a minute apart but on different days. A search for the 12th alone
  // must take the one at 00:00 and leave out both 23:59 of the 11th and 00:00 of the 13th.
  audit("PA", "1002", "eleventh late", at(12, 11, 23, 59));
  audit("PA", "1002", "twelfth early", at(12, 12, 0, 0));
  audit("PA", "1001", "twelfth admin", at(12, 12, 9));
  // This lies within the days and belongs to a listed user, but the form asks for department PA,
  // so no case may show it.
  audit("LB", "1002", "other department", at(12, 12, 10));
  audit("PA", "1003", "thirteenth", at(12, 13, 0, 0));
  struct Case {
    QDate from, to;
    const char* user;
    QStringList listed;
  };
  const Case cases[] = {
      {QDate(2026, 12, 12), QDate(2026, 12, 12), "", {"twelfth early", "twelfth admin"}},
      {QDate(2026, 12, 11), QDate(2026, 12, 13), "", {"eleventh late", "twelfth early", "twelfth admin", "thirteenth"}},
      {QDate(2026, 12, 11), QDate(2026, 12, 13), "1002", {"eleventh late", "twelfth early"}},
      {QDate(2026, 12, 11), QDate(2026, 12, 13), " THERAPIST ", {"eleventh late", "twelfth early"}},  // the sign-in ID
      {QDate(2026, 12, 11), QDate(2026, 12, 13), "O'HARA", {}},
      {QDate(2026, 12, 13), QDate(2026, 12, 11), "", {}},  // sent as picked
  };
  // Created before the form opens, and still the count below equals the number of cases: opening
  // the viewer sends no query.
  admintest::CallRecorder calls("Clinical_area", "LoadUserLogs");
  frmTrails& f = open();
  EXPECT_EQ(f.dptStart->date(), QDate(2026, 12, 12));
  EXPECT_EQ(f.dptEnd->date(), QDate(2026, 12, 12));
  EXPECT_EQ(f.ListView1->topLevelItemCount(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    f.dptStart->setDate(c.from);
    f.dptEnd->setDate(c.to);
    f.txtUserID->setText(QString::fromLatin1(c.user));
    f.cmdPrint->click();
    EXPECT_EQ(remarks(f), c.listed);
    EXPECT_EQ(f.ListView1->headerItem()->text(0), "Trans. Date #");
    EXPECT_EQ(f.ListView1->headerItem()->text(1), "Remarks #");
  }
  // The dates go in the one fixed form, the user trimmed.
  ASSERT_EQ(calls.calls().size(), std::size(cases));
  EXPECT_EQ(calls.calls()[0], QStringList({"12/12/2026", "12/12/2026", "PA", ""}));
  // The blanks around " THERAPIST " are gone, while an empty user box goes out as an empty text.
  EXPECT_EQ(calls.calls()[3], QStringList({"12/11/2026", "12/13/2026", "PA", "THERAPIST"}));
}

TEST_F(Trails, EachHeaderClickFlipsTheOrderAndDatesSortAsDates) {
  // As texts these would sort 01/.., 02/.., 10:00 before 9:00, AM before PM wrongly.
  audit("PA", "1001", "b", at(12, 12, 10));
  audit("PA", "1001", "c", at(12, 12, 13));
  audit("PA", "1001", "a", at(12, 12, 9));
  audit("PA", "1001", "d", db::WallClock(QDate(2026, 1, 2), QTime(8, 0)));
  frmTrails& f = open();
  // The opening range covers just 12 December, so the start has to move back to take in the
  // January entry.
  f.dptStart->setDate(QDate(2026, 1, 1));
  f.cmdPrint->click();
  EXPECT_EQ(remarks(f), QStringList({"d", "a", "b", "c"}));  // the procedure's order
  // The rows arrive in ascending order, so the first click on the dates turns them round.
  clickHeader(f, 0);
  EXPECT_EQ(remarks(f), QStringList({"c", "b", "a", "d"}));
  clickHeader(f, 0);
  EXPECT_EQ(remarks(f), QStringList({"d", "a", "b", "c"}));
  clickHeader(f, 1);  // the other column gets the order opposite to the last
  EXPECT_EQ(remarks(f), QStringList({"d", "c", "b", "a"}));
  // Both columns share one direction: the remarks were just sorted descending, so the dates now
  // come ascending, although they were ascending at their own last click too.
  clickHeader(f, 0);
  EXPECT_EQ(remarks(f), QStringList({"d", "a", "b", "c"}));
}

// A user's entries are those under the text typed as an employee code and under the employee code
// of the sign-in ID typed, in date order, whichever of the two holds them.
TEST_F(Trails, AUsersEntriesAreThoseOfTheCodeAndOfTheSignInInDateOrder) {
  audit("PA", "1002", "therapist first", at(12, 10, 8));
  audit("PA", "THERAPIST", "under the sign-in", at(12, 10, 9));
  audit("PA", "1002", "therapist last", at(12, 10, 10));
  audit("LB", "1002", "other department", at(12, 10, 9, 30));
  // One day after the range asked for, so it must be missing from the therapist's list.
  audit("PA", "1002", "next day", at(12, 11, 8));
  audit("PA", "1003", "clerk", at(12, 10, 9, 45));
  // A sign-in ID finds entries under itself and under its employee code, but a code finds only its
  // own: "1002" leaves out the entry stored under THERAPIST.
  const struct {
    const char* user;
    QStringList listed;
  } cases[] = {
      {"therapist", {"therapist first", "under the sign-in", "therapist last"}},
      {"1002", {"therapist first", "therapist last"}},
      {"CLERK", {"clerk"}},
      {"1003", {"clerk"}},
      {"NOBODY", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    QStringList listed;
    // Start and end are the same day, which covers that whole day. The procedure's own order is
    // compared, with no sorting by the form in between.
    for (db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_area..LoadUserLogs '12/10/2026', '12/10/2026', 'PA', ") + db::Quote(c.user));
         !rs.Eof(); rs.MoveNext())
      listed << rs["Remarks"].Text();
    EXPECT_EQ(listed, c.listed);
  }
}

}  // namespace
