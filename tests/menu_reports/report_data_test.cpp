// What the department's reports select from the demo database: the census of the day, the daily
// income by patient group, the transaction report of one exam, and the rows a report leaves out.
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QFile>

#include <map>

#include "core/frmDailyReport.h"
#include "core/report_globals.h"
#include "menu_reports_fixture.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"
#include "platform/reports/definition.h"

namespace {

using menureportstest::MenuReportsTest;

QString rpt(const QString& name) { return modMain::ProgramPath("\\Reports\\" + name); }

// The values of one column of gReport's detail lines, as printed.
QStringList column(int index) {
  QStringList out;
  for (const QStringList& line : menureportstest::detailLines()) out << line.value(index);
  return out;
}

QString usDate(const QDate& d) { return db::UsDateText(d); }

TEST_F(MenuReportsTest, CensusByStationHoldsTheInPatientsInTheHouseToday) {
  QStringList admissions;
  expectViewer("Census by Station", [&](ui::Form&) { admissions = column(2); });
  ui::form<frmMainMenu>().cmdMainMenu[2]->click();
  ui::form<frmMainMenu>().fltSubMenu[3]->click();
  EXPECT_EQ(ui::script().pending(), 0);
  EXPECT_TRUE(admissions.contains("240101"));  // confined since three days
  EXPECT_TRUE(admissions.contains("240108"));  // admitted yesterday
  EXPECT_FALSE(admissions.contains("240090"));  // discharged a month ago
  EXPECT_FALSE(admissions.contains("231201"));  // an earlier stay, discharged
  EXPECT_FALSE(admissions.contains("56002B"));  // an out-patient
  EXPECT_EQ(admissions.size(), QSet<QString>(admissions.begin(), admissions.end()).size());

  QStringList kinds;
  expectViewer("All Patients Census", [&](ui::Form&) { kinds = column(2); });
  ui::form<frmMainMenu>().fltSubMenu[4]->click();
  EXPECT_TRUE(kinds.contains("240101"));
  EXPECT_TRUE(kinds.contains("56002B"));  // seen today
  EXPECT_FALSE(kinds.contains("55060B"));  // seen a week ago
}

TEST_F(MenuReportsTest, DailyIncomeSplitsChargeAndCashPatients) {
  const QString from = usDate(menureportstest::periodStart());
  const QString to = usDate(menureportstest::periodEnd());
  auto slips = [&](const char* group) {
    EXPECT_TRUE(modMain::Open_Report(rpt("PulmoDailyIncomeReport.RPT"), "CLINICAL_AREA", {group, from, to, "NURSE"}));
    return column(1);
  };
  const QStringList charge = slips("A"), cash = slips("B"), all = slips("C");
  ASSERT_FALSE(charge.isEmpty());
  ASSERT_FALSE(cash.isEmpty());
  for (const QString& slip : charge) EXPECT_FALSE(slip.startsWith("OR")) << slip.toStdString();
  for (const QString& slip : cash) EXPECT_TRUE(slip.startsWith("OR")) << slip.toStdString();
  EXPECT_EQ(all.size(), charge.size() + cash.size());

  // Without days (the letter alone) it is today's income: the charges saved today.
  ASSERT_TRUE(modMain::Open_Report(rpt("PulmoDailyIncomeReport.RPT"), "CLINICAL_AREA", {"A"}));
  const QStringList today = column(1);
  EXPECT_TRUE(today.contains("C1047PA"));
  EXPECT_FALSE(today.contains("C1041PA"));  // two days ago
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum NOT LIKE 'OR%' AND TransDate >= '" +
                   db::StorageText(clk::serverNow().date().startOfDay()) + "'")
                .toInt(),
            today.size());
}

TEST_F(MenuReportsTest, TransactionReportOfOneExamTakesTheCodeWithItsTrailingBlank) {
  ui::script().expectModal("frmDailyReport", [](ui::Form& f) {
    auto& prompt = static_cast<frmDailyReport&>(f);
    prompt.dtpReportDate->setDate(menureportstest::periodStart());
    prompt.dtpEndDate->setDate(menureportstest::periodEnd());
    prompt.chkOption->setChecked(true);
    prompt.txtCode->setText("1001 ");  // as the exam list leaves it
    prompt.cmdOptions[0]->click();     // in-patients
  });
  QList<QStringList> lines;
  expectViewer("Transaction Report", [&](ui::Form&) {
    EXPECT_EQ(gReport->Name(), "PulmoMonthlyReport_PerExam.RPT");
    lines = menureportstest::detailLines();
  });
  ui::form<frmMainMenu>().cmdMainMenu[3]->click();
  ui::form<frmMainMenu>().fltSubMenu[0]->click();
  ASSERT_EQ(ui::script().pending(), 0);

  const int abgOfInPatients =
      scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster WHERE ItemID = '1001' AND PatientType = 'I' AND RefNum NOT LIKE 'OR%'")
          .toInt();
  ASSERT_GT(abgOfInPatients, 0);
  EXPECT_EQ(lines.size(), abgOfInPatients);
  QStringList patients;
  for (const QStringList& l : lines) {
    EXPECT_EQ(l.value(5), "IN");
    patients << l.value(4);
  }
  EXPECT_TRUE(patients.contains("O'CAMPO, TERESITA BAUTISTA"));
}

TEST_F(MenuReportsTest, RevokedRequestsAreShownAsSuchButNotCounted) {
  const QString from = usDate(menureportstest::periodStart());
  const QString to = usDate(menureportstest::periodEnd());
  ASSERT_TRUE(modMain::Open_Report(rpt("PulmoMonthlyReport.RPT"), "CLINICAL_AREA", {from, to, "3", "X", "Y"}));
  bool revokedShown = false;
  for (const QStringList& l : menureportstest::detailLines())
    if (l.value(1) == "C1016PA" && l.value(6) == "PULSE OXIMETRY") {
      revokedShown = true;
      EXPECT_EQ(l.value(9), "REVOKED");
      EXPECT_EQ(l.value(8), "0.00");
    }
  EXPECT_TRUE(revokedShown);

  ASSERT_TRUE(modMain::Open_Report(rpt("PulmoStatisticalReport.RPT"), "CLINICAL_AREA", {from, to, "X"}));
  for (const QStringList& l : menureportstest::detailLines()) {
    if (l.value(1) == "PULSE OXIMETRY") {
      EXPECT_EQ(l.value(5), "1") << "only today's, not the revoked one";
    }
  }
}

// A request line is described from its own department's list: the department's exams for its own
// lines, the inventory for the pharmacy's and the central supply's, else the department's name. A
// code found in another department's list says nothing of the line.
TEST_F(MenuReportsTest, TransactionReportDescribesEachLineFromItsDepartmentsList) {
  // a day no demo line and no other test's period holds (the program's role may not delete lines)
  const QDate day = clk::serverNow().date().addYears(-2);
  const struct {
    const char* slip;
    const char* department;
    const char* code;
    const char* description;
  } cases[] = {
      {"DSC-1", "PA", "1001", "ARTERIAL BLOOD GAS (ABG)"},
      {"DSC-2", "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE"},
      {"DSC-3", "CS", "1001", "CENTRAL SUPPLY"},                   // an exam's code on a supply line
      {"DSC-4", "PA", "10001", "PULMONARY / RESPIRATORY THERAPY"},  // an item's code on an exam line
      {"DSC-5", "OX", "10002", "OXYGEN"},
      {"DSC-6", "ZZ", "777", "777"},  // a department of no list: the code itself
      {"DSC-7", "pa", "1001", "ARTERIAL BLOOD GAS (ABG)"},  // codes compare ignoring case
  };
  const db::Recordset patient = gConn->Execute("SELECT TOP 1 HospNum, IdNum FROM CLINICAL_AREA..tbPulmoMaster WHERE PatientType = 'I'");
  ASSERT_FALSE(patient.Eof());
  for (const auto& c : cases)
    gConn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, RevenueID, Quantity, Amount, "
                           u"PatientType, RefNum, TransDate) VALUES (%1, %2, %3, %4, %5, 1, 100, 'I', %1, %6)",
                           QString::fromLatin1(c.slip), patient.Fields(0).Value().toString(), patient.Fields(1).Value().toString(),
                           QString::fromLatin1(c.code), QString::fromLatin1(c.department), db::StorageText(day.startOfDay().addSecs(3600))));
  // the transaction report and the daily income report describe the lines alike
  const struct {
    const char* file;
    QVariantList params;
    int description;
  } reportsOfLines[] = {
      {"PulmoMonthlyReport.RPT", {usDate(day), usDate(day), "3", "X", "Y"}, 6},
      {"PulmoDailyIncomeReport.RPT", {"C", usDate(day), usDate(day), "NURSE"}, 5},
  };
  for (const auto& r : reportsOfLines) {
    SCOPED_TRACE(r.file);
    ASSERT_TRUE(modMain::Open_Report(rpt(QString::fromLatin1(r.file)), "CLINICAL_AREA", r.params));
    std::map<QString, QString> described;
    for (const QStringList& l : menureportstest::detailLines()) described[l.value(1)] = l.value(r.description);
    ASSERT_EQ(described.size(), std::size(cases));
    for (const auto& c : cases) EXPECT_EQ(described[QString::fromLatin1(c.slip)], QString::fromLatin1(c.description)) << c.slip;
  }
}

// The department's server reads a report's lines in a form of its own where the report has one: the
// same lines, in the same order, as the report's statement for both engines reads there.
TEST_F(MenuReportsTest, TheServersFormOfAReportPrintsTheSameLines) {
  const QString from = usDate(menureportstest::periodStart()), to = usDate(menureportstest::periodEnd());
  const struct {
    const char* file;
    QVariantList params;
  } cases[] = {
      {"PulmoMonthlyReport.RPT", {from, to, "3", "X", "Y"}},
      {"PulmoDailyIncomeReport.RPT", {"C", from, to, "NURSE"}},
      {"PulmoDailyIncomeReport.RPT", {"B", from, to, "NURSE"}},
  };
  QTemporaryDir plain;
  ASSERT_TRUE(plain.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = QString::fromLatin1(c.file);
    QFile source(reports::ResolveReportPath(rpt(file)));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    ASSERT_TRUE(text.contains("\nserverdata ")) << "the report has a server form";
    // the same definition without its server form: its lines then come from its statement for both
    QStringList kept;
    bool inServerForm = false;
    for (const QString& line : text.split('\n')) {
      if (!line.startsWith(' ')) inServerForm = line.startsWith("serverdata ");
      if (!inServerForm) kept << line;
    }
    QFile copy(plain.filePath(file));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(kept.join('\n').toUtf8());
    copy.close();

    ASSERT_TRUE(modMain::Open_Report(rpt(file), "CLINICAL_AREA", c.params));
    const QList<QStringList> served = menureportstest::detailLines();
    ASSERT_TRUE(modMain::Open_Report(copy.fileName(), "CLINICAL_AREA", c.params));
    const QList<QStringList> read = menureportstest::detailLines();
    EXPECT_FALSE(read.isEmpty());
    EXPECT_EQ(served, read);
  }
}

// The income report names each bill line's patient: by the number on the line, or, on an old line
// without one, through the line's stay or visit; a line whose patient is not found shows its stay.
TEST_F(MenuReportsTest, IncomeReportNamesEveryLinesPatient) {
  const QDate day = clk::serverNow().date().addYears(-2);  // no demo line is dated then
  const QString name = "M.LastName + ', ' + M.FirstName + ' ' + isnull(M.MiddleName, '')";
  const db::Recordset stay = gConn->Execute("SELECT TOP 1 A.IdNum, A.HospNum, " + name +
                                            " FROM PATIENT_DATA..tbPatient A JOIN PATIENT_DATA..tbMaster M ON M.HospNum = A.HospNum");
  const db::Recordset visit = gConn->Execute("SELECT TOP 1 V.IdNum, V.HospNum, " + name +
                                             " FROM PATIENT_DATA..tbOutPatient V JOIN PATIENT_DATA..tbMaster M ON M.HospNum = V.HospNum");
  ASSERT_FALSE(stay.Eof());
  ASSERT_FALSE(visit.Eof());
  auto text = [](const db::Recordset& rs, int c) { return rs.Fields(c).Value().toString(); };
  const struct {
    QString slip, idNum, hospNum;  // no number: NULL
    QString shown;
  } cases[] = {
      {"INC-1", text(stay, 0), text(stay, 1), text(stay, 2)},
      {"INC-2", text(stay, 0), "", text(stay, 2)},    // through the stay
      {"INC-3", text(visit, 0), "", text(visit, 2)},  // through the visit
      {"INC-4", "NOSUCHSTAY", "", "NOSUCHSTAY"},
      {"INC-5", text(visit, 0), "NOSUCHPAT", text(visit, 0)},  // a number no patient has
  };
  for (const auto& c : cases)
    gConn->Execute(db::Sql(u"INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                           u"Quantity, Amount) VALUES ('O', %1, %2, %3, %4, 'PA', '1001', 1, 100)",
                           c.idNum, db::TextOrNull(c.hospNum),
                           db::StorageText(day.startOfDay().addSecs(3600)), c.slip));
  ASSERT_TRUE(modMain::Open_Report(rpt("IncomeReport_Detailed.RPT"), "CLINICAL_AREA", {usDate(day), usDate(day), "PA", gCompany, gAddress}));
  std::map<QString, QString> named;
  for (const QStringList& l : menureportstest::detailLines()) named[l.value(1)] = l.value(3);
  ASSERT_EQ(named.size(), std::size(cases));
  for (const auto& c : cases) EXPECT_EQ(named[c.slip], c.shown) << c.slip.toStdString();
}

TEST_F(MenuReportsTest, PatientCountsPerItemAreNotAddedUp) {
  // A patient who had two items of a report is one patient in each item's line; a footer that
  // added the lines up would count that patient twice.
  const QString from = usDate(menureportstest::periodStart());
  const QString to = usDate(menureportstest::periodEnd());
  const QString period = QStringLiteral("AND TransDate >= %1 AND TransDate < %2")
                             .arg(db::Quote(db::StorageText(menureportstest::periodStart().startOfDay())),
                                  db::Quote(db::StorageText(menureportstest::periodEnd().addDays(1).startOfDay())));
  const QString department = "FROM CLINICAL_AREA..tbPulmoMaster WHERE RevenueID = 'PA' AND isnull(RequestStatus, '') <> 'R' ";
  ASSERT_LT(scalar("SELECT count(DISTINCT IdNum) " + department + period).toInt(),
            scalar("SELECT sum(n) FROM (SELECT count(DISTINCT IdNum) AS n " + department + period + " GROUP BY ItemID) X").toInt())
      << "the demo data should hold a patient with two exams";

  for (const char* file : {"StatisticalReport.rpt", "StatisticalReportMedsSupplies.rpt", "PulmoMonthlyReport_InPatient.rpt",
                           "PulmoMonthlyReport_OutPatient.rpt", "PulmoMonthlyReport_Cash.rpt", "PulmoMonthlyReport_Prepaid.rpt"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(modMain::Open_Report(rpt(file), "CLINICAL_AREA", {from, to, gCompany, gAddress, "NURSE"}));
    const std::vector<reports::SheetRow> rows = gReport->document().SheetRows();
    int patients = -1;
    size_t first = 0;
    for (size_t r = 0; r < rows.size() && patients < 0; ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c].value.toString() == "Patients") {
          patients = int(c);
          first = r + 1;
        }
    ASSERT_GE(patients, 0);
    int footers = 0;
    for (size_t r = first; r < rows.size(); ++r) {
      const bool footer = rows[r].size() > size_t(patients) && rows[r][size_t(patients)].style == reports::SheetCell::BoldNumber;
      const bool totalLine = !rows[r].empty() && rows[r][0].style == reports::SheetCell::Bold && rows[r].size() > 1;
      if (totalLine) ++footers;
      EXPECT_FALSE(footer) << "row " << r << " sums the patients";
    }
    EXPECT_GT(footers, 0) << "the report has its totals";
  }
}

}  // namespace

namespace {

// Per day, the total of the lines of the department's own exams a report shows: the dates of its
// group headers, and the amount of each detail line whose description is an exam (every line
// when `exams` is empty).
std::map<QDate, double> examTotalsByDay(const QSet<QString>& exams) {
  std::map<QDate, double> out;
  if (!gReport) return out;
  const std::vector<reports::SheetRow> rows = gReport->document().SheetRows();
  int amountAt = -1, descriptionAt = -1;
  QDate day;
  for (const reports::SheetRow& row : rows) {
    if (amountAt < 0) {
      for (size_t c = 0; c < row.size(); ++c) {
        const QString heading = row[c].value.toString();
        if (heading == QLatin1String("Amount")) amountAt = int(c);
        if (heading.startsWith(QLatin1String("Exam /"))) descriptionAt = int(c);
      }
      continue;
    }
    if (row.size() == 1) {
      const QDate header = QDate::fromString(row[0].value.toString(), QStringLiteral("MM/dd/yyyy"));
      if (header.isValid()) day = header;
      continue;
    }
    if (int(row.size()) <= amountAt || row[size_t(amountAt)].style != reports::SheetCell::Money) continue;  // footers are bold
    if (!exams.isEmpty() && !exams.contains(row[size_t(descriptionAt)].value.toString())) continue;
    out[day] += row[size_t(amountAt)].value.toDouble();
  }
  return out;
}

TEST_F(MenuReportsTest, TheIncomeReportsAgreeForEveryDemoDay) {
  QSet<QString> exams;
  for (db::Recordset rs = gConn->Execute("SELECT KVDExam FROM BUILD_FILE..tbCoKVDExam"); !rs.Eof(); rs.MoveNext())
    exams.insert(rs["KVDExam"].Text());
  const QString from = usDate(menureportstest::periodStart()), to = usDate(menureportstest::periodEnd());

  // The income report: the department's bills.
  ASSERT_TRUE(modMain::Open_Report(rpt("ReportIncome.rpt"), "CLINICAL_AREA", {from, to, "PA", gAddress, gCompany}));
  const std::map<QDate, double> billed = examTotalsByDay({});
  // The daily income report of the charge patients: their request lines.
  ASSERT_TRUE(modMain::Open_Report(rpt("PulmoDailyIncomeReport.RPT"), "CLINICAL_AREA", {"A", from, to, "NURSE"}));
  const std::map<QDate, double> requested = examTotalsByDay(exams);
  // The daily transaction report, in-patients and out-patients (a revoked line counts nothing).
  std::map<QDate, double> transacted;
  for (const char* index : {"0", "1"}) {
    ASSERT_TRUE(modMain::Open_Report(rpt("PulmoMonthlyReport.RPT"), "CLINICAL_AREA", {from, to, index, gCompany, gAddress}));
    for (const auto& [day, amount] : examTotalsByDay(exams)) transacted[day] += amount;
  }

  ASSERT_GE(billed.size(), 10u);  // the demo's months of requests
  auto cents = [](const std::map<QDate, double>& totals) {
    std::map<QDate, qint64> out;
    for (const auto& [day, amount] : totals)
      if (qRound64(amount * 100) != 0) out[day] = qRound64(amount * 100);
    return out;
  };
  EXPECT_EQ(cents(billed), cents(requested));
  EXPECT_EQ(cents(billed), cents(transacted));
  EXPECT_TRUE(billed.count(clk::serverNow().date()));  // today's charges are billed too
}

}  // namespace
