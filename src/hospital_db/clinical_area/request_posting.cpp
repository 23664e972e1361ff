// What a request save writes: the request rows, the department's bill lines, the nurse log book
// entries the department opens itself, the look-ups of the station orders a save closes, the
// request-number counter and the exam's result-form type.
#include <cmath>

#include "platform/db/connection.h"
#include "hospital_db/counters.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The number the next request line gets (after the demo requests 30001 to 30043).
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbPulmoRequestNum (RequestNum int NOT NULL)");

namespace {

// An empty value is stored as Null.

// Arguments (18): hospital number, IdNum, request number, item, amount, attending doctor, patient
// type, slip (charge slip or official receipt), user, nurse request, form type, quantity, class
// flag, revenue code, STAT flag, remark, '0' (the request form not printed yet), requesting
// doctor's name. Writes the request in status 'X', dated now.
db::Recordset addRequest(db::Connection& conn, const db::Args& a) {
  const QString requestNum = a.text(2).trimmed();
  if (requestNum.isEmpty()) throw db::DbError(QStringLiteral("sp_pulmoaddrequest: a request needs its number"));
  const db::SqlValue printed = a.text(16).trimmed() == QLatin1String("Y") ? db::SqlValue("Y") : db::SqlValue(db::Null);
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoMaster (RequestNum, HospNum, IdNum, ItemID, Amount, DoctorID, "
                              "PatientType, RefNum, UserID, NurseRequestNum, FormType, Quantity, ClassFlag, RevenueID, Stat, Remarks, "
                              "DoctorName, TransDate, RequestStatus, Printed) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, "
                              "%13, %14, %15, %16, %17, getdate(), 'X', %18)"),
        requestNum, a.text(0), a.text(1), a.text(3), db::Currency::fromDouble(a.number(4)), db::TextOrNull(a.text(5)), a.text(6), a.text(7), a.text(8), db::TextOrNull(a.text(9)), db::TextOrNull(a.text(10)), double(a.number(11)), a.text(12), a.text(13), a.text(14), db::TextOrNull(a.text(15)), db::TextOrNull(a.text(17)), printed));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmoaddrequest", addRequest);

// Arguments: patient type, IdNum, date ("mm/dd/yyyy hh:mm:ss AM"), slip, item, amount, revenue
// code, user, quantity, remark, kind ('D' charge, 'P' professional fee, 'C' credit; '' the revenue
// code's own), room; the department-exam shape adds mark-up, doctor code and doctor name (the
// older entry form's shape, 14 values, has no mark-up). The quantity takes the amount's sign, so
// that a credit nets against its charge in both.
db::Recordset addBill(db::Connection& conn, const db::Args& a) {
  const QString idNum = a.text(1).trimmed();
  const auto when = db::ParseDateText(a.text(2).trimmed());
  if (!when) throw db::DbError(QStringLiteral("sp_pulmoaddbill: '%1' is not a date").arg(a.text(2)));
  const QString revenue = a.text(6).trimmed();
  QString kind = a.text(10).trimmed().toUpper();
  // The revenue code's ledger group, else the kind's; read by the insert itself when the kind is
  // given (no wait for a look-up), else with the code's own kind first.
  const auto ledgerOr = [](const QString& kind) { return kind == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("H"); };
  db::SqlText ledger;
  if (kind.isEmpty()) {
    db::Recordset code =
        conn.Execute(db::Sql(QStringLiteral("SELECT DrCr, LGRP FROM BUILD_FILE..tbCoRevenueCode WHERE RevenueID = %1"), revenue));
    kind = code.Eof() ? QString() : code["DrCr"].Text().trimmed();
    if (kind.isEmpty()) kind = QStringLiteral("D");
    QString group = code.Eof() ? QString() : code["LGRP"].Text().trimmed();
    ledger = db::Sql(u"%1", group.isEmpty() ? ledgerOr(kind) : group);
  } else {
    ledger = db::Sql(QStringLiteral("isnull(nullif(ltrim(rtrim((SELECT LGRP FROM BUILD_FILE..tbCoRevenueCode WHERE RevenueID = %1))), ''), %2)"),
                     revenue, ledgerOr(kind));
  }
  const double amount = a.number(5);
  const double quantity = std::abs(a.number(8)) * (amount < 0 ? -1 : 1);
  const bool withoutMarkup = a.size() == 14;
  const int doctorAt = withoutMarkup ? 12 : 13;
  const double markup = withoutMarkup ? 0 : a.number(12);
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbBillDailyBill (PatientType, IdNum, HospNum, TransDate, RefNum, RevenueID, ItemID, "
                              "Quantity, Amount, RoomID, DrCr, LGRP, hemorequest, BillStatus, Markup, DoctorID, DoctorName, UserID, Remarks) "
                              "VALUES (%1, %2, (SELECT HospNum FROM PATIENT_DATA..tbPatient WHERE IdNum = %2 UNION ALL "
                              "SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %2), %3, %4, %5, %6, %7, %8, %9, %10, %11, 0, "
                              "'D', %12, %13, %14, %15, %16)"),
        a.text(0).trimmed(), idNum, db::StorageText(*when), a.text(3), revenue, a.text(4).trimmed(), double(quantity), db::Currency::fromDouble(amount), db::TextOrNull(a.text(11).trimmed()), kind, ledger, double(markup), db::TextOrNull(a.text(doctorAt).trimmed()), db::TextOrNull(a.text(doctorAt + 1)), a.text(7), db::TextOrNull(a.text(9))));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmoaddbill", addBill);

// Arguments (13): hospital number, IdNum, item, description, amount, requested by, processed by,
// slip, department, patient type, request number, quantity, remark. A request the department
// charged on its own: requested and processed now, status 'X'.
db::Recordset addNurseLogBook(db::Connection& conn, const db::Args& a) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseLogBook (RequestNum, HospNum, IdNum, PatientType, RevenueID, ItemID, Description, "
                              "Quantity, Amount, RequestDate, RequestBy, Remarks, DepartmentID, GenericFlag, RecordStatus, ReferenceNum, "
                              "ProcessBy, ProcessDate) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, getdate(), %10, %11, %5, '0', 'X', %12, "
                              "%13, getdate())"),
        a.text(10).trimmed(), a.text(0).trimmed(), a.text(1).trimmed(), a.text(9), a.text(8).trimmed(), a.text(2).trimmed(), a.text(3), double(a.number(11)), db::Currency::fromDouble(a.number(4)), a.text(5), db::TextOrNull(a.text(12)), a.text(7), a.text(6)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmoaddnurselogbook", addNurseLogBook);

// Mode '0' looks for an order still waiting, mode '1' for one the department has charged; a
// request number, when given, names the order.
db::SqlText orderFilter(const QString& mode, const QString& requestNum) {
  db::SqlText filter = mode.trimmed() == QLatin1String("1") ? db::SqlText(u"isnull(RecordStatus, '') = 'X'")
                                                            : db::SqlText(u"isnull(RecordStatus, '') = ''");
  if (!requestNum.trimmed().isEmpty()) filter += db::Sql(QStringLiteral(" AND RequestNum = %1"), requestNum.trimmed());
  return filter;
}

// Arguments: mode, patient type, revenue code, item, IdNum, the station's request number ('' for
// an item added to the request: the patient's oldest such order of the item). The order, with the
// key (IdNum, RequestNum, ItemID) its caller updates it by.
db::Recordset checkNurseCommunication(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT TOP 1 RequestNum, IdNum, ItemID, RevenueID, ReferenceNum AS referencenum, RecordStatus "
                                     "FROM STATION..tbNurseCommunicationFile WHERE IdNum = %1 AND ItemID = %2 AND RevenueID = %3 AND %4 "
                                     "ORDER BY RequestDate, RequestNum"),
        a.text(4).trimmed(), a.text(3).trimmed(), a.text(2).trimmed(), orderFilter(a.text(0), a.text(5))));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmochecknursecommunicationfile", checkNurseCommunication);

// Arguments: mode, patient type, IdNum, department, item, the station's request number (''
// as above). The log-book row, with the key (RequestNum, IdNum, ItemID) its caller updates it by.
db::Recordset checkNurseLogBook(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT TOP 1 RequestNum, IdNum, ItemID, ReferenceNum AS referencenum, RecordStatus, "
                                     "ProcessBy AS processby, ProcessDate AS processdate, ResultBy AS resultby, ResultDate AS resultdate "
                                     "FROM STATION..tbNurseLogBook WHERE IdNum = %1 AND ItemID = %2 AND DepartmentID = %3 AND %4 "
                                     "ORDER BY RequestDate, RequestNum"),
        a.text(2).trimmed(), a.text(4).trimmed(), a.text(3).trimmed(), orderFilter(a.text(0), a.text(5))));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmochecknurselogbook", checkNurseLogBook);

// The request-number counter: read (and held) by the get, then advanced by the inc, inside the
// caller's transaction. Argument (optional): how many numbers in a row the caller takes from the one
// read (1 when none is given), none of them issued already.
db::Recordset getRequestNum(db::Connection& conn, const db::Args& a) {
  const qlonglong count = a.size() > 0 ? a.integer(0) : 1;
  if (count < 1) throw db::DbError(QStringLiteral("sp_pulmogetrequestnum: %1 is no count of numbers").arg(a.text(0)));
  return db::Recordset::FromRows({QStringLiteral("Requestnum")}, {{db::HoldCounter(conn, hospital_db::kRequestNumCounter, count)}});
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmogetrequestnum", getRequestNum);

// Argument (optional): how many numbers the caller takes at once, from the one the get read (1
// when none is given).
db::Recordset incRequestNum(db::Connection& conn, const db::Args& a) {
  const qlonglong count = a.size() > 0 ? a.integer(0) : 1;
  if (count < 1) throw db::DbError(QStringLiteral("sp_pulmoincrequestnum: %1 is no count of numbers").arg(a.text(0)));
  db::AdvanceCounter(conn, hospital_db::kRequestNumCounter, count);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmoincrequestnum", incRequestNum);

// Argument: exam ID. Its result-form type ("" when the catalogue has none); no row for an
// unknown exam.
db::Recordset formType(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT isnull(FormType, '') AS Formtype FROM BUILD_FILE..tbCoKVDExam WHERE KVDExamID = %1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_getPulmoFormtype", formType);

void seed(db::Connection& conn) { conn.Execute("INSERT INTO CLINICAL_AREA..tbPulmoRequestNum (RequestNum) VALUES (30044)"); }
KAVDELL_SEED(30, "request-number counter", seed);

}  // namespace
