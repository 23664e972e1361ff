// The cashier's assessment lines: one row per item assessed for a patient who pays cash, under
// the assessment number RefNum; ORNumber is the official receipt once paid.
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BILLING..tbCashAssessment (
    RefNum varchar(20) NOT NULL, PatientName varchar(160), TransDate datetime, RevenueID varchar(5), ItemID varchar(10),
    Quantity float, Amount money, UserID varchar(10), IdNum varchar(10), Stat varchar(1), DoctorID varchar(10),
    HospNum varchar(10), DoctorName varchar(100), ORNumber varchar(20), Printed varchar(1),
    Description varchar(150), RoutinePrice money, Revoked varchar(1)))");
// The list of a period's assessments.
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_TransDate ON BILLING..tbCashAssessment (TransDate, RefNum)");
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_RefNum ON BILLING..tbCashAssessment (RefNum)");
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_Revenue ON BILLING..tbCashAssessment (RevenueID, RefNum, ItemID)");
// The lines paid on one official receipt.
KAVDELL_SCHEMA("CREATE INDEX ixCashAssessment_OR ON BILLING..tbCashAssessment (ORNumber, RevenueID)");

namespace {

void seed(db::Connection& conn) {
  struct Line {
    const char *refNum, *name, *idNum, *hospNum, *item, *description;
    double quantity, amount, routinePrice;
    const char* orNumber;
  };
  const Line lines[] = {
      {"A0001", "CRUZ, JOSE LIM", "W1002", "W1002", "1003", "PEAK FLOW", 1, 350, 350, "OR-50211"},
      {"A0001", "CRUZ, JOSE LIM", "W1002", "W1002", "1008", "NEBULIZATION", 2, 300, 150, "OR-50211"},
      {"A0002", "O'NEIL, MARGARET SANTOS", "W1001", "W1001", "1004", "SPIROMETRY", 1, 1800, 1800, nullptr},
      // An admitted patient on cash basis who has paid for two exams before they are charged.
      {"A0003", "RAMOS, ELENA TORRES", "240111", "100245", "1004", "SPIROMETRY", 1, 1800, 1800, "OR-50212"},
      {"A0003", "RAMOS, ELENA TORRES", "240111", "100245", "1008", "NEBULIZATION", 3, 450, 150, "OR-50212"},
  };
  const db::SqlValue today(db::StorageText(QDateTime(clk::serverNow().date(), QTime(8, 0))));
  for (const Line& l : lines)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BILLING..tbCashAssessment (RefNum, PatientName, TransDate, RevenueID, ItemID, Quantity, "
                                "Amount, UserID, IdNum, Stat, HospNum, ORNumber, Description, RoutinePrice) VALUES (%1, %2, %3, 'PA', %4, %5, "
                                "%6, '1003', %7, 'N', %8, %9, %10, %11)"),
        QString::fromUtf8(l.refNum), QString::fromUtf8(l.name), today, QString::fromUtf8(l.item), l.quantity, db::SqlValue::Fixed(l.amount, 2), QString::fromUtf8(l.idNum), QString::fromUtf8(l.hospNum), l.orNumber, QString::fromUtf8(l.description), db::SqlValue::Fixed(l.routinePrice, 2)));
}
KAVDELL_SEED(40, "cash assessment lines", seed);

}  // namespace
