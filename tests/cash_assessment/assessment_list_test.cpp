// The assessment list: the search of a period, the reprint from the stored lines and the revoke
// with its status cases.
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cash_assessment/frmListAssessment.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "platform/clock.h"
#include "platform/db/registry.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/report_capture.h"
#include "support/table_snapshot.h"

namespace {

using L = frmListAssessment;

// Drives the real list form through its widgets and checks the grid, the tables and the messages
// that follow. A test searches, selects a row by its assessment number, then clicks print or
// revoke, which act on the selected row. Message boxes and the report viewer are announced before
// the action that raises them.
class AssessmentList : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The form is looked up by its registered name first. If that fails, the null pointer stops
    // SetUp at the assertion, before Show, and the test body is skipped.
    list = ui::formByName(QStringLiteral("frmListAssessment")) ? &ui::form<frmListAssessment>() : nullptr;
    ASSERT_NE(list, nullptr);
    list->Show();
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, hence the null check. A successful revoke has already
    // closed the form, hence the loaded check.
    if (list && list->IsLoaded()) list->Unload();
    AppTest::TearDown();
  }
  int rowOf(const QString& number) const {
    // Row 0 holds the headings, so the scan starts at 1. A number that isn't listed gives -1,
    // which is no valid row to select.
    for (int r = 1; r < list->mfgrdPatient->Rows(); ++r)
      if (list->mfgrdPatient->TextMatrix(r, L::kAssessNum) == number) return r;
    return -1;
  }
  // Return in the number box starts the search, with the box's text as the filter and the two date
  // boxes as the period. An empty box lists the period's assessments unfiltered.
  void search() { QTest::keyClick(list->txtAssesNo, Qt::Key_Return); }

  frmListAssessment* list = nullptr;
};

TEST_F(AssessmentList, TodaysSearchListsTheDemoAssessmentsWithTheirStatus) {
  // The box takes part of a patient's name as well: A0002 belongs to O'NEIL, so O'N finds it. Two
  // grid rows mean the headings and one match.
  QTest::keyClicks(list->txtAssesNo, "o'n");
  EXPECT_EQ(list->txtAssesNo->text(), "O'N") << "typed in capitals";
  search();
  ASSERT_EQ(list->mfgrdPatient->Rows(), 2) << "the apostrophe reaches the search quoted";
  EXPECT_EQ(list->mfgrdPatient->TextMatrix(1, L::kAssessNum), "A0002");
  EXPECT_EQ(list->mfgrdPatient->TextMatrix(1, L::kStatus), "UNPAID");
  EXPECT_EQ(list->mfgrdPatient->TextMatrix(1, L::kIdNum), "W1001");
  list->txtAssesNo->clear();
  search();
  EXPECT_EQ(list->mfgrdPatient->TextMatrix(rowOf("A0001"), L::kStatus), "PAID");
  // Both ends of the period move back ten days, to where the demo has no assessments. The search
  // then reports this and leaves just the heading row.
  list->dtSDate->setDate(list->dtSDate->date().addDays(-10));
  list->dtEDate->setDate(list->dtEDate->date().addDays(-10));
  ui::script().expectMsgBox("No Patient/s Found!", ui::AppTitle(), ui::vbOK);
  search();
  EXPECT_EQ(list->mfgrdPatient->Rows(), 1);
}

TEST_F(AssessmentList, WithoutADataRowTheButtonsDoNothing) {
  // No search has run, so the grid has no data row to act on. The audit log and the assessments
  // are compared before and after both clicks, to show that neither click writes.
  const testsupport::Snapshot before(*gConn, {"SELECT * FROM Clinical_Area..tbUserLogs", "SELECT * FROM BILLING..tbCashAssessment"});
  list->cmdPrint->click();
  list->cmdRevoke->click();
  EXPECT_TRUE(list->IsLoaded());
  EXPECT_EQ(testsupport::Snapshot(*gConn, {"SELECT * FROM Clinical_Area..tbUserLogs", "SELECT * FROM BILLING..tbCashAssessment"})
                .DifferencesFrom(before),
            QStringList());
}

TEST_F(AssessmentList, TheReprintShowsTheAssessmentsOwnStoredLines) {
  // A line left over under this same workstation's ID. The reprint has to clear it before filling
  // the slip, or PA9999 would turn up in the line list compared below.
  gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoChargeSlip (Workstation, Code, Description) "
                 "VALUES (Clinical_Area.dbo.fn_WorkstationID(), 'PA9999', 'ANOTHER PATIENT')");
  search();
  list->mfgrdPatient->setRow(rowOf("A0003"));
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  list->cmdPrint->click();
  EXPECT_EQ(shown.title, "Assessment Slip");
  // Fatal, because the at() calls below read up to index 6 and need at least seven parameters.
  ASSERT_GE(shown.params.size(), 7);
  EXPECT_EQ(shown.params.at(3), "A0003");
  EXPECT_EQ(shown.params.at(4), "240111");
  EXPECT_EQ(shown.params.at(6), "REPRINT COPY");
  // Joins the slip's lines in LineID order into one string, so a missing, extra or misplaced line
  // fails the same comparison. Each code is the department followed by the item: PA and 1004 give
  // PA1004.
  EXPECT_EQ(scalar("SELECT STRING_AGG(Code + ':' + Description + ':' + CAST(CAST(RoutinePrice AS int) AS varchar(12)), ';') "
                       "WITHIN GROUP (ORDER BY LineID) FROM CLINICAL_AREA..tbPulmoChargeSlip")
                .toString(),
            "PA1004:SPIROMETRY:1800;PA1008:NEBULIZATION:150");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'REPRINT ASSESSMENT A0003'").toInt(), 1);
}

TEST_F(AssessmentList, AWalkInsReprintNamesTheWalkIn) {
  search();
  list->mfgrdPatient->setRow(rowOf("A0002"));
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  list->cmdPrint->click();
  // The text is split into lines and one of them must equal this string whole, so the spacing
  // between the fields counts too.
  EXPECT_TRUE(shown.text.split(QLatin1Char('\n')).contains("Patient: O'NEIL, MARGARET SANTOS     Adm./Visit No.: W1001     Room: WALK-IN"))
      << shown.text.toStdString();
}

// The status column decides: any "OR" inside counts as paid; only an exact "REVOKED" is revoked.
struct StatusCase {
  const char *status, *message;
  bool revokes;
};
// Inherits the list fixture along with the parameter, so each status runs as its own test with a
// freshly shown list.
class RevokeStatus : public AssessmentList, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RevokeStatus, DecidesTheRevoke) {
  search();
  const int row = rowOf("A0002");
  list->mfgrdPatient->setRow(row);
  // Overwrites the status in the grid alone; the stored A0002 stays unpaid. What the button does
  // therefore follows from the column's text and not from the table.
  list->mfgrdPatient->setTextMatrix(row, L::kStatus, QString::fromLatin1(GetParam().status));
  ui::script().expectMsgBox(GetParam().message, "Message", ui::vbOK);
  list->cmdRevoke->click();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE RefNum = 'A0002' AND Revoked = 'Y'").toInt(),
            GetParam().revokes ? 1 : 0);
  // A completed revoke closes the list, while a refused one leaves it open on the same rows.
  EXPECT_EQ(list->IsLoaded(), !GetParam().revokes);
}
// UNPAID contains PAID and must still be revoked, so a plain search for "PAID" inside the text
// would be wrong. Lower-case "revoked" isn't the exact word, so the revoke goes ahead and sets the
// flag.
INSTANTIATE_TEST_SUITE_P(Statuses, RevokeStatus,
                         ::testing::Values(StatusCase{"PAID", "Entry is already Paid.", false},
                                           StatusCase{"OR-50211", "Entry is already Paid.", false},
                                           StatusCase{"REVOKED", "Entry is already Revoked.", false},
                                           StatusCase{"UNPAID", "Data is Successfully Revoked.", true},
                                           StatusCase{"revoked", "Data is Successfully Revoked.", true}));

// The list was read while the assessment was unpaid; the cashier's receipt came before the revoke.
// An assessment any line of which is paid is paid: nothing of it is revoked, and the user is told
// so, not that it was revoked.
struct PaidMeanwhile {
  const char* what;
  const char* assessment;
  const char* paid;  // the lines the receipt OR-9 pays (a condition), "" none
  const char* told;  // the message's beginning
};

TEST_F(AssessmentList, AnAssessmentPaidAfterTheListWasReadIsNotRevoked) {
  // The unpaid case has to stay last. It really revokes A0002 and nothing in the loop undoes that,
  // so a later case on A0002 would fail the UNPAID check.
  const PaidMeanwhile cases[] = {
      {"paid whole", "A0002", "RefNum = 'A0002'",
       "Data Not Successfully Revoked! Assessment A0002 is paid (official receipt OR-9): it is not revoked."},
      {"one line of two paid", "A0003", "RefNum = 'A0003' AND ItemID = '1008'",
       "Data Not Successfully Revoked! Assessment A0003 is paid (official receipt OR-9): it is not revoked."},
      {"still unpaid", "A0002", "", "Data is Successfully Revoked."},
  };
  // A0003's lines are paid in the demo: they start unpaid here
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE BILLING..tbCashAssessment SET ORNumber = NULL WHERE RefNum = 'A0003'");
  for (const PaidMeanwhile& c : cases) {
    SCOPED_TRACE(c.what);
    const QString number = QString::fromLatin1(c.assessment);
    // A case may leave the list closed, as a successful revoke does, so it is shown again when
    // needed.
    if (!list->IsLoaded()) list->Show();
    search();
    const int row = rowOf(number);
    ASSERT_GT(row, 0);
    // Confirms that the grid was read before the payment. The receipt is entered after this, so
    // the grid goes on saying UNPAID while the table says paid.
    ASSERT_EQ(list->mfgrdPatient->TextMatrix(row, L::kStatus), "UNPAID");
    list->mfgrdPatient->setRow(row);
    if (*c.paid)
      testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE BILLING..tbCashAssessment SET ORNumber = 'OR-9' WHERE ") +
                                                    QString::fromLatin1(c.paid));
    // Taken after the receipt is entered, so that the payment itself doesn't count as a change
    // made by the revoke.
    const testsupport::Snapshot before(*gConn, {"SELECT * FROM BILLING..tbCashAssessment", "SELECT * FROM Clinical_Area..tbUserLogs"});
    ui::script().expectMsgBoxPrefix(QString::fromLatin1(c.told), "Message", ui::vbOK);
    list->cmdRevoke->click();
    const QStringList changed =
        testsupport::Snapshot(*gConn, {"SELECT * FROM BILLING..tbCashAssessment", "SELECT * FROM Clinical_Area..tbUserLogs"}).DifferencesFrom(before);
    if (*c.paid) {
      EXPECT_EQ(changed, QStringList()) << "nothing revoked, no audit row";
    } else {
      EXPECT_FALSE(changed.isEmpty());
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE RefNum = 'A0002' AND Revoked = 'Y'").toInt(), 1);
    }
    // Takes the receipt back so that the next case starts unpaid: A0002 is paid in the first case
    // and used again in the third.
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE BILLING..tbCashAssessment SET ORNumber = NULL WHERE ORNumber = 'OR-9'");
  }
}

TEST_F(AssessmentList, ARevokedAssessmentShowsRevokedAtTheNextSearchAndAFailedRevokeLeavesNothing) {
  {
    // Makes the audit write throw for as long as this object lives. The block ends its life before
    // the second half of the test, where the same revoke must succeed.
    db::ProcedureOverride failing("Clinical_Area", "spSaveUserLogs",
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError(QStringLiteral("disk full")); });
    search();
    list->mfgrdPatient->setRow(rowOf("A0002"));
    ui::script().expectMsgBoxPrefix("Data Not Successfully Revoked! ", "Message", ui::vbOK);
    list->cmdRevoke->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE Revoked = 'Y'").toInt(), 0) << "with its audit row, or not at all";
  }
  // The double-click asks before it revokes, so two boxes are scripted in the order they appear.
  // The button above goes straight to the result message.
  ui::script().expectMsgBox("Are you sure to cancel the selected request?", "Message", ui::vbYes);
  ui::script().expectMsgBox("Data is Successfully Revoked.", "Message", ui::vbOK);
  list->mfgrdPatient_DblClick();
  EXPECT_FALSE(list->IsLoaded());
  list->Show();
  search();
  // The list was closed and shown again, so this status comes from a new search of the table and
  // not from the old grid.
  EXPECT_EQ(list->mfgrdPatient->TextMatrix(rowOf("A0002"), L::kStatus), "REVOKED");
  ui::script().expectMsgBox("Are you sure to cancel the selected request?", "Message", ui::vbNo);
  list->mfgrdPatient_DblClick();
  EXPECT_FALSE(list->IsLoaded()) << "No closes the list";
}

}  // namespace
