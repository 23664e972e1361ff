// The peak flow form: entry, print, reopening, and what it keeps of the interpretation list.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/frmResultPeak.h"
#include "results_fixture.h"

namespace {

using resultstest::kAbgRequest;

// Hands the same patient, admission and request to the form each time, so showRecord alone decides
// whether an opening starts a new result (false) or reads back the stored one (true). The base
// class unloads the form once drive returns, so a check of IsLoaded belongs inside drive.
class PeakFormTest : public resultstest::ResultsTest {
 protected:
  void openPeak(bool showRecord, std::function<void(frmResultPeak&)> drive) {
    open<frmResultPeak>("frmResultPeak", "100233", "240103", kAbgRequest, showRecord, drive);
  }
};

TEST_F(PeakFormTest, APrintedResultIsStoredInTheRequestsRowAndReopens) {
  QStringList header, values;
  // Both overrides note their arguments and then call the original procedure, so the row is really
  // written and the second opening below has something to read.
  db::ProcedureOverride h("Clinical_Area", "sp_pulmosaveresult", [&](db::Connection& c, const db::Args& a) {
    for (int i = 0; i < a.size(); ++i) header << a.text(i);
    return h.original()(c, a);
  });
  db::ProcedureOverride v("Clinical_area", "sp_PulmoSaveResultPeak", [&](db::Connection& c, const db::Args& a) {
    for (int i = 0; i < a.size(); ++i) values << a.text(i);
    return v.original()(c, a);
  });
  Viewed viewed;
  const int mark = logMark();
  openPeak(false, [&](frmResultPeak& f) {
    EXPECT_EQ(f.dtpResultDate->dateTime().date(), QDate::currentDate());
    // A day that also passes for a month shows the order of the date parts: 3 December at 14:05
    // must reach the procedure as 12/03/2026 02:05:00 PM.
    f.dtpResultDate->setDateTime(db::WallClock(QDate(2026, 12, 3), QTime(14, 5)));
    f.txtHeight->setText("5'6");
    f.txtTrials[0]->setText("300");
    f.txtTrials[1]->setText("310");
    f.txtTrials[2]->setText("32'0");
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
    // A chosen interpretation has nowhere to go and is not stored.
    ui::script().expectModal("frmListInterpretations", [](ui::Form& list) { list.Unload(); });
    f.cmdListInterpretations->click();
    // The script is filled before the click, in the order the form shows things: the save reports
    // first, then the viewer opens.
    ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK);
    expectViewer(viewed);
    f.cmdPrint->click();
    EXPECT_FALSE(f.IsLoaded());
  });
  // Asserted rather than expected, because header[10] on an shorter list would be out of range. A
  // repeated call would append to the same list and change the size.
  ASSERT_EQ(header.size(), 11);
  EXPECT_EQ(header[10], "");
  ASSERT_EQ(values.size(), 9);
  EXPECT_EQ(values[2], "12/03/2026 02:05:00 PM");
  EXPECT_EQ(values[5], "32'0");  // trials go as typed (set, not typed: no backquote rule)
  EXPECT_EQ(values[8], "5`6");
  EXPECT_EQ(viewed.caption, "Peak Expiratory Flow Rate (PEFR) Result");
  for (const char* expected : {"30038", "SANTOS, ROBERTO GARCIA", "310", "RAMIREZ, JOSE MERCADO"})
    EXPECT_TRUE(viewed.all.contains(QLatin1String(expected))) << expected;
  EXPECT_EQ(status(kAbgRequest), "W");
  EXPECT_EQ(logSince(mark), "Open Result Entry Form; Click Interpretation; Click Save and Print; ");

  openPeak(true, [&](frmResultPeak& f) {
    EXPECT_EQ(f.txtHeight->text(), "5`6");
    EXPECT_EQ(f.txtTrials[1]->text(), "310");
    EXPECT_EQ(f.dtpResultDate->dateTime(), db::WallClock(QDate(2026, 12, 3), QTime(14, 5)));
    EXPECT_EQ(f.txtPulmonologist->text(), "RAMIREZ, JOSE MERCADO");
    f.txtTrials[0]->setText("999");
    f.cmdCancel->click();  // closing asks nothing, even with an unsaved change
    EXPECT_FALSE(f.IsLoaded());
  });
}

TEST_F(PeakFormTest, AFailingPeakStatementLeavesNothing) {
  // The header procedure keeps its real body, so finding no result row afterwards means that
  // nothing of the save outlived the failure.
  db::ProcedureOverride failing("Clinical_area", "sp_PulmoSaveResultPeak",
                                [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
  openPeak(false, [&](frmResultPeak& f) {
    f.txtTrials[0]->setText("300");
    ui::script().expectMsgBoxPrefix("Data Not Successfully Saved!", "Message", ui::vbOK);
    f.cmdSave->click();
    EXPECT_TRUE(f.IsLoaded());
  });
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
  EXPECT_EQ(status(kAbgRequest), "X");
}

}  // namespace
