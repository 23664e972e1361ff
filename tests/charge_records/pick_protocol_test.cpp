// The registered out-patient pick as its three callers use it: each shows the pick list with its
// own settings, acts on a chosen row, and acts on nothing of an earlier pick when the list is
// left without a choice; a pick always comes back to the form that asked for it.
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <functional>

#include "charge_records/charge_records_fixture.h"
#include "charge_records/frmPatientLedger.h"
#include "charge_records/frmRePrinting.h"
#include "ward_requests/frmNebulization.h"

namespace {

using crtest::PickSeen;

class PickProtocolTest : public crtest::ChargeRecordsTest {
 protected:
  // The visit the tests pick and the name its patient has.
  QString hospNumOf(const QString& idNum) const {
    return text("SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = " + db::Quote(idNum));
  }
  QString lastNameOf(const QString& idNum) const {
    return text("SELECT M.LastName FROM PATIENT_DATA..tbOutPatient O JOIN PATIENT_DATA..tbMaster M ON M.HospNum = O.HospNum "
                "WHERE O.IdNum = " + db::Quote(idNum));
  }
};

enum class Caller { RePrinting, Ledger, Nebulization };

struct Case {
  Caller caller;
  bool choose;
  const char* name;
};

TEST_F(PickProtocolTest, EachCallerShowsItsPickAndActsOnlyOnAChosenRow) {
  const QString visit = QStringLiteral("56002B");  // has the slip C1046PA
  const Case cases[] = {{Caller::RePrinting, true, "reprint, chosen"},     {Caller::RePrinting, false, "reprint, left"},
                        {Caller::Ledger, true, "ledger, chosen"},          {Caller::Ledger, false, "ledger, left"},
                        {Caller::Nebulization, true, "nebulization, chosen"}, {Caller::Nebulization, false, "nebulization, left"}};
  // An earlier pick in this run chose another visit: a later pick left without a choice must
  // not act on it.
  const QString earlier = QStringLiteral("56001B");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto& neb = ui::form<frmNebulization>();
      neb.Load();
      chooseType(neb.cboPatientType, 1);
      expectPick(earlier);
      enter(neb.txtRequestEntry, earlier);
      ASSERT_EQ(neb.IdNum(), earlier);
      neb.Unload();
    }
    PickSeen seen;
    if (c.choose) expectPick(visit, &seen);
    else expectPickLeft(&seen);

    if (c.caller == Caller::RePrinting) {
      auto& f = ui::form<frmRePrinting>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      if (!c.choose) ui::script().expectMsgBox(QStringLiteral("No Charges."), QStringLiteral("Message"), ui::vbOK);
      enter(f.txtRequestEntry_0, visit);
      EXPECT_FALSE(seen.proc);
      EXPECT_FALSE(seen.neb);
      if (c.choose) {
        EXPECT_EQ(f.txtRequestEntry_0->text(), visit);
        EXPECT_EQ(f.lblRequestEntry_0->text(), hospNumOf(visit));
        EXPECT_EQ(f.lblRequestEntry_4->text(), "OPD");
        EXPECT_TRUE(f.lblRequestEntry_5->text().startsWith(lastNameOf(visit) + ", "));
        EXPECT_EQ(f.grdInput->TextMatrix(1, 1), "C1046PA");
        EXPECT_EQ(f.grdInput->TextMatrix(1, 5), "600.00");
      } else {
        // Even though the text typed is the visit's own number.
        EXPECT_EQ(f.txtRequestEntry_0->text(), "");
        EXPECT_EQ(f.lblRequestEntry_0->text(), "");
        EXPECT_EQ(f.grdInput->TextMatrix(1, 1), "");
      }
      f.Unload();
    } else if (c.caller == Caller::Ledger) {
      auto& f = ui::form<frmPatientLedger>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      testsupport::ShownReport shown;
      if (c.choose) testsupport::expectReportViewer(shown);
      enter(f.txtRequestEntry, visit);
      EXPECT_TRUE(seen.proc);
      EXPECT_FALSE(seen.neb);
      EXPECT_EQ(seen.caption, "Registered OPD List");
      if (c.choose) {
        EXPECT_EQ(shown.title, "Out Patient Ledger");
        EXPECT_EQ(shown.params, QStringList({visit, gAddress, "PA", visit}));
        // The pick's patient is cleared once the viewer has closed.
        EXPECT_EQ(f.txtRequestEntry->text(), "");
        EXPECT_EQ(f.lblRequestEntry[0]->text(), "");
        EXPECT_EQ(f.property("AccountNum").toString(),
                  text("SELECT AccountNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = " + db::Quote(visit)));
      }
      f.Unload();
    } else {
      auto& f = ui::form<frmNebulization>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      enter(f.txtRequestEntry, visit);
      EXPECT_TRUE(seen.neb);
      EXPECT_EQ(seen.caption, "Registered OPD List");
      EXPECT_EQ(f.IdNum(), c.choose ? visit : QString());
      EXPECT_EQ(f.txtLname->text(), c.choose ? lastNameOf(visit) : QString());
      f.Unload();
    }
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(seen.searchText, visit);
    EXPECT_EQ(gOPDRowChosen, c.choose);
  }
}

// The pick list keeps its routing from one use to the next: a reprint pick after a nebulization
// pick still comes back to the reprint form, and the nebulization form is left as it was.
TEST_F(PickProtocolTest, AReprintPickAfterANebulizationPickComesBackToTheReprint) {
  auto& neb = ui::form<frmNebulization>();
  neb.Load();
  chooseType(neb.cboPatientType, 1);
  expectPick(QStringLiteral("56001B"));
  enter(neb.txtRequestEntry, QStringLiteral("56001B"));
  ASSERT_EQ(neb.IdNum(), "56001B");

  auto& reprint = ui::form<frmRePrinting>();
  reprint.Load();
  chooseType(reprint.cboPatientType, 1);
  expectPick(QStringLiteral("56002B"));
  enter(reprint.txtRequestEntry_0, QStringLiteral("56002B"));
  EXPECT_EQ(reprint.txtRequestEntry_0->text(), "56002B");
  EXPECT_EQ(reprint.lblRequestEntry_4->text(), "OPD");
  EXPECT_EQ(neb.txtRequestEntry->text(), "56001B");
  EXPECT_EQ(neb.txtHospNum->text(), hospNumOf("56001B"));

  // And the same search text twice in a row lists its matches both times.
  expectPick(QStringLiteral("56002B"));
  enter(reprint.txtRequestEntry_0, QStringLiteral("56002B"));
  EXPECT_EQ(reprint.grdInput->TextMatrix(1, 1), "C1046PA");
}

// What the pick list looked like as it came up, its window active.
struct Opening {
  bool focusInSearch = false;
  QString text, selected, caption, title, hint;
};

class PickShownAgainTest : public PickProtocolTest {
 protected:
  // The caller searches the visit's number; the pick list is answered by `answer`.
  void ask(Caller caller, const QString& visit, bool choose, const std::function<void(frmDisplayOutPatient&)>& answer) {
    ui::script().expectModal(QStringLiteral("frmDisplayOutPatient"), [answer](ui::Form& f) {
      QApplication::setActiveWindow(&f);  // as the window system does when it comes up
      answer(static_cast<frmDisplayOutPatient&>(f));
    });
    if (caller == Caller::RePrinting) {
      auto& f = ui::form<frmRePrinting>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      if (!choose) ui::script().expectMsgBox(QStringLiteral("No Charges."), QStringLiteral("Message"), ui::vbOK);
      enter(f.txtRequestEntry_0, visit);
      f.Unload();
    } else if (caller == Caller::Ledger) {
      auto& f = ui::form<frmPatientLedger>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      testsupport::ShownReport shown;
      if (choose) testsupport::expectReportViewer(shown);
      enter(f.txtRequestEntry, visit);
      f.Unload();
    } else {
      auto& f = ui::form<frmNebulization>();
      f.Load();
      chooseType(f.cboPatientType, 1);
      enter(f.txtRequestEntry, visit);
      f.Unload();
    }
  }
};

// Each use of the pick list starts with the focus, text and captions its load and its caller
// give it, whatever the last use left: the focus in the grid, another caller's title and hint.
TEST_F(PickShownAgainTest, EachShowingStartsInTheSearchBoxWithItsOwnCallersTextAndCaptions) {
  const QString visit = QStringLiteral("56002B");
  struct Case {
    Caller first, second;
    const char* name;
  };
  const Case cases[] = {{Caller::Ledger, Caller::RePrinting, "ledger, then reprint"},
                        {Caller::Nebulization, Caller::RePrinting, "nebulization, then reprint"},
                        {Caller::RePrinting, Caller::Ledger, "reprint, then ledger"},
                        {Caller::RePrinting, Caller::Nebulization, "reprint, then nebulization"},
                        {Caller::Ledger, Caller::Ledger, "ledger twice"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first use ends in the grid: the row is taken there with Enter.
    ask(c.first, visit, true, [visit](frmDisplayOutPatient& w) {
      w.grdDispWindow->setFocus();
      for (int r = w.grdDispWindow->FixedRows(); r < w.grdDispWindow->Rows(); ++r)
        if (w.grdDispWindow->TextMatrix(r, 1) == visit || w.grdDispWindow->TextMatrix(r, 2) == visit) w.grdDispWindow->setRow(r);
      QTest::keyClick(w.grdDispWindow, Qt::Key_Return);
    });
    ASSERT_TRUE(gOPDRowChosen);

    Opening seen;
    ask(c.second, visit, false, [&seen](frmDisplayOutPatient& w) {
      seen = {QApplication::focusWidget() == w.txtSearchStr, w.txtSearchStr->text(), w.txtSearchStr->selectedText(),
              w.windowTitle(), w.lblTitle->text(), w.lblHelpTip->text()};
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(seen.focusInSearch);
    EXPECT_EQ(seen.text, visit) << "the caller's text, not a row's";
    EXPECT_EQ(seen.selected, "") << "a key typed adds to the text";
    const bool laidOut = c.second != Caller::RePrinting;
    EXPECT_EQ(seen.caption, laidOut ? "Registered OPD List" : "Displayer Window");
    EXPECT_EQ(seen.title, laidOut ? "Registered OPD List   " : "");
    EXPECT_EQ(seen.hint, laidOut ? "Up,Down,PgUp & PgDown Keys to Scroll" : "");
  }
}

TEST_F(PickProtocolTest, NoMatchingRegistrationIsToldByTheReprintAndTheLedger) {
  auto& reprint = ui::form<frmRePrinting>();
  reprint.Load();
  chooseType(reprint.cboPatientType, 1);
  ui::script().expectMsgBox(QStringLiteral("No Patient Found."), QStringLiteral("Message"), ui::vbOK);
  enter(reprint.txtRequestEntry_0, QStringLiteral("ZZNOBODY"));

  // Also while an earlier pick is still marked as chosen.
  auto& ledger = ui::form<frmPatientLedger>();
  ledger.Load();
  chooseType(ledger.cboPatientType, 1);
  testsupport::ShownReport shown;
  expectPick(QStringLiteral("56002B"));
  testsupport::expectReportViewer(shown);
  enter(ledger.txtRequestEntry, QStringLiteral("56002B"));
  ASSERT_TRUE(gOPDRowChosen);
  ui::script().expectMsgBox(QStringLiteral("OPD Patient Not Found!"), ui::AppTitle(), ui::vbOK);
  enter(ledger.txtRequestEntry, QStringLiteral("ZZNOBODY"));

  // The nebulization log says nothing and loads nothing.
  auto& neb = ui::form<frmNebulization>();
  neb.Load();
  chooseType(neb.cboPatientType, 1);
  enter(neb.txtRequestEntry, QStringLiteral("ZZNOBODY"));
  EXPECT_EQ(neb.IdNum(), "");
}

}  // namespace
