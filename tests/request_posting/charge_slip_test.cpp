// The charge slip printed after a save, from this workstation's rows of the work table; and the
// bill lines a later cancellation nets against.
#include "core/report_runner.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "platform/db/registry.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/form.h"
#include "request_posting/posting_fixture.h"
#include "support/test_database.h"

namespace {

using postingtest::line;

class ChargeSlipTest : public postingtest::PostingTest {
 protected:
  // Every text of the report the viewer shows, one line per sheet row.
  static QStringList reportTexts() {
    QStringList out;
    if (!gReport) return out;
    for (const reports::SheetRow& row : gReport->document().SheetRows()) {
      QStringList cells;
      for (const reports::SheetCell& c : row)
        if (c.value.isValid()) cells << c.value.toString();
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }

  posting::SlipPrint slipOf(const QString& number) const {
    posting::SlipPrint slip;
    slip.chargeSlipNum = number;
    slip.lastName = QStringLiteral("DELA CRUZ");
    slip.firstName = QStringLiteral("JUAN");
    slip.idNum = QStringLiteral("240101");
    slip.userId = QStringLiteral("1001");
    slip.userName = QStringLiteral("ADMINISTRATOR, SYSTEM");
    return slip;
  }
};

TEST_F(ChargeSlipTest, TheSlipShowsThePostedLinesOfThisWorkstationOnly) {
  // Another workstation is printing its own slip at the same time.
  db::ConnectionPtr other = openSecondConnection();
  hospital_db::SetWorkstationID(*other, "WARD-3");
  hospital_db::AddChargeSlipLine(*other, {"9999", "SOMEONE ELSE'S LINE", 1, 10, 10, "1003", ""});

  std::vector<posting::Line> lines = everyKind();
  lines[1].code = QStringLiteral("1001");
  const posting::Outcome out = save(request(), lines, "C1050PA");
  ASSERT_TRUE(out.saved);

  QStringList shown, details;
  QString caption;
  ui::script().expectModal("frmReportViewer", [&](ui::Form& viewer) {
    caption = viewer.windowTitle();
    shown = reportTexts();
    for (int i = 0; gReport && i < gReport->document().DetailCount(); ++i)
      details << gReport->document().DetailTexts(i).join(QLatin1Char('|'));
    viewer.Unload();
  });
  EXPECT_TRUE(posting::PrintChargeSlip(slipOf(out.chargeSlipNum), lines));
  EXPECT_EQ(caption, "Charge Slip Printing");

  // The lines in grid order, each with the revenue's description the save put in its place.
  EXPECT_EQ(details, QStringList({"10001|PHARMACY|2|77.00", "1001|PULMONARY / RESPIRATORY THERAPY|1|1,560.00",
                                  "D0101|PROFESSIONAL FEE|1|3,000.00", "OX02|OXYGEN|1|1,380.00", "20001|CENTRAL SUPPLY|1|185.00"}));
  const QString all = shown.join(QLatin1Char('\n'));
  for (const char* expected : {"ORIGINAL COPY", "C1050PA", "DELA CRUZ, JUAN SANTOS", "240101",
                               "ADMINISTRATOR, SYSTEM"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << " is not on the slip:\n" << all.toStdString();
  EXPECT_TRUE(shown.contains("Total|6202")) << all.toStdString();
  EXPECT_FALSE(all.contains("SOMEONE ELSE")) << all.toStdString();

  // The other workstation's slip is still there; this one's holds the five lines.
  EXPECT_EQ(rows("SELECT Workstation, Code FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Code = '9999'"), QStringList({"WARD-3|9999"}));
  EXPECT_EQ(count("SELECT count(*) FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID()"), 5);
  // The audit names every line printed.
  EXPECT_EQ(text("SELECT Remarks FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save / Print%'"),
            "Save / Print Charges for Patient: DELA CRUZ,JUAN ( C1050PA - 10001, 1001, D0101, OX02, 20001 ) ");

  // A second print on this workstation replaces its slip, never the other's.
  std::vector<posting::Line> one = {line(1, "PA", "1009", "NEBULIZATION", "1", "250")};
  ui::script().expectModal("frmReportViewer", [](ui::Form& viewer) { viewer.Unload(); });
  EXPECT_TRUE(posting::PrintChargeSlip(slipOf("C1051PA"), one));
  EXPECT_EQ(rows("SELECT Code FROM CLINICAL_AREA..tbPulmoChargeSlip ORDER BY LineID"), QStringList({"9999", "1009"}));
}

TEST_F(ChargeSlipTest, ACashBasisSlipHasNoNumberAndAFailedPrintIsTold) {
  std::vector<posting::Line> lines = {line(1, "PA", "1001", "O'NEIL'S ABG", "1", "1560"), line(2, "", "", "", "", "")};
  ui::script().expectModal("frmReportViewer", [](ui::Form& viewer) { viewer.Unload(); });
  EXPECT_TRUE(posting::PrintChargeSlip(slipOf(""), lines));
  EXPECT_EQ(text("SELECT Remarks FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'Save / Print%'"),
            "Save / Print Charges for Patient: DELA CRUZ,JUAN (  - 1001 ) ");
  EXPECT_EQ(text("SELECT Description FROM CLINICAL_AREA..tbPulmoChargeSlip"), "O'NEIL'S ABG");

  db::ProcedureOverride failing("CLINICAL_AREA", "sp_PulmoSaveChargeSlip2",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("work table locked"); });
  ui::script().expectMsgBox("Charge slip not printed! work table locked", "Message", ui::vbOK, ui::vbCritical);
  EXPECT_FALSE(posting::PrintChargeSlip(slipOf("C1050PA"), lines));
}

// A bill line stores what a cancellation nets against: the quantity with the amount's sign, and
// without a kind given, the kind and ledger group of its revenue code; with one given, the code's
// ledger group still, else the kind's.
TEST_F(ChargeSlipTest, BillLinesCarryTheSignAndTheLedgerOfTheirRevenue) {
  // a code whose ledger group is left blank
  testsupport::OwnerConnection(*gConn)->Execute(
      "INSERT INTO BUILD_FILE..tbCoRevenueCode (RevenueID, Revenue, WithItems, SearchInventory, paactive, DrCr, LGRP) "
      "VALUES ('QQ', 'NO LEDGER', 'N', 0, 'N', 'P', '  ')");
  struct Case {
    const char *revenue, *amount, *quantity, *kind;
    const char* expected;  // Quantity|Amount|DrCr|LGRP
  };
  const Case cases[] = {
      {"PA", "1560", "2", "D", "2|1560|D|H"},   {"PA", "-1560", "2", "C", "-2|-1560|C|H"},
      {"MD", "3000", "1", "", "1|3000|P|P"},    {"MD", "-3000", "1", "", "-1|-3000|P|P"},
      {"PA", "-250", "-1", "", "-1|-250|D|H"},  {"ZZ", "100", "1", "", "1|100|D|H"},
      {"MD", "3000", "1", "D", "1|3000|D|P"},   {"ZZ", "100", "1", "p", "1|100|P|P"},
      {"ZZ", "100", "1", "c", "1|100|C|H"},     {"QQ", "100", "1", "P", "1|100|P|P"},
      {"QQ", "100", "1", "D", "1|100|D|H"},     {"QQ", "100", "1", "", "1|100|P|P"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const QString ref = QStringLiteral("NET-%1").arg(++n);
    gConn->Execute(QStringLiteral("CLINICAL_AREA..sp_pulmoaddbill 'I', '240101', '05/06/2031 02:05:30 PM', %1, '1001', %2, %3, '1001', %4, '', %5, '305'")
                       .arg(db::Quote(ref), db::Quote(c.amount), db::Quote(c.revenue), db::Quote(c.quantity), db::Quote(c.kind)));
    EXPECT_EQ(rows("SELECT Quantity, Amount, DrCr, LGRP FROM BILLING..tbBillDailyBill WHERE RefNum = " + db::Quote(ref)),
              QStringList({QString::fromLatin1(c.expected)}));
  }
  EXPECT_EQ(gConn->Execute("SELECT TransDate FROM BILLING..tbBillDailyBill WHERE RefNum = 'NET-1'")["TransDate"].Value().toDateTime(),
            db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30)));
  ui::script().clear();
  EXPECT_THROW(gConn->Execute("CLINICAL_AREA..sp_pulmoaddbill 'I', '240101', 'yesterday', 'X', '1001', '1', 'PA', '1001', '1', '', 'D', ''"),
               db::DbError);
}

}  // namespace
