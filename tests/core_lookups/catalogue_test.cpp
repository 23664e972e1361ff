// The exam and revenue catalogue and the code pick list.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/clsLoadExam.h"
#include "core/clsRevenueCode.h"
#include "core/frmSearch.h"
#include "lookups_fixture.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

namespace {

using testsupport::LookupsTest;

// The revenue list, noting every search text it is asked for.
QStringList searches;
// Stands in for the real search: it notes the text, then passes it on to spPulmo_SearchRevenue.
// The argument arrives unquoted, so it must be quoted again or a search for Q' would break the
// statement.
db::Recordset loggedRevenueSearch(db::Connection& conn, const db::Args& a) {
  searches << a.text(0);
  return conn.Execute(QStringLiteral("CLINICAL_AREA..spPulmo_SearchRevenue '0',") + db::Quote(a.text(0)));
}
// Registration makes the function callable by name from SQL text, which is how the form's Query
// reaches it.
KAVDELL_PROCEDURE("CLINICAL_AREA", "spTest_LoggedRevenueSearch", loggedRevenueSearch);

// Grid row 0 is the heading, so the listed rows run from 1 to RecordCount; column 2 holds the
// code.
QStringList codesListed(const frmSearch& f) {
  QStringList codes;
  for (int r = 1; r <= f.RecordCount(); ++r) codes << f.grdDispWindow->TextMatrix(r, 2);
  return codes;
}

class SearchTest : public LookupsTest {
 protected:
  // Prepares the form without showing it. `searches` outlives a single test and is emptied here.
  // The form puts the search text in place of ## in Query, so Criteria "P" leads to a call with
  // 'P'.
  frmSearch& open(const QString& criteria) {
    searches.clear();
    frmSearch& f = ui::form<frmSearch>();
    f.SearchCaption = "Revenue Codes";
    f.Criteria = criteria;
    f.Query = "spTest_LoggedRevenueSearch '##'";
    return f;
  }
  static void type(frmSearch& f, const char* keys) {
    f.txtSearchStr->setFocus();
    QTest::keyClicks(f.txtSearchStr, keys);
  }
};

TEST_F(SearchTest, TypeAheadRefillsTheListAtEveryKeystroke) {
  frmSearch& f = open("");
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    EXPECT_EQ(s.windowTitle(), "Revenue Codes");
    EXPECT_EQ(s.lblTitle->text(), "Revenue Codes");
    EXPECT_EQ(s.lblHospital->text(), "ST. AURELIA MEDICAL CENTER");
    EXPECT_EQ(s.RecordCount(), 6);  // every code the department may charge
    EXPECT_EQ(s.txtSearchStr->text(), "CENTRAL SUPPLY");  // the box shows the first row
    // Drops the search made on opening, so that the lists below hold just those caused by typing.
    searches.clear();
    // Selecting the text lets the first key replace "CENTRAL SUPPLY" instead of being added to it.
    s.txtSearchStr->selectAll();
    type(s, "p");
    // Typed letters are turned into capitals before the search: "p" is sent as "P".
    EXPECT_EQ(searches, QStringList({"P"}));
    EXPECT_EQ(codesListed(s), QStringList({"PH", "MD", "PA"}));
    type(s, "u");
    EXPECT_EQ(searches, QStringList({"P", "PU"}));
    EXPECT_EQ(s.txtSearchStr->text(), "PU");  // refilling does not overwrite what was typed
    EXPECT_EQ(codesListed(s), QStringList({"PA"}));
    EXPECT_EQ(s.Criteria, "PU");
    QTest::keyClick(s.txtSearchStr, Qt::Key_Return);  // chooses the top row
  });
  f.ShowModal();
  EXPECT_TRUE(f.Valid);
  EXPECT_EQ(f.ResultCode, "PA");
}

TEST_F(SearchTest, EnterOnAnEmptyListDoesNothing) {
  frmSearch& f = open("P");
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    s.txtSearchStr->selectAll();
    type(s, "q'");  // an apostrophe is searched for like any letter
    EXPECT_EQ(searches.last(), "Q'");
    EXPECT_EQ(s.RecordCount(), 0);
    EXPECT_FALSE(s.cmdSelect->isEnabled());
    QTest::keyClick(s.txtSearchStr, Qt::Key_Return);
    EXPECT_TRUE(s.IsLoaded());
    // Enter has left the form open, so it must be closed by Cancel for ShowModal to return.
    s.cmdCancel->click();
  });
  f.ShowModal();
  EXPECT_FALSE(f.Valid);
}

TEST_F(SearchTest, MovingInTheListShowsTheRowWithoutSearching) {
  frmSearch& f = open("P");
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    EXPECT_EQ(searches, QStringList({"P"}));
    QTest::keyClick(s.txtSearchStr, Qt::Key_Down);  // into the list, at its top row
    EXPECT_EQ(s.grdDispWindow->Row(), 1);
    EXPECT_EQ(s.focusWidget(), s.grdDispWindow);
    // Moving to a row writes its description into the search box. If that counted as typing, the
    // list would be searched for PROFESSIONAL FEE and refilled under the user, so the log must
    // still hold the first search alone.
    s.grdDispWindow->setRow(2);
    EXPECT_EQ(s.txtSearchStr->text(), "PROFESSIONAL FEE");
    EXPECT_EQ(searches, QStringList({"P"}));
    QTest::keyClick(s.grdDispWindow, Qt::Key_Return);
  });
  f.ShowModal();
  EXPECT_TRUE(f.Valid);
  // The list for P runs PH, MD, PA, so row 2 is MD.
  EXPECT_EQ(f.ResultCode, "MD");
}

TEST_F(SearchTest, DoubleClickChoosesAndClosingIsACancel) {
  frmSearch& f = open("P");
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    // The signal counts data rows from 0, whereas setRow and TextMatrix count them from 1: row 2
    // here is row 3 there.
    emit s.grdDispWindow->cellDoubleClicked(2, 1);  // the third row: PULMONARY
  });
  f.ShowModal();
  EXPECT_TRUE(f.Valid);
  EXPECT_EQ(f.ResultCode, "PA");

  // Closed with the close box: the earlier choice must not be reported again.
  ui::script().expectModal("frmSearch", [](ui::Form& form) { form.close(); });
  f.ShowModal();
  EXPECT_FALSE(f.Valid);
}

// The steps build on each other: gRevenueCode keeps the last accepted revenue, and each refusal is
// checked by finding that one still in place.
TEST_F(SearchTest, RevenueCodeAcceptedOrPickedOrRefused) {
  clsRevenueCode& revenue = gRevenueCode();
  ASSERT_TRUE(revenue.ValidateRevenue("PH"));  // an exact code opens no list
  EXPECT_EQ(revenue.RevenueID(), "PH");
  EXPECT_EQ(revenue.Revenue(), "PHARMACY");
  EXPECT_EQ(revenue.WithItems(), "Y");
  EXPECT_TRUE(revenue.SearchInventory());
  EXPECT_EQ(revenue.LocationID(), "20");
  EXPECT_EQ(revenue.InventoryCode(), "PH");
  // The typed "cs" comes back as "CS", so RevenueID holds the stored code and not the text
  // entered.
  EXPECT_TRUE(revenue.ValidateRevenue("cs"));  // the server's comparison ignores case
  EXPECT_EQ(revenue.RevenueID(), "CS");

  // A partial code: the list, cancelled, leaves the last description.
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    EXPECT_EQ(s.windowTitle(), "Revenue Codes");
    EXPECT_EQ(s.Criteria, "P");
    EXPECT_EQ(codesListed(s), QStringList({"PH", "MD", "PA"}));
    s.cmdCancel->click();
  });
  EXPECT_FALSE(revenue.ValidateRevenue("P"));
  EXPECT_EQ(revenue.RevenueID(), "CS");

  // Picked from the list.
  ui::script().expectModal("frmSearch", [](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    // Row 3 of PH, MD, PA.
    s.grdDispWindow->setRow(3);
    s.cmdSelect->click();
  });
  ASSERT_TRUE(revenue.ValidateRevenue("P"));
  EXPECT_EQ(revenue.RevenueID(), "PA");
  EXPECT_EQ(revenue.Revenue(), "PULMONARY / RESPIRATORY THERAPY");
  EXPECT_EQ(revenue.WithItems(), "N");
  // A revenue without items has no stock to search, and its location and inventory code must read
  // empty rather than keep those of an earlier revenue.
  EXPECT_FALSE(revenue.SearchInventory());
  EXPECT_EQ(revenue.LocationID(), "");
  EXPECT_EQ(revenue.InventoryCode(), "");

  // No code starts like these: one message each, nothing changes.
  for (const char* code : {"ZZ", "LB", "P'H"}) {
    ui::script().expectMsgBox("Item does not exists.", ui::AppTitle(), ui::vbOK, ui::vbExclamation);
    EXPECT_FALSE(revenue.ValidateRevenue(code)) << code;
  }
  EXPECT_EQ(revenue.RevenueID(), "PA");
}

// A choice in the list is not enough: the code is validated again after the list closes. Here EQ
// is made inactive while the list is still showing it, so the pick is refused and CS stays.
TEST_F(SearchTest, CodePickedButGoneMeanwhileIsNotAccepted) {
  clsRevenueCode& revenue = gRevenueCode();
  ASSERT_TRUE(revenue.ValidateRevenue("CS"));
  ui::script().expectModal("frmSearch", [this](ui::Form& form) {
    auto& s = static_cast<frmSearch&>(form);
    exec("UPDATE BUILD_FILE..tbCoRevenueCode SET paactive = 'N' WHERE RevenueID = 'EQ'");
    // A failed ASSERT inside a lambda leaves just the lambda, so Select would then not be clicked.
    ASSERT_EQ(s.grdDispWindow->TextMatrix(1, 2), "EQ");
    s.cmdSelect->click();
  });
  EXPECT_FALSE(revenue.ValidateRevenue("E"));
  EXPECT_EQ(revenue.RevenueID(), "CS");
}

TEST_F(LookupsTest, ExamCatalogueRow) {
  clsLoadExam& exam = gLoadExam();
  EXPECT_EQ(&exam, &gLoadExam());  // one instance in a run
  exam.LoadExam("1004");
  ASSERT_TRUE(exam.Found());
  EXPECT_EQ(exam.ExamID(), "1004");
  EXPECT_EQ(exam.Exam(), "SPIROMETRY (PULMONARY FUNCTION TEST)");
  EXPECT_EQ(exam.SectionID(), "");
  EXPECT_DOUBLE_EQ(exam.RateA(), 1800);
  EXPECT_DOUBLE_EQ(exam.RateB(), 2070);
  EXPECT_DOUBLE_EQ(exam.RateE(), 2880);
  EXPECT_EQ(exam.Status(), "A");
  EXPECT_EQ(exam.Classification(), "A");
  EXPECT_TRUE(exam.WithPF());
  // The professional fees are texts, unlike the rates, which are numbers.
  EXPECT_EQ(exam.ProfFeeA(), "500");
  EXPECT_EQ(exam.ProfFeeB(), "625");

  // Only three columns are given, so the checks below show how the others read: rates as 0, the
  // second fee as "0", the classification as A and the status as empty.
  exec("INSERT INTO BUILD_FILE..tbCoKVDExam (KVDExamID, KVDExam, ProfFeeA) VALUES ('1099', 'CAPNOGRAPHY', 150)");
  exam.LoadExam("1099");
  ASSERT_TRUE(exam.Found());
  EXPECT_DOUBLE_EQ(exam.RateA(), 0);
  EXPECT_DOUBLE_EQ(exam.RateE(), 0);
  EXPECT_EQ(exam.Classification(), "A");
  EXPECT_FALSE(exam.WithPF());
  EXPECT_EQ(exam.ProfFeeA(), "150");
  EXPECT_EQ(exam.ProfFeeB(), "0");
  EXPECT_EQ(exam.Status(), "");

  // 1001 is loaded first so that there is an earlier exam to keep. After a miss the getters still
  // answer with it, so callers must ask Found() before using them.
  exam.LoadExam("1001");
  exam.LoadExam("NO-SUCH");
  EXPECT_FALSE(exam.Found());
  EXPECT_EQ(exam.Exam(), "ARTERIAL BLOOD GAS (ABG)");  // the earlier exam stays readable
  EXPECT_DOUBLE_EQ(exam.RateA(), 1200);
  exam.LoadExam("10'01");
  EXPECT_FALSE(exam.Found());
}

}  // namespace
