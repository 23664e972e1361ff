// The pharmacy and central-supply status lists: what they list, their icons, the revoke against
// what the log book holds at that moment, and the print of one patient's requests.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <tuple>

#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/case_table.h"
#include "support/report_capture.h"
#include "ward_requests/WardRequestStatus.h"

namespace {

using S = WardRequestStatus;

// Holds what differs between the two lists. Each test runs once per list and takes the expected
// texts from here, so a new list needs one more constant and an entry in both instantiations
// below.
struct List {
  const char* form;
  const char* kind;
  const char* caption;
  const char* title;
  const char* report;
  const char* viewerTitle;
};
// The test parameters are the addresses of these two constants, so they must live as long as the
// program.
const List kPharmacyList{"frmPHStatus", "PH", "Pharmacy Requests", "Pharmacy Request Status", "PharmacyRequestByPatient.RPT",
                         "Pharmacy Request"};
const List kSupplyList{"frmCSRStatus", "CS", "CSR Requests", "CSR Request Status", "CSRRequestByPatient.RPT", "CSR Request"};

// The overload below names Revoke before it is defined; a pointer to an incomplete type is enough
// there.
struct Revoke;
// One overload for each kind of parameter: a bare list pointer, or a tuple of list and revoke
// case. The fixture's list() picks between them at compile time.
const List& listOf(const List* l) { return *l; }
const List& listOf(const std::tuple<const List*, const Revoke*>& p) { return *std::get<0>(p); }

// A test's parameter names the list, alone or with more.
template <class Param>
class WardStatusFixture : public testsupport::AppTest, public ::testing::WithParamInterface<Param> {
 protected:
  // GetParam comes from a base that depends on Param, so it is found only through this->.
  const List& list() const { return listOf(this->GetParam()); }
  // The base SetUp must run first, because the inserts below go through gConn.
  void SetUp() override {
    AppTest::SetUp();
    // One request of the list's kind per status, for O'NEIL's admission 240109.
    struct Row {
      const char* requestNum;
      const char* status;  // nullptr: Null
      // nullptr is written as NULL, which the list is expected to show as 1 (WT-2).
      const char* quantity;
    };
    const Row rows[] = {{"WT-1", nullptr, "2"}, {"WT-2", "", nullptr}, {"WT-3", "C", "1"},
                        {"WT-4", "R", "1"},     {"WT-5", "1", "3"},    {"WT-6", "X", "1"}};
    // Each request is one minute later than the one before: WT-1 at 08:00, WT-6 at 08:05. The test
    // of the order relies on this, since its own rows share the 08:05 of WT-6.
    int minute = 0;
    for (const Row& r : rows) {
      // Quantity goes in without quotes so that it can be either a number or the keyword NULL. The
      // doubled apostrophes are SQL escapes; the stored text is O'NEIL'S NEBULE.
      gConn->Execute(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, "
                                    "Description, Quantity, Amount, RequestDate, Remarks, DepartmentID, RecordStatus) VALUES "
                                    "(%1, '100243', '240109', 'I', %2, '10002', 'O''NEIL''S NEBULE', %3, 50, %4, 'PATIENT''S OWN', 'PA', %5)")
                         .arg(db::Quote(r.requestNum), db::Quote(list().kind),
                              r.quantity ? QString::fromLatin1(r.quantity) : QStringLiteral("NULL"),
                              db::Quote(QStringLiteral("2026-12-01 08:%1:00.000").arg(minute++, 2, 10, QLatin1Char('0'))),
                              r.status ? db::Quote(r.status) : QStringLiteral("NULL")));
      // The same request with the same status in the second table, so that a revoke can be checked
      // in both.
      gConn->Execute(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, RevenueID, ItemID, RecordStatus) "
                                    "VALUES (%1, '100243', '240109', %2, '10002', %3)")
                         .arg(db::Quote(r.requestNum), db::Quote(list().kind), r.status ? db::Quote(r.status) : QStringLiteral("NULL")));
    }
  }

  // Must come before search, request and select, which all work through the form pointer set here.
  // The cast is unchecked: List::form has to name a WardRequestStatus.
  WardRequestStatus& open() {
    form = static_cast<WardRequestStatus*>(ui::formByName(QLatin1String(list().form)));
    form->Show();
    return *form;
  }
  void search(const QString& text) {
    form->txtSearch->setText(text);
    QTest::keyClick(form->txtSearch, Qt::Key_Return);
  }
  // Gives the first row with this number, or nullptr if none is listed. A request with several
  // lines has several rows, of which only the first is found.
  QTreeWidgetItem* request(const QString& requestNum) const {
    for (int i = 0; i < form->lvwListAssessment->topLevelItemCount(); ++i)
      if (form->lvwListAssessment->topLevelItem(i)->text(S::kRequestNum) == requestNum) return form->lvwListAssessment->topLevelItem(i);
    return nullptr;
  }
  // ASSERT_TRUE leaves only this helper, not the calling test, and compiles only in a function
  // that returns void.
  void select(const QString& requestNum) {
    QTreeWidgetItem* item = request(requestNum);
    ASSERT_TRUE(item) << requestNum.toStdString();
    form->lvwListAssessment->setCurrentItem(item);
  }
  // NULL comes back as "-", so it can be told from an empty status, which comes back as "". A
  // missing row is also expected to read as "" (LogBookRowGone). The table name goes into the SQL
  // as it is.
  QString status(const QString& table, const QString& requestNum) const {
    return scalar(QStringLiteral("SELECT isnull(RecordStatus, '-') FROM STATION..%1 WHERE RequestNum = %2").arg(table, db::Quote(requestNum)))
        .toString();
  }

  // Null until open() is called; SetUp does not open the form.
  WardRequestStatus* form = nullptr;
};
using WardStatusTest = WardStatusFixture<const List*>;

TEST_P(WardStatusTest, ListsThePatientsRequestsWithTheirIcons) {
  WardRequestStatus& f = open();
  EXPECT_EQ(f.windowTitle(), list().caption);
  EXPECT_EQ(f.Label2->text(), list().title);
  EXPECT_EQ(f.cmbSearch->currentText(), "Last Name");
  EXPECT_TRUE(request("WT-1")) << "the latest requests are listed at once";
  search("O'NEIL");
  ASSERT_EQ(f.lvwListAssessment->topLevelItemCount(), 6) << "an apostrophe searches unchanged";
  struct Expect {
    const char* requestNum;
    const char* icon;
    const char* quantity;
  };
  // NULL and empty both count as pending, C and R share the revoke icon, and 1 and X share the
  // paid icon.
  const Expect expected[] = {{"WT-1", "pending", "2"}, {"WT-2", "pending", "1"}, {"WT-3", "revoke", "1"},
                             {"WT-4", "revoke", "1"},  {"WT-5", "paid", "3"},    {"WT-6", "paid", "1"}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.requestNum);
    QTreeWidgetItem* item = request(e.requestNum);
    // Stops here when the row is missing, because the checks below dereference it.
    ASSERT_TRUE(item);
    // The icon's key is compared, since a QIcon cannot be compared with a name; the next check
    // makes sure an icon is really set.
    EXPECT_EQ(item->data(S::kName, S::kIconKeyRole).toString(), e.icon);
    EXPECT_FALSE(item->icon(S::kName).isNull());
    EXPECT_EQ(item->text(S::kQuantity), e.quantity);
    EXPECT_EQ(item->text(S::kName), "O'NEIL, PATRICK MURPHY");
    EXPECT_EQ(item->text(S::kItemDesc), "O'NEIL'S NEBULE");
    EXPECT_EQ(item->text(S::kRemarks), "PATIENT'S OWN");
    EXPECT_EQ(item->text(S::kIdNum), "240109");
  }
  EXPECT_TRUE(f.lvwListAssessment->isColumnHidden(S::kRefNum));
  EXPECT_TRUE(f.lvwListAssessment->isColumnHidden(S::kRecordStatus));
  EXPECT_TRUE(f.btnCancel->isEnabled());
  // The same box also finds the admission number, with the search choice left as it was.
  search("240109");
  EXPECT_EQ(f.lvwListAssessment->topLevelItemCount(), 6);
  // An empty result has to switch the revoke button off; the lower-case search after it has to
  // find rows and switch it on again.
  search("ZZZ");
  EXPECT_EQ(f.lvwListAssessment->topLevelItemCount(), 0);
  EXPECT_FALSE(f.btnCancel->isEnabled());
  search("o'neil");
  EXPECT_TRUE(f.btnCancel->isEnabled());
}

// A revoke answers by the status the log book holds when it is asked, whatever the list showed.
struct Revoke {
  const char* name;
  const char* requestNum;
  const char* meanwhile;  // run after the list was loaded ("" nothing)
  // Also decides whether the test expects a reloaded list: only the success text does.
  const char* message;
  // "" expects an empty reading, as when the row is gone.
  const char* logBookAfter;
  // "" leaves the communication file unchecked; "-" expects NULL.
  const char* communicationAfter;
};
// In ProcessedMeanwhile the list still shows WT-1 as pending while the log book already says X:
// the revoke is refused, and the communication file keeps its NULL, read as "-".
const Revoke kRevokes[] = {
    {"Pending", "WT-1", "", "Record Successfully Revoked", "R", "R"},
    {"EmptyStatus", "WT-2", "", "Record Successfully Revoked", "R", "R"},
    {"CancelledMayBeRevoked", "WT-3", "", "Record Successfully Revoked", "R", "R"},
    {"AlreadyRevoked", "WT-4", "", "Request was already revoked.", "R", "R"},
    {"Processed", "WT-5", "", "Cannot revoked processed or paid requests.", "1", "1"},
    {"Paid", "WT-6", "", "Cannot revoked processed or paid requests.", "X", "X"},
    {"ProcessedMeanwhile", "WT-1", "UPDATE STATION..tbNurseLogBook SET RecordStatus = 'X' WHERE RequestNum = 'WT-1'",
     "Cannot revoked processed or paid requests.", "X", "-"},
    {"RevokedMeanwhile", "WT-2", "UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' WHERE RequestNum = 'WT-2'",
     "Request was already revoked.", "R", ""},
    {"LogBookRowGone", "WT-1", "DELETE FROM STATION..tbNurseLogBook WHERE RequestNum = 'WT-1'", "Record Not Successfully Revoked", "",
     "-"},
    {"OnlyInTheLogBook", "WT-2", "DELETE FROM STATION..tbNurseCommunicationFile WHERE RequestNum = 'WT-2'", "Record Successfully Revoked",
     "R", ""},
};

// Each case on its own database (the fixture makes a new one for every test). What another
// workstation or program changed meanwhile is committed by the owner: the workstation role may
// not delete these rows.
class WardRevokeTest : public WardStatusFixture<std::tuple<const List*, const Revoke*>> {
 protected:
  const Revoke& revoke() const { return *std::get<1>(GetParam()); }
};

TEST_P(WardRevokeTest, RevokeCases) {
  const Revoke& r = revoke();
  WardRequestStatus& f = open();
  search("240109");
  // Runs between loading the list and the click, so the list shows the old state. That is why WT-1
  // can still be selected after its log book row is deleted.
  if (*r.meanwhile) testsupport::OwnerConnection(*gConn)->Execute(QString::fromLatin1(r.meanwhile));
  select(r.requestNum);
  // Registered before the click, because the box comes up while the click is being handled.
  ui::script().expectMsgBox(r.message, "Message", ui::vbOK, ui::vbInformation);
  f.btnCancel->click();
  EXPECT_EQ(status("tbNurseLogBook", r.requestNum), *r.logBookAfter ? r.logBookAfter : "");
  if (*r.communicationAfter) {
    EXPECT_EQ(status("tbNurseCommunicationFile", r.requestNum), r.communicationAfter);
  }
  if (QLatin1String(r.message) == QLatin1String("Record Successfully Revoked")) {
    // The row is looked up anew, as the reload may have replaced the items.
    ASSERT_TRUE(request(r.requestNum)) << "the list is loaded again";
    EXPECT_EQ(request(r.requestNum)->data(S::kName, S::kIconKeyRole).toString(), "revoke");
  }
  f.btnClose->click();
}

// Two lists times ten cases make 20 tests.
INSTANTIATE_TEST_SUITE_P(Lists, WardRevokeTest,
                         ::testing::Combine(::testing::Values(&kPharmacyList, &kSupplyList), testsupport::EachCase(kRevokes)),
                         testsupport::KindAndCaseName{});

TEST_P(WardStatusTest, WithoutASelectionRevokeAndPrintDoNothing) {
  WardRequestStatus& f = open();
  search("240109");
  // Qt keeps the current item and the selection apart, so both are cleared.
  f.lvwListAssessment->setCurrentItem(nullptr);
  f.lvwListAssessment->clearSelection();
  // Counted after the search, so that only the two clicks could change it.
  const int updates = scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt();
  f.btnCancel->click();  // no message box expected
  f.btnPrint->click();
  // WT-1 is pending, so a revoke that went through would have turned "-" into "R".
  EXPECT_EQ(status("tbNurseLogBook", "WT-1"), "-");
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt(), updates);
}

TEST_P(WardStatusTest, PrintShowsThePatientsRequests) {
  WardRequestStatus& f = open();
  search("240109");
  // One row is selected, but the report has to cover the whole patient: WT-1 and WT-6 are looked
  // for in its text below.
  select("WT-5");
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  f.btnPrint->click();
  EXPECT_EQ(shown.title, list().viewerTitle);
  EXPECT_EQ(shown.file.toUpper(), QString(list().report).toUpper());
  // Guards the indexing of the four parameters that follows.
  ASSERT_EQ(shown.params.size(), 4);
  EXPECT_EQ(shown.params[0], "240109");
  EXPECT_EQ(shown.params[1], gCompany);
  EXPECT_EQ(shown.params[2], gAddress);
  EXPECT_FALSE(shown.params[3].isEmpty());
  for (const char* expected : {"O'NEIL'S NEBULE", "WT-1", "WT-6", "PENDING", "REVOKED", "PROCESSED", "PATIENT'S OWN"})
    EXPECT_TRUE(shown.text.contains(QLatin1String(expected))) << expected << "\n" << shown.text.toStdString();
  // Both lists are expected to log this same action text.
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE Action = 'PRINT PHARMACY REQUEST 240109'").toInt(), 1);
}

// A name's requests come newest first; those of one moment by patient number, then by their own
// number, newest first, and a request's lines by item: the same whether the name has few patients
// (their own requests are gathered) or many (the department's requests are walked), and on both
// engines, whatever order the rows were written in.
TEST_P(WardStatusTest, ANamesRequestsComeNewestFirstThoseOfOneMomentByPatientAndNumber) {
  // the patient master is the hospital's: only the owner adds to it
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  // A second patient with the same last name, so that one search returns requests of two patients.
  owner->Execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName) VALUES ('100299', 'O''NEIL', 'MAUREEN')"));
  struct Line {
    const char* requestNum;
    const char* hospNum;
    const char* itemId;
  };
  // written out of the order they are listed in
  const Line lines[] = {{"WT-9", "100243", "10003"}, {"WT-7", "100243", "10002"}, {"WT-0", "100299", "10002"},
                        {"WT-9", "100243", "10001"}, {"WT-8", "100243", "10002"}};
  for (const Line& l : lines)
    gConn->Execute(db::Sql(u"INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                           u"Quantity, Amount, RequestDate, DepartmentID) VALUES (%1, %2, '240109', 'I', %3, %4, 'NEBULE', 1, 50, "
                           u"'2026-12-01 08:05:00.000', 'PA')",
                           l.requestNum, l.hospNum, list().kind, l.itemId));
  // Both passes use the same database; the second only adds patients.
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "many patients" : "few patients");
    if (many) {
      // The form searches through another connection, so the new patients must be committed before
      // the search.
      owner->BeginTrans();
      // Their name also begins with O'NEIL but they have no requests, so the expected list stays
      // the same.
      for (int i = 0; i < 3001; ++i)
        owner->Execute(db::Sql(u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName) VALUES (%1, 'O''NEILZ', 'X')",
                               QStringLiteral("Z%1").arg(i)));
      owner->CommitTrans();
    }
    WardRequestStatus& f = open();
    search("O'NEIL");
    QStringList listed;
    for (int i = 0; i < f.lvwListAssessment->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = f.lvwListAssessment->topLevelItem(i);
      // WT-9 has two lines, so its item code is added to show their order.
      listed << row->text(S::kRequestNum) + (row->text(S::kRequestNum) == QLatin1String("WT-9") ? QLatin1Char('/') + row->text(S::kCode) : QString());
    }
    // At 08:05 patient 100299 comes before 100243, hence WT-0 first. Then come WT-9 with item
    // 10001 before 10003, WT-8, WT-7 and WT-6, and after them the earlier minutes from WT-5 down
    // to WT-1.
    EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), "WT-0 WT-9/10001 WT-9/10003 WT-8 WT-7 WT-6 WT-5 WT-4 WT-3 WT-2 WT-1");
    f.btnClose->click();
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, WardStatusTest, ::testing::Values(&kPharmacyList, &kSupplyList),
                         [](const ::testing::TestParamInfo<const List*>& info) {
                           // Wrapped in std::string to compare the text, not the pointers. The
                           // names must be unique and alphanumeric for GoogleTest.
                           return std::string(info.param->kind) == "PH" ? std::string("Pharmacy") : std::string("Supply");
                         });

}  // namespace
