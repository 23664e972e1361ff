// A slip whose amount holds half a cent (a free-rate exam's amount typed as 2.675 on the in-patient
// request) shows one figure everywhere: on the request screen, in the transactions list, on its
// printed request form, and in what the database gives back, on the file and on the server alike.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "charge_records/frmTransaction.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "inpatient_requests/frmRequest.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/charge_grid_keys.h"
#include "support/report_capture.h"

namespace {

enum Col { Dept = 1, Code = 2, Price = 5, Qty = 6, Amount = 7 };
constexpr int kListAmount = 8;  // the transactions list's Amount column

class HalfCentSlip : public testsupport::AppTest, public testsupport::ChargeGridKeys {
 protected:
  void TearDown() override {
    for (ui::Form* f : {static_cast<ui::Form*>(&ui::form<frmRequest>()), static_cast<ui::Form*>(&ui::form<frmTransaction>())})
      if (f->IsLoaded()) f->Unload();
    AppTest::TearDown();
  }
};

TEST_F(HalfCentSlip, ShowsTheSameFigureOnTheScreenTheListThePrintoutAndInTheDatabase) {
  frmRequest& screen = ui::form<frmRequest>();
  screen.PatIdNum = QStringLiteral("240101");
  screen.CashBasis = false;
  screen.PatientType = QStringLiteral("I");
  screen.NurseCommnunication = false;
  screen.Show();
  grid = screen.grdInput;
  // a free-rate exam: its price and amount are the user's
  at(1, Dept);
  enter("PA");
  enter("1015");
  at(1, Price);
  enter("1.07");
  at(1, Qty);
  enter("1");
  at(1, Amount);
  enter("2.675");
  ASSERT_EQ(cell(1, Amount), "2.675") << "the amount stands as typed";
  EXPECT_EQ(grid->DisplayText(1, Amount), "2.68");
  EXPECT_EQ(screen.txtGross->text(), "2.68");
  ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
  screen.cmdSave->click();
  ASSERT_FALSE(screen.IsLoaded());

  const QString slip = scalar("SELECT RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '240101' AND ItemID = '1015'").toString();
  ASSERT_FALSE(slip.isEmpty());
  const QString where = QStringLiteral(" FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = '%1'").arg(slip);
  EXPECT_EQ(db::Currency::fromVariant(scalar("SELECT SUM(Amount)" + where)).toString(4), "2.6750") << "saved as typed";
  EXPECT_EQ(scalar("SELECT CAST(CAST(SUM(Amount) AS decimal(12, 2)) AS varchar(20))" + where).toString(), "2.68");
  const QString hospNum = scalar("SELECT MIN(HospNum)" + where).toString();

  frmTransaction& list = ui::form<frmTransaction>();
  list.Show();
  list.txtTextSearch->setText(hospNum);
  QTest::keyClick(list.txtTextSearch, Qt::Key_Return);
  int row = 0;
  for (int r = 1; r < list.grdList->Rows(); ++r)
    if (list.grdList->TextMatrix(r, frmTransaction::kSlip) == slip) row = r;
  ASSERT_GT(row, 0) << "the slip is listed";
  EXPECT_EQ(list.grdList->TextMatrix(row, kListAmount), "2.68");

  QStringList printed;
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown, [&printed](frmReportViewer&) {
    for (int p = 0; p < gReport->document().PageCount(); ++p) printed << gReport->document().PageTexts(p);
  });
  list.grdList->setCurrentCell(row - 1, 2);
  QTest::keyClick(list.grdList, Qt::Key_Return);
  ASSERT_EQ(shown.title, "Request Form");
  // the line and the total, each with the one figure
  int shownAmounts = 0;
  for (const QString& line : printed)
    if (line.contains(QLatin1String("\t1015\t")) || line.startsWith(QLatin1String("Grand Total")))
      shownAmounts += int(line.split(QLatin1Char('\t')).count(QStringLiteral("2.68")));
  EXPECT_EQ(shownAmounts, 2) << printed.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
