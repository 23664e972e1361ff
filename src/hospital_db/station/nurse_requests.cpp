// The nurse stations' request files: the nurse communication file (orders sent to the
// department) and the nurse log book (requests and their processing, package requests, ward
// requests to the pharmacy and central supply). RecordStatus: empty while requested, 'X'
// processed (charged), 'W' result saved, 'R' revoked.
#include <QDate>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE STATION..tbNurseCommunicationFile (
    RequestNum varchar(20) NOT NULL, HospNum varchar(10), IdNum varchar(10), PatientType varchar(1),
    RevenueID varchar(5), ItemID varchar(20), Description varchar(120), Quantity float, Amount money,
    DoctorID varchar(10), RequestDate datetime, RequestBy varchar(20), StationID varchar(10), Remarks varchar(200),
    RecordStatus varchar(1), ReferenceNum varchar(20), Printed varchar(1)))");
KAVDELL_SCHEMA("CREATE INDEX ixNurseCommunication_Patient ON STATION..tbNurseCommunicationFile (IdNum, RequestNum)");
KAVDELL_SCHEMA("CREATE INDEX ixNurseCommunication_Pending ON STATION..tbNurseCommunicationFile (RevenueID, RecordStatus)");

KAVDELL_SCHEMA(R"(CREATE TABLE STATION..tbNurseLogBook (
    RequestNum varchar(20) NOT NULL, HospNum varchar(10), IdNum varchar(10), PatientType varchar(1),
    RevenueID varchar(5), ItemID varchar(20), Description varchar(120), Quantity float, Amount money,
    Frequency varchar(10), DoctorID varchar(10), RequestDate datetime, RequestBy varchar(20),
    Remarks varchar(200), DepartmentID varchar(5), GenericFlag varchar(1), PackageID varchar(20),
    RecordStatus varchar(1), ReferenceNum varchar(20), ProcessBy varchar(20), ProcessDate datetime,
    ResultBy varchar(20), ResultDate datetime, RequestPrintedBy varchar(20), RequestPrintDate datetime))");
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_Patient ON STATION..tbNurseLogBook (IdNum, ItemID, RevenueID)");
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_Request ON STATION..tbNurseLogBook (RequestNum)");
KAVDELL_SCHEMA("CREATE INDEX ixNurseLogBook_Package ON STATION..tbNurseLogBook (RevenueID, RecordStatus, RequestPrintDate)");
// Package requests only: the main window counts the unprinted ones every few seconds.
KAVDELL_SCHEMA(
    "CREATE INDEX ixNurseLogBook_PackageOnly ON STATION..tbNurseLogBook (RevenueID, RecordStatus, RequestPrintDate) "
    "WHERE isnull(PackageID, '' COLLATE TSQL) <> '' COLLATE TSQL");

namespace {

// Arguments: IdNum, item code, request kind ('PH', 'CS', ...). The oldest request of the item
// for the patient that nobody has processed or revoked yet.
db::Recordset pendingRequest(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT TOP 1 RequestNum, RequestDate FROM STATION..tbNurseLogBook "
                                     "WHERE IdNum = %1 AND ItemID = %2 AND RevenueID = %3 AND isnull(RecordStatus, '') = '' "
                                     "ORDER BY RequestDate, RequestNum"),
        a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed()));
}
KAVDELL_READING_PROCEDURE("STATION", "Nurse_CheckExamStatus", pendingRequest);

// Same arguments. The latest processing of the item for the patient on the server's today.
db::Recordset processedToday(db::Connection& conn, const db::Args& a) {
  const QDate today = clk::serverNow().date();
  return conn.Execute(db::Sql(QStringLiteral("SELECT TOP 1 RequestNum, ProcessDate AS processdate FROM STATION..tbNurseLogBook "
                                     "WHERE IdNum = %1 AND ItemID = %2 AND RevenueID = %3 AND RecordStatus IN ('X', 'W') "
                                     "AND ProcessDate >= %4 AND ProcessDate < %5 ORDER BY ProcessDate DESC, RequestNum DESC"),
        a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed(), db::StorageText(today.startOfDay()), db::StorageText(today.addDays(1).startOfDay())));
}
KAVDELL_READING_PROCEDURE("STATION", "Nurse_CheckExam_Posted", processedToday);

void seed(db::Connection& conn) {
  const QDateTime now = clk::serverNow();
  const db::SqlValue earlier(db::StorageText(now.addSecs(-2 * 3600)));
  const db::SqlValue lastHour(db::StorageText(now.addSecs(-3600)));
  const db::SqlValue yesterday(db::StorageText(now.addDays(-1)));
  // A ward request to the pharmacy still waiting, one to central supply processed today, one
  // revoked, and a package request of the department not yet printed.
  conn.Execute(db::Sql(QStringLiteral(
      "INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, Quantity, "
      "Amount, Frequency, DoctorID, RequestDate, RequestBy, Remarks, DepartmentID, GenericFlag, PackageID, RecordStatus, "
      "ReferenceNum, ProcessBy, ProcessDate) VALUES "
      "('NR-000101', '100231', '240101', 'I', 'PH', '10001', 'VENTOLIN 2.5MG/2.5ML NEBULE', 4, 154, 'Q6H', 'D0101', %1, "
      "'1002', 'FOR NEBULIZATION', 'PA', '0', NULL, NULL, NULL, NULL, NULL), "
      "('NR-000102', '100231', '240101', 'I', 'CS', '20001', 'NEBULIZER KIT, ADULT', 1, 185, 'PRN', 'D0101', %1, "
      "'1002', '', 'PA', '0', NULL, 'X', 'CS-000088', '1003', %2), "
      "('NR-000103', '100232', '240102', 'I', 'PH', '10003', 'PULMICORT 500MCG/2ML RESPULE', 2, 290, 'Q12H', 'D0102', %3, "
      "'1002', 'PATIENT''S OWN SUPPLY', 'PA', '0', NULL, 'R', NULL, NULL, NULL), "
      "('NR-000104', '100239', '240106', 'I', 'PA', '1004', 'SPIROMETRY (PULMONARY FUNCTION TEST)', 1, 2610, '', 'D0102', %3, "
      "'1002', 'PRE-OP PACKAGE', 'PA', '0', 'PKG-PREOP', 'X', 'C1049PA', '1001', %3)"),
        earlier, lastHour, yesterday));
  conn.Execute(db::Sql(QStringLiteral(
      "INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
      "Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, RecordStatus, ReferenceNum, Printed) VALUES "
      "('NC-000201', '100233', '240103', 'I', 'PA', '1001', 'ARTERIAL BLOOD GAS (ABG)', 1, 2280, 'D0103', %1, 'RN SALAZAR', "
      "'ICU', 'STAT ABG, ON MECHANICAL VENTILATOR', NULL, NULL, NULL), "
      "('NC-000202', '100231', '240101', 'I', 'PA', '1004', 'SPIROMETRY (PULMONARY FUNCTION TEST)', 1, 1800, 'D0101', %1, "
      "'RN DIMAGIBA', '3RD', 'FOR PRE-OP CLEARANCE', '', NULL, NULL)"),
        lastHour));
}
KAVDELL_SEED(30, "nurse station requests", seed);

}  // namespace
