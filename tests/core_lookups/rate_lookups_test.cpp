// The rate and patient look-ups of the charge screens, on the demo hospital.
#include <gtest/gtest.h>

#include "core/rate_lookups.h"
#include "lookups_fixture.h"
#include "platform/ui/flexgrid.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RateLookupsTest : public testsupport::LookupsTest {};

TEST(IcuStations, OnlyTheEightWholeCodes) {
  // The match is on the whole string as it stands: a trailing blank, lower case, or a letter
  // before or after a known code all make it an ordinary station.
  const struct {
    const char* station;
    bool icu;
  } cases[] = {{"ICU", true},  {"NIC", true},   {"PICU", true},   {"NICU", true}, {"PIC", true},   {"CCU", true},
               {"SIC", true},  {"SICU", true},  {"ICU ", false},   {"icu", false}, {"MICU", false}, {"ICU2", false},
               {"WARD", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(rates::IsICUStation(c.station), c.icu) << c.station;
}

// A flag counts as set on an exact value alone, so Null, another letter case and a missing row all
// answer false instead of raising an error.
TEST_F(RateLookupsTest, ExamFlagsAreExactAndCaseSensitive) {
  exec("UPDATE BUILD_FILE..tbCoKVDExam SET FixRate = NULL WHERE KVDExamID = '1002'");
  // One row serves two checks: the lower-case flag for the fixed rate, and the Null for the
  // restriction.
  exec("UPDATE BUILD_FILE..tbCoKVDExam SET FixRate = 'y', Unrestricted = NULL WHERE KVDExamID = '1003'");
  EXPECT_TRUE(rates::IsFixrateComm("1001"));
  EXPECT_FALSE(rates::IsFixrateComm("1015")) << "N";
  EXPECT_FALSE(rates::IsFixrateComm("1002")) << "Null";
  EXPECT_FALSE(rates::IsFixrateComm("1003")) << "lower-case y";
  EXPECT_FALSE(rates::IsFixrateComm("9999")) << "no row";
  EXPECT_TRUE(rates::Check_IfRestrictedExam("1004"));
  EXPECT_FALSE(rates::Check_IfRestrictedExam("1001"));
  EXPECT_FALSE(rates::Check_IfRestrictedExam("1003")) << "Null";
  EXPECT_FALSE(rates::Check_IfRestrictedExam("9999"));
}

TEST_F(RateLookupsTest, CatalogueRates) {
  // Exam 1002 keeps its row but loses both ICU rates, so a Null rate is tested apart from an exam
  // that does not exist; both give 0.
  exec("UPDATE BUILD_FILE..tbCoKVDExam SET ICURate = NULL, HMOICURate = NULL WHERE KVDExamID = '1002'");
  // Exam 1001: ward rate 1,200; HMO rates 1.2 times the class rates; HMO J 1,440.
  const struct {
    // The second argument picks the rate: a capital letter A to J, or HMOICURATE. Anything else
    // gives 0, as K, the empty string and a small "a" show. The HMO ICU rate follows the same
    // factor as the class rates: 1.2 * 2,280 = 2,736.
    const char* exam;
    const char* rateClass;
    double rate;
  } hmo[] = {{"1001", "A", 1440},        {"1001", "C", 1872},  {"1001", "J", 1440}, {"1001", "HMOICURATE", 2736},
             {"1001", "K", 0},           {"1001", "", 0},      {"1001", "a", 0},    {"1002", "HMOICURATE", 0},
             {"9999", "A", 0}};
  for (const auto& c : hmo) EXPECT_DOUBLE_EQ(rates::GetInterNationalRate(c.exam, c.rateClass), c.rate) << c.exam << " " << c.rateClass;
  EXPECT_DOUBLE_EQ(rates::GetICURate("1001", "ICURate"), 2280);
  EXPECT_DOUBLE_EQ(rates::GetICURate("1002", "ICURate"), 0) << "Null";
  EXPECT_DOUBLE_EQ(rates::GetICURate("9999", "ICURate"), 0) << "no row";
}

TEST_F(RateLookupsTest, PatientFacts) {
  // Demo admissions: 240101 personal ward patient, 240102 HMO company, 240103 VA in ICU-1,
  // 240104 Corvida, 240106 international company, 240108 personal in NICU-1.
  exec("UPDATE PATIENT_DATA..tbPatient2 SET AdmissionTypeID = 'qz' WHERE IdNum = '240105'");
  // One patient may answer yes to several questions, and they are independent: 240106 has a
  // company price without being HMO, and 240108 is in ICU with no company. Number 999999 has no
  // admission and answers no throughout.
  const struct {
    const char* idNum;
    bool corvida, international, icu, company, hmo;
  } cases[] = {
      {"240101", false, false, false, false, false}, {"240102", false, false, false, true, true},
      {"240103", false, false, true, true, true},    {"240104", true, false, false, false, false},
      {"240105", false, false, false, false, false}, {"240106", false, true, false, true, false},
      {"240108", false, false, true, false, false},  {"999999", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idNum);
    EXPECT_EQ(rates::isCorvidaPatient(c.idNum), c.corvida);
    EXPECT_EQ(rates::Check_IfInterNationalRate(c.idNum), c.international);
    EXPECT_EQ(rates::Check_IfICURate(c.idNum), c.icu);
    EXPECT_EQ(rates::GetCompanyPrice(c.idNum), c.company);
    EXPECT_EQ(rates::Check_IfHMO(c.idNum), c.hmo);
  }
  EXPECT_TRUE(rates::Check_IfHMO(" 240102 ")) << "the admission number is trimmed";
}

// The setting is read from the table on each call, so a change made between two calls shows at
// once. A missing row counts as off.
TEST_F(RateLookupsTest, SocializedPricingSwitch) {
  EXPECT_FALSE(rates::GetSettingSocializedPricing());
  exec("UPDATE INVENTORY..tbInvSwitch SET KeyValue = '1' WHERE IDKey = '89'");
  EXPECT_TRUE(rates::GetSettingSocializedPricing());
  exec("DELETE FROM INVENTORY..tbInvSwitch WHERE IDKey = '89'");
  EXPECT_FALSE(rates::GetSettingSocializedPricing()) << "no switch row";
}

TEST_F(RateLookupsTest, MarkupPanelShowsTheTableWithItsFirstColumnsHidden) {
  ui::FlexGrid grid;
  rates::Get_Markup(grid);
  // An ASSERT, because the check of row 1 further down needs that row to exist.
  ASSERT_GT(grid.Rows(), 1);
  // Widths in twips, kept to whole pixels.
  EXPECT_LT(grid.ColWidth(0), ui::TwipsPerPixel);
  EXPECT_LT(grid.ColWidth(1), ui::TwipsPerPixel);
  // A width that is not a whole number of pixels is moved to one, so it may differ from the
  // requested twips by less than a pixel.
  EXPECT_NEAR(grid.ColWidth(2), 1000, ui::TwipsPerPixel);
  EXPECT_NEAR(grid.ColWidth(3), 2000, ui::TwipsPerPixel);
  bool isNumber = false;
  grid.TextMatrix(1, 2).toDouble(&isNumber);
  EXPECT_TRUE(isNumber) << "column 2 holds the percentage: " << grid.TextMatrix(1, 2).toStdString();

  exec("DELETE FROM BUILD_FILE..tbCoMarkup");
  // Counted after the delete and before the second call, so the comparison shows what that call
  // does to a filled grid when it finds no rows.
  const int rows = grid.Rows();
  rates::Get_Markup(grid);
  EXPECT_EQ(grid.Rows(), rows) << "an empty table leaves the panel as it was";
}

}  // namespace
