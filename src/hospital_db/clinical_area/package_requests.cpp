// Package requests: a nurse station charges a package of the department's exams through the
// nurse log book (one row per exam of the package, all under one RequestNum, PackageID set). The
// department prints the package's charge slip; the print stamp (RequestPrintDate) ends the
// request's pending state. The package names are kept in BUILD_FILE..tbCoPackage.
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoPackage (
    PackageID varchar(20) NOT NULL, PackageName varchar(100), RevenueID varchar(5), Status varchar(1)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoPackage_ID ON BUILD_FILE..tbCoPackage (PackageID)");

namespace {

// Argument: the department ('PA'). The department's package requests not yet printed, one row per
// request, oldest first. Read by position: 1 hospital number, 2 admission or visit number,
// 3 patient's name, 4 the package's exams (by name), 7 when charged, 10 charge-slip number, 12 request
// number, 13 package name. The pending rows are few and the partial index of the package rows
// finds them (the same condition as the main window's count).
db::Recordset packageList(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral(
          "SELECT MIN(L.RevenueID) AS Dept, MIN(L.HospNum) AS [Hospital No.], MIN(L.IdNum) AS [Adm./Visit No.], "
          "MIN(isnull(M.LastName, '') + ', ' + isnull(M.FirstName, '') + ' ' + isnull(M.MiddleName, '')) AS [Patient Name], "
          "STRING_AGG(isnull(nullif(L.Description, ''), X.KVDExam), ', ') "
          "WITHIN GROUP (ORDER BY isnull(nullif(L.Description, ''), X.KVDExam)) AS [Requested Exam], "
          "MIN(L.PatientType) AS PatientType, MIN(L.DepartmentID) AS Station, "
          "MIN(isnull(L.ProcessDate, L.RequestDate)) AS [Transaction Date], MIN(L.DoctorID) AS DoctorID, "
          "MIN(L.RequestBy) AS RequestBy, MIN(L.ReferenceNum) AS RefNum, MIN(L.PackageID) AS PackageID, "
          "L.RequestNum AS RequestNum, MIN(isnull(P.PackageName, L.PackageID)) AS [Package Name] "
          "FROM STATION..tbNurseLogBook L "
          "LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = L.HospNum "
          "LEFT JOIN BUILD_FILE..tbCoKVDExam X ON X.KVDExamID = L.ItemID "
          "LEFT JOIN BUILD_FILE..tbCoPackage P ON P.PackageID = L.PackageID "
          "WHERE Isnull(L.Packageid,'') <> '' And L.RevenueID = %1 And L.RecordStatus = 'X' And L.RequestPrintDate Is Null "
          "GROUP BY L.RequestNum ORDER BY [Transaction Date], RequestNum"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Get_Package_List", packageList);

void seedPackages(db::Connection& conn) {
  conn.Execute(QStringLiteral(
      "INSERT INTO BUILD_FILE..tbCoPackage (PackageID, PackageName, RevenueID, Status) VALUES "
      "('PKG-PREOP', 'PRE-OPERATIVE PULMONARY CLEARANCE', 'PA', 'A'), "
      "('PKG-ASTHMA', 'ASTHMA WORK-UP PACKAGE', 'PA', 'A'), "
      "('PKG-COPD', 'COPD ASSESSMENT PACKAGE', 'PA', 'A'), "
      "('PKG-SLEEP', 'SLEEP STUDY PACKAGE', 'PA', 'A')"));
}
KAVDELL_SEED(30, "packages", seedPackages);

// Besides the pre-operative package of the station requests: an asthma work-up of three exams for
// another admission, charged this morning, and an older package already printed.
void seedRequests(db::Connection& conn) {
  const QDateTime now = clk::serverNow();
  const db::SqlValue morning(db::StorageText(now.addSecs(-3 * 3600)));
  const db::SqlValue lastWeek(db::StorageText(now.addDays(-7)));
  conn.Execute(db::Sql(QStringLiteral(
      "INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, Quantity, "
      "Amount, DoctorID, RequestDate, RequestBy, Remarks, DepartmentID, GenericFlag, PackageID, RecordStatus, ReferenceNum, "
      "ProcessBy, ProcessDate, RequestPrintedBy, RequestPrintDate) VALUES "
      "('NR-000105', '100232', '240102', 'I', 'PA', '1004', 'SPIROMETRY (PULMONARY FUNCTION TEST)', 1, 1800, 'D0102', %1, "
      "'1002', 'ASTHMA WORK-UP', 'PA', '0', 'PKG-ASTHMA', 'X', 'C1046PA', '1001', %1, NULL, NULL), "
      "('NR-000105', '100232', '240102', 'I', 'PA', '1003', 'PEAK EXPIRATORY FLOW RATE (PEFR)', 1, 350, 'D0102', %1, "
      "'1002', 'ASTHMA WORK-UP', 'PA', '0', 'PKG-ASTHMA', 'X', 'C1046PA', '1001', %1, NULL, NULL), "
      "('NR-000105', '100232', '240102', 'I', 'PA', '1008', 'PULSE OXIMETRY', 2, 300, 'D0102', %1, "
      "'1002', 'ASTHMA WORK-UP', 'PA', '0', 'PKG-ASTHMA', 'X', 'C1046PA', '1001', %1, NULL, NULL), "
      "('NR-000090', '100231', '240101', 'I', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, 1200, 'D0101', %2, "
      "'1002', '', 'PA', '0', 'PKG-COPD', 'X', 'C1012PA', '1001', %2, '1001', %2)"),
        morning, lastWeek));
}
KAVDELL_SEED(31, "package requests", seedRequests);

}  // namespace
