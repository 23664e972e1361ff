// The two ledgers: the patient ledger's statement of account for an in-patient, and the
// departmental ledger built per user and shown in a modeless report window with its parameters
// given by name.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "charge_records/charge_records_fixture.h"
#include "charge_records/frmLedger.h"
#include "charge_records/frmPatientLedger.h"
#include "core/frmViewReport.h"
#include "core/report_runner.h"
#include "components/current_user.h"
#include "components/sivrane.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"

namespace {

// Drives the ledger forms with keys and clicks, then reads the parameters and lines of the report
// that comes out. The in-patient tests look at the global gReport. The LedgerTest cases put a
// scripted listing in the global gExamSearch, so a look-up in frmLedger answers a known patient,
// and then search the application's top-level widgets for the modeless viewer. Expected line
// counts and balances are computed from the billing table while the test runs. The listing must be
// in place before a form looks anyone up, and TearDown puts the earlier one back.
class PatientLedgerTest : public crtest::ChargeRecordsTest {};

TEST_F(PatientLedgerTest, InPatientLedgerGetsTheTrimmedAdmissionTwice) {
  auto& f = ui::form<frmPatientLedger>();
  f.Load();
  testsupport::ShownReport shown;
  // The placeholder tells a viewer that never opened apart from a box that was found empty.
  QString boxWhileShown = QStringLiteral("<not shown>");
  // Registered before the key press, because the handler runs inside enter() while the viewer is
  // open. It has to read the box and gReport there, and it unloads the viewer itself.
  ui::script().expectModal(QStringLiteral("frmReportViewer"), [&](ui::Form& viewer) {
    boxWhileShown = f.txtRequestEntry->text();
    for (auto& field : gReport->ParameterFields()) shown.params << field.CurrentValue().toString();
    shown.title = viewer.windowTitle();
    viewer.Unload();
  });
  enter(f.txtRequestEntry, QStringLiteral(" 240101 "));
  EXPECT_EQ(boxWhileShown, "");  // emptied before the report opens
  EXPECT_EQ(shown.title, "In Patient Ledger");
  // The number was typed with a blank on each side, so both copies, first and last, must arrive
  // trimmed.
  EXPECT_EQ(shown.params, QStringList({"240101", gAddress, "PA", "240101"}));
  // The type stays open for the next patient; a number that names no admission does nothing.
  EXPECT_TRUE(f.cboPatientType->isEnabled());
  enter(f.txtRequestEntry, QStringLiteral("999999"));
}

TEST_F(PatientLedgerTest, StatementListsTheDepartmentsBillLinesOfTheStay) {
  // No viewer is involved here: the report is opened directly, with its four values in the order
  // the form passes them. The lines below dereference gReport, so a failed opening must end the
  // test.
  ASSERT_TRUE(modMain::Open_Report(modMain::ProgramPath("\\Reports\\soa_departmental.rpt"), "BILLING",
                                   {"231201", gAddress, "PA", "231201"}));
  QStringList details;
  for (int i = 0; i < gReport->document().DetailCount(); ++i) details << gReport->document().DetailTexts(i).join('|');
  // The exam lines of its two slips; the medicine of the first is another department's.
  EXPECT_EQ(details.size(), scalar("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE IdNum = '231201' AND RevenueID = 'PA'").toInt());
  // The fixed figure backs up the comparison above, which would also pass if the report and the
  // table were both empty.
  EXPECT_EQ(details.size(), 3) << details.join('\n').toStdString();
  for (const QString& d : details) EXPECT_TRUE(d.contains("C1008PA") || d.contains("C1010PA")) << d.toStdString();
  gReport.reset();
}

// A listing component that answers with one patient, or with nothing.
class ScriptedListing : public clsSivrane {
 public:
  // When false, the look-up returns before Inpatient or Outpatient is written, so a patient from
  // an earlier success stays there.
  bool found = true;
  QString lastText;
  int lastListing = 0;
  bool PatientListing(const QString& text, int listing, bool) override {
    // Noted before the check of found, so a test can also see what a failed look-up asked for.
    lastText = text;
    lastListing = listing;
    if (!found) return false;
    clsListedPatient p;
    // Both numbers must belong to stays with PA bill lines in the database, since the ledger test
    // below requires more than zero of them.
    p.IdNumber = listing == kInpatients ? QStringLiteral("240101") : QStringLiteral("56002B");
    p.HospitalNumber = QStringLiteral("100231");
    p.LastName = QStringLiteral("DELA CRUZ");
    // The middle name is left unset on purpose: the tests below expect the blank that then ends
    // the full name.
    p.FirstName = QStringLiteral("JUAN");
    p.HouseStreet = QStringLiteral("12 RIZAL ST");
    p.Barangay = QStringLiteral("SAN ROQUE");
    p.Town = QStringLiteral("MARIKINA");
    p.Province = QStringLiteral("METRO MANILA");
    p.AccountNum = QStringLiteral("C0101");
    p.Company = QStringLiteral("ACME CORP");
    p.AdmDate = QStringLiteral("05/01/2031");
    p.AdmTime = QStringLiteral("08:30AM");
    p.RoomID = QStringLiteral("305");
    (listing == kInpatients ? Inpatient : Outpatient) = p;
    return true;
  }
};

class LedgerTest : public crtest::ChargeRecordsTest {
 protected:
  void SetUp() override {
    // The base class goes first, so the pointer saved next is the one in place once the program
    // has started.
    ChargeRecordsTest::SetUp();
    saved_ = gExamSearch;
    listing_ = std::make_shared<ScriptedListing>();
    gExamSearch = listing_;
  }
  void TearDown() override {
    gExamSearch = saved_;
    // topLevelWidgets() returns a list of its own, so closing windows does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<frmViewReport*>(w)) v->close();
    // A closed viewer is destroyed by a deferred delete, and no event loop is running to carry it
    // out. Sending those events here removes the viewers before the base class tears down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ChargeRecordsTest::TearDown();
  }
  static frmViewReport* openViewer() {
    // Viewers that are closed but not yet destroyed are still top-level widgets; the visibility
    // test skips them.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<frmViewReport*>(w); v && v->isVisible()) return v;
    return nullptr;
  }

  std::shared_ptr<clsSivrane> saved_;
  std::shared_ptr<ScriptedListing> listing_;
};

TEST_F(LedgerTest, ViewIsOfferedOnlyAfterASuccessfulLookUp) {
  auto& f = ui::form<frmLedger>();
  f.Load();
  struct Step {
    int type;
    bool found;
    bool viewEnabled;
  };
  // One form goes through all the steps, so each starts from the state the last one left. In the
  // fourth the listing still holds the in-patient found in the first, yet View must go off because
  // the look-up failed.
  const Step steps[] = {{0, true, true}, {1, false, false}, {1, true, true}, {0, false, false}};
  EXPECT_FALSE(f.cmdView->isEnabled());
  for (const Step& s : steps) {
    // The trace packs both values into one number: 11 is type 1 found, 10 is type 1 not found.
    SCOPED_TRACE(s.type * 10 + s.found);
    f.cmbPatientCode->setCurrentIndex(s.type);
    listing_->found = s.found;
    enter(f.txtIdNum, QStringLiteral("dela"));
    EXPECT_EQ(listing_->lastListing, s.type == 0 ? 205 : 204);
    EXPECT_EQ(f.cmdView->isEnabled(), s.viewEnabled);
  }
}

TEST_F(LedgerTest, LedgerIsBuiltForTheUserAndShownModelessAsTheFormCloses) {
  struct Case {
    int type;
    const char* idNum;  // what the listing answers
    const char* kind;   // the ledger's first argument
    const char* room;
  };
  // The listing answers room 305 for both types, so the out-patient's "OP" cannot have come from
  // it.
  const Case cases[] = {{0, "240101", "I", "305"}, {1, "56002B", "O", "OP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto& f = ui::form<frmLedger>();
    f.Load();
    f.cmbPatientCode->setCurrentIndex(c.type);
    enter(f.txtIdNum, QStringLiteral("DELA"));
    ASSERT_TRUE(f.cmdView->isEnabled());
    EXPECT_EQ(f.txtIdNum->text(), c.idNum);
    EXPECT_EQ(f.PatientValue("PATIENT"), "DELA CRUZ, JUAN ");  // no middle name: the blank stays
    // Editing the box afterwards does not change the patient.
    f.txtIdNum->setText("999999");

    QStringList calls;
    // Records the arguments and then runs the original procedure, so the ledger rows the report
    // reads are still written.
    db::ProcedureOverride recording("Clinical_Area", "spPulmo_Ledger", [&](db::Connection& conn, const db::Args& a) {
      calls << QStringList({a.text(0), a.text(1), a.text(2), a.text(3)}).join('|');
      return recording.original()(conn, a);
    });
    f.cmdView->click();
    // Comparing the whole list also proves that one click builds the ledger exactly once.
    EXPECT_EQ(calls, QStringList({QString(c.kind) + "|" + c.idNum + "|PA|" + gCurrentUser->employeecode()}));
    EXPECT_FALSE(f.IsLoaded());
    // A QPointer turns null when its widget is destroyed, which is how the end of the loop checks
    // that closing the viewer also deletes it.
    QPointer<frmViewReport> viewer = openViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "PATIENT'S LEDGER");
    EXPECT_FALSE(viewer->CRViewer1->DisplayGroupTree());
    std::shared_ptr<reports::Report> report = viewer->CRViewer1->ReportSource();
    ASSERT_TRUE(report);
    QStringList params;
    for (auto& field : report->ParameterFields()) params << field.Name() + "=" + field.CurrentValue().toString();
    for (const QString& expected : {QString("TITLE=Patient's KVD Ledger"), "ROOM=" + QString(c.room), "ADMISSION=" + QString(c.idNum),
                                    "USERID=" + gCurrentUser->employeecode(), QString("HOSPITAL=") + gCompany, QString("TIN=")})
      EXPECT_TRUE(params.contains(expected)) << expected.toStdString() << " not in\n" << params.join('\n').toStdString();
    // The stay's bill lines of the department, as the ledger holds them for this user.
    const int bills =
        scalar(QStringLiteral("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE IdNum = '%1' AND RevenueID = 'PA'").arg(c.idNum)).toInt();
    // Without this, an empty report would match a stay without bills.
    EXPECT_GT(bills, 0);
    EXPECT_EQ(report->document().DetailCount(), bills);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
  }
}

// A long stay's ledger: every bill line of the department once, numbered in date order, each
// charge a debit and each refund a credit, the balance running exactly; built again it replaces
// the user's ledger. (More lines than the ledger writes in one statement.)
TEST_F(LedgerTest, ALongStaysLedgerRunsItsBalanceOverEveryLine) {
  gConn->BeginTrans();
  // The lines are an hour apart, so their date order is unambiguous. Every fifth is a refund: i =
  // 4, 9, ... 34 gives 7 of -50.10 against 30 charges of 123.4567, together 3353.0010. The four
  // decimals would expose a balance rounded to cents.
  for (int i = 0; i < 37; ++i)
    gConn->Execute(db::Sql(u"INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                           u"Description, Quantity, Amount) VALUES ('I', '240101', '100231', %1, %2, 'PA', '1001', 'LONG STAY', 1, %3)",
                           QDateTime(QDate(2030, 1, 1), QTime(8, 0)).addSecs(3600 * i), QStringLiteral("L%1").arg(i),
                           db::Currency::fromText(i % 5 == 4 ? QStringLiteral("-50.10") : QStringLiteral("123.4567"))));
  gConn->CommitTrans();
  const int lines = scalar("SELECT count(*) FROM BILLING..tbBillDailyBill WHERE IdNum = '240101' AND RevenueID = 'PA'").toInt();
  ASSERT_GE(lines, 37);
  // If the second build added to the first instead of replacing it, the record count would be
  // twice the number of lines.
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    gConn->Execute(QStringLiteral("Clinical_Area..spPulmo_Ledger 'I', '240101', 'PA', 'T1'"));
    db::Recordset bills = gConn->Execute(QStringLiteral(
        "SELECT Amount FROM BILLING..tbBillDailyBill WHERE IdNum = '240101' AND RevenueID = 'PA' ORDER BY TransDate"));
    db::Recordset ledger = gConn->Execute(QStringLiteral(
        "SELECT LineNum, IdNum, Debit, Credit, Balance FROM Clinical_Area..tbPulmoLedger WHERE UserID = 'T1' ORDER BY LineNum"));
    // The loop below stops at the shorter of the two record sets, so only this check notices
    // missing or surplus rows.
    EXPECT_EQ(ledger.RecordCount(), lines);
    db::Currency balance;
    for (int line = 1; !ledger.Eof() && !bills.Eof(); ++line, ledger.MoveNext(), bills.MoveNext()) {
      const db::Currency amount = db::Currency::fromVariant(bills["Amount"].Value());
      balance += amount;
      ASSERT_EQ(ledger["LineNum"].Value().toInt(), line);
      EXPECT_EQ(ledger["IdNum"].Text(), "240101");
      // A charge of 123.4567 gives debit 123.4567 and credit 0.0000; a refund of -50.10 gives
      // debit 0.0000 and credit 50.1000, never a negative figure.
      EXPECT_EQ(db::Currency::fromVariant(ledger["Debit"].Value()).toString(4), (amount < db::Currency() ? db::Currency() : amount).toString(4));
      EXPECT_EQ(db::Currency::fromVariant(ledger["Credit"].Value()).toString(4),
                (amount < db::Currency() ? db::Currency() - amount : db::Currency()).toString(4));
      EXPECT_EQ(db::Currency::fromVariant(ledger["Balance"].Value()).toString(4), balance.toString(4)) << "line " << line;
    }
  }
}

// Parameters are matched by name in any case; a report without some of them shows without those.
TEST_F(LedgerTest, NamedParametersInAnyCaseAndMissingOnesLeftUnset) {
  QTemporaryDir dir;
  QFile file(dir.filePath("KVDLedger.rpt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Names are in mixed case, Extra is one the form does not supply, and several that it does
  // supply are absent. The data statement itself needs userid.
  file.write("title \"{title}\"\nparameter Hospital\nparameter title\nparameter Patient\nparameter RoOm\nparameter Extra\n"
             "parameter userid\n"
             "data SELECT Description FROM Clinical_Area..tbPulmoLedger WHERE UserID = {userid} ORDER BY LineNum\n"
             "column Description \"Description\" width=30\n");
  // Closing flushes the text to disk before the form opens the report.
  file.close();
  const QByteArray savedDir = qgetenv("KAVDELL_REPORTS_DIR");
  qputenv("KAVDELL_REPORTS_DIR", QFile::encodeName(dir.path()));
  auto& f = ui::form<frmLedger>();
  f.Load();
  enter(f.txtIdNum, QStringLiteral("DELA"));
  f.cmdView->click();
  // Put back before the first assertion that could leave the test, so a failure does not pass the
  // temporary folder on to later tests.
  qputenv("KAVDELL_REPORTS_DIR", savedDir);
  frmViewReport* viewer = openViewer();
  ASSERT_TRUE(viewer);
  QStringList params;
  for (auto& field : viewer->CRViewer1->ReportSource()->ParameterFields())
    params << field.Name() + (field.HasCurrentValue() ? "=" + field.CurrentValue().toString() : QString(" unset"));
  // Fields keep the spelling and order of the definition, and the whole list is compared. Room 305
  // shows that the look-up ran as in-patient though no type was chosen.
  EXPECT_EQ(params, QStringList({"Hospital=" + gCompany, "title=Patient's KVD Ledger", "Patient=DELA CRUZ, JUAN ", "RoOm=305",
                                 "Extra unset", "userid=" + gCurrentUser->employeecode()}));
}

}  // namespace
