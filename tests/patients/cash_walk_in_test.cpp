// The cash patient pick list of the assessment: its search, the cash-basis check, and what it
// writes into the assessment entry's boxes.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "patients/frmCashWalkIn.h"
#include "components/patient_search.h"
#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "support/form_stand_in.h"

namespace {

using ptest::PatientsTest;

// One text serves both refusals: an admission charged to its bill and a visit under a company
// account.
const QString kNotCash = "Patient is not Under Cash Basis. Use Post Charges Option.";

// The assessment entry, reduced to the boxes and buttons the list writes.
struct AssessmentStandIn : ptest::StandIn {
  // The widgets have to exist before reset() runs, because it finds them by name and uses the
  // pointers without checking for null.
  AssessmentStandIn() : StandIn(QStringLiteral("frmAssessment")) {
    for (const char* box : kBoxes) addBox(QString::fromLatin1(box));
    for (const char* button : kButtons) add<QPushButton>(QString::fromLatin1(button));
    reset();
  }
  // Every box reads "OLD", txtSname open to typing, the buttons disabled.
  void reset() {
    // "OLD" marks a box nobody has written. It lets a test tell a box left alone from one that was
    // deliberately emptied.
    for (const char* box : kBoxes) findChild<QLineEdit*>(box)->setText("OLD");
    findChild<QLineEdit*>("txtSname")->setReadOnly(false);
    for (const char* button : kButtons) findChild<QWidget*>(button)->setEnabled(false);
  }
  static constexpr const char* kBoxes[] = {"txtSname", "txtFname",       "txtMname",  "txtHospNum", "txtIdNum",
                                           "txtRoomClassID", "txtRoomID", "txtDoctorID", "txtDoctor"};
  static constexpr const char* kButtons[] = {"cmdSave", "cmdPrint", "cmdClose"};
  bool enabled(const char* name) const { return findChild<QWidget*>(name)->isEnabled(); }
  bool snameLocked() const { return findChild<QLineEdit*>("txtSname")->isReadOnly(); }
};

class CashWalkInTest : public PatientsTest {
 protected:
  testsupport::FormStandIn<AssessmentStandIn> standIn{"frmAssessment"};

  static AssessmentStandIn& assessment() { return static_cast<AssessmentStandIn&>(*ui::formByName("frmAssessment")); }

  static frmCashWalkIn& open(const QString& text) {
    // Has to come before Load, which copies this text into the search box and searches with it.
    gCashSearchText = text;
    auto& list = ui::form<frmCashWalkIn>();
    list.Load();
    return list;
  }

  // Makes the row of that number current; fails when the list does not show it.
  static void pick(frmCashWalkIn& list, const QString& number) {
    for (int r = 1; r < list.MSHflexCash->Rows(); ++r)
      if (list.MSHflexCash->TextMatrix(r, 2) == number) {
        list.MSHflexCash->setRow(r);
        return;
      }
    // FAIL returns from this helper only; the calling test carries on with the grid's current row
    // unchanged.
    FAIL() << "not listed: " << number.toStdString();
  }
};

TEST_F(CashWalkInTest, TheListOpensSearchingTheCallersTextAndLaterSearchesReadTheBox) {
  auto& list = open("DELA");
  EXPECT_EQ(list.txtCash->text(), "DELA");
  EXPECT_EQ(gCashSearchKey, "DELA");
  EXPECT_EQ(list.MSHflexCash->TextMatrix(1, 3), "DELA CRUZ");

  // Cleared first, since typed keys would otherwise be added to "DELA". Return in the search box
  // runs the search with the text in upper case and does not choose a patient.
  list.txtCash->clear();
  QTest::keyClicks(list.txtCash, "reyes");
  QTest::keyClick(list.txtCash, Qt::Key_Return);
  EXPECT_EQ(gCashSearchKey, "REYES") << "the last character typed counts";
  EXPECT_EQ(list.MSHflexCash->TextMatrix(1, 2), "56002B");
  EXPECT_FALSE(list.cmdRegister->isEnabled());
}

TEST_F(CashWalkInTest, AnEmptySearchDisablesTheGridAndASearchWithRowsEnablesItAgain) {
  auto& list = open("NOBODY");
  EXPECT_FALSE(list.MSHflexCash->isEnabled());
  // OK on the blank row takes nothing, without a word.
  list.cmdOK->click();
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_EQ(assessment().text("txtSname"), "OLD");

  list.txtCash->setText("REYES");
  list.cmdSearch->click();
  EXPECT_TRUE(list.MSHflexCash->isEnabled());
  // The first patient is current again after a search that finds rows, so OK has a row to act on.
  EXPECT_EQ(list.MSHflexCash->Row(), 1);
}

TEST_F(CashWalkInTest, ThePatientChosenIsWrittenIntoTheAssessmentOrRefused) {
  // What is expected after OK. The last three values are not read for a refused patient, as the
  // loop moves on before them. An empty string means the box was cleared, while "OLD" means it was
  // not touched: the visit 56002B clears the room but leaves the doctor as it was.
  struct Case {
    const char* search;
    const char* number;
    bool cash;
    const char *roomClass, *room, *doctorID;
  };
  const Case cases[] = {
      {"DELA", "240101", true, "C", "305", "D0101"},          // admission on cash basis: its room's class and the doctor
      {"FERNANDEZ", "240108", false, "", "", ""},             // charged to the bill
      {"REYES", "56002B", true, "A", "", "OLD"},              // visit with a numeric account; no doctor for visits
      {"O'CAMPO", "56001B", false, "", "", ""},               // visit of a company account
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    assessment().reset();
    gRoomClassID = "X";
    auto& list = open(c.search);
    pick(list, c.number);
    if (!c.cash) ui::script().expectMsgBox(kNotCash, "Message Alert", ui::vbOK, ui::vbInformation);
    list.cmdOK->click();
    EXPECT_EQ(list.IsLoaded(), !c.cash);
    if (!c.cash) {
      EXPECT_EQ(assessment().text("txtIdNum"), "OLD");
      EXPECT_FALSE(assessment().enabled("cmdSave"));
      // A refusal leaves the list open, so it is closed here for the next round to load it afresh.
      list.Unload();
      continue;
    }
    EXPECT_EQ(assessment().text("txtIdNum"), c.number);
    // The expected number and last name are read from columns 1 and 3 of the row picked, which the
    // grid still holds after the list has closed.
    EXPECT_EQ(assessment().text("txtHospNum"), list.MSHflexCash->TextMatrix(list.MSHflexCash->Row(), 1));
    EXPECT_EQ(assessment().text("txtSname"), list.MSHflexCash->TextMatrix(list.MSHflexCash->Row(), 3));
    EXPECT_TRUE(assessment().snameLocked());
    EXPECT_TRUE(assessment().enabled("cmdSave") && assessment().enabled("cmdPrint") && assessment().enabled("cmdClose"));
    EXPECT_EQ(gRoomClassID, c.roomClass);
    EXPECT_EQ(assessment().text("txtRoomClassID"), c.roomClass);
    EXPECT_EQ(assessment().text("txtRoomID"), c.room);
    EXPECT_EQ(assessment().text("txtDoctorID"), c.doctorID);
  }
}

// The admission look-up that knows no admission.
struct NoAdmissions : clsPatientSearch {
  bool ValidateAdmission(const QString&) override { return false; }
};

TEST_F(CashWalkInTest, AnAdmissionNoOneAnswersToIsPricedAsClassAWithoutTheLastRoom) {
  // The first pass uses the real look-up and leaves room 305 in the box, so the second pass can
  // show that it is emptied. 240101 normally has class C, so an "A" afterwards has to be the
  // fallback.
  auto& first = open("DELA");
  pick(first, "240101");
  first.cmdOK->click();
  ASSERT_EQ(assessment().text("txtRoomID"), "305");

  // The look-up is global and is put back by hand. An assertion that ends the test must not be
  // placed between the swap and the restore, or later tests would run with the fake.
  const auto saved = gPatientSearch;
  gPatientSearch = std::make_shared<NoAdmissions>();
  auto& list = open("DELA");
  pick(list, "240101");
  list.cmdOK->click();
  gPatientSearch = saved;
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_EQ(gRoomClassID, "A");
  EXPECT_EQ(assessment().text("txtRoomClassID"), "A");
  EXPECT_EQ(assessment().text("txtRoomID"), "");
}

TEST_F(CashWalkInTest, ARowWhoseAdmissionIsGoneIsPassedOverQuietly) {
  auto& list = open("DELA");
  pick(list, "240101");
  // The row is deleted after the grid was filled, so it is still shown and can be picked; OK finds
  // out with a query of its own. Unlike an admission that merely fails validation, which is taken
  // as class A, this one is not taken at all.
  exec("DELETE FROM PATIENT_DATA..tbPatient2 WHERE IdNum = '240101'");
  list.cmdOK->click();
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_EQ(assessment().text("txtIdNum"), "OLD");
}

TEST_F(CashWalkInTest, AnyCharacterTypedInTheListChoosesWhileMovingKeysMove) {
  struct Case {
    Qt::Key key;
    const char* text;
    bool chooses;
  };
  // Key and text vary separately because text alone does not decide: Tab carries a character and
  // still moves, while Return carries one and chooses.
  const Case cases[] = {
      {Qt::Key_Down, "", false}, {Qt::Key_PageDown, "", false}, {Qt::Key_Tab, "\t", false},
      {Qt::Key_A, "a", true},    {Qt::Key_Return, "\r", true},  {Qt::Key_5, "5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto& list = open("REYES");
    // Sent straight to the grid, the event needs no focus and is handled before sendEvent returns,
    // so it can live on the stack.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(list.MSHflexCash, &press);
    EXPECT_EQ(!list.IsLoaded(), c.chooses);
    list.Unload();
  }
}

// Shown again, the list starts in its search box with the opener's text, whatever the last use
// left: a key typed there narrows the search and takes no patient.
TEST_F(CashWalkInTest, ShownAgainTheListStartsInItsSearchBox) {
  gCashSearchText = "DELA";
  bool startedInSearch = false;
  ui::script().expectModal("frmCashWalkIn", [&](ui::Form& f) {
    auto& list = static_cast<frmCashWalkIn&>(f);
    // Qt reports no focus widget while no window of the application is active.
    QApplication::setActiveWindow(&f);  // as the window system does when it comes up
    startedInSearch = QApplication::focusWidget() == list.txtCash;
    // This use ends in the grid: the patient is taken there with Enter.
    pick(list, "240101");
    // Leaves the focus in the grid at the end of the first use, which is the state the second
    // showing has to undo.
    list.MSHflexCash->setFocus();
    QTest::keyClick(list.MSHflexCash, Qt::Key_Return);
  });
  ui::form<frmCashWalkIn>().ShowModal();
  EXPECT_TRUE(startedInSearch);
  ASSERT_EQ(assessment().text("txtIdNum"), "240101");
  // Back to "OLD", so that the last check can tell whether the second use took a patient.
  assessment().reset();

  gCashSearchText = "D";
  ui::script().expectModal("frmCashWalkIn", [](ui::Form& f) {
    auto& list = static_cast<frmCashWalkIn&>(f);
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(QApplication::focusWidget(), list.txtCash);
    EXPECT_EQ(list.txtCash->text(), "D");
    const int rows = list.MSHflexCash->Rows();
    // The keys go to whichever widget has the focus. In the search box they turn "D" into "DE" and
    // Return searches; in the grid the "e" would already have chosen a patient.
    QTest::keyClicks(QApplication::focusWidget(), "e");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(gCashSearchKey, "DE");
    EXPECT_GT(list.MSHflexCash->Rows(), 1);
    // "DE" has to match fewer patients than "D" did, yet at least one, which shows that the search
    // really ran again.
    EXPECT_LT(list.MSHflexCash->Rows(), rows);
    list.cmdCancel->click();
  });
  ui::form<frmCashWalkIn>().ShowModal();
  EXPECT_EQ(assessment().text("txtIdNum"), "OLD");
}

TEST_F(CashWalkInTest, ExitWritesNothing) {
  auto& list = open("DELA");
  list.cmdCancel->click();
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_EQ(assessment().text("txtSname"), "OLD");
}

// With nothing typed the list is every open admission and open, unrevoked visit, by the patient's
// name and the newest stay first; a name lists the same rows of that name in the same order.
TEST_F(CashWalkInTest, TheListIsTheOpenStaysInNameOrderWhateverIsTyped) {
  const QDateTime now = clk::serverNow();
  // Adds a visit for patient 100231, admitted that many days before now. A closed one gets a
  // discharge date, an open one NULL; a null status is stored as NULL, which counts as not
  // revoked.
  auto visit = [&](const char* idNum, int daysAgo, bool closed, const char* status) {
    exec(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, OPDStatus, DoctorID1) "
                        "VALUES (%1, '100231', %2, %3, %4, 'D0101')")
             .arg(db::Quote(idNum), db::QuoteDate(now.addDays(-daysAgo)), closed ? db::QuoteDate(now) : QStringLiteral("NULL"),
                  status ? db::Quote(status) : QStringLiteral("NULL")));
  };
  // DELA CRUZ is confined since three days: a visit of yesterday comes before the admission.
  visit("57001B", 1, false, nullptr);
  visit("57002B", 0, false, "R");  // revoked
  visit("57003B", 0, true, nullptr);  // closed
  struct Row {
    QString idNum, last, first;
    QDateTime admitted;
  };
  // Calls the stored procedure directly, without the window, and keeps its rows in the order they
  // arrive, since that order is under test.
  auto list = [](const QString& text) {
    std::vector<Row> rows;
    for (db::Recordset rs = gConn->Execute(QStringLiteral("CLINICAL_AREA..sp_Get_PulmoCashPatient ") + db::Quote(text)); !rs.Eof(); rs.MoveNext())
      rows.push_back({rs[1].Text(), rs[2].Text(), rs[3].Text(), rs[5].Value().toDateTime()});
    return rows;
  };
  const std::vector<Row> all = list(QString());
  QStringList listed, open;
  for (const Row& r : all) listed << r.idNum;
  // The expected stays are worked out from the tables, independently of the procedure. UNION ALL
  // keeps duplicates, so a stay the procedure lists twice makes the two lists differ.
  for (db::Recordset rs = gConn->Execute(QStringLiteral(
           "SELECT P.IdNum FROM PATIENT_DATA..tbPatient P JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum WHERE P.DcrDate IS NULL "
           "UNION ALL SELECT O.IdNum FROM PATIENT_DATA..tbOutPatient O JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum "
           "WHERE O.DcrDate IS NULL AND isnull(O.OPDStatus, '') <> 'R'"));
       !rs.Eof(); rs.MoveNext())
    open << rs[0].Text();
  // Sorted copies compare which stays are listed, whatever their order; the loop below checks the
  // order on the unsorted rows.
  QStringList sortedListed = listed, sortedOpen = open;
  sortedListed.sort();
  sortedOpen.sort();
  EXPECT_EQ(sortedListed, sortedOpen);
  EXPECT_TRUE(listed.contains("57001B"));
  EXPECT_FALSE(listed.contains("57002B"));
  EXPECT_FALSE(listed.contains("57003B"));
  for (size_t i = 1; i < all.size(); ++i) {
    const Row &a = all[i - 1], &b = all[i];
    const int byLast = a.last.compare(b.last, Qt::CaseInsensitive);
    const int byFirst = a.first.compare(b.first, Qt::CaseInsensitive);
    // Comparing neighbours is enough to prove the whole order. Names compare without regard to
    // case, and the admission time decides only when both are equal: 57001B of yesterday may stand
    // before 240101 of three days ago, but not after it.
    EXPECT_TRUE(byLast < 0 || (byLast == 0 && (byFirst < 0 || (byFirst == 0 && a.admitted >= b.admitted))))
        << a.idNum.toStdString() << " before " << b.idNum.toStdString();
  }
  QStringList dela, delaExpected;
  for (const Row& r : list(QStringLiteral("dela"))) dela << r.idNum;
  // Filtering the full list keeps its order, so equality proves that a name search returns the
  // same rows in the same sequence.
  for (const Row& r : all)
    if (r.last.startsWith(QLatin1String("DELA"), Qt::CaseInsensitive)) delaExpected << r.idNum;
  EXPECT_EQ(dela, delaExpected);
  EXPECT_EQ(dela.mid(0, 2), QStringList({"57001B", "240101"}));
}

}  // namespace
