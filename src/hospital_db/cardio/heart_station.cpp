// The heart station (the CARDIO database) as late-charge entry meets it: the station orders
// addressed to its departments, the lines a patient paid on an official receipt, its request rows
// and its bill lines. Its departments: HK (ECG), HM (Holter monitoring), HP (stress test) and HN
// (2D echo); only HK is billed by the department that takes the request.
#include <QDateTime>

#include <cmath>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE CARDIO..tbHrtMaster (
    RequestNum varchar(20) NOT NULL, HospNum varchar(10), IdNum varchar(10), ItemID varchar(20), Amount money,
    DoctorID varchar(10), PatientType varchar(1), RefNum varchar(30), UserID varchar(20), NurseRequestNum varchar(20),
    FormType varchar(1), Quantity float, ClassFlag varchar(1), Remarks varchar(200), Printed varchar(1),
    DoctorName varchar(100), RevenueID varchar(5), Stat varchar(1), TransDate datetime, RequestStatus varchar(1)))");
KAVDELL_SCHEMA("CREATE INDEX ixHrtMaster_RequestNum ON CARDIO..tbHrtMaster (RequestNum)");
KAVDELL_SCHEMA("CREATE INDEX ixHrtMaster_Patient ON CARDIO..tbHrtMaster (IdNum, RequestStatus)");
KAVDELL_SCHEMA("CREATE INDEX ixHrtMaster_RefNum ON CARDIO..tbHrtMaster (RefNum)");

namespace {

const db::SqlText kHeartDepartments(u"('HK', 'HM', 'HP', 'HN')");


// Argument: admission or visit number. The patient's station orders to the heart station that it
// has not taken yet, oldest first.
db::Recordset stationOrders(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT ItemID, Description AS Exam, Quantity, Amount, RequestNum AS Requestnum "
                                     "FROM STATION..tbNurseCommunicationFile WHERE IdNum = %1 AND RevenueID IN %2 "
                                     "AND isnull(RecordStatus, '') = '' ORDER BY RequestNum, ItemID"),
        a.key(0).trimmed(), kHeartDepartments));
}
KAVDELL_READING_PROCEDURE("CARDIO", "sp_hrtcommsearchexam", stationOrders);

// Argument: official-receipt number. Every line paid on it (any department), with its name.
db::Recordset paidLines(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT A.RevenueID, A.ItemID, isnull(A.Description, E.KVDExam) AS Exam, A.Quantity, A.Amount "
                                     "FROM BILLING..tbCashAssessment A LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = A.ItemID "
                                     "WHERE A.ORNumber = %1 AND isnull(A.Revoked, '') <> 'Y' ORDER BY A.RefNum, A.RevenueID, A.ItemID"),
        a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CARDIO", "sp_hrtgetcashexam", paidLines);

// Arguments (21): hospital number, IdNum, request number, item, amount, doctor code, patient type,
// slip, user, nurse request number, form type, quantity, class flag, remark, '0' (not printed),
// typed doctor name, three unused, department, STAT flag. A request in status 'X', dated now.
db::Recordset addRequest(db::Connection& conn, const db::Args& a) {
  const QString requestNum = a.text(2).trimmed();
  if (requestNum.isEmpty()) throw db::DbError(QStringLiteral("sp_hrtaddrequest: a request needs its number"));
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO CARDIO..tbHrtMaster (RequestNum, HospNum, IdNum, ItemID, Amount, DoctorID, PatientType, "
                              "RefNum, UserID, NurseRequestNum, FormType, Quantity, ClassFlag, Remarks, Printed, DoctorName, RevenueID, "
                              "Stat, TransDate, RequestStatus) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, "
                              "%16, %17, %18, getdate(), 'X')"),
        requestNum, a.text(0).trimmed(), a.text(1).trimmed(), a.text(3).trimmed(), db::Currency::fromDouble(a.number(4)), db::TextOrNull(a.text(5).trimmed()), a.text(6), a.text(7), a.text(8), db::TextOrNull(a.text(9).trimmed()), db::TextOrNull(a.text(10).trimmed()), double(a.number(11)), a.text(12), db::TextOrNull(a.text(13)), a.text(14).trimmed() == QLatin1String("1") ? "Y" : "N", db::TextOrNull(a.text(15)), a.text(19).trimmed(), a.text(20).trimmed()));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CARDIO", "sp_hrtaddrequest", addRequest);

// Arguments (13): patient type, IdNum, date ("mm/dd/yyyy hh:mm:ss AM"), slip, item, amount,
// department, user, quantity, location, kind ('D' charge), doctor code, typed doctor name.
db::Recordset addBill(db::Connection& conn, const db::Args& a) {
  const QString idNum = a.text(1).trimmed();
  const auto when = db::ParseDateText(a.text(2).trimmed());
  if (!when) throw db::DbError(QStringLiteral("sp_addbill: '%1' is not a date").arg(a.text(2)));
  QString kind = a.text(10).trimmed().toUpper();
  if (kind.isEmpty()) kind = QStringLiteral("D");
  const double amount = a.number(5);
  const double quantity = std::abs(a.number(8)) * (amount < 0 ? -1 : 1);
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                              "Quantity, Amount, LocationID, DrCr, LGRP, hemorequest, BillStatus, Markup, DoctorID, DoctorName, UserID) "
                              "VALUES (%1, %2, (SELECT HospNum FROM PATIENT_DATA..tbPatient WHERE IdNum = %2 UNION ALL "
                              "SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %2), %3, %4, %5, %6, %7, %8, %9, %10, 'H', 0, "
                              "'D', 0, %11, %12, %13)"),
        a.text(0).trimmed(), idNum, db::StorageText(*when), a.text(3), a.text(6).trimmed(), a.text(4).trimmed(), double(quantity), db::Currency::fromDouble(amount), db::TextOrNull(a.text(9).trimmed()), kind, db::TextOrNull(a.text(11).trimmed()), db::TextOrNull(a.text(12)), a.text(7)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CARDIO", "sp_addbill", addBill);

// Station orders to the heart station: the billed admission 240110 waits for an ECG and a Holter
// monitoring.
void seed(db::Connection& conn) {
  const QDateTime at = QDateTime(clk::serverNow().date().addDays(-1), QTime(14, 0));
  struct Order {
    const char *requestNum, *revenue, *item, *description;
    double amount;
  };
  const Order orders[] = {
      {"HS-000001", "HK", "HK01", "12-LEAD ECG", 450},
      {"HS-000002", "HM", "HM01", "24-HOUR HOLTER MONITORING", 2800},
  };
  for (const Order& o : orders)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                                "ItemID, Description, Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID) "
                                "VALUES (%1, '100244', '240110', 'I', %2, %3, %4, 1, %5, 'D0101', %6, '1002', '4TH')"),
        QString::fromUtf8(o.requestNum), QString::fromUtf8(o.revenue), QString::fromUtf8(o.item), QString::fromUtf8(o.description), db::Currency::fromDouble(o.amount), at));
}
KAVDELL_SEED(62, "station orders to the heart station", seed);

}  // namespace
