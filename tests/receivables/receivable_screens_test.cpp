// The billed-patient search with its late-charge gate, and the receivable request screen driven
// by keyboard: its header, one look-up per committed code, the duplicate test, the amount and
// quantity rules, the lock of the priced columns and the company price.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>

#include "core/globals.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/db/quote.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "receivables/frmReceivableRequest.h"
#include "platform/ui/grid_binding.h"
#include "receivables/frmReceivableSearch.h"
#include "support/app_fixture.h"
#include "support/code_search_stand_in.h"
#include "support/form_stand_in.h"
#include "support/grid_scroll.h"
#include "support/test_database.h"

namespace {

// Column positions in the entry grid, which has 15 columns; just the ones these tests move to or
// read are named.
enum Col { Flag = 0, Dept = 1, Code = 2, Desc = 3, Type = 4, Price = 5, Qty = 6, Amount = 7, Location = 12, Base = 13 };

// Stands in for the request screen, so that what the search hands over can be read.
class RecordingRequest : public ui::Form {
 public:
  RecordingRequest() : Form(QStringLiteral("frmReceivableRequest")) {}
};

// What the next modal showing of the request screen was handed ("IdNumber/PType").
void expectRequestScreen(QStringList& opened) {
  // The handler runs while the form is being shown, after the caller has set both properties. It
  // has to unload the form to end the modal showing, and the list it writes to must still exist by
  // then.
  ui::script().expectModal("frmReceivableRequest", [&opened](ui::Form& f) {
    opened << f.property("IdNumber").toString() + QLatin1Char('/') + f.property("PType").toString();
    f.Unload();
  });
}

// The code search of the program, counting its searches by listing.
class CountingCodeSearch : public clsCodeSearch {
 public:
  std::map<int, int> calls;
  bool SearchListing(const QString& text, int listing) override {
    // Counted before the search itself, so a search that finds nothing counts as well.
    ++calls[listing];
    return clsCodeSearch::SearchListing(text, listing);
  }
};

// The drug master's item, counting its searches.
class CountingDrugItem : public clsDrugItem {
 public:
  // Takes over the connection of the drug object it replaces, so it searches the same database.
  explicit CountingDrugItem(db::ConnectionPtr conn) { conn_ = std::move(conn); }
  int calls = 0;
  bool SearchDrug(const QString& code, const QVariant& location, const QVariant& unused, const QVariant& idNum) override {
    ++calls;
    return clsDrugItem::SearchDrug(code, location, unused, idNum);
  }
};

// Swaps the global code search and drug item for counting ones that still do the real search, and
// puts the globals back afterwards. Tests read the counters through search and drugs, and the open
// screen through screen and grid.
class ReceivableTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Held in an optional so that TearDown can end the replacement at a chosen moment; search
    // points into it and is valid only until then.
    searchStandIn.emplace();
    search = searchStandIn->get();
    realDrug = gDrug->Drug;
    auto drug = std::make_shared<CountingDrugItem>(gDrug->connection());
    // A plain pointer for reading the counter. The shared pointer in gDrug owns the object, so
    // this one must not be used after TearDown puts the real item back.
    drugs = drug.get();
    gDrug->Drug = drug;
    savedSite = gClientName;
  }
  void TearDown() override {
    // A test may end with its screen still open, never have opened one, or have had it refused.
    // The screen goes first, while the counting objects it may use still exist.
    if (screen && screen->IsLoaded()) screen->Unload();
    searchStandIn.reset();
    gDrug->Drug = realDrug;
    gClientName = savedSite;
    gAllowUnrestrictedValidation = false;
    gAllowZeroOnHand = false;
    AppTest::TearDown();
  }

  // Opens the screen the way the search does, with number and type set as properties before it is
  // shown. It returns the form even when the form refused to load, so a test that expects a
  // refusal checks IsLoaded.
  frmReceivableRequest& open(const QString& idNum, const QString& type) {
    ui::Form& f = *ui::formByName(QStringLiteral("frmReceivableRequest"));
    f.setProperty("IdNumber", idNum);
    f.setProperty("PType", type);
    f.Show();
    screen = &ui::form<frmReceivableRequest>();
    grid = screen->grdInput;
    return *screen;
  }
  void at(int row, int col) {
    grid->setRow(row);
    grid->setCol(col);
  }
  // Return commits the cell, and an accepted entry can move the cursor on. Two calls in a row may
  // therefore fill neighbouring cells, as department and then code.
  void enter(const QString& text) {
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  // The department has to be committed before the code, because it decides where the code is
  // looked up; the quantity comes last, on a line that already has its price.
  void typeLine(int row, const QString& dept, const QString& code, const QString& quantity) {
    at(row, Dept);
    enter(dept);
    at(row, Code);
    enter(code);
    at(row, Qty);
    enter(quantity);
  }
  QString cell(int row, int col) const { return grid->TextMatrix(row, col); }
  QStringList line(int row) const { return {cell(row, Dept), cell(row, Code), cell(row, Price), cell(row, Qty), cell(row, Amount)}; }
  // A listing never searched has no entry in the map, and at() would throw for it, so it is
  // reported as 0.
  int searches(int listing) const { return search->calls.count(listing) ? search->calls.at(listing) : 0; }

  std::optional<testsupport::CodeSearchStandIn<CountingCodeSearch>> searchStandIn;
  // Keeps the original drug item alive while the counting one takes its place.
  std::shared_ptr<clsDrugItem> realDrug;
  CountingCodeSearch* search = nullptr;
  CountingDrugItem* drugs = nullptr;
  QString savedSite;
  frmReceivableRequest* screen = nullptr;
  ui::ChargeGrid* grid = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The billed-patient search and the gate

frmReceivableSearch& searchFor(const QString& text) {
  // Works on the one instance of the search window, so a second call replaces the text and the
  // list of the first. The window stays open and the caller unloads it.
  auto& f = ui::form<frmReceivableSearch>();
  f.Show();
  f.txtSearch->setText(text);
  QTest::keyClick(f.txtSearch, Qt::Key_Return);
  return f;
}

TEST_F(ReceivableTest, SearchListsBilledPatientsOnly) {
  frmReceivableSearch& f = searchFor("240110");
  EXPECT_EQ(f.grdTable->Cols(), 20);
  EXPECT_EQ(f.grdTable->TextMatrix(0, 2), "Adm. #");
  EXPECT_EQ(f.grdTable->TextMatrix(1, 2), "240110");
  EXPECT_TRUE(f.cmdSelect->isEnabled());

  // An admission not billed yet is not listed; the list then keeps one empty line.
  f.txtSearch->setText("240109");
  QTest::keyClick(f.txtSearch, Qt::Key_Return);
  // The header row plus one blank line. A row count alone cannot tell an empty list from a list of
  // one patient, hence the look at the number cell.
  EXPECT_EQ(f.grdTable->Rows(), 2);
  EXPECT_TRUE(f.grdTable->TextMatrix(1, 2).isEmpty());
  EXPECT_FALSE(f.cmdSelect->isEnabled());
  f.Unload();
}

// Billed admissions of patients named SANTOSO, more than a screenful: hospital numbers 77nnnn,
// admissions 99nnnn, the same admission day for all.
void addSantosoAdmissions(int count) {
  // the patients and admissions are the hospital's: only the owner adds them
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  // One transaction for the whole batch, so the patients and their admissions appear together.
  owner->BeginTrans();
  for (int i = 0; i < count; ++i) {
    // Padded to four digits, so i = 7 gives hospital number 770007 and admission 990007, and the
    // numbers keep one length up to 9999.
    const QString hospNum = QStringLiteral("77%1").arg(i, 4, 10, QLatin1Char('0'));
    owner->Execute(db::Sql(u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES (%1, 'SANTOSO', %2, 'A')",
                           hospNum, QStringLiteral("CHILD %1").arg(i)));
    owner->Execute(db::Sql(u"INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, BillingDate) VALUES (%1, %2, '2024-01-02 08:00:00.000', "
                           u"'2024-01-02 08:00:00.000')",
                           QStringLiteral("99%1").arg(i, 4, 10, QLatin1Char('0')), hospNum));
  }
  owner->CommitTrans();
}

// The window lives on as the one instance of its form: closed, it holds none of the rows listed,
// nor the cursor on those not shown yet.
TEST_F(ReceivableTest, AClosedSearchGivesItsRowsBack) {
  // Twenty rows beyond the first lot guarantee that something is still waiting to be fetched when
  // the window closes.
  addSantosoAdmissions(ui::kFirstRows + 20);
  frmReceivableSearch& f = searchFor("SANTOSO");
  ASSERT_EQ(f.grdTable->Rows() - 1, ui::kFirstRows);
  // This child object exists as long as rows are pending. It has to be seen here first, or its
  // absence after closing would prove nothing.
  ASSERT_NE(f.grdTable->findChild<QObject*>(QStringLiteral("kv_pending_rows")), nullptr);
  f.cmdClose->click();
  ASSERT_FALSE(f.IsLoaded());
  EXPECT_LE(f.grdTable->Rows(), 2);
  EXPECT_EQ(f.grdTable->TextMatrix(f.grdTable->Rows() - 1, 2), "");
  EXPECT_EQ(f.grdTable->findChild<QObject*>(QStringLiteral("kv_pending_rows")), nullptr);
}

// A surname many share: a screenful at once, every other billed admission as the list scrolls,
// each once and in name order.
TEST_F(ReceivableTest, ACommonSurnameListsTheRestAsTheListScrolls) {
  // More than twice the first lot, so that the scrolling has well over another screenful to bring
  // in.
  const int count = ui::kFirstRows * 2 + 30;
  addSantosoAdmissions(count);
  frmReceivableSearch& f = searchFor("SANTOSO");
  ASSERT_EQ(f.grdTable->Rows() - 1, ui::kFirstRows);
  testsupport::ScrollToTheEnd(*f.grdTable);
  ASSERT_EQ(f.grdTable->Rows() - 1, count);
  // first names CHILD 0, CHILD 1, CHILD 10, CHILD 100, ...: in the order of the text
  QStringList names, sorted;
  for (int r = 1; r < f.grdTable->Rows(); ++r) names << f.grdTable->TextMatrix(r, 4);
  sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Both sides are compared as text, where CHILD 10 comes before CHILD 2, so the expected order is
  // not that of the numbers.
  EXPECT_EQ(names, sorted);
  // Each patient has a first name of its own, so as many different names as rows means that no row
  // was listed twice where lots meet.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), count);
  f.Unload();
}

// By name: the patients in name order (a longer name after the shorter it begins with), the
// billed admissions and visits of patients of the same name together, newest first, and on the
// same day in the order of their numbers; never a stay not billed. By number: that stay alone.
TEST_F(ReceivableTest, SearchListsNamesInOrderNewestStayFirst) {
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  owner->BeginTrans();
  // Entered out of name order, so a list in order of entry would fail. 7102 and 7103 share a full
  // name, SANTOSAB begins with SANTOSA and must be found by it, and SANTOS is shorter and must not
  // be.
  const struct {
    const char *hospNum, *lastName, *firstName;
  } patients[] = {
      {"7101", "SANTOSA", "BEA"}, {"7102", "SANTOSA", "ANA"}, {"7103", "SANTOSA", "ANA"}, {"7104", "SANTOSAB", "ANA"}, {"7105", "SANTOS", "ZOE"},
  };
  for (const auto& p : patients)
    owner->Execute(db::Sql(u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES (%1, %2, %3, 'A')",
                           p.hospNum, p.lastName, p.firstName));
  // For SANTOSA, the two ANAs come first as one group: 9104 and 9202B, both of 1 April, in number
  // order, then 9103 of February and 9203B of January. BEA follows with 9201B of May and 9101 of
  // March, her June stay 9102 being unbilled, and SANTOSAB closes the list with 9204B.
  const struct {
    const char *idNum, *hospNum, *admitted;
    bool billed;
  } stays[] = {
      {"9101", "7101", "2024-03-01 08:00:00", true},  {"9201B", "7101", "2024-05-01 08:00:00", true},
      {"9102", "7101", "2024-06-01 08:00:00", false}, {"9103", "7102", "2024-02-01 08:00:00", true},
      {"9202B", "7102", "2024-04-01 08:00:00", true}, {"9104", "7103", "2024-04-01 08:00:00", true},
      {"9203B", "7103", "2024-01-01 08:00:00", true}, {"9204B", "7104", "2024-01-01 08:00:00", true},
      {"9105", "7105", "2024-01-01 08:00:00", true},
  };
  for (const auto& s : stays) {
    // The closing B sends the row to the visits' table, which is given no room; the list shows OPD
    // in its place.
    const bool visit = QByteArray(s.idNum).endsWith('B');
    const db::SqlText table = visit ? db::SqlText(u"PATIENT_DATA..tbOutPatient") : db::SqlText(u"PATIENT_DATA..tbPatient");
    const db::SqlText room = visit ? db::SqlText() : db::SqlText(u", RoomID");
    const db::SqlText roomValue = visit ? db::SqlText() : db::SqlText(u", '305'");
    // The SqlText arguments become part of the statement itself, while the others go in as values.
    // A stay that is not billed gets a null billing date.
    owner->Execute(db::Sql(u"INSERT INTO %1 (IdNum, HospNum, AdmDate, BillingDate%2) VALUES (%3, %4, %5, %6%7)", table, room, s.idNum,
                           s.hospNum, s.admitted, s.billed ? db::SqlValue(s.admitted) : db::SqlValue(db::Null), roomValue));
  }
  owner->CommitTrans();
  const struct {
    const char* text;
    QStringList listed;  // number|room of each line
  } cases[] = {
      {"SANTOSA", {"9104|305", "9202B|OPD", "9103|305", "9203B|OPD", "9201B|OPD", "9101|305", "9204B|OPD"}},
      {"santosab ", {"9204B|OPD"}},
      {"9202B", {"9202B|OPD"}},
      {"9104", {"9104|305"}},
      {"9102", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    frmReceivableSearch& f = searchFor(QString::fromUtf8(c.text));
    QStringList listed;
    // An empty result still leaves one blank line in the grid. It is passed over here, so finding
    // nobody gives an empty list.
    for (int r = 1; r < f.grdTable->Rows(); ++r)
      if (!f.grdTable->TextMatrix(r, 2).isEmpty()) listed << f.grdTable->TextMatrix(r, 2) + QLatin1Char('|') + f.grdTable->TextMatrix(r, 6);
    // Compared as one string each, so a failure prints both complete orders side by side.
    EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), c.listed.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(f.cmdSelect->isEnabled(), !c.listed.isEmpty());
  }
  ui::form<frmReceivableSearch>().Unload();
}

TEST_F(ReceivableTest, SearchTypedInLowerCaseAndWithAnApostropheLists) {
  const QString hospNum = scalar("SELECT HospNum FROM PATIENT_DATA..tbPatient WHERE IdNum = '240110'").toString();
  // Inside the SQL text the apostrophe is doubled, so the stored name is O'HARA.
  testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbMaster SET LastName = 'O''HARA' WHERE HospNum = %1").arg(db::Quote(hospNum)));
  auto& f = ui::form<frmReceivableSearch>();
  f.Show();
  f.txtSearch->setFocus();
  // Typed key by key instead of set as text, because the change to capitals is part of what is
  // tested.
  QTest::keyClicks(f.txtSearch, "o'ha");
  EXPECT_EQ(f.txtSearch->text(), "O'HA");
  QTest::keyClick(f.txtSearch, Qt::Key_Return);
  QStringList numbers;
  for (int r = 1; r < f.grdTable->Rows(); ++r) numbers << f.grdTable->TextMatrix(r, 2);
  EXPECT_TRUE(numbers.contains("240110")) << numbers.join(',').toStdString();
  f.Unload();
}

TEST_F(ReceivableTest, LateChargeGate) {
  const QString closed = QStringLiteral("Patient`s account has already been closed.\r\n"
                                        "If you have charges to make, pls. notify the Credit/Collections for further instructions.");
  // Each case ends in either a message or a handover, and the null field marks the one that must
  // not happen. A null LateCharges lets the patient through like True; only False closes the
  // account.
  const struct {
    const char* name;
    const char* listed;  // the number as the list shows it
    const char* update;  // sets the account's flag
    const char* message;
    const char* handedOver;
  } cases[] = {
      {"admission, LateCharges True", "240110", "UPDATE PATIENT_DATA..tbPatient SET LateCharges = 1 WHERE IdNum = '240110'", nullptr,
       "240110/I"},
      {"admission, LateCharges False", "240110", "UPDATE PATIENT_DATA..tbPatient SET LateCharges = 0 WHERE IdNum = '240110'", "closed",
       nullptr},
      {"admission, LateCharges Null", "240110", "UPDATE PATIENT_DATA..tbPatient SET LateCharges = NULL WHERE IdNum = '240110'", nullptr,
       "240110/I"},
      {"visit read from the visits", "56008B", "UPDATE PATIENT_DATA..tbOutPatient SET LateCharges = 1 WHERE IdNum = '56008B'", nullptr,
       "56008B/O"},
      {"closed visit", "56008B", "UPDATE PATIENT_DATA..tbOutPatient SET LateCharges = 0 WHERE IdNum = '56008B'", "closed", nullptr},
      {"lower-case b: the visit's flag, handed on as I", "56008b",
       "UPDATE PATIENT_DATA..tbOutPatient SET LateCharges = 1 WHERE IdNum = '56008B'", nullptr, "56008b/I"},
      {"lower-case b of a closed visit", "56008b", "UPDATE PATIENT_DATA..tbOutPatient SET LateCharges = 0 WHERE IdNum = '56008B'",
       "closed", nullptr},
      {"no admission of that number", "299999", nullptr, "Patient not found.", nullptr},
      {"no visit of that number", "99999B", nullptr, "Patient not found.", nullptr},
  };
  testsupport::FormStandIn<RecordingRequest> request("frmReceivableRequest");
  auto& f = ui::form<frmReceivableSearch>();
  f.Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.update) testsupport::OwnerConnection(*gConn)->Execute(QLatin1String(c.update));
    // The list is filled by hand, without a search, so that numbers a search would not list, such
    // as 299999 or 56008b, can reach the gate. Three columns are enough, because the number is
    // read from column 2.
    f.grdTable->setDataSource({}, {});
    f.grdTable->setCols(3);
    f.grdTable->setTextMatrix(1, 2, QLatin1String(c.listed));
    QStringList opened;
    // Expectations have to be in place before Select_Patient, since both the message and the
    // request screen are modal and are answered while that call is still running.
    if (c.handedOver) expectRequestScreen(opened);
    if (c.message)
      ui::script().expectMsgBox(QLatin1String(c.message) == QLatin1String("closed") ? closed : QLatin1String(c.message), "Message", ui::vbOK,
                                ui::vbOKOnly | ui::vbInformation);
    f.Select_Patient(1);
    // For a refused patient this also proves that the request screen was not opened.
    EXPECT_EQ(opened, c.handedOver ? QStringList{QLatin1String(c.handedOver)} : QStringList());
    EXPECT_TRUE(f.IsLoaded()) << "the search stays open for the next patient";
  }
  f.Unload();
}

TEST_F(ReceivableTest, SelectWithNobodyListedDoesNothing) {
  testsupport::FormStandIn<RecordingRequest> request("frmReceivableRequest");
  auto& f = ui::form<frmReceivableSearch>();
  f.Show();
  // Select is enabled on a fresh window although nobody is listed, so the click itself has to cope
  // with an empty list.
  EXPECT_TRUE(f.cmdSelect->isEnabled()) << "before the first search";
  f.cmdSelect->click();
  searchFor("NOBODY BY THIS NAME");
  // Double-clicking is a second way to choose a patient, tried here on the blank line that a
  // search without result leaves.
  emit f.grdTable->cellDoubleClicked(1, 2);  // an unexpected showing would fail the test
  f.Unload();
}

// Keyboard only: Down from the search box into the list, a line chosen with the arrows, Tab on
// to Select, Space: the request screen opens for that line.
TEST_F(ReceivableTest, AListedPatientIsChosenWithTheKeyboardOnly) {
  testsupport::FormStandIn<RecordingRequest> request("frmReceivableRequest");
  frmReceivableSearch& f = searchFor("DELA");
  // The header and at least two patients, so that the arrow key has a second line to move to.
  ASSERT_GE(f.grdTable->Rows(), 3);
  // Widgets report focus only inside the active window; without this the hasFocus checks below
  // could fail for no fault of the form.
  QApplication::setActiveWindow(&f);
  f.txtSearch->setFocus();
  QTest::keyClick(f.txtSearch, Qt::Key_Down);
  ASSERT_TRUE(f.grdTable->hasFocus());
  QTest::keyClick(f.grdTable, Qt::Key_Down);
  const QString chosen = f.grdTable->TextMatrix(2, 2);
  // Each Tab goes to whichever widget has the focus at that moment. The limit of five makes a list
  // that holds on to Tab fail the test instead of looping for ever.
  for (int tabs = 0; tabs < 5 && !f.cmdSelect->hasFocus(); ++tabs) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(f.cmdSelect->hasFocus()) << "Tab never left the list for Select";
  QStringList opened;
  expectRequestScreen(opened);
  QTest::keyClick(f.cmdSelect, Qt::Key_Space);
  // The type handed over follows from the number: a closing B means a visit, O, and anything else
  // an admission, I.
  EXPECT_EQ(opened, QStringList{chosen + (chosen.endsWith('B') ? "/O" : "/I")});
  f.Unload();
}

// ---------------------------------------------------------------------------------------------
// The request screen

TEST_F(ReceivableTest, HeaderOfABilledAdmission) {
  frmReceivableRequest& f = open("240110", "I");
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.windowTitle(), "Receivable Entry");
  EXPECT_EQ(f.txtIdNum->text(), "240110");
  EXPECT_EQ(f.txtRoom->text(), "401");
  EXPECT_EQ(f.RoomClassID, "D");
  EXPECT_EQ(f.txtCompany->text(), "C0301 - PACIFIC RIM SHIPPING LTD.");
  EXPECT_EQ(f.AttendingDoctorID, "D0101");
  EXPECT_FALSE(f.txtLname->text().isEmpty());
  EXPECT_EQ(grid->Cols(), 15);
  EXPECT_EQ(grid->TextMatrix(0, Desc), "Examimantion Description");
  // With no line entered there is nothing to save; the button is enabled once lines with codes are
  // there.
  EXPECT_FALSE(f.cmdSave->isEnabled());
}

TEST_F(ReceivableTest, HeaderOfABilledVisit) {
  frmReceivableRequest& f = open("56008B", "O");
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.txtRoom->text(), "OPD");
  EXPECT_EQ(f.txtHospNum->text(), "100244");
  EXPECT_EQ(f.AttendingDoctorID, "D0102");
  EXPECT_TRUE(f.RoomClassID.isEmpty());
  EXPECT_FALSE(f.txtLname->text().isEmpty());
}

TEST_F(ReceivableTest, APatientTheHeaderCannotFindKeepsTheScreenClosed) {
  for (const auto& [number, type] : {std::pair{"299999", "I"}, {"99999B", "O"}, {"56008b", "I"}, {"240110", "i"}}) {
    SCOPED_TRACE(number);
    ui::script().expectMsgBox("Patient not found.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    EXPECT_FALSE(open(number, type).IsLoaded());
  }
}

TEST_F(ReceivableTest, AgeOfAnEmptyOrInvalidBirthDateIsEmpty) {
  EXPECT_EQ(frmReceivableRequest::ComputeAge(""), "");
  // With 31 in both places the date is invalid whether the day or the month is read first.
  EXPECT_EQ(frmReceivableRequest::ComputeAge("31/31/1990"), "");
  // Only checked for being filled, because the age itself depends on the day the test runs.
  EXPECT_FALSE(frmReceivableRequest::ComputeAge("03/15/1960").isEmpty());
}

TEST_F(ReceivableTest, OneLookUpPerCommittedCode) {
  open("240110", "I");
  // Every code is different and gets a line of its own, so the duplicate test never steps in
  // before a look-up.
  const struct {
    const char* dept;
    const char* code;
    int listing;  // the code-search listing asked, -1: the drug master
  } cases[] = {
      {"PA", "1001", clsCodeSearch::kExamListing},
      {"EQ", "EQ01", clsCodeSearch::kOtherRevenueListing},
      {"OX", "OX02", clsCodeSearch::kOtherRevenueListing},
      {"MD", "D0101", clsCodeSearch::kDoctorListing},
      {"PH", "10001", -1},
      {"CS", "20001", -1},
  };
  int row = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dept);
    at(row, Dept);
    enter(c.dept);
    // Cleared after the department is committed, so that only what the code sets off is counted.
    search->calls.clear();
    drugs->calls = 0;
    at(row, Code);
    enter(c.code);
    const int total = searches(clsCodeSearch::kExamListing) + searches(clsCodeSearch::kOtherRevenueListing) +
                      searches(clsCodeSearch::kDoctorListing);
    // The sum covers all three listings and the drug master, so an extra look-up in the wrong
    // place fails even when the right one was also asked.
    EXPECT_EQ(total + drugs->calls, 1);
    if (c.listing < 0)
      EXPECT_EQ(drugs->calls, 1);
    else
      EXPECT_EQ(searches(c.listing), 1);
    EXPECT_EQ(cell(row, Code), c.code) << "looked up with the typed code";
    ++row;
  }
  EXPECT_TRUE(screen->cmdSave->isEnabled());
}

TEST_F(ReceivableTest, ADuplicateIsClearedWithoutALookUpAndAnEarlierLineCanChange) {
  open("240110", "I");
  // Two finished lines are needed, because the test changes a code on a line that has another
  // below it.
  typeLine(1, "PA", "1001", "1");
  typeLine(2, "PA", "1008", "1");
  // The first line's code changed: no line counts itself as its duplicate.
  at(1, Code);
  enter("1002");
  EXPECT_EQ(cell(1, Code), "1002");
  EXPECT_EQ(cell(1, Desc), "VENOUS BLOOD GAS (VBG)");

  // The second line's code changed to the first's: refused, cleared, and nothing looked up.
  search->calls.clear();
  ui::script().expectMsgBox("You have already entered that item.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  at(2, Code);
  enter("1002");
  EXPECT_TRUE(cell(2, Code).isEmpty());
  // Empty for every listing, which shows that the duplicate is refused before any search starts.
  EXPECT_TRUE(search->calls.empty());
  EXPECT_EQ(grid->Col(), Code);
}

TEST_F(ReceivableTest, RestrictedExamIsRefusedForEveryPatient) {
  // Keeps the restriction in force; with the flag on, the refusal expected below could be skipped.
  gAllowUnrestrictedValidation = false;
  for (const auto& [number, type] : {std::pair{"240110", "I"}, {"56008B", "O"}}) {
    SCOPED_TRACE(number);
    open(number, type);
    at(1, Dept);
    enter("PA");
    ui::script().expectMsgBox(
        "Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to Cash Assessment entry.", "Message", ui::vbOK);
    at(1, Code);
    enter("1004");
    EXPECT_TRUE(cell(1, Desc) != "SPIROMETRY (PULMONARY FUNCTION TEST)");
    EXPECT_TRUE(cell(1, Price).isEmpty());
    // Closed between the two patients, so that the second is opened on a newly loaded screen.
    screen->Unload();
  }
}

TEST_F(ReceivableTest, PriceAndAmountOpenOnlyOnTheLineThatOpensThem) {
  open("240110", "I");
  at(1, Dept);
  enter("MD");
  at(1, Code);
  enter("D0101");
  // The lock applies to the whole column, but it is set again as the cursor moves, according to
  // the line it is on. That is why each check first goes to the cell.
  at(1, Price);
  EXPECT_FALSE(grid->ColLocked(Price)) << "a doctor's fee is typed as the price";
  typeLine(2, "PH", "10001", "1");
  at(2, Price);
  EXPECT_TRUE(grid->ColLocked(Price)) << "a medicine's price is the drug master's";
  EXPECT_TRUE(grid->ColLocked(Amount));
  typeLine(3, "PA", "1015", "1");  // a free-rate exam
  at(3, Price);
  EXPECT_FALSE(grid->ColLocked(Price));
  at(2, Qty);
  EXPECT_TRUE(grid->ColLocked(Price));
}

// The total follows a line as soon as its code has priced it, before any quantity is typed.
TEST_F(ReceivableTest, ALinePricedByItsCodeCountsInTheTotalAtOnce) {
  frmReceivableRequest& f = open("240110", "I");
  at(1, Dept);
  enter("PA");
  // Typed without moving the cursor: the accepted department has already taken it to the code
  // column.
  enter("1001");
  ASSERT_EQ(cell(1, Amount), "1740.00");
  EXPECT_EQ(f.txtGross->text(), "1,740.00");
}

TEST_F(ReceivableTest, AmountBelowThePriceIsRaisedAndTheTotalFollows) {
  frmReceivableRequest& f = open("240110", "I");
  typeLine(1, "PA", "1015", "1");
  const QString price = cell(1, Price);
  ASSERT_FALSE(price.isEmpty());
  at(1, Amount);
  ui::script().expectMsgBox("You cannot enter amount lesser than the price.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  enter("1");
  // The amount typed is not merely refused: 1 is below the price for one piece, so the cell is
  // raised to that price.
  EXPECT_EQ(cell(1, Amount), price);
  // A refused department freezes nothing: the total follows the next amount.
  ui::script().expectMsgBox("Item does not exists.", ui::AppTitle(), ui::vbOK);
  at(2, Dept);
  enter("QQQQ");
  at(1, Amount);  // the refused line first sends the cursor back to its department
  at(1, Amount);
  enter("5000");
  EXPECT_EQ(f.txtGross->text(), "5,000.00");
}

TEST_F(ReceivableTest, QuantityAboveTheLargestIsRefused) {
  open("240110", "I");
  // A valid quantity comes first, so there is an earlier value and amount for the refused entry to
  // fall back on.
  typeLine(1, "PA", "1001", "2");
  const QString amount = cell(1, Amount);
  ui::script().expectMsgBox("The quantity cannot be more than 32767.", "Message", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
  at(1, Qty);
  enter("32768");
  EXPECT_EQ(cell(1, Qty), "2");
  EXPECT_EQ(cell(1, Amount), amount);
  at(1, Qty);
  // 32767 is the largest signed 16-bit number. It must still be accepted, which places the limit
  // between it and 32768.
  enter("32767");
  EXPECT_EQ(cell(1, Qty), "32767");
}

TEST_F(ReceivableTest, CompanyPriceWithAndWithoutItsRow) {
  const struct {
    const char* site;
    const char* code;
    const char* price;
  } cases[] = {
      {"ZELT", "10001", "42.35"},   // the company's price
      {"ZELT", "10002", nullptr},   // no company price: the selling price
      {"RAB", "10001", nullptr},    // another site: the selling price
      {"RAB", "10007", nullptr},    // none in stock: late charges are not limited by stock
  };
  gAllowZeroOnHand = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + c.code);
    // Set before the screen opens, so that both the opening and the pricing of the line see this
    // site; TearDown restores the former one.
    gClientName = QLatin1String(c.site);
    open("240110", "I");
    typeLine(1, "PH", c.code, "1");
    // The expected selling price is read from the drug master at the location the line itself
    // recorded, so the test holds no copy of a price that belongs to the data.
    ASSERT_TRUE(gDrug->Drug->SearchDrug(QLatin1String(c.code), cell(1, Location)));
    const QString selling = QString::number(gDrug->Drug->Invent.SellingPriceIn, 'f', 2);
    EXPECT_EQ(cell(1, Price), c.price ? QString::fromLatin1(c.price) : selling);
    // The base column holds the same figure in all four cases, whether the company's price or the
    // selling price was taken.
    EXPECT_EQ(cell(1, Base), cell(1, Price));
    screen->Unload();
  }
}

TEST_F(ReceivableTest, DoctorPickedThroughTheButtonIsWrittenWithBlanks) {
  frmReceivableRequest& f = open("240110", "I");
  f.txtDoctor->setEnabled(true);
  f.txtDoctor->setText("D0102");
  gCodeSearch->SearchMode = true;  // as the last search anywhere left it: the exact code is taken
  f.cmdDoctor->click();
  const clsDoctorRecord& d = gCodeSearch->DoctorRecord;
  QStringList names;
  // Empty name parts are left out, so a doctor without a middle name is written with one blank
  // between the names, not two.
  for (const QString& n : {d.FirstName, d.MiddleName, d.LastName})
    if (!n.trimmed().isEmpty()) names << n.trimmed();
  EXPECT_EQ(f.txtDoctor->text(), "DR. " + names.join(' '));
  EXPECT_EQ(f.txtDoctorID->text(), "D0102");
}

TEST_F(ReceivableTest, VisitExamFollowsTheSwitchReadForEachLine) {
  open("56008B", "O");
  // Both switches are turned off in the hospital's row itself, since the screen reads that row and
  // not just the globals.
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE Clinical_area..tbHospitalInfo SET AllowHMOSocializedPricing = 0, IsAllowHMOPriceToAllPatients = 0");
  gIsAllowHMOPriceToAllPatients = false;
  typeLine(1, "PA", "1001", "1");
  EXPECT_EQ(cell(1, Price), "0.00") << "neither switch: nothing";
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE Clinical_area..tbHospitalInfo SET AllowHMOSocializedPricing = 1");
  typeLine(2, "PA", "1002", "1");
  EXPECT_EQ(cell(2, Price), "1000.00") << "the switch turned on since the last line: RateA";
  // Reading the row also brings the global up to date, with no need to open the screen again.
  EXPECT_TRUE(gAllowHMOSocializedPricing);
}

}  // namespace

namespace {

TEST_F(ReceivableTest, AnAcceptedDepartmentAfterARefusedOneMovesOn) {
  open("240110", "I");
  ui::script().expectMsgBox("Item does not exists.", ui::AppTitle(), ui::vbOK);
  at(1, Dept);
  enter("QQQQ");
  EXPECT_EQ(grid->Col(), Dept);
  // Typed with no move of the cursor, since the refusal left it on the department cell; the new
  // text replaces the refused one.
  enter("PA");
  EXPECT_EQ(grid->Col(), Code);
  // The mark left by the refusal has to be gone once a valid department is in, or the line would
  // go on being treated as refused.
  EXPECT_FALSE(screen->invalidEntry());
}

}  // namespace
