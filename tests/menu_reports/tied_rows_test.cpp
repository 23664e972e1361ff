// Rows that tie on what a report or a list is ordered by come in one order, the same on the file
// and on the department's server: each case writes rows whose leading order keys tie, in an order
// of writing other than the one expected, and reads back the printed lines or the list's rows.
#include <QDate>

#include "menu_reports_fixture.h"
#include "platform/db/datetime.h"
#include "platform/db/statement.h"
#include "support/case_table.h"
#include "support/test_database.h"

namespace {

using menureportstest::MenuReportsTest;

// A day no demo row and no other case is dated on; its rows are written at this hour of it.
QDate tieDay() { return clk::serverNow().date().addYears(-3); }
QDateTime tieMoment() { return tieDay().startOfDay().addSecs(9 * 3600); }

// A statement writing rows of a case, %1 the moment its rows tie on.
using Writes = std::vector<const char16_t*>;

void write(const Writes& writes) {
  // the owner: the workstation may not write every table a case needs (the catalogue, the logs)
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*gConn);
  for (const char16_t* w : writes) owner->Execute(db::Sql(w, tieMoment()));
}

struct ReportCase {
  const char* name;
  const char* file;
  // the parameters before and after the period's first and last day
  std::vector<const char*> before, after;
  Writes writes;
  int column;  // the printed column whose values are read
  QStringList expected;
};

// A request line of an out-patient visit on a prepaid plan (56004B, account C0102, an HMO) at the
// case's moment: request number, code, department, slip.
#define LINE(req, code, dept, slip)                                                                                       \
  u"INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, RevenueID, Quantity, Amount, PatientType, " \
  u"RefNum, TransDate) VALUES ('" req u"', '100240', '56004B', '" code u"', '" dept u"', 1, 500, 'O', '" slip u"', %1)"

const ReportCase kReports[] = {
    // Doctors' fees all print as the department's name: codes in order under it.
    {"PrepaidSummaryFeesByCode",
     "PulmoMonthlyReport_Prepaid.rpt",
     {},
     {"HOSPITAL", "ADDRESS"},
     {LINE("TIE-01", "D0105", "MD", "C8581PA"), LINE("TIE-02", "D0102", "MD", "C8581PA"), LINE("TIE-03", "D0109", "MD", "C8581PA"),
      LINE("TIE-04", "D0101", "MD", "C8581PA"), LINE("TIE-05", "D0107", "MD", "C8581PA"), LINE("TIE-06", "D0103", "MD", "C8581PA"),
      LINE("TIE-07", "D0108", "MD", "C8581PA"), LINE("TIE-08", "D0104", "MD", "C8581PA"), LINE("TIE-09", "D0106", "MD", "C8581PA"),
      LINE("TIE-10", "1001", "PA", "C8581PA")},
     0,
     {"D0101", "D0102", "D0103", "D0104", "D0105", "D0106", "D0107", "D0108", "D0109", "1001"}},
    // Two lines of one slip at one moment: in the order they were requested.
    {"DailyIncomeLinesOfOneSlip",
     "PulmoDailyIncomeReport.RPT",
     {"C"},
     {"NURSE"},
     {LINE("TIE-12", "1001", "PA", "C8581PA"), LINE("TIE-11", "1004", "PA", "C8581PA"), LINE("TIE-13", "1009", "PA", "C8581PA")},
     5,
     {"SPIROMETRY (PULMONARY FUNCTION TEST)", "ARTERIAL BLOOD GAS (ABG)", "NEBULIZATION"}},
    // The transaction summaries of charge patients: fees of one name by code.
    {"OutPatientSummaryFeesByCode",
     "PulmoMonthlyReport_OutPatient.rpt",
     {},
     {"HOSPITAL", "ADDRESS"},
     {LINE("TIE-21", "D0106", "MD", "C8581PA"), LINE("TIE-22", "D0103", "MD", "C8581PA"), LINE("TIE-23", "D0108", "MD", "C8581PA"),
      LINE("TIE-24", "D0101", "MD", "C8581PA"), LINE("TIE-25", "D0107", "MD", "C8581PA"), LINE("TIE-26", "D0102", "MD", "C8581PA"),
      LINE("TIE-27", "D0105", "MD", "C8581PA"), LINE("TIE-28", "D0104", "MD", "C8581PA")},
     0,
     {"D0101", "D0102", "D0103", "D0104", "D0105", "D0106", "D0107", "D0108"}},
    // An exam's lines of one moment, under the exam's name: in the order they were requested.
    {"MonthlyExamLinesOfOneMoment",
     "PulmoMonthly.rpt",
     {},
     {"PA", "ADDRESS", "HOSPITAL", "KOV"},
     {LINE("TIE-32", "1001", "PA", "C8582PA"), LINE("TIE-31", "1001", "PA", "C8583PA")},
     1,
     {"C8583PA", "C8582PA"}},
};

#undef LINE

class TiedReportRows : public MenuReportsTest, public ::testing::WithParamInterface<const ReportCase*> {};

TEST_P(TiedReportRows, PrintInOneOrder) {
  const ReportCase& c = *GetParam();
  write(c.writes);
  QVariantList params;
  for (const char* p : c.before) params << QString::fromLatin1(p);
  params << db::UsDateText(tieDay()) << db::UsDateText(tieDay());
  for (const char* p : c.after) params << QString::fromLatin1(p);
  ASSERT_TRUE(modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\") + QString::fromLatin1(c.file)), "CLINICAL_AREA", params));
  QStringList printed;
  for (const QStringList& line : menureportstest::detailLines()) printed << line.value(c.column);
  EXPECT_EQ(printed.join(QStringLiteral(" | ")).toStdString(), c.expected.join(QStringLiteral(" | ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Reports, TiedReportRows, testsupport::EachCase(kReports),
                         [](const ::testing::TestParamInfo<const ReportCase*>& info) { return std::string(info.param->name); });

// A list read back: the call (%1 the first and %2 the last day of the case, as the lists are
// given them), the column whose values are read, and the values in the order they must come.
struct Read {
  const char16_t* call;
  int column;
  int keyColumn;  // only the rows whose value here starts with `key`, case ignored (-1: every row)
  const char* key;
  QStringList expected;
};

struct ListCase {
  const char* name;
  Writes writes;
  std::vector<Read> reads;
};

#define WALK_IN(hospNum) \
  u"INSERT INTO PATIENT_DATA..tbCashPatient (HospNum, LastName, FirstName, RegisterDate) VALUES ('" hospNum u"', 'TIEWALK', 'ANA', %1)"
#define NURSE_LINE(item, description)                                                                                           \
  u"INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "    \
  u"Quantity, RequestDate, StationID) VALUES ('TIE-REQ', '100240', '56004B', 'O', 'PA', '" item u"', '" description u"', 1, %1, '3RD')"
// A line of another request of the visit holding one item twice, waiting under either empty status.
#define TWICE_LINE(description, status)                                                                                   \
  u"INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, " \
  u"Quantity, RequestDate, StationID, RecordStatus) VALUES ('TIE-TWICE', '100240', '56004B', 'O', 'PA', '1004', '" description \
  u"', 1, %1, '3RD', " status u")"
#define AUDIT(employee, remarks) \
  u"INSERT INTO Clinical_Area..tbUserLogs (DeptID, EmployeeCode, Remarks, TransDate) VALUES ('PA', '" employee u"', '" remarks u"', %1)"
#define BILL(slip, code)                                                                                                        \
  u"INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, Description, Quantity, " \
  u"Amount) VALUES ('O', '56004B', '100240', %1, '" slip u"', 'PA', '" code u"', 'SAME CHARGE', 1, 100)"

const ListCase kLists[] = {
    // Walk-in patients of one name, by hospital number, in each list of walk-ins.
    {"WalkInsOfOneName",
     {WALK_IN("W99992"), WALK_IN("W99993"), WALK_IN("W99991")},
     {{u"Clinical_Area..spPulmo_CashPatient 'TIEWALK'", 0, -1, "", {"W99991", "W99992", "W99993"}},
      {u"PATIENT_DATA..spGlobal_ListWalkIn '0', 'TIEWALK'", 0, -1, "", {"W99991", "W99992", "W99993"}},
      {u"RADIOLOGY..spGlobal_CashPatients '', '0', 'TIEWALK'", 0, -1, "", {"W99991", "W99992", "W99993"}}}},
    // Open visits of two patients of one name, registered at one moment: the station's search by
    // patient, then visit; the registrations by visit.
    {"OpenVisitsOfOneName",
     {u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName) VALUES ('T99992', 'TIEKID', 'JUAN')",
      u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName) VALUES ('T99991', 'TIEKID', 'JUAN')",
      u"INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate) VALUES ('99993B', 'T99992', %1)",
      u"INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate) VALUES ('99992B', 'T99991', %1)",
      u"INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate) VALUES ('99991B', 'T99992', %1)"},
     {{u"STATION..spKidney_GetPatient 'O', 'TIEKID', '', ''", 1, -1, "", {"99992B", "99991B", "99993B"}},
      {u"Clinical_Area..spGlobal_RegisteredOPD '0', '0', 'TIEKID'", 0, -1, "", {"99991B", "99992B", "99993B"}},
      {u"Clinical_Area..spGlobal_RegularPatients '1', '0', 'TIEKID'", 0, -1, "", {"99991B", "99992B", "99993B"}},
      {u"CLINICAL_AREA..sp_Search_SubRegisteredOPD 'TIEKID'", 1, -1, "", {"99991B", "99992B", "99993B"}},
      {u"CLINICAL_AREA..sp_Get_PulmoCashPatient 'TIEKID'", 1, -1, "", {"99991B", "99992B", "99993B"}}}},
    // The lines of one nurse request, waiting: by item, in the list of requests and in the lines
    // that request entry takes up (of the request, and of every request of the visit).
    {"NurseRequestLines",
     {NURSE_LINE("1004", "SECOND BY CODE"), NURSE_LINE("1009", "THIRD BY CODE"), NURSE_LINE("1001", "FIRST BY CODE")},
     {{u"Clinical_Area..sp_PulmoCommunication", 4, 9, "TIE-REQ", {"FIRST BY CODE", "SECOND BY CODE", "THIRD BY CODE"}},
      {u"Clinical_Area..sp_pulmocommsearchexam '56004B', 'TIE-REQ'", 3, -1, "", {"1001", "1004", "1009"}},
      {u"Clinical_Area..sp_pulmocommsearchexam '56004B'", 3, 8, "TIE-REQ", {"1001", "1004", "1009"}}}},
    // One request holding an item twice: its lines in the order they were written, whatever the
    // engine reads first.
    {"AnItemTwiceInOneRequest",
     {TWICE_LINE("WRITTEN FIRST", "''"), TWICE_LINE("WRITTEN SECOND", "NULL")},
     {{u"Clinical_Area..sp_PulmoCommunication", 4, 9, "TIE-TWICE", {"WRITTEN FIRST", "WRITTEN SECOND"}},
      {u"Clinical_Area..sp_pulmocommsearchexam '56004B', 'TIE-TWICE'", 4, -1, "", {"WRITTEN FIRST", "WRITTEN SECOND"}},
      {u"Clinical_Area..sp_pulmocommsearchexam '56004B'", 4, 8, "TIE-TWICE", {"WRITTEN FIRST", "WRITTEN SECOND"}}}},
    // Audit entries of one moment: in the order they were written, a department's and a user's.
    {"AuditEntriesOfOneMoment",
     {AUDIT("1001", "TIE FIRST"), AUDIT("1002", "TIE SECOND"), AUDIT("1001", "TIE THIRD")},
     {{u"Clinical_area..LoadUserLogs %1, %2, 'PA', ''", 1, -1, "", {"TIE FIRST", "TIE SECOND", "TIE THIRD"}},
      {u"Clinical_area..LoadUserLogs %1, %2, 'PA', '1001'", 1, -1, "", {"TIE FIRST", "TIE THIRD"}}}},
    // Billed codes of one description in the year's sums: by code, in the order of texts both
    // engines share (case ignored, punctuation before digits and letters: not the bytes' order).
    {"IncomeSumsOfOneDescription",
     {BILL("TIE-B1", "tiex4"), BILL("TIE-B2", "TIEX.3"), BILL("TIE-B3", "TIEX-2"), BILL("TIE-B4", "TIEX_1")},
     {{u"CLINICAL_AREA..spPulmo_IncomeSummary %1, %2, 'PA'", 0, 0, "TIEX", {"TIEX_1", "TIEX-2", "TIEX.3", "tiex4"}}}},
};

#undef WALK_IN
#undef NURSE_LINE
#undef TWICE_LINE
#undef AUDIT
#undef BILL

class TiedListRows : public MenuReportsTest, public ::testing::WithParamInterface<const ListCase*> {};

TEST_P(TiedListRows, ComeInOneOrder) {
  const ListCase& c = *GetParam();
  write(c.writes);
  for (const Read& r : c.reads) {
    SCOPED_TRACE(QString::fromUtf16(r.call).toStdString());
    db::Recordset rs = gConn->Execute(db::Sql(r.call, db::UsDateText(tieDay()), db::UsDateText(tieDay())));
    QStringList listed;
    for (; !rs.Eof(); rs.MoveNext()) {
      if (r.keyColumn >= 0 && !rs.Fields(r.keyColumn).Value().toString().startsWith(QLatin1String(r.key), Qt::CaseInsensitive)) continue;
      listed << rs.Fields(r.column).Value().toString().trimmed();
    }
    EXPECT_EQ(listed.join(QStringLiteral(" | ")).toStdString(), r.expected.join(QStringLiteral(" | ")).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, TiedListRows, testsupport::EachCase(kLists),
                         [](const ::testing::TestParamInfo<const ListCase*>& info) { return std::string(info.param->name); });

}  // namespace
