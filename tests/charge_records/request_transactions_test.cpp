// The request transactions and the charge-slip search: the rows' colours, pictures and marks for
// receipts and request slips, which row a print takes and what it marks printed.
#include <algorithm>

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QApplication>
#include <QTest>

#include "charge_records/frmChargeSlipSearch.h"
#include "charge_records/frmTransaction.h"
#include "charge_records/request_transaction_list.h"
#include "core/globals.h"
#include "components/current_user.h"
#include "main_window/frmMainMenu.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/grid_scroll.h"
#include "support/report_capture.h"
#include "support/test_database.h"

namespace {

const char* const kSelect = "Can't Print Request Form. Please Select Patient.";

// The department's slips of today.
struct SlipRow {
  const char* slip;
  const char* hospNum;
  const char* printed;  // nullptr: never marked
  bool receipt;         // a cash patient's receipt (BILLING) rather than a request slip
  bool cashColour;      // shown light red
  int picture;          // 2 processed, 1 not
};
const SlipRow kRows[] = {
    {"C1001R", "100231", nullptr, false, false, 1},
    {"or7001", "100231", "y", false, false, 1},   // "OR" only in capitals marks a receipt; "y" is not "Y"
    {"C1003R", "100245", "Y", false, false, 2},
    {"OR-9001", "W1002", "Y", true, true, 2},
    {"OR-9002", "W1002", nullptr, true, true, 1},
};

class RequestTransactions : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    clk::setServerNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoMaster");
    testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbCashAssessment");
    int n = 0;
    for (const SlipRow& r : kRows) {
      const QString when = db::Quote(db::StorageText(QDateTime(QDate::currentDate(), QTime(8, n))));
      const QString printed = r.printed ? db::Quote(QString::fromLatin1(r.printed)) : QStringLiteral("NULL");
      if (r.receipt)
        gConn->Execute(QStringLiteral("INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, Amount, "
                                      "HospNum, ORNumber, Printed) VALUES (%1, 'CRUZ, JOSE', %2, 'PA', '1003', 1, 350, %3, %4, %5)")
                           .arg(db::Quote(QStringLiteral("A%1").arg(n)), when, db::Quote(r.hospNum), db::Quote(r.slip), printed));
      else
        gConn->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, "
                                      "TransDate, RequestStatus, Printed) VALUES (%1, %2, '240101', '1003', 350, 'I', %3, %4, 'X', %5)")
                           .arg(db::Quote(QStringLiteral("R%1").arg(n)), db::Quote(r.hospNum), db::Quote(r.slip), when, printed));
      ++n;
    }
  }
  void TearDown() override {
    clk::resetClocks();
    AppTest::TearDown();
  }

  frmTransaction& open() {
    auto& f = ui::form<frmTransaction>();
    f.Show();
    return f;
  }
  // The grid row of a slip; 0 when it is not listed.
  static int rowOf(ui::FlexGrid& grid, int slipCol, const char* slip) {
    for (int r = 1; r < grid.Rows(); ++r)
      if (grid.TextMatrix(r, slipCol) == QLatin1String(slip)) return r;
    return 0;
  }
  static void choose(frmTransaction& f, int row) {
    f.grdList->setCurrentCell(row - 1, 2);
    QTest::keyClick(f.grdList, Qt::Key_Return);
  }
  QString printedOf(const SlipRow& r) {
    return scalar(r.receipt ? QStringLiteral("SELECT isnull(Printed, '') FROM BILLING..tbCashAssessment WHERE ORNumber = %1").arg(db::Quote(r.slip))
                            : QStringLiteral("SELECT isnull(Printed, '') FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1").arg(db::Quote(r.slip)))
        .toString();
  }
  // Three SANTOSO patients of 90 request slips each (two lines a slip) and one receipt: more than
  // a screenful.
  static constexpr int kPatients = 3, kSlipsEach = 90;
  void addSantosoSlips() {
    // the patient master is the hospital's: only the owner adds to it (before the save, which holds
    // the save lock the owner's statement would wait for)
    for (int p = 0; p < kPatients; ++p)
      testsupport::OwnerConnection(*gConn)->Execute(
          db::Sql(u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES (%1, 'SANTOSO', %2, 'A')",
                  QStringLiteral("8800%1").arg(p), QStringLiteral("CHILD %1").arg(p)));
    gConn->BeginTrans();
    for (int p = 0; p < kPatients; ++p) {
      const QString hospNum = QStringLiteral("8800%1").arg(p);
      for (int k = 0; k < kSlipsEach; ++k) {
        const QString slip = QStringLiteral("S%1-%2").arg(QString::number(p), QString::number(k).rightJustified(3, QLatin1Char('0')));
        // Two lines a slip, the earlier one last.
        for (int line : {1, 0})
          gConn->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, "
                                        "TransDate, RequestStatus, Printed) VALUES (%1, %2, '240101', '1003', 350, 'I', %3, %4, 'X', %5)")
                             .arg(db::Quote(slip + QString::number(line)), db::Quote(hospNum), db::Quote(slip),
                                  db::Quote(db::StorageText(QDateTime(QDate(2024, 1, 1).addDays(k), QTime(8 + line, 0)))),
                                  db::Quote(line == 1 && k % 2 ? QStringLiteral("Y") : QString())));
      }
    }
    gConn->Execute("INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, Amount, HospNum, ORNumber) "
                   "VALUES ('A9', 'SANTOSO, CHILD 1', '2024-02-01 08:00:00.000', 'PA', '1003', 1, 350, '88001', 'OR-7777')");
    gConn->CommitTrans();
  }
};

// The window opens with the search box ready for the name, each time: a key typed in the list
// would print.
TEST_F(RequestTransactions, TheNameIsTypedAtOnceOnEveryOpening) {
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    frmTransaction& f = open();
    // the window's own focus, which it has whether or not it is the active window yet
    ASSERT_EQ(f.focusWidget(), f.txtTextSearch);
    QTest::keyClicks(f.focusWidget(), "santoso");
    EXPECT_EQ(f.txtTextSearch->text(), "SANTOSO");
    QTest::keyClick(f.txtTextSearch, Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), f.grdList);
    f.Unload();
  }
}

TEST_F(RequestTransactions, EachRowShowsItsColourAndPicture) {
  auto& f = open();
  ASSERT_EQ(f.grdList->Rows(), 1 + int(std::size(kRows)));
  for (const SlipRow& r : kRows) {
    SCOPED_TRACE(r.slip);
    const int row = rowOf(*f.grdList, frmTransaction::kSlip, r.slip);
    ASSERT_GT(row, 0);
    EXPECT_EQ(f.grdList->TextMatrix(row, frmTransaction::kHospNum), r.hospNum);
    for (int c = 1; c < f.grdList->Cols(); ++c) {
      const QTableWidgetItem* cell = f.grdList->item(row - 1, c);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->background().color(), r.cashColour ? QColor(255, 192, 192) : QColor(128, 128, 255)) << c;
      if (!r.cashColour) {
        EXPECT_EQ(cell->foreground().color(), charge_records::SlipTextColour()) << c;
      }
    }
    EXPECT_EQ(f.grdList->item(row - 1, 0)->icon().cacheKey(), charge_records::PrintedPicture(r.picture).cacheKey());
  }
  f.Unload();
}

TEST_F(RequestTransactions, PrintTakesOnlyTheRowTheUserChoseAndMarksItsSlip) {
  auto& f = open();
  // Right after the search no row has been chosen.
  ui::script().expectMsgBox(kSelect, "Message", ui::vbOK, ui::vbInformation);
  f.Label2_Click();
  // Esc and letters on the list print nothing.
  f.grdList->setCurrentCell(0, 2);
  QTest::keyClick(f.grdList, Qt::Key_Escape);
  QTest::keyClick(f.grdList, Qt::Key_A);
  for (const SlipRow& r : kRows) EXPECT_EQ(printedOf(r), r.printed ? QString::fromLatin1(r.printed) : QString()) << r.slip;

  for (const SlipRow& r : kRows) {
    SCOPED_TRACE(r.slip);
    const int row = rowOf(*f.grdList, frmTransaction::kSlip, r.slip);
    testsupport::ShownReport shown;
    testsupport::expectReportViewer(shown);
    choose(f, row);
    EXPECT_EQ(shown.title, "Request Form");
    EXPECT_EQ(shown.params, (QStringList{"PA", QString::fromLatin1(r.hospNum), QString::fromLatin1(r.slip), gCurrentUser->employeename()}));
    EXPECT_EQ(printedOf(r), r.printed ? QString::fromLatin1(r.printed) : QStringLiteral("Y"));
  }
  // The pictures change at the next search.
  f.ShowList();
  EXPECT_EQ(f.grdList->item(rowOf(*f.grdList, frmTransaction::kSlip, "C1001R") - 1, 0)->icon().cacheKey(),
            charge_records::PrintedPicture(2).cacheKey());
  f.Unload();
}

TEST_F(RequestTransactions, AnEmptySearchKeepsTheRowsAndRefusesPrintUntilASearchFillsTheList) {
  auto& f = open();
  f.txtTextSearch->setText("NOBODY");
  ui::script().expectMsgBox("No Patient Found.", "Message", ui::vbOK, ui::vbInformation);
  QTest::keyClick(f.txtTextSearch, Qt::Key_Return);
  EXPECT_EQ(f.EmptySearch, "0");
  EXPECT_EQ(f.grdList->Rows(), 1 + int(std::size(kRows)));
  ui::script().expectMsgBox(kSelect, "Message", ui::vbOK, ui::vbInformation);
  choose(f, 1);

  f.txtTextSearch->setText("W1002");
  QTest::keyClick(f.txtTextSearch, Qt::Key_Return);
  EXPECT_EQ(f.EmptySearch, "");
  EXPECT_EQ(f.grdList->Rows(), 3);
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  choose(f, 1);
  EXPECT_EQ(shown.params.value(1), "W1002");
  f.Unload();
}

// A cash patient's exams charged as requests under the receipt's number are one slip with the
// receipt; printing marks the receipt, and the slip then shows processed.
TEST_F(RequestTransactions, AReceiptChargedAsRequestsIsOneSlipThatShowsItsMark) {
  gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, TransDate, "
                 "RequestStatus) SELECT 'RX', HospNum, IdNum, ItemID, Amount, 'O', ORNumber, TransDate, 'X' "
                 "FROM BILLING..tbCashAssessment WHERE ORNumber = 'OR-9002'");
  auto& f = open();
  ASSERT_EQ(f.grdList->Rows(), 1 + int(std::size(kRows)));
  const int row = rowOf(*f.grdList, frmTransaction::kSlip, "OR-9002");
  EXPECT_EQ(f.grdList->TextMatrix(row, 7), "1");  // items
  testsupport::ShownReport shown;
  testsupport::expectReportViewer(shown);
  choose(f, row);
  f.ShowList();
  EXPECT_EQ(f.grdList->item(rowOf(*f.grdList, frmTransaction::kSlip, "OR-9002") - 1, 0)->icon().cacheKey(),
            charge_records::PrintedPicture(2).cacheKey());
  f.Unload();
}

// Today's list names each slip's patient as a search by his number does, a patient without a row
// of his own too, and adds up a slip of many lines once.
TEST_F(RequestTransactions, TodaysSlipsNameTheirPatientsAsASearchByNumberDoes) {
  const QString noon = db::Quote(db::StorageText(QDateTime(QDate::currentDate(), QTime(9, 30))));
  for (const char* line : {"N1", "N2", "N3"})
    gConn->Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, "
                                  "TransDate, RequestStatus) VALUES ('%1', 'NOSUCH9', '240109', '1003', 350, 'O', 'C1009R', %2, 'X')")
                       .arg(QLatin1String(line), noon));
  db::Recordset today = gConn->Execute("Clinical_area..spPulmo_RequestTransaction 'PA', ''");
  int seen = 0;
  for (; !today.Eof(); today.MoveNext(), ++seen) {
    const QString hospNum = today.Fields(1).Value().toString(), slip = today.Fields(8).Value().toString();
    db::Recordset byNumber = gConn->Execute(QStringLiteral("Clinical_area..spPulmo_RequestTransaction 'PA', '%1'").arg(hospNum));
    bool found = false;
    for (; !byNumber.Eof() && !found; byNumber.MoveNext()) {
      if (byNumber.Fields(8).Value().toString() != slip) continue;
      found = true;
      EXPECT_EQ(today.Fields(3).Value().toString(), byNumber.Fields(3).Value().toString()) << slip.toStdString();
      EXPECT_EQ(today.Fields(6).Value().toString(), byNumber.Fields(6).Value().toString()) << slip.toStdString();
    }
    EXPECT_TRUE(found) << slip.toStdString();
    if (slip == QLatin1String("C1009R")) {
      EXPECT_EQ(today.Fields(6).Value().toInt(), 3);
    }
  }
  EXPECT_EQ(seen, 1 + int(std::size(kRows)));
}

// Today's list comes newest first, slips of the same moment by their key, each slip once at its
// earliest line of the day with only the day's lines counted (a cancelled line and yesterday's
// left out), the same on either engine.
TEST_F(RequestTransactions, TodaysSlipsComeNewestFirstEachOnceWithTheDaysLines) {
  const QDate today = QDate::currentDate();
  struct Line {
    const char* slip;
    const char* hospNum;
    QDateTime when;
    const char* status;
  };
  // in the order a department writes them
  const Line lines[] = {
      {"C2004R", "100245", QDateTime(today.addDays(-1), QTime(23, 0)), "X"},
      {"C2004R", "100245", QDateTime(today, QTime(7, 0)), "X"},
      {"C2003R", "100231", QDateTime(today, QTime(9, 0)), "R"},
      {"C2003R", "100231", QDateTime(today, QTime(9, 30)), "X"},
      {"C2001R", "100231", QDateTime(today, QTime(10, 0)), "X"},
      {"C2002R", "100245", QDateTime(today, QTime(10, 0)), "X"},
      {"C2003R", "100231", QDateTime(today, QTime(11, 0)), "W"},
      // a line written after another of its slip but dated before it (a clock set back)
      {"C2005R", "100245", QDateTime(today, QTime(12, 0)), "X"},
      {"C2005R", "100245", QDateTime(today, QTime(6, 0)), "X"},
  };
  int n = 0;
  for (const Line& l : lines)
    gConn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, "
                           u"TransDate, RequestStatus) VALUES (%1, %2, '240101', '1003', 350, 'I', %3, %4, %5)",
                           QStringLiteral("T%1").arg(n++), QString::fromLatin1(l.hospNum), QString::fromLatin1(l.slip), l.when,
                           QString::fromLatin1(l.status)));
  // another department's receipt of the day is not the department's
  gConn->Execute(db::Sql(u"INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, Amount, HospNum, "
                         u"ORNumber) VALUES ('A90', 'CRUZ, JOSE', %1, 'XR', '1003', 1, 350, 'W1002', 'OR-9900')",
                         QDateTime(today, QTime(10, 30))));
  struct Shown {
    QString slip;
    QTime at;
    int items;
    bool operator==(const Shown& o) const { return slip == o.slip && at == o.at && items == o.items; }
  };
  const std::vector<Shown> expected = {
      {"C2002R", QTime(10, 0), 1}, {"C2001R", QTime(10, 0), 1}, {"C2003R", QTime(9, 30), 2}, {"OR-9002", QTime(8, 4), 1},
      {"OR-9001", QTime(8, 3), 1}, {"C1003R", QTime(8, 2), 1},  {"or7001", QTime(8, 1), 1},  {"C1001R", QTime(8, 0), 1},
      {"C2004R", QTime(7, 0), 1}, {"C2005R", QTime(6, 0), 2},
  };
  std::vector<Shown> shown;
  for (db::Recordset rs = gConn->Execute("Clinical_area..spPulmo_RequestTransaction 'PA', ''"); !rs.Eof(); rs.MoveNext()) {
    const QDateTime at = rs.Fields(5).Value().toDateTime();
    EXPECT_EQ(at.date(), today) << rs.Fields(8).Value().toString().toStdString();
    shown.push_back({rs.Fields(8).Value().toString(), at.time(), rs.Fields(6).Value().toInt()});
  }
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i] == expected[i]) << i << ": " << shown[i].slip.toStdString() << " " << shown[i].at.toString().toStdString() << " "
                                         << shown[i].items;
  // the charge-slip search lists the same request slips in the same order
  QStringList slips, requestSlips;
  for (const Shown& s : expected)
    if (!s.slip.startsWith(QLatin1String("OR-"))) slips << s.slip;
  for (db::Recordset rs = gConn->Execute("Clinical_area..spPulmo_RequestTransaction_chargeslip 'PA', ''"); !rs.Eof(); rs.MoveNext())
    requestSlips << rs.Fields(7).Value().toString();
  EXPECT_EQ(requestSlips, slips);
}

// A surname many patients share: the first screenful at once, the rest as the list scrolls, each
// slip once with its lines added up, coloured and pictured as it comes; a receipt among them too.
TEST_F(RequestTransactions, ACommonSurnameShowsEverySlipOnceAsTheListScrolls) {
  addSantosoSlips();
  auto& f = open();
  f.txtTextSearch->setText("SANTOSO");
  f.ShowList();
  EXPECT_EQ(f.grdList->Rows() - 1, ui::kFirstRows);
  testsupport::ScrollToTheEnd(*f.grdList);
  ASSERT_EQ(f.grdList->Rows() - 1, kPatients * kSlipsEach + 1);
  // Patient by patient in hospital-number order, each one's slips in slip order, the receipts
  // after the request slips: the same order on either engine.
  QStringList order, sorted;
  for (int r = 1; r < f.grdList->Rows(); ++r)
    order << f.grdList->TextMatrix(r, frmTransaction::kHospNum) + QLatin1Char('|') + f.grdList->TextMatrix(r, frmTransaction::kSlip);
  EXPECT_EQ(order.last(), "88001|OR-7777");
  sorted = order.mid(0, order.size() - 1);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(order.mid(0, order.size() - 1), sorted);
  QSet<QString> slips;
  for (int r = 1; r < f.grdList->Rows(); ++r) {
    const QString slip = f.grdList->TextMatrix(r, frmTransaction::kSlip);
    SCOPED_TRACE(slip.toStdString());
    EXPECT_FALSE(slips.contains(slip));
    slips << slip;
    const bool receipt = slip == QLatin1String("OR-7777");
    EXPECT_EQ(f.grdList->TextMatrix(r, 7), receipt ? "1" : "2");  // items
    EXPECT_EQ(f.grdList->item(r - 1, 4)->background().color(), receipt ? QColor(255, 192, 192) : QColor(128, 128, 255));
    const bool printed = !receipt && slip.mid(slip.indexOf('-') + 1).toInt() % 2 == 1;
    EXPECT_EQ(f.grdList->item(r - 1, 0)->icon().cacheKey(), charge_records::PrintedPicture(printed ? 2 : 1).cacheKey());
    if (!receipt) {
      // the slip's date is that of its first line
      const int k = slip.mid(slip.indexOf('-') + 1).toInt();
      EXPECT_EQ(f.grdList->TextMatrix(r, 6), db::Text(QDateTime(QDate(2024, 1, 1).addDays(k), QTime(8, 0))));
      EXPECT_EQ(f.grdList->TextMatrix(r, 8), "700.00");  // amount
    }
  }
  f.Unload();
}

// A surname of thousands of slips (one line each, every third printed), inserted a few hundred a
// statement.
constexpr int kManySlips = 5000, kManyPatients = 50;
void addSantiagoSlips() {
  QStringList patients;
  for (int p = 0; p < kManyPatients; ++p)
    patients << db::Sql(u"(%1, 'SANTIAGO', %2, 'B')", QStringLiteral("77%1").arg(p, 3, 10, QLatin1Char('0')), QStringLiteral("SON %1").arg(p)).text();
  // the patient master is the hospital's: only the owner adds to it, before the save
  testsupport::OwnerConnection(*gConn)->Execute("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES " +
                                                patients.join(", "));
  gConn->BeginTrans();
  const int each = kManySlips / kManyPatients;
  QStringList lines;
  for (int n = 0; n < kManySlips; ++n) {
    const int p = n / each, k = n % each;
    lines << db::Sql(u"(%1, %2, '240101', '1003', 100, 'O', %3, %4, 'X', %5)", QStringLiteral("Q%1").arg(n),
                     QStringLiteral("77%1").arg(p, 3, 10, QLatin1Char('0')), QStringLiteral("T%1-%2").arg(QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')), QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))),
                     db::StorageText(QDateTime(QDate(2024, 1, 1).addDays(k), QTime(9, 0))), k % 3 == 0 ? QStringLiteral("Y") : QString())
                 .text();
    if (lines.size() == 500 || n == kManySlips - 1) {
      gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, PatientType, RefNum, TransDate, "
                     "RequestStatus, Printed) VALUES " + lines.join(", "));
      lines.clear();
    }
  }
  gConn->CommitTrans();
}

// A grid row as the user sees it: hospital number, slip, items, amount and the printed picture.
QString shownRow(ui::FlexGrid& grid, int row) {
  const QString text = grid.TextMatrix(row, frmTransaction::kHospNum) + '|' + grid.TextMatrix(row, frmTransaction::kSlip) + '|' +
                       grid.TextMatrix(row, 7) + '|' + grid.TextMatrix(row, 8);
  const QTableWidgetItem* picture = grid.item(row - 1, 0);
  const bool printed = picture && picture->icon().cacheKey() == charge_records::PrintedPicture(2).cacheKey();
  return text + (printed ? "|printed" : "|");
}

// Data rows that hold cells.
int heldRows(ui::FlexGrid& grid) {
  int held = 0;
  for (int r = 0; r < grid.rowCount(); ++r) held += grid.item(r, frmTransaction::kSlip) ? 1 : 0;
  return held;
}

// A list of thousands of slips, read a screenful at a time, keeps the cells of the rows around
// those shown only: scrolled to its end and back (keyboard and scroll bar), every row shows what
// a fresh search shows there, in the same order; a row changed meanwhile shows as it is now.
TEST_F(RequestTransactions, ALongListKeepsTheRowsAroundThoseShownAndReadsAgainWhatIsScrolledBackTo) {
  addSantiagoSlips();
  // what the window shows, read to the end at once
  QStringList fresh;
  db::Recordset all = CurrentUserConnection().Execute("Clinical_area..spPulmo_RequestTransaction 'PA', 'SANTIAGO'");
  for (; !all.Eof(); all.MoveNext())
    fresh << all.Fields(1).Text() + '|' + all.Fields(8).Text() + '|' + all.Fields(6).Text() + '|' + all.Fields(7).Text() +
                 (all.Fields(9).Text() == "Y" ? "|printed" : "|");
  ASSERT_EQ(fresh.size(), kManySlips);

  auto& f = open();
  f.txtTextSearch->setText("SANTIAGO");
  f.ShowList();
  ui::FlexGrid& grid = *f.grdList;
  testsupport::ScrollToTheEnd(grid);
  ASSERT_EQ(grid.Rows() - 1, kManySlips);
  EXPECT_LE(heldRows(grid), ui::kKeptRows);
  EXPECT_EQ(shownRow(grid, grid.Rows() - 1), fresh.last());

  // Keyboard: Ctrl+End takes the last row, page up a few screenfuls.
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);  // the first key takes the first row
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.Row(), kManySlips);
  for (int i = 0; i < 5; ++i) QTest::keyClick(&grid, Qt::Key_PageUp);
  const int paged = grid.Row();
  EXPECT_LT(paged, kManySlips - 5);
  EXPECT_EQ(shownRow(grid, paged), fresh[paged - 1]);

  // Another statement on the connection meanwhile: the list reads again rather than read all.
  CurrentUserConnection().Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET Printed = 'Y' WHERE RefNum = 'T10-001'");
  const int changed = int(fresh.indexOf(QRegularExpression("^77010\\|T10-001\\|.*"))) + 1;
  ASSERT_GT(changed, 0);
  fresh[changed - 1] = fresh[changed - 1].section('|', 0, 3) + "|printed";

  // The scroll bar dragged to the middle, then to the top; Ctrl+Home.
  QScrollBar* bar = grid.verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int middle = grid.rowAt(0) + 1;
  EXPECT_GT(middle, ui::kKeptRows);
  EXPECT_EQ(shownRow(grid, middle), fresh[middle - 1]);
  EXPECT_LE(heldRows(grid), ui::kKeptRows + 1);  // and the current row
  bar->setValue(0);
  EXPECT_EQ(shownRow(grid, 1), fresh[0]);
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid.Row(), 1);

  // Every row, top to bottom, as the fresh search gave it (read again as they are asked for),
  // the row changed meanwhile with its printed mark.
  for (int r = 1; r < grid.Rows(); ++r) {
    ASSERT_EQ(shownRow(grid, r), fresh[r - 1]) << r;
    ASSERT_LE(heldRows(grid), ui::kKeptRows + 1) << r;
  }
  EXPECT_EQ(grid.Rows() - 1, kManySlips);
  // the colours come with the rows read again
  EXPECT_EQ(shownRow(grid, changed), fresh[changed - 1]);
  ASSERT_NE(grid.item(changed - 1, 4), nullptr);
  EXPECT_EQ(grid.item(changed - 1, 4)->background().color(), QColor(128, 128, 255));
  f.Unload();
}

// The window lives on as the one instance of its form: closed, it holds none of its rows, nor the
// cursor on those the list would still read, and the next showing lists afresh.
TEST_F(RequestTransactions, AClosedWindowGivesItsRowsBack) {
  addSantosoSlips();
  auto& f = open();
  f.txtTextSearch->setText("SANTOSO");
  f.ShowList();
  ASSERT_EQ(f.grdList->Rows() - 1, ui::kFirstRows);
  ASSERT_NE(f.grdList->findChild<QObject*>(QStringLiteral("kv_pending_rows")), nullptr);
  f.ToolbarButton2->click();
  ASSERT_FALSE(f.IsLoaded());
  EXPECT_LE(f.grdList->Rows(), 2);
  EXPECT_EQ(f.grdList->TextMatrix(f.grdList->Rows() - 1, frmTransaction::kSlip), "");
  EXPECT_EQ(f.grdList->findChild<QObject*>(QStringLiteral("kv_pending_rows")), nullptr);

  // Shown again, it lists afresh: today's slips.
  open();
  EXPECT_EQ(f.grdList->Rows() - 1, int(std::size(kRows)));
  f.Unload();
}

TEST_F(RequestTransactions, ARowWithoutHospitalNumberIsRefusedBeforeTheEmptySearchMark) {
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoMaster SET HospNum = '' WHERE RefNum = 'C1001R'");
  auto& f = open();
  f.txtTextSearch->setText("NOBODY");
  ui::script().expectMsgBox("No Patient Found.", "Message", ui::vbOK, ui::vbInformation);
  f.ShowList();
  ui::script().expectMsgBox("No Patient Found.", "Message Alert", ui::vbOK, ui::vbInformation);
  choose(f, rowOf(*f.grdList, frmTransaction::kSlip, "C1001R"));
  f.Unload();
}

TEST_F(RequestTransactions, SearchTextWithAnApostropheIsSearchedNotBroken) {
  auto& f = open();
  f.txtTextSearch->setText("O'NEIL");
  ui::script().expectMsgBox("No Patient Found.", "Message", ui::vbOK, ui::vbInformation);
  f.ShowList();
  f.Unload();
}

// F6 opens the charge-slip search from the main window, its menu item hidden; the search lists
// request slips only, coloured like the transactions.
TEST_F(RequestTransactions, TheChargeSlipSearchListsRequestSlips) {
  auto& main = ui::form<frmMainMenu>();
  EXPECT_FALSE(main.mnuSearchCSlip->isVisible());
  EXPECT_FALSE(main.mnuChargeslipSetting->isVisible());
  bool shown = false;
  ui::script().expectModal("frmChargeSlipSearch", [&](ui::Form& form) {
    shown = true;
    auto& f = static_cast<frmChargeSlipSearch&>(form);
    f.txtTextSearch->setText("100231");
    QTest::keyClick(f.txtTextSearch, Qt::Key_Return);
    EXPECT_EQ(f.grdList->Rows(), 3);
    const int row = rowOf(*f.grdList, frmChargeSlipSearch::kSlip, "or7001");
    ASSERT_GT(row, 0);
    EXPECT_EQ(f.grdList->item(row - 1, 3)->background().color(), QColor(128, 128, 255));
    // Its list reacts to no key.
    f.grdList->setCurrentCell(row - 1, 2);
    QTest::keyClick(f.grdList, Qt::Key_Return);
    f.Unload();
  });
  auto* key = main.findChild<QShortcut*>("mnuSearchCSlipKey");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key(), QKeySequence(Qt::Key_F6));
  emit key->activated();
  EXPECT_TRUE(shown);
}

}  // namespace
