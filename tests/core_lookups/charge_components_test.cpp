// The outside components the charge screens pick their lines with: the code search's doctors,
// equipment and oxygen, and examinations, and the drug and supply pick list.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "lookups_fixture.h"
#include "platform/components/code_search.h"
#include "platform/components/drug_list.h"
#include "platform/components/listing_window.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/script.h"

namespace {

using testsupport::LookupsTest;

// The first column of every row the pick window lists.
QStringList codesListed(const ComponentListWindow& w) {
  QStringList codes;
  for (int r = 1; r <= w.RecordCount(); ++r) codes << w.grdList->TextMatrix(r, 0);
  return codes;
}

// The next pick window: its caption and codes are noted, then `answer` closes it.
struct SeenWindow {
  QString caption, searchText;
  QStringList codes;
};
void expectWindow(const char* name, SeenWindow& seen, std::function<void(ComponentListWindow&)> answer) {
  ui::script().expectModal(name, [&seen, answer](ui::Form& f) {
    auto& w = static_cast<ComponentListWindow&>(f);
    seen = {w.windowTitle(), w.txtSearch->text(), codesListed(w)};
    answer(w);
  });
}
// Outpatient, then RateA to RateI.
using Rates = std::vector<double>;
Rates ratesOf(const clsItemRates& r) {
  return {r.Outpatient, r.RateA, r.RateB, r.RateC, r.RateD, r.RateE, r.RateF, r.RateG, r.RateH, r.RateI};
}

void choose(ComponentListWindow& w) { w.cmdSelect->click(); }
void leave(ComponentListWindow& w) { w.cmdCancel->click(); }

class CodeSearchTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    search.Connection = gConn;
    search.SearchMode = true;
  }
  // Searches `text` in `listing` and leaves the pick window that opens: nothing is chosen, the
  // search says Cancelled. What the window showed is handed back.
  SeenWindow leaveWindow(const QString& text, int listing) {
    SeenWindow seen;
    expectWindow("frmCodeSearchList", seen, leave);
    EXPECT_FALSE(search.SearchListing(text, listing));
    EXPECT_TRUE(search.Cancelled);
    return seen;
  }
  clsCodeSearch search;
};

TEST(ItemRates, RateOfAClassLetter) {
  clsItemRates rates;
  rates.Outpatient = 99;
  rates.RateA = 1, rates.RateB = 2, rates.RateC = 3, rates.RateD = 4, rates.RateE = 5;
  rates.RateF = 6, rates.RateG = 7, rates.RateH = 8, rates.RateI = 9;
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rates.rateOfClass(letters[i]), std::optional<double>(i + 1)) << letters[i];
  for (const char* other : {"", "J", "a", "i", "AB", " A", "A ", "@"})
    EXPECT_EQ(rates.rateOfClass(other), std::nullopt) << '"' << other << '"';
}

TEST_F(CodeSearchTest, DoctorListOpensOnTheActiveDoctorsAndNarrowsByLastName) {
  SeenWindow seen;
  expectWindow("frmCodeSearchList", seen, [](ComponentListWindow& w) {
    QTest::keyClicks(w.txtSearch, "O'B");
    ASSERT_EQ(codesListed(w), QStringList("D0103"));
    choose(w);
  });
  ASSERT_TRUE(search.SearchListing("", clsCodeSearch::kDoctorListing));
  EXPECT_EQ(seen.caption, "Doctors");
  // Sorted by name; D0108 no longer practises here.
  EXPECT_EQ(seen.codes, QStringList({"D0105", "D0106", "D0104", "D0103", "D0101", "D0102", "D0107"}));
  EXPECT_EQ(search.DoctorRecord.ResultCode, "D0103");
  EXPECT_EQ(search.DoctorRecord.LastName, "O'BRIEN");
  EXPECT_EQ(search.DoctorRecord.FirstName, "MICHAEL");
  EXPECT_EQ(search.DoctorRecord.MiddleName, "TORRES");

  leaveWindow("", clsCodeSearch::kDoctorListing);
  EXPECT_EQ(search.DoctorRecord.ResultCode, "D0103");
}

TEST_F(CodeSearchTest, OtherRevenueCodeIsTakenWithItsRatesAndItsOwnFixedRateFlag) {
  search.OtherSectionID = "EQ";
  ASSERT_TRUE(search.SearchListing("EQ01", clsCodeSearch::kOtherRevenueListing));
  const clsOtherRevenueRecord& item = search.OtherRevenueRecord;
  EXPECT_EQ(item.ResultCode, "EQ01");
  EXPECT_EQ(item.OtherRevenue, "NEBULIZER MACHINE RENTAL (PER DAY)");
  EXPECT_EQ(ratesOf(item), Rates({300, 350, 400, 450, 500, 550, 250, 600, 420, 650}));
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "N");

  // The flag follows the item chosen, whatever an earlier search left.
  ASSERT_TRUE(search.SearchListing("eq02", clsCodeSearch::kOtherRevenueListing));
  EXPECT_EQ(search.OtherRevenueRecord.ResultCode, "EQ02");
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "Y");
  search.OtherSectionID = "OX";
  ASSERT_TRUE(search.SearchListing("OX01", clsCodeSearch::kOtherRevenueListing));
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "N");
  EXPECT_EQ(search.OtherRevenueRecord.RateA, 65);
}

TEST_F(CodeSearchTest, OtherRevenueListsOnlyTheActiveItemsOfTheSection) {
  search.OtherSectionID = "OX";
  // An equipment code is not an oxygen item: the window opens on it and lists nothing.
  SeenWindow seen = leaveWindow("EQ01", clsCodeSearch::kOtherRevenueListing);
  EXPECT_EQ(seen.searchText, "EQ01");
  EXPECT_EQ(seen.codes, QStringList());

  expectWindow("frmCodeSearchList", seen, [](ComponentListWindow& w) {
    QTest::keyClicks(w.txtSearch, "OXYGEN PER T");
    choose(w);
  });
  ASSERT_TRUE(search.SearchListing("", clsCodeSearch::kOtherRevenueListing));
  EXPECT_EQ(seen.codes, QStringList({"OX01", "OX02", "OX03"}));
  EXPECT_EQ(search.OtherRevenueRecord.ResultCode, "OX02");
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "Y");

  // An item no longer charged is neither taken nor listed.
  search.OtherSectionID = "EQ";
  EXPECT_EQ(leaveWindow("EQ05", clsCodeSearch::kOtherRevenueListing).codes, QStringList());
  EXPECT_EQ(leaveWindow("", clsCodeSearch::kOtherRevenueListing).codes, QStringList({"EQ01", "EQ03", "EQ04", "EQ02"}));
}

TEST_F(CodeSearchTest, ExamCodeIsTakenWithItsRatesAndFlag) {
  search.OtherSectionID = "PA";
  ASSERT_TRUE(search.SearchListing("1016", clsCodeSearch::kExamListing));
  const clsKVDExamRecord& exam = search.KVDExamRecord;
  EXPECT_EQ(exam.ResultCode, "1016");
  EXPECT_EQ(exam.KVDExam, "MECHANICAL VENTILATOR (PER DAY)");
  EXPECT_EQ(exam.Fixrate, "N");
  EXPECT_EQ(ratesOf(exam), Rates({3500, 3500, 4025, 4550, 5075, 5600, 2800, 6125, 4375, 6650}));
  ASSERT_TRUE(search.SearchListing("1001", clsCodeSearch::kExamListing));
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "Y");

  // Rates are read to the cent; a Null rate is 0.
  exec("UPDATE BUILD_FILE..tbCoKVDExam SET RateB = 1234.5678, RateC = NULL, FixRate = NULL WHERE KVDExamID = '1003'");
  ASSERT_TRUE(search.SearchListing("1003", clsCodeSearch::kExamListing));
  EXPECT_DOUBLE_EQ(search.KVDExamRecord.RateB, 1234.57);
  EXPECT_EQ(search.KVDExamRecord.RateC, 0);
  EXPECT_EQ(search.KVDExamRecord.Fixrate, "");
}

TEST_F(CodeSearchTest, ExamListingOffersTheActiveExamsOfTheSection) {
  search.OtherSectionID = "PA";
  // An inactive exam is not taken; the window lists what else starts with the text.
  SeenWindow seen = leaveWindow("1022", clsCodeSearch::kExamListing);
  EXPECT_EQ(seen.caption, "Examinations");
  EXPECT_EQ(seen.codes, QStringList());

  expectWindow("frmCodeSearchList", seen, choose);
  ASSERT_TRUE(search.SearchListing("SPIRO", clsCodeSearch::kExamListing));
  EXPECT_EQ(seen.codes, QStringList({"1004", "1005"}));
  EXPECT_EQ(search.KVDExamRecord.ResultCode, "1004");

  // Another section's search does not find the department's exams.
  search.OtherSectionID = "EQ";
  EXPECT_EQ(leaveWindow("1001", clsCodeSearch::kExamListing).codes, QStringList());
  EXPECT_EQ(search.KVDExamRecord.ResultCode, "1004");
}

class DrugListTest : public LookupsTest {
 protected:
  template <class List>
  QString show(const QString& text, const QString& location, std::function<void(ComponentListWindow&)> answer, SeenWindow& seen) {
    List list;
    EXPECT_TRUE(list.InitConnection(gConn));
    list.ListTitle = QStringLiteral("Medicines and Supplies");
    expectWindow("frmDrugList", seen, answer);
    return list.ShowList(text, true, location);
  }
};

TEST_F(DrugListTest, ListsTheLocationsItemsByNameAndHandsBackTheChosenCode) {
  SeenWindow seen;
  EXPECT_EQ(show<clsListdrugs>("ven", "20", choose, seen), "10001");
  EXPECT_EQ(seen.caption, "Medicines and Supplies");
  EXPECT_EQ(seen.codes, QStringList("10001"));  // the VENTURI MASK KIT is stocked at 21

  // Typing narrows the list; out-of-stock items are listed too.
  QString row;
  EXPECT_EQ(show<clsListdrugs>("S", "20",
                               [&row](ComponentListWindow& w) {
                                 QTest::keyClick(w.txtSearch, Qt::Key_End);
                                 QTest::keyClicks(w.txtSearch, "OLU");
                                 ASSERT_EQ(w.RecordCount(), 1);
                                 for (int c = 0; c < w.grdList->Cols(); ++c) row += w.grdList->TextMatrix(1, c) + '|';
                                 choose(w);
                               },
                               seen),
            "10007");
  EXPECT_EQ(seen.codes, QStringList({"10004", "10006", "10008", "10007"}));
  EXPECT_EQ(row, "10007|SOLU-CORTEF 100MG VIAL|HYDROCORTISONE|0|395.00|");

  EXPECT_EQ(show<clsListdrugs>("NEB", "21", leave, seen), "");
  EXPECT_EQ(seen.codes, QStringList({"20001", "20002"}));
}

TEST_F(DrugListTest, ByGenericListsTheItemsWhoseGenericNameStartsWithTheText) {
  SeenWindow seen;
  EXPECT_EQ(show<clsListGeneric>("SALBUTAMOL", "20", choose, seen), "10001");
  EXPECT_EQ(seen.codes, QStringList({"10001", "10004"}));  // not IPRATROPIUM + SALBUTAMOL
  EXPECT_EQ(show<clsListGeneric>("SALBUTAMOL", "21", leave, seen), "");
  EXPECT_EQ(seen.codes, QStringList());
}

}  // namespace
