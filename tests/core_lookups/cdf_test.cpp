// A patient's deposit-fund figures worked out by hand on billing rows, and the viewer.
#include <QLineEdit>
#include <QPushButton>

#include "core/frmCdfViewing.h"
#include "core/modCDF.h"
#include "lookups_fixture.h"
#include "platform/db/quote.h"
#include "platform/ui/script.h"

namespace {

using testsupport::LookupsTest;
using namespace modCDF;

// The rows pin the order of the tests in BucketOf: the revenue code decides first, with location
// or hemorequest for pharmacy and supply codes; then a discount item; then P in DrCr; then D in
// LGRP. Swapping two of these steps would move amounts between buckets. Codes are compared trimmed
// and without regard to case, as " ph" and " ss2" show.
TEST(CdfBuckets, EachRowGoesToTheFirstMatchingBucket) {
  struct Case {
    const char *revenue, *location;
    QVariant hemo;
    const char *item, *drcr, *lgrp;
    Bucket expected;
    const char* why;
  };
  // Hemorequest is a QVariant so that an empty value can be told from 0. It matters for supplies:
  // at location 36 the value 1 gives X7, while 0 falls through to the location and gives X4.
  const Case cases[] = {
      {"OR", "", 0, "", "", "", ChargeX4, "operating room is X4"},
      {" ph", "114 ", 0, "", "", "", ChargeOther, "normalised pharmacy code at location 114"},
      {"PH", "999", 0, "", "", "", ChargeX2, "pharmacy elsewhere"},
      {"PH", "", 0, "", "", "", ChargeX2, "pharmacy without a location"},
      {"PC", "109", 0, "", "", "", ChargeX8, "pharmacy at 109"},
      {"X2", "113", 0, "", "", "", ChargeY5, "pharmacy at 113"},
      {"PH", "103", 0, "", "", "", ChargeX4, "pharmacy at 103"},
      {"CS", "36", 1, "", "", "", ChargeX7, "hemodialysis supply, whatever the location"},
      {"CS", "36", 0, "", "", "", ChargeX4, "supply at 36"},
      {"cc", "22", QVariant(), "", "", "", ChargeOther, "an empty hemorequest is not 1"},
      {"NS", "43", 0, "", "", "", ChargeX8, "supply at 43"},
      {"X3", "41", 0, "", "", "", ChargeX7, "supply at 41"},
      {"CS", "31", 0, "", "", "", ChargeY5, "supply at 31"},
      {"CS", "", 0, "", "", "", ChargeX3, "supply elsewhere"},
      {"CP", "", 0, "", "", "", CreditCP, "CDF payment"},
      {"RA", "", 0, "", "", "", ChargeX1, ""},
      {"X5", "", 0, "", "", "", ChargeX5, ""},
      {"X6", "", 0, "", "", "", ChargeX6, ""},
      {"KS", "", 0, "", "", "", ChargeX7, ""},
      {"US", "", 0, "", "", "", ChargeX8, ""},
      {"NU", "", 0, "", "", "", ChargeX9, ""},
      {"LB", "", 0, "", "", "", ChargeY1, ""},
      {"PT", "", 0, "", "", "", ChargeY2, ""},
      {"NE", "", 0, "", "", "", ChargeY3, ""},
      {"HS", "", 0, "", "", "", ChargeY4, ""},
      {"PA", "", 0, "", "", "", ChargeY5, "this department"},
      {"PN", "", 0, "", "", "", ChargeY6, ""},
      {"SS", "", 0, "SS3", "", "", CreditZ3, "discount SS3"},
      {"SS", "", 0, "SS9", "P", "D", NoBucket, "discount code without a bucket"},
      {"Z1", "", 0, "", "", "", CreditZ1, ""},
      {"PY", "", 0, "", "", "", CreditZ5, "payment"},
      {"CD", "", 0, "", "", "", CreditZ6, ""},
      {"PP", "", 0, "", "", "", CreditZ7, ""},
      {"QF", "", 0, "", "", "", CreditZ8, ""},
      {"MD", "", 0, "", "", "", ChargeMD, "doctor's fee"},
      {"ZZ", "", 0, " ss2", "P", "D", CreditZ2, "discount item before DrCr and LGRP"},
      {"ZZ", "", 0, "X", "p", "D", ChargeMD, "professional fee"},
      {"ZZ", "", 0, "X", "C", "d", CreditZ6, "ledger group D"},
      {"ZZ", "", 0, "X", "C", "H", ChargeOther, "anything else"},
      {"", "", QVariant(), "", "", "", ChargeOther, "no revenue code at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BucketOf(c.revenue, c.location, c.hemo, c.item, c.drcr, c.lgrp), c.expected) << c.revenue << " " << c.why;
  }
}

TEST(CdfBuckets, MoreRowsThanASixteenBitCounter) {
  std::vector<std::vector<QVariant>> rows;
  // 40,000 rows are more than a signed 16-bit counter can hold (32,767). At 1.25 each they must
  // add up to exactly 50,000.
  for (int i = 0; i < 40000; ++i) rows.push_back({"RA", 1.25, "", 0, "", "D", "H"});
  rows.push_back({"PY", -0.05, "", 0, "", "C", "D"});
  const Buckets b = Sort_Transactions(db::Recordset::FromRows({"RevenueID", "Amount", "LocationID", "hemorequest", "ItemID", "DrCr", "LGRP"},
                                                              std::move(rows)));
  EXPECT_EQ(b.total[ChargeX1], db::Currency::fromText("50000"));
  // Credits keep their sign in the buckets. Currency is compared rather than double, since 0.05
  // has no exact binary form.
  EXPECT_EQ(b.Credits(), db::Currency::fromText("-0.05"));
}

TEST(CdfViewer, AmountsInTheUsualRegionalForm) {
  // A negative amount is put in brackets without a minus sign, thousands are separated by commas,
  // and two decimals are always shown.
  EXPECT_EQ(frmCdfViewing::FormatAmount(-1234.5), "(1,234.50)");
  EXPECT_EQ(frmCdfViewing::FormatAmount(1234.5), "1,234.50");
  EXPECT_EQ(frmCdfViewing::FormatAmount(0.5), "0.50");
  EXPECT_EQ(frmCdfViewing::FormatAmount(0), "0.00");
  EXPECT_EQ(frmCdfViewing::FormatAmount(1234567.891), "1,234,567.89");
}

// Billing rows hang on a visit number, deposits and utilized amounts on a hospital number. A case
// therefore needs both, and the two are tied together only by being passed to the same call.
class CdfTest : public LookupsTest {
 protected:
  // One billing row of the visit.
  void bill(const QString& idNum, const char* revenue, const QVariant& amount, const char* location = nullptr,
            const QVariant& hemo = 0, const char* item = nullptr, const char* drcr = nullptr, const char* lgrp = nullptr) {
    // A null pointer becomes SQL NULL, while "" would become an empty text; the columns a test
    // leaves out are thus stored as NULL.
    auto text = [](const char* s) { return s ? db::Quote(QString::fromUtf8(s)) : QStringLiteral("NULL"); };
    // The amount goes in unquoted, as a number, so it may be given as a number or as its text,
    // such as "-200". Hemorequest is 0 unless a test says otherwise.
    exec(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (IdNum, TransDate, RevenueID, Amount, LocationID, hemorequest, ItemID, DrCr, LGRP) "
                        "VALUES (%1, getdate(), %2, %3, %4, %5, %6, %7, %8)")
             .arg(db::Quote(idNum), text(revenue), amount.isNull() ? QStringLiteral("NULL") : amount.toString(), text(location),
                  hemo.isNull() ? QStringLiteral("NULL") : hemo.toString(), text(item), text(drcr), text(lgrp)));
  }
  void deposit(const char* hospNum, const char* amount) {
    exec(QStringLiteral("INSERT INTO BILLING..tbTibraCDFTransaction (HospNum, TransDate, Amount) VALUES ('%1', getdate(), %2)")
             .arg(QLatin1String(hospNum), QLatin1String(amount)));
  }
  void used(const char* hospNum, const char* amount) {
    exec(QStringLiteral("INSERT INTO BILLING..tbTibraCDFUtilization (HospNum, TransDate, Amount) VALUES ('%1', getdate(), %2)")
             .arg(QLatin1String(hospNum), QLatin1String(amount)));
  }
};

// One visit mixes the bucket rules with the fund rules, so the totals come out right only if each
// row lands where its note says.
TEST_F(CdfTest, FiguresOfAVisitWorkedOutByHand) {
  const QString visit = "56010B";
  bill(visit, "OR", 1000);                                     // X4           1000
  bill(visit, " ph", 200, "114 ");                              // Other         200
  bill(visit, "PH", 300, "999");                                // X2            300
  bill(visit, "PH", 50);                                        // X2             50
  bill(visit, "CS", 120, "36", 1);                              // X7            120
  bill(visit, "CS", 80, "36", 0);                               // X4             80
  // The 500 has no bucket and so enters neither the charges nor the credits.
  bill(visit, "SS", 500, nullptr, 0, "SS9");                    // no bucket
  bill(visit, "ZZ", -150, nullptr, 0, "ss2");                   // Z2           -150
  bill(visit, "ZZ", 700, nullptr, 0, "X", "P", "D");            // MD            700
  bill(visit, "ZZ", -60, nullptr, 0, "X", "C", "D");            // Z6            -60
  bill(visit, "ZZ", 40, nullptr, 0, "X", "C", "H");             // Other          40
  bill(visit, "CP", -200);                                      // CP           -200
  bill(visit, nullptr, 30, nullptr, QVariant());                // Other          30
  bill(visit, "LB", QVariant());                                // Y1 (empty)      0
  // charges 2,520; credits -410; bill 2,110
  deposit("100250", "1000");
  deposit("100250", "500");
  deposit("100250", "250.25");  // fund 1,750.25
  used("100250", "50");         // CP -200 grows to -250

  // Bill: 2,520 - 410 = 2,110. Paid: -200 - 50 = -250. Balance is fund less paid: 1,750.25 + 250 =
  // 2,000.25. Net is bill less fund less paid: 2,110 - 1,750.25 + 250 = 609.75. The sign of the
  // paid amount therefore moves both results.
  const Figures f = Compute_PatientCDF(visit, "100250");
  EXPECT_DOUBLE_EQ(f.HospBill, 2110);
  EXPECT_DOUBLE_EQ(f.TotalCDF, 1750.25);
  EXPECT_DOUBLE_EQ(f.PaidCDF, -250);
  EXPECT_DOUBLE_EQ(f.CDFBalance, 2000.25);
  EXPECT_DOUBLE_EQ(f.NetHospBill, 609.75);
  EXPECT_TRUE(f.HasFund);
  EXPECT_TRUE(Get_PatientCDF(visit, "100250"));
}

// The viewer is given no patient of its own here; it shows the figures left by the Get_PatientCDF
// call, which must come first.
TEST_F(CdfTest, DemoAdmissionAndTheViewer) {
  // Juan dela Cruz: charges 14,799 less the senior discount 1,200 and a payment of 5,000;
  // two deposits of 15,000, of which 4,000 used.
  ASSERT_TRUE(Get_PatientCDF("240101", "100231"));
  ui::script().expectModal("frmCdfViewing", [](ui::Form& form) {
    auto& viewer = static_cast<frmCdfViewing&>(form);
    EXPECT_EQ(viewer.windowTitle(), "CDF");
    EXPECT_EQ(viewer.txtHospBill->text(), "8,599.00");
    EXPECT_EQ(viewer.txtTotalCDF->text(), "15,000.00");
    EXPECT_EQ(viewer.txtPaidCDF->text(), "4,000.00");
    EXPECT_EQ(viewer.txtCDFBalance->text(), "11,000.00");
    // 8,599 - 15,000 - 4,000 = -10,401. The used amount is positive here, so it lowers the net
    // bill further, and the result is shown in brackets.
    EXPECT_EQ(viewer.txtNetHospBill->text(), "(10,401.00)");
    viewer.cmdClose->click();
  });
  ui::form<frmCdfViewing>().ShowModal();
  EXPECT_FALSE(ui::form<frmCdfViewing>().IsLoaded());
}

// A payment lowers the bill whether it was stored as -300 or as 300: both visits come to 1,000 -
// 300 = 700. Simply adding the signed amounts would give 1,300 for the second.
TEST_F(CdfTest, CreditsCountByTheirSize) {
  bill("56011B", "PA", 1000);
  bill("56011B", "PY", -300);
  bill("56012B", "PA", 1000);
  bill("56012B", "PY", 300);
  EXPECT_DOUBLE_EQ(Compute_PatientCDF("56011B", "100251").HospBill, 700);
  EXPECT_DOUBLE_EQ(Compute_PatientCDF("56012B", "100251").HospBill, 700);
}

TEST_F(CdfTest, FundTotalAndUtilizedAmount) {
  struct Case {
    std::vector<const char*> deposits;
    const char* creditCP;  // nullptr: no CP row
    const char* utilized;  // nullptr: no utilized row
    double total, paid, balance;
    bool result;
    const char* why;
  };
  // A positive utilized amount is added to a CP of 0 but subtracted from a negative one: 0 becomes
  // 50, and -200 becomes -250. The balance is the total less that figure, so -250 against a fund
  // of 100 gives 350. The result is true when there is a fund row and the balance is not 0; a
  // balance of -50 still counts.
  const Case cases[] = {
      {{}, nullptr, nullptr, 0, 0, 0, false, "no fund, nothing used"},
      {{"800"}, nullptr, nullptr, 800, 0, 800, true, "one deposit is the total; no utilized row counts 0"},
      {{"800", "200", "0.5"}, nullptr, nullptr, 1000.5, 0, 1000.5, true, "several deposits are summed"},
      {{"100"}, nullptr, "50", 100, 50, 50, true, "a CP of 0 becomes the utilized amount"},
      {{"100"}, "-200", "50", 100, -250, 350, true, "a negative CP grows by it"},
      {{"100"}, "-200", "-50", 100, -200, 300, true, "a negative utilized amount changes nothing"},
      {{"100"}, nullptr, "100", 100, 100, 0, false, "a balance of exactly 0"},
      {{"100"}, nullptr, "150", 100, 150, -50, true, "a negative balance"},
      {{}, nullptr, "75", 0, 75, -75, false, "no fund row, whatever the balance"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own numbers, T1 with 57001B, T2 with 57002B and so on, because rows of
    // earlier cases stay in the tables and would otherwise be added in.
    const QString hospNum = QStringLiteral("T%1").arg(++n);
    const QString visit = QStringLiteral("%1B").arg(57000 + n);
    for (const char* d : c.deposits) deposit(qPrintable(hospNum), d);
    if (c.creditCP) bill(visit, "CP", QString::fromLatin1(c.creditCP));
    if (c.utilized) used(qPrintable(hospNum), c.utilized);
    const Figures f = Compute_PatientCDF(visit, hospNum);
    EXPECT_DOUBLE_EQ(f.TotalCDF, c.total) << c.why;
    EXPECT_DOUBLE_EQ(f.PaidCDF, c.paid) << c.why;
    EXPECT_DOUBLE_EQ(f.CDFBalance, c.balance) << c.why;
    // The same data is worked out a second time here: Compute_PatientCDF returns the figures,
    // Get_PatientCDF whether there is something to show.
    EXPECT_EQ(Get_PatientCDF(visit, hospNum), c.result) << c.why;
  }
}

// Without billing rows the bill is 0, but the fund is still read by hospital number. The net
// figure is then 0 - 500 - 120 = -620.
TEST_F(CdfTest, VisitWithoutTransactions) {
  deposit("100252", "500");
  used("100252", "120");
  const Figures f = Compute_PatientCDF("56999B", "100252");
  EXPECT_DOUBLE_EQ(f.HospBill, 0);
  EXPECT_DOUBLE_EQ(f.NetHospBill, -500 - 120);
}

// The two numbers differ just in the final B, so a loose match would mix the rows and give 1,300
// instead of 400 and 900.
TEST_F(CdfTest, AdmissionsAndVisitsReadTheirOwnLists) {
  bill("240190", "PA", 400);
  bill("240190B", "PA", 900);
  EXPECT_DOUBLE_EQ(Compute_PatientCDF("240190", "100253").HospBill, 400);
  EXPECT_DOUBLE_EQ(Compute_PatientCDF("240190B", "100253").HospBill, 900);
  // Apostrophes in both numbers must pass as plain text; nothing is stored under them, so the bill
  // is 0.
  EXPECT_DOUBLE_EQ(Compute_PatientCDF("D'240", "D'ANGELO").HospBill, 0);
}

}  // namespace
