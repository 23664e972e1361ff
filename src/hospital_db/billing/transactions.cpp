// The billing system's transaction list: every charge and credit posted to an admission or an
// out-patient visit. DrCr 'D' charge, 'C' credit, 'P' professional fee; LGRP the ledger group;
// hemorequest 1 for supplies issued to the hemodialysis unit.
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbBillDailyBill (
    TransID int IDENTITY(1,1), PatientType varchar(1), IdNum varchar(10), HospNum varchar(10), TransDate datetime,
    RefNum varchar(20), RevenueID varchar(5), ItemID varchar(20), Description varchar(120), Quantity float,
    Amount money, LocationID varchar(5), RoomID varchar(10), DrCr varchar(1), LGRP varchar(2), hemorequest int,
    BillStatus varchar(1), Markup float, DoctorID varchar(10), DoctorName varchar(100), UserID varchar(20),
    Remarks varchar(200)))");
KAVDELL_SCHEMA("CREATE INDEX ixBillDailyBill_IdNum ON BILLING..tbBillDailyBill (IdNum, TransDate)");
// A department's income over a period.
KAVDELL_SCHEMA("CREATE INDEX ixBillDailyBill_Revenue ON BILLING..tbBillDailyBill (RevenueID, TransDate)");
// A department's sums per code over a period, read from the index alone and in code order.
KAVDELL_SCHEMA("CREATE INDEX ixBillDailyBill_RevenueItem ON BILLING..tbBillDailyBill (RevenueID, ItemID, TransDate, PatientType, Quantity, Amount)");
KAVDELL_SCHEMA("CREATE INDEX ixBillDailyBill_RefNum ON BILLING..tbBillDailyBill (RefNum)");

namespace {

QString transactionsOf(const QString& idNum) {
  return db::Sql(QStringLiteral("SELECT TransID, TransDate, RefNum, RevenueID, ItemID, Description, Quantity, Amount, LocationID, "
                        "hemorequest, DrCr, LGRP FROM BILLING..tbBillDailyBill WHERE IdNum = %1 ORDER BY TransDate, TransID"),
        idNum);
}

// Arguments: admission number, ''. The admission's transactions in posting order.
db::Recordset admissionTransactions(db::Connection& conn, const db::Args& a) {
  return conn.Execute(transactionsOf(a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("BILLING", "sp_billing_search_for_patient_transactions_Kidney", admissionTransactions);

// Arguments: '', visit number. The visit's transactions in posting order.
db::Recordset visitTransactions(db::Connection& conn, const db::Args& a) {
  return conn.Execute(transactionsOf(a.text(1).trimmed()));
}
KAVDELL_READING_PROCEDURE("BILLING", "sp_billing_search_for_patient_transactions_Kidney_Consolidated", visitTransactions);

// The other departments' charges and the payments; the department's own bills come with its demo
// requests, as their saves wrote them.
void seed(db::Connection& conn) {
  struct Row {
    const char *type, *idNum, *hospNum;
    int daysAgo;
    const char *ref, *revenue, *item, *description;
    double quantity, amount;
    const char *location, *drcr, *lgrp;
  };
  const Row rows[] = {
      {"I", "240101", "100231", 3, "RM-0001", "RM", "305", "ROOM AND BOARD - PRIVATE", 3, 7500, nullptr, "D", "H"},
      {"I", "240101", "100231", 2, "PH-0231", "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE", 4, 154, "20", "D", "H"},
      {"I", "240101", "100231", 1, "CS-0088", "CS", "20001", "NEBULIZER KIT, ADULT", 1, 185, "21", "D", "H"},
      {"I", "240101", "100231", 1, "LB-5521", "LB", "CBC", "COMPLETE BLOOD COUNT", 1, 450, nullptr, "D", "H"},
      {"I", "240101", "100231", 1, "XR-0712", "XR", "CXR-PA", "CHEST X-RAY PA VIEW", 1, 650, nullptr, "D", "H"},
      {"I", "240101", "100231", 1, "MD-0101", "MD", "D0101", "DR. RAMIREZ - PROFESSIONAL FEE", 1, 3000, nullptr, "P", "P"},
      {"I", "240101", "100231", 1, "SC-0001", "SS", "SS1", "SENIOR CITIZEN DISCOUNT", 1, -1200, nullptr, "C", "D"},
      {"I", "240101", "100231", 0, "OR-77120", "PY", "PAY", "PARTIAL PAYMENT", 1, -5000, nullptr, "C", "D"},
      {"I", "240102", "100232", 2, "RM-0002", "RM", "401", "ROOM AND BOARD - SUITE", 2, 8000, nullptr, "D", "H"},
      {"I", "240102", "100232", 1, "PH-0240", "PH", "10003", "PULMICORT 500MCG/2ML RESPULE", 2, 290, "20", "D", "H"},
      {"I", "240102", "100232", 0, "HMO-0102", "CP", "HMO", "MEDIKAL HEALTH PLANS - APPROVED", 1, -6000, nullptr, "C", "D"},
      {"O", "56002B", "100235", 0, "PH-0251", "PH", "10004", "SALBUTAMOL 2.5MG/2.5ML NEBULE (GENERIC)", 2, 33, "20", "D", "H"},
  };
  const QDateTime now = clk::serverNow();
  for (const Row& r : rows) {
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, "
                                "ItemID, Description, Quantity, Amount, LocationID, DrCr, LGRP, hemorequest, BillStatus, UserID) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, 0, 'D', '1001')"),
        r.type, r.idNum, r.hospNum, db::StorageText(now.addDays(-r.daysAgo).addSecs(-3600)), r.ref, r.revenue, r.item, r.description, r.quantity, db::SqlValue::Fixed(r.amount, 2), r.location, r.drcr, r.lgrp));
  }
}
KAVDELL_SEED(30, "billing transactions", seed);

}  // namespace
