// The out-patient displayer: the list filled from the caller's text, a chosen visit written into
// the controls of each of its callers, and the ways out without a choice.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/modMain_lookups.h"
#include "patients/form_helpers.h"
#include "patients/frmDisplayOutPatient.h"
#include "patients_fixture.h"
#include "platform/ui/grid_binding.h"
#include "platform/db/datetime.h"
#include "support/grid_scroll.h"

namespace {

using ptest::PatientsTest;

// The displayer knows its callers by two flags, Neb and Proc. RePrinting is the case with both of
// them false.
enum class Caller { Nebulization, Ledger, RePrinting };

class DisplayerTest : public PatientsTest {
 protected:
  // Both flags are assigned on every call, so none is left over from an earlier caller. They are
  // set before the text because changing the text already loads the form and runs the search.
  static frmDisplayOutPatient& prepare(Caller caller, const QString& text) {
    auto& d = ui::form<frmDisplayOutPatient>();
    d.Mode = 1;
    d.Neb = caller == Caller::Nebulization;
    d.Proc = caller == Caller::Ledger;
    d.txtSearchStr->setText(text);
    return d;
  }
  // Shows the displayer and chooses the row of the visit.
  static void chooseVisit(frmDisplayOutPatient& d, const QString& idNum,
                          const std::function<void(frmDisplayOutPatient&)>& before = {}) {
    // The handler runs later, inside ShowModal, and therefore holds its own copies of the number
    // and the hook.
    ui::script().expectModal("frmDisplayOutPatient", [idNum, before](ui::Form& f) {
      auto& w = static_cast<frmDisplayOutPatient&>(f);
      if (before) before(w);
      // Row 0 is the heading. The number is looked for in columns 2 and 1, so the helper does not
      // rest on a single column.
      int row = 1;
      while (row < w.grdDispWindow->Rows() && !w.grdDispWindow->TextMatrix(row, 2).contains(idNum) &&
             !w.grdDispWindow->TextMatrix(row, 1).contains(idNum))
        ++row;
      // The loop ends at Rows() when nothing matches, so this stops the handler before it selects
      // a row that does not exist.
      ASSERT_LT(row, w.grdDispWindow->Rows());
      w.grdDispWindow->setRow(row);
      // The signal is emitted directly instead of imitating the mouse. The row is made current
      // beforehand so that grid and signal agree.
      emit w.grdDispWindow->rowChosen(row);
    });
    d.ShowModal();
  }
  // Formats the stored moment with UsDateTimeText, so the expected label text follows the data.
  // NULL becomes an empty string, as for a visit without discharge.
  QString moment(const char* column, const char* idNum) const {
    const QVariant v = scalar(QString("SELECT %1 FROM PATIENT_DATA..tbOutPatient WHERE IdNum = '%2'").arg(column, idNum));
    return v.isNull() ? QString() : db::UsDateTimeText(v.toDateTime());
  }
  QString company(const char* account) const {
    return scalar(QString("SELECT Company FROM BUILD_FILE..tbCoCompany WHERE AccountNum = '%1'").arg(account)).toString();
  }
};

TEST_F(DisplayerTest, CallerTextFillsTheListBeforeTheWindowShows) {
  frmDisplayOutPatient& d = prepare(Caller::RePrinting, "O'NEIL");
  // The form was never loaded explicitly: setting the text in prepare was enough.
  EXPECT_TRUE(d.IsLoaded());
  EXPECT_FALSE(gOPDRowChosen);
  ASSERT_EQ(d.RecordCount(), 1);
  EXPECT_EQ(d.grdDispWindow->TextMatrix(1, 1), "O'NEIL, PATRICK MURPHY");
  EXPECT_EQ(d.grdDispWindow->TextMatrix(1, 2), "56007B");
  // Typing narrows the list at every keystroke while AutoSearch is ticked; cleared, only Enter does.
  d.txtSearchStr->setText("DELA");
  EXPECT_GE(d.RecordCount(), 1);
  d.chkAutoSearch->setChecked(false);
  d.txtSearchStr->setText("O'NEIL");
  // With AutoSearch cleared the new text is not searched yet, so the rows of the previous search
  // are still listed.
  EXPECT_NE(d.grdDispWindow->TextMatrix(1, 2), "56007B");
  // With AutoSearch cleared HitSelect runs the search; with it ticked, as in the layout test
  // below, it chooses the current row.
  d.HitSelect();
  EXPECT_EQ(d.grdDispWindow->TextMatrix(1, 2), "56007B");
  d.Unload();
}

TEST_F(DisplayerTest, ChosenVisitIsWrittenIntoEachCaller) {
  auto& neb = ptest::useStandIn<ptest::NebulizationStandIn>();
  auto& ledger = ptest::useStandIn<ptest::LedgerStandIn>();
  auto& reprint = ptest::useStandIn<ptest::RePrintingStandIn>();

  // 56009B: RAMOS, ELENA TORRES, discharged and billed, account C0102.
  chooseVisit(prepare(Caller::Nebulization, "RAMOS"), "56009B");
  // IDNum can still be read after the window has closed, which lets a caller fetch the choice
  // after ShowModal.
  EXPECT_EQ(ui::form<frmDisplayOutPatient>().IDNum, "56009B");
  EXPECT_TRUE(gOPDRowChosen);
  EXPECT_EQ(neb.text("txtRequestEntry"), "56009B");
  EXPECT_EQ(neb.text("txtHospNum"), "100245");
  EXPECT_EQ(ledger.text("txtRequestEntry"), "");
  EXPECT_EQ(reprint.text("txtRequestEntry_0"), "");

  chooseVisit(prepare(Caller::Ledger, "RAMOS"), "56009B");
  EXPECT_EQ(ledger.text("txtRequestEntry"), "56009B");
  EXPECT_EQ(ledger.text("lblRequestEntry_0"), "100245");
  EXPECT_EQ(ledger.text("lblRequestEntry_2"), moment("DcrDate", "56009B"));
  EXPECT_EQ(ledger.text("lblRequestEntry_3"), moment("AdmDate", "56009B"));
  EXPECT_FALSE(ledger.text("lblRequestEntry_2").isEmpty());
  EXPECT_EQ(ledger.property("Company").toString(), company("C0102"));
  EXPECT_EQ(ledger.property("AccountNum").toString(), "C0102");
  EXPECT_EQ(reprint.text("txtRequestEntry_0"), "");

  chooseVisit(prepare(Caller::RePrinting, "RAMOS"), "56009B");
  EXPECT_EQ(reprint.text("txtRequestEntry_0"), "56009B");
  EXPECT_EQ(reprint.text("lblRequestEntry_0"), "100245");
  EXPECT_EQ(reprint.text("lblRequestEntry_4"), "OPD");
  EXPECT_EQ(reprint.text("lblRequestEntry_5"), "RAMOS, ELENA TORRES");
  // A company account is written as number, dash and company name; the personal account below has
  // neither dash nor name.
  EXPECT_EQ(reprint.text("lblRequestEntry_6"), "C0102-" + company("C0102"));

  // A personal account has no company: the account alone.
  chooseVisit(prepare(Caller::RePrinting, "DELA PAZ"), "56008B");
  EXPECT_EQ(reprint.text("lblRequestEntry_6"), "100244");
}

TEST_F(DisplayerTest, OpenVisitShowsNoDischargeDate) {
  auto& ledger = ptest::useStandIn<ptest::LedgerStandIn>();
  // The label is given an old date first, so finding it empty proves that it was cleared and not
  // just left alone.
  ledger.findChild<QLabel*>("lblRequestEntry_2")->setText("07/01/2025 10:00:00 AM");
  chooseVisit(prepare(Caller::Ledger, "O'NEIL"), "56007B");
  EXPECT_EQ(ledger.text("lblRequestEntry_2"), "");
  EXPECT_EQ(ledger.text("lblRequestEntry_3"), moment("AdmDate", "56007B"));
}

TEST_F(DisplayerTest, VisitGoneBeforeItsLookUpWritesNothingAndIsNotChosen) {
  auto& reprint = ptest::useStandIn<ptest::RePrintingStandIn>();
  // The hook runs after the list was filled and before the choice. The grid still shows the row,
  // but its visit is gone from the table when the choice looks it up.
  chooseVisit(prepare(Caller::RePrinting, "O'NEIL"), "56007B",
              [](frmDisplayOutPatient&) { exec("DELETE FROM PATIENT_DATA..tbOutPatient WHERE IdNum = '56007B'"); });
  EXPECT_FALSE(gOPDRowChosen);
  EXPECT_EQ(reprint.text("txtRequestEntry_0"), "");
}

TEST_F(DisplayerTest, LeavingWithoutAChoiceWritesNothing) {
  auto& reprint = ptest::useStandIn<ptest::RePrintingStandIn>();
  // A real choice comes first so that the flag is true and IDNum is filled; the checks after
  // Escape then show what is reset and what is kept.
  chooseVisit(prepare(Caller::RePrinting, "RAMOS"), "56009B");
  ASSERT_TRUE(gOPDRowChosen);
  // Emptied by hand because the first choice wrote into it; any later text would have to come from
  // the cancelled window.
  reprint.findChild<QLineEdit*>("txtRequestEntry_0")->clear();

  frmDisplayOutPatient& d = prepare(Caller::RePrinting, "O'NEIL");
  ui::script().expectModal("frmDisplayOutPatient", [](ui::Form& f) {
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.IsLoaded());
  });
  d.ShowModal();
  // A caller has to test this flag after ShowModal, since IDNum alone could be a visit chosen
  // earlier.
  EXPECT_FALSE(gOPDRowChosen);
  EXPECT_EQ(d.IDNum, "56009B");  // from the earlier choice
  EXPECT_EQ(reprint.text("txtRequestEntry_0"), "");
}

TEST_F(DisplayerTest, CallersLayoutStillHandsBackTheVisitNumber) {
  auto& ledger = ptest::useStandIn<ptest::LedgerStandIn>();
  // The caller's layout is applied before the search. It puts the admission number last among its
  // four headings, and the choice must still hand back the right visit.
  modMain::Display_OutPatient(0, 0, 4, 2, 0, 1, "  FullName       |  BillingDate  |  AdmDate |  Admission#  ",
                              "Double-click a patient.", "3500,1000,1000,1000,", "300,", "Registered OPD List");
  frmDisplayOutPatient& d = prepare(Caller::Ledger, "O'NEIL");
  EXPECT_EQ(d.windowTitle(), "Registered OPD List");
  ASSERT_EQ(d.RecordCount(), 1);
  ui::script().expectModal("frmDisplayOutPatient", [](ui::Form& f) {
    auto& w = static_cast<frmDisplayOutPatient&>(f);
    // Moving through the grid copies the name into the box without searching again.
    w.grdDispWindow->setRow(1);
    w.WriteToBox();
    EXPECT_EQ(w.txtSearchStr->text(), "O'NEIL, PATRICK MURPHY");
    EXPECT_EQ(w.RecordCount(), 1);
    w.HitSelect();  // Enter in the search box with AutoSearch ticked
  });
  d.ShowModal();
  EXPECT_EQ(d.IDNum, "56007B");
  EXPECT_EQ(ledger.text("txtRequestEntry"), "56007B");
}

// A name the whole family shares lists its first screenful at once and the rest as the list
// scrolls; a visit far down the list is still the one chosen.
TEST_F(DisplayerTest, LongListShowsItsFirstRowsAndTheRestAsItScrolls) {
  // Must stay above ui::kFirstRows, or nothing would be left to load by scrolling, and above 300,
  // because visit 70300B is the one chosen.
  static constexpr int kFamily = 350;
  // the family's rows are arranged as the owner, in one transaction
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  owner->BeginTrans();
  for (int i = 0; i < kFamily; ++i) {
    // Zero padding makes the numbers sort in the order of the index: 300 gives hospital number
    // 900300, CHILD 300 and visit 70300B.
    const QString hospNum = QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0'));
    addPatient(hospNum, "ZAMORA", QStringLiteral("CHILD %1").arg(i, 3, 10, QLatin1Char('0')));
    addVisit({QStringLiteral("7%1B").arg(i, 4, 10, QLatin1Char('0')), hospNum});
  }
  owner->CommitTrans();

  frmDisplayOutPatient& d = prepare(Caller::RePrinting, "ZAMORA");
  // At first the record count covers the rows shown so far, not the 350 that match.
  EXPECT_EQ(d.RecordCount(), ui::kFirstRows);
  EXPECT_EQ(d.grdDispWindow->Rows() - 1, ui::kFirstRows);
  chooseVisit(d, "70300B", [](frmDisplayOutPatient& w) {
    // Scrolling comes first because the row search in chooseVisit sees just the rows already in
    // the grid, and 70300B belongs in row 301.
    testsupport::ScrollToTheEnd(*w.grdDispWindow);
    ASSERT_EQ(w.grdDispWindow->Rows() - 1, kFamily);
    // Row r must hold index r - 1, so row 1 is 70000B and row 350 is 70349B. A row repeated, lost
    // or misplaced while the rest was loaded would show up here.
    for (int r = 1; r <= kFamily; ++r)
      ASSERT_EQ(w.grdDispWindow->TextMatrix(r, 2), QStringLiteral("7%1B").arg(r - 1, 4, 10, QLatin1Char('0')));
  });
  EXPECT_EQ(d.IDNum, "70300B");
}

}  // namespace
