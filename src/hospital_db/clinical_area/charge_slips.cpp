// Charge-slip numbering and printing: the department's slip counter, the per-department counters
// of the server-made (BIR) slip numbers, and the work table the charge-slip report prints from.
#include "hospital_db/clinical_area/charge_slips.h"
#include "hospital_db/counters.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// The number the next slip of the department's own counter gets.
KAVDELL_SCHEMA("CREATE TABLE CLINICAL_AREA..tbPulmoSlip (ChargeSlip int NOT NULL)");

// The next number of the server-made slips, per department, for in-patients and for all others.
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbChargeSlipSetUp (
    DepartmentCode varchar(5) NOT NULL, IPDSlip int, OPDSlip int))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixChargeSlipSetUp_Dept ON CLINICAL_AREA..tbChargeSlipSetUp (DepartmentCode)");

// The lines of the slip a workstation is printing; LineID keeps them in the order written.
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoChargeSlip (
    LineID int IDENTITY(1,1), Workstation varchar(64) NOT NULL, Code varchar(20), Description varchar(150),
    Quantity float, RoutinePrice money, Amount money, ProcessedBy varchar(20), Remarks varchar(200),
    WrittenDate datetime))");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoChargeSlip_Workstation ON CLINICAL_AREA..tbPulmoChargeSlip (Workstation, LineID)");

namespace hospital_db {

namespace {

struct Named {
  std::weak_ptr<db::Connection> conn;
  QString name;
};
std::mutex namesLock;
std::vector<Named>& names() {
  static std::vector<Named> n;
  return n;
}

}  // namespace

QString WorkstationID(db::Connection& conn) {
  std::lock_guard<std::mutex> guard(namesLock);
  for (const Named& n : names()) {
    if (auto c = n.conn.lock(); c.get() == &conn) return n.name;
  }
  return db::MachineWorkstationName();
}

void SetWorkstationID(db::Connection& conn, const QString& name) {
  std::lock_guard<std::mutex> guard(namesLock);
  auto& all = names();
  std::erase_if(all, [&](const Named& n) { return n.conn.expired() || n.conn.lock().get() == &conn; });
  all.push_back({conn.weak_from_this(), name.left(64)});
  conn.engine().setWorkstation(name.left(64));
}

bool DepartmentSlipIssued(db::Connection& conn, qlonglong number) {
  const QString n = QStringLiteral("C") + QString::number(number);
  const QString r = n + QStringLiteral("R"), pa = n + QStringLiteral("PA"), w = n + QStringLiteral("W");
  return !conn.Execute(db::Sql(u"SELECT RefNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum IN (%1, %2, %3) UNION ALL "
                               u"SELECT RefNum FROM BILLING..tbBillDailyBill WHERE RefNum IN (%1, %2, %3) UNION ALL "
                               u"SELECT RefNum FROM CARDIO..tbHrtMaster WHERE RefNum IN (%1, %2, %3)",
                               r, pa, w))
              .Eof();
}

qlonglong NextDepartmentSlip(db::Connection& conn, bool take) {
  conn.BeginTrans();
  try {
    const qlonglong next = db::HoldCounter(conn, kDepartmentSlipCounter);
    if (take) db::AdvanceCounter(conn, kDepartmentSlipCounter);
    conn.CommitTrans();
    return next;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

void AddChargeSlipLine(db::Connection& conn, const ChargeSlipLine& line) {
  conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoChargeSlip (Workstation, Code, Description, Quantity, RoutinePrice, "
                              "Amount, ProcessedBy, Remarks, WrittenDate) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, getdate())"),
        WorkstationID(conn), line.code, line.description, double(line.quantity), db::Currency::fromDouble(line.routinePrice), db::Currency::fromDouble(line.amount), line.processedBy, line.remarks));
}

}  // namespace hospital_db

namespace {

QVariant workstationId(db::Connection& conn, const db::Args&) { return hospital_db::WorkstationID(conn); }
KAVDELL_FUNCTION("Clinical_Area", "fn_WorkstationID", 0, workstationId);

// Arguments: department code, patient kind ('I' in-patient, anything else out-patient) and, for a
// save that takes the number, '1'. The next server-made slip number of that counter, such as
// PAI-0000120; no row when the department has no counter. Taking the number advances the counter
// in the same step, inside the save's transaction, so no two saves share a number and a save that
// fails gives its number back.
db::Recordset generateChargeSlipFormat(db::Connection& conn, const db::Args& a) {
  const QString dept = a.text(0).trimmed().toUpper();
  const bool inpatient = a.text(1).trimmed().toUpper() == QLatin1String("I");
  const QString kind = inpatient ? QStringLiteral("I") : QStringLiteral("O");
  const db::Counter counter = hospital_db::ChargeSlipSetUpCounter(dept, inpatient);
  db::Recordset rs = conn.Execute(db::Sql(u"SELECT %1 FROM %2 WHERE %3", counter.column, counter.table, counter.where));
  std::vector<std::vector<QVariant>> rows;
  if (!rs.Eof()) {
    // A look only reads; taking goes through the counter, which holds the row until the save ends.
    const bool take = a.text(2).trimmed() == QLatin1String("1");
    const qlonglong next = take ? db::DrawCounter(conn, counter) : qlonglong(db::Number(rs.Fields(0).Value()));
    rows.push_back({counter.issued.front().text(next, QString())});
  }
  return db::Recordset::FromRows({QStringLiteral("ChargeSlip")}, std::move(rows));
}
KAVDELL_PROCEDURE("Clinical_Area", "spGenerateChargeSlipFormat", generateChargeSlipFormat);

// The department's own slip counter: read (and held) by the get, then advanced by the inc, inside
// the caller's transaction.
db::Recordset getRefNum(db::Connection& conn, const db::Args&) {
  return db::Recordset::FromRows({QStringLiteral("ChargeSlip")}, {{hospital_db::NextDepartmentSlip(conn, false)}});
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmogetrefnum", getRefNum);

db::Recordset incRefNum(db::Connection& conn, const db::Args&) {
  db::AdvanceCounter(conn, hospital_db::kDepartmentSlipCounter);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_pulmoincrefnum", incRefNum);

// Arguments: code, description, quantity, amount, user, remark. One line of the slip the calling
// workstation prints.
db::Recordset saveChargeSlipLine(db::Connection& conn, const db::Args& a) {
  hospital_db::ChargeSlipLine line;
  line.code = a.text(0);
  line.description = a.text(1);
  line.quantity = a.number(2);
  line.amount = a.number(3);
  line.routinePrice = line.quantity != 0 ? line.amount / line.quantity : line.amount;
  line.processedBy = a.text(4);
  line.remarks = a.text(5);
  hospital_db::AddChargeSlipLine(conn, line);
  return db::Recordset();
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "sp_PulmoSaveChargeSlip2", saveChargeSlipLine);

void seed(db::Connection& conn) {
  conn.Execute("INSERT INTO CLINICAL_AREA..tbPulmoSlip (ChargeSlip) VALUES (1050)");
  conn.Execute("INSERT INTO CLINICAL_AREA..tbChargeSlipSetUp (DepartmentCode, IPDSlip, OPDSlip) VALUES ('PA', 120, 85)");
}
KAVDELL_SEED(30, "charge-slip counters", seed);

}  // namespace
